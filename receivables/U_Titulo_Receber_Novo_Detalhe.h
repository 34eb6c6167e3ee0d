#pragma once
// The editor of one receivable title: edits the list's query in place; what
// may be changed follows the title's field profile.
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

class TF_Titulo_Receber_Novo;
class TF_Titulo_Receber_Novo_Detalhe_Instrucao;
class TF_GerarParcelasContasReceber;
class TF_Acompanhamento_Titulo_Receber;
class TF_eDocImpressaoBoleto;

enum class PerfilTitulo { Novo, Bloqueado, Previsao, Completo, Restrito };

// The editor is what the title slip dialog reports to: the list's parts
// (remembered choice, inconsistencies) are passed on to the list.
class TF_Titulo_Receber_Novo_Detalhe : public TF_DetailGrid2, public TTelasTituloReceberBoleto {
public:
    TF_Titulo_Receber_Novo_Detalhe();
    ~TF_Titulo_Receber_Novo_Detalhe() override;

    ui::TDBEdit* DBEdit1 = nullptr;   // Número
    ui::TDBEdit* DBEdit2 = nullptr;   // Cliente
    ui::TDBEdit* DBEdit3 = nullptr;   // Empenho
    ui::TDBEdit* DBEdit30 = nullptr;  // Empresa
    ui::TDBEdit* DBEdit11 = nullptr;  // Local
    ui::TDBEdit* DBEdit12 = nullptr;  // Espécie
    ui::TDBEdit* DBEdit8 = nullptr;   // Espécie Cobrança
    ui::TDBEdit* DBEdit16 = nullptr;  // Agente
    ui::TDBEdit* DBEdit14 = nullptr;  // Emitente
    ui::TDBEdit* DBEdit15 = nullptr;  // Objeto Custo
    ui::TDBEdit* DBEdit27 = nullptr;  // Banco
    ui::TDBEdit* DBEdit17 = nullptr;  // Conta Corrente
    ui::TDBEdit* DBEdit13 = nullptr;  // Moeda
    ui::TDBEdit* edtCedente = nullptr;  // Cedente
    ui::TDBEdit* RaruzoDBDateTimeEdit1 = nullptr;  // Emissão
    ui::TDBEdit* RaruzoDBDateTimeEdit2 = nullptr;  // Vencimento Original
    ui::TDBEdit* RaruzoDBDateTimeEdit3 = nullptr;  // Vencimento
    ui::TDBEdit* DBEdit4 = nullptr;   // Valor
    ui::TDBEdit* DBEdit5 = nullptr;   // Multa
    ui::TDBEdit* DBEdit6 = nullptr;   // Mora Diária
    ui::TDBEdit* DBEdit7 = nullptr;   // Desconto
    ui::TDBEdit* DBDateEdit4 = nullptr;  // data do desconto
    ui::TDBEdit* DBEdit9 = nullptr;   // Despesas
    ui::TDBRadioGroup* RaruzoDBRadioGroup1 = nullptr;  // Origem
    ui::TButton* b_cliente = nullptr;
    ui::TButton* b_empenho = nullptr;
    ui::TButton* b_objeto_custo = nullptr;
    ui::TButton* b_representante = nullptr;
    ui::TButton* B_Especie = nullptr;
    ui::TButton* b_Especie_Cobranca = nullptr;
    ui::TButton* b_indice = nullptr;
    ui::TButton* b_banco = nullptr;
    ui::TButton* b_empresa = nullptr;
    ui::TButton* b_parcela = nullptr;
    ui::TButton* btnCedente = nullptr;
    ui::TButton* b_emitente = nullptr;
    ui::TButton* b_Local = nullptr;
    ui::TButton* b_conta_corrente = nullptr;
    ui::TLabel* Label4 = nullptr;   // "Empenho" or "Conta Contábil"
    ui::TLabel* Label5 = nullptr;   // "Emissão" or "Movimento"
    ui::TLabel* Label32 = nullptr;  // the client's CNPJ
    ui::TPanel* Panel8 = nullptr;   // the correspondent bank and account
    ui::TDBEdit* DBEdit18 = nullptr;  // Banco Correspondente
    ui::TDBEdit* DBEdit19 = nullptr;  // Conta Correspondente
    ui::TDBText* DBText36 = nullptr;  // the correspondent bank's name
    ui::TDBText* DBText37 = nullptr;  // the correspondent account's name
    // The names the code fields' look-ups find, beside each code.
    ui::TDBText* DBText33 = nullptr;  // client
    ui::TDBText* DBText3 = nullptr;   // commitment or accounting account
    ui::TDBText* DBText35 = nullptr;  // bank
    ui::TDBText* DBText34 = nullptr;  // company
    ui::TDBText* DBText10 = nullptr;  // title species
    ui::TDBText* DBText5 = nullptr;   // agent
    ui::TDBText* DBText4 = nullptr;   // collection species
    ui::TDBText* DBText23 = nullptr;  // local company
    ui::TDBText* DBText31 = nullptr;  // emitter
    ui::TDBText* DBText25 = nullptr;  // cost object (hidden with its edit)
    ui::TDBText* textCedente = nullptr;
    ui::TDBText* DBText11 = nullptr;  // currency
    // Tab "Documento"
    ui::TDBEdit* DBEdit10 = nullptr;  // Nº Título Banco
    ui::TDBMemo* DBMemo1 = nullptr;   // Observação
    ui::TDBEdit* DBEdit24 = nullptr;  // Nº Título Banco Correspondente
    ui::TPanel* pnNotaSaida = nullptr;
    ui::TDBEdit* DBEdit21 = nullptr;  // Nota Saída
    ui::TDBEdit* DBEdit22 = nullptr;  // its species
    ui::TDBEdit* DBEdit23 = nullptr;  // its series
    ui::TPanel* pnNotaEntrada = nullptr;
    ui::TDBEdit* dbNotaEntrada = nullptr;
    ui::TDBEdit* dbEspecie = nullptr;
    ui::TDBEdit* dbSerie = nullptr;
    ui::TPanel* pnDataBaixaPerda = nullptr;
    ui::TDBText* txtDataBaixaPerda = nullptr;
    ui::TPanel* pnlFechamentoCambio = nullptr;
    ui::TDBEdit* cxDBDateEdit1 = nullptr;  // date of the exchange closing
    ui::TDBEdit* DBEdit20 = nullptr;       // its rate
    ui::TDBText* DBText28 = nullptr;       // Cotação Dia
    ui::TPanel* pnCotacaoDiaEmissao = nullptr;
    ui::TDBText* txtCotacao = nullptr;     // Cotação Dia Emissão
    // The receipt summary's amounts: the title's columns and Q_Resumo's.
    std::unique_ptr<db::TDataSource> DS_Resumo;
    ui::TDBText *txtOriginalNacional = nullptr, *txtEmAbertoNacional = nullptr, *txtAtualizadoNacional = nullptr,
                *txtLiquidadoNacional = nullptr, *txtLiquidado1 = nullptr, *txtLiquidado2 = nullptr;
    ui::TDBText *txtOriginalEstrangeira = nullptr, *txtEmAbertoEstrangeira = nullptr,
                *txtAtualizadoEstrangeira = nullptr, *txtLiquidadoEstrangeira = nullptr;
    ui::TDBText *txtCotacaoHoje = nullptr, *txtValorCambio = nullptr;
    void CriaCamposDocumento();
    void CriaValoresResumo();
    // Every control of the header, the document tab and the summary panel bound to the title.
    std::vector<ui::TDBText*> TextosTitulo() const;
    std::vector<ui::TDBEdit*> EditsTitulo() const;
    std::unique_ptr<db::TQuery> Q_Parametro;
    ui::TDBText* DBTextMoeda1 = nullptr;  // national symbol beside "Valor Atualizado"
    ui::TDBText* DBTextMoeda2 = nullptr;  // and beside "Abatimento"
    ui::TDBText* DBText27 = nullptr;      // the account's name
    ui::TDBText* DBText13 = nullptr;      // Abatimento
    ui::TDBText* DBText12 = nullptr;      // Valor Atualizado
    ui::TLabel* lbContaCorrente = nullptr;
    ui::TPanel* pnCotacaoDia = nullptr;
    ui::TLabel* Label45 = nullptr;        // "Cotação Dia" text
    // "Documento Origem": the document an invoiced title came from
    std::unique_ptr<db::TQuery> Q_Documento;
    std::unique_ptr<db::TDataSource> DS_Documento;
    ui::TLabel* lbDocumentoOrigem = nullptr;
    ui::TDBText* DBText26 = nullptr;
    void AbreDocumento();
    void MostraDocumentoOrigem(bool visivel);

