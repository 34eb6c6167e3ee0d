// The payment dialog: creation, show, the line commands and totals, "&OK"
// (checks, final lines, the settlement on the server, cheques, receipts)
// and "&Cancela". Its fields' handlers are U_Pagamento_Titulo_Novo_Baixa_Campos.cpp.
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"

#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "payments/U_Pagamento_Titulo_Novo_Mensagem_Adiantamento.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

// AbreDialogoPagamentoPadrao points this at the dialog it owns before showing it, and the
// destructor sets it back to null, so the pointer does not outlive the object.
TF_Pagamento_Titulo_Novo_Baixa* F_Pagamento_Titulo_Novo_Baixa = nullptr;

namespace {

using pagamento::Aviso;
using pagamento::Inteiro;
using pagamento::Num;

// Serves for display and for comparison: the "CD" test for enabling OK compares a caption with the
// text of 0 in this same mask. A caption written with another mask would no longer match, even at
// zero.
const char* const kFormato = "#,###,###,##0.00";
const char* const kAdvertencia = ".:: Advertência ::.";

// The caption is set only when a pointer is passed. An empty string is not a null pointer, so
// labels made with "" start with their text cleared.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

// Sets only the field name. The data sources are attached in FormShow, because the datasets belong
// to the payment screen. A type that is not a TWinControl, such as the label-like TDBText, takes
// no focus, so the tab stop call is left out at compile time for it.
template <class T>
T& Campo(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* campo) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    c.SetDataField(campo);
    if constexpr (std::is_base_of_v<ui::TWinControl, T>) c.SetTabStop(true);
    return c;
}

// A label's amount read back: the thousands points removed.
double ValorRotulo(const std::string& texto) {
    // With the comma as decimal separator, "1.234,56" turns into "1234,56" and then 1234.56. Blank
    // or unreadable text gives 0 instead of an exception. A point counts as a thousands mark even
    // in typed text, so "10.50" is read as 1050.
    return rtl::StrToFloatDef(rtl::StringReplace(rtl::Trim(texto), ".", ""), 0);
}

// Null and blank text both count as empty, but "0" does not. Callers that take a zero code as
// missing, like the account check in B_OKClick, test for it themselves.
bool Vazio(const db::TField& f) { return f.IsNull() || rtl::Trim(f.AsString()).empty(); }

}  // namespace

