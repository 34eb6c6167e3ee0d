#pragma once
// TF_OrdemVendaExportacaoDetalheProduto: the editor of one export order item.
// It has no dataset of its own for the item: its controls are bound to the
// products tab's DS_Produto and it runs the record-editor protocol on
// Q_Produto. A new item takes its product's export template; the template's
// label artwork bytes are copied into the item after its post.
#include <functional>
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

class TAbaProdutoOrdemVenda;

class TF_OrdemVendaExportacaoDetalheProduto : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheProduto(TAbaProdutoOrdemVenda& Aba);
    ~TF_OrdemVendaExportacaoDetalheProduto() override;

    TAbaProdutoOrdemVenda& Aba;

    // top
    ui::TDBEdit* dbeProduto = nullptr;
    ui::TSpeedButton* btnProduto = nullptr;
    ui::TDBText* dbtDescProduto = nullptr;
    ui::TDBRadioGroup* rgTipoUnidade = nullptr;
    ui::TDBEdit* dbeQuantidade = nullptr;
    ui::TDBCheckBox* ckResumido = nullptr;
    ui::TDBComboBox* cbNome = nullptr;
    ui::TPanel* pnlFOB = nullptr;
    ui::TDBEdit* dbeUnitarioFOB = nullptr;
    ui::TDBEdit* dbeFrete = nullptr;
    ui::TDBEdit* dbeUnitario = nullptr;
    ui::TDBText* dbtValorTotal = nullptr;
    // "Especificação do Produto"
    ui::TGroupBox* gbEspecificacao = nullptr;
    ui::TDBEdit* dbePesoPadrao = nullptr;
    ui::TDBText* dbtArquivo = nullptr;
    ui::TSpeedButton* btnCarregarArquivo = nullptr;
    ui::TSpeedButton* btnVisualizarArquivo = nullptr;
    ui::TSpeedButton* btnExcluirArquivo = nullptr;
    ui::TDBEdit* dbeLayoutInterna = nullptr;
    ui::TSpeedButton* btnLayoutInterna = nullptr;
    ui::TDBEdit* dbeLayoutTesteira = nullptr;
    ui::TSpeedButton* btnLayoutTesteira = nullptr;
    ui::TDBEdit* dbeImagem = nullptr;
    ui::TSpeedButton* btnImagem = nullptr;
    ui::TSpeedButton* btnVisualizarImagem = nullptr;
    ui::TDBEdit* dbeFichaTecnica = nullptr;
    ui::TSpeedButton* btnFichaTecnica = nullptr;
    // the short form: the planned dates and the technical sheet's preview
    ui::TPanel* pnlPrevisao = nullptr;
    ui::TLabel* lblVisualizarFichaTecnica = nullptr;
    ui::TOpenDialog* OpenDialog1 = nullptr;

    std::unique_ptr<db::TQuery> Q_Nome;
    std::unique_ptr<db::TQuery> Q_ArquivoEtiqueta;
    std::unique_ptr<db::TQuery> Q_ArquivoImagem;
    std::unique_ptr<db::TQuery> qryTemplateExp;

    // the product code whose template was applied last in this opening ("" = none)
    std::string codigoProdutoAntes;
    bool vAtivaCadProdutoSuprimento = false;
    // the template's artwork is copied into the item after its post
    bool gravaArquivoEtiqueta = false;

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void AplicaTemplateProduto(const std::string& Codigo);
    // After the item's post (inside its write): the template's artwork bytes into the item.
    void CopiaArquivoTemplate();

    void dbeProdutoExit(ui::TObject* Sender);
    void ckResumidoClick(ui::TObject* Sender);
    void btnCarregarArquivoClick(ui::TObject* Sender);
    void btnVisualizarArquivoClick(ui::TObject* Sender);
    void btnExcluirArquivoClick(ui::TObject* Sender);
    void btnVisualizarImagemClick(ui::TObject* Sender);

private:
    db::TField& Campo(const char* Nome);
    bool Editando();
    void HabilitaArquivo();
    void RecarregaNomes();
    // A search button with F3 on its edit, and the edit's exit look-up.
    ui::TSpeedButton* Pesquisa(ui::TDBEdit& Edit, const char* Nome, const char* Campo, std::string Sql, int Resultado,
                               std::function<void()> Saida);
    // Bytes of a chosen artwork file waiting for the item's write (written in the same transaction).
    std::unique_ptr<rtl::Blob> arquivoPendente_;
};
