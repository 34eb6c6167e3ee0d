// The receipt screen's first page: the open-title search, the settlement
// type and "&Baixar", which proposes one work line per title and hands the
// lines to the dialog of the type's kind. The screen owns the datasets the
// dialogs work on (receipt lines, cheques).
#include <algorithm>

#include "common/forms/C_EntryGrid2.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Layout.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "receivables/U_Recebimento_Titulo_Banco.h"
#include "receivables/U_Recebimento_Titulo_Banco_Detalhe.h"
#include "receivables/U_Recebimento_Titulo_Cheque.h"
#include "receivables/U_Recebimento_Titulo_Conversao.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

// The search turns the filter boxes into title keys, stores them in key list 2 and opens
// Q_Titulo_Aberto over that list. b_baixarClick then checks the chosen rows, writes proposed lines
// to WORK_RECEBIMENTO and reopens Q_Recebimento_Titulo over them through key list 3. Kinds D, F
// and N edit a single line in a detail form and record it from here, while the other kinds go on
// to a modal dialog. FormCreate has to run before a receipt, because it saves the SQL texts that
// the later steps restore. v_tipo_baixa, set by Edit3Exit, decides the path, and a finished
// receipt ends with a new search.
TF_Recebimento_Titulo* F_Recebimento_Titulo = nullptr;

namespace {

// Creates the control on form f with pai as its parent. A null caption leaves the control's own
// text alone, which is what edits and combos here rely on. Callers keep a plain pointer to the
// result and never delete it, since the form frees its controls.
template <class T>
T& Controle(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, pai);
    if (caption) c.SetCaption(caption);
    return c;
}

ui::TSpeedButton& Botao(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption) {
    return Controle<ui::TSpeedButton>(f, pai, nome, caption);
}

// Returns a closed query on the "Data_Base" connection, owned by the caller. The screen's queries
// share that name because the key lists they read are filled separately, before each open.
std::unique_ptr<db::TQuery> Query(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// With todas the list gains a "<Todas>" row of code 0, which the title search receives as company
// 0. Without it the list holds permitted companies alone, as a local must be a real one.
std::string Empresas(bool todas) { return TextoEmpresasPermitidas(todas ? "<Todas>" : nullptr); }

// The fine, the interest and the updated value are worked out by the database for :DATA_BASE, so a
// new base date needs the query reopened. The rows come from key list 2, which therefore must be
// filled before Open; an empty list opens an empty grid.
const char* kTituloAberto =
    "SELECT V.*,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MULTA,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MORA,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ATUALIZADO\n"
    "  FROM KORVA_FIN.V_TITULO_RECEBER_ABERTO V\n"
    " WHERE V.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2)\n"
    " ORDER BY V.DATA_VENCIMENTO, V.SEQUENCIAL_TITULO_RECEBER";

// The lower bound is strict: b_baixarClick draws a number from the cheque sequence and passes it
// as :ULTIMA_SEQUENCE, so cheques numbered up to it stay out of the dialog.
const char* kCheque =
    "SELECT * FROM KORVA_FIN.V_CHEQUE_PRE WHERE TRUNC(DATA) = :DATA AND SEQUENCIAL_CHEQUE_PRE > :ULTIMA_SEQUENCE\n"
    " ORDER BY SEQUENCIAL_CHEQUE_PRE";

// One list feeds both the insert and the update of a cheque, so a column added here reaches both.
// The key, the two companies and the current account are added by the insert alone; an update
// leaves them as they were inserted.
const char* kColunasCheque =
    "SEQUENCIAL_COBRANCA, CODIGO_CLIENTE, CODIGO_EMPENHO, CODIGO_TIPO_BAIXA, CODIGO_BANCO, CODIGO_AGENCIA, "
    "NUMERO_CONTA, NUMERO_CHEQUE, TIPO_PESSOA, CPF, VALOR, DATA, VENCIMENTO_ORIGINAL, VENCIMENTO, DATA_DEVOLUCAO, "
    "NUMERO_COBRANCA, ACRESCIMO, DESCONTO, SEQUENCIAL_AGENCIA, PORTADOR, CODIGO_REPRESENTANTE, "
    "SEQUENCIAL_ESPECIE_TITULO, CODIGO_BARRA";

// Splits at the commas and keeps the blanks around a name, so callers trim. "A, B" gives "A" and "
// B", and an empty text gives one empty piece.
std::vector<std::string> Colunas(const std::string& lista) {
    std::vector<std::string> r;
    size_t de = 0;
    // The loop has no end condition because the piece after the last comma must still be stored.
    // For "A, B" the first pass finds the comma at 1 and stores "A", de becomes 2, the next find
    // fails, " B" is stored and the break ends it.
    for (size_t at = lista.find(','); ; at = lista.find(',', de)) {
        r.push_back(lista.substr(de, at == std::string::npos ? std::string::npos : at - de));
        if (at == std::string::npos) break;
        de = at + 1;
    }
    return r;
}

// Builds the VALUES part in the same order as the column list, which is what pairs each value with
// its column. "VALOR, DATA" becomes ":VALOR, TRUNC(:DATA)". TRUNC drops the time of day from the
// date columns, and a null NUMERO_COBRANCA is written as 0.
std::string Parametros(const std::string& colunas) {
    std::string r;
    for (const std::string& c : Colunas(colunas)) {
        const std::string n = rtl::Trim(c);
        if (!r.empty()) r += ", ";
        if (n == "DATA" || n == "VENCIMENTO_ORIGINAL" || n == "VENCIMENTO" || n == "DATA_DEVOLUCAO") r += "TRUNC(:" + n + ")";
        else if (n == "NUMERO_COBRANCA") r += "NVL(:NUMERO_COBRANCA, 0)";
        else r += ":" + n;
    }
    return r;
}

// Builds the SET part of an update, with the same date handling as Parametros. The separator
// depends on whether text is already there, not on the position, so the skipped column leaves no
// stray comma: "VALOR, NUMERO_COBRANCA, DATA" becomes "VALOR = :VALOR, DATA = TRUNC(:DATA)".
std::string Atribuicoes(const std::string& colunas) {
    std::string r;
    for (const std::string& c : Colunas(colunas)) {
        const std::string n = rtl::Trim(c);
        if (n == "NUMERO_COBRANCA") continue;  // kept as stored
        if (!r.empty()) r += ", ";
        r += n + " = " + (n == "DATA" || n == "VENCIMENTO_ORIGINAL" || n == "VENCIMENTO" || n == "DATA_DEVOLUCAO"
                              ? "TRUNC(:" + n + ")"
                              : ":" + n);
    }
    return r;
}

}  // namespace

// Lists the companies the user may work with, the code padded into the shown name: code 7 reads
// "(07) " and the name. A null Todas leaves out the extra row of code 0. The ORDER BY is added
// last because it has to sort the result of the whole UNION, here by the shown text.
std::string TextoEmpresasPermitidas(const char* Todas) {
    std::string sql =
        "SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM00') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
        "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n";
    if (Todas) sql += std::string("UNION SELECT 0, '") + Todas + "' FROM DUAL\n";
    return sql + " ORDER BY 2";
}