    // The pages; the header and "Documento" controls sit on the form itself.
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabSheet1 = nullptr;     // Documento
    ui::TTabSheet* TabSheet5 = nullptr;     // Instruções
    ui::TTabSheet* TabBoleto = nullptr;
    ui::TTabSheet* TabSheet4 = nullptr;     // Negociação
    ui::TTabSheet* TabSheet2 = nullptr;     // Histórico Recebimento
    ui::TTabSheet* TabConversao = nullptr;
    ui::TTabSheet* TabSerasa = nullptr;
    ui::TTabSheet* TabSheet7 = nullptr;     // Lucros e Perdas
    ui::TTabSheet* TabSheet3 = nullptr;     // Observações
    ui::TTabSheet* TabSheet6 = nullptr;     // Comentários
    ui::TTabSheet* TabSheet8 = nullptr;     // Comissão
    ui::TTabSheet* TabSheet9 = nullptr;     // Hist. Cancelamento Baixa

    // Instruções
    std::unique_ptr<db::TQuery> Q_Instrucao;
    std::unique_ptr<db::TUpdateSQL> Upd_Instrucao;
    std::unique_ptr<db::TDataSource> DSQ_Instrucao_Titulo;
    ui::TDBGrid* DBGrid2 = nullptr;
    ui::TButton* b_add_instrucao = nullptr;
    ui::TButton* b_mod_Instrucao = nullptr;
    ui::TButton* b_del_instrucao = nullptr;
    ui::TPopupMenu* PopupInstrucao = nullptr;
    ui::TMenuItem* AdicionaInstrucao1 = nullptr;
    ui::TMenuItem* ExcluiInstrucao1 = nullptr;
    // Observações
    std::unique_ptr<db::TQuery> Q_Observacao;
    std::unique_ptr<db::TUpdateSQL> Upd_Observacao;
    std::unique_ptr<db::TDataSource> DS_Observacao;
    ui::TDBGrid* DBGrid3 = nullptr;
    ui::TButton* b_add_pagar = nullptr;
    ui::TButton* b_modifica_pagar = nullptr;
    ui::TButton* b_exclui_pagar = nullptr;
    // Comentários
    std::unique_ptr<db::TQuery> Q_Comentario;
    std::unique_ptr<db::TUpdateSQL> Upd_Comentario;
    std::unique_ptr<db::TDataSource> Ds_Comentario;
    std::unique_ptr<db::TQuery> QParametroVenda;
    ui::TDBGrid* DBGrid4 = nullptr;
    ui::TButton* b_add_adiciona = nullptr;
    ui::TButton* b_Mod_Comentario = nullptr;
    ui::TButton* b_Del_comentario = nullptr;
    // Histórico Recebimento and Negociação
    std::unique_ptr<db::TQuery> Q_Baixa;
    std::unique_ptr<db::TDataSource> DS_Baixa;
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<db::TQuery> Q_Bordero;
    std::unique_ptr<db::TDataSource> DS_Bordero;
    ui::TRadioButton* cxRB_Factoring = nullptr;
    ui::TRadioButton* cxRB_Banco = nullptr;
    ui::TCheckBox* dbckbTitRetornaCartCobranca = nullptr;  // "Título retornado para a Carteira de Cobrança"
    void Q_BorderoAfterOpen();
    // Receipt summary by currency (on "Histórico Recebimento")
    std::unique_ptr<db::TQuery> Q_ConfigKorva, Q_Resumo;
    ui::TPanel* Panel4 = nullptr;
    ui::TPanel* pMoedaNacional = nullptr;
    ui::TPanel* pMoedaEstrangeira = nullptr;
    ui::TPanel* pCotacao = nullptr;
    ui::TPanel* pnlEmAberto = nullptr;     // the "Em Aberto" row
    ui::TPanel* pnlLiquidado1 = nullptr;   // the extra "Liquidado" rows
    ui::TPanel* pnlLiquidado2 = nullptr;
    ui::TLabel* lbMoedaNacional = nullptr;
    ui::TLabel* lbMoedaEstrangeira = nullptr;
    ui::TLabel* LbNacional = nullptr;
    ui::TLabel* LbEstrangeira1 = nullptr;
    ui::TLabel* LbEstrangeira2 = nullptr;
    struct LayoutResumo {
        bool linha1 = false, linha2 = false;
        int topoEmAberto = 58, altura = 74;
    };
    // Where the summary's rows go: foreign currency 1 configured, the setting, the receipt currencies (0-2).
    static LayoutResumo CalculaLayoutResumo(bool estrangeira1, int contaMoedaInternacional, int moedasRecebimento);
    void AbreResumo();
    void MostraResumo();
    // Boleto: the slip buttons (their actions come with the slip actions)
    ui::TButton* btnVisualizaBoleto = nullptr;
    ui::TButton* btnEnvia = nullptr;
    ui::TButton* btnNovoBoleto = nullptr;
    ui::TButton* btnSubstituirBoleto = nullptr;
    ui::TButton* btnComplementar = nullptr;
    // The title's stored slips, newest first.
    std::unique_ptr<db::TQuery> qryTituloReceberBoleto;
    std::unique_ptr<db::TUpdateSQL> updTituloReceberBoleto;
    std::unique_ptr<db::TDataSource> dsTituloReceberBoleto;
    ui::TDBGrid* grdBoleto = nullptr;
    void AbreBoletos();
    // Value changed by an instruction after a slip; title made by a
    // complementary or substitute slip; bank-withdrawal instruction present.
    std::unique_ptr<db::TQuery> Q_InstrucaoValor, Q_VerficaConversao, Q_RetiradaBanco;
    // "Atualizar": the slip dialog for this title, or in batch mode for every
    // marked title of the list without a slip.
    void btnNovoBoletoClick();
    void btnVisualizaBoletoClick();
    // "Envia": the newest slip attached to a notification for the title's client.
    void btnEnviaClick();
    void btnComplementarClick();
    void btnSubstituirBoletoClick();
    // Refuses a title whose electronic invoice is not authorised: raises the
    // text in batch mode, shows it and aborts otherwise.
    void VerificaSituacaoNota(double p_sequencial_titulo_receber);
    // A supplier-financed title keeps only "Visualiza" and "Envia".
    void RestringeBotoesBoleto();
    // The emission date editable only where the list allows it for the title.
    void ConfiguraDataEmissao();
    // The foreign-currency and rate panels beside the national one.
    void ConfiguraPaineisMoeda(bool Visivel);
    // The national-currency labels follow the title's currency.
    void Q_InstrucaoAfterPost(db::TDataSet& DataSet);
    void btnCedenteClick();
    // TTelasTituloReceberBoleto
    void LembraEscolhaBoleto(const std::string& ImprimeVisualiza, rtl::TDateTime DataBase, const std::string& Justificativa,
                             int ValorDocumento) override;
    void InsereInconsistencia(double SequencialTitulo, const std::string& Mensagem) override;
    void MostrouTelaImpressaoBoleto(bool Valor) override { vMostrouTelaImpressaoBoleto = Valor; }
    void ErroHomologacao(bool Valor) override { vErroHomologacao = Valor; }
    void ReabreBoletos() override;
    // Conversão, Serasa/PEFIN, Comissão, Lucros e Perdas
    std::unique_ptr<db::TQuery> Q_Conversao, Q_Origem, Q_Destino;
    std::unique_ptr<db::TDataSource> DS_Origem, DS_Destino;
    ui::TDBGrid* grdOrigem = nullptr;
    ui::TDBGrid* grdDestino = nullptr;
    std::unique_ptr<db::TQuery> Q_OrigemSerasa, Q_BoletoSerasa;
    std::unique_ptr<db::TDataSource> DS_OrigemSerasa, DS_BoletoSerasa;
    ui::TDBGrid* grdOrigemSerasa = nullptr;
    ui::TDBGrid* grdBoletoSerasa = nullptr;
    ui::TButton* btnVisualizaBoletoSerasa = nullptr;
    std::unique_ptr<db::TQuery> Q_Comissao_Transferida;
    // Comissão and Hist. Cancelamento Baixa follow the list's current row.
    std::unique_ptr<db::TQuery> Q_Comissao, Q_HistCancelamentoBaixa;
    std::unique_ptr<db::TDataSource> DS_Comissao, DS_HistCancelamentoBaixa;
    ui::TDBGrid* Grd_Comissao = nullptr;
    ui::TDBGrid* Grd_HistCancelamentoBaixa = nullptr;
    // Opened by the list after each open of its query.
    void AbreDetalhesLista();
    // The slip of the credit-bureau item the grid stands on, made on a
    // provisional title that is removed on every way out.
    void btnVisualizaBoletoSerasaClick();
    // The slip run of that title (tests put their own in place).
    std::function<void(TF_eDocImpressaoBoleto&, rtl::TDateTime DataBase)> GeraBoletoSerasa;
    // The follow-up dialog, made anew on every show.
    void CriaAcompanhamento();
    ui::TPanel* Pnl_ComissaoConversao = nullptr;
    ui::TLabel* Lbl_TituloConversao = nullptr;
    ui::TDBEdit* RaruzoDBDateTimeEdit4 = nullptr;  // DATA_LUCRO_PERDA
    ui::TDBLookupComboBox* DBLookupComboBox3 = nullptr;  // CODIGO_INDICE_LUCRO_PERDA
    std::unique_ptr<db::TQuery> Q_IndiceLucroPerda;
    std::unique_ptr<db::TDataSource> DS_IndiceLucroPerda;
    ui::TDBEdit* DBEdit29 = nullptr;  // VALOR_LUCRO_PERDA
    // Approval of manual titles: the toolbar button that sends the title or
    // takes it back, and the strip with its situation under the toolbar.
    ui::TSpeedButton* B_EnviarAprovacao = nullptr;
    ui::TPanel* pnlSituacaoAprovacao = nullptr;
    ui::TDBText* DBText_DESCRICAO_SITUACAO = nullptr;
    ui::TDBText* DBText24 = nullptr;  // the user who made the title ("Criação")
    ui::TDBText* DBText38 = nullptr;  // and the date
    ui::TLabel* Label36 = nullptr;    // "Aprovação" or "Reprovação" in the "Usuários" box
    ui::TDBText* DBText16 = nullptr;  // the approving user
    ui::TDBText* DBText15 = nullptr;  // and the date
    void B_EnviarAprovacaoClick();
    // True: the New field profile (all fields editable); False: Locked.
    void HabilitaCamposTitulo(bool Habilita);
    // Settings of the title's company
    std::unique_ptr<db::TQuery> Q_Parametros;
    std::unique_ptr<db::TQuery> Q_ParametrosVenda;
    std::unique_ptr<db::TQuery> Q_Cotacao;