// Builds the whole control tree in code. A parent has to exist before its children, because the
// helpers take it as an argument. Next come the cheque list with its query and update statement,
// and the query for earlier payments. FormCreate runs last, since it reads labels made here.
// Nothing is bound to the payment screen's datasets yet; that waits for FormShow.
TF_Pagamento_Titulo_Novo_Baixa::TF_Pagamento_Titulo_Novo_Baixa() {
    SetCaption("Pagamento Título");
    GroupBox1 = &Controle<ui::TGroupBox>(*this, this, "GroupBox1", "&Títulos Selecionados");
    Grid_Titulos = &Controle<ui::TcxGrid>(*this, GroupBox1, "Grid_Titulos");
    View_Titulos = &Controle<ui::TcxGridDBTableView>(*this, Grid_Titulos, "View_Titulos");
    // A cxGrid displays a view only through one of its levels, so without this the grid would stay
    // blank.
    Grid_Titulos->Levels().Add(*View_Titulos);
    View_Titulos->SetReadOnly(true);
    View_Titulos->SetTabStop(true);
    ui::TcxGridDBTableView& g = *View_Titulos;
    // The two key columns stay in the view but hidden: they identify the line and mean nothing to
    // the user.
    g.AddColumn("ID_TRANSACAO_PAGAMENTO").Visible = false;
    g.AddColumn("ID_TRANSACAO_TITULO_PAGAR").Visible = false;
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_ESPECIE", "Espécie"},       {"NUMERO_TITULO", "Título"},     {"SEQUENCIAL_TITULO_PAGAR", "Chave"},
        {"NUMERO_TITULO_BANCO", "Título Banco"}, {"DESCRICAO_TITULO", "Favorecido"}, {"VALOR_BRUTO", "Bruto"},
        {"ACRESCIMOS", "Acréscimos"},        {"DESCONTOS", "Descontos"},      {"VALOR_LIQUIDO", "Líquido"}};
    for (auto [campo, titulo] : colunas) g.AddColumn(campo, titulo).ReadOnly = true;
    g.OnDblClick = [this](ui::TObject*) { b_modificaClick(); };
    b_adiciona = &Controle<ui::TSpeedButton>(*this, GroupBox1, "b_adiciona", "Adiciona");
    b_adiciona->OnClick = [this](ui::TObject*) { b_adicionaClick(); };
    b_modifica = &Controle<ui::TSpeedButton>(*this, GroupBox1, "b_modifica", "Modifica");
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    b_exclui = &Controle<ui::TSpeedButton>(*this, GroupBox1, "b_exclui", "Exclui");
    b_exclui->OnClick = [this](ui::TObject*) { b_excluiClick(); };
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Modifica1 = &PopupMenu1->AddItem(*this, "Modifica1", "&Modifica", ui::ShortCut(ui::VK_RETURN, 0));
    Modifica1->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    Exclui1 = &PopupMenu1->AddItem(*this, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    // Ctrl+Delete reaches this item without passing through the button, so the button's state is
    // tested here. FormShow disables b_exclui when the operation is not "N", and the shortcut has
    // to obey that too.
    Exclui1->OnClick = [this](ui::TObject*) {
        if (b_exclui->Enabled()) b_excluiClick();
    };
    View_Titulos->SetPopupMenu(PopupMenu1);

    PanelAdiantamento = &Controle<ui::TPanel>(*this, this, "PanelAdiantamento");
    lbExistemAdiantamento = &Controle<ui::TLabel>(*this, PanelAdiantamento, "lbExistemAdiantamento", "Existem Adiantamentos...");
    PanelCredito = &Controle<ui::TPanel>(*this, this, "PanelCredito");
    lbExistemCredito = &Controle<ui::TLabel>(*this, PanelCredito, "lbExistemCredito", "Existem Créditos...");
    pnlAdiantamentosFornecedor = &Controle<ui::TPanel>(*this, this, "pnlAdiantamentosFornecedor");
    gbSaldoAdiantamentoFornecedores = &Controle<ui::TGroupBox>(*this, pnlAdiantamentosFornecedor,
                                                               "gbSaldoAdiantamentoFornecedores",
                                                               "Existem Adiantamentos para o(s) Fornecedor(es) ");
    richAdiantamentos = &Controle<ui::TRichEdit>(*this, gbSaldoAdiantamentoFornecedores, "richAdiantamentos");
    richAdiantamentos->SetReadOnly(true);

    PanelDadosMovimento = &Controle<ui::TPanel>(*this, this, "PanelDadosMovimento");
    ui::TPanel* m = PanelDadosMovimento;
    // Captions that nothing touches after construction stay local references, used just by the
    // layout below. Label18 is a member because FormShow hides it together with its field.
    ui::TLabel& label1 = Controle<ui::TLabel>(*this, m, "Label1", "Co&nta");
    dbNumeroConta = &Campo<ui::TDBEdit>(*this, m, "dbNumeroConta", "NUMERO_CONTA");
    dbNumeroConta->OnExit = [this](ui::TObject* s) { dbNumeroContaExit(s); };
    b_conta = &Controle<ui::TSpeedButton>(*this, m, "b_conta");
    b_conta->OnClick = [this](ui::TObject*) { b_contaClick(); };
    // F3 does the same as the search button, but only while that button is enabled. FormShow may
    // disable it for an existing payment or a locked default account, and the key must not open a
    // way round that.
    dbNumeroConta->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && b_conta->Enabled()) b_contaClick();
    };
    dbLbNomeConta = &Campo<ui::TDBText>(*this, m, "dbLbNomeConta", "NOME_CONTA_CORRENTE");
    ui::TLabel& label2 = Controle<ui::TLabel>(*this, m, "Label2", "Banco");
    Label16 = &Controle<ui::TLabel>(*this, m, "Label16", "");
    Label22 = &Controle<ui::TLabel>(*this, m, "Label22", "");
    ui::TLabel& label3 = Controle<ui::TLabel>(*this, m, "Label3", "Agência");
    Label17 = &Controle<ui::TLabel>(*this, m, "Label17", "");
    Label11 = &Controle<ui::TLabel>(*this, m, "Label11", "");
    ui::TLabel& label4 = Controle<ui::TLabel>(*this, m, "Label4", "Histórico");
    dbHistBanc = &Campo<ui::TDBEdit>(*this, m, "dbHistBanc", "CODIGO_HISTORICO_BANCARIO");
    dbHistBanc->OnExit = [this](ui::TObject* s) { dbHistBancExit(s); };
    b_historico = &Controle<ui::TSpeedButton>(*this, m, "b_historico");
    b_historico->OnClick = [this](ui::TObject*) { b_historicoClick(); };
    dbHistBanc->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && b_historico->Enabled()) b_historicoClick();
    };
    dbLbDescHistBanc = &Campo<ui::TDBText>(*this, m, "dbLbDescHistBanc", "DESCRICAO_HISTORICO");
    ui::TLabel& label5 = Controle<ui::TLabel>(*this, m, "Label5", "Espécie");
    dbEspMov = &Campo<ui::TDBEdit>(*this, m, "dbEspMov", "CODIGO_ESPECIE_MOVIMENTO");
    dbEspMov->OnExit = [this](ui::TObject* s) { dbEspMovExit(s); };
    b_especie = &Controle<ui::TSpeedButton>(*this, m, "b_especie");
    b_especie->OnClick = [this](ui::TObject*) { b_especieClick(); };
    dbEspMov->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && b_especie->Enabled()) b_especieClick();
    };
    ui::TLabel& label6 = Controle<ui::TLabel>(*this, m, "Label6", "Documento");
    dbDocumento = &Campo<ui::TDBEdit>(*this, m, "dbDocumento", "DOCUMENTO");
    dbDocumento->OnExit = [this](ui::TObject*) { dbDocumentoExit(); };
    ui::TLabel& label7 = Controle<ui::TLabel>(*this, m, "Label7", "Data");
    dbdDataBaixa = &Campo<ui::TDBDateEdit>(*this, m, "dbdDataBaixa", "DATA_BAIXA");
    ui::TLabel& label8 = Controle<ui::TLabel>(*this, m, "Label8", "Nominal");
    dbNominal = &Campo<ui::TDBEdit>(*this, m, "dbNominal", "NOMINAL");
    dbNominal->SetMaxLength(40);
    pnlValorcambio = &Controle<ui::TPanel>(*this, m, "pnlValorcambio");
    Label18 = &Controle<ui::TLabel>(*this, pnlValorcambio, "Label18", "Valor Câmbio");
    dbTcValor = &Campo<ui::TDBEdit>(*this, pnlValorcambio, "dbTcValor", "TC_VALOR");
    dbTcValor->OnExit = [this](ui::TObject*) { dbTcValorExit(); };
    gbLiqChequeFracionada = &Controle<ui::TGroupBox>(*this, m, "gbLiqChequeFracionada");
    cbLiqChequeFracionada =
        &Controle<ui::TCheckBox>(*this, gbLiqChequeFracionada, "cbLiqChequeFracionada", "Liquidação Fracionada");
    cbLiqChequeFracionada->OnClick = [this](ui::TObject*) { AtualizaLiquidacaoFracionada(); };
    lbl_ValorLimite = &Controle<ui::TLabel>(*this, gbLiqChequeFracionada, "lbl_ValorLimite", "Valor limite");
    dbValorLimiteLiqCheque =
        &Campo<ui::TDBEdit>(*this, gbLiqChequeFracionada, "dbValorLimiteLiqCheque", "VALOR_LIMITE_COBRANCA");
    PanelChequePre = &Controle<ui::TPanel>(*this, m, "PanelChequePre");
    CbDtVencimento = &Controle<ui::TCheckBox>(*this, PanelChequePre, "CbDtVencimento", "Cheque Pré-Datado Para");
    // Click and exit share one handler, so it has to bear being run again when the tick has not
    // changed.
    CbDtVencimento->OnClick = [this](ui::TObject* s) { CbDtVencimentoClick(s); };
    CbDtVencimento->OnExit = [this](ui::TObject* s) { CbDtVencimentoClick(s); };
    dbdVencimento = &Campo<ui::TDBDateEdit>(*this, PanelChequePre, "dbdVencimento", "DATA_VENCIMENTO");
    dbdVencimento->OnExit = [this](ui::TObject*) { dbdVencimentoChange(); };
    PanelRecibo = &Controle<ui::TPanel>(*this, m, "PanelRecibo");
    CheckNumRecibo = &Controle<ui::TCheckBox>(*this, PanelRecibo, "CheckNumRecibo", "Número Recibo");
    CheckNumRecibo->OnClick = [this](ui::TObject* s) { CheckNumReciboClick(s); };
    dbNumeroRecibo = &Campo<ui::TDBEdit>(*this, PanelRecibo, "dbNumeroRecibo", "NUMERO_RECIBO");
    pnlQtdeValorCheque = &Controle<ui::TPanel>(*this, m, "pnlQtdeValorCheque");
    ui::TLabel& label10 = Controle<ui::TLabel>(*this, pnlQtdeValorCheque, "Label10", "Valor Cheque");
    EdtValor = &Controle<ui::TEdit>(*this, pnlQtdeValorCheque, "EdtValor");
    EdtValor->SetTabStop(true);
    EdtValor->OnExit = [this](ui::TObject*) { EdtValorExit(); };
    ui::TLabel& label12 = Controle<ui::TLabel>(*this, pnlQtdeValorCheque, "Label12", "Qtd Cheques");
    lblQtdCheques = &Controle<ui::TLabel>(*this, pnlQtdeValorCheque, "lblQtdCheques", "1");
    // each caption with its field, so a page that wraps keeps them together
    {
        ui::TFormLines linhas(*this, *m);
        linhas.Line().Field(label1, *dbNumeroConta, {b_conta, dbLbNomeConta}).Put(label2, {Label16, Label22})
            .Put(label3, {Label17, Label11});
        linhas.Line().Field(label4, *dbHistBanc, {b_historico, dbLbDescHistBanc}).Field(label5, *dbEspMov, {b_especie});
        linhas.Line().Field(label6, *dbDocumento).Field(label7, *dbdDataBaixa).Field(label8, *dbNominal);
        linhas.Line().Put(*pnlValorcambio).Put(*gbLiqChequeFracionada).Put(*PanelChequePre).Put(*PanelRecibo)
            .Put(*pnlQtdeValorCheque);
        ui::TFormLines(*this, *pnlValorcambio).Line().Field(*Label18, *dbTcValor);
        ui::TFormLines(*this, *gbLiqChequeFracionada).Line().Put(*cbLiqChequeFracionada)
            .Field(*lbl_ValorLimite, *dbValorLimiteLiqCheque);
        ui::TFormLines(*this, *PanelChequePre).Line().Put(*CbDtVencimento, {dbdVencimento});
        ui::TFormLines(*this, *PanelRecibo).Line().Put(*CheckNumRecibo, {dbNumeroRecibo});
        ui::TFormLines(*this, *pnlQtdeValorCheque).Line().Field(label10, *EdtValor).Put(label12, {lblQtdCheques});
    }
    grpCheques = &Controle<ui::TGroupBox>(*this, this, "grpCheques", "Cheques");
    grdCheques = &Controle<ui::TcxGrid>(*this, grpCheques, "grdCheques");
    cxCheques = &Controle<ui::TcxGridDBTableView>(*this, grdCheques, "cxCheques");
    grdCheques->Levels().Add(*cxCheques);
    cxCheques->SetTabStop(true);
    {
        ui::TcxGridDBTableView& g = *cxCheques;
        g.AddColumn("ID_TEMP_PAG_CHEQUES").Visible = false;
        g.AddColumn("DOCUMENTO", "Documento");
        g.AddColumn("NOMINAL", "Nominal");
        // Kept as a member because VerificaValorCheques shows or hides this column according to
        // the pre-dated tick.
        colVencimentoCheque_ = &g.AddColumn("DATA_VENCIMENTO", "Data Vencto");
        g.AddColumn("VALOR", "Valor");
    }
    // Neither this query nor the DELETE in GeraChequesRateio filters by transaction: both take
    // whatever rows the table shows as the cheques of the current payment.
    Q_Cheques = pagamento::Consulta("Q_Cheques",
                                    "SELECT ID_TEMP_PAG_CHEQUES, VALOR, DOCUMENTO, NOMINAL, DATA_VENCIMENTO\n"
                                    "  FROM KORVA_FIN.TEMP_PAG_CHEQUES\n"
                                    " ORDER BY ID_TEMP_PAG_CHEQUES");
    Q_Cheques->SetCachedUpdates(true);
    upd_Cheques = std::make_unique<db::TUpdateSQL>("upd_Cheques");
    // Only the modify statement is given, since GeraChequesRateio inserts and deletes rows with
    // SQL of its own. The OLD_ prefix makes the parameter take the key as it was read, so the row
    // is found by its original identity.
    upd_Cheques->ModifySQL().SetText(
        "UPDATE KORVA_FIN.TEMP_PAG_CHEQUES SET VALOR = :VALOR, DOCUMENTO = :DOCUMENTO, NOMINAL = :NOMINAL, "
        "DATA_VENCIMENTO = :DATA_VENCIMENTO WHERE ID_TEMP_PAG_CHEQUES = :OLD_ID_TEMP_PAG_CHEQUES");
    Q_Cheques->SetUpdateObject(upd_Cheques.get());
    Q_Cheques->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField("VALOR")) f->SetDisplayFormat(",0.00");
    };
    // Covers a row edited in the grid. Rows inserted by GeraChequesRateio do not pass through this
    // event, which is why ValidaCheques tests the dates again over the whole table when OK is
    // pressed.
    Q_Cheques->BeforePost = [this](db::TDataSet& d) {
        if (CbDtVencimento->Checked() && d.FieldByName("DATA_VENCIMENTO").IsNull())
            Aviso("Atenção! Data de vencimento do Cheque Pré não informada!", ui::TMsgDlgType::mtWarning);
    };
    // each edit of the list is written at once
    Q_Cheques->AfterPost = [](db::TDataSet& d) {
        // The cast holds because this handler is attached to Q_Cheques, a TQuery. ApplyUpdates
        // sends the row to the table and CommitUpdates empties the cache, so the change is not
        // sent again at the next post. ValidaCheques relies on this, since it adds up the table
        // and not the grid.
        auto& q = static_cast<db::TQuery&>(d);
        q.ApplyUpdates();
        q.CommitUpdates();
    };
    DS_Cheques = std::make_unique<db::TDataSource>(Q_Cheques.get());
    cxCheques->SetDataSource(DS_Cheques.get());

    pnlTotais = &Controle<ui::TPanel>(*this, this, "pnlTotais");
    Controle<ui::TLabel>(*this, pnlTotais, "Label13", "Total");
    Label9 = &Controle<ui::TLabel>(*this, pnlTotais, "Label9", "0,00");
    DBText1 = &Controle<ui::TDBText>(*this, pnlTotais, "DBText1");
    DBText1->SetDataField("DESCRICAO");
    Controle<ui::TLabel>(*this, pnlTotais, "Label14", "Total a Compensar");
    lblTotalCompValor = &Controle<ui::TLabel>(*this, pnlTotais, "lblTotalCompValor", "0,00");
    Controle<ui::TLabel>(*this, pnlTotais, "Label15", "Líquido");
    lblLiquidoValor = &Controle<ui::TLabel>(*this, pnlTotais, "lblLiquidoValor", "0,00");

    gbAdiantamentos = &Controle<ui::TGroupBox>(*this, this, "gbAdiantamentos", "Adiantamentos");
    Pn_ChequesSelecionados = &Controle<ui::TPanel>(*this, this, "Pn_ChequesSelecionados");
    Pn_CompensacaoFinanceira = &Controle<ui::TPanel>(*this, this, "Pn_CompensacaoFinanceira");
    pnlComprovanteRetencao = &Controle<ui::TPanel>(*this, this, "pnlComprovanteRetencao");
    // For gbAdiantamentos and grpCheques visibility is state, not just looks: B_OKClick and
    // B_CancelaClick choose the server routine by it. Showing or hiding either of them anywhere
    // changes which procedure settles or cancels the payment.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{gbAdiantamentos, Pn_ChequesSelecionados,
                                                                Pn_CompensacaoFinanceira, pnlComprovanteRetencao,
                                                                grpCheques})
        c->SetVisible(false);
    B_Porta = &forms::AddToolButton(*this, *ToolBar1, "B_Porta", "&Leitor", "");
    b_CodBarManual = &forms::AddToolButton(*this, *ToolBar1, "b_CodBarManual", "CodBar &Manual", "");
    ComLed1 = &Controle<ui::TLabel>(*this, this, "ComLed1", "");
    CriaChequesTerceiro();
    CriaComprovanteRetencao();

    // Groups what was already paid on a title, directly or through an invoice. UNION ALL matters:
    // two payments of the same amount must both count, and UNION would merge them. A title with no
    // earlier payment gives no row at all, which B_OKClick takes as nothing to check.
    Q_PesquisaTitulo = pagamento::Consulta(
        "Q_PesquisaTitulo",
        "SELECT /*PRG# 3740*/ P.SEQUENCIAL_TITULO_PAGAR, SUM(P.VALOR_LIQUIDO) VALOR_LIQUIDADO,\n"
        "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(P.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_ABERTO,\n"
        "       MAX(T.VALOR) VALOR_TITULO\n"
        "  FROM (SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO FROM KORVA_FIN.PAGAMENTO_TITULO\n"
        "        UNION ALL SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO FROM KORVA_FIN.PAGAMENTO_FATURA) P\n"
        "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
        " WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        " GROUP BY P.SEQUENCIAL_TITULO_PAGAR");

    OnShow = [this](ui::TObject*) { FormShow(); };
    OnClose = [this](ui::TObject*, ui::TCloseAction& a) { FormClose(a); };
    FormCreate();
}