// The receipt-line text over a table of receipt lines (the work table or a
// recorded one, under the alias WORK_RECEBIMENTO) with a condition.
std::string TextoLinhasRecebimento(const std::string& Tabela, const std::string& Condicao) {
    // The fixed alias lets one select serve the work table and recorded tables alike. The title is
    // an inner join, so a line without its title disappears, while a missing kind or account keeps
    // the line with empty fields. The condition stands last so that AbreLinhas can append a
    // further AND.
    return "SELECT WORK_RECEBIMENTO.*, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, T.CODIGO_EMPRESA, T.CODIGO_INDICE,\n"
           "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DESCONTO, T.VALOR, T.CODIGO_REPRESENTANTE,\n"
           "       T.ID_ESPECIE_COBRANCA, E.CODIGO_ESPECIE, CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1,\n"
           "       CD2.CONTA CONTA_CD2,\n"
           "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,\n"
           "       NVL(WORK_RECEBIMENTO.ACRESCIMO1 + WORK_RECEBIMENTO.ACRESCIMO2, 0) ACRESCIMOS,\n"
           "       NVL(WORK_RECEBIMENTO.DESCONTO1 + WORK_RECEBIMENTO.DESCONTO2, 0) DESCONTOS\n"
           "  FROM " + Tabela + " WORK_RECEBIMENTO\n"
           "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER\n"
           "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_ACRESCIMO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_ACRESCIMO2\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_DESCONTO1\n"
           "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = WORK_RECEBIMENTO.CONTA_DESCONTO2\n"
           " WHERE " + Condicao + "\n";
}