    // Companion forms, owned by the editor.
    TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Instrucao = nullptr;
    TF_GerarParcelasContasReceber* F_Parcelas = nullptr;
    TF_Acompanhamento_Titulo_Receber* F_Acompanhamento = nullptr;

    TF_Titulo_Receber_Novo* Lista = nullptr;
    int plano_contas_unificado = 0;
    int nUtilizaEmpresaLocal = 0;
    double mora = 0, multa = 0;
    double old_banco = 0, old_conta = 0, new_banco = 0, new_conta = 0;
    double NewCodBanco = 0, OldCodBanco = 0;
    int gerou_parcela = 0;
    int gerou_abatimento_integral = 0;
    // The goods-return flow, set by the goods-return wizard's receivable-title
    // step: the editor then commits nothing on its own (no saves on the way,
    // "&Grava" posts and applies, closing asks nothing).
    bool titulo_devolucao = false;
    bool PesquisarConta = false;
    bool vErroHomologacao = false;
    bool vMostrouTelaImpressaoBoleto = false;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    PerfilTitulo perfil = PerfilTitulo::Novo;

    void Liga(db::TDataSource* fonte);
    void FormShow(ui::TObject* Sender) override;
    void AplicaPerfil(PerfilTitulo p);
    void DBEdit8Exit();   // collection species
    void DBEdit4Exit();   // value
    void DBEdit7Exit();   // discount
    void DBEdit13Exit();  // currency
    void DBEdit2Exit();   // client
    void edtCedenteExit();
    void DBEdit14Exit();  // issuer
    void DBEdit16Exit();  // agent
    void DBEdit3Exit();   // commitment or ledger account
    void DBEdit15Exit();  // cost object
    void DBEdit30Exit();  // company
    void DBEdit11Exit();  // local company
    void DBEdit12Exit();  // title species
    void DBEdit27Enter();
    void DBEdit27Exit();  // bank, with its default account
    void DBEdit17Exit();  // account number
    void RaruzoDBRadioGroup1Change();
    void RaruzoDBDateTimeEdit2Exit();  // original due date
    void DBEdit7Enter();
    void b_parcelaClick();
    void B_GravaClick(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    // The first header or document edit that takes focus and is not read-only.
    void FocaPrimeiroCampo();
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void PageControl1Change();

    // The title read again inside an instruction's transaction; the row counts as unchanged.
    void RecarregaTituloReceber(int Kind);
    void AtualizaTituloReceber() { RecarregaTituloReceber(0); }
    bool ExisteInstrucaoCampo(const std::string& CampoModificacao);
    void HabilitaDesconto(bool Habilita);
    void HabilitaEmpresaLocal(bool Habilita);
    void AjustaDataDesconto();
    // The discount and local-company locks of the title's instructions.
    void AplicaTravasInstrucao();
    double CotacaoIndice(double Indice);
    void CifraMoeda(std::string& Cifra, double CodigoMoeda);

    // Reopens the rows, standing on the given one when it is still there.
    void AbreInstrucoes(const rtl::Variant& instrucao = rtl::Variant::Null());
    void Q_InstrucaoAfterInsert(db::TDataSet& d);
    void Q_InstrucaoBeforePost(db::TDataSet& d);
    void Q_InstrucaoBeforeDelete(db::TDataSet& d);
    void Q_InstrucaoAfterScroll(db::TDataSet& d);
    void b_add_instrucaoClick();
    void b_mod_InstrucaoClick();
    void b_del_instrucaoClick();
    void DBGrid2DblClick();

    void AbreObservacoes();
    void b_add_pagarClick();
    void b_modifica_pagarClick();
    void b_exclui_pagarClick();
    void GravaObservacoes();

    void AbreConversao();
    void AbreSerasa();
    void AbreComissaoTransferida();
    void DBLookupComboBox3Exit();
    void AbreComentarios();
    void b_add_adicionaClick();
    void b_Mod_ComentarioClick();
    void b_Del_comentarioClick();
    // The account search of the title's bank: column colunaRetorno (from 1) of the chosen row, null when none.
    rtl::Variant pesquisaContaCorrente(int colunaRetorno);
    bool BuscarDadosConta(double sequencial_conta_corrente);
    void ValidaContaCorrente();
    // The cost-object rule of the commitment's ledger account; leaves Q_ContaContabil open.
    void verifica_conta_contabil(double codigo_empenho);
    std::unique_ptr<db::TQuery> Q_ContaContabil;
    void LimpaContaCorrente();
    // The collection species' figures for a "Diversos" title, by the settings' methods.
    static void AplicaMoraMulta(double valor, double mora, double multa, const std::string& calculoMora,
                                const std::string& calculoMulta, double& moraDiaria, double& multaTitulo);

private:
    void CriaAprovacao();
    // The row's new values are what the database already holds: posted
    // without the save rules and kept as unchanged.
    void MantemComoGravado();
    void ConfiguraAprovacao();
    bool ExigeAprovacao() const;
    void ExibeSituacaoAprovacao();
    void InstalaPesquisas();
    bool TemBoleto();
    bool TemRecebimento();
    bool Existe(db::TQuery& q);
    // The complementary ("C") or substitute ("S") slip of the title, then the title read again.
    void BoletoComplementar(const std::string& origem);
    std::string MensagemRetirada(bool baixado);
    void GeraBoletosLote();
    // Fills the global search dialog, stores the chosen value in the edit's field and runs its exit.
    void Pesquisa(ui::TDBEdit* edit, const std::string& sql, int resultField, bool wordSearch);
    // The party's name into its column; an inactive party (or one without an entity) is refused.
    void NomeDaParte(const char* campoCodigo, const char* campoNome, const char* tabela, const char* chave,
                     const char* parte);
    db::TDataSet& T();
    bool EditandoOuInserindo();
    void CriaPaginas();
    void SalvaAntes(bool sempre);
    // The goods-return flow's save: post and apply, no transaction of its own.
    void GravaDevolucao();
    void Trava(ui::TDBEdit* e, bool travado);
    void MostraCifrasMoedaNacional();
    void Par(ui::TDBEdit* e, ui::TButton* b, bool editavel);
};

extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;
