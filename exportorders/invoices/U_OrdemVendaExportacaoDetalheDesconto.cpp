/*
 * Lays out the controls for editing one discount and binds them to the tab's data source, so what
 * is entered goes into the same row that the grid shows. The searches and the national value are
 * taken from the tab, whose dataset events fill in new rows and check them on posting. FormShow
 * then adds the currency signs of the order on display.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheDesconto.h"

#include "exportorders/invoices/U_OrdemVendaExportacaoDesconto.h"
#include "platform/ui/Keys.h"

namespace {

// Lets a label stay blank when the order gives no currency sign, as with the default Ordem, which
// returns an empty Variant.
std::string Texto(const rtl::Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }

}  // namespace

TF_OrdemVendaExportacaoDetalheDesconto::TF_OrdemVendaExportacaoDetalheDesconto(TAbaDescontoOrdemVenda& aba) : Aba(aba) {
    SetCaption("Detalhes Desconto");
    db::TDataSource* ds = Aba.DS_Desconto.get();
    auto rotulo = [&](const std::string& nome, const std::string& texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, this);
        l.SetCaption(texto);
        return &l;
    };
    auto edit = [&](const char* nome, const char* campo) {
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, this);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    // the search stores the chosen number directly; F3 in the edit clicks the button
    auto pesquisa = [&](ui::TDBEdit* e, const char* nome, const char* campo,
                        rtl::Variant (TAbaDescontoOrdemVenda::*busca)()) {
        auto& b = ui::CreateSpeedButton(*this, nome, this, "Pesquisar", [this, campo, busca](ui::TObject*) {
            const rtl::Variant v = (Aba.*busca)();
            if (v.IsNullOrEmpty()) return;
            Aba.Q_Desconto->FieldByName(campo).SetValue(v);
        });
        // F3 acts only while the button is enabled, so disabling the button shuts off both ways to
        // search. The button belongs to this form, so the captured reference stays valid after the
        // constructor ends.
        e->OnKeyDown = [&b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == ui::VK_F3 && b.Enabled()) b.Click();
        };
        return &b;
    };
    rotulo("lblInvoice", "Invoice");
    edtInvoice = edit("edtInvoice", "NUMERO_INVOICE");
    btnInvoice = pesquisa(edtInvoice, "btnInvoice", "NUMERO_INVOICE", &TAbaDescontoOrdemVenda::PesquisaInvoice);
    rotulo("lblTitulo", "Título");
    edtTitulo = edit("edtTitulo", "NUMERO_TITULO");
    btnTitulo = pesquisa(edtTitulo, "btnTitulo", "NUMERO_TITULO", &TAbaDescontoOrdemVenda::PesquisaTitulo);
    rotulo("lblValor", "Valor");
    edtValor = edit("edtValor", "VALOR");
    // Recalculated on leaving the edit, not on each key, so the product uses the finished amount.
    edtValor->OnExit = [this](ui::TObject*) { Aba.CalculaValorNacional(); };
    lblCifraMoeda = rotulo("lblCifraMoeda", "");
    rotulo("lblCambio", "Câmbio");
    edtValorTaxa = edit("edtValorTaxa", "VALOR_TAXA_CAMBIO");
    edtValorTaxa->OnExit = [this](ui::TObject*) { Aba.CalculaValorNacional(); };
    edtDataTaxa = &ui::CreateControl<ui::TDBDateEdit>(*this, "edtDataTaxa", this);
    edtDataTaxa->SetDataSource(ds);
    edtDataTaxa->SetDataField("DATA_TAXA_CAMBIO");
    edtDataTaxa->SetTabStop(true);
    lblCifraMoedaNacional = rotulo("lblCifraMoedaNacional", "");
    txtValorNacional = &ui::CreateControl<ui::TDBText>(*this, "txtValorNacional", this);
    txtValorNacional->SetDataSource(ds);
    txtValorNacional->SetDataField("VALOR_MOEDA_NACIONAL");
    rotulo("lblMotivo", "Motivo");
    mmMotivo = &ui::CreateControl<ui::TDBMemo>(*this, "mmMotivo", this);
    mmMotivo->SetDataSource(ds);
    mmMotivo->SetDataField("MOTIVO");
    FirstTabField = edtInvoice;
}

TF_OrdemVendaExportacaoDetalheDesconto::~TF_OrdemVendaExportacaoDetalheDesconto() = default;

void TF_OrdemVendaExportacaoDetalheDesconto::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    // Monta creates this form once, while Abre can load one order after another, so the signs are
    // read again on every show instead of in the constructor.
    lblCifraMoeda->SetCaption(Texto(Aba.Ordem("CIFRA_MOEDA")));
    lblCifraMoedaNacional->SetCaption(Texto(Aba.Ordem("CIFRA_MOEDA_NACIONAL")));
}