// Datasets and their sources are built first, because the combos and grids below take the sources
// while they are being created. No query is opened here; FormShow and the searches do that.
// CriaPaginaLiquidados comes last, once the page control and its second sheet exist.
TF_Recebimento_Titulo::TF_Recebimento_Titulo() {
    SetCaption("Liquidação de Títulos");
    b_detalhes = &forms::AddToolButton(*this, *ToolBar1, "b_detalhes", "&Detalhes", "Detalhes do título");
    b_detalhes->Font().Style = ui::fsBold;
    b_detalhes->Font().Color = ui::clNavy;
    b_detalhes->OnClick = [this](ui::TObject*) { b_detalhesClick(); };

    Q_Local = Query("Q_Local", Empresas(false));
    Q_Empresa = Query("Q_Empresa", Empresas(true));
    DS_Local = std::make_unique<db::TDataSource>(Q_Local.get());
    DS_Empresa = std::make_unique<db::TDataSource>(Q_Empresa.get());
    Q_Titulo_Aberto = Query("Q_Titulo_Aberto", kTituloAberto);
    DS_Titulo_Aberto = std::make_unique<db::TDataSource>(Q_Titulo_Aberto.get());
    // Field formats are set after each open, when the fields exist, and a field missing from the
    // result is passed over. The button follows the row count here; Reativa_Sql afterwards also
    // takes the active page into account.
    Q_Titulo_Aberto->AfterOpen = [this](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_RECEBIDO", "VALOR_ABERTO", "VALOR_ATUALIZADO", "ACRESCIMO1", "DESCONTO1"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
        b_detalhes->SetEnabled(!d.IsEmpty());
    };

    // A line shows up only with all three keys above 0, so a null or 0 in one of them hides it.
    // The text must end in a WHERE condition, as AbreLinhas continues it with AND.
    Q_Recebimento_Titulo = Query("Q_Recebimento_Titulo",
                                 TextoLinhasRecebimento("WORK_RECEBIMENTO",
                                                        "WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO > 0 AND "
                                                        "WORK_RECEBIMENTO.SEQUENCIAL_CHEQUE_PRE > 0 AND "
                                                        "WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER > 0"));
    // The select joins several tables, so edits cannot be written back through it. Posted lines
    // wait in the cache until the updates are applied, and the statements of the attached update
    // object then do the writing.
    Q_Recebimento_Titulo->SetCachedUpdates(true);
    // Only columns of the work line itself are listed. The title columns that the select joins in
    // are for showing, and leaving them out keeps an edited line from touching the title.
    const std::string colunas =
        "SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, "
        "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, "
        "CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO";
    // The :OLD_ parameters carry the values from before the edit, so the row is still found when a
    // key field was changed. The blank at the start is needed because the text is glued straight
    // onto the SET list and the table name.
    const std::string chave =
        " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO AND SEQUENCIAL_CHEQUE_PRE = "
        ":OLD_SEQUENCIAL_CHEQUE_PRE AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER";
    Upd_Recebimento_Titulo = std::make_unique<db::TUpdateSQL>("Upd_Recebimento_Titulo");
    Upd_Recebimento_Titulo->InsertSQL().SetText("INSERT INTO WORK_RECEBIMENTO (" + colunas + ") VALUES (" +
                                                Parametros(colunas) + ")");
    Upd_Recebimento_Titulo->ModifySQL().SetText("UPDATE WORK_RECEBIMENTO SET " + Atribuicoes(colunas) + chave);
    Upd_Recebimento_Titulo->DeleteSQL().SetText("DELETE FROM WORK_RECEBIMENTO" + chave);
    // the account change of recorded lines writes only the four accounts
    const std::string contas = "CONTA_ACRESCIMO1 = :CONTA_ACRESCIMO1, CONTA_ACRESCIMO2 = :CONTA_ACRESCIMO2, "
                               "CONTA_DESCONTO1 = :CONTA_DESCONTO1, CONTA_DESCONTO2 = :CONTA_DESCONTO2";
    // This object and the two after it have a modify statement alone, one for each recorded table,
    // and find the row by that table's own key. AbreLinhas attaches Upd_Recebimento_Titulo again
    // before it opens new lines, so a proposed line is never written through one of these.
    Upd_Recebimento_Titulo2 = std::make_unique<db::TUpdateSQL>("Upd_Recebimento_Titulo2");
    Upd_Recebimento_Titulo2->ModifySQL().SetText(
        "UPDATE KORVA_FIN.RECEBIMENTO_TITULO SET " + contas +
        " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO AND SEQUENCIAL_TITULO_RECEBER = "
        ":OLD_SEQUENCIAL_TITULO_RECEBER");
    Upd_Recebimento_Titulo3 = std::make_unique<db::TUpdateSQL>("Upd_Recebimento_Titulo3");
    Upd_Recebimento_Titulo3->ModifySQL().SetText("UPDATE KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE SET " + contas +
                                                 " WHERE ID_RECEBIMENTO_TITULO_CHEQUE = :OLD_ID_RECEBIMENTO_TITULO_CHEQUE");
    Upd_Recebimento_Titulo4 = std::make_unique<db::TUpdateSQL>("Upd_Recebimento_Titulo4");
    Upd_Recebimento_Titulo4->ModifySQL().SetText(
        "UPDATE KORVA_FIN.RECEBIMENTO_FATURA SET " + contas +
        " WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :OLD_SEQUENCIAL_RECEBIMENTO_FATURA");
    Q_Recebimento_Titulo->SetUpdateObject(Upd_Recebimento_Titulo.get());
    // The account numbers have to become codes before the row enters the cache, because the update
    // statements read the CONTA_ACRESCIMO and CONTA_DESCONTO fields and not the numbers on show.
    Q_Recebimento_Titulo->BeforePost = [this](db::TDataSet& d) { Q_Recebimento_TituloBeforePost(d); };
    Q_Recebimento_Titulo->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_BRUTO", "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2",
                              "VALOR", "VALOR_ABERTO", "ACRESCIMOS", "DESCONTOS"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
    };
    DS_Recebimento_Titulo = std::make_unique<db::TDataSource>(Q_Recebimento_Titulo.get());

    Q_Cheque_Pre = Query("Q_Cheque_Pre", kCheque);
    Q_Cheque_Pre->SetCachedUpdates(true);
    UpdateSQL3 = std::make_unique<db::TUpdateSQL>("UpdateSQL3");
    UpdateSQL3->InsertSQL().SetText(std::string("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, ") +
                                    kColunasCheque +
                                    ", CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, SEQUENCIAL_CONTA_CORRENTE) VALUES "
                                    "(:SEQUENCIAL_CHEQUE_PRE, " +
                                    Parametros(kColunasCheque) +
                                    ", :CODIGO_EMPRESA, :CODIGO_EMPRESA_LOCAL, :SEQUENCIAL_CONTA_CORRENTE)");
    UpdateSQL3->ModifySQL().SetText("UPDATE KORVA_FIN.CHEQUE_PRE SET " + Atribuicoes(kColunasCheque) +
                                    " WHERE SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE");
    UpdateSQL3->DeleteSQL().SetText("DELETE FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE");
    Q_Cheque_Pre->SetUpdateObject(UpdateSQL3.get());
    // The order of the three events matters: the rows are counted before the new one exists,
    // defaults are filled once it does, and the keys behind the typed codes are looked up when it
    // is posted.
    Q_Cheque_Pre->BeforeInsert = [this](db::TDataSet& d) { Q_Cheque_PreBeforeInsert(d); };
    Q_Cheque_Pre->AfterInsert = [this](db::TDataSet& d) { Q_Cheque_PreAfterInsert(d); };
    Q_Cheque_Pre->BeforePost = [this](db::TDataSet& d) { Q_Cheque_PreBeforePost(d); };
    Q_Cheque_Pre->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_BAIXADO", "ACRESCIMO", "DESCONTO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
    };
    DS_Cheque_Pre = std::make_unique<db::TDataSource>(Q_Cheque_Pre.get());

    Panel3 = &Controle<ui::TPanel>(*this, this, "Panel3");
    DBLookupComboBox1 = &Controle<ui::TDBLookupComboBox>(*this, Panel3, "DBLookupComboBox1");
    DBLookupComboBox3 = &Controle<ui::TDBLookupComboBox>(*this, Panel3, "DBLookupComboBox3");
    // Both lists are keyed by the company code. Key 0 exists in DBLookupComboBox3 alone, as its
    // "<Todas>" row.
    for (auto [combo, fonte] : {std::pair{DBLookupComboBox1, DS_Local.get()}, std::pair{DBLookupComboBox3, DS_Empresa.get()}}) {
        combo->ListSource = fonte;
        combo->KeyField = "CODIGO_EMPRESA";
        combo->ListField = "RAZAO_SOCIAL";
        combo->SetTabStop(true);
    }
    // Choosing a local also picks that company as the search filter. The filter can be changed
    // afterwards without affecting the local, since the link runs one way.
    DBLookupComboBox1->OnCloseUp = [this](ui::TObject*) { DBLookupComboBox3->SetKeyValue(DBLookupComboBox1->KeyValue()); };
    DataBase = &Controle<ui::TDateEdit>(*this, Panel3, "DataBase");
    // Keeps the date as it was on entry, so that DataBaseExit can tell a real change from merely
    // passing through the box.
    DataBase->OnEnter = [this](ui::TObject*) { v_data_base = DataBase->Date(); };
    DataBase->OnExit = [this](ui::TObject*) { DataBaseExit(); };
    ComboBox1 = &Controle<ui::TComboBox>(*this, Panel3, "ComboBox1");
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    for (const char* c : {"Chave", "Número Título", "Cliente", "Período", "Código Barras", "Representante"})
        ComboBox1->Items().Add(c);
    ComboBox1->OnChange = [this](ui::TObject*) { ComboBox1Change(); };
    Edit1 = &Controle<ui::TEdit>(*this, Panel3, "Edit1");
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    Edit4 = &Controle<ui::TEdit>(*this, Panel3, "Edit4");
    Edit4->OnExit = [this](ui::TObject*) { Edit4Exit(); };
    Edit2 = &Controle<ui::TEdit>(*this, Panel3, "Edit2");
    Edit2->OnExit = [this](ui::TObject*) { Edit2Exit(); };
    b_cliente = &Botao(*this, Panel3, "b_cliente", "");
    b_cliente->OnClick = [this](ui::TObject*) { b_clienteClick(); };
    Label2 = &Controle<ui::TLabel>(*this, Panel3, "Label2");
    Label6 = &Controle<ui::TLabel>(*this, Panel3, "Label6", "Mês &Vencimento");
    Edit_Mes = &Controle<ui::TSpinEdit>(*this, Panel3, "Edit_Mes");
    // 0 is allowed beside the months 1 to 12 because MostraCriterio resets the box to it when the
    // criterion changes.
    Edit_Mes->MinValue = 0;
    Edit_Mes->MaxValue = 12;
    // Leaving the month runs the search at once, so a client or representative search needs no
    // click on the button.
    Edit_Mes->OnExit = [this](ui::TObject*) { b_executaClick(); };
    DateEdit1 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit1");
    DateEdit2 = &Controle<ui::TDateEdit>(*this, Panel3, "DateEdit2");
    b_executa = &Botao(*this, Panel3, "b_executa", "");
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DataBase, ComboBox1, Edit1, Edit4, Edit2, Edit_Mes,
                                                                      DateEdit1, DateEdit2})
        c->SetTabStop(true);
    ui::TFormLines filtros(*this, *Panel3);
    filtros.Line()
        .Field("&Local", *DBLookupComboBox1)
        .Field("&Empresa", *DBLookupComboBox3)
        .Field("Da&ta Base", *DataBase);
    // the criterion's boxes show by the criterion chosen
    filtros.Line()
        .Field("&Critério", *ComboBox1)
        .Field("Chave", *Edit1)
        .Field("Número", *Edit4)
        .Field("Código", *Edit2, {b_cliente, Label2})
        .Field(*Label6, *Edit_Mes)
        .Field("Período", *DateEdit1)
        .Field("até", *DateEdit2)
        .Put(*b_executa);
    // The menu hangs on the whole panel, which makes F9 run the search from the filter boxes that
    // have no menu of their own.
    PopupConsulta = &ui::Create<ui::TPopupMenu>(*this, "PopupConsulta");
    ExecutaConsulta1 = &forms::AddButtonItem(*this, *PopupConsulta, "ExecutaConsulta1", "Executa Consulta",
                                             ui::ShortCut(ui::VK_F9, 0), *b_executa);
    Panel3->SetPopupMenu(PopupConsulta);
    // There are two insert menus because each item works on a fixed box: InsereTitulos1 takes the
    // text of Edit1 and InsereTtulos1, in PopupInsere4, that of Edit4.
    PopupInsere = &ui::Create<ui::TPopupMenu>(*this, "PopupInsere");
    InsereTitulos1 = &PopupInsere->AddItem(*this, "InsereTitulos1", "Insere Títulos", ui::ShortCut(ui::VK_INSERT, 0));
    InsereTitulos1->OnClick = [this](ui::TObject*) { InsereTitulos1Click(); };
    PopupInsere4 = &ui::Create<ui::TPopupMenu>(*this, "PopupInsere4");
    InsereTtulos1 = &PopupInsere4->AddItem(*this, "InsereTtulos1", "Insere Títulos", ui::ShortCut(ui::VK_INSERT, 0));
    InsereTtulos1->OnClick = [this](ui::TObject*) { InsereTtulos1Click(); };
    Edit4->SetPopupMenu(PopupInsere4);

    PageControl1 = &Controle<ui::TPageControl>(*this, this, "PageControl1");
    TabSheet1 = &ui::CreateTabSheet(*this, "TabSheet1", *PageControl1, "Títulos Pendentes");
    TabSheet2 = &ui::CreateTabSheet(*this, "TabSheet2", *PageControl1, "Títulos Liquidados");
    PageControl1->OnChange = [this](ui::TObject*) { PageControl1Change(); };
    Edit3 = &Controle<ui::TEdit>(*this, TabSheet1, "Edit3");
    Edit3->SetTabStop(true);
    for (ui::TEdit* e : {Edit1, Edit2, Edit3}) {
        e->SetHint("Tecle insert para inserir um título");
        e->SetPopupMenu(PopupInsere);
    }
    Edit3->OnExit = [this](ui::TObject*) { Edit3Exit(); };
    // Key code 114 does the same as a click on the button beside the box. b_tipobaixa is created
    // further down; this works because the handler reads the member when the key is pressed, not
    // here.
    Edit3->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_tipobaixa->Click();
    };
    Edit2->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == 114) b_cliente->Click();
    };
    b_tipobaixa = &Botao(*this, TabSheet1, "b_tipobaixa", "");
    b_tipobaixa->OnClick = [this](ui::TObject*) { b_tipobaixaClick(); };
    Label4 = &Controle<ui::TLabel>(*this, TabSheet1, "Label4");
    b_baixar = &Botao(*this, TabSheet1, "b_baixar", "&Baixar");
    b_baixar->OnClick = [this](ui::TObject*) { b_baixarClick(); };
    ui::TFormLines(*this, *TabSheet1).Line().Field("T&ipo Baixa", *Edit3, {b_tipobaixa, Label4}).Put(*b_baixar);
    DBGrid3 = &Controle<ui::TDBGrid>(*this, TabSheet1, "DBGrid3");
    DBGrid3->SetReadOnly(true);
    DBGrid3->SetTabStop(true);
    DBGrid3->SetDataSource(DS_Titulo_Aberto.get());
    DBGrid3->AddColumn("CODIGO_EMPRESA", "Empresa");
    DBGrid3->AddColumn("SEQUENCIAL_TITULO_RECEBER", "Chave");
    DBGrid3->AddColumn("CODIGO_ESPECIE", "Espécie");
    DBGrid3->AddColumn("NUMERO_TITULO", "Título");
    DBGrid3->AddColumn("DESCRICAO", "Favorecido");
    DBGrid3->AddColumn("DATA_VENCIMENTO", "Vencimento");
    DBGrid3->AddColumn("VALOR", "Valor");
    DBGrid3->AddColumn("VALOR_ABERTO", "Valor Aberto").Color = static_cast<ui::TColor>(16776176);
    DBGrid3->AddColumn("VALOR_ATUALIZADO", "Valor Atualizado").Color = static_cast<ui::TColor>(12646394);
    // The double click obeys the button's state, so it does nothing while the details are switched
    // off, for instance over an empty list.
    DBGrid3->OnDblClick = [this](ui::TObject*) {
        if (b_detalhes->Enabled()) b_detalhesClick();
    };
    DBGrid3->OnTitleClick = [this](ui::TColumn& c) { OrdenaPorColuna(*DBGrid3, c); };
    CriaPaginaLiquidados();
}

