/*
 * Keeps the list of exchange-contract movements and decides which changes to them may be saved.
 * The constructor binds one query and its insert, update and delete statements to MainTable, and
 * hooks the rules on that dataset's events. The grid shows the rows read-only, while the detail
 * form edits the same current row, so a save made there passes through MainTableBeforePost here.
 * Those rules call back into the detail form for the balances and for the liquidation date it
 * noted. Restrictions and period are query parameters that take effect when Abre reopens the
 * dataset.
 */
#include "exportorders/invoices/U_MovimentoContratoCambio.h"

#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/invoices/U_MovimentoContratoCambioDetalhe.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Shows the message and then raises the silent abort, so control does not come back to the caller.
// Inside a BeforePost or BeforeDelete handler this is what stops the write. The callers rely on
// it: they have no return or else after a refusal, and two refusals may stand one after the other.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtError) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Null and empty text both count as not filled in, because a cleared edit may leave either in the
// field.
bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().empty(); }

// The movements of a company (0: all) linked in a period, with their invoice,
// order, contract and liquidation. The invoice and movement restrictions are
// optional bound parameters.
constexpr const char* SqlMovimentos =
    "SELECT /*PROG# 7548*/ M.ID_MOVIMENTO_CONTRATO_CAMBIO, M.ID_CONTRATO_CAMBIO, M.ID_INVOICE, M.CODIGO_EMPRESA,\n"
    "       M.DATA_CRIACAO, M.USUARIO_CRIACAO, M.DATA_MOVIMENTO, M.VALOR, M.ADIANTAMENTO, M.OBSERVACAO,\n"
    "       M.DATA_LIQUIDACAO, M.SEQUENCIAL_NOTA_SAIDA, I.NUMERO_INVOICE, IND.CIFRA,\n"
    "       DECODE(C.OPERACAO, 'P', 'Pronto', 'C', 'ACC', 'E', 'ACE') || ' - ' || C.NUMERO_CONTRATO NUMERO_CONTRATO,\n"
    "       O.NUMERO_REFERENCIA_FRIGORIFICO ORDEM_VENDA, C.MOEDA CODIGO_INDICE,\n"
    "       NVL(M.TAXA_CONVERSAO, CASE WHEN M.DATA_LIQUIDACAO IS NOT NULL\n"
    "                                  THEN KORVA_FIN.VALOR_INDICE(C.MOEDA, M.DATA_LIQUIDACAO) END) TAXA_CONVERSAO,\n"
    "       NS.NOTA_SAIDA,\n"
    "       CASE WHEN NS.SEQUENCIAL_NOTA_SAIDA IS NULL THEN NULL\n"
    "            ELSE 'NF: ' || NS.NOTA_SAIDA || ' Serie: ' || NS.SERIE || ' Valor: ' || INS.CIFRA || ' ' ||\n"
    "                 TO_CHAR(NS.VALOR_TOTAL, 'fm9G999G999G999D99') END DESC_NOTA_SAIDA,\n"
    "       '(' || O.CODIGO_EMPRESA || ') ' || E.RAZAO_SOCIAL EMPRESA_INVOICE_ORDEM, O.CODIGO_EMPRESA CODIGO_EMPRESA_INVOICE\n"
    "  FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO M\n"
    "  JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = M.ID_INVOICE\n"
    "  JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
    "  JOIN KORVA_FIN.CONTRATO_CAMBIO C ON C.ID_CONTRATO_CAMBIO = M.ID_CONTRATO_CAMBIO\n"
    "  LEFT JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = C.MOEDA\n"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = M.SEQUENCIAL_NOTA_SAIDA\n"
    "  LEFT JOIN KORVA_FIN.INDICE INS ON INS.CODIGO_INDICE = NS.CODIGO_INDICE\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
    " WHERE (:CODIGO_EMPRESA = 0 OR M.CODIGO_EMPRESA = :CODIGO_EMPRESA)\n"
    "   AND NVL(M.DATA_MOVIMENTO, TRUNC(M.DATA_CRIACAO)) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
    "   AND (:ID_INVOICE IS NULL OR M.ID_INVOICE = :ID_INVOICE)\n"
    "   AND (:ID_MOVIMENTO IS NULL OR M.ID_MOVIMENTO_CONTRATO_CAMBIO = :ID_MOVIMENTO)\n"
    " ORDER BY M.DATA_MOVIMENTO, M.ID_MOVIMENTO_CONTRATO_CAMBIO";

}  // namespace

