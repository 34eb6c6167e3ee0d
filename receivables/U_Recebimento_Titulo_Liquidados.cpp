// The receipt screen's second page, "Títulos Liquidados": the receipts of a
// period (direct receipts, bank credits, cheques, conversions), the titles
// each settled, their cancellation, the account change of a recorded line
// and the promissory notes of a conversion.
#include "common/forms/C_EntryGrid2.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_RRelatorioNotaPromissoria.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"

// Defined elsewhere. The conditions passed to it below refer to the given table as
// WORK_RECEBIMENTO.
std::string TextoLinhasRecebimento(const std::string& Tabela, const std::string& Condicao);

namespace {

// What every part of the list asks of the title and of the settlement type.
const char* kCondicaoComum =
    "(T.CODIGO_EMPRESA = :EMPRESA OR :EMPRESA = 0) AND T.CODIGO_EMPRESA_LOCAL = :LOCAL AND TB.RECEBER = 1\n"
    "   AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(TB.CODIGO_TIPO_BAIXA) = 1\n"
    "   AND (TB.CODIGO_TIPO_BAIXA = :TIPO_BAIXA OR :TIPO_BAIXA = 0)";

// Builds the list from four SELECTs joined by UNION: direct receipts, bank credits, cheques and
// conversions. They must keep the same ten columns in the same order, since the names come from
// the first. The identifier columns tell the kinds apart: a title, a movement or a cheque number,
// with zeros elsewhere. A conversion has all three at zero and puts its own number in
// SEQUENCIAL_RECEBIMENTO_FATURA. TipoDaLinha depends on this layout.
std::string TextoBaixa() {
    // Every part must call the title T and the settlement type TB, because this shared condition
    // uses those aliases. A company or type of 0 switches off its filter.
    const std::string comum = kCondicaoComum;
    // Type 'V' is excluded from the first part and required in the last, so a conversion's
    // settlement is not also listed as a direct receipt. DISTINCT folds a movement or cheque that
    // settled several titles into one row per settlement type. Credits and cheques are selected by
    // the receipt's date but show the movement's or cheque's own date, which may lie outside the
    // period. A conversion's value is the sum of its new titles, or 0 when it has none.
    return "SELECT * FROM (\n"
           "SELECT DISTINCT TRUNC(F.DATA) DATA, 'T I T' ESPECIE, T.NUMERO_TITULO DOCUMENTO, F.VALOR_LIQUIDO VALOR,\n"
           "       F.SEQUENCIAL_RECEBIMENTO_FATURA, T.SEQUENCIAL_TITULO_RECEBER TITULO, 0 MOVIMENTO_BANCARIO, 0 CHEQUE_PRE,\n"
           "       TB.DESCRICAO DESCRICAO_HISTORICO, F.CODIGO_TIPO_BAIXA\n"
           "  FROM KORVA_FIN.RECEBIMENTO_FATURA F\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = F.SEQUENCIAL_TITULO_RECEBER\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
           " WHERE TRUNC(F.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND TB.TIPO <> 'V' AND " + comum + "\n"
           "UNION\n"
           "SELECT DISTINCT TRUNC(M.DATA_MOVIMENTO), M.ESPECIE, M.DOCUMENTO, M.VALOR, 0, 0, M.SEQUENCIAL_MOVIMENTO, 0,\n"
           "       H.DESCRICAO, R.CODIGO_TIPO_BAIXA\n"
           "  FROM KORVA_FIN.MOVIMENTO_BANCARIO M\n"
           "  JOIN KORVA_FIN.RECEBIMENTO_TITULO R ON R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA\n"
           "  LEFT JOIN KORVA_FIN.HISTORICO_BANCARIO H ON H.CODIGO_HISTORICO_BANCARIO = M.CODIGO_HISTORICO\n"
           " WHERE TRUNC(R.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND T.VALOR_RECEBIDO IS NOT NULL AND " + comum + "\n"
           "UNION\n"
           "SELECT DISTINCT TRUNC(C.DATA), 'P R E', TO_CHAR(C.NUMERO_CHEQUE), C.VALOR, 0, 0, 0, C.SEQUENCIAL_CHEQUE_PRE,\n"
           "       TB.DESCRICAO, RC.CODIGO_TIPO_BAIXA\n"
           "  FROM KORVA_FIN.CHEQUE_PRE C\n"
           "  JOIN KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.SEQUENCIAL_CHEQUE_PRE = C.SEQUENCIAL_CHEQUE_PRE\n"
           "  JOIN KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE RC ON RC.ID_RECEBIMENTO_TITULO_CHEQUE = L.ID_RECEBIMENTO_TITULO_CHEQUE\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RC.CODIGO_TIPO_BAIXA\n"
           " WHERE TRUNC(RC.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND T.VALOR_RECEBIDO IS NOT NULL AND " + comum + "\n"
           "UNION\n"
           "SELECT DISTINCT TRUNC(CV.DATA), 'CONV.', TO_CHAR(CV.SEQUENCIAL_CONVERSAO),\n"
           "       (SELECT NVL(SUM(D.VALOR), 0) FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER ID\n"
           "          JOIN KORVA_FIN.TITULO_RECEBER D ON D.SEQUENCIAL_TITULO_RECEBER = ID.SEQUENCIAL_TITULO_DESTINO\n"
           "         WHERE ID.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO),\n"
           "       CV.SEQUENCIAL_CONVERSAO, 0, 0, 0, 'CONVERSÃO DE TÍTULOS', F.CODIGO_TIPO_BAIXA\n"
           "  FROM KORVA_FIN.CONVERSAO_TITULO_RECEBER CV\n"
           "  JOIN KORVA_FIN.ITEM_CONVERSAO_RECEBER I ON I.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO\n"
           "  JOIN KORVA_FIN.RECEBIMENTO_FATURA F ON F.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM\n"
           "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA AND TB.TIPO = 'V'\n"
           " WHERE TRUNC(CV.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL AND " + comum + "\n"
           ") X ORDER BY DATA, DOCUMENTO";
}

// A detail query: the lines of one receipt with the title's species, number and client.
std::unique_ptr<db::TQuery> Detalhe(const char* nome, const std::string& tabela, const std::string& chave,
                                    const std::string& condicao) {
    // Tabela, chave and condicao become part of the SQL text and come from literals in
    // CriaPaginaLiquidados; only the receipt's number is bound, by Q_BaixaAfterScroll.
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    // The chave column is selected so the cancel and modify actions can read the line's identifier
    // back. Each surcharge and discount goes through NVL before adding, because in SQL a null
    // would wipe out the sum: 2.50 plus null would be null rather than 2.50. Species and client
    // are outer joins, so a title lacking either is still listed.
    q->SQL().SetText(
        "SELECT E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_CLIENTE,\n"
        "       SUBSTR(C.RAZAO_SOCIAL, 1, 40) DESCRICAO, R.VALOR_BRUTO,\n"
        "       NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0) ACRESCIMOS, NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0) DESCONTOS,\n"
        "       R.VALOR_LIQUIDO, R." + chave + "\n"
        "  FROM " + tabela + " R\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        " WHERE " + condicao + "\n"
        " ORDER BY E.CODIGO_ESPECIE, T.NUMERO_TITULO");
    // These four columns are in the SELECT above, so FieldByName is used without a test for a
    // missing field; renaming one means changing both places.
    q->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_BRUTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"}) d.FieldByName(c).SetDisplayFormat(",0.00");
    };
    return q;
}