// The data sources are members of this class and are destroyed before the base form releases its
// controls, so grids and combos have to let go of them first. The global pointer is cleared only
// when it points to this instance; another screen that has taken it over keeps it.
TF_Recebimento_Titulo::~TF_Recebimento_Titulo() {
    // the controls go with the form; none may outlive its source
    for (ui::TDBGrid* g : {DBGrid1, DBGrid2, DBGrid3})
        if (g) g->SetDataSource(nullptr);
    for (ui::TDBLookupComboBox* c : {DBLookupComboBox1, DBLookupComboBox2, DBLookupComboBox3})
        if (c) c->ListSource = nullptr;
    if (F_Recebimento_Titulo == this) F_Recebimento_Titulo = nullptr;
}

// The texts are saved here, after the constructor has set them and before a receipt changes them.
// AbreLinhas and b_baixarClick go back to these copies; without them the added conditions would
// pile up from one receipt to the next.
void TF_Recebimento_Titulo::FormCreate(ui::TObject* Sender) {
    TF_Single_Form::FormCreate(Sender);
    sql_anterior_titulo = Q_Titulo_Aberto->SQL().Text();
    sql_anterior_cheque = Q_Cheque_Pre->SQL().Text();
    sql_anterior = Q_Recebimento_Titulo->SQL().Text();
    // WORK_RECEBIMENTO is declared in the schema, private to the connection:
    // no DDL here, so a transaction already open stays open
    F_Recebimento_Titulo = this;
}

// There are two ways in. Normally the filters are reset, no title is listed and "&Baixar" stays
// off until a settlement type is accepted. With devolucao set, the filters stay as they are,
// Q_Local is not opened and the search runs immediately.
void TF_Recebimento_Titulo::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    PageControl1->SetActivePage(TabSheet1);
    // Tested first because the form can be shown again while the company list is still open.
    if (!Q_Empresa->Active()) Q_Empresa->Open();
    if (!devolucao) {
        Q_Local->Open();
        DBLookupComboBox1->SetKeyValue(EmpresaAtual());
        DBLookupComboBox3->SetKeyValue(rtl::Variant(0));
        DataBase->SetDate(rtl::Date());
        ComboBox1->SetItemIndex(0);
        MostraCriterio();
        b_detalhes->SetEnabled(false);
        b_baixar->SetEnabled(false);
    } else {
        b_executa->Click();
    }
    permite_cancelar = PermiteCancelar();
    if (!devolucao && DataBase->CanFocus()) DataBase->SetFocus();
    B_Imprime->SetVisible(false);
}

// For a return of goods the local comes from the title under the cursor, so the answer can change
// as the cursor moves. b_baixarClick puts the cursor back on its row before asking. With no title
// open a return yields 0.
int TF_Recebimento_Titulo::EmpresaLocal() const {
    if (devolucao && Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty())
        return Q_Titulo_Aberto->FieldByName("CODIGO_EMPRESA_LOCAL").AsInteger();
    return LocalDosDialogos();
}

// The value of the local combo alone, without looking at the titles: 0 for a return, whose combo
// is not filled, and 0 when nothing is chosen.
int TF_Recebimento_Titulo::LocalDosDialogos() const {
    if (devolucao) return 0;
    const rtl::Variant v = DBLookupComboBox1->KeyValue();
    return v.IsNull() ? 0 : static_cast<int>(v.AsFloat());
}

// Blank or non-numeric text gives 0, which callers treat as no type given. " 12 " gives 12, and a
// fraction would be cut off.
int TF_Recebimento_Titulo::TipoBaixa() const { return static_cast<int>(rtl::StrToFloatDef(rtl::Trim(Edit3->Text()), 0)); }

// Gives the first box of the chosen criterion. Client and representative share Edit2 and fall
// under the default.
ui::TWinControl* TF_Recebimento_Titulo::CaixaDoCriterio() const {
    switch (Criterio()) {
        case TCriterio::Chave: return Edit1;
        case TCriterio::NumeroTitulo:
        case TCriterio::CodigoBarras: return Edit4;
        case TCriterio::Periodo: return DateEdit1;
        default: return Edit2;
    }
}

// Chave, NumeroTitulo and CodigoBarras hide the search button, because leaving their box already
// searches. The code, the month and the typed texts are emptied so that nothing entered under one
// criterion leaks into the next search. The two dates are left alone, so a period survives a
// change of criterion and back.
void TF_Recebimento_Titulo::MostraCriterio() {
    const TCriterio c = Criterio();
    const bool periodo = c == TCriterio::Periodo;
    const bool codigo = c == TCriterio::Cliente || c == TCriterio::Representante;
    Edit1->SetVisible(c == TCriterio::Chave);
    Edit4->SetVisible(c == TCriterio::NumeroTitulo || c == TCriterio::CodigoBarras);
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{DateEdit1, DateEdit2}) x->SetVisible(periodo);
    for (ui::TControl* x : std::initializer_list<ui::TControl*>{Edit2, b_cliente, Label2, Label6, Edit_Mes})
        x->SetVisible(codigo);
    b_executa->SetVisible(periodo || codigo);
    Edit1->SetText("");
    Edit4->SetText("");
    Edit2->SetText("");
    Label2->SetCaption("");
    Edit_Mes->SetValue(0);
}

