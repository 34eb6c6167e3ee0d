#pragma once
// The page "Contrato de Câmbio" of the invoice editor: the invoice's
// exchange-contract movements in two grids, advances (ADIANTAMENTO = 1) and
// applications (0). Rows are kept inline, the contract given by bank and
// number and written at each post and delete, or through the buttons, which
// run the movement list for the invoice with its editor. The grids' footer
// sums feed the invoice totals.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TPaginaContratoCambioInvoice {
public:
    TPaginaContratoCambioInvoice();
    ~TPaginaContratoCambioInvoice();

    // Places the two groups on the page; Editor owns the controls and the movement list it creates.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Pagina);
    // Reopens both grids for the invoice.
    void Abre();
    // Show step of the editor: panels and new-item rows by PERMITE_VINC_CONTRATO_INVOICE,
    // the columns' in-place editing by the editing flag.
    void Configura(bool PermiteVinculo, bool Editavel);
    // The footer sums of VALOR (0 when empty).
    double SomaAdiantamentos() const;
    double SomaAplicacoes() const;

    // Runs one operation of the movement list on the invoice: Modo 0 insert,
    // 1 change, 2 delete; Adiantamento 1 advances, 0 applications.
    void AbreMovimentoContratoCambio(int Modo, int Adiantamento, db::TQuery& Dataset);

    // What the invoice editor provides: the invoice's key and company (the
    // order's), an order field, an export parameter, the invoice's balance to
    // apply, the save of a new or edited invoice (put back in edit), and the
    // totals' refresh.
    std::function<rtl::Variant()> IdInvoice = [] { return rtl::Variant(); };
    std::function<rtl::Variant(const char*)> Ordem = [](const char*) { return rtl::Variant(); };
    std::function<rtl::Variant(const char*)> ParametroExportacao = [](const char*) { return rtl::Variant(); };
    std::function<double()> SaldoInvoice = [] { return 0.0; };
    std::function<bool()> InvoiceNova = [] { return false; };
    std::function<void()> GravaInvoice = [] {};
    std::function<void()> AtualizaTotais = [] {};

    std::unique_ptr<db::TQuery> Q_Adiantamento, Q_Aplicacao;
    std::unique_ptr<db::TUpdateSQL> UPD_Adiantamento, UPD_Aplicacao;
    std::unique_ptr<db::TDataSource> DS_Adiantamento, DS_Aplicacao;
    ui::TGroupBox *gbAdiantamentos = nullptr, *gbAplicacoes = nullptr;
    ui::TPanel *pnlAdiantamentos = nullptr, *pnlAplicacoes = nullptr;
    ui::TcxGridDBTableView *DTVAdiantamento = nullptr, *DTVAplicacao = nullptr;
    ui::TSpeedButton *btnIncluirAdiantamentoContrato = nullptr, *btnAlteraAdiantamentoContrato = nullptr,
                     *btnExcluirAdiantamentoContrato = nullptr;
    ui::TSpeedButton *btnIncluirAplicacoesContrato = nullptr, *btnAlterarAplicacoesContrato = nullptr,
                     *btnExcluirAplicacoesContrato = nullptr;
    ui::TPopupMenu *PopupMenuAdiantamento = nullptr, *PopupMenuAplicacao = nullptr;

private:
    void CriaDataset(bool Adiantamento);
    void CriaGrade(bool Adiantamento);
    void AfterInsert(db::TDataSet& DataSet, bool Adiantamento);
    void BeforePost(db::TDataSet& DataSet, bool Adiantamento);
    void PesquisaBanco(db::TQuery& Dataset);
    void PesquisaContrato(db::TQuery& Dataset, bool Adiantamento);
    // The contract's key, rate and bank name by number within the order's
    // company group (and bank when given); false when none.
    bool LeContrato(db::TDataSet& Dataset, const rtl::Variant& Banco, bool Aplicacao);
    void Inclui(bool Adiantamento);
    void Altera(bool Adiantamento);
    void Exclui(bool Adiantamento);
    ui::TCustomForm* editor_ = nullptr;
    ui::TWinControl* pagina_ = nullptr;
};