// Unlike the form, which owns the control, pai is the parent it is placed on; here that is the
// page. A null caption leaves the control's own text.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

}  // namespace

// Builds the page without opening any query: the list waits for SpeedButton1Click, and the details
// wait for a row in the list. TabSheet2 must already exist, since the controls are placed on it.
void TF_Recebimento_Titulo::CriaPaginaLiquidados() {
    Q_Tipo_Baixa = std::make_unique<db::TQuery>("Q_Tipo_Baixa");
    Q_Tipo_Baixa->SetDatabaseName("Data_Base");
    Q_Tipo_Baixa->SQL().SetText(
        "SELECT CODIGO_TIPO_BAIXA, DESCRICAO FROM KORVA_FIN.TIPO_BAIXA WHERE TIPO IN ('C', 'B', 'N', 'D', 'F', 'V')\n"
        "   AND RECEBER = 1 AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1\n"
        "UNION SELECT 0, '<Todos>' FROM DUAL ORDER BY 1");
    DS_Tipo_Baixa = std::make_unique<db::TDataSource>(Q_Tipo_Baixa.get());
    Q_Baixa = std::make_unique<db::TQuery>("Q_Baixa");
    Q_Baixa->SetDatabaseName("Data_Base");
    Q_Baixa->SQL().SetText(TextoBaixa());
    // Opening computes the totals and then calls the scroll handler itself; later moves through
    // the list go through the scroll handler alone.
    Q_Baixa->AfterOpen = [this](db::TDataSet&) { Q_BaixaAfterOpen(); };
    Q_Baixa->AfterScroll = [this](db::TDataSet&) { Q_BaixaAfterScroll(); };
    DSQ_Baixa = std::make_unique<db::TDataSource>(Q_Baixa.get());
    // One detail query per kind of receipt. The parameter names in these conditions are repeated
    // in the table in Q_BaixaAfterScroll and must match it.
    Q_Recebimento_Fatura = Detalhe("Q_Recebimento_Fatura", "KORVA_FIN.RECEBIMENTO_FATURA", "SEQUENCIAL_RECEBIMENTO_FATURA",
                                   "R.SEQUENCIAL_RECEBIMENTO_FATURA = :SEQUENCIAL_RECEBIMENTO_FATURA");
    Q_Recebimento = Detalhe("Q_Recebimento", "KORVA_FIN.RECEBIMENTO_TITULO", "SEQUENCIAL_MOVIMENTO_BANCARIO",
                            "R.SEQUENCIAL_MOVIMENTO_BANCARIO = :MOVIMENTO_BANCARIO");
    // A cheque is tied to receipt lines through a link table, so one cheque may bring up several
    // titles.
    Q_Recebimento_Titulo_Cheque = Detalhe(
        "Q_Recebimento_Titulo_Cheque", "KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE", "ID_RECEBIMENTO_TITULO_CHEQUE",
        "R.ID_RECEBIMENTO_TITULO_CHEQUE IN (SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE FROM KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L "
        "WHERE L.SEQUENCIAL_CHEQUE_PRE = :CHEQUE_PRE)");
    // A conversion has no lines of its own: the settlements of its source titles are shown
    // instead. The filter on type 'V' keeps out other receipts the same titles may have had.
    Q_Recebimento_Conversao = Detalhe(
        "Q_Recebimento_Conversao", "KORVA_FIN.RECEBIMENTO_FATURA", "SEQUENCIAL_RECEBIMENTO_FATURA",
        "R.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_ORIGEM FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER I "
        "WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO)\n"
        "   AND R.CODIGO_TIPO_BAIXA IN (SELECT CODIGO_TIPO_BAIXA FROM KORVA_FIN.TIPO_BAIXA WHERE TIPO = 'V')");
    DSQ_Recebimento_Fatura = std::make_unique<db::TDataSource>(Q_Recebimento_Fatura.get());
    DSQ_Recebimento = std::make_unique<db::TDataSource>(Q_Recebimento.get());
    DSQ_Recebimento_Titulo_Cheque = std::make_unique<db::TDataSource>(Q_Recebimento_Titulo_Cheque.get());
    DSQ_Recebimento_Conversao = std::make_unique<db::TDataSource>(Q_Recebimento_Conversao.get());

    RaruzoDateTimeEdit1 = &Controle<ui::TDateEdit>(*this, TabSheet2, "RaruzoDateTimeEdit1");
    RaruzoDateTimeEdit2 = &Controle<ui::TDateEdit>(*this, TabSheet2, "RaruzoDateTimeEdit2");
    DBLookupComboBox2 = &Controle<ui::TDBLookupComboBox>(*this, TabSheet2, "DBLookupComboBox2");
    DBLookupComboBox2->ListSource = DS_Tipo_Baixa.get();
    DBLookupComboBox2->KeyField = "CODIGO_TIPO_BAIXA";
    DBLookupComboBox2->ListField = "DESCRICAO";
    SpeedButton1 = &Controle<ui::TSpeedButton>(*this, TabSheet2, "SpeedButton1");
    SpeedButton1->OnClick = [this](ui::TObject*) { SpeedButton1Click(); };
    DBGrid1 = &Controle<ui::TDBGrid>(*this, TabSheet2, "DBGrid1");
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DSQ_Baixa.get());
    DBGrid1->AddColumn("DATA", "Data");
    DBGrid1->AddColumn("CODIGO_TIPO_BAIXA", "Tipo");
    DBGrid1->AddColumn("ESPECIE", "Esp.");
    DBGrid1->AddColumn("DOCUMENTO", "Documento");
    DBGrid1->AddColumn("DESCRICAO_HISTORICO", "Histórico");
    DBGrid1->AddColumn("VALOR", "Valor");
    DBText1 = &Controle<ui::TLabel>(*this, TabSheet2, "DBText1");
    DBText2 = &Controle<ui::TLabel>(*this, TabSheet2, "DBText2");
    b_cancelar = &Controle<ui::TSpeedButton>(*this, TabSheet2, "b_cancelar", "C&ancelar");
    // This button, SpeedButton2 and b_modifica start disabled because they act on a row, and there
    // is none until the list has been opened.
    b_cancelar->SetEnabled(false);
    b_cancelar->OnClick = [this](ui::TObject*) { b_cancelarClick(); };
    B_Imprime = &Controle<ui::TSpeedButton>(*this, TabSheet2, "B_Imprime", "Im&prime");
    B_Imprime->SetHint("Imprime os titulos");
    B_Imprime->OnClick = [this](ui::TObject*) { B_ImprimeClick(); };
    // No data source is set here; Q_BaixaAfterScroll attaches the one that suits the selected row.
    // The columns work for all four detail queries because Detalhe gives them the same field
    // names.
    DBGrid2 = &Controle<ui::TDBGrid>(*this, TabSheet2, "DBGrid2");
    DBGrid2->SetReadOnly(true);
    DBGrid2->AddColumn("CODIGO_ESPECIE", "Espécie");
    DBGrid2->AddColumn("NUMERO_TITULO", "Título");
    DBGrid2->AddColumn("CODIGO_CLIENTE", "Cliente");
    DBGrid2->AddColumn("DESCRICAO", "Sacado");
    DBGrid2->AddColumn("VALOR_BRUTO", "Bruto");
    DBGrid2->AddColumn("ACRESCIMOS", "Acrésc.");
    DBGrid2->AddColumn("DESCONTOS", "Desc.");
    DBGrid2->AddColumn("VALOR_LIQUIDO", "Líquido");
    // A double click does not look at the button's state by itself, so it is tested here;
    // otherwise it would start a change while the button is disabled.
    DBGrid2->OnDblClick = [this](ui::TObject*) {
        if (b_modifica->Enabled() && b_modifica->Visible()) b_modificaClick();
    };
    SpeedButton2 = &Controle<ui::TSpeedButton>(*this, TabSheet2, "SpeedButton2", "Ca&ncelar");
    SpeedButton2->SetEnabled(false);
    SpeedButton2->OnClick = [this](ui::TObject*) { SpeedButton2Click(); };
    b_modifica = &Controle<ui::TSpeedButton>(*this, TabSheet2, "b_modifica", "&Modifica");
    b_modifica->SetEnabled(false);
    b_modifica->OnClick = [this](ui::TObject*) { b_modificaClick(); };
    PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    // The item is tied to SpeedButton1, so F9 on this page runs the same search as the button.
    MenuItem2 = &forms::AddButtonItem(*this, *PopupMenu2, "MenuItem2", "Executa Consulta", ui::ShortCut(ui::VK_F9, 0),
                                      *SpeedButton1);
    TabSheet2->SetPopupMenu(PopupMenu2);
    // The grid pointer is captured by copy, because the loop variable is gone by the time a title
    // is clicked.
    for (ui::TDBGrid* g : {DBGrid1, DBGrid2}) g->OnTitleClick = [g](ui::TColumn& c) { OrdenaPorColuna(*g, c); };
}