// The gathered keys belong to the criterion they were typed under, so they are dropped, and the
// list is closed rather than left showing titles that the new criterion did not find.
void TF_Recebimento_Titulo::ComboBox1Change() {
    clausula_in_titulo.clear();
    Q_Titulo_Aberto->Close();
    b_detalhes->SetEnabled(false);
    MostraCriterio();
}

// Takes a snapshot of the filters for PesquisaTitulosAbertos. Missing values come out as 0: a
// combo with no choice, or a code such as "12a" that is not a whole number. Reativa_Sql relies on
// that to decide whether there is anything to search for.
TPesquisaTitulos TF_Recebimento_Titulo::Pesquisa() const {
    TPesquisaTitulos p;
    p.Criterio = Criterio();
    const rtl::Variant empresa = DBLookupComboBox3->KeyValue();
    p.Empresa = empresa.IsNull() ? 0 : static_cast<int>(empresa.AsFloat());
    p.Local = devolucao ? 0 : EmpresaLocal();
    p.DataBase = DataBase->Date();
    p.Chaves = clausula_in_titulo;
    int64_t codigo = 0;
    p.Codigo = rtl::TryStrToInt(rtl::Trim(Edit2->Text()), codigo) ? static_cast<double>(codigo) : 0;
    p.Mes = Edit_Mes->Value();
    p.Inicial = DateEdit1->Date();
    p.Final = DateEdit2->Date();
    return p;
}

// The key list must be complete before Open, since the query reads it at that moment. The time of
// day is removed from the base date so that charges count for the whole day. Marked rows are
// cleared last, as they refer to rows of the previous result.
void TF_Recebimento_Titulo::AbreTitulos(const std::vector<double>& Chaves) {
    Q_Titulo_Aberto->Close();
    // the list's keys travel in key list 2, as the searches leave them
    LimpaClausulaIn(2);
    for (double c : Chaves) InsereClausulaIn(2, rtl::Variant(c));
    Q_Titulo_Aberto->ParamByName("DATA_BASE").SetAsDate(rtl::DateOf(DataBase->Date()));
    Q_Titulo_Aberto->Open();
    DBGrid3->SelectedRows().Clear();
}

namespace {

// A gathering criterion's search: the title found joins the list.
void Junta(TF_Recebimento_Titulo& f, ui::TEdit& caixa) {
    // Runs each time the box is left, so blank text has to pass without a search: it is the state
    // after every accepted title. For a key, text that is not a number, or is 0, is ignored in the
    // same way.
    const std::string texto = rtl::Trim(caixa.Text());
    if (texto.empty() || (f.Criterio() == TCriterio::Chave && rtl::StrToFloatDef(texto, 0) == 0)) return;
    double chave = 0;
    // AchaTitulo reports a title it cannot accept by an exception. The typed text then stays in
    // the box for correction, and neither the gathered list nor the grid changes.
    try {
        TPesquisaTitulos p;
        p.Criterio = f.Criterio();
        const rtl::Variant empresa = f.DBLookupComboBox3->KeyValue();
        p.Empresa = empresa.IsNull() ? 0 : static_cast<int>(empresa.AsFloat());
        p.Local = f.EmpresaLocal();
        chave = AchaTitulo(p, texto);
    } catch (const ERecebimento& e) {
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
        if (caixa.CanFocus()) caixa.SetFocus();
        return;
    }
    // A title entered twice is kept once: with 501 and 730 gathered, another 501 leaves two keys.
    // The order of entry does not show, because the query sorts by due date and key.
    if (std::find(f.clausula_in_titulo.begin(), f.clausula_in_titulo.end(), chave) == f.clausula_in_titulo.end())
        f.clausula_in_titulo.push_back(chave);
    // Pesquisa hands over the whole gathered list, so the reopened grid shows the earlier titles
    // together with the new one.
    f.Reativa_Sql();
    // The box is emptied and focused for the next title. Leaving it empty later stops at the first
    // test above, so gathering ends without a message.
    caixa.SetText("");
    if (caixa.CanFocus()) caixa.SetFocus();
}

}  // namespace

void TF_Recebimento_Titulo::Edit1Exit() { Junta(*this, *Edit1); }
void TF_Recebimento_Titulo::Edit4Exit() { Junta(*this, *Edit4); }

// Lets the user add a title without leaving the box. With blank text nothing is searched and the
// focus simply stays.
void TF_Recebimento_Titulo::InsereTitulos1Click() {
    Edit1Exit();
    Edit1->SetFocus();
}

void TF_Recebimento_Titulo::InsereTtulos1Click() {
    Edit4Exit();
    Edit4->SetFocus();
}

// Shows the name behind the code, taking any criterion other than Cliente as a representative. A
// code that is not found clears the label. No search runs here; Reativa_Sql reads the code from
// the box itself.
void TF_Recebimento_Titulo::Edit2Exit() {
    const bool cliente = Criterio() == TCriterio::Cliente;
    const rtl::Variant nome = BuscaValorCampo(cliente ? "KORVA_FIN.CLIENTE" : "KORVA_FIN.REPRESENTANTE", "RAZAO_SOCIAL",
                                              cliente ? "CODIGO_CLIENTE" : "CODIGO_REPRESENTANTE", "",
                                              rtl::Variant(rtl::StrToFloatDef(rtl::Trim(Edit2->Text()), 0)));
    Label2->SetCaption(nome.IsNull() ? "" : nome.AsString());
}

void TF_Recebimento_Titulo::b_clienteClick() {
    if (Edit2->CanFocus()) Edit2->SetFocus();
    const bool cliente = Criterio() == TCriterio::Cliente;
    const std::string sql =
        cliente ? "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_CLIENTE \"Código\", NOME_FANTAZIA \"Fantasia\" "
                  "FROM KORVA_FIN.CLIENTE WHERE RAZAO_SOCIAL LIKE :wordsearch"
                : "SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_REPRESENTANTE \"Código\", NOME_FANTASIA \"Fantasia\" "
                  "FROM KORVA_FIN.REPRESENTANTE WHERE RAZAO_SOCIAL LIKE :wordsearch";
    const rtl::Variant v = F_PesquisaGlobal2->Open(sql, 2, 1, 1, pgWordSearch);
    // A null answer means that nothing was picked, and the box keeps its code. After a pick,
    // Edit2Exit is called by hand so that the name matches the new code without waiting for the
    // user to leave the box.
    if (v.IsNull()) return;
    Edit2->SetText(v.AsString());
    Edit2Exit();
}

// The order of the dates is judged only when both are filled in, and equal dates pass as a period
// of one day. A reversed period closes the old list, so that it cannot be taken for the answer. A
// period with a date missing goes on to Reativa_Sql, which closes the list without a message.
void TF_Recebimento_Titulo::b_executaClick() {
    if (Criterio() == TCriterio::Periodo && !DateEdit1->IsEmpty() && !DateEdit2->IsEmpty() &&
        DateEdit2->Date() < DateEdit1->Date()) {
        ui::MessageDlg("Data Inicial não pode ser maior que Data Final !", ui::TMsgDlgType::mtError, ui::mbOK);
        DateEdit1->SetText("");
        if (DateEdit1->CanFocus()) DateEdit1->SetFocus();
        Q_Titulo_Aberto->Close();
        return;
    }
    Reativa_Sql(b_executa);
    PageControl1->SetActivePage(TabSheet1);
}

