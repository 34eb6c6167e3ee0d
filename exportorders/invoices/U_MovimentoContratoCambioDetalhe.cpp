/*
 * Edits one exchange-contract movement directly on the current row of the list's dataset, without
 * a copy of its own. FormShow reads the company's parameters, notes the liquidation date and
 * unlocks the controls that fit the row's state. After that, leaving a field or choosing from a
 * search looks up the contract, invoice, output invoice or rate and fills in the fields that
 * depend on it. AbreTotal recomputes the balances that PreencheValor uses to propose a value and
 * that the list's save rules check. The list also reads oldDataLiquidacao when it saves, so the
 * moment that value changes matters.
 */
#include "exportorders/invoices/U_MovimentoContratoCambioDetalhe.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_MovimentoContratoCambio.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using forms::Consulta;
using rtl::Variant;

// Unlike the refusal in the list, this returns after the message, so the caller must itself clear
// fields, return or abort.
void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

// Null becomes 0, which lets a test such as "<= 0" cover a missing number and an unusable one
// together.
double Numero(const db::TField& f) { return f.IsNull() ? 0 : f.AsFloat(); }

}  // namespace

// Creates the queries without opening them, then the controls bound to the list's data source or
// to the balances. The list must outlive this form, as the reference to it is used throughout.
TF_MovimentoContratoCambioDetalhe::TF_MovimentoContratoCambioDetalhe(TF_MovimentoContratoCambio& lista) : Lista(lista) {
    SetCaption("Detalhes Movimento de Contratos de Câmbio");
    Q_Parametro = Consulta("Q_Parametro",
                           "SELECT NVL(UTILIZA_INTEGRACAO_OSGT, 0) UTILIZA_INTEGRACAO_OSGT, OSGT_PERMITE_EDITAR_CONTRATO,\n"
                           "       NVL(UTILIZA_LIQ_INVOICE_CONTRATO, 0) UTILIZA_LIQ_INVOICE_CONTRATO,\n"
                           "       NVL(PERMITE_INVOICE_OUTRA_EMPRESA, 0) PERMITE_INVOICE_OUTRA_EMPRESA\n"
                           "  FROM KORVA_VEN.PARAMETRO_EXPORTACAO WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // Selecting from DUAL gives exactly one row with the three balances. The named parameters
    // occur several times in the text but are bound once each, in AbreTotal.
    Q_Total = Consulta(
        "Q_Total",
        "SELECT KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_INVOICE_FINANC(:MOVIMENTO, :INVOICE, :DATA)\n"
        "         VALOR_SALDO_FINANCEIRO,\n"
        "       KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_CONTRATO(:MOVIMENTO, :CONTRATO) VALOR_SALDO_CONTRATO,\n"
        "       KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_APLICACAO(:INVOICE, :MOVIMENTO) VALOR_SALDO_APLICACAO\n"
        "  FROM DUAL");
    Q_Total->AfterOpen = [](db::TDataSet& d) {
        for (int i = 0; i < d.FieldCount(); ++i) d.Fields()[i].SetDisplayFormat("##,###,##0.00");
    };
    DS_Total = std::make_unique<db::TDataSource>(Q_Total.get());
    // SALDO decides whether DBEdit2Exit accepts the invoice. When the list works for one invoice
    // it is a constant 1, so the test passes without computing a balance. Otherwise the balance is
    // rounded to cents first: a remainder of 0.004 becomes 0 and counts as no balance.
    Q_Invoice = Consulta(
        "Q_Invoice",
        "SELECT I.ID_INVOICE, I.NUMERO_INVOICE,\n"
        "       CASE WHEN :CADASTRO_INVOICE = 1 THEN 1\n"
        "            ELSE ROUND(KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_INVOICE(:MOVIMENTO, I.ID_INVOICE,\n"
        "                       :DATA, :OPERACAO), 2) END SALDO,\n"
        "       '(' || O.CODIGO_EMPRESA || ') ' || E.RAZAO_SOCIAL EMPRESA_INVOICE_ORDEM, O.CODIGO_EMPRESA CODIGO_EMPRESA_INVOICE\n"
        "  FROM KORVA_VEN.INVOICE I\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
        "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
        " WHERE I.ID_INVOICE = :ID_INVOICE");
    Q_Cotacao = Consulta("Q_Cotacao", "SELECT KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :DATA) VALOR FROM DUAL");

    db::TDataSource* ds = Lista.DS_MainTable.get();
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(texto);
        return &l;
    };
    auto texto = [&](ui::TWinControl* pai, const char* nome, db::TDataSource* fonte, const char* campo) {
        auto& t = ui::CreateControl<ui::TDBText>(*this, nome, pai);
        t.SetDataSource(fonte);
        t.SetDataField(campo);
        return &t;
    };
    auto edit = [&](ui::TWinControl* pai, const char* nome, const char* campo) {
        auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    auto data = [&](ui::TWinControl* pai, const char* nome, const char* campo) {
        auto& e = ui::CreateControl<ui::TDBDateEdit>(*this, nome, pai);
        e.SetDataSource(ds);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    // Makes a search button and gives its edit the F3 key for the same action. The edit must
    // already exist, as its key handler is set here. That handler refers to the button itself and
    // not to a local, so it stays valid after this returns. The Enabled test keeps F3 from opening
    // a search that FormShow has switched off.
    auto botao = [&](ui::TWinControl* pai, const char* nome, ui::TDBEdit* e, void (TF_MovimentoContratoCambioDetalhe::*acao)(ui::TObject*)) {
        auto& b = ui::CreateSpeedButton(*this, nome, pai, "Pesquisar", [this, acao](ui::TObject* s) { (this->*acao)(s); });
        e->OnKeyDown = [&b](ui::TObject*, ui::Word& k, ui::TShiftState) {
            if (k == ui::VK_F3 && b.Enabled()) b.Click();
        };
        return &b;
    };

    auto& topo = ui::CreateControl<ui::TPanel>(*this, "pnlTop", this);
    rotulo(&topo, "lblCodigo", "Código");
    txtCodigo = texto(&topo, "txtCodigo", ds, "ID_MOVIMENTO_CONTRATO_CAMBIO");
    rotulo(&topo, "lblEmpresaTitulo", "Empresa");
    lblEmpresa = rotulo(&topo, "lblEmpresa", "");
    lblContrato = rotulo(&topo, "lblContrato", "Contrato Cambio");
    // The contract rows sit at 40 and 64 and the invoice rows at 88 and 112.
    // InverterCamposInvoiceContratoCambio in the list exchanges these positions pair by pair, so
    // the controls of one row must share the same top.
    lblContrato->SetTop(40);
    DBEdit1 = edit(&topo, "DBEdit1", "ID_CONTRATO_CAMBIO");
    DBEdit1->SetTop(40);
    DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
    SpeedButton1 = botao(&topo, "SpeedButton1", DBEdit1, &TF_MovimentoContratoCambioDetalhe::SpeedButton1Click);
    SpeedButton1->SetTop(40);
    txtNumeroContrato = texto(&topo, "txtNumeroContrato", ds, "NUMERO_CONTRATO");
    txtNumeroContrato->SetTop(40);
    lblSaldoContrato = rotulo(&topo, "lblSaldoContrato", "Saldo do Contrato a Vincular");
    lblSaldoContrato->SetTop(64);
    txtSaldoContrato = texto(&topo, "txtSaldoContrato", DS_Total.get(), "VALOR_SALDO_CONTRATO");
    txtSaldoContrato->SetTop(64);
    lblInvoice = rotulo(&topo, "lblInvoice", "Invoice");
    lblInvoice->SetTop(88);
    DBEdit2 = edit(&topo, "DBEdit2", "ID_INVOICE");
    DBEdit2->SetTop(88);
    DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
    // the movement's invoice is given by the invoice editor: no search of its own here
    SpeedButton2 = &ui::CreateSpeedButton(*this, "SpeedButton2", &topo, "Pesquisar", [](ui::TObject*) {});
    SpeedButton2->SetTop(88);
    txtNumeroInvoice = texto(&topo, "txtNumeroInvoice", ds, "NUMERO_INVOICE");
    txtNumeroInvoice->SetTop(88);
    lblSaldoInvoice = rotulo(&topo, "lblSaldoInvoice", "Saldo Financeiro Invoice");
    lblSaldoInvoice->SetTop(112);
    txtSaldoInvoice = texto(&topo, "txtSaldoInvoice", DS_Total.get(), "VALOR_SALDO_APLICACAO");
    txtSaldoInvoice->SetTop(112);
    pnlTop2 = &ui::CreateControl<ui::TPanel>(*this, "pnlTop2", this);
    rotulo(pnlTop2, "lblEmpresaInvoice", "Empresa da Invoice");
    txtEmpresaInvoice = texto(pnlTop2, "txtEmpresaInvoice", ds, "EMPRESA_INVOICE_ORDEM");
    // Hidden until VisibilidadeEmpresaInvoice finds an invoice of another company to show.
    pnlTop2->SetVisible(false);

    auto& baixo = ui::CreateControl<ui::TPanel>(*this, "pnlBottom", this);
    rotulo(&baixo, "lblDataVinculacao", "Data Vinculação");
    cxDBDateEdit1 = data(&baixo, "cxDBDateEdit1", "DATA_MOVIMENTO");
    // The invoice's financial balance is computed for the link date, so a changed date calls for
    // new balances.
    cxDBDateEdit1->OnExit = [this](ui::TObject*) { AbreTotal(); };
    rotulo(&baixo, "lblNotaFiscal", "Nota Fiscal");
    edtNotaFiscal = edit(&baixo, "edtNotaFiscal", "NOTA_SAIDA");
    edtNotaFiscal->OnExit = [this](ui::TObject* s) { edtNotaFiscalExit(s); };
    btnNotaFiscal = botao(&baixo, "btnNotaFiscal", edtNotaFiscal, &TF_MovimentoContratoCambioDetalhe::btnNotaFiscalClick);
    txtDescNotaSaida = texto(&baixo, "txtDescNotaSaida", ds, "DESC_NOTA_SAIDA");
    rotulo(&baixo, "lblDataLiquidacao", "Data Liquidação");
    cxDBDateEdit2 = data(&baixo, "cxDBDateEdit2", "DATA_LIQUIDACAO");
    cxDBDateEdit2->OnEnter = [this](ui::TObject* s) { cxDBDateEdit2Enter(s); };
    cxDBDateEdit2->OnExit = [this](ui::TObject* s) { cxDBDateEdit2Exit(s); };
    rotulo(&baixo, "lblCotacao", "Cotação");
    edtCotacao = edit(&baixo, "edtCotacao", "TAXA_CONVERSAO");
    lblValor = rotulo(&baixo, "lblValor", "Valor");
    DBEdit3 = edit(&baixo, "DBEdit3", "VALOR");
    chkAdiantamento = &ui::CreateControl<ui::TDBCheckBox>(*this, "chkAdiantamento", &baixo);
    chkAdiantamento->SetCaption("Adiantamento");
    // These texts match the 1 and 0 that the list writes to ADIANTAMENTO in a new row.
    chkAdiantamento->ValueChecked = "1";
    chkAdiantamento->ValueUnchecked = "0";
    chkAdiantamento->SetDataSource(ds);
    chkAdiantamento->SetDataField("ADIANTAMENTO");

    B_DesfazLiquidacao = &forms::AddToolButton(*this, *ToolBar1, "B_DesfazLiquidacao", "&Desfaz Liquidação",
                                               "Desfazer a Liquidação");
    // Tests Enabled again so that the handler obeys FormShow however it is called.
    B_DesfazLiquidacao->OnClick = [this](ui::TObject*) {
        if (B_DesfazLiquidacao->Enabled()) DesfazLiquidacao();
    };
    FirstTabField = DBEdit1;
}

TF_MovimentoContratoCambioDetalhe::~TF_MovimentoContratoCambioDetalhe() = default;

// The list's own dataset: what is written here shows in the list's row, and posting it runs the
// list's rules.
db::TDataSet& TF_MovimentoContratoCambioDetalhe::Mov() { return *Lista.MainTable; }

// Returns a reference to the live field. A caller that keeps it sees later changes, and must copy
// the value if it needs the earlier one.
db::TField& TF_MovimentoContratoCambioDetalhe::Campo(const char* nome) { return Mov().FieldByName(nome); }

// Goes by the dataset state, so a movement stops being new as soon as it has been posted.
bool TF_MovimentoContratoCambioDetalhe::Novo() { return Mov().State() == db::dsInsert; }

// A closed query, a company without a parameter row, a null and a 0 all read as switched off. A
// true result therefore also proves that there is a row to read, which FormShow relies on.
bool TF_MovimentoContratoCambioDetalhe::Parametro(const char* coluna) {
    return Q_Parametro->Active() && !Q_Parametro->IsEmpty() && Numero(Q_Parametro->FieldByName(coluna)) != 0;
}

// A sign such as "US$" gives "Valor (US$)"; without a sign there are no empty brackets.
void TF_MovimentoContratoCambioDetalhe::LegendaValor(const std::string& cifra) {
    lblValor->SetCaption(cifra.empty() ? "Valor" : "Valor (" + cifra + ")");
}

// Keeps the read-only state and the colour in step, so a locked field looks locked. Enabled is a
// separate matter that FormShow settles afterwards.
void TF_MovimentoContratoCambioDetalhe::Edita(ui::TDBEdit* e, bool editavel) {
    e->SetReadOnly(!editavel);
    e->SetColor(editavel ? ui::clWindow : ui::clBtnFace);
}

// Recomputes the balances from the values now in the row, saved or not. It is called on showing
// the form, when the contract, invoice or link date is left, and by the list just before a save.
// The query is closed first because new parameters count from the next open.
void TF_MovimentoContratoCambioDetalhe::AbreTotal() {
    Q_Total->Close();
    Q_Total->ParamByName("MOVIMENTO").SetValue(Campo("ID_MOVIMENTO_CONTRATO_CAMBIO").AsVariant());
    Q_Total->ParamByName("INVOICE").SetValue(Campo("ID_INVOICE").AsVariant());
    const db::TField& data = Campo("DATA_MOVIMENTO");
    // With no usable link date the balance is taken as of the server's current day, without its
    // time.
    Q_Total->ParamByName("DATA").SetValue(
        data.IsNull() || data.AsDateTime() <= 0 ? Variant::FromDate(rtl::DateOf(DataHoraServidor())) : data.AsVariant());
    Q_Total->ParamByName("CONTRATO").SetValue(Campo("ID_CONTRATO_CAMBIO").AsVariant());
    Q_Total->Open();
}

// Shows the invoice's company when the parameter allows invoices of other companies and the two
// really differ. With the list on company 1, an invoice of company 3 shows the panel and one of
// company 1 hides it. A cleared company reads as 0 and hides it too.
void TF_MovimentoContratoCambioDetalhe::VisibilidadeEmpresaInvoice() {
    const double empresa = Numero(Campo("CODIGO_EMPRESA_INVOICE"));
    pnlTop2->SetVisible(Parametro("PERMITE_INVOICE_OUTRA_EMPRESA") && empresa > 0 && empresa != Lista.Empresa());
}

// Refreshes the balances in any case, but proposes a value just for a new movement whose value is
// still 0, so an amount already typed is kept. The proposal is the smaller of the two balances:
// 800 on the invoice and 500 on the contract give 500. If either is zero or less, the value stays
// at 0. The parameter names the balance column that stands for the invoice.
void TF_MovimentoContratoCambioDetalhe::PreencheValor(const char* saldoInvoice) {
    AbreTotal();
    if (!Novo() || Numero(Campo("VALOR")) != 0) return;
    const double invoice = Numero(Q_Total->FieldByName(saldoInvoice));
    const double contrato = Numero(Q_Total->FieldByName("VALOR_SALDO_CONTRATO"));
    if (invoice > 0 && contrato > 0) Campo("VALOR").SetAsFloat(std::min(invoice, contrato));
}

// Prepares the form for the current row in layers, and the order counts. Parameters are loaded
// first because later tests read them. Next come the locks for a new, an open or a liquidated
// movement, and then the balances. The integration's permission comes last, as it must be able to
// override what was enabled before.
void TF_MovimentoContratoCambioDetalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    Q_Parametro->Close();
    Q_Parametro->ParamByName("CODIGO_EMPRESA").SetValue(Campo("CODIGO_EMPRESA").AsVariant());
    Q_Parametro->Open();
    const db::TField& liquidacao = Campo("DATA_LIQUIDACAO");
    // Notes the date as it was before any editing. The list's save rule skips the balance checks
    // when this is not 0, that is, when the movement was already liquidated.
    oldDataLiquidacao = newDataLiquidacao = liquidacao.IsNull() ? 0 : liquidacao.AsDateTime();
    lblEmpresa->SetCaption(Lista.DBLookupComboBox1->Text());
    LegendaValor(Campo("CIFRA").AsString());
    if (Novo()) {
        Edita(DBEdit1, true);
        SpeedButton1->SetEnabled(true);
        // The invoice of a new row was put there by the list, so the user will not leave this
        // field to trigger its handler. Calling it here fills in the number and company and
        // proposes the value; the field is locked right after.
        DBEdit2Exit(DBEdit2);
        Edita(DBEdit2, false);
        SpeedButton2->SetEnabled(false);
        chkAdiantamento->SetEnabled(true);
        B_DesfazLiquidacao->SetEnabled(false);
        B_Grava->SetEnabled(true);
    } else {
        Edita(DBEdit1, false);
        Edita(DBEdit2, false);
        SpeedButton1->SetEnabled(false);
        SpeedButton2->SetEnabled(false);
        chkAdiantamento->SetEnabled(false);
        if (liquidacao.IsNull()) {
            // For a movement not yet liquidated, the value can be changed only where the list
            // permits liquidation.
            Edita(DBEdit3, Lista.vPermitirLiquidar);
            B_DesfazLiquidacao->SetEnabled(false);
            B_Grava->SetEnabled(true);
            edtCotacao->SetEnabled(true);
        } else {
            // A liquidated movement has its date, value and rate locked. The way back is the undo
            // button, offered where the list permits liquidation.
            cxDBDateEdit2->SetReadOnly(true);
            cxDBDateEdit2->SetColor(ui::clBtnFace);
            Edita(DBEdit3, false);
            Edita(edtCotacao, false);
            B_DesfazLiquidacao->SetEnabled(Lista.vPermitirLiquidar);
        }
    }
    AbreTotal();
    // Editing is allowed when the integration is off, or when it is on and the second column is
    // exactly 1. The short circuit matters: that column is read only after Parametro has shown
    // that the row exists.
    const bool permite =
        !Parametro("UTILIZA_INTEGRACAO_OSGT") || Numero(Q_Parametro->FieldByName("OSGT_PERMITE_EDITAR_CONTRATO")) == 1;
    // Without permission this disables the whole set, whatever the cases above had enabled. The
    // two menu items follow, so the menu offers no way round the buttons.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit1, DBEdit2, DBEdit3, cxDBDateEdit1, cxDBDateEdit2,
                                                                 SpeedButton1, SpeedButton2, chkAdiantamento, B_Novo,
                                                                 B_Grava, edtCotacao})
        c->SetEnabled(permite);
    Novo1->SetEnabled(permite);
    Grava1->SetEnabled(permite);
    // Both dates are switched off first and come back only for a movement without a liquidation.
    // Read-only and colour are reset as well, because the list creates this form once and a
    // liquidated movement shown earlier may have left them locked.
    if (permite) {
        cxDBDateEdit1->SetEnabled(false);
        cxDBDateEdit2->SetEnabled(false);
        if (liquidacao.IsNull()) {
            for (ui::TDBDateEdit* d : {cxDBDateEdit1, cxDBDateEdit2}) {
                d->SetEnabled(true);
                d->SetReadOnly(false);
                d->SetColor(ui::clWindow);
            }
        }
    }
    VisibilidadeEmpresaInvoice();
}