void TF_Recebimento_Titulo::SpeedButton1Click() {
    // Closed first so that the new parameter values take effect on the Open below.
    Q_Baixa->Close();
    // The time of day is cut off to match TRUNC in the SQL. With 10 March 14:00 as the lower
    // bound, receipts truncated to 10 March 00:00 would fall outside the period.
    Q_Baixa->ParamByName("DATA_INICIAL").SetAsDate(rtl::DateOf(RaruzoDateTimeEdit1->Date()));
    Q_Baixa->ParamByName("DATA_FINAL").SetAsDate(rtl::DateOf(RaruzoDateTimeEdit2->Date()));
    const rtl::Variant empresa = DBLookupComboBox3->KeyValue();
    // Nothing selected becomes 0, which the SQL reads as all companies; the type below works the
    // same way.
    Q_Baixa->ParamByName("EMPRESA").SetAsInteger(empresa.IsNull() ? 0 : static_cast<int>(empresa.AsFloat()));
    Q_Baixa->ParamByName("LOCAL").SetAsInteger(EmpresaLocal());
    const rtl::Variant tipo = DBLookupComboBox2->KeyValue();
    Q_Baixa->ParamByName("TIPO_BAIXA").SetAsInteger(tipo.IsNull() ? 0 : static_cast<int>(tipo.AsFloat()));
    Q_Baixa->Open();
}

