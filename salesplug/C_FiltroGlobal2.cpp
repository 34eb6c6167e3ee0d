/*
 * Turns criteria rows typed in a dialog into the WHERE condition of a list query and reopens the
 * list with it. Filtro drives the work: it loads the list's columns, shows the dialog, has
 * MontaCondicao build the new text and parameters, tries them on QryTeste and only then changes
 * the list. A refused value or a failed test ends in a message and leaves the list's text as it
 * was. Comment lines in the SQL mark where the condition and the sort begin, so a later filter can
 * replace an earlier one.
 */
#include "salesplug/C_FiltroGlobal2.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// Pairs the operator name stored in a criteria row with the SQL token written for it.
struct Operador {
    const char* nome;
    const char* sql;
};
// The SQL operator of each criterion.
constexpr Operador kOperadores[] = {
    {"CONTENDO", "LIKE"},  {"INICIADO", "LIKE"}, {"FINALIZADO", "LIKE"},   {"IGUAL", "="},
    {"DIFERENTE", "<>"},   {"MAIOR", ">"},       {"MAIOR IGUAL", ">="},    {"MENOR", "<"},
    {"MENOR IGUAL", "<="}, {"ENTRE", "BETWEEN"}, {"NULO", "IS NULL"},      {"DENTRO", "IN"},
};

// The match is exact, so a blank or differently spelled name raises an exception, which Filtro
// reports as a criteria error.
const char* OperadorSQL(const std::string& nome) {
    for (const Operador& op : kOperadores)
        if (nome == op.nome) return op.sql;
    throw rtl::Exception("Operador inválido: " + nome);
}

// Searches from the end, so that when a marker occurs more than once the last one counts. Returns
// -1 when no line holds it.
int UltimaLinhaCom(const std::vector<std::string>& linhas, const std::string& marcador) {
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas[static_cast<size_t>(i)].find(marcador) != std::string::npos) return i;
    return -1;
}

bool EhData(db::TFieldType tipo) { return tipo == db::ftDate || tipo == db::ftDateTime || tipo == db::ftTime; }
bool EhTexto(db::TFieldType tipo) { return tipo == db::ftString || tipo == db::ftMemo; }

// The typed text as a value of the column's kind.
rtl::Variant ValorDaColuna(const std::string& texto, db::TFieldType tipo) {
    // An unreadable date gets its own exception type so that Filtro can show the expected format
    // instead of the general message.
    if (EhData(tipo)) {
        rtl::TDateTime data = 0;
        if (!rtl::TryStrToDate(texto, data)) throw EDataInvalida("Data Inválida!\n\rFormato válido : DD/MM/AAAA");
        return rtl::Variant::FromDate(data);
    }
    // A column of unknown type is bound as text, with no check of its content.
    if (EhTexto(tipo) || tipo == db::ftUnknown) return rtl::Variant(texto);
    // "true" and "S" in either case, and "1", give true; other text gives false and raises no
    // error.
    if (tipo == db::ftBoolean) return rtl::Variant(rtl::SameText(texto, "true") || texto == "1" || rtl::SameText(texto, "S"));
    return rtl::Variant(rtl::StrToFloat(texto));  // raises EConvertError naming the text
}

// Names the query lacks are skipped. This happens when the last filter had three criteria and the
// new one has two: the saved FILTRO_3 no longer has a place in the text.
void CopiaParametros(db::TQuery& query, const std::vector<std::pair<std::string, rtl::Variant>>& valores) {
    for (const auto& [nome, valor] : valores)
        if (db::TParam* p = query.Params().FindParam(nome)) p->SetValue(valor);
}

// A criterion's parameter takes the type of its new value: a parameter that
// survives a change of the text would convert it to the type of the last filter.
void CopiaCriterios(db::TQuery& query, const std::vector<std::pair<std::string, rtl::Variant>>& valores) {
    for (const auto& [nome, valor] : valores) {
        if (db::TParam* p = query.Params().FindParam(nome)) {
            p->Clear();
            p->SetDataType(db::ftUnknown);
            p->SetValue(valor);
        }
    }
}

}  // namespace

