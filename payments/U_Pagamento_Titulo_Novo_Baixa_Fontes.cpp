// The payment dialog's other sources: the advances of kind "A", the
// settled-advance and supplier-credit alerts, and the offset against the
// supplier's open receivable titles (kind "CD", or proposed for the others).
#include <string>

#include "common/routines/U_RotinasGlobais.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Adiantamento.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Credito.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao.h"
#include "platform/rtl/Decimal.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using pagamento::Num;

// Captions written with this pattern are also compared as text in Q_Titulo_CompensacaoAfterOpen,
// so the label and the zero it is compared with must use the same pattern.
const char* const kFormato = "#,###,###,##0.00";

// Turns a displayed amount back into a number by dropping the thousands points: "1.234,56" is
// parsed as "1234,56". The caption must therefore use the comma for decimals, since "12.50" would
// come out as 1250. Text that is not a number counts as 0.
double ValorRotulo(const std::string& texto) {
    return rtl::StrToFloatDef(rtl::StringReplace(rtl::Trim(texto), ".", ""), 0);
}

// Two amounts as whole cents, an exact half to the even cent.
bool MesmosCentavos(double a, double b) { return rtl::FixedDecimalHalfEven(a, 2) == rtl::FixedDecimalHalfEven(b, 2); }

// Creates the grid under pai and its view under the grid, then links the two as a level. The grid
// goes out through g and the view is the result, so the caller can keep both pointers.
ui::TcxGridDBTableView& Grade(ui::TForm& f, ui::TWinControl* pai, const char* grade, const char* vista,
                              ui::TcxGrid*& g) {
    g = &ui::CreateControl<ui::TcxGrid>(f, grade, pai);
    auto& v = ui::CreateControl<ui::TcxGridDBTableView>(f, vista, g);
    g->Levels().Add(v);
    v.SetTabStop(true);
    return v;
}

}  // namespace