// The common way to refresh the list; the sender is not used. A client or representative without a
// code, or a period missing a date, closes the query instead of searching. The gathering criteria
// are searched even when their list is empty.
void TF_Recebimento_Titulo::Reativa_Sql(ui::TObject*) {
    const TPesquisaTitulos p = Pesquisa();
    const bool codigo = p.Criterio == TCriterio::Cliente || p.Criterio == TCriterio::Representante;
    if ((codigo && p.Codigo == 0) || (p.Criterio == TCriterio::Periodo && (p.Inicial == 0 || p.Final == 0))) {
        Q_Titulo_Aberto->Close();
    } else {
        AbreTitulos(PesquisaTitulosAbertos(p));
    }
    // Repeats the test of AfterOpen with the page added, because a search may run while the second
    // page is in front, where no pending title can be opened.
    b_detalhes->SetEnabled(PageControl1->ActivePage() == TabSheet1 && Q_Titulo_Aberto->Active() &&
                           !Q_Titulo_Aberto->IsEmpty());
}

// Searches again only if the date changed while a list is open, since the charges shown depend on
// it. With the list closed the new date is just remembered, and the next search picks it up.
void TF_Recebimento_Titulo::DataBaseExit() {
    if (DataBase->Date() == v_data_base) return;
    v_data_base = DataBase->Date();
    if (Q_Titulo_Aberto->Active()) Reativa_Sql(DataBase);
}

void TF_Recebimento_Titulo::PageControl1Change() {
    if (PageControl1->ActivePage() == TabSheet1) {
        b_detalhes->SetEnabled(Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty());
        return;
    }
    b_detalhes->SetEnabled(false);
    // The period of the first page is offered to the second only while both of its dates are
    // blank, so dates entered there are not overwritten.
    if (RaruzoDateTimeEdit1->IsEmpty() && RaruzoDateTimeEdit2->IsEmpty() && Criterio() == TCriterio::Periodo) {
        RaruzoDateTimeEdit1->SetDate(DateEdit1->Date());
        RaruzoDateTimeEdit2->SetDate(DateEdit2->Date());
    }
    // The type list is opened on the first visit and set to key 0; later visits keep the user's
    // choice.
    if (!Q_Tipo_Baixa->Active()) {
        Q_Tipo_Baixa->Open();
        DBLookupComboBox2->SetKeyValue(rtl::Variant(0));
    }
    // The first visit runs the query by itself once both dates are known. With Q_Baixa already
    // open, a return to the page keeps the result that was there.
    if (!Q_Baixa->Active() && !RaruzoDateTimeEdit1->IsEmpty() && !RaruzoDateTimeEdit2->IsEmpty()) SpeedButton1Click();
}

// ------------------------------------------------------------- settlement type

void TF_Recebimento_Titulo::b_tipobaixaClick() {
    if (Edit3->CanFocus()) Edit3->SetFocus();
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    // Offers the types marked for receivables, of the six listed kinds, that the user may use. A
    // code can also be typed without this search, which is why Edit3Exit checks the type itself.
    p.Query->SQL().SetText(
        "SELECT DESCRICAO \"Descrição\", CODIGO_TIPO_BAIXA \"Código\",\n"
        "       DECODE(TIPO, 'B', 'Banco', 'C', 'Cheque Pré-Datado', 'V', 'Conversão', 'D', 'A Vista', 'F', "
        "'Desconto Folha', 'N', 'Cancelamento', '') \"Tipo\"\n"
        "  FROM KORVA_FIN.TIPO_BAIXA\n"
        " WHERE DESCRICAO LIKE :wordsearch AND TIPO IN ('C', 'B', 'N', 'D', 'F', 'V') AND RECEBER = 1\n"
        "   AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1");
    // Column 2 of the select is the code that goes into Edit3, so the code must remain the second
    // column if the text changes.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant v = p.Open();
    if (v.IsNull()) return;
    Edit3->SetText(v.AsString());
    Edit3Exit();
}

// Returns true only for a type that may be used, and b_baixar is enabled in that case alone. It
// also sets v_tipo_baixa, which b_baixarClick reads right after. The kind is stored before the
// check, so it means nothing after a false result.
bool TF_Recebimento_Titulo::Edit3Exit() {
    const int tipo = TipoBaixa();
    if (tipo == 0) {
        b_baixar->SetEnabled(false);
        return false;
    }
    const rtl::Variant descricao = BuscaValorCampo("KORVA_FIN.TIPO_BAIXA", "DESCRICAO", "CODIGO_TIPO_BAIXA", "", rtl::Variant(tipo));
    Label4->SetCaption(descricao.IsNull() ? "" : descricao.AsString());
    v_tipo_baixa = TipoDaBaixa(tipo);
    try {
        VerificaTipoBaixa(tipo, v_tipo_baixa);
    } catch (const ERecebimento& e) {
        b_baixar->SetEnabled(false);
        if (*e.what() == '\0') return false;  // not found, not receivable or not permitted
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtInformation, ui::mbOK);
        if (Edit3->CanFocus()) Edit3->SetFocus();
        return false;
    }
    // Kinds B, C and V settle several titles together, so the grid allows marking for them. The
    // same split stands in b_baixarClick as umTitulo, by the other three kinds; a new kind has to
    // be placed in both.
    const bool varios = v_tipo_baixa == "B" || v_tipo_baixa == "C" || v_tipo_baixa == "V";
    if (varios) DBGrid3->Options |= ui::dgMultiSelect;
    else DBGrid3->Options &= ~static_cast<ui::TDBGridOptions>(ui::dgMultiSelect);
    b_baixar->SetEnabled(true);
    return true;
}

// ------------------------------------------------------------- receipt

void TF_Recebimento_Titulo::AbreLinhas(const std::vector<double>& Titulos) {
    // Text and update object are put back first, so that the condition added below does not join
    // one from an earlier receipt and edits go to the work table. Key list 3 is used because list
    // 2 belongs to the open title list. It must be filled before Open.
    db::TQuery& q = *Q_Recebimento_Titulo;
    q.Close();
    q.SetUpdateObject(Upd_Recebimento_Titulo.get());
    q.SQL().SetText(sql_anterior);
    // the receipt's own lines, by a bound key list
    LimpaClausulaIn(3);
    for (double t : Titulos) InsereClausulaIn(3, rtl::Variant(t));
    q.SQL().Add("AND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3)");
    q.Open();
}