// The select exists only to give the rows their shape: 1 = 0 keeps it empty, and the rpad widths
// equal the field sizes below. A whole DENTRO list has to fit in the 40 characters of VALOR1.
void PreparaCriterios(db::TQuery& Query, db::TUpdateSQL& Update) {
    Query.SetDatabaseName("Data_Base");
    Query.SQL().SetText(
        "select  rpad(' ',2) conector,\nrpad(' ',30) campo,\nrpad(' ',15) operador,\nrpad(' ',40) valor1,\n"
        "rpad(' ',40) valor2\nfrom dual\nwhere 1 = 0");
    Query.AddField("CONECTOR", db::ftString, 2);
    Query.AddField("CAMPO", db::ftString, 30);
    Query.AddField("OPERADOR", db::ftString, 15);
    Query.AddField("VALOR1", db::ftString, 40);
    Query.AddField("VALOR2", db::ftString, 40);
    // With cached updates, posted rows stay in memory. The three update statements are bare SQL
    // comments and hold no command.
    Query.SetCachedUpdates(true);
    Update.ModifySQL().SetText("/* inserido para permitir alterar */");
    Update.InsertSQL().SetText("/* inserido para permitir inserir */");
    Update.DeleteSQL().SetText("/* inserido para permitir excluir */");
    Query.SetUpdateObject(&Update);
}

// Returns the bare name, FILTRO_1 for n = 1, as FindParam is given it; the colon for the SQL text
// is added in MontaCondicao.
std::string NomeParametroFiltro(int n) { return "FILTRO_" + std::to_string(n); }

TF_FiltroGlobal2::TF_FiltroGlobal2() {
    SetCaption("Filtro");
    Q_Criterio = std::make_unique<db::TQuery>("Q_Criterio");
    Upd_Criterio = std::make_unique<db::TUpdateSQL>("Upd_Criterio");
    PreparaCriterios(*Q_Criterio, *Upd_Criterio);
    // The handler reads DBComboBox1, which AfterConstruction creates, so no row may be inserted
    // before that.
    Q_Criterio->AfterInsert = [this](db::TDataSet& d) { Q_CriterioAfterInsert(d); };
    DS_Criterio = std::make_unique<db::TDataSource>(Q_Criterio.get());
    // A separate query for the trial run, so that a refused condition never reaches the list's own
    // query.
    QryTeste = std::make_unique<db::TQuery>("QryTeste");
    QryTeste->SetDatabaseName("Data_Base");
}

TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