// Builds the dialogs, grids, queries and handlers of the three sources once. It opens none of the
// queries it creates; MostraFontes does that and uses these pointers unchecked, so this has to run
// first.
void TF_Pagamento_Titulo_Novo_Baixa::CriaFontes() {
    Adiantamento = &ui::Create<TF_Pagamento_Titulo_Novo_Baixa_Adiantamento>(*this,
                                                                            "F_Pagamento_Titulo_Novo_Baixa_Adiantamento");
    // Both names refer to the same dialog object, so a flag set through one is seen through the
    // other.
    F_Pagamento_Titulo_Novo_Baixa_Adiantamento = Adiantamento;
    Credito = &ui::Create<TF_Pagamento_Titulo_Novo_Baixa_Credito>(*this, "F_Pagamento_Titulo_Novo_Baixa_Credito");
    lbExistemAdiantamento->OnClick = [this](ui::TObject*) { lbExistemAdiantamentoClick(); };
    lbExistemCredito->OnClick = [this](ui::TObject*) { lbExistemCreditoClick(); };

    // ---- advances
    ui::TcxGridDBTableView& a = Grade(*this, gbAdiantamentos, "grdAdiantamentos", "grdAdiantamentosTV", grdAdiantamentos);
    grdAdiantamentosTV = &a;
    a.AddColumn("NUMERO_TITULO", "Título").ReadOnly = true;
    a.AddColumn("RAZAO_SOCIAL", "Razão Social").ReadOnly = true;
    // The one editable column of this grid. A change here passes through BeforePost, which limits
    // it, and AfterPost, which writes it to the temporary table.
    a.AddColumn("VALOR", "Valor");
    b_add_receber = &ui::CreateControl<ui::TSpeedButton>(*this, "b_add_receber", gbAdiantamentos);
    b_add_receber->SetCaption("Adicionar");
    b_add_receber->OnClick = [this](ui::TObject*) { b_add_receberClick(); };
    b_exclui_receber = &ui::CreateControl<ui::TSpeedButton>(*this, "b_exclui_receber", gbAdiantamentos);
    b_exclui_receber->SetCaption("Excluir");
    b_exclui_receber->OnClick = [this](ui::TObject*) { b_exclui_receberClick(); };
    // The subquery repeats the sum of the whole temporary table on each row, so the total can be
    // read from whichever row is current. It is computed when the query opens: after an edit or an
    // insert the query must be reopened before TOTAL_ADIANTAMENTO is read. The left joins keep an
    // advance listed even if its title or supplier is not found.
    Q_Adiantamentos = pagamento::Consulta(
        "Q_Adiantamentos",
        "SELECT /*PRG# 3740*/ A.ID_TEMP_PAG_ADIANTAMENTOS, A.VALOR, A.SEQUENCIAL_TITULO_PAGAR,\n"
        "       A.SEQUENCIAL_TITULO_ADIANTAMENTO, A.VALOR_ABERTO_ADIANTAMENTO, T.NUMERO_TITULO, F.RAZAO_SOCIAL,\n"
        "       (SELECT SUM(X.VALOR) FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS X) TOTAL_ADIANTAMENTO\n"
        "  FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS A\n"
        "  LEFT JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_ADIANTAMENTO\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        " ORDER BY A.ID_TEMP_PAG_ADIANTAMENTOS");
    // The query joins three tables, so edits are cached and sent through the explicit UPDATE
    // below, which changes just VALOR on the row with the old id.
    Q_Adiantamentos->SetCachedUpdates(true);
    UDP_Adiantamentos = std::make_unique<db::TUpdateSQL>("UDP_Adiantamentos");
    UDP_Adiantamentos->ModifySQL().SetText(
        "UPDATE KORVA_FIN.TEMP_PAG_ADIANTAMENTOS SET VALOR = :VALOR "
        "WHERE ID_TEMP_PAG_ADIANTAMENTOS = :OLD_ID_TEMP_PAG_ADIANTAMENTOS");
    Q_Adiantamentos->SetUpdateObject(UDP_Adiantamentos.get());
    Q_Adiantamentos->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "TOTAL_ADIANTAMENTO", "VALOR_ABERTO_ADIANTAMENTO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
    // an advance pays no more than it has open: the old value comes back, the post goes on
    Q_Adiantamentos->BeforePost = [](db::TDataSet& d) {
        db::TField& valor = d.FieldByName("VALOR");
        const double aberto = Num(d.FieldByName("VALOR_ABERTO_ADIANTAMENTO"));
        // Both sides are rounded to cents before comparing, so a floating-point tail is not taken
        // for an excess: with 100.00 open, 100.004 passes and 100.01 is turned back.
        if (std::stod(rtl::FixedDecimalHalfEven(Num(valor), 2)) > std::stod(rtl::FixedDecimalHalfEven(aberto, 2))) {
            ui::MessageDlg("ATENÇÃO! O Valor em aberto do Título de Adiantamento é de R$ " +
                               rtl::FormatFloat(kFormato, aberto) + "\r\n" +
                               "O Valor do pagamento não poderá exeder este valor. Por favor verifique.",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
            valor.SetValue(valor.OldValue());
        }
    };
    // ApplyUpdates sends the cached UPDATE and CommitUpdates then empties the cache, so the next
    // post does not send this row again. The cast holds because this handler is attached to a
    // TQuery.
    Q_Adiantamentos->AfterPost = [](db::TDataSet& d) {
        auto& q = static_cast<db::TQuery&>(d);
        q.ApplyUpdates();
        q.CommitUpdates();
    };
    DS_Adiantamentos = std::make_unique<db::TDataSource>(Q_Adiantamentos.get());
    a.SetDataSource(DS_Adiantamentos.get());

    // ---- offset
    ui::TcxGridDBTableView& c =
        Grade(*this, Pn_CompensacaoFinanceira, "grdCompensacao", "grdCompensacaoTV", grdCompensacao);
    grdCompensacaoTV = &c;
    // The rows come from a list of chosen titles, so they change through the two buttons below and
    // not by typing in the grid.
    c.SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {{"CODIGO_ESPECIE", "Espécie"},
                                                           {"SEQUENCIAL_TITULO_RECEBER", "Chave"},
                                                           {"NUMERO_TITULO", "Título"},
                                                           {"FAVORECIDO", "Cliente"},
                                                           {"VALOR_ABERTO", "Valor Aberto"}};
    for (auto [campo, titulo] : colunas) c.AddColumn(campo, titulo);
    btn_AdicionaCompensacao = &ui::CreateControl<ui::TSpeedButton>(*this, "btn_AdicionaCompensacao", Pn_CompensacaoFinanceira);
    btn_AdicionaCompensacao->SetCaption("Adicionar");
    btn_AdicionaCompensacao->OnClick = [this](ui::TObject*) { btn_AdicionaCompensacaoClick(); };
    btn_ExcluiCompensacao = &ui::CreateControl<ui::TSpeedButton>(*this, "btn_ExcluiCompensacao", Pn_CompensacaoFinanceira);
    btn_ExcluiCompensacao->SetCaption("Exclui");
    btn_ExcluiCompensacao->OnClick = [this](ui::TObject*) { btn_ExcluiCompensacaoClick(); };
    // The chosen receivable titles are the CLAUSULA_IN rows with key 7, and this query shows
    // whatever that list holds when it opens. Open values are taken as of SYSDATE, and the window
    // sum puts their total on each row.
    Q_Titulo_Compensacao = pagamento::Consulta(
        "Q_Titulo_Compensacao",
        "SELECT /*PRG# 3740*/ E.CODIGO_ESPECIE, T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"
        "       T.DATA_VENCIMENTO, SUBSTR(C.RAZAO_SOCIAL, 1, 40) FAVORECIDO,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE) VALOR_ABERTO,\n"
        "       SUM(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE)) OVER ()\n"
        "           TOTAL_COMPENSAR\n"
        "  FROM KORVA.CLAUSULA_IN K\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = K.NUMERO\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE K.CHAVE = 7\n"
        " ORDER BY T.DATA_VENCIMENTO");
    // Each opening recalculates the offset and net labels, which is why the code that changes the
    // key 7 list closes and reopens this query afterwards.
    Q_Titulo_Compensacao->AfterOpen = [this](db::TDataSet&) { Q_Titulo_CompensacaoAfterOpen(); };
    DS_Titulo_Compensacao = std::make_unique<db::TDataSource>(Q_Titulo_Compensacao.get());
    c.SetDataSource(DS_Titulo_Compensacao.get());
}

// Prepares the sources for the current payment lines and settlement type. It returns false in one
// case: the user accepted the offset but the titles differ in supplier, company or currency, and
// the dialog has then already been cancelled.
bool TF_Pagamento_Titulo_Novo_Baixa::MostraFontes() {
    TF_Pagamento_Titulo_Novo& t = Tela();
    db::TQuery& l = Linhas();
    // the titles being paid: their suppliers' alerts read them
    auto limpa = pagamento::Consulta("Q_LimpaTempPagamento", "DELETE FROM KORVA_FIN.TEMP_PAGAMENTO");
    limpa->ExecSQL();
    auto insere = pagamento::Consulta(
        "Q_InsereTempPagamento",
        "INSERT INTO KORVA_FIN.TEMP_PAGAMENTO (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR) "
        "SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :t");
    // The supplier code is taken from TITULO_PAGAR by the title's key, not from the payment line.
    // A title that is not found there adds no row.
    for (l.First(); !l.Eof(); l.Next()) {
        insere->ParamByName("t").SetAsFloat(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
        insere->ExecSQL();
    }
    l.First();
    // settled advances (when the settlement type asks) and credits
    if (Tipo() != "A") {
        // A blank or non-numeric settlement type is looked up as -1 instead of raising a
        // conversion error.
        const double codigo = rtl::StrToFloatDef(rtl::Trim(t.Edit2->Text()), -1);
        if (pagamento::Inteiro(BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "EXIBIR_ALERTA_ADIANTAMENTO", "CODIGO_TIPO_BAIXA",
                                               "", rtl::Variant(codigo))) == 1) {
            // One dialog serves two purposes: false for the settled-advance alert, true when
            // b_add_receberClick uses it to pick an advance. The flag is set again before each use
            // because the other use may have changed it.
            Adiantamento->CompensacaoDeAdiantamentos = false;
            Adiantamento->Q_Titulo->Close();
            Adiantamento->Q_Titulo->Open();
            PanelAdiantamento->SetVisible(!Adiantamento->Q_Titulo->IsEmpty());
        }
    }
    Credito->Q_Credito->Close();
    Credito->Q_Credito->Open();
    PanelCredito->SetVisible(!Credito->Q_Credito->IsEmpty());
    // advances
    if (Tipo() == "A") {
        gbAdiantamentos->SetVisible(true);
        // Numbering restarts with each showing. b_add_receberClick increments before inserting, so
        // the first advance gets id 1 and id 0 is not handed out.
        idPagamentoAdiantamento = 0;
        Q_Adiantamentos->Close();
        Q_Adiantamentos->Open();
        ConfiguraTelaAdiantamento();
    }
    // the offset
    TotalCompensacao = 0;
    // Visibility doubles as the switch for the offset: ExecutaCompensacao does nothing while this
    // panel is hidden. It starts hidden so that a choice from an earlier showing does not carry
    // over.
    Pn_CompensacaoFinanceira->SetVisible(false);
    // For this kind the offset is the payment itself, so the panel opens without asking. Opening
    // the query also sets B_OK, through Q_Titulo_CompensacaoAfterOpen.
    if (Tipo() == "CD") {
        Pn_CompensacaoFinanceira->SetBounds(0, 265, 950, 278);
        Pn_CompensacaoFinanceira->SetVisible(true);
        Q_Titulo_Compensacao->Close();
        Q_Titulo_Compensacao->Open();
        return true;
    }
    // The view stays disabled while the loop moves through the lines, and is enabled again before
    // any of the returns that follow.
    View_Titulos->SetEnabled(false);
    std::string pergunta;
    // Adds up the unsettled receivable titles of the customer whose ID_ENTIDADE equals the line's
    // CODIGO. Titles with nothing open are left out, and NVL gives 0 when there are none.
    auto receber = pagamento::Consulta(
        "Q_ReceberFornecedor",
        "SELECT NVL(SUM(A.VALOR_ABERTO), 0) TOTAL FROM (SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO("
        "T.SEQUENCIAL_TITULO_RECEBER, SYSDATE) VALOR_ABERTO FROM KORVA_FIN.TITULO_RECEBER T "
        "JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE C.ID_ENTIDADE = :codigo "
        "AND T.DATA_BAIXA IS NULL) A WHERE A.VALOR_ABERTO > 0");
    // Stops at the first line that yields a question, so with several suppliers the message names
    // just the first one found. Lines whose company does not have the offset parameter set to 1
    // are skipped.
    for (l.First(); !l.Eof() && pergunta.empty(); l.Next()) {
        if (pagamento::Inteiro(BuscaValorCampo("KORVA_FIN.PARAMETROS", "UTILIZA_COMPENSACAO_FINANCEIRA", "CODIGO_EMPRESA",
                                               "", l.FieldByName("CODIGO_EMPRESA").Value())) != 1)
            continue;
        receber->Close();
        receber->ParamByName("codigo").SetAsFloat(l.FieldByName("CODIGO").AsFloat());
        receber->Open();
        if (Num(receber->FieldByName("TOTAL")) > 0)
            pergunta = "Identificamos que o Fornecedor " + l.FieldByName("CODIGO").AsString() + " - " +
                       l.FieldByName("DESCRICAO_TITULO").AsString() +
                       " possui Títulos a Receber abertos. Deseja compensá-los?";
    }
    l.First();
    View_Titulos->SetEnabled(true);
    if (pergunta.empty()) return true;
    if (ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
        // Without an offset nothing is deducted, so the net label repeats the total in Label9.
        lblLiquidoValor->SetCaption(Label9->Caption());
        return true;
    }
    std::string aviso;
    // Tested after the user says yes, because titles of different suppliers, companies or
    // currencies matter here just for the offset; a payment that declines it goes on without this
    // test.
    if (!MesmoFornecedorEmpresaMoeda(aviso)) {
        ui::MessageDlg(aviso, ui::TMsgDlgType::mtWarning, ui::mbOK);
        B_CancelaClick(nullptr);
        return false;
    }
    Pn_CompensacaoFinanceira->SetBounds(349, 265, 600, 245);
    Pn_CompensacaoFinanceira->SetVisible(true);
    if (EscolheTitulosCompensacao(false)) {
        Q_Titulo_Compensacao->Close();
        Q_Titulo_Compensacao->Open();
    } else {
        // Hiding the panel again switches the offset off when no title was chosen.
        Pn_CompensacaoFinanceira->SetVisible(false);
    }
    return true;
}

// Lays the screen out for payment by advances: the document, date, payee, cheque and receipt
// controls give way to the advances box.
void TF_Pagamento_Titulo_Novo_Baixa::ConfiguraTelaAdiantamento() {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{dbDocumento, dbdDataBaixa, dbNominal, PanelChequePre,
                                                                PanelRecibo, pnlQtdeValorCheque})
        c->SetVisible(false);
    gbAdiantamentos->SetBounds(0, 112, 892, 140);
    // The two exit handlers are run by hand, without a sender, as if the user had just left those
    // fields.
    dbHistBancExit(nullptr);
    dbEspMovExit(nullptr);
}

void TF_Pagamento_Titulo_Novo_Baixa::b_add_receberClick() {
    db::TQuery& a = *Q_Adiantamentos;
    // Reopened so that TOTAL_ADIANTAMENTO includes values edited since the last opening.
    a.Close();
    a.Open();
    // What the advances still have to cover: with titles of 1,000.00 net and 300.00 already
    // listed, 700.00 remains. An empty list has no row to read the total from, so it counts as 0.
    const double restante =
        TotalLiquidoTitulos() - (a.IsEmpty() ? 0.0 : Num(a.FieldByName("TOTAL_ADIANTAMENTO")));
    if (Tipo() != "A") return;
    db::TQuery& l = Linhas();
    db::TQuery& q = *Adiantamento->Q_TitulosAdiantamento;
    q.Close();
    // The advances offered are filtered by the company and supplier CGC of the current payment
    // line.
    q.ParamByName("CODIGO_EMPRESA").SetValue(l.FieldByName("CODIGO_EMPRESA").Value());
    q.ParamByName("CGC_FORNECEDOR").SetValue(l.FieldByName("CGC_FORNECEDOR").Value());
    q.Open();
    Adiantamento->CompensacaoDeAdiantamentos = true;
    if (Adiantamento->ShowModal() != ui::mrOk) return;
    // The dialog leaves its query on the chosen row, so the open value and the title key are read
    // from there after the OK.
    const double aberto = Num(q.FieldByName("VALOR_ABERTO"));
    ++idPagamentoAdiantamento;
    auto insere = pagamento::Consulta(
        "Q_InsereAdiantamento",
        "INSERT INTO KORVA_FIN.TEMP_PAG_ADIANTAMENTOS (ID_TEMP_PAG_ADIANTAMENTOS, VALOR, SEQUENCIAL_TITULO_PAGAR, "
        "SEQUENCIAL_TITULO_ADIANTAMENTO, VALOR_ABERTO_ADIANTAMENTO) VALUES (:id, :valor, :titulo, :adiantamento, "
        ":aberto)");
    insere->ParamByName("id").SetAsInteger(idPagamentoAdiantamento);
    // Proposes the smaller of the two amounts: with 700.00 remaining, an advance with 900.00 open
    // enters as 700.00 and one with 500.00 open enters as 500.00.
    insere->ParamByName("valor").SetAsFloat(aberto <= restante ? aberto : restante);
    insere->ParamByName("titulo").SetValue(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    insere->ParamByName("adiantamento").SetValue(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // Stored with the row because BeforePost checks later edits against this copy and does not ask
    // the database again.
    insere->ParamByName("aberto").SetAsFloat(aberto);
    insere->ExecSQL();
    a.Close();
    a.Open();
}

void TF_Pagamento_Titulo_Novo_Baixa::b_exclui_receberClick() {
    db::TQuery& a = *Q_Adiantamentos;
    if (!a.Active() || a.IsEmpty())
        pagamento::Aviso("ATENÇÃO! Não existem adiantamentos lançados!", ui::TMsgDlgType::mtError);
    // Both parameters receive the current row's id. The second condition would empty the whole
    // table for id 0; the ids given by b_add_receberClick start at 1, so for those one row goes.
    auto apaga = pagamento::Consulta("Q_DeleteAdiantamentos",
                                     "DELETE FROM KORVA_FIN.TEMP_PAG_ADIANTAMENTOS WHERE ID_TEMP_PAG_ADIANTAMENTOS = :id "
                                     "OR :id2 = 0");
    apaga->ParamByName("id").SetValue(a.FieldByName("ID_TEMP_PAG_ADIANTAMENTOS").Value());
    apaga->ParamByName("id2").SetValue(a.FieldByName("ID_TEMP_PAG_ADIANTAMENTOS").Value());
    apaga->ExecSQL();
    a.Close();
    a.Open();
}

void TF_Pagamento_Titulo_Novo_Baixa::lbExistemAdiantamentoClick() {
    if (!PanelAdiantamento->Visible()) return;
    Adiantamento->CompensacaoDeAdiantamentos = false;
    Adiantamento->ShowModal();
}

void TF_Pagamento_Titulo_Novo_Baixa::lbExistemCreditoClick() {
    if (PanelCredito->Visible()) Credito->ShowModal();
}

// Checks that the advances cover the titles exactly. A pending edit is posted first, which runs
// the limit check and writes the value, and the reopening then brings a total that includes it.
bool TF_Pagamento_Titulo_Novo_Baixa::ValidaAdiantamentos() {
    db::TQuery& a = *Q_Adiantamentos;
    if (a.State() == db::dsEdit || a.State() == db::dsInsert) a.Post();
    a.Close();
    a.Open();
    const double total = a.IsEmpty() ? 0.0 : Num(a.FieldByName("TOTAL_ADIANTAMENTO"));
    // Compared as whole cents, so 700.00 plus 300.00 matches titles of 1,000.00 whatever the
    // floating-point remainder. With no advances listed the total is 0.00.
    if (!MesmosCentavos(total, TotalLiquidoTitulos())) {
        ui::MessageDlg("ATENÇÃO! O Valor Total dos Adiantamentos é diferente do Valor Total dos Títulos. Por favor "
                       "verifique.",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        return false;
    }
    return true;
}

// Returns the amount to offset and shows it in lblTotalCompValor. The open values are summed from
// the key 7 list in the database, not from the rows on screen, and the limit is read back from the
// caption of Label9, which must be filled beforehand.
double TF_Pagamento_Titulo_Novo_Baixa::CalculaTotalCompensacao() {
    const double total = ValorRotulo(Label9->Caption());
    auto q = pagamento::Consulta("Q_TotalCompensacao",
                                 "SELECT NVL(SUM(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(NUMERO, SYSDATE)), 0) TOTAL "
                                 "FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7");
    q->Open();
    const double soma = Num(q->FieldByName("TOTAL"));
    // Limited to the payment's total: against 1,000.00, receivables of 400.00 offset 400.00 and
    // receivables of 1,300.00 offset 1,000.00. A sum of zero or less gives 0.
    const double r = soma > 0 ? (soma <= total ? soma : total) : 0.0;
    lblTotalCompValor->SetCaption(rtl::FormatFloat(kFormato, r));
    return r;
}

void TF_Pagamento_Titulo_Novo_Baixa::Q_Titulo_CompensacaoAfterOpen() {
    for (const char* c : {"VALOR_ABERTO", "TOTAL_COMPENSAR"})
        if (db::TField* f = Q_Titulo_Compensacao->FindField(c)) f->SetDisplayFormat("###,###,##0.00");
    const double liquido = TotalLiquidoTitulos();
    const double compensa = CalculaTotalCompensacao();
    // What is left to pay after the offset: 1,000.00 net less 400.00 leaves 600.00. It does not go
    // below zero.
    lblLiquidoValor->SetCaption(rtl::FormatFloat(kFormato, compensa >= liquido ? 0.0 : liquido - compensa));
    // A pure offset can be confirmed once nothing is left to pay. Comparing the formatted texts
    // makes a remainder under half a cent count as zero. For other kinds the button is left as it
    // was.
    if (Tipo() == "CD") B_OK->SetEnabled(lblLiquidoValor->Caption() == rtl::FormatFloat(kFormato, 0));
}

// Compares each line with the first one and stops at the first difference, testing supplier, then
// company, then currency. The caller must pass aviso empty: text already in it would skip the loop
// and give false. An empty list is accepted, and the cursor ends on the first line.
bool TF_Pagamento_Titulo_Novo_Baixa::MesmoFornecedorEmpresaMoeda(std::string& aviso) {
    db::TQuery& l = Linhas();
    if (l.IsEmpty()) return true;
    l.First();
    const rtl::Variant codigo = l.FieldByName("CODIGO").Value(), empresa = l.FieldByName("CODIGO_EMPRESA").Value(),
                       moeda = l.FieldByName("CODIGO_INDICE").Value();
    for (; !l.Eof() && aviso.empty(); l.Next()) {
        if (l.FieldByName("CODIGO").Value() != codigo)
            aviso = "Operação não permitida! Os Títulos selecionados não são do mesmo Fornecedor!";
        else if (l.FieldByName("CODIGO_EMPRESA").Value() != empresa)
            aviso = "Operação não permitida! Os Títulos selecionados não são da mesma Empresa!";
        else if (l.FieldByName("CODIGO_INDICE").Value() != moeda)
            aviso = "Operação não permitida! Os Títulos selecionados não são da mesma Moeda!";
    }
    l.First();
    return aviso.empty();
}

// Runs a new selection dialog and returns its InseriuCompensacao, also when there was nothing to
// show. MostraFontes passes false so that an empty list goes by silently; the add button passes
// true to tell the user.
bool TF_Pagamento_Titulo_Novo_Baixa::EscolheTitulosCompensacao(bool avisaSemTitulos) {
    db::TQuery& a = *Tela().Q_Titulo_Aberto;
    auto dialogo = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao>(
        "F_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao");
    db::TQuery& q = *dialogo->Q_Titulos;
    const bool comTitulo = a.Active() && !a.IsEmpty();
    // The filters come from the current row of Q_Titulo_Aberto, not from the payment lines, and
    // the supplier's code is passed as the customer code. Without a current row all three
    // parameters are 0.
    q.ParamByName("CODIGO_CLIENTE").SetValue(comTitulo ? a.FieldByName("CODIGO_FORNECEDOR").Value() : rtl::Variant(0));
    q.ParamByName("CODIGO_EMPRESA").SetValue(comTitulo ? a.FieldByName("CODIGO_EMPRESA").Value() : rtl::Variant(0));
    q.ParamByName("MOEDA").SetValue(comTitulo ? a.FieldByName("CODIGO_INDICE").Value() : rtl::Variant(0));
    q.Open();
    if (!q.IsEmpty())
        dialogo->ShowModal();
    else if (avisaSemTitulos)
        ui::MessageDlg("Não há títulos a receber desse fornecedor para realizar a compensação financeira!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
    return dialogo->InseriuCompensacao;
}

void TF_Pagamento_Titulo_Novo_Baixa::btn_AdicionaCompensacaoClick() {
    std::string aviso;
    if (!MesmoFornecedorEmpresaMoeda(aviso)) pagamento::Aviso(aviso, ui::TMsgDlgType::mtWarning);
    EscolheTitulosCompensacao(true);
    // Reopened whatever the dialog returned, so the grid, the labels and B_OK follow the key 7
    // list as it now stands.
    Q_Titulo_Compensacao->Close();
    Q_Titulo_Compensacao->Open();
}

void TF_Pagamento_Titulo_Novo_Baixa::btn_ExcluiCompensacaoClick() {
    db::TQuery& q = *Q_Titulo_Compensacao;
    if (!q.Active() || q.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    // Read before the loop moves the cursor, because the current row is the one to remove.
    const rtl::Variant atual = q.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
    // The list is rewritten instead of deleting one entry: the keys that stay are gathered first,
    // then key 7 is cleared and refilled. With 11, 12 and 13 listed and 12 current, 11 and 13 go
    // back.
    std::vector<rtl::Variant> ficam;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value() != atual)
            ficam.push_back(rtl::Variant(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
    LimpaClausulaIn(7);
    for (const rtl::Variant& v : ficam) InsereClausulaIn(7, v);
    q.Close();
    q.Open();
}

// Carries out the offset in the database when the panel is in use and there is something to
// offset; otherwise it returns without touching the lists.
void TF_Pagamento_Titulo_Novo_Baixa::ExecutaCompensacao() {
    if (!Pn_CompensacaoFinanceira->Visible()) return;
    // Calculated again because the open values are as of SYSDATE and may differ from those shown
    // when the query was opened.
    TotalCompensacao = CalculaTotalCompensacao();
    if (TotalCompensacao <= 0) return;
    db::TQuery& q = *Q_Titulo_Compensacao;
    std::vector<rtl::Variant> receber;
    // The keys are copied out before key 7 is cleared, and the list is then rebuilt from the rows
    // the user sees in the grid.
    for (q.First(); !q.Eof(); q.Next()) receber.push_back(rtl::Variant(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
    LimpaClausulaIn(7);
    for (const rtl::Variant& v : receber) InsereClausulaIn(7, v);
    db::TQuery& l = Linhas();
    // Key 10 takes the titles being paid, next to the receivables under key 7. The call below
    // carries no title keys, so both lists must be complete before it runs.
    LimpaClausulaIn(10);
    for (l.First(); !l.Eof(); l.Next()) InsereClausulaIn(10, rtl::Variant(l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat()));
    auto bloco = pagamento::Consulta("Q_EncontroContas",
                                     "BEGIN KORVA_FIN.PKG_TITULO_PAGAR.TituloPagarEncontroContas('I', "
                                     ":codigo_empresa_local); END;");
    bloco->ParamByName("codigo_empresa_local").SetValue(Tela().Q_Local->FieldByName("CODIGO_EMPRESA").Value());
    bloco->ExecSQL();
}