// The order is: accept the type, collect the titles, check them, read the parameters, write one
// work line per title, and only then open an editor. All the checks up to the parameters come
// before the first GravaLinha, so a refusal there leaves no proposed line behind.
void TF_Recebimento_Titulo::b_baixarClick() {
    const int tipo = TipoBaixa();
    if (tipo == 0) {
        ui::MessageDlg("Tipo de baixa inválida !", ui::TMsgDlgType::mtInformation, ui::mbOK);
        b_baixar->SetEnabled(false);
        if (Edit3->CanFocus()) Edit3->SetFocus();
        return;
    }
    // The check runs again even though the button is enabled, because the text in Edit3 may have
    // changed since, and v_tipo_baixa has to match it for everything below.
    if (!Edit3Exit()) return;
    if (!Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty()) return;
    LimpaLinhas();
    db::TQuery& t = *Q_Titulo_Aberto;
    // These kinds settle one title, the current row, and ignore the marks.
    const bool umTitulo = v_tipo_baixa == "D" || v_tipo_baixa == "F" || v_tipo_baixa == "N";
    // the gathering criteria receive the current row with the marked ones
    if (!umTitulo && (Criterio() == TCriterio::Chave || Criterio() == TCriterio::NumeroTitulo ||
                      Criterio() == TCriterio::CodigoBarras))
        DBGrid3->SelectedRows().SetCurrentRowSelected(true);
    // Say rows 1 and 3 are marked and the cursor is on row 2. For kind B, a search by period takes
    // 1 and 3, while a search by key takes 1, 2 and 3, the current row having just been marked.
    // For kind D the result is row 2 alone. With no marks at all the current row is taken.
    std::vector<double> titulos;
    const db::TBookmark atual = t.GetBookmark();
    if (!umTitulo && DBGrid3->SelectedRows().Count() > 0) {
        // in the list's order
        t.DisableControls();
        for (t.First(); !t.Eof(); t.Next())
            if (DBGrid3->SelectedRows().CurrentRowSelected())
                titulos.push_back(t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        // The walk ends at the last row, so the cursor is put back before the controls are
        // switched on again. EmpresaLocal depends on this too, as for a return it reads the
        // current row.
        t.GotoBookmark(atual);
        t.EnableControls();
    } else {
        titulos.push_back(t.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
    }
    // every received title is checked, the current and the automatically marked row too
    try {
        VerificaEspecieCobranca(tipo, titulos);
    } catch (const ERecebimento& e) {
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtInformation, ui::mbOK);
        return;
    }
    const int local = EmpresaLocal();
    const std::optional<TParametrosRecebimento> parametros = LeParametrosRecebimento(local);
    // PropoeLinha works from these parameters, so a company without them cannot go on to a
    // proposal.
    if (!parametros) {
        ui::MessageDlg("Atenção! É preciso configurar a tabela de parâmetros financeiros!", ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
        return;
    }
    const rtl::TDateTime base = DataBase->Date();
    // The titles are read again by key for the base date instead of being copied from the grid.
    // The proposal carries account numbers while the work table stores codes, so ContasParaCodigos
    // must come before GravaLinha. The last argument is true only for a full return settled by a
    // one-title kind.
    for (const TTituloAberto& aberto : LeTitulosAbertos(titulos, base)) {
        TLinhaRecebimento l = PropoeLinha(aberto, *parametros, base, tipo, devolucao && devolucao_integral && umTitulo);
        ContasParaCodigos(l, local);
        GravaLinha(l);
    }
    DBGrid3->SelectedRows().Clear();
    if (umTitulo) {
        AbreLinhas(titulos);
        auto& editor = ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(*this, "F_Recebimento_Titulo_Banco_Detalhe");
        F_Recebimento_Titulo_Banco_Detalhe = &editor;
        // Cleans up when the block is left, also by an exception from the editor. The data source
        // is detached before the form is freed, and the global pointer is cleared at the end so
        // that it does not outlive the form.
        struct Libera {
            TF_Recebimento_Titulo& f;
            TF_Recebimento_Titulo_Banco_Detalhe& e;
            ~Libera() {
                e.Liga(nullptr);
                f.FreeComponent(e);
                F_Recebimento_Titulo_Banco_Detalhe = nullptr;
            }
        } libera{*this, editor};
        editor.Liga(DS_Recebimento_Titulo.get());
        editor.RaruzoDBDateTimeEdit1->SetEnabled(true);
        editor.RaruzoDBDateTimeEdit1->SetColor(ui::clWindow);
        editor.AlteraRegistro(*Q_Recebimento_Titulo);
        // The receipt is recorded only if the editor left its Tag at 1; otherwise the line stays
        // unrecorded. The lines are read again to pick up what the user changed, and the first is
        // enough because a one-title kind proposes a single line.
        if (editor.Tag() == 1) {
            const std::vector<TLinhaRecebimento> linhas = LeLinhas();
            if (!linhas.empty()) GravaRecebimentoFatura(linhas.front());
        }
    } else {
        AbreLinhas(titulos);
        if (v_tipo_baixa == "B") {
            auto& banco = ui::Application().CreateForm<TF_Recebimento_Titulo_Banco>("F_Recebimento_Titulo_Banco");
            F_Recebimento_Titulo_Banco = &banco;
            banco.DateEdit1->SetDate(base);
            banco.Label9->SetCaption(rtl::FormatFloat("#,###,###,##0.00", TotalLiquido(LeLinhas())));
            banco.Edit7->SetText(DocumentoCredito(LeLinhas()));
            // Two lookups in a row: the company gives the code of its index, and that code gives
            // the description. If nothing is found the label stays blank.
            const rtl::Variant moeda = BuscaValorCampo(
                "KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "",
                BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_INDICE", "CODIGO_EMPRESA", "", rtl::Variant(local)));
            banco.Label14->SetCaption(moeda.IsNull() ? "" : moeda.AsString());
            banco.operacao = "N";
            banco.ShowModal();
            ui::Application().FreeComponent(banco);
            F_Recebimento_Titulo_Banco = nullptr;
        } else if (v_tipo_baixa == "C") {
            // Takes a number from the same sequence that Q_Cheque_PreAfterInsert uses. If it gives
            // 900, the query asks for cheques above 900, so those numbered later, such as 901, are
            // seen when it is reopened.
            ultima_sequence = ProximoSequencial("KORVA_FIN.SQ_CHEQUE_PRE");
            Q_Cheque_Pre->Close();
            // The text is set before the parameters, because assigning the SQL rebuilds the
            // parameter list and would lose values given earlier.
            Q_Cheque_Pre->SQL().SetText(sql_anterior_cheque);
            Q_Cheque_Pre->ParamByName("DATA").SetAsDate(rtl::DateOf(base));
            Q_Cheque_Pre->ParamByName("ULTIMA_SEQUENCE").SetAsFloat(ultima_sequence);
            Q_Cheque_Pre->Open();
            auto& cheque = ui::Application().CreateForm<TF_Recebimento_Titulo_Cheque>("F_Recebimento_Titulo_Cheque");
            F_Recebimento_Titulo_Cheque = &cheque;
            cheque.operacao_cheque = "N";
            cheque.ShowModal();
            ui::Application().FreeComponent(cheque);
            F_Recebimento_Titulo_Cheque = nullptr;
        } else {
            // For a conversion the titles have to pass VerificaMesmoCliente together, which is
            // tested before the dialog is created.
            try {
                VerificaMesmoCliente(titulos);
            } catch (const ERecebimento& e) {
                ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
                return;
            }
            auto& conversao =
                ui::Application().CreateForm<TF_Recebimento_Titulo_Conversao>("F_Recebimento_Titulo_Conversao");
            F_Recebimento_Titulo_Conversao = &conversao;
            conversao.Q_Titulo_Destino->Close();
            conversao.Q_Titulo_Destino->Open();
            conversao.ShowModal();
            ui::Application().FreeComponent(conversao);
            F_Recebimento_Titulo_Conversao = nullptr;
        }
    }
    // The condition on key list 3 belongs to this receipt, so the base text is put back after
    // closing. The new search then reads the titles again, and the list shows what the dialog has
    // recorded.
    Q_Recebimento_Titulo->Close();
    Q_Recebimento_Titulo->SQL().SetText(sql_anterior);
    Reativa_Sql(b_baixar);
}

// Copies amounts and account numbers to a scratch line, lets ContasParaCodigos replace the numbers
// by codes, and stores these in the CONTA_ACRESCIMO and CONTA_DESCONTO fields. The shown CONTA_CA
// and CONTA_CD fields are not changed. The codes travel with the same post because this runs just
// before it.
void TF_Recebimento_Titulo::Q_Recebimento_TituloBeforePost(db::TDataSet& d) {
    // the line editor shows account numbers; the line stores account codes
    TLinhaRecebimento l;
    l.Acrescimo1 = d.FieldByName("ACRESCIMO1").AsFloat();
    l.Acrescimo2 = d.FieldByName("ACRESCIMO2").AsFloat();
    l.Desconto1 = d.FieldByName("DESCONTO1").AsFloat();
    l.Desconto2 = d.FieldByName("DESCONTO2").AsFloat();
    // an account the user gave counts even for an amount of 0 on a recorded line
    l.ContaAcrescimo1 = d.FieldByName("CONTA_CA1").Value();
    l.ContaAcrescimo2 = d.FieldByName("CONTA_CA2").Value();
    l.ContaDesconto1 = d.FieldByName("CONTA_CD1").Value();
    l.ContaDesconto2 = d.FieldByName("CONTA_CD2").Value();
    ContasParaCodigos(l, EmpresaLocal());
    d.FieldByName("CONTA_ACRESCIMO1").SetValue(l.ContaAcrescimo1);
    d.FieldByName("CONTA_ACRESCIMO2").SetValue(l.ContaAcrescimo2);
    d.FieldByName("CONTA_DESCONTO1").SetValue(l.ContaDesconto1);
    d.FieldByName("CONTA_DESCONTO2").SetValue(l.ContaDesconto2);
}

// ------------------------------------------------------------- cheque defaults

void TF_Recebimento_Titulo::Q_Cheque_PreBeforeInsert(db::TDataSet& d) {
    // Counted before the insert so that the new row is not included: the first cheque leaves 0
    // here, the third leaves 2.
    v_total_cheques_inserido = d.IsEmpty() ? 0 : d.RecordCount();
}

// Fills a new cheque with what can be known before the user types. Its key is drawn from the
// sequence at this point and not at the post, so a cheque that is given up leaves a gap in the
// numbers.
void TF_Recebimento_Titulo::Q_Cheque_PreAfterInsert(db::TDataSet& d) {
    const int local = EmpresaLocal();
    d.FieldByName("TIPO_PESSOA").SetAsString("F");
    d.FieldByName("CODIGO_EMPRESA").SetAsInteger(local);
    d.FieldByName("CODIGO_EMPRESA_LOCAL").SetAsInteger(local);
    d.FieldByName("NUMERO_COBRANCA").SetAsInteger(0);
    d.FieldByName("DATA").SetAsDateTime(rtl::DateOf(DataBase->Date()));
    d.FieldByName("SEQUENCIAL_CHEQUE_PRE").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_CHEQUE_PRE"));
    // The representative is that of the current receipt line; with no lines open the field is left
    // for the user.
    if (Q_Recebimento_Titulo->Active() && !Q_Recebimento_Titulo->IsEmpty())
        d.FieldByName("CODIGO_REPRESENTANTE").SetValue(Q_Recebimento_Titulo->FieldByName("CODIGO_REPRESENTANTE").Value());
    // The current account is taken from the cheque dialog, so this part runs only while that
    // dialog exists. A cheque inserted without it gets no account here.
    if (F_Recebimento_Titulo_Cheque) {
        const rtl::Variant conta = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "SEQUENCIAL_CONTA_CORRENTE",
                                                   "NUMERO_CONTA", "", rtl::Variant(F_Recebimento_Titulo_Cheque->Edit3->Text()));
        if (conta.IsNull()) {
            ui::MessageDlg("Número de Conta Corrente Inválido !", ui::TMsgDlgType::mtError, ui::mbOK);
            if (F_Recebimento_Titulo_Cheque->Edit3->CanFocus()) F_Recebimento_Titulo_Cheque->Edit3->SetFocus();
            // The new row must not survive without an account, so it is dropped and the cache is
            // emptied. Abort then raises the silent exception, which keeps the code that asked for
            // the insert from going on as if a row were there.
            Q_Cheque_Pre->Cancel();
            Q_Cheque_Pre->CancelUpdates();
            rtl::Abort();
        }
        d.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(conta);
    }
    const rtl::Variant especie = BuscaValorCampo("KORVA_FIN.PARAMETROS", "SEQUENCIAL_ESPECIE_CHEQUE", "CODIGO_EMPRESA", "",
                                                 rtl::Variant(local));
    // A company without a default cheque kind leaves both fields blank. Code and description are
    // what the user sees; Q_Cheque_PreBeforePost turns the code into the key that is stored.
    if (!especie.IsNull()) {
        d.FieldByName("CODIGO_ESPECIE").SetValue(
            BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "CODIGO_ESPECIE", "SEQUENCIAL_ESPECIE_TITULO", "", especie));
        d.FieldByName("DESCRICAO_ESPECIE").SetValue(
            BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "DESCRICAO", "SEQUENCIAL_ESPECIE_TITULO", "", especie));
    }
}