void TF_FiltroGlobal2::AfterConstruction() {
    DBComboBox3 = &ui::CreateControl<ui::TDBComboBox>(*this, "DBComboBox3", this);
    DBComboBox1 = &ui::CreateControl<ui::TDBComboBox>(*this, "DBComboBox1", this);
    DBComboBox2 = &ui::CreateControl<ui::TDBComboBox>(*this, "DBComboBox2", this);
    DBEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit1", this);
    DBEdit2 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit2", this);
    DBNavigator1 = &ui::CreateControl<ui::TDBNavigator>(*this, "DBNavigator1", this);
    B_OK = &ui::CreateControl<ui::TSpeedButton>(*this, "B_OK", this);
    B_Cancela = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Cancela", this);
    const std::pair<ui::TDBComboBox*, const char*> combos[] = {
        {DBComboBox3, "CONECTOR"}, {DBComboBox1, "CAMPO"}, {DBComboBox2, "OPERADOR"}};
    for (auto [combo, campo] : combos) {
        combo->Style = ui::TComboBoxStyle::csDropDownList;
        combo->SetDataSource(DS_Criterio.get());
        combo->SetDataField(campo);
    }
    // MontaCondicao compares with the literal "OU"; a changed caption here would silently turn
    // that connector into AND.
    DBComboBox3->Items().SetText("E\nOU");
    // Each entry must be spelled as in kOperadores, or OperadorSQL raises an exception when the
    // row is used.
    DBComboBox2->Items().SetText(
        "CONTENDO\nDENTRO\nDIFERENTE\nENTRE\nFINALIZADO\nIGUAL\nINICIADO\nMAIOR\nMAIOR IGUAL\nMENOR\nMENOR IGUAL\nNULO");
    DBEdit1->SetDataSource(DS_Criterio.get());
    DBEdit1->SetDataField("VALOR1");
    DBEdit2->SetDataSource(DS_Criterio.get());
    DBEdit2->SetDataField("VALOR2");
    DBNavigator1->SetDataSource(DS_Criterio.get());
    // Rows are deleted without a question; they are criteria in the cache, not stored data.
    DBNavigator1->ConfirmDelete = false;
    B_OK->SetCaption("&OK");
    B_Cancela->SetCaption("&Cancela");
    DBEdit1->OnClick = [this](ui::TObject* s) { DBEdit1Click(s); };
    DBEdit2->OnClick = [this](ui::TObject* s) { DBEdit2Click(s); };
    DBEdit2->OnDblClick = [this](ui::TObject* s) { DBEdit2Click(s); };
    // Entering the field also runs the check, so VALOR2 is locked or unlocked when it is reached
    // by keyboard and not only by mouse.
    DBEdit2->OnEnter = [this](ui::TObject* s) { DBEdit2Click(s); };
    DBComboBox2->OnChange = [this](ui::TObject* s) { DBComboBox2Change(s); };
    B_OK->OnClick = [this](ui::TObject* s) { B_OK1Click(s); };
    B_Cancela->OnClick = [this](ui::TObject* s) { B_Cancela1Click(s); };
    ui::TForm::AfterConstruction();
}

// Gives a new row a usable start: connector E, operator IGUAL and, when the column combo has
// nothing selected, the list's first column.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(db::TDataSet& DataSet) {
    DataSet.FieldByName("CONECTOR").SetAsString("E");
    DataSet.FieldByName("OPERADOR").SetAsString("IGUAL");
    if (DBComboBox1->ItemIndex() < 0) DataSet.FieldByName("CAMPO").SetAsString(CampoDefault);
}

// NULO compares with nothing, so VALOR1 is locked for it.
void TF_FiltroGlobal2::DBEdit1Click(ui::TObject*) {
    DBEdit1->SetReadOnly(rtl::Trim(Q_Criterio->FieldByName("OPERADOR").AsString()) == "NULO");
}

// Only ENTRE has an upper bound, so VALOR2 is locked for the other operators.
void TF_FiltroGlobal2::DBEdit2Click(ui::TObject*) {
    DBEdit2->SetReadOnly(rtl::Trim(Q_Criterio->FieldByName("OPERADOR").AsString()) != "ENTRE");
}

// Drops values the new operator does not use. Going from ENTRE to MAIOR clears VALOR2 and keeps
// VALOR1; going to NULO clears both.
void TF_FiltroGlobal2::DBComboBox2Change(ui::TObject*) {
    const std::string op = rtl::Trim(DBComboBox2->Text());
    if (op == "NULO") Q_Criterio->FieldByName("VALOR1").Clear();
    if (op != "ENTRE") Q_Criterio->FieldByName("VALOR2").Clear();
}

// Only ends ShowModal; Filtro does the actual work after the dialog has closed.
void TF_FiltroGlobal2::B_OK1Click(ui::TObject*) { SetModalResult(ui::mrOk); }
void TF_FiltroGlobal2::B_Cancela1Click(ui::TObject*) { SetModalResult(ui::mrCancel); }