// The checks run in order and the first that fails gives the message. A null balance counts as
// none, the same as zero or less. The invoice balance is tested for being positive, while the
// value is compared with the contract balance, in cents rather than as raw doubles. With a
// contract balance of 1500.25, a value of 1500.25 passes because equal amounts are not less, and
// 1500.26 is refused.
void VerificaSaldosVinculo(const rtl::Variant& SaldoFinanceiro, const rtl::Variant& SaldoContrato, double Valor) {
    if (SaldoFinanceiro.IsNullOrEmpty() || SaldoFinanceiro.AsFloat() <= 0)
        Recusa("A Invoice não possui saldo a ser vinculado.");
    if (SaldoContrato.IsNullOrEmpty() || SaldoContrato.AsFloat() <= 0)
        Recusa("O Contrato Câmbio não possui saldo a ser vinculado.");
    if (rtl::AmountToCents(SaldoContrato.AsFloat()) < rtl::AmountToCents(Valor))
        Recusa("O  valor vinculado (" + rtl::FloatToStr(Valor) + ")ultrapassa o Saldo disponível do Contrato (" +
               rtl::FloatToStr(SaldoContrato.AsFloat()) + ").");
}

// Null, empty, zero and negative values get the same refusal, so the 0 that MainTableAfterInsert
// puts in a new movement cannot be saved unchanged.
void VerificaValorVinculo(const rtl::Variant& Valor) {
    if (Valor.IsNullOrEmpty() || Valor.AsFloat() <= 0) Recusa("Informe o Valor Maior que 0.");
}

// Both callers wrap this text as a subquery and bind ID_INVOICE once by name for its two uses, so
// the column names are part of the contract with them. UNION drops identical rows, but
// ID_CONTAINER is among the columns: one output invoice reached through two containers stays as
// two rows. The search in the detail form joins on that column.
const char* const SQL_NOTAS_SAIDA_INVOICE =
    "SELECT NS.NOTA_SAIDA, NS.SERIE, NS.DATA_EMISSAO, NS.VALOR_TOTAL, NS.SEQUENCIAL_NOTA_SAIDA, IND.CIFRA,\n"
    "       NS.SEQUENCIAL_PEDIDO, CT.ID_CONTAINER\n"
    "  FROM KORVA_VEN.CONTAINER CT\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = CT.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = NS.CODIGO_INDICE\n"
    " WHERE CT.ID_INVOICE = :ID_INVOICE\n"
    "UNION\n"
    "SELECT NS.NOTA_SAIDA, NS.SERIE, NS.DATA_EMISSAO, NS.VALOR_TOTAL, NS.SEQUENCIAL_NOTA_SAIDA, IND.CIFRA,\n"
    "       NS.SEQUENCIAL_PEDIDO, CT.ID_CONTAINER\n"
    "  FROM KORVA_VEN.CONTAINER CT\n"
    "  JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.SEQUENCIAL_PEDIDO = CT.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORVA_VEN.BOLETIM_PEDIDO_REFATURADO R ON R.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO\n"
    "  LEFT JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = NS.CODIGO_INDICE\n"
    " WHERE CT.ID_INVOICE = :ID_INVOICE";

