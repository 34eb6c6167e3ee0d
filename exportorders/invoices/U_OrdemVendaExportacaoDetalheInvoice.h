#pragma once
// TF_OrdemVendaExportacaoDetalheInvoice: the editor of one invoice of an
// export order. Its controls are bound to the order editor's invoice row
// (DS_Invoice); the base save posts and writes that row. Pages "Geral" and
// "Comissão" with the invoice totals, the look-ups and the transport labels.
#include <functional>
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TPaginaContratoCambioInvoice;
class TPaginaDespesasInvoice;
class TPaginaHistoricoInvoice;

class TF_OrdemVendaExportacaoDetalheInvoice : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheInvoice(db::TDataSource& DS_Invoice);
    ~TF_OrdemVendaExportacaoDetalheInvoice() override;

    // What the order editor provides: a field of the order, a column of its
    // company's export parameters (Empty without parameters), the agent code
    // shown in its agent edit, and the footer sums of the advances and the
    // applications of the exchange contracts.
    std::function<rtl::Variant(const char*)> Ordem = [](const char*) { return rtl::Variant(); };
    std::function<rtl::Variant(const char*)> ParametroExportacao = [](const char*) { return rtl::Variant(); };
    std::function<std::string()> AgenteOrdem = [] { return std::string(); };
    std::function<double()> SomaAdiantamentos = [] { return 0.0; };
    std::function<double()> SomaAplicacoes = [] { return 0.0; };

    db::TDataSource& DS_Invoice;
    int Parametro_OSGT = 0;

    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet5 = nullptr, *TS_EnvioDocumentos = nullptr,
                  *TabSheet3 = nullptr, *tbPedidosGerados = nullptr, *TabSheet4 = nullptr;
    // "Geral"
    ui::TDBRadioGroup* cxDBRadioGroup1 = nullptr;
    ui::TLabel *lblCompanhia = nullptr, *lblPortoOrigem = nullptr, *lblPortoDestino = nullptr, *lblNavio = nullptr,
               *lblNumeroBL = nullptr, *lblDataBL = nullptr, *lblDeadLineCarga = nullptr, *lblValorVenda = nullptr;
    ui::TDBEdit* edtDeadLineCarga = nullptr;
    ui::TDBEdit *edtCompanhia = nullptr, *edtPortoOrigem = nullptr, *edtPortoDestino = nullptr, *edtNumeroInvoice = nullptr,
                *edtDespachante = nullptr, *edtEmpresaFaturamento = nullptr;
    ui::TSpeedButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                     *b_despachante = nullptr;
    // "Comissão"
    ui::TDBEdit* edtAgente = nullptr;
    ui::TSpeedButton* b_agente_comissao = nullptr;
    ui::TDBEdit* edtPercentualComissao = nullptr;
    ui::TDBMemo* mmDadosBancoComissao = nullptr;
    ui::TDBRadioGroup* rgTipoComissao = nullptr;

    // The totals from the sale value V, the advances A, the order's commission
    // percentage P and the applications S (each null as 0).
    std::unique_ptr<db::TQuery> Q_Total;
    std::unique_ptr<db::TDataSource> DS_Total;
    std::unique_ptr<db::TQuery> Q_OrdemVenda;
    std::unique_ptr<db::TDataSource> DS_OrdemVenda;

    // The page "Contrato de Câmbio": advances and applications of the invoice.
    std::unique_ptr<TPaginaContratoCambioInvoice> PaginaContrato;
    // The page "Despesas": forecast and realized expenses.
    std::unique_ptr<TPaginaDespesasInvoice> PaginaDespesas;
    // The pages "Envio de Documentos" and "Histórico".
    std::unique_ptr<TPaginaHistoricoInvoice> PaginaHistorico;
    void PageControl1Change(ui::TObject* Sender);
    // One operation of the movement list on the invoice (Modo 0 insert, 1 change, 2 delete).
    void AbreMovimentoContratoCambio(int Modo, int Adiantamento, db::TQuery& Dataset);
    // Saves the invoice being edited or inserted and puts it back in edit.
    void GravaEmEdicao();
    // Under the OSGT integration: every command that writes the invoice or its
    // expense, dispatch and history rows follows EditaInvoice, the contract
    // movements' commands follow EditaContrato.
    void HabilitaEdicaoOSGT(bool EditaInvoice, bool EditaContrato);

    void AtualizaTotais();
    void AtualizaSituacaoInvoice();
    void atualiza_labels();
    int BuscaAgentePadrao(const std::string& CodigoEmpresa);

    void FormShow(ui::TObject* Sender) override;
    void FormActivate(ui::TObject* Sender) override;
    // "Geral" comes first when the editor opens; the activation a message
    // box hands back leaves the clerk on the page being worked.
    bool abriuNaPaginaGeral_ = false;
    void B_SairClick(ui::TObject* Sender) override;
    void cxDBRadioGroup1Click(ui::TObject* Sender);
    void rgTipoComissaoClick(ui::TObject* Sender);

private:
    db::TDataSet& Invoice();
    db::TField& Campo(const char* Nome);
    bool Editando();
    bool mostrando_ = false;
};
