#pragma once
// The notification composer: a finance screen hands it business entities
// (with the placeholders of their messages) and attachments; the user picks
// the sender, subject, message and recipients, and each notification is
// written with its attachments as rows of KORVA.NOTIFICACAO and
// KORVA.NOTIFICACAO_ANEXO for the mail service to send. Nothing is mailed here.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/forms/C_Form5.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// A placeholder of a message ("<EMPRESA_CNPJ>") and its value.
struct TTag {
    rtl::Variant variavel;
    rtl::Variant valor;
};

// A recipient entity of KORVA_VEN.ENTIDADE with the placeholders of its messages.
class TEntidade {
public:
    rtl::Variant idEntidade;
    std::vector<TTag> ListaTags;

    // False when the placeholder is already in the list.
    bool adicionarTag(const TTag& tag);
    bool adicionarTag(const rtl::Variant& variavel, const rtl::Variant& valor);
    // The tag of a placeholder (compared without regard to case); null when none.
    TTag* BuscaTag(const std::string& variavel);
};

// A file sent with the notifications; idEntidade 0 goes with every one,
// another id only with the notification of that entity.
struct TAnexo {
    std::string nomeArquivo;     // without folder
    std::string caminhoArquivo;  // full path
    std::string tamanhoArquivo;  // size text
    double idEntidade = 0;
};

// One notification to write.
struct TNotificacoes {
    rtl::Variant chave;  // key of the record it is about (the entity id)
    std::string tabela;
    std::string remetente;
    std::string destinatario;  // addresses separated by ";"
    std::string assunto;
    std::string mensagem;
    std::string nome;  // the recipient's name, for messages
    double codigoEmpresa = 0;
    double idProcesso = 0;
    std::vector<TAnexo> ListaAnexos;
    TEntidade Entidade;
};

class TF_Notify : public TF_Single_Form5 {
public:
    TF_Notify();
    ~TF_Notify() override;

    // Prepares the form for a notification process and the caller's entities.
    void gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela,
                               const std::vector<TEntidade>& ListaEntidade, double vCodigoEmpresa,
                               bool vExibiListaAnexos);
    // False, with a warning, when a file of that name is already attached.
    bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
    void removerAnexo(const std::string& arquivo);
    const std::vector<TAnexo>& Anexos() const { return listaAnexos_; }

    void alimentarGridDestinatario(const std::vector<TEntidade>& ListaEntidade);
    std::vector<TNotificacoes> alimentarListaNotificacoes();
    // The first notification that fails is told to the user; false then.
    static bool validarListaDeEmail(const std::vector<TNotificacoes>& pListaNotificacoes);
    // Writes each notification with its attachments in one transaction; a
    // failure is told to the user, undoes that notification and the next one
    // goes on. True only when every notification was written.
    static bool notificar(std::vector<TNotificacoes>& pListaNotificacoes);
    // The writer of notificar, for any connection: the two insert queries
    // hold the statements below on that connection, and proximoSequencial
    // draws the notification's id there.
    static bool GravaNotificacoes(std::vector<TNotificacoes>& pListaNotificacoes, db::TCustomConnection& conexao,
                                  db::TCustomQuery& qryInserirNotificacoes,
                                  db::TCustomQuery& qryInserirAnexoNotificacao,
                                  const std::function<double(const std::string&)>& proximoSequencial);
    // The notification's insert with the creation date's expression ("sysdate").
    static std::string ComandoInserirNotificacao(const std::string& dataCriacao);
    static std::string ComandoInserirAnexoNotificacao();
    // Stores the recipients' addresses that the entity does not have yet for
    // the process's type of e-mail.
    void GravaEmailsEntidade(const std::vector<TNotificacoes>& pListaNotificacoes);

    // Every placeholder of the tags, in any letter case, replaced by its value.
    static std::string SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags,
                                                 const std::string& mensagemOriginal);
    static bool EmailValido(const std::string& texto);
    // Size of a file in bytes, -1 when there is none.
    static int64_t TamanhoArquivoBytes(const std::string& arquivo);
    static std::string FormataTamanhoArquivo(int64_t tamanho);
    static std::string getTamanhoArquivoFormatado(const std::string& Caminho);
    // E-mail type of a notification process: "FI" for 1, "CP" for 2, else "".
    static std::string TipoEmailProcesso(double idProcesso);

    // Controls.
    ui::TSpeedButton* btnEnviar = nullptr;
    ui::TPanel* pnlRemetente = nullptr;
    ui::TDBLookupComboBox* cmbRemetente = nullptr;
    ui::TPanel* pnlDados = nullptr;
    ui::TEdit* edtAssunto = nullptr;
    ui::TButton* btnLocalizarAssunto = nullptr;
    ui::TMemo* meMensagens = nullptr;
    ui::TGroupBox* gbDestinatarios = nullptr;
    ui::TDBGrid* grdDestinatario = nullptr;
    ui::TButton* btnEmailDestinatario = nullptr;
    ui::TButton* b_SelecionarTodos = nullptr;
    ui::TButton* b_DesmarcarTodos = nullptr;
    ui::TButton* b_InverterSelecao = nullptr;
    ui::TPanel* pnlAnexo = nullptr;
    ui::TButton* btnAnexarArquivo = nullptr;
    ui::TButton* btnRemoverAnexo = nullptr;
    ui::TListView* lvAnexos = nullptr;
    ui::TOpenDialog* opdCaminhoDocumento = nullptr;

    // Datasets.
    db::TClientDataSet qryDestinatario{"qryDestinatario"};
    db::TQuery qryRemetente{"qryRemetente"};

    // Event handlers.
    void FormShow(ui::TObject* Sender) override;
    void btnEnviarClick();
    void btnEmailDestinatarioClick();
    void btnLocalizarAssuntoClick();
    void btnAnexarArquivoClick();
    void btnRemoverAnexoClick();
    void lvAnexosDblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    double idProcesso() const { return idProcesso_; }

private:
    bool ExisteDestinatarioSelecionado();
    // Sets SELECIONADO on every recipient row from its current value.
    void MarcaDestinatarios(int (*novo)(int));
    void ListaAnexosNaTela();

    double idProcesso_ = 0;
    double codigoEmpresa_ = 0;
    std::string vTabela_;
    std::vector<TAnexo> listaAnexos_;
    std::vector<TEntidade> ListaEntidades_;
    db::TDataSource dsDestinatario_;
    db::TDataSource dsRemetente_;
};
