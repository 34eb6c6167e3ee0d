/*
 * Builds the form that edits one forecast expense and keeps its typed account in step with a
 * stored account key. The controls are bound to the page's DS_DespesasPrevisao, so edits go
 * straight into the current row of Q_DespesasPrevisao. The user enters an account by typing it or
 * through the search button (also F3); both ways end in edtContaExit, which looks the account up
 * and writes its key and description. Typing and search share the SqlContas filter, so they accept
 * the same accounts.
 */
#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "exportorders/invoices/U_OrdemVendaExportacaoInvoiceDespesas.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

// The accounts a forecast of company :EMPRESA may take: active, of the
// company or of a company it is a branch of, and without sub-accounts.
constexpr const char* SqlContas =
    "  FROM KORVA_FIS.CONTA_CONTABIL C\n"
    " WHERE NVL(C.ATIVA, 0) = 1\n"
    "   AND (C.CODIGO_EMPRESA = :EMPRESA\n"
    "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))\n"
    "   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0\n";

}  // namespace

TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao::TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao(
    TPaginaDespesasInvoice& pagina)
    : Pagina(pagina) {
    SetCaption("Detalhe Invoice Despesas Previsão");
    db::TDataSource* ds = Pagina.DS_DespesasPrevisao.get();
    // Returns the label so that the caller can keep it; only lblEmpresa is kept, because its text
    // is set later, in FormShow.
    auto rotulo = [&](const std::string& nome, const std::string& texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, this);
        l.SetCaption(texto);
        return &l;
    };
    auto texto = [&](const char* nome, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, this);
        t.SetDataSource(ds);
        t.SetDataField(campo);
        return &t;
    };
    rotulo("lblEmpresaTitulo", "Empresa");
    lblEmpresa = rotulo("lblEmpresa", "");
    txtRazaoSocial = texto("txtRazaoSocial", "RAZAO_SOCIAL");
    rotulo("lblDataPrevisao", "Data Prevista");
    edtDataPrevisao = &ui::CreateControl<ui::TDBDateEdit>(*this, "edtDataPrevisao", this);
    edtDataPrevisao->SetDataSource(ds);
    edtDataPrevisao->SetDataField("DATA_PREVISAO");
    edtDataPrevisao->SetTabStop(true);
    rotulo("lblConta", "Conta Contabil");
    edtConta = &ui::CreateControl<ui::TDBEdit>(*this, "edtConta", this);
    edtConta->SetDataSource(ds);
    edtConta->SetDataField("CONTA");
    edtConta->SetTabStop(true);
    // The key is looked up when the field is left, not at each keystroke, so CODIGO_CONTA_CONTABIL
    // can lag behind CONTA while the user types.
    edtConta->OnExit = [this](ui::TObject* s) { edtContaExit(s); };
    btnContaContabil = &ui::CreateSpeedButton(*this, "btnContaContabil", this, "Pesquisar",
                                              [this](ui::TObject* s) { btnContaContabilClick(s); });
    // F3 stands for the search button and obeys its Enabled state, so SomenteLeitura blocks the
    // key as well by disabling the button.
    edtConta->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && btnContaContabil->Enabled()) btnContaContabil->Click();
    };
    txtDescricaoConta = texto("txtDescricaoConta", "DESCRICAO_CONTA_CONTABIL");
    rotulo("lblValor", "Valor");
    edtValor = &ui::CreateControl<ui::TDBEdit>(*this, "edtValor", this);
    edtValor->SetDataSource(ds);
    edtValor->SetDataField("VALOR");
    edtValor->SetTabStop(true);
    FirstTabField = edtDataPrevisao;
}

TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao::~TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao() = default;

// The company code comes from the order and not from the forecast row, so it is no bound field and
// is read again at each show. A null or empty code gives a blank caption.
void TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    lblEmpresa->SetCaption(Pagina.Ordem("CODIGO_EMPRESA").IsNullOrEmpty() ? std::string()
                                                                          : Pagina.Ordem("CODIGO_EMPRESA").AsString());
}

// Disables the buttons, the inputs and the Novo1 and Grava1 entries together; an entry added later
// that changes the row has to join this list.
void TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao::SomenteLeitura() {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{B_Novo, B_Grava, edtDataPrevisao, edtConta, edtValor,
                                                                 btnContaContabil})
        c->SetEnabled(false);
    Novo1->SetEnabled(false);
    Grava1->SetEnabled(false);
    txtDescricaoConta->Font().Color = ui::clBtnFace;
}

// Turns the typed CONTA into CODIGO_CONTA_CONTABIL and its description. Outside edit or insert it
// does nothing, since the fields cannot be written then and merely tabbing through must not change
// the row.
void TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao::edtContaExit(ui::TObject*) {
    db::TDataSet& d = *Pagina.Q_DespesasPrevisao;
    if (d.State() != db::dsEdit && d.State() != db::dsInsert) return;
    db::TQuery q("Q_ContaPrevisao");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("SELECT C.CODIGO_CONTA_CONTABIL, C.DESCRICAO\n") + SqlContas +
                    "   AND C.CONTA = :CONTA\n"
                    // the company's own account before a head office's of the same number
                    " ORDER BY CASE WHEN C.CODIGO_EMPRESA = :EMPRESA THEN 0 ELSE 1 END, C.CODIGO_CONTA_CONTABIL");
    q.ParamByName("EMPRESA").SetValue(d.FieldByName("CODIGO_EMPRESA").AsVariant());
    q.ParamByName("CONTA").SetValue(d.FieldByName("CONTA").AsVariant());
    q.Open();
    // An empty or unknown account clears key and description, so the row never keeps the key of an
    // account typed earlier. The typed text itself stays for the user to correct.
    if (q.IsEmpty() || d.FieldByName("CONTA").IsNull()) {
        d.FieldByName("CODIGO_CONTA_CONTABIL").Clear();
        d.FieldByName("DESCRICAO_CONTA_CONTABIL").Clear();
        return;
    }
    // The first row wins. If company 5 is a branch of company 1 and both have the same CONTA, the
    // row of company 5 sorts as 0 and that of company 1 as 1, so the key of company 5 is stored.
    d.FieldByName("CODIGO_CONTA_CONTABIL").SetValue(q.FieldByName("CODIGO_CONTA_CONTABIL").AsVariant());
    d.FieldByName("DESCRICAO_CONTA_CONTABIL").SetValue(q.FieldByName("DESCRICAO").AsVariant());
}

void TF_OrdemVendaExportacaoDetalheInvoiceDespesasPrevisao::btnContaContabilClick(ui::TObject*) {
    db::TDataSet& d = *Pagina.Q_DespesasPrevisao;
    const Variant v = F_PesquisaGlobal5->Open(
        std::string("SELECT C.CONTA \"Conta\", C.CLASSIFICACAO \"Classificação\", C.DESCRICAO \"Descrição\"\n") + SqlContas,
        {{"EMPRESA", d.FieldByName("CODIGO_EMPRESA").AsVariant()}}, 1, 2, 3, pgStyle::pgWordSearch, "Classificação");
    if (v.IsNullOrEmpty()) return;
    // The row must be in edit state before the field is set, and edtContaExit would return at once
    // without it. The explicit call is needed because setting the field from code does not leave
    // the control.
    forms::PoeEmEdicao(d);
    d.FieldByName("CONTA").SetValue(v);
    edtContaExit(edtConta);
}