// Members such as DS_Cheques and DS_DescIndice are destroyed right after this body, and other
// sources belong to the payment screen. The controls are detached first so that none keeps a
// pointer to a source that is gone.
TF_Pagamento_Titulo_Novo_Baixa::~TF_Pagamento_Titulo_Novo_Baixa() {
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{
             dbNumeroConta, dbLbNomeConta, dbHistBanc, dbLbDescHistBanc, dbEspMov, dbDocumento, dbdDataBaixa, dbNominal,
             dbTcValor, dbValorLimiteLiqCheque, dbdVencimento, dbNumeroRecibo, DBText1})
        b->SetDataSource(nullptr);
    View_Titulos->SetDataSource(nullptr);
    cxCheques->SetDataSource(nullptr);
    View_ChequesSelecionados->SetDataSource(nullptr);
    dbComprovanteRetencao->SetDataSource(nullptr);
    // The comparison with this keeps one dialog's end from clearing the pointer to another.
    if (F_Pagamento_Titulo_Novo_Baixa == this) F_Pagamento_Titulo_Novo_Baixa = nullptr;
}

void TF_Pagamento_Titulo_Novo_Baixa::FormCreate() {
    // the line dialog is the payment dialog's own, reused for every line
    Detalhe = &ui::Create<TF_Pagamento_Titulo_Novo_Baixa_Detalhe>(*this, "F_Pagamento_Titulo_Novo_Baixa_Detalhe");
    CriaFontes();
    existe_retencao = 0;
    VerificaExcecao = true;
    // Nothing has been offset yet, so the net starts equal to the total.
    // AbreDialogoPagamentoPadrao sets both again once the real total is handed over.
    lblLiquidoValor->SetCaption(Label9->Caption());
}

// The screen is looked up through its global pointer on each call, and a missing one raises an
// exception instead of being dereferenced. Transacao, Linhas and Tipo go through here, so the
// dialog's commands need the payment screen to be open.
TF_Pagamento_Titulo_Novo& TF_Pagamento_Titulo_Novo_Baixa::Tela() const {
    if (!F_Pagamento_Titulo_Novo) throw rtl::Exception("Pagamento Título não está aberto");
    return *F_Pagamento_Titulo_Novo;
}
// Both accessors return the screen's own datasets, not copies. Cursor, edit state and cached
// updates are shared, so moving through the lines here moves them on the screen too, and code that
// loops over them has to mind where it leaves the cursor.
db::TQuery& TF_Pagamento_Titulo_Novo_Baixa::Transacao() const { return *Tela().Q_TransacaoPag; }
db::TQuery& TF_Pagamento_Titulo_Novo_Baixa::Linhas() const { return *Tela().Q_Pagamento_Titulo; }

// Gives an empty string when the settlement type query is closed or has no row. Comparisons such
// as == "CD" then fail quietly, while != "A" holds, so an unknown type follows the ordinary path.
std::string TF_Pagamento_Titulo_Novo_Baixa::Tipo() const {
    db::TQuery& t = *Tela().Q_Tipo_Baixa;
    return t.Active() && !t.IsEmpty() ? rtl::Trim(t.FieldByName("TIPO").AsString()) : std::string();
}

// Decides by the abbreviation registered for the kind of movement, compared with "CHE" without
// regard to case or outer blanks, and not by the numeric code. A closed query, a blank code or a
// null abbreviation means it is not a cheque.
bool TF_Pagamento_Titulo_Novo_Baixa::EspecieCheque() const {
    db::TQuery& t = Transacao();
    if (!t.Active() || Vazio(t.FieldByName("CODIGO_ESPECIE_MOVIMENTO"))) return false;
    const rtl::Variant sigla = BuscaValorCampo("KORVA_FIN.ESPECIE_MOVIMENTO", "SIGLA", "CODIGO_ESPECIE_MOVIMENTO", "",
                                               t.FieldByName("CODIGO_ESPECIE_MOVIMENTO").Value());
    return !sigla.IsNull() && rtl::UpperCase(rtl::Trim(sigla.AsString())) == "CHE";
}