// Tells the kind of the current row by which identifier is filled in, so the list must be open and
// not empty. A conversion is recognised by elimination; a new kind of row in TextoBaixa would be
// taken for one unless a test is added here.
TTipoRecebimento TF_Recebimento_Titulo::TipoDaLinha() const {
    db::TQuery& b = *Q_Baixa;
    if (b.FieldByName("MOVIMENTO_BANCARIO").AsFloat() != 0) return TTipoRecebimento::Credito;
    if (b.FieldByName("CHEQUE_PRE").AsFloat() != 0) return TTipoRecebimento::Cheque;
    if (b.FieldByName("TITULO").AsFloat() != 0) return TTipoRecebimento::Fatura;
    return TTipoRecebimento::Conversao;
}

void TF_Recebimento_Titulo::Q_BaixaAfterOpen() {
    db::TQuery& b = *Q_Baixa;
    // the quantity and the total count every listed row
    int64_t total = 0;
    // The walk below moves the cursor, so the row is kept and restored; an empty list has no row
    // to keep.
    const db::TBookmark atual = b.IsEmpty() ? 0 : b.GetBookmark();
    b.DisableControls();
    // Adding whole cents keeps rounding errors out of the total: 19.99 and 0.01 become 1999 + 1 =
    // 2000 cents, shown as 20.00.
    for (b.First(); !b.Eof(); b.Next()) total += rtl::AmountToCents(b.FieldByName("VALOR").AsFloat());
    if (!b.IsEmpty()) b.GotoBookmark(atual);
    b.EnableControls();
    b.FieldByName("VALOR").SetDisplayFormat("##,###,##0.00");
    // Counts rows of the list, not titles, so a bank credit shown on one row counts once even if
    // it settled several titles.
    DBText1->SetCaption(std::to_string(b.RecordCount()));
    DBText2->SetCaption(rtl::FormatFloat("##,###,##0.00", static_cast<double>(total) / 100.0));
    if (!b.IsEmpty()) {
        b_cancelar->SetEnabled(permite_cancelar == 1);
        // Provisional: Q_BaixaAfterScroll, called at the end, disables it again when the current
        // row is a conversion.
        b_modifica->SetEnabled(true);
    } else {
        b_cancelar->SetEnabled(false);
        b_modifica->SetEnabled(false);
        for (db::TQuery* q : {Q_Recebimento.get(), Q_Recebimento_Titulo_Cheque.get(), Q_Recebimento_Conversao.get()}) q->Close();
    }
    // Called directly so that the details and buttons match the current row once the totals are
    // done; with an empty list it returns at once.
    Q_BaixaAfterScroll();
}