// Sets up the dataset first, then the company combo and the period, the grid, the buttons and last
// the detail form. That form receives this list by reference and binds its controls to the list's
// data source.
TF_MovimentoContratoCambio::TF_MovimentoContratoCambio() {
    SetCaption("Movimento de Contratos de Câmbio");
    MainTable->SQL().SetText(SqlMovimentos);
    // Null switches a restriction off, because the query tests each parameter for null before
    // comparing. They start out null here and change through RestringeInvoice and
    // RestringeMovimento.
    MainTable->ParamByName("ID_INVOICE").SetValue(Variant::Null());
    MainTable->ParamByName("ID_MOVIMENTO").SetValue(Variant::Null());
    // Just the columns of the movement table are written. The contract number, currency sign,
    // output invoice number and description come from joins and are there for display. The output
    // invoice is therefore stored by SEQUENCIAL_NOTA_SAIDA alone, which is why a typed number has
    // to be resolved before the post. The creation date and user come from the database session.
    UPD_MainTable->InsertSQL().SetText(
        "INSERT /*PROG# 7548*/ INTO KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO (ID_MOVIMENTO_CONTRATO_CAMBIO, ID_CONTRATO_CAMBIO,\n"
        "  ID_INVOICE, CODIGO_EMPRESA, DATA_MOVIMENTO, VALOR, ADIANTAMENTO, DATA_LIQUIDACAO, TAXA_CONVERSAO,\n"
        "  SEQUENCIAL_NOTA_SAIDA, DATA_CRIACAO, USUARIO_CRIACAO)\n"
        "VALUES (:ID_MOVIMENTO_CONTRATO_CAMBIO, :ID_CONTRATO_CAMBIO, :ID_INVOICE, :CODIGO_EMPRESA, :DATA_MOVIMENTO, :VALOR,\n"
        "  :ADIANTAMENTO, :DATA_LIQUIDACAO, :TAXA_CONVERSAO, :SEQUENCIAL_NOTA_SAIDA, SYSDATE, USER)");
    // The company is left out, so a movement stays with the company it was inserted for. The row
    // is found by the OLD_ value of its key, the one it had when it was read.
    UPD_MainTable->ModifySQL().SetText(
        "UPDATE /*PROG# 7548*/ KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO SET ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO,\n"
        "  ID_INVOICE = :ID_INVOICE, DATA_MOVIMENTO = :DATA_MOVIMENTO, VALOR = :VALOR, ADIANTAMENTO = :ADIANTAMENTO,\n"
        "  DATA_LIQUIDACAO = :DATA_LIQUIDACAO, TAXA_CONVERSAO = :TAXA_CONVERSAO, SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA\n"
        " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO");
    UPD_MainTable->DeleteSQL().SetText(
        "DELETE /*PROG# 7548*/ FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
        " WHERE ID_MOVIMENTO_CONTRATO_CAMBIO = :OLD_ID_MOVIMENTO_CONTRATO_CAMBIO");
    // The handler already installed is copied before being replaced and is called at the end of
    // the new one. Without that copy, whatever it does after an open would be lost.
    auto botoes = MainTable->AfterOpen;
    MainTable->AfterOpen = [botoes](db::TDataSet& d) {
        d.FieldByName("TAXA_CONVERSAO").SetDisplayFormat(",0.0000");
        d.FieldByName("VALOR").SetDisplayFormat("##,###,##0.00");
        if (botoes) botoes(d);
    };
    MainTable->AfterInsert = [this](db::TDataSet& d) { MainTableAfterInsert(d); };
    MainTable->BeforePost = [this](db::TDataSet& d) { MainTableBeforePost(d); };
    MainTable->BeforeDelete = [this](db::TDataSet& d) { MainTableBeforeDelete(d); };

    Q_Empresa = std::make_unique<db::TQuery>("Q_Empresa");
    Q_Empresa->SetDatabaseName("Data_Base");
    // ORDER BY 3 sorts by the label. The code is padded to two digits so that text order follows
    // number order: 5 becomes "05" and comes before "12", whereas a bare "5" would sort after it.
    Q_Empresa->SQL().SetText(
        "SELECT CODIGO_EMPRESA, UF, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
        "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
        " ORDER BY 3");
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    DBLookupComboBox1 = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "DBLookupComboBox1", this);
    DBLookupComboBox1->ListSource = DS_Empresa.get();
    DBLookupComboBox1->KeyField = "CODIGO_EMPRESA";
    DBLookupComboBox1->ListField = "RAZAO_SOCIAL";
    // Choosing a company reloads the list at once, and so does leaving the final date below. The
    // initial date has no such handler, so a change to it waits for one of those two or for the
    // search button.
    DBLookupComboBox1->OnCloseUp = [this](ui::TObject* s) { B_LocalizaClick(s); };
    edtDataInicial = &ui::CreateControl<ui::TDateEdit>(*this, "edtDataInicial", this);
    edtDataFinal = &ui::CreateControl<ui::TDateEdit>(*this, "edtDataFinal", this);
    edtDataFinal->OnExit = [this](ui::TObject* s) { B_LocalizaClick(s); };

    cxGrid1DBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "cxGrid1DBTableView1", this);
    ui::TcxGridDBTableView& g = *cxGrid1DBTableView1;
    // Rows are changed through the detail form, which a double click opens, and not in the cells.
    g.SetReadOnly(true);
    g.AddColumn("DATA_MOVIMENTO", "Data Movimento", 90);
    g.AddColumn("NUMERO_CONTRATO", "Contrato Cambio", 140);
    g.AddColumn("ORDEM_VENDA", "Ordem de Venda", 100);
    g.AddColumn("NUMERO_INVOICE", "Invoice", 90);
    g.AddColumn("CIFRA", "Moeda", 50);
    g.AddColumn("VALOR", "Valor", 100);
    g.ShowFooter = true;
    g.FooterSummaryItems = {{"VALOR", ui::TcxSummaryKind::skSum, ",0.00"}};
    g.OnDblClick = [this](ui::TObject* s) { B_AlteraClick(s); };
    g.SetDataSource(DS_MainTable.get());
    cxGridTV = cxGrid1DBTableView1;

    B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::TObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::TObject* s) { B_ExcluiClick(s); };
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };

    F_MovimentoContratoCambioDetalhe =
        &ui::Create<TF_MovimentoContratoCambioDetalhe>(*this, "F_MovimentoContratoCambioDetalhe", *this);
}