// Prepares the dialog in steps that build on one another. The controls are bound first, then
// locked or freed by operation, settings and settlement type; next the header row goes into edit
// to receive its rate and document, and the optional panels are decided. MostraFontes comes near
// the end because a false result ends the method before the last OK check.
void TF_Pagamento_Titulo_Novo_Baixa::FormShow() {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& tr = Transacao();
    db::TQuery& l = Linhas();
    // False means that neither OK nor Cancel has finished the payment. While it stays so,
    // FormClose cancels the prepared transaction on the server.
    fechado_ = false;
    View_Titulos->SetDataSource(t.DS_Pagamento_Titulo.get());
    for (ui::TDataBinding* b : std::initializer_list<ui::TDataBinding*>{
             dbNumeroConta, dbLbNomeConta, dbHistBanc, dbLbDescHistBanc, dbEspMov, dbDocumento, dbdDataBaixa, dbNominal,
             dbTcValor, dbValorLimiteLiqCheque, dbdVencimento, dbNumeroRecibo})
        b->SetDataSource(t.DS_TransacaoPag.get());
    DS_DescIndice = std::make_unique<db::TDataSource>(t.Q_DescIndice.get());
    DBText1->SetDataSource(DS_DescIndice.get());
    const bool pais5860 = Inteiro(ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860;
    // 1.
    LimpaClausulaIn(7);
    // 2. the IVA withholding of the lines
    if (pais5860) {
        // One line with a discount above zero is enough to set the flag. The First after the loop
        // puts the shared cursor back at the top, as the loop leaves it past the last line.
        for (l.First(); !l.Eof(); l.Next())
            if (Num(l.FieldByName("DESCONTOS")) > 0) existe_retencao = 1;
        l.First();
        AtualizaTotalRetencao();
    }
    // 3.
    valor_retencao = 0;
    // Giving focus to a hidden or disabled control raises an exception in the VCL, hence the
    // CanFocus test here and before the other SetFocus calls.
    if (dbNumeroConta->CanFocus()) dbNumeroConta->SetFocus();
    // 4.
    utiliza_leitor_cheque = Inteiro(ValorConfiguracao("utiliza_leitor_cheque"));
    codigo_fornecedor = t.codigo_fornecedor;
    // 5.
    MostraLeitor();
    // 6.
    const bool nova = operacao == "N";
    // Only operation "N" may choose the account, the kind, the due date and the removal of lines.
    // Document, nominee and history do not depend on it. The settlement date also needs its own
    // setting to be 1.
    dbNumeroConta->SetEnabled(nova);
    dbEspMov->SetEnabled(nova);
    const bool alteraData = nova && Inteiro(ValorConfiguracao("Permite_alterar_data_baixa")) == 1;
    dbdDataBaixa->SetEnabled(alteraData);
    dbdDataBaixa->SetColor(alteraData ? ui::clWindow : ui::clBtnFace);
    b_especie->SetEnabled(nova);
    b_exclui->SetEnabled(nova);
    dbdVencimento->SetEnabled(nova);
    CbDtVencimento->SetEnabled(nova);
    // 7. the settlement type's default account: may the user change it and the history
    db::TQuery d("Q_ContaDefault");
    d.SetDatabaseName("Data_Base");
    // The NVL makes a row without a company count for whichever company is asked: for company 3,
    // rows marked 3 or null match and a row marked 5 does not.
    d.SQL().SetText(
        "SELECT D.PERMITE_ALTERAR_CONTA, D.PERMITE_ALTERAR_HISTORICO\n"
        "  FROM KORVA_FIN.TIPO_BAIXA_CONTA_DEFAULT D\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
        " WHERE D.CODIGO_TIPO_BAIXA = :tipo AND NVL(D.CODIGO_EMPRESA, :empresa) = :empresa");
    // A type box that holds no number is sent as -1 instead of raising a conversion error.
    d.ParamByName("tipo").SetAsFloat(rtl::StrToFloatDef(rtl::Trim(t.Edit2->Text()), -1));
    d.ParamByName("empresa").SetAsInteger(t.LocalEscolhido());
    d.Open();
    // With no default account row for the type both changes are allowed. Once there is a row, only
    // the value 1 allows them; a null reads as 0 and locks the field.
    const bool alteraConta = d.IsEmpty() || d.FieldByName("PERMITE_ALTERAR_CONTA").AsInteger() == 1;
    dbNumeroConta->SetReadOnly(!alteraConta);
    dbNumeroConta->SetColor(alteraConta ? ui::clWindow : ui::clBtnFace);
    dbHistBancExit(nullptr);
    const bool alteraHistorico = d.IsEmpty() || d.FieldByName("PERMITE_ALTERAR_HISTORICO").AsInteger() == 1;
    dbHistBanc->SetReadOnly(!alteraHistorico);
    dbHistBanc->SetColor(alteraHistorico ? ui::clWindow : ui::clBtnFace);
    b_historico->SetEnabled(alteraHistorico);
    // Comes after the query because the search button needs both conditions: a new payment and an
    // account that may be changed. Read-only alone would still leave the button and F3 free to
    // fill the field.
    b_conta->SetEnabled(nova && alteraConta);
    // 8. the exchange rate
    if (tr.State() != db::dsEdit) tr.Edit();
    // The rate is 1, with its field hidden, when no foreign currency is configured or the
    // account's index is the national currency. Otherwise the title's closing rate wins if it is
    // above zero, say 5.20. A closing rate of 0 falls back to the index value on the settlement
    // date.
    if (Inteiro(ValorConfiguracao("moeda_estrangeira1")) == 0 && Inteiro(ValorConfiguracao("conta_moeda_internacional")) == 0) {
        tr.FieldByName("TC_VALOR").SetAsFloat(1);
        Label18->SetVisible(false);
        dbTcValor->SetVisible(false);
    } else if (t.indice_conta_default == t.moeda_nacional) {
        tr.FieldByName("TC_VALOR").SetAsFloat(1);
        Label18->SetVisible(false);
        dbTcValor->SetVisible(false);
    } else {
        db::TQuery& a = *t.Q_Titulo_Aberto;
        const double fechamento = a.Active() && !a.IsEmpty() ? Num(a.FieldByName("VALOR_FECHAMENTO_CAMBIO")) : 0;
        tr.FieldByName("TC_VALOR").SetAsFloat(
            fechamento > 0 ? fechamento : t.ValorIndice(t.indice_conta_default, tr.FieldByName("DATA_BAIXA").AsDateTime()));
    }
    // 9. advances warning and receipt number of the settlement type
    PanelAdiantamento->SetVisible(false);
    PanelRecibo->SetVisible(false);
    PanelCredito->SetVisible(false);
    // Type "A" never asks for a receipt number here. For the others the panel appears only when
    // the settlement type is marked with 1, so the default after the three hides above is no
    // panel.
    if (Tipo() != "A") {
        const double codigo = rtl::StrToFloatDef(rtl::Trim(t.Edit2->Text()), -1);
        if (Inteiro(BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "INFORMAR_NUMERO_RECIBO", "CODIGO_TIPO_BAIXA", "",
                                    rtl::Variant(codigo))) == 1)
            PanelRecibo->SetVisible(true);
    }
    // 10.
    CheckNumReciboClick(nullptr);
    // 12. fractional cheque settlement
    valor_limite_cobranca = 0, liquida_varios_cheques = 0, liquidacao_cheque_fracionada = false;
    cbLiqChequeFracionada->SetChecked(false);
    try {
        db::TQuery p("Q_ParametrosCheque");
        p.SetDatabaseName("Data_Base");
        p.SQL().SetText("SELECT VALOR_LIMITE_COBRANCA, LIQUIDA_VARIOS_CHEQUES FROM KORVA_FIN.PARAMETROS "
                        "WHERE CODIGO_EMPRESA = :empresa");
        p.ParamByName("empresa").SetAsInteger(t.LocalEscolhido());
        p.Open();
        if (!p.IsEmpty()) {
            valor_limite_cobranca = Num(p.FieldByName("VALOR_LIMITE_COBRANCA"));
            liquida_varios_cheques = Num(p.FieldByName("LIQUIDA_VARIOS_CHEQUES"));
        }
        liquidacao_cheque_fracionada = valor_limite_cobranca != 0;
    } catch (...) {
        // The controls are refreshed on the failing path too, so they agree with the flag before
        // the error goes on to the caller. The flag is still false at that point, because it is
        // set only after both reads have succeeded.
        AtualizaLiquidacaoFracionada();
        throw;
    }
    AtualizaLiquidacaoFracionada();
    // 13.
    if (tr.State() != db::dsEdit) tr.Edit();
    // B_OKClick refuses a blank document, and "-" passes that test, so a payment without a number
    // can still be confirmed. As "-" is not a number, GeraChequesRateio repeats it unchanged on
    // each cheque.
    if (rtl::Trim(tr.FieldByName("DOCUMENTO").AsString()).empty()) tr.FieldByName("DOCUMENTO").SetAsString("-");
    // 14. several own cheques (their list comes with the payment sources)
    pnlQtdeValorCheque->SetVisible(false);
    // Splitting into several cheques needs three things: a type other than "A", the company
    // parameter at 1 and a kind that is a cheque. The value starts as the whole total, which means
    // one cheque; lowering it is what leads to a split in VerificaValorCheques.
    if (Tipo() != "A" && liquida_varios_cheques == 1 && EspecieCheque()) {
        pnlQtdeValorCheque->SetVisible(true);
        EdtValor->SetText(Label9->Caption());
        lblQtdCheques->SetCaption("1");
    }
    // 15.
    gbAdiantamentos->SetVisible(false);
    if (Tipo() == "A") idPagamentoAdiantamento = 0;
    // 16.
    MostraComprovanteRetencao();
    // 17.
    MostraSaldoAdiantamentos();
    // 18.
    MostraChequesSelecionados();
    // 9., 11., 15., 19. (a mismatch of the offset's titles cancelled the payment)
    if (!MostraFontes()) return;
    // 20.
    if (Tipo() == "CD") B_OK->SetEnabled(lblLiquidoValor->Caption() == rtl::FormatFloat(kFormato, 0));
}

// The text is cleared first because AddLine appends, and a second show would list the balances
// twice. With no open advance the panel is hidden and the method ends.
void TF_Pagamento_Titulo_Novo_Baixa::MostraSaldoAdiantamentos() {
    richAdiantamentos->SetText("");
    auto q = pagamento::Consulta("Q_SaldoFornecedorAdiantamento", pagamento::TextoSaldoAdiantamentos());
    q->Open();
    if (q->IsEmpty()) {
        pnlAdiantamentosFornecedor->SetVisible(false);
        return;
    }
    pnlAdiantamentosFornecedor->SetVisible(true);
    for (q->First(); !q->Eof(); q->Next())
        richAdiantamentos->AddLine("     " + q->FieldByName("RAZAO_SOCIAL_FORNECEDOR_60").AsString() + "Saldo: R$ " +
                                   rtl::FormatFloat(kFormato, Num(q->FieldByName("VALOR_ABERTO"))));
}