// Looks the contract up within the list's company and fills in its number and currency sign. A
// contract that is not found aborts, so no balance is computed or value proposed for it. With no
// contract given, the lookup is skipped and just the balances are refreshed.
void TF_MovimentoContratoCambioDetalhe::DBEdit1Exit(ui::TObject*) {
    if (!Campo("ID_CONTRATO_CAMBIO").IsNull()) {
        auto q = Consulta("Q_Contrato",
                          "SELECT DECODE(C.OPERACAO, 'P', 'Pronto', 'C', 'ACC', 'E', 'ACE') || ' - ' || C.NUMERO_CONTRATO\n"
                          "         NUMERO_CONTRATO, I.CIFRA, C.MOEDA CODIGO_INDICE\n"
                          "  FROM KORVA_FIN.CONTRATO_CAMBIO C LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = C.MOEDA\n"
                          " WHERE C.ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q->ParamByName("ID_CONTRATO_CAMBIO").SetValue(Campo("ID_CONTRATO_CAMBIO").AsVariant());
        q->ParamByName("CODIGO_EMPRESA").SetValue(Variant(Lista.Empresa()));
        q->Open();
        if (q->IsEmpty()) {
            Aviso("Contrato Câmbio não localizado. Por favor verifique.");
            Campo("NUMERO_CONTRATO").Clear();
            LegendaValor("");
            rtl::Abort();
        }
        Campo("NUMERO_CONTRATO").SetValue(q->FieldByName("NUMERO_CONTRATO").AsVariant());
        Campo("CIFRA").SetValue(q->FieldByName("CIFRA").AsVariant());
        LegendaValor(q->FieldByName("CIFRA").AsString());
        // Kept for cxDBDateEdit2Exit, which asks for the rate of this currency on the liquidation
        // date.
        codigo_indice = Numero(q->FieldByName("CODIGO_INDICE"));
    }
    PreencheValor("VALOR_SALDO_FINANCEIRO");
}

// Checks the invoice's balance and fills in its number and company. FormShow also calls it for a
// new row, so it has to work without the user having touched the field. The list's operation and
// its one-invoice flag go in as parameters, and the flag decides whether SALDO is computed or
// fixed at 1.
void TF_MovimentoContratoCambioDetalhe::DBEdit2Exit(ui::TObject*) {
    Q_Invoice->Close();
    Q_Invoice->ParamByName("ID_INVOICE").SetValue(Campo("ID_INVOICE").AsVariant());
    Q_Invoice->ParamByName("MOVIMENTO").SetValue(Campo("ID_MOVIMENTO_CONTRATO_CAMBIO").AsVariant());
    const db::TField& data = Campo("DATA_MOVIMENTO");
    Q_Invoice->ParamByName("DATA").SetValue(data.IsNull() ? Variant::FromDate(rtl::DateOf(DataHoraServidor()))
                                                          : data.AsVariant());
    Q_Invoice->ParamByName("OPERACAO").SetValue(Variant(Lista.OperacaoContrato));
    Q_Invoice->ParamByName("CADASTRO_INVOICE").SetValue(Variant(Lista.CadastroInvoice ? 1 : 0));
    Q_Invoice->Open();
    if (!Q_Invoice->IsEmpty()) {
        // A null balance counts as 0 and is refused like a negative one. The abort leaves the
        // handler before the company is filled in or a value proposed.
        if (Numero(Q_Invoice->FieldByName("SALDO")) <= 0) {
            Aviso("A Invoice informada não possui saldo. Por favor verifique.");
            Campo("NUMERO_INVOICE").Clear();
            rtl::Abort();
        }
        Campo("EMPRESA_INVOICE_ORDEM").SetValue(Q_Invoice->FieldByName("EMPRESA_INVOICE_ORDEM").AsVariant());
        Campo("CODIGO_EMPRESA_INVOICE").SetValue(Q_Invoice->FieldByName("CODIGO_EMPRESA_INVOICE").AsVariant());
    } else {
        // No invoice found: the company fields are cleared so that the panel below does not show
        // the company of an earlier invoice.
        Campo("EMPRESA_INVOICE_ORDEM").Clear();
        Campo("CODIGO_EMPRESA_INVOICE").Clear();
    }
    if (!Campo("ID_INVOICE").IsNull() && !Q_Invoice->IsEmpty())
        Campo("NUMERO_INVOICE").SetValue(Q_Invoice->FieldByName("NUMERO_INVOICE").AsVariant());
    VisibilidadeEmpresaInvoice();
    PreencheValor("VALOR_SALDO_APLICACAO");
}

// Finds the output invoice as soon as its number is typed, by the same lookup the list repeats at
// the save. Outside edit or insert state it does nothing, as the fields cannot be written then. On
// failure it warns and clears but does not abort, so the user can move on.
void TF_MovimentoContratoCambioDetalhe::edtNotaFiscalExit(ui::TObject*) {
    if (Mov().State() != db::dsEdit && Mov().State() != db::dsInsert) return;
    auto limpa = [this] {
        Campo("NOTA_SAIDA").Clear();
        Campo("SEQUENCIAL_NOTA_SAIDA").Clear();
        Campo("DESC_NOTA_SAIDA").Clear();
    };
    // Erasing the number must also erase the stored key and the description, or the movement would
    // stay tied to the output invoice it had before.
    if (rtl::Trim(Campo("NOTA_SAIDA").AsString()).empty()) return limpa();
    if (Numero(Campo("ID_INVOICE")) <= 0) {
        Aviso("Invoice Precisa ser Informada. Por favor verifique!");
        return limpa();
    }
    if (!Lista.LocalizaNotaSaida(Mov())) {
        Aviso("Nota Fiscal não localizada. Por favor verifique.");
        limpa();
    }
}

// Notes the date on entry, before the user changes it, with 0 for none. The list's save rule reads
// this value.
void TF_MovimentoContratoCambioDetalhe::cxDBDateEdit2Enter(ui::TObject*) {
    const db::TField& d = Campo("DATA_LIQUIDACAO");
    oldDataLiquidacao = d.IsNull() ? 0 : d.AsDateTime();
}

// Fetches the conversion rate for the liquidation date. The rate field is overwritten on each exit
// with a usable date, so a rate typed by hand should be entered after the date.
void TF_MovimentoContratoCambioDetalhe::cxDBDateEdit2Exit(ui::TObject*) {
    const db::TField& d = Campo("DATA_LIQUIDACAO");
    newDataLiquidacao = d.IsNull() ? 0 : d.AsDateTime();
    // an empty date and the edit's "no date" values fetch no rate
    if (newDataLiquidacao == 0 || rtl::DateOf(newDataLiquidacao) == rtl::EncodeDate(2000, 12, 31)) return;
    if (Mov().State() != db::dsEdit && Mov().State() != db::dsInsert) return;
    Q_Cotacao->Close();
    Q_Cotacao->ParamByName("CODIGO_INDICE").SetValue(Variant(codigo_indice));
    Q_Cotacao->ParamByName("DATA").SetValue(Variant::FromDate(newDataLiquidacao));
    Q_Cotacao->Open();
    // Two sources for the rate: with the parameter on and a contract given, the contract's own
    // VALOR_CAMBIO; otherwise the currency's index on the liquidation date. The company goes into
    // the condition as text, and the "0" format writes 12 as "12", without decimals or separators.
    if (Parametro("UTILIZA_LIQ_INVOICE_CONTRATO") && !Campo("ID_CONTRATO_CAMBIO").IsNull()) {
        const Variant taxa = BuscaValorCampo("KORVA_FIN.CONTRATO_CAMBIO", "VALOR_CAMBIO", "ID_CONTRATO_CAMBIO",
                                             "CODIGO_EMPRESA = " + rtl::FormatFloat("0", Lista.Empresa()),
                                             Campo("ID_CONTRATO_CAMBIO").AsVariant());
        Campo("TAXA_CONVERSAO").SetValue(taxa);
    } else if (!Q_Cotacao->IsEmpty()) {
        Campo("TAXA_CONVERSAO").SetValue(Q_Cotacao->FieldByName("VALOR").AsVariant());
    }
}

// Offers the contracts of the list's company that still have a balance for this movement. The
// balance shown is truncated, not rounded, so 10.999 appears as 10.99 and the list does not
// promise more than there is.
void TF_MovimentoContratoCambioDetalhe::SpeedButton1Click(ui::TObject*) {
    const Variant v = F_PesquisaGlobal5->Open(
        "SELECT /*PRG# 7549*/ C.ID_CONTRATO_CAMBIO \"Código\",\n"
        "       DECODE(C.OPERACAO, 'P', 'Pronto', 'C', 'ACC', 'E', 'ACE') || ' - ' || C.NUMERO_CONTRATO \"Contrato\",\n"
        "       TO_CHAR(TRUNC(KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_CONTRATO(:MOVIMENTO,\n"
        "               C.ID_CONTRATO_CAMBIO), 2), 'FM9999999999999990.00') \"Saldo\"\n"
        "  FROM KORVA_FIN.CONTRATO_CAMBIO C\n"
        " WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.RETORNA_SALDO_CONTRATO(:MOVIMENTO, C.ID_CONTRATO_CAMBIO) > 0",
        {{"MOVIMENTO", Campo("ID_MOVIMENTO_CONTRATO_CAMBIO").AsVariant()}, {"CODIGO_EMPRESA", Variant(Lista.Empresa())}},
        1, 2, 3, pgStyle::pgWordSearch, "");
    if (v.IsNullOrEmpty()) return;
    // The row goes into edit state only after a choice, so closing the search without one leaves
    // it untouched.
    forms::PoeEmEdicao(Mov());
    Campo("ID_CONTRATO_CAMBIO").SetValue(v);
    // Writing the field does not fire the edit's exit event, so the handler is called directly to
    // check the contract and fill in what depends on it.
    DBEdit1Exit(DBEdit1);
}

// Searches the output invoices of the movement's invoice. Edit state comes first here because the
// branch without an invoice already clears fields. In the rate column a null or zero result
// becomes 1: NULLIF turns 0 into null and NVL turns null into 1.
void TF_MovimentoContratoCambioDetalhe::btnNotaFiscalClick(ui::TObject*) {
    forms::PoeEmEdicao(Mov());
    if (Numero(Campo("ID_INVOICE")) <= 0) {
        Aviso("Invoice Precisa ser Informada. Por favor verifique!");
        Campo("NOTA_SAIDA").Clear();
        Campo("DESC_NOTA_SAIDA").Clear();
        return;
    }
    // the rate: the container's own when its exchange is fixed ('N'); else 1
    // for the national currency, else the order currency's index on the day
    const Variant v = F_PesquisaGlobal5->Open(
        std::string("SELECT N.NOTA_SAIDA \"Número\", N.SERIE \"Série\", N.DATA_EMISSAO \"Data Emissão\", N.CIFRA \"Moeda\",\n"
                    "       N.VALOR_TOTAL \"Valor Nota\",\n"
                    "       NVL(NULLIF(CASE WHEN CT.CAMBIO = 'N' THEN CT.VALOR_TAXA_CAMBIO\n"
                    "                       WHEN O.CODIGO_MOEDA = NVL(CFG.MOEDA_NACIONAL, 1) THEN 1\n"
                    "                       ELSE KORVA_FIN.VALOR_INDICE(O.CODIGO_MOEDA, N.DATA_EMISSAO) END, 0), 1)\n"
                    "         \"Valor Taxa Cambio\"\n"
                    "  FROM (\n") +
            SQL_NOTAS_SAIDA_INVOICE +
            "\n) N\n"
            "  JOIN KORVA_VEN.CONTAINER CT ON CT.ID_CONTAINER = N.ID_CONTAINER\n"
            "  JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = CT.ID_INVOICE\n"
            "  JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
            "  LEFT JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1",
        {{"ID_INVOICE", Campo("ID_INVOICE").AsVariant()}}, 1, 2, 3, pgStyle::pgWordSearch, "");
    if (v.IsNullOrEmpty()) return;
    // Just the number comes back from the search. The exit handler then finds the key and the
    // description, as it does for a typed number.
    Campo("NOTA_SAIDA").SetValue(v);
    edtNotaFiscalExit(edtNotaFiscal);
}

// Removes the liquidation date and rate, saves, and returns the form to the state of an open
// movement. The unlocking stands after the save, so a refused or failed save skips it and the
// fields stay locked.
void TF_MovimentoContratoCambioDetalhe::DesfazLiquidacao() {
    if (ui::MessageDlg("Deseja Desfazer a Liquidação do Movimento de Contrato de Câmbio?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    try {
        forms::PoeEmEdicao(Mov());
        Campo("DATA_LIQUIDACAO").Clear();
        Campo("TAXA_CONVERSAO").Clear();
        // The save must come before oldDataLiquidacao is reset: while the old date is still noted,
        // the list's rule skips the balance checks, which would run if it were already 0.
        Grava();
        // Puts the row back into edit state after the post, so the user can go on changing the
        // movement.
        Mov().Edit();
        // From here on the movement counts as not liquidated, and the next save checks the
        // balances again.
        oldDataLiquidacao = newDataLiquidacao = 0;
        for (ui::TDBDateEdit* d : {cxDBDateEdit1, cxDBDateEdit2}) {
            d->SetEnabled(true);
            d->SetReadOnly(false);
            d->SetColor(ui::clWindow);
        }
        Edita(DBEdit3, true);
        Edita(edtCotacao, true);
        B_DesfazLiquidacao->SetEnabled(false);
    } catch (const rtl::EAbort&) {
        // a rule of the list refused the save and said why
    } catch (const std::exception& e) {
        // Failures other than a rule's refusal, such as a database error, have shown nothing yet,
        // so their text is given here.
        ui::MessageDlg(std::string("Falha ao Desfazer a Liquidação! \nErro: ") + e.what(), ui::TMsgDlgType::mtError,
                       ui::mbOK);
    }
}