// DS_Empresa is a member and is destroyed right after this body, so the combo must let go of it
// first or it would be left pointing at a freed source. The grid is detached from its source for
// the same kind of reason.
TF_MovimentoContratoCambio::~TF_MovimentoContratoCambio() {
    cxGrid1DBTableView1->SetDataSource(nullptr);
    DBLookupComboBox1->ListSource = nullptr;
}

// No chosen row gives 0, which the movement query reads as every company. The same number is
// written into a new movement and limits the contracts the detail form accepts.
double TF_MovimentoContratoCambio::Empresa() const {
    const Variant v = DBLookupComboBox1->KeyValue();
    return v.IsNullOrEmpty() ? 0 : v.AsFloat();
}

// Closes the dataset and leaves it closed: the new restriction shows after the next Abre. It also
// stays in force for later reloads until it is set to null again.
void TF_MovimentoContratoCambio::RestringeInvoice(const rtl::Variant& IdInvoice) {
    MainTable->Close();
    MainTable->ParamByName("ID_INVOICE").SetValue(IdInvoice);
}

void TF_MovimentoContratoCambio::RestringeMovimento(const rtl::Variant& IdMovimento) {
    MainTable->Close();
    MainTable->ParamByName("ID_MOVIMENTO").SetValue(IdMovimento);
}

// The parameters are bound while the dataset is closed, as they are read when it opens. The times
// are cut from both limits and BETWEEN includes both ends, so a period from the 1st to the 10th
// holds the movements dated the 10th. A movement without a link date is placed by the day it was
// created.
void TF_MovimentoContratoCambio::Abre(double CodigoEmpresa, rtl::TDateTime Inicio, rtl::TDateTime Fim) {
    MainTable->Close();
    MainTable->ParamByName("CODIGO_EMPRESA").SetValue(Variant(CodigoEmpresa));
    MainTable->ParamByName("DATA_INICIAL").SetValue(Variant::FromDate(rtl::DateOf(Inicio)));
    MainTable->ParamByName("DATA_FINAL").SetValue(Variant::FromDate(rtl::DateOf(Fim)));
    MainTable->Open();
}

void TF_MovimentoContratoCambio::B_LocalizaClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_LocalizaClick(Sender);
    Abre(Empresa(), edtDataInicial->Date(), edtDataFinal->Date());
}

void TF_MovimentoContratoCambio::B_NovoClick(ui::TObject*) { F_MovimentoContratoCambioDetalhe->NovoRegistro(*MainTable); }

// The base handler runs first, and the empty test after it keeps the detail form from opening with
// no current row.
void TF_MovimentoContratoCambio::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_AlteraClick(Sender);
    if (MainTable->IsEmpty()) return;
    F_MovimentoContratoCambioDetalhe->AlteraRegistro(*MainTable);
}

void TF_MovimentoContratoCambio::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid5::B_ExcluiClick(Sender);
    if (MainTable->IsEmpty()) return;
    F_MovimentoContratoCambioDetalhe->ExcluiRegistro(*MainTable, true, 0);
}