void TF_Pagamento_Titulo_Novo_Baixa::FormClose(ui::TCloseAction&) {
    // The close box cancels as "&Cancela" does: a prepared transaction left
    // behind would stay for ever.
    if (!fechado_) B_CancelaClick(nullptr);
    FechaLeitor();
}

// ------------------------------------------------------------- lines

double TF_Pagamento_Titulo_Novo_Baixa::TotalLiquidoTitulos() {
    // Adds up in whole cents so that binary fractions do not build up: 0.10 and 0.20 become 10 and
    // 20, then 30, then 0.30. The division by 100 happens once, at the end.
    db::TQuery& l = Linhas();
    int64_t centavos = 0;
    const db::TBookmark atual = l.GetBookmark();
    View_Titulos->SetEnabled(false);
    // Puts the cursor back and enables the grid again from a destructor, so this happens even when
    // reading a line throws. The bookmark is tested first because an empty list has no row to
    // return to. The sum is already computed when this runs.
    struct Volta {
        db::TQuery& l;
        db::TBookmark b;
        ui::TcxGridDBTableView& v;
        ~Volta() {
            if (l.BookmarkValid(b)) l.GotoBookmark(b);
            v.SetEnabled(true);
        }
    } volta{l, atual, *View_Titulos};
    for (l.First(); !l.Eof(); l.Next()) centavos += rtl::AmountToCents(Num(l.FieldByName("VALOR_LIQUIDO")));
    return static_cast<double>(centavos) / 100.0;
}

// Runs after each line command. The caption of Label9 doubles as the store of the total:
// B_OKClick, the cheque split and ValidaCheques read it back through ValorRotulo. An addition
// skips the withholding total.
void TF_Pagamento_Titulo_Novo_Baixa::AtualizaTotais(bool adicao) {
    const double total = TotalLiquidoTitulos();
    Label9->SetCaption(rtl::FormatFloat(kFormato, total));
    if (!Pn_CompensacaoFinanceira->Visible()) lblLiquidoValor->SetCaption(Label9->Caption());
    else {
        const double compensa = CalculaTotalCompensacao();
        // The net never goes below zero. A total of 1.000,00 with 300,00 offset leaves 700,00, and
        // an offset of 1.000,00 or more leaves 0,00.
        lblLiquidoValor->SetCaption(rtl::FormatFloat(kFormato, total <= compensa ? 0 : total - compensa));
    }
    if (!adicao && Inteiro(ValorConfiguracao("CODIGO_PAIS_EMPRESA")) == 5860) AtualizaTotalRetencao();
    if (Tipo() == "CD") B_OK->SetEnabled(lblLiquidoValor->Caption() == rtl::FormatFloat(kFormato, 0));
}

void TF_Pagamento_Titulo_Novo_Baixa::b_adicionaClick() {
    db::TQuery& l = Linhas();
    std::string filtro;
    // Collects the titles already on the list as "12,15,", with the comma after the last one as
    // well. The mask "0" keeps the keys free of separators and decimals, which would break the
    // list.
    for (l.First(); !l.Eof(); l.Next())
        filtro += rtl::FormatFloat("0", l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()) + ",";
    l.First();
    Detalhe->SetTag(9);
    Detalhe->v_filtro_titulo_pagar = filtro;
    // The same line dialog serves adding and modifying, so each command sets the panel's height
    // again: 31 here and 6 in b_modificaClick. Left out, the height of the previous command would
    // remain.
    Detalhe->Pn_Criterio->SetHeight(31);
    Detalhe->B_Novo->SetEnabled(true);
    // Index and supplier are taken from the first line, where the First above left the cursor. An
    // empty list has no row to read them from.
    if (!l.IsEmpty()) {
        Detalhe->v_Indice_titulo = l.FieldByName("CODIGO_INDICE").AsInteger();
        Detalhe->v_codigo_indice = l.FieldByName("CODIGO_INDICE").AsFloat();
        Detalhe->v_cgc_fornecedor = l.FieldByName("CGC_FORNECEDOR").AsString();
        Detalhe->v_codigoFornecedorAnterior = l.FieldByName("CODIGO").AsFloat();
    }
    Detalhe->NovoRegistro(l);
    AtualizaTotais(true);
}

void TF_Pagamento_Titulo_Novo_Baixa::b_modificaClick() {
    db::TQuery& l = Linhas();
    if (l.IsEmpty()) return;
    // the net computed when the line was made is the ceiling of a blocked company
    const rtl::Variant chave = l.FieldByName("ID_TRANSACAO_TITULO_PAGAR").Value();
    const rtl::Variant antigo = l.FieldByName("VALOR_LIQUIDO_OLD").Value();
    Detalhe->Pn_Criterio->SetHeight(6);
    Detalhe->AlteraRegistro(l);
    TF_Pagamento_Titulo_Novo& t = Tela();
    for (l.First(); !l.Eof(); l.Next())
        t.AtualizaMoeda(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), l.FieldByName("CODIGO_INDICE").AsFloat());
    // Closing and opening reads the lines again after AtualizaMoeda has run for their titles, so
    // the totals below are taken from fresh rows.
    l.Close();
    l.Open();
    // the line changed, found by its key, gets its ceiling back
    if (l.Locate("ID_TRANSACAO_TITULO_PAGAR", chave)) {
        l.Edit();
        l.FieldByName("VALOR_LIQUIDO_OLD").SetValue(antigo);
        l.Post();
        l.CancelUpdates();
    }
    AtualizaTotais(false);
}

void TF_Pagamento_Titulo_Novo_Baixa::b_excluiClick() {
    if (Linhas().IsEmpty()) return;
    Detalhe->ExcluiRegistro(Linhas());
    AtualizaTotais(false);
}

// Keeps the account and history typed so far in members, for the error paths of B_OKClick, which
// call it before rolling back. A blank or unreadable field leaves the earlier value as it was.
void TF_Pagamento_Titulo_Novo_Baixa::ArmazenaPropriedades() {
    db::TQuery& tr = Transacao();
    const std::string conta = rtl::Trim(tr.FieldByName("NUMERO_CONTA").AsString());
    const std::string historico = rtl::Trim(tr.FieldByName("CODIGO_HISTORICO_BANCARIO").AsString());
    if (!conta.empty()) NumeroConta = rtl::StrToFloatDef(conta, NumeroConta);
    if (!historico.empty()) Historico = rtl::StrToFloatDef(historico, Historico);
}

// ------------------------------------------------------------------- OK