void TF_Recebimento_Titulo::Q_BaixaAfterScroll() {
    db::TQuery& b = *Q_Baixa;
    if (b.IsEmpty()) return;
    // Keeps together what differs between the kinds: the detail query, its source, the query's
    // parameter and the list column that fills it.
    struct Escolha {
        db::TQuery* q;
        db::TDataSource* fonte;
        const char* parametro;
        const char* coluna;
    };
    const TTipoRecebimento tipo = TipoDaLinha();
    // Parameter and column differ only for conversions, whose number is stored in the list under
    // SEQUENCIAL_RECEBIMENTO_FATURA.
    const Escolha e = tipo == TTipoRecebimento::Fatura
                          ? Escolha{Q_Recebimento_Fatura.get(), DSQ_Recebimento_Fatura.get(), "SEQUENCIAL_RECEBIMENTO_FATURA",
                                    "SEQUENCIAL_RECEBIMENTO_FATURA"}
                      : tipo == TTipoRecebimento::Credito
                          ? Escolha{Q_Recebimento.get(), DSQ_Recebimento.get(), "MOVIMENTO_BANCARIO", "MOVIMENTO_BANCARIO"}
                      : tipo == TTipoRecebimento::Cheque
                          ? Escolha{Q_Recebimento_Titulo_Cheque.get(), DSQ_Recebimento_Titulo_Cheque.get(), "CHEQUE_PRE",
                                    "CHEQUE_PRE"}
                          : Escolha{Q_Recebimento_Conversao.get(), DSQ_Recebimento_Conversao.get(), "SEQUENCIAL_CONVERSAO",
                                    "SEQUENCIAL_RECEBIMENTO_FATURA"};
    // Closing the other details keeps lines of an earlier row from staying available;
    // SpeedButton2Click, for one, tests whether Q_Recebimento is active.
    for (db::TQuery* q : {Q_Recebimento_Fatura.get(), Q_Recebimento.get(), Q_Recebimento_Titulo_Cheque.get(),
                          Q_Recebimento_Conversao.get()})
        if (q != e.q) q->Close();
    e.q->Close();
    e.q->ParamByName(e.parametro).SetValue(b.FieldByName(e.coluna).Value());
    e.q->Open();
    DBGrid2->SetDataSource(e.fonte);
    // A conversion's lines cannot be modified, and b_modificaClick repeats this test. Taking a
    // single title out is possible only for a bank credit, and only when permite_cancelar is 1;
    // notes can be printed only for a conversion.
    b_modifica->SetEnabled(tipo != TTipoRecebimento::Conversao);
    SpeedButton2->SetEnabled(tipo == TTipoRecebimento::Credito && permite_cancelar == 1);
    B_Imprime->SetVisible(tipo == TTipoRecebimento::Conversao);
}