// Works on a copy of the query's lines and leaves MTable unchanged, so a failure here costs the
// list nothing. With no criteria rows the result is the text without any earlier condition.
TF_FiltroGlobal2::Condicao TF_FiltroGlobal2::MontaCondicao(const db::TQuery& MTable) {
    Condicao c;
    c.linhas = MTable.SQL().Lines();
    const int w = UltimaLinhaCom(c.linhas, "/* Clausula WHERE */");
    const int o = UltimaLinhaCom(c.linhas, "/* Clausula ORDER BY */");
    if (o >= 0) {
        c.ordem.assign(c.linhas.begin() + o, c.linhas.end());
        c.linhas.resize(static_cast<size_t>(o));
    }
    if (w >= 0 && w < static_cast<int>(c.linhas.size())) c.linhas.resize(static_cast<size_t>(w));

    // Numbers follow the count of parameters, not of rows: after an ENTRE in the first row, the
    // second row starts at :FILTRO_3.
    auto novoParametro = [&c](const rtl::Variant& valor) {
        const std::string nome = NomeParametroFiltro(static_cast<int>(c.parametros.size()) + 1);
        c.parametros.emplace_back(nome, valor);
        return ":" + nome;
    };
    // The loop moves the cursor, so the current row is remembered and restored at the end.
    db::TBookmark marca = Q_Criterio->GetBookmark();
    Q_Criterio->First();
    for (; !Q_Criterio->Eof(); Q_Criterio->Next()) {
        const std::string campo = rtl::Trim(Q_Criterio->FieldByName("CAMPO").AsString());
        const std::string operador = rtl::Trim(Q_Criterio->FieldByName("OPERADOR").AsString());
        const std::string valor1 = rtl::Trim(Q_Criterio->FieldByName("VALOR1").AsString());
        const std::string valor2 = rtl::Trim(Q_Criterio->FieldByName("VALOR2").AsString());
        std::string conector;
        // The first row opens the clause, and its own connector is ignored.
        if (c.criterios == 0) {
            c.linhas.push_back("/* Clausula WHERE */");
            c.linhas.push_back("WHERE ");
        } else {
            // Anything but OU, blank included, becomes AND. No parentheses are written, so SQL
            // precedence applies: A OR B AND C reads as A OR (B AND C).
            conector = rtl::Trim(Q_Criterio->FieldByName("CONECTOR").AsString()) == "OU" ? "OR" : "AND";
        }
        ++c.criterios;
        // Only the list's own columns: the database would take an unknown
        // quoted name for a text.
        const db::TField* coluna = MTable.FindField(campo);
        if (!coluna) throw rtl::Exception("Coluna desconhecida: " + campo);
        const db::TFieldType tipo = coluna->DataType();
        std::string comparacao;
        // IS NULL takes no operand: comparacao stays empty and no parameter is created.
        if (operador == "NULO") {
        } else if (operador == "ENTRE") {
            // Two statements keep the order fixed: the lower bound gets the lower parameter
            // number.
            comparacao = novoParametro(ValorDaColuna(valor1, tipo));
            comparacao += " AND " + novoParametro(ValorDaColuna(valor2, tipo));
        } else if (operador == "DENTRO") {
            std::string lista;
            size_t inicio = 0;
            // Splits at commas and binds each trimmed item: "1, 2,3" gives (:FILTRO_1, :FILTRO_2,
            // :FILTRO_3). A comma always separates, so it cannot be a decimal sign here. An empty
            // item is still converted, and a date column refuses it.
            for (size_t fim;; inicio = fim + 1) {
                fim = valor1.find(',', inicio);
                const std::string item = rtl::Trim(valor1.substr(inicio, fim == std::string::npos ? fim : fim - inicio));
                lista += (lista.empty() ? "" : ", ") + novoParametro(ValorDaColuna(item, tipo));
                if (fim == std::string::npos) break;
            }
            comparacao = "(" + lista + ")";
        } else {
            std::string valor = valor1;
            // The wildcards go into the bound value, not into the SQL text. They are added before
            // the conversion, so on a date column "%01/02/2020%" is refused as an invalid date.
            if (operador == "CONTENDO") valor = "%" + valor + "%";
            if (operador == "INICIADO") valor = valor + "%";
            if (operador == "FINALIZADO") valor = "%" + valor;
            comparacao = novoParametro(ValorDaColuna(valor, tipo));
        }
        // A second row on column UF with IGUAL gives AND  "UF" = :FILTRO_2 when the first row used
        // one parameter.
        std::string linha = conector + "  \"" + campo + "\" " + OperadorSQL(operador);
        if (!comparacao.empty()) linha += " " + comparacao;
        c.linhas.push_back(linha);
    }
    if (Q_Criterio->BookmarkValid(marca)) Q_Criterio->GotoBookmark(marca);
    return c;
}