// Turns the codes the user typed into the keys the cheque table stores. It runs at every post, so
// a corrected bank, agency or kind replaces the key found before.
void TF_Recebimento_Titulo::Q_Cheque_PreBeforePost(db::TDataSet& d) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT SEQUENCIAL_AGENCIA FROM KORVA_FIN.AGENCIA WHERE CODIGO_AGENCIA = :agencia AND CODIGO_BANCO = :banco");
    q.ParamByName("agencia").SetValue(d.FieldByName("CODIGO_AGENCIA").Value());
    q.ParamByName("banco").SetValue(d.FieldByName("CODIGO_BANCO").Value());
    q.Open();
    // An agency is identified by its own code together with the bank's. If the pair is unknown the
    // key is set to null, so that a key from an earlier entry does not stay on the cheque.
    d.FieldByName("SEQUENCIAL_AGENCIA").SetValue(q.IsEmpty() ? rtl::Variant::Null() : q.Fields()[0].Value());
    d.FieldByName("SEQUENCIAL_ESPECIE_TITULO")
        .SetValue(BuscaValorCampo("KORVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", "",
                                  d.FieldByName("CODIGO_ESPECIE").Value()));
}

// ------------------------------------------------------------- title details

// The one-title protocol of the receivable list: the title opened read-only in its editor.
void AbreTituloSomenteLeitura(double empresa, double chave, bool aprovacao) {
    // The title list serves here as a carrier: it brings the query and the editor the details
    // need, and it is released when the function returns. Company and key are bound before Open so
    // that the list holds the requested title.
    auto lista = ui::MakeOwned<TF_Titulo_Receber_Novo>("F_Titulo_Receber_Novo");
    db::TQuery& q = *lista->Q_Titulo_Receber;
    q.Close();
    q.ParamByName("EMPRESA").SetAsFloat(empresa);
    q.ParamByName("CHAVE").SetAsFloat(chave);
    for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
    q.Open();
    TF_Titulo_Receber_Novo_Detalhe& ed = *lista->F_Titulo_Receber_Novo_Detalhe;
    // Everything is switched off first and the exit button then switched on again; in the other
    // order the user would be left without it.
    HabilitaControles(ed, false);
    ed.B_Sair->SetEnabled(true);
    // An approval restricts the editor further: no new or save items, no instalment button and a
    // read-only radio group. These are set before the click on B_Altera that brings the title into
    // the editor.
    if (aprovacao) {
        for (ui::TMenuItem* m : {ed.Novo1, ed.Grava1}) m->SetVisible(false);
        ed.b_parcela->SetVisible(false);
        ed.RaruzoDBRadioGroup1->SetReadOnly(true);
    }
    lista->B_Altera->Click();
    if (aprovacao) ed.b_del_instrucao->SetEnabled(false);
}

// The company passed on is the title's own and not the one in the filter, which may stand at
// "<Todas>" with key 0.
void TF_Recebimento_Titulo::b_detalhesClick() {
    if (!Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty()) return;
    AbreTituloSomenteLeitura(Q_Titulo_Aberto->FieldByName("CODIGO_EMPRESA").AsFloat(),
                             Q_Titulo_Aberto->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), false);
}

// The guard is declared before the title is opened, so the approval screen's timer is switched on
// again on every way out, including an exception while reading the fields. It does not stop the
// timer itself.
void AbreTituloReceberAprovacao(hostscreens::TF_AprovacaoTituloPagar& Aprovacao) {
    struct ReligaTimer {
        hostscreens::TF_AprovacaoTituloPagar& a;
        ~ReligaTimer() { a.Timer1.Enabled = true; }
    } religa{Aprovacao};
    AbreTituloSomenteLeitura(static_cast<double>(Aprovacao.Q_Empresa.FieldByName("CODIGO_EMPRESA").AsInteger()),
                             Aprovacao.Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat(), true);
}