// Runs the search again with what the filter controls hold now, so a filter changed since the last
// search also takes effect.
void TF_Recebimento_Titulo::ReabreBaixa() {
    Reativa_Sql(this);
    SpeedButton1Click();
}

void TF_Recebimento_Titulo::b_cancelarClick() {
    if (!Q_Baixa->Active() || Q_Baixa->IsEmpty()) return;
    if (ui::MessageDlg("Deseja Realmente Cancelar a Baixa ?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    const TTipoRecebimento tipo = TipoDaLinha();
    // Conversion and direct receipt read the same column, which holds the conversion's number in
    // one case and the receipt's in the other; the kind passed along with it tells them apart.
    const char* coluna = tipo == TTipoRecebimento::Fatura    ? "SEQUENCIAL_RECEBIMENTO_FATURA"
                         : tipo == TTipoRecebimento::Credito ? "MOVIMENTO_BANCARIO"
                         : tipo == TTipoRecebimento::Cheque  ? "CHEQUE_PRE"
                                                             : "SEQUENCIAL_RECEBIMENTO_FATURA";
    // in goods-return mode the transaction is left to the goods-return process
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    // A transaction that is already open is reused rather than started again, and nothing here
    // commits the one started.
    if (devolucao && !banco.InTransaction()) banco.StartTransaction();
    CancelaRecebimento(tipo, Q_Baixa->FieldByName(coluna).AsFloat(), permite_cancelar);
    // Reached only if the cancellation did not raise an error, so after a failure the list stays
    // on the row the user chose.
    ReabreBaixa();
}

// Takes one title out of a bank credit, the selected line of the details, whereas b_cancelarClick
// cancels the whole receipt.
void TF_Recebimento_Titulo::SpeedButton2Click() {
    if (!Q_Recebimento->Active() || Q_Recebimento->IsEmpty() || TipoDaLinha() != TTipoRecebimento::Credito) return;
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    if (devolucao && !banco.InTransaction()) banco.StartTransaction();
    // Kept in a variable because ReabreBaixa runs the list again and moves to another row, while
    // the number is still needed to find the movement afterwards.
    const double movimento = Q_Recebimento->FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat();
    RetiraTituloCredito(movimento, Q_Recebimento->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), permite_cancelar);
    ReabreBaixa();
    // the movement stays listed while lines remain: show its details again
    if (Q_Baixa->Locate("MOVIMENTO_BANCARIO", rtl::Variant(movimento))) Q_BaixaAfterScroll();
}

// Edits a recorded line with the first page's query, Q_Recebimento_Titulo, lent out with other SQL
// and another update object. The guard declared further down gives both back.
void TF_Recebimento_Titulo::b_modificaClick() {
    if (!Q_Baixa->Active() || Q_Baixa->IsEmpty()) return;
    const TTipoRecebimento tipo = TipoDaLinha();
    if (tipo == TTipoRecebimento::Conversao) return;
    db::TQuery& l = *Q_Recebimento_Titulo;
    // The query must be closed and its pending changes dropped before its SQL is replaced, so that
    // lines cached for the first page are not written through another table's update object.
    l.Close();
    l.CancelUpdates();
    // Each branch chooses the table, the condition and the update object together; they must stay
    // matched, or the change would be saved to the wrong kind of receipt.
    if (tipo == TTipoRecebimento::Fatura) {
        l.SQL().SetText(TextoLinhasRecebimento(
            "KORVA_FIN.RECEBIMENTO_FATURA",
            "WORK_RECEBIMENTO.SEQUENCIAL_RECEBIMENTO_FATURA = :SEQUENCIAL_RECEBIMENTO_FATURA"));
        l.SetUpdateObject(Upd_Recebimento_Titulo4.get());
        l.ParamByName("SEQUENCIAL_RECEBIMENTO_FATURA")
            .SetValue(Q_Recebimento_Fatura->FieldByName("SEQUENCIAL_RECEBIMENTO_FATURA").Value());
    } else if (tipo == TTipoRecebimento::Credito) {
        // A movement may cover several titles, so movement and title together pick out the line;
        // the other two kinds have a key of their own.
        l.SQL().SetText(TextoLinhasRecebimento("KORVA_FIN.RECEBIMENTO_TITULO",
                                               "WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO = :MOVIMENTO AND "
                                               "WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER = :TITULO"));
        l.SetUpdateObject(Upd_Recebimento_Titulo2.get());
        l.ParamByName("MOVIMENTO").SetValue(Q_Recebimento->FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO").Value());
        l.ParamByName("TITULO").SetValue(Q_Recebimento->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    } else {
        l.SQL().SetText(TextoLinhasRecebimento("KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE",
                                               "WORK_RECEBIMENTO.ID_RECEBIMENTO_TITULO_CHEQUE = :ID"));
        l.SetUpdateObject(Upd_Recebimento_Titulo3.get());
        l.ParamByName("ID").SetValue(Q_Recebimento_Titulo_Cheque->FieldByName("ID_RECEBIMENTO_TITULO_CHEQUE").Value());
    }
    // Undoes the loan when the method is left, whether by the early return, normally or by an
    // exception from Open or the editor. The editor is unlinked before it is freed, and only if it
    // was created. The query is then closed before its usual SQL and update object return, and it
    // is left closed.
    struct Restaura {
        TF_Recebimento_Titulo& f;
        TF_Recebimento_Titulo_Banco_Detalhe* e = nullptr;
        ~Restaura() {
            if (e) {
                e->Liga(nullptr);
                f.FreeComponent(*e);
                F_Recebimento_Titulo_Banco_Detalhe = nullptr;
            }
            f.Q_Recebimento_Titulo->Close();
            f.Q_Recebimento_Titulo->SQL().SetText(f.sql_anterior);
            f.Q_Recebimento_Titulo->SetUpdateObject(f.Upd_Recebimento_Titulo.get());
        }
    } restaura{*this};
    l.Open();
    // The line may have gone since the list was read; there is nothing to edit then, and the guard
    // still restores the query.
    if (l.IsEmpty()) return;
    // Stored in the guard at once, so the editor is released even if a later step fails.
    restaura.e = &ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(*this, "F_Recebimento_Titulo_Banco_Detalhe");
    TF_Recebimento_Titulo_Banco_Detalhe& editor = *restaura.e;
    F_Recebimento_Titulo_Banco_Detalhe = &editor;
    editor.Liga(DS_Recebimento_Titulo.get());
    // These six fields of the recorded line are shown but may not be changed here; the editor's
    // other fields keep their usual behaviour.
    for (ui::TDBEdit* e : {editor.DBEdit1, editor.DBEdit6, editor.DBEdit7, editor.DBEdit8, editor.DBEdit9, editor.DBEdit10})
        e->SetReadOnly(true);
    editor.AlteraRegistro(l);
    // Reads the details again to show the saved change. The list itself is not run again, so its
    // rows and totals stay as they were.
    Q_BaixaAfterScroll();
}

void TF_Recebimento_Titulo::B_ImprimeClick() {
    // Only a conversion has new titles to print. The button is hidden for other rows, and the test
    // is repeated here.
    if (!Q_Baixa->Active() || Q_Baixa->IsEmpty() || TipoDaLinha() != TTipoRecebimento::Conversao) return;
    LimpaClausulaIn(0);
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // Items without a new title are skipped, since they would add an empty key to the list.
    q.SQL().SetText("SELECT SEQUENCIAL_TITULO_DESTINO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :c "
                    "AND SEQUENCIAL_TITULO_DESTINO IS NOT NULL");
    // For a conversion row this column holds the conversion's number, not a receipt's.
    q.ParamByName("c").SetValue(Q_Baixa->FieldByName("SEQUENCIAL_RECEBIMENTO_FATURA").Value());
    q.Open();
    // Every new title of the conversion goes into list 0, emptied above, so all the notes come out
    // in one print. The report query is opened only afterwards, when the keys are in place.
    for (q.First(); !q.Eof(); q.Next()) InsereClausulaIn(0, q.Fields()[0].Value());
    TF_RRelatorioNotaPromissoria nota;
    nota.Q_Relatorio.Close();
    nota.Q_Relatorio.Open();
    nota.Preview();
}