// Exchanges the vertical positions of the contract and invoice rows, so the contract at 40 and its
// balance at 64 move to 88 and 112, and the invoice goes up to their places. It then locks the
// invoice, which the user is not to change in this layout. The swap is relative: a second call
// puts the rows back where they were, though the invoice stays locked.
void TF_MovimentoContratoCambio::InverterCamposInvoiceContratoCambio() {
    TF_MovimentoContratoCambioDetalhe& e = *F_MovimentoContratoCambioDetalhe;
    auto troca = [](ui::TControl* a, ui::TControl* b) {
        const int topo = a->Top();
        a->SetTop(b->Top());
        b->SetTop(topo);
    };
    troca(e.lblContrato, e.lblInvoice);
    troca(e.DBEdit1, e.DBEdit2);
    troca(e.SpeedButton1, e.SpeedButton2);
    troca(e.txtNumeroContrato, e.txtNumeroInvoice);
    troca(e.lblSaldoInvoice, e.lblSaldoContrato);
    troca(e.txtSaldoInvoice, e.txtSaldoContrato);
    e.DBEdit2->SetReadOnly(true);
    e.DBEdit2->SetColor(ui::clBtnFace);
    e.SpeedButton2->SetEnabled(false);
}

// Fills a new row before the user sees it. The key is taken now and not at the save, because the
// balance functions receive the movement's number while the row is still being edited. The value 0
// is the sign PreencheValor looks for when it proposes an amount.
void TF_MovimentoContratoCambio::MainTableAfterInsert(db::TDataSet& d) {
    d.FieldByName("ID_MOVIMENTO_CONTRATO_CAMBIO").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_MOVIMENTO_CONTRATO_CAMBIO"));
    d.FieldByName("CODIGO_EMPRESA").SetAsFloat(Empresa());
    d.FieldByName("DATA_MOVIMENTO").SetAsDateTime(rtl::DateOf(DataHoraServidor()));
    d.FieldByName("ADIANTAMENTO").SetAsInteger(0);
    d.FieldByName("VALOR").SetAsFloat(0);
    // When the list works for one invoice, the caller must have set vId_Invoice and
    // vAdiantamentoInvoice before the insert, since they are read here once.
    if (CadastroInvoice) {
        d.FieldByName("ID_INVOICE").SetAsFloat(vId_Invoice);
        d.FieldByName("ADIANTAMENTO").SetAsInteger(vAdiantamentoInvoice ? 1 : 0);
    }
}

// Searches by the number typed in the row, within the outputs of the row's invoice. The same
// number can occur more than once, in another series or container; the ordering makes the lowest
// SEQUENCIAL_NOTA_SAIDA the one taken. The row must be in insert or edit state, because a match
// writes to it.
bool TF_MovimentoContratoCambio::LocalizaNotaSaida(db::TDataSet& d) {
    db::TQuery q("Q_NotaSaida");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(std::string("SELECT * FROM (\n") + SQL_NOTAS_SAIDA_INVOICE +
                    "\n) WHERE NOTA_SAIDA = :NOTA_SAIDA ORDER BY SEQUENCIAL_NOTA_SAIDA");
    q.ParamByName("ID_INVOICE").SetValue(d.FieldByName("ID_INVOICE").AsVariant());
    q.ParamByName("NOTA_SAIDA").SetValue(d.FieldByName("NOTA_SAIDA").AsVariant());
    q.Open();
    if (q.IsEmpty()) return false;
    d.FieldByName("SEQUENCIAL_NOTA_SAIDA").SetValue(q.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsVariant());
    // Puts together the same parts as DESC_NOTA_SAIDA in the list's query, so the description can
    // be shown before the row is saved and read again.
    d.FieldByName("DESC_NOTA_SAIDA")
        .SetAsString("NF: " + q.FieldByName("NOTA_SAIDA").AsString() + " Serie: " + q.FieldByName("SERIE").AsString() +
                     " Valor: " + q.FieldByName("CIFRA").AsString() + " " + q.FieldByName("VALOR_TOTAL").AsString());
    return true;
}