void TF_FiltroGlobal2::Filtro(db::TQuery& MTable) {
    DBComboBox1->Items().Clear();
    for (int i = 0; i < MTable.FieldCount(); ++i) DBComboBox1->Items().Add(MTable.Fields()[i].FieldName());
    CampoDefault = MTable.FieldCount() > 0 ? MTable.Fields()[0].FieldName() : std::string();
    // The current values are saved before the text is replaced, so that they can be set again on
    // both the test query and the list.
    ParametersValues.clear();
    for (const auto& p : MTable.Params()) ParametersValues.emplace_back(p->Name(), p->Value());
    // Clears the saved values on every way out, early returns and exceptions included.
    struct Esquece {
        std::vector<std::pair<std::string, rtl::Variant>>& valores;
        ~Esquece() { valores.clear(); }
    } esquece{ParametersValues};

    // Opened only once: rows from an earlier call on the same form stay in the cache and are
    // offered again.
    if (!Q_Criterio->Active()) Q_Criterio->Open();
    Q_Criterio->First();
    // Reset before the dialog, so that cancel, a refused criterion or a failed reopening all leave
    // it false.
    OK = false;
    if (ShowModal() != ui::mrOk) return;
    // Posts a row still being edited; otherwise its last typed value could be missing from the
    // condition.
    Q_Criterio->CheckBrowseMode();

    Condicao c;
    // EDataInvalida derives from rtl::Exception, so its handler has to come first for its own
    // message to be shown.
    try {
        c = MontaCondicao(MTable);
    } catch (const EDataInvalida& e) {
        ui::MessageDlg(e.Message(), ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    } catch (const rtl::Exception&) {
        // A value that is not of its column's kind is a criterion the
        // database would refuse.
        ui::MessageDlg("Erro no Critério de Seleção!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }

    bool passou = true;
    try {
        QryTeste->Close();
        rtl::TStringList teste;
        for (const std::string& l : c.linhas) teste.Add(l);
        // The extra condition joins with AND when a WHERE was written and opens one otherwise. The
        // sort lines are left out of the test.
        teste.Add(c.criterios > 0 ? "AND 1 = 0" : "WHERE 1 = 0");
        QryTeste->SQL().Assign(teste);
        CopiaParametros(*QryTeste, ParametersValues);
        // Must come after CopiaParametros: the saved values may include FILTRO_1 of the last
        // filter, and the new value has to win.
        CopiaCriterios(*QryTeste, c.parametros);
        QryTeste->Open();
    } catch (const std::exception&) {
        passou = false;  // any failure of the test is a refused criterion
    }
    QryTeste->Close();
    if (!passou) {
        ui::MessageDlg("Erro no Critério de Seleção!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }

    // Rebuilds the full text with the sort lines, marker included, back at the end.
    rtl::TStringList texto;
    for (const std::string& l : c.linhas) texto.Add(l);
    for (const std::string& l : c.ordem) texto.Add(l);
    MTable.Close();
    MTable.SQL().Assign(texto);
    CopiaParametros(MTable, ParametersValues);
    CopiaCriterios(MTable, c.parametros);
    MTable.Open();
    // Set last, so it is true only if the list reopened without an exception.
    OK = true;
}