void TF_Pagamento_Titulo_Novo_Baixa::B_OKClick(ui::TObject* Sender) {
    // Checks come first, and most stop the method with Abort while the dialog stays open. Then
    // there are three ways out: type "T" goes to LiquidaChequesTerceiro, "CD" with an offset runs
    // just the offset, and the rest saves the header, then offsets, writes final lines and settles
    // inside one database transaction. Printing waits until after the commit.
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& tr = Transacao();
    db::TQuery& l = Linhas();
    // a value being typed reaches its field first
    if (ui::TWinControl* ativo = ActiveControl()) {
        if (auto* b = dynamic_cast<ui::TDataBinding*>(ativo)) b->DataLink().UpdateRecord();
    }
    // 1. - 2.
    TotalCompensacao = 0;
    ValidaHistorico();
    ValidaEspecie();
    // 3.
    VerificaComprovanteRetencao();
    DeduzRetencaoLinhas();
    // 4.
    if (gbAdiantamentos->Visible() && !ValidaAdiantamentos()) rtl::Abort();
    // 5.
    const double totalLiquido = ValorRotulo(Label9->Caption());
    // 6.
    if (Tipo() == "T") ValidaChequesTerceiro(totalLiquido);
    // 7. every line against what is still open of its title
    valor_retencao = 0;
    const rtl::TDateTime base = t.DateEdit3->Date();
    const double taxa = t.ValorIndice(t.indice_conta_default, base);
    for (l.First(); !l.Eof(); l.Next()) {
        t.AtualizaMoeda(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(), t.indice_conta_default);
        if (pnlComprovanteRetencao->Visible()) valor_retencao += Num(l.FieldByName("DESCONTOS"));
        db::TQuery& p = *Q_PesquisaTitulo;
        p.Close();
        p.ParamByName("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
        p.ParamByName("DATA_BASE").SetAsDateTime(rtl::DateOf(base));
        p.Open();
        if (p.IsEmpty()) continue;  // nothing paid before: never refused
        const int moeda = l.FieldByName("CODIGO_INDICE").AsInteger();
        double aberto = Num(p.FieldByName("VALOR_ABERTO"));
        // Brings the open amount into the currency of the account. With 100 open and a rate of 5,
        // a title in moeda_estrangeira1 becomes 500 and one in another index becomes 20. A rate of
        // 0 would divide by zero, so the amount is then left as it is.
        if (moeda != t.indice_conta_default)
            aberto = moeda == t.moeda_estrangeira1 ? aberto * taxa : (taxa != 0 ? aberto / taxa : aberto);
        // Both sides are compared as whole cents, after the converted amount is rounded to two
        // places. An open amount of 20.004 therefore accepts a line of 20.00, and paying exactly
        // what is open passes.
        if (rtl::AmountToCents(Num(l.FieldByName("VALOR_BRUTO"))) >
            rtl::AmountToCents(TF_Pagamento_Titulo_Novo::Redonda(aberto, 2)))
            Aviso("O Valor da Baixa do Título " + l.FieldByName("NUMERO_TITULO").AsString() +
                      " ultrapassa o Valor Aberto! O Saldo disponível é R$ " +
                      rtl::FormatFloat("##,###,##0.00", Num(p.FieldByName("VALOR_ABERTO"))),
                  ui::TMsgDlgType::mtError);
    }
    // 8.
    PoeValorRetencao();
    // 9. - 11.
    if (rtl::Trim(tr.FieldByName("DOCUMENTO").AsString()).empty()) {
        ui::MessageDlg("É necessário informar o Documento !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (dbDocumento->CanFocus()) dbDocumento->SetFocus();
        rtl::Abort();
    }
    if (CbDtVencimento->Checked() && tr.FieldByName("DATA_VENCIMENTO").IsNull()) {
        ui::MessageDlg("É necessário informar a data vencimento !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (dbdVencimento->CanFocus()) dbdVencimento->SetFocus();
        rtl::Abort();
    }
    if (CheckNumRecibo->Checked()) {
        const std::string n = rtl::Trim(tr.FieldByName("NUMERO_RECIBO").AsString());
        // A receipt number of "0" counts as missing, just like a blank one.
        if (n.empty() || n == "0") {
            ui::MessageDlg("É necessário informar o número do recibo !", ui::TMsgDlgType::mtError, ui::mbOK);
            if (dbNumeroRecibo->CanFocus()) dbNumeroRecibo->SetFocus();
            rtl::Abort();
        }
    }
    // 12.
    TotalCompensacao = Pn_CompensacaoFinanceira->Visible() ? CalculaTotalCompensacao() : 0;
    double liquido = ValorRotulo(lblLiquidoValor->Caption());
    // B. third-person cheques
    if (Tipo() == "T") {
        // Takes over the rest of the settlement for type "T"; the confirmation, final lines and
        // printing below are not reached.
        LiquidaChequesTerceiro(Sender);
        return;
    }

    // A. the offset alone
    if (Tipo() == "CD" && TotalCompensacao > 0) {
        bool compensou = false;
        if (ui::MessageDlg("Confirma baixa do título!", ui::TMsgDlgType::mtInformation, ui::mbYesNo) == ui::mrYes) {
            db::TDatabase& banco = *tr.Database();
            try {
                // A transaction that is already open is joined, not nested. The commit and the
                // rollback below then end that same one.
                if (!banco.InTransaction()) banco.StartTransaction();
                ExecutaCompensacao();
                l.Close();
                l.Open();
                if (banco.InTransaction()) banco.Commit();
                compensou = true;
            } catch (const rtl::EAbort&) {
                throw;
            } catch (const std::exception& e) {
                VerificaExcecao = false;
                ArmazenaPropriedades();
                if (banco.InTransaction()) banco.Rollback();
                ui::MessageBox(db::MensagemParaUsuario(e.what()), kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
                rtl::Abort();
            }
        }
        (void)compensou;
        existe_retencao = 0;
        fechado_ = true;
        // FormShow left the header row in edit. This path does not save it, so its pending values
        // are dropped before the dialog ends.
        if (tr.State() == db::dsEdit) tr.Cancel();
        TFilter::B_OKClick(Sender);
        return;
    }

    // C.1
    if (Tipo() != "CD" && liquido > 0 &&
        (Vazio(tr.FieldByName("NUMERO_CONTA")) || Vazio(tr.FieldByName("CODIGO_ESPECIE_MOVIMENTO")) ||
         tr.FieldByName("DATA_BAIXA").IsNull() || Vazio(tr.FieldByName("CODIGO_HISTORICO_BANCARIO"))))
        Aviso("Verifique se foram informados os dados da conta, do histórico, da espécie ou da data !",
              ui::TMsgDlgType::mtError);
    // C.2
    if (grpCheques->Visible() && !ValidaCheques()) rtl::Abort();
    // C.3 every line's additions and discounts need their accounts
    struct Par {
        const char* conta;
        const char* valor;
        const char* nome;
    };
    // Ties each account field to its amount field and to the name shown in the message. The loop
    // below handles whatever is listed, so another pair is a matter of one more row.
    static const Par pares[] = {{"CONTA_ACRESCIMO1", "ACRESCIMO1", "Acréscimo 1"},
                                {"CONTA_ACRESCIMO2", "ACRESCIMO2", "Acréscimo 2"},
                                {"CONTA_DESCONTO1", "DESCONTO1", "Desconto 1"},
                                {"CONTA_DESCONTO2", "DESCONTO2", "Desconto 2"}};
    for (l.First(); !l.Eof(); l.Next())
        for (const Par& p : pares) {
            const db::TField& conta = l.FieldByName(p.conta);
            // An account of "0" is as good as none. It is demanded only when the amount differs
            // from zero in cents: 0.004 comes to 0 cents and asks for no account, while 0.01 does.
            const bool semConta = Vazio(conta) || rtl::Trim(conta.AsString()) == "0";
            if (semConta && rtl::AmountToCents(Num(l.FieldByName(p.valor))) != 0)
                Aviso(std::string("Falta digitar Conta ") + p.nome + " !\rVerifique os Parâmetros Financeiro da Empresa (" +
                          std::to_string(t.LocalEscolhido()) +
                          "), na aba \"Liquidação Título\", ou clique em Modifica e informe a Conta.",
                      ui::TMsgDlgType::mtError);
        }
    // C.4 - C.5
    if (ui::MessageDlg("Confirma baixa do título!", ui::TMsgDlgType::mtInformation, ui::mbYesNo) != ui::mrYes) {
        db::TQuery c("Q_CancelaTransacao");
        c.SetDatabaseName("Data_Base");
        const char* rotina = gbAdiantamentos->Visible() ? "CANCELA_TRANSACAO_PAGTO_ADTO"
                             : grpCheques->Visible()    ? "CANCELA_TRANSACAO_PAGAMENTO_CH"
                                                        : "CANCELA_TRANSACAO_PAGAMENTO";
        // The block carries its own COMMIT because no database transaction is started on this
        // path. The key is read into the parameter before the header's edit is cancelled.
        c.SQL().SetText(std::string("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.") + rotina +
                        "(:id_transacao_pagamento); COMMIT; END;");
        c.ParamByName("id_transacao_pagamento").SetValue(tr.FieldByName("ID_TRANSACAO_PAGAMENTO").Value());
        if (tr.State() == db::dsEdit) tr.Cancel();
        c.ExecSQL();
        fechado_ = true;
        TFilter::B_OKClick(Sender);
        OfereceComprovanteRetencao();
        return;
    }
    // C.6.1 the transaction row, before the database transaction
    const rtl::Variant id = tr.FieldByName("ID_TRANSACAO_PAGAMENTO").Value();
    // The header row is written before StartTransaction. When this method opens the transaction
    // itself, a later rollback does not undo the row, and the error path reopens it for another
    // attempt. ApplyUpdates sends it and CommitUpdates clears the cache.
    if (tr.State() == db::dsEdit) {
        tr.Post();
        tr.ApplyUpdates();
        tr.CommitUpdates();
    }
    GravaComprovanteRetencao();
    db::TDatabase& banco = *tr.Database();
    bool sucesso = false;
    db::TQuery& f = *t.Q_Transacao;
    try {
        // C.6.2
        if (!banco.InTransaction()) banco.StartTransaction();
        // C.6.3
        CompensouTitulosReceber = false;
        // Type "CD" has no final lines to write. For the other types the work goes on after an
        // offset only if some net is left. When nothing is left, sucesso stays false, so neither
        // the cheque nor the receipt is offered for printing.
        bool continua = Tipo() != "CD";
        if (TotalCompensacao > 0) {
            ExecutaCompensacao();
            // The lines are read again because the offset changes what is open on their titles,
            // and the loop below takes its amounts from F_VALOR_ABERTO.
            l.Close();
            l.Open();
            liquido = ValorRotulo(lblLiquidoValor->Caption());
            CompensouTitulosReceber = true;
            continua = continua && liquido > 0;
        }
        if (continua) {
            // C.6.4 the final lines
            f.Close();
            f.Open();
            for (l.First(); !l.Eof(); l.Next()) {
                // Without an offset the line's own gross and net are used. After one, both become
                // what is still open: with F_VALOR_ABERTO at 200, the final line has gross 200,
                // net 200 and open amount 200, whatever the line said before.
                ValorBrutoBaixa = CompensouTitulosReceber ? Num(l.FieldByName("F_VALOR_ABERTO")) : Num(l.FieldByName("VALOR_BRUTO"));
                ValorLiquidoBaixa =
                    CompensouTitulosReceber ? Num(l.FieldByName("F_VALOR_ABERTO")) : Num(l.FieldByName("VALOR_LIQUIDO"));
                // A line whose title was fully offset has nothing open, so it gets no final line.
                if (ValorLiquidoBaixa <= 0) continue;
                f.Append();
                // These fields have the same name in both datasets and are copied as they are,
                // nulls included. A new column of the lines reaches the final ones only if it is
                // added here. Gross, net and date are set separately below, the date from the
                // header so that it is the same for all lines.
                for (const char* c : {"ID_TRANSACAO_TITULO_PAGAR", "ID_TRANSACAO_PAGAMENTO", "SEQUENCIAL_TITULO_PAGAR",
                                      "CONTA_ACRESCIMO1", "CODIGO_TIPO_BAIXA", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1",
                                      "DESCONTO2", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1", "CONTA_DESCONTO2",
                                      "MOEDA_PAGAMENTO", "VALOR_COTACAO", "VALOR_ABERTO", "VALOR_BRUTO2",
                                      "NUMERO_RECIBO", "OBSERVACAO"})
                    f.FieldByName(c).SetValue(l.FieldByName(c).Value());
                f.FieldByName("VALOR_BRUTO").SetAsFloat(ValorBrutoBaixa);
                f.FieldByName("VALOR_LIQUIDO").SetAsFloat(ValorLiquidoBaixa);
                // after the offset the line pays what is left open: that settles the title
                if (CompensouTitulosReceber) f.FieldByName("VALOR_ABERTO").SetAsFloat(ValorLiquidoBaixa);
                f.FieldByName("DATA").SetValue(tr.FieldByName("DATA_BAIXA").Value());
                f.Post();
                // With this option on, a title whose local company differs from its company is
                // moved to the company chosen on the screen, or to the chosen local one when the
                // former is 0. It runs between StartTransaction and the commit, together with the
                // payment.
                if (t.V_UtilizaEmpresaLocalConformeContaCorrente == 1 &&
                    l.FieldByName("CODIGO_EMPRESA_LOCAL").Value() != l.FieldByName("CODIGO_EMPRESA").Value()) {
                    db::TQuery u("Q_EmpresaLocalTitulo");
                    u.SetDatabaseName("Data_Base");
                    u.SQL().SetText("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_EMPRESA_LOCAL = :empresa "
                                    "WHERE SEQUENCIAL_TITULO_PAGAR = :titulo");
                    u.ParamByName("empresa").SetAsInteger(t.EmpresaEscolhida() == 0 ? t.LocalEscolhido() : t.EmpresaEscolhida());
                    u.ParamByName("titulo").SetAsFloat(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
                    u.ExecSQL();
                }
            }
            // the final lines go in at once, inside the transaction
            f.ApplyUpdates();
            f.CommitUpdates();
            // C.6.5 the settlement on the server
            db::TQuery s("Q_LiquidacaoTitulos");
            s.SetDatabaseName("Data_Base");
            // Asked for only when the payment is split into cheques; otherwise it is 0 and the
            // short form of the call is used.
            const double comprovante = grpCheques->Visible() ? ComprovanteRetencaoLiquidacao() : 0;
            // The cheque list is tested first, then the advances, and the plain settlement is what
            // remains. Unlike the cancelling blocks, this one has no COMMIT, so the offset, the
            // final lines and the settlement stand or fall together with the commit further down.
            s.SQL().SetText(std::string("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.") +
                            (grpCheques->Visible()        ? "LIQUIDACAO_TITULOS_CHEQUES"
                             : gbAdiantamentos->Visible() ? "LIQUIDACAO_TITULO_ADIANTAMENTO"
                                                          : "LIQUIDACAO_TITULOS") +
                            (comprovante > 0 ? "(:id_transacao_pagamento, :p_comprovante_retencao, "
                                               ":p_manter_valor_cheques); END;"
                                             : "(:id_transacao_pagamento); END;"));
            s.ParamByName("id_transacao_pagamento").SetValue(id);
            // The two extra parameters exist in the SQL text only in this case. Asking ParamByName
            // for a name that is not in the text would raise an exception.
            if (comprovante > 0) {
                s.ParamByName("p_comprovante_retencao").SetAsFloat(comprovante);
                s.ParamByName("p_manter_valor_cheques").SetAsInteger(1);
            }
            s.ExecSQL();
            // C.6.6
            GeraComprovanteRetencao(id, comprovante > 0);
            sucesso = true;
        }
        // C.6.11
        f.CommitUpdates();
        if (banco.InTransaction()) banco.Commit();
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // C.6.10
        VerificaExcecao = false;
        ArmazenaPropriedades();
        // The rollback comes before the message, so the transaction is not held open while the
        // user reads it. The cached updates are then dropped as well, since a rollback on the
        // server does not clear them and they could be sent with the next attempt.
        if (banco.InTransaction()) banco.Rollback();
        f.CancelUpdates();
        l.CancelUpdates();
        t.Q_MovimentoBancario->CancelUpdates();
        ui::MessageBox(db::MensagemParaUsuario(e.what()), kAdvertencia, ui::MB_OK | ui::MB_ICONERROR);
        // The header was posted before the transaction, so it is read again and put back into
        // edit, the state in which FormShow left it. Abort then keeps the dialog open, ready for
        // another OK.
        tr.Close();
        tr.Open();
        tr.Edit();
        rtl::Abort();
    }
    // C.6.7 printed once the payment is committed: a printer that fails
    // leaves the payment in place, its cheque reprinted through "&Trocar"
    if (sucesso && t.imprime_cheque_avulso == 1 && EspecieCheque() &&
        ui::MessageDlg("Deseja imprimir o Cheque?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        ImprimeCheques();
    // closing steps
    existe_retencao = 0;
    // Set before the inherited handler, so that a close coming from there finds the payment
    // finished and FormClose does not cancel it.
    fechado_ = true;
    TFilter::B_OKClick(Sender);
    if (sucesso && Inteiro(ValorConfiguracao("IMPRIME_RECIBO_LIQ_PAGAR")) == 1 &&
        ui::MessageDlg("Deseja Imprimir recibo?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
        ImprimeRecibosPagamento();
    OfereceComprovanteRetencao();
}

void TF_Pagamento_Titulo_Novo_Baixa::ImprimeCheques() {
    TF_Pagamento_Titulo_Novo& t = Tela();
    // Padding the document to 12 places makes the text order follow the numbers: "9" becomes
    // "000000000009" and comes before "10". Sorted as plain text, "10" would print first.
    auto q = pagamento::Consulta(
        "Q_ChequesTransacao",
        "SELECT /*PRG# 3740*/ M.SEQUENCIAL_MOVIMENTO, M.DOCUMENTO, COUNT(*) OVER () QUANTIDADE\n"
        "  FROM KORVA_FIN.MOVIMENTO_BANCARIO M\n"
        // a line split over two cheques stays in its transaction: every cheque is here
        " WHERE M.SEQUENCIAL_MOVIMENTO IN (\n"
        "       SELECT E.SEQUENCIAL_MOVIMENTO_BANCARIO FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E\n"
        "        WHERE E.ID_TRANSACAO_PAGAMENTO = :id)\n"
        " ORDER BY LPAD(M.DOCUMENTO, 12, '0')");
    q->ParamByName("id").SetAsFloat(t.seqTransacaoPag);
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string documento = q->FieldByName("DOCUMENTO").AsString();
        // A false result and an exception end in the same message, the exception adding its text.
        // The payment is already committed, so printing just stops at the first cheque that fails.
        bool impresso = false;
        std::string erro;
        try {
            impresso = t.Impressao_Cheque(q->FieldByName("SEQUENCIAL_MOVIMENTO").AsFloat());
        } catch (const rtl::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            erro = std::string("\r") + e.what();
        }
        if (!impresso) {
            ui::MessageDlg("O cheque nº " + documento + " não foi impresso." + erro +
                               "\rO pagamento está gravado: imprima o cheque novamente por \"Trocar\".",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            return;
        }
        // The question stands between two cheques, not after the last: three cheques bring two
        // questions. Cancelling leaves the remaining ones unprinted.
        if (q->RecNo() < q->RecordCount() &&
            ui::MessageBox("Cheque n°" + documento + " impresso!\rPressione \"OK\" para imprimir o próximo ou "
                           "\"Cancelar\" para interromper a impressão.",
                           "", ui::MB_OKCANCEL | ui::MB_ICONINFORMATION) == ui::IDCANCEL)
            return;
    }
}

void TF_Pagamento_Titulo_Novo_Baixa::ImprimeRecibosPagamento() { Tela().ImprimeRecibosPagamento(); }

// --------------------------------------------------------------- Cancel

void TF_Pagamento_Titulo_Novo_Baixa::B_CancelaClick(ui::TObject* Sender) {
    // Set first so that a close raised by the inherited handler does not lead FormClose into
    // cancelling a second time. After that the local changes are dropped, the key is found, and
    // only then is the server told.
    fechado_ = true;
    TF_Pagamento_Titulo_Novo& t = Tela();
    TFilter::B_CancelaClick(Sender);
    db::TQuery& tr = Transacao();
    Linhas().CancelUpdates();
    if (tr.State() == db::dsEdit || tr.State() == db::dsInsert) tr.Cancel();
    // Read after the edit is cancelled. If the header query is closed or empty, the number kept by
    // the payment screen is used, so the server's transaction can still be cancelled.
    const rtl::Variant id = tr.Active() && !tr.IsEmpty() ? tr.FieldByName("ID_TRANSACAO_PAGAMENTO").Value()
                                                         : rtl::Variant(t.seqTransacaoPag);
    CancelaComprovanteRetencao(id);
    // One block with one COMMIT, so the cancelling calls take effect together. A split payment
    // adds the cheque and offset routines in front; the last call is in the block in either case,
    // for advances or for the plain payment. The :id name repeats but is set once.
    std::string bloco = "BEGIN ";
    if (grpCheques->Visible())
        bloco += "KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.CANCELA_TRANSACAO_PAGAMENTO_CH(:id); "
                 "KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.CANCELA_TRANSACAO_PAG_COMP(:id); ";
    bloco += gbAdiantamentos->Visible() ? "KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.CANCELA_TRANSACAO_PAGTO_ADTO(:id); "
                                        : "KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.CANCELA_TRANSACAO_PAGAMENTO(:id); ";
    db::TQuery c("Q_CancelaTransacao");
    c.SetDatabaseName("Data_Base");
    c.SQL().SetText(bloco + "COMMIT; END;");
    c.ParamByName("id").SetValue(id);
    c.ExecSQL();
    existe_retencao = 0;
}

// ------------------------------------------------------------ hand-over

void AbreDialogoPagamentoPadrao(TF_Pagamento_Titulo_Novo& Tela, const TEntregaPagamento& Entrega) {
    // The constructor has already run FormCreate with the total at 0,00, so both captions are set
    // again here. That and the operation must come before ShowModal, because FormShow reads the
    // operation to lock fields and copies the total into the cheque value. The dialog is owned for
    // the length of this call.
    auto dialogo = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Baixa>("F_Pagamento_Titulo_Novo_Baixa");
    F_Pagamento_Titulo_Novo_Baixa = dialogo.get();
    dialogo->Label9->SetCaption(Entrega.Label9);
    dialogo->lblLiquidoValor->SetCaption(Entrega.Label9);
    dialogo->operacao = Entrega.operacao;
    (void)Tela;
    dialogo->ShowModal();
}

// ------------------------------------------------------------ own cheques

void TF_Pagamento_Titulo_Novo_Baixa::VerificaValorCheques() {
    // Compares the cheque value with the total in cents. A total of 1.000,00 with cheques of
    // 400,00 shows the list and splits it. An equal value means a single cheque and hides the
    // list. A larger one only brings a message, leaving the list as it was.
    db::TQuery& tr = Transacao();
    if (CbDtVencimento->Checked() && tr.FieldByName("DATA_VENCIMENTO").IsNull()) {
        ui::MessageDlg("Atenção! Informe a Data de vencimento do Cheque pré!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        return;
    }
    colVencimentoCheque_->Visible = CbDtVencimento->Checked();
    const int64_t total = rtl::AmountToCents(ValorRotulo(Label9->Caption()));
    const int64_t valor = rtl::AmountToCents(ValorRotulo(EdtValor->Text()));
    // the split divides by the value: nothing of it runs on a value of 0 or less
    if (valor <= 0) {
        ui::MessageDlg("Atenção! Informe o valor do cheque!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (EdtValor->CanFocus()) EdtValor->SetFocus();
        return;
    }
    if (total > valor) {
        grpCheques->SetVisible(true);
        GeraChequesRateio();
    } else if (total != valor) {
        ui::MessageDlg("O valor do(s) cheque(s) é maior que o total do(s) título(s), favor verificar!",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (EdtValor->CanFocus()) EdtValor->SetFocus();
    } else {
        grpCheques->SetVisible(false);
    }
}

// Rewrites the whole cheque table from the total and the value of one cheque. It divides by that
// value without testing it, so callers must make sure it is above zero, as VerificaValorCheques
// does.
void TF_Pagamento_Titulo_Novo_Baixa::GeraChequesRateio() {
    db::TQuery& tr = Transacao();
    // in cents: every cheque worth the value, the last one the remainder
    const int64_t valor = rtl::AmountToCents(ValorRotulo(EdtValor->Text()));
    const int64_t total = rtl::AmountToCents(ValorRotulo(Label9->Caption()));
    // For 1.000,00 in cheques of 300,00: 100000 % 30000 is 10000, so there are 3 + 1 = 4 cheques,
    // three of 300,00 and one of 100,00. For 900,00 the remainder is 0, giving 3 cheques, the last
    // at the full 300,00.
    const int64_t resto = total % valor;
    const int64_t quantidade = total / valor + (resto != 0 ? 1 : 0);
    const int64_t ultima = resto == 0 ? valor : resto;
    lblQtdCheques->SetCaption(std::to_string(quantidade));

    db::TQuery& q = *Q_Cheques;
    // The list is closed while its rows are deleted and inserted by other queries, and opened at
    // the end to show the new ones. Dates or names edited in the grid before this are lost.
    q.Close();
    auto apaga = pagamento::Consulta("Q_DeleteCheques", "DELETE FROM KORVA_FIN.TEMP_PAG_CHEQUES");
    apaga->ExecSQL();
    const std::string documento = tr.FieldByName("DOCUMENTO").AsString();
    // Zero here means that the document cannot be counted up, in which case each cheque gets the
    // text as typed.
    int64_t n = 0;
    try {
        n = std::stoll(rtl::Trim(documento));
        // stoll stops at the first character that is not a digit, so "12A" would pass as 12.
        // Writing the number back and comparing rejects it, and also "0012", whose zeros would be
        // lost. Text with no number, or one too large, throws and ends at 0 as well.
        if (std::to_string(n) != rtl::Trim(documento)) n = 0;
    } catch (const std::exception&) {
        n = 0;
    }
    auto insere = pagamento::Consulta(
        "Q_insereCheques",
        "INSERT INTO KORVA_FIN.TEMP_PAG_CHEQUES (ID_TEMP_PAG_CHEQUES, VALOR, DOCUMENTO, NOMINAL, DATA_VENCIMENTO) "
        "VALUES (:ID_TEMP_PAG_CHEQUES, :VALOR, :DOCUMENTO, :NOMINAL, :DATA_VENCIMENTO)");
    // Counts down, with k as the row's key, so key 1 is inserted last and gets the remainder and
    // the highest number. Four cheques from document 100 give keys 4, 3, 2 and 1 the documents
    // 100, 101, 102 and 103. The grid sorts by key, so the remainder appears first.
    for (int64_t k = quantidade; k >= 1; --k) {
        insere->ParamByName("ID_TEMP_PAG_CHEQUES").SetAsInteger(static_cast<int>(k));
        insere->ParamByName("VALOR").SetAsFloat(static_cast<double>(k == 1 ? ultima : valor) / 100.0);
        insere->ParamByName("NOMINAL").SetAsString(dbNominal->Text());
        // The pre-dated cheques all start with the due date of the header; the grid allows
        // changing them one by one afterwards.
        if (CbDtVencimento->Checked())
            insere->ParamByName("DATA_VENCIMENTO").SetValue(tr.FieldByName("DATA_VENCIMENTO").Value());
        else
            insere->ParamByName("DATA_VENCIMENTO").SetValue(rtl::Variant::Null());
        if (n != 0)
            insere->ParamByName("DOCUMENTO").SetAsString(std::to_string(n++));
        else
            insere->ParamByName("DOCUMENTO").SetAsString(documento);
        insere->ExecSQL();
    }
    q.Open();
}

bool TF_Pagamento_Titulo_Novo_Baixa::ValidaCheques() {
    db::TQuery& q = *Q_Cheques;
    // A row still being edited is posted first, so that AfterPost writes it to the table. The sum
    // below reads the table through another query and would miss the change.
    if (q.State() == db::dsEdit || q.State() == db::dsInsert) q.Post();
    auto soma = pagamento::Consulta("Q_SomaCheques",
                                    "SELECT NVL(SUM(VALOR), 0) VALOR_TOTAL_CHEQUES, "
                                    "SUM(CASE WHEN DATA_VENCIMENTO IS NULL THEN 1 ELSE 0 END) SEM_DATA "
                                    "FROM KORVA_FIN.TEMP_PAG_CHEQUES");
    soma->Open();
    const double total = Num(soma->FieldByName("VALOR_TOTAL_CHEQUES"));
    // Compared in cents, so representation errors in the sum do not refuse a correct list. Amounts
    // may be moved between cheques in the grid as long as the sum stays at the total.
    if (rtl::AmountToCents(total) != rtl::AmountToCents(ValorRotulo(Label9->Caption()))) {
        ui::MessageDlg("A somatória dos Cheques " + rtl::FormatFloat(kFormato, total) +
                           " deve ser igual ao valor total do Pagamento " + Label9->Caption() +
                           " . Por Favor verifique!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        return false;
    }
    // SEM_DATA counts the cheques without a due date. They matter only with the pre-dated tick on;
    // without it the dates are left null on purpose by the split.
    if (CbDtVencimento->Checked() && Num(soma->FieldByName("SEM_DATA")) > 0) {
        ui::MessageDlg("Atenção! Data de vencimento do Cheque Pré não informada!", ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
        return false;
    }
    return true;
}