// Each refusal raises out of the handler, so the record is written only when every step has passed
// and the user sees one message at a time. The output invoice comes last, as that step changes
// fields of the row.
void TF_MovimentoContratoCambio::MainTableBeforePost(db::TDataSet& d) {
    // 1. the contract of the movement's company
    {
        db::TQuery q("Q_Contrato");
        q.SetDatabaseName("Data_Base");
        // Number and company are matched together, so a contract of another company is not found.
        // A null number finds nothing either, since a comparison with null is not true in SQL.
        q.SQL().SetText(
            "SELECT /*PRG# 7548*/ ID_CONTRATO_CAMBIO FROM KORVA_FIN.CONTRATO_CAMBIO\n"
            " WHERE ID_CONTRATO_CAMBIO = :ID_CONTRATO_CAMBIO AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q.ParamByName("ID_CONTRATO_CAMBIO").SetValue(d.FieldByName("ID_CONTRATO_CAMBIO").AsVariant());
        q.ParamByName("CODIGO_EMPRESA").SetValue(d.FieldByName("CODIGO_EMPRESA").AsVariant());
        q.Open();
        if (q.IsEmpty()) {
            const db::TField& c = d.FieldByName("ID_CONTRATO_CAMBIO");
            // The empty result has two causes, told apart here: no contract given (null, zero or
            // less), or one that is not the company's. The second message is reached only when the
            // first refusal did not raise.
            if (c.IsNull() || c.AsFloat() <= 0) Recusa("Não Informado um Contrato de Câmbio, por favor verifique!");
            Recusa("Este Contrato de Câmbio não pertence à empresa selecionada! ");
        }
    }
    // 2. a liquidation needs a date not before the link and an output invoice
    if (!d.FieldByName("DATA_LIQUIDACAO").IsNull()) {
        // Days are compared without their times, so a link at 15:00 on the 10th accepts a
        // liquidation dated the 10th at midnight. A missing link date is passed over here and
        // refused in step 3.
        if (!d.FieldByName("DATA_MOVIMENTO").IsNull() &&
            rtl::DateOf(d.FieldByName("DATA_LIQUIDACAO").AsDateTime()) <
                rtl::DateOf(d.FieldByName("DATA_MOVIMENTO").AsDateTime()))
            Recusa("Operação não permitida!  A Data Liquidação deverá ser maior ou igual a Data de Movimento. Por favor "
                   "verifique!");
        if (Vazio(d.FieldByName("NOTA_SAIDA")))
            Recusa("Operação não permitida!  Para a Liquidação precisa ser Informado o Número da Nota Fiscal. Por favor "
                   "verifique!");
    }
    // 3. the link date
    if (d.FieldByName("DATA_MOVIMENTO").IsNull())
        Recusa("Operação não permitida!  A Data Vinculação tem que ser preenchida. Por favor verifique!");
    // 4. the balances, unless the movement was already liquidated when the editor took it
    TF_MovimentoContratoCambioDetalhe& e = *F_MovimentoContratoCambioDetalhe;
    // AbreTotal recomputes the balances from the row as it now stands, unsaved changes included,
    // instead of trusting those on the screen. While DesfazLiquidacao saves, the old date is still
    // noted, so undoing a liquidation does not depend on the balances.
    if (d.State() == db::dsInsert || e.oldDataLiquidacao == 0) {
        e.AbreTotal();
        // A null value goes in as 0 and cannot exceed the contract balance, which leaves its
        // refusal to step 5 with the proper message.
        VerificaSaldosVinculo(e.Q_Total->FieldByName("VALOR_SALDO_FINANCEIRO").AsVariant(),
                              e.Q_Total->FieldByName("VALOR_SALDO_CONTRATO").AsVariant(),
                              d.FieldByName("VALOR").IsNull() ? 0 : d.FieldByName("VALOR").AsFloat());
    }
    // 5. the value
    VerificaValorVinculo(d.FieldByName("VALOR").AsVariant());
    // 6. the output invoice must be one of the invoice's; an unknown number is
    // refused rather than saving a liquidation without its output invoice
    if (!Vazio(d.FieldByName("NOTA_SAIDA"))) {
        if (d.FieldByName("ID_INVOICE").IsNull())
            Recusa("Invoice Precisa ser Informada. Por favor verifique!", ui::TMsgDlgType::mtWarning);
        // The lookup runs at each save that has a number, so the stored SEQUENCIAL_NOTA_SAIDA is
        // found again for the current number and invoice, even if the invoice changed after the
        // number was typed.
        if (!LocalizaNotaSaida(d)) {
            // The three fields describe one output invoice and are cleared together. They are
            // cleared before the refusal because nothing after it runs.
            d.FieldByName("NOTA_SAIDA").Clear();
            d.FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
            d.FieldByName("DESC_NOTA_SAIDA").Clear();
            Recusa("Nota Fiscal não localizada. Por favor verifique.", ui::TMsgDlgType::mtWarning);
        }
    }
}

// A liquidated movement can be deleted only after its liquidation date has been removed, which
// DesfazLiquidacao in the detail form does.
void TF_MovimentoContratoCambio::MainTableBeforeDelete(db::TDataSet& d) {
    if (!d.FieldByName("DATA_LIQUIDACAO").IsNull())
        Recusa("Operação não permitida! O Movimento de Contratos de Câmbio já foi liquidado.");
}
