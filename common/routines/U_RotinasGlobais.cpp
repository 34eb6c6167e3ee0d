/*
 * Runs the program's shared look-ups, sequence reads and audit log on the database known as
 * "Data_Base", rewrites SQL text and locks or unlocks the controls of a form. The statements in
 * rotinas_globais take a query maker, so they work on whatever connection the caller supplies; the
 * plain functions of the same names pass them the maker that Sobre builds. Query objects last for
 * one call, except in AbreConsulta, which hands its query to the caller. An audit entry passes the
 * LogAuditoriaAtivo switch first, then takes a route that depends on whether the caller has a
 * transaction open, so that logging does not commit the caller's work.
 */
#include "common/routines/U_RotinasGlobais.h"

#include "common/routines/GravadorAutonomo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/StdCtrls.h"

std::string FormAtual;
// Off at start: GravaLogAuditoria returns without touching the database until this is set to true.
bool LogAuditoriaAtivo = false;

namespace {

// A query without owner on the library's database; freed by the caller's scope.
std::unique_ptr<db::TQuery> NovaQuery(const std::string& sql, const char* databaseName = "Data_Base") {
    auto query = std::make_unique<db::TQuery>();
    query->SetDatabaseName(databaseName);
    query->SQL().SetText(sql);
    return query;
}

// The maker of the shared routines' queries on the library's database.
rotinas_globais::NovaQuery Sobre(const char* databaseName = "Data_Base") { return db::QueriesOn(databaseName); }

// The first column of the first row, Null when there is none.
rtl::Variant PrimeiroValor(db::TCustomQuery& query) {
    // The query stays open afterwards, so a caller can still ask IsEmpty to tell a missing row
    // from a Null column, as BuscaValorCampo does.
    query.Open();
    if (query.IsEmpty() || query.FieldCount() == 0) return rtl::Variant::Null();
    return query.Fields()[0].Value();
}

// Table, columns, key column and condition become part of the statement as SQL text, so they have
// to be valid SQL from the program itself; only the key's value is bound, under the parameter name
// "1". With "T", "A", "ID" and "X = 1 OR Y = 2" the result is "SELECT A FROM T WHERE ID = :1",
// then on a new line "AND (X = 1 OR Y = 2)".
std::string ComandoBusca(const std::string& Tabela, const std::string& Campos, const std::string& CampoChave,
                         const std::string& Condicao) {
    std::string sql = "SELECT " + Campos + " FROM " + Tabela + " WHERE " + CampoChave + " = :1";
    // Without the parentheses an OR in the condition would also let through rows whose key does
    // not match.
    if (!Condicao.empty()) sql += "\nAND (" + Condicao + ")";
    return sql;
}

}  // namespace

// ---- the same statements on any connection

namespace rotinas_globais {

std::string UsuarioBanco(const NovaQuery& Nova) {
    auto q = Nova("select user \"USER\" from dual");
    return PrimeiroValor(*q).AsString();
}

// Takes the time from the database server, not from the workstation's clock. There is no test for
// an empty result because DUAL has one row; the alias in the statement has to match the name given
// to FieldByName.
rtl::TDateTime DataHoraServidor(const NovaQuery& Nova) {
    auto q = Nova("SELECT SYSDATE \"Data\" FROM DUAL");
    q->Open();
    return q->FieldByName("Data").AsDateTime();
}

rtl::Variant EmpresaAtual(const NovaQuery& Nova) {
    auto q = Nova("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
    const rtl::Variant empresa = PrimeiroValor(*q);
    // A Null or empty value is passed on unchanged, so "no company set" stays distinct from
    // company 0; anything else is normalised to an integer.
    return empresa.IsNullOrEmpty() ? empresa : rtl::Variant(empresa.AsInteger());
}

std::optional<rtl::Blob> LogotipoEmpresa(const NovaQuery& Nova) {
    // A missing logo must never stop a report: any failure gives none.
    try {
        // The maker is called inside the try, so failing to obtain the query also counts as having
        // no logo.
        auto q = Nova("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA");
        const rtl::Variant logo = PrimeiroValor(*q);
        if (logo.IsNullOrEmpty()) return std::nullopt;
        // The column may arrive as a blob or as text. Zero length means no logo in both cases, so
        // a returned value holds at least one byte.
        if (logo.Type() == rtl::VarType::Blob) return logo.AsBlob().empty() ? std::nullopt : std::optional(logo.AsBlob());
        const std::string bytes = logo.AsString();
        if (bytes.empty()) return std::nullopt;
        return rtl::Blob(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Coluna is placed in the statement as SQL text, not bound. The statement has no WHERE, so the
// first row of the table supplies the setting, and an empty table gives Null just as an unset
// column does.
rtl::Variant ValorConfiguracao(const NovaQuery& Nova, const std::string& Coluna) {
    auto q = Nova("SELECT " + Coluna + " FROM KORVA.CONFIG_KORVA");
    return PrimeiroValor(*q);
}

std::optional<rtl::Variant> BuscaValorCampo(const NovaQuery& Nova, const std::string& Tabela,
                                            const std::string& Campo, const std::string& CampoChave,
                                            const std::string& Condicao, const rtl::Variant& Valor) {
    auto q = Nova(ComandoBusca(Tabela, Campo, CampoChave, Condicao));
    q->ParamByName("1").SetValue(Valor);
    const rtl::Variant valor = PrimeiroValor(*q);
    // PrimeiroValor gives Null both for a missing row and for a Null column; this test separates
    // them, so nullopt means no row and a contained Null means an empty column.
    if (q->IsEmpty()) return std::nullopt;
    return valor;
}

// Copies the first matching row into parameters named after its columns, so the result outlives
// the query; nullptr means no row. Values are stored as text and a Null becomes an empty text, so
// the caller cannot tell those two apart.
std::unique_ptr<db::TParams> BuscaRegistroParams(const NovaQuery& Nova, const std::string& Tabela,
                                                 const std::string& Campos, const std::string& CampoChave,
                                                 const std::string& Condicao, const rtl::Variant& Valor) {
    auto q = Nova(ComandoBusca(Tabela, Campos, CampoChave, Condicao));
    q->ParamByName("1").SetValue(Valor);
    q->Open();
    if (q->IsEmpty()) return nullptr;
    auto params = std::make_unique<db::TParams>();
    for (int i = 0; i < q->FieldCount(); ++i) {
        const db::TField& field = q->Fields()[i];
        params->CreateParam(db::ftString, field.FieldName(), db::ptInputOutput)
            .SetAsString(field.IsNull() ? std::string() : field.AsString());
    }
    return params;
}

// Each successful call uses up a number of the sequence, which a later rollback does not give
// back, so gaps are normal. The name goes into the statement as SQL text, hence the trimming. The
// double holds whole numbers exactly up to 2^53.
double ProximoSequencial(const NovaQuery& Nova, const std::string& NomeSequence) {
    const std::string nome = rtl::Trim(NomeSequence);
    // Only the statement's failure means a missing sequence; a connection that
    // cannot be had raises its own error.
    auto q = Nova("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
    try {
        q->Open();
        return q->FieldByName("SEQUENCIAL").AsFloat();
    } catch (const std::exception&) {
        throw rtl::Exception("Sequence " + nome + " não existe!");
    }
}

}  // namespace rotinas_globais

// ---- look-ups

std::string UsuarioBanco() { return rotinas_globais::UsuarioBanco(Sobre()); }

int CodigoUsuarioBanco() {
    auto q = NovaQuery("select uid \"CODIGO_USER\" from dual");
    // The comma operator guarantees that Open has finished before the field is read.
    return q->Open(), q->FieldByName("CODIGO_USER").AsInteger();
}

rtl::TDateTime DataHoraServidor() { return rotinas_globais::DataHoraServidor(Sobre()); }

rtl::Variant EmpresaAtual() { return rotinas_globais::EmpresaAtual(Sobre()); }

std::string NomeEmpresa(double CodigoEmpresa) {
    // Zero or a negative code stands for all companies and is answered without a query.
    if (CodigoEmpresa <= 0) return "<Todas>";
    auto q = NovaQuery("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    q->ParamByName("empresa").SetAsFloat(CodigoEmpresa);
    return rtl::UpperCase(PrimeiroValor(*q).AsString());
}

std::string RamoAtividadeEmpresa(double CodigoEmpresa) {
    auto q = NovaQuery("SELECT RAMO_ATIVIDADE FROM KORVA_FIS.EMPRESA  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ");
    q->ParamByName("CODIGO_EMPRESA").SetAsFloat(CodigoEmpresa);
    return PrimeiroValor(*q).AsString();
}

std::optional<rtl::Blob> LogotipoEmpresa() { return rotinas_globais::LogotipoEmpresa(Sobre()); }

// An unknown entity and one whose column is Null both give 0, the same answer as an inactive one.
int EntidadeAtiva(double IdEntidade) {
    auto q = NovaQuery(" select ativa    from KORVA_VEN.entidade   where id_entidade = :id_entidade ", "Data_base");
    q->ParamByName("id_entidade").SetAsFloat(IdEntidade);
    rtl::Variant ativa = PrimeiroValor(*q);
    return ativa.IsNullOrEmpty() ? 0 : ativa.AsInteger();
}

bool EntidadeDoCodigoAtiva(const std::string& Tabela, const std::string& CampoChave, const rtl::Variant& Codigo) {
    const rtl::Variant entidade = BuscaValorCampo(Tabela, "ID_ENTIDADE", CampoChave, "", Codigo);
    // When the code has no row or no entity, the look-up goes on with id 0, which counts as
    // inactive unless a row with that id says otherwise.
    return EntidadeAtiva(entidade.IsNullOrEmpty() ? 0 : entidade.AsFloat()) != 0;
}

rtl::Variant ValorConfiguracao(const std::string& Coluna) {
    return rotinas_globais::ValorConfiguracao(Sobre("data_base"), Coluna);
}

int ConsultaLiberacaoVencimentoPagar(const std::string& NumeroTitulo, const std::string& UsuarioLiberado,
                                     double CodigoEmpresa, double CodigoFornecedor, rtl::TDateTime DataVencimento) {
    auto q = NovaQuery(
        "select KORVA_FIN.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor, "
        ":numero_titulo, :usuario_liberado, :data_vencimento) liberacao from KORVA.dual ");
    q->ParamByName("codigo_empresa").SetAsFloat(CodigoEmpresa);
    q->ParamByName("codigo_fornecedor").SetAsFloat(CodigoFornecedor);
    q->ParamByName("numero_titulo").SetAsString(NumeroTitulo);
    q->ParamByName("usuario_liberado").SetAsString(UsuarioLiberado);
    q->ParamByName("data_vencimento").SetAsDateTime(DataVencimento);
    q->Open();
    return q->FieldByName("liberacao").AsInteger();
}

std::string FormataNumeroTitulo(const std::string& NumeroTitulo, const std::string& Separador,
                                const std::string& Formato, double CodigoEmpresa, double Parcela) {
    // The database function does the formatting; the FROM table merely supplies a row to evaluate
    // it on, and the first row's result is taken.
    auto q = NovaQuery(
        "select KORVA_FIN.pkg_titulo_receber.formatanumerotituloreceber(:p_codigo_empresa, :p_numero_titulo, "
        ":p_parcela, :p_separador, :p_formato) retorno from KORVA.config_KORVA");
    q->ParamByName("p_codigo_empresa").SetAsFloat(CodigoEmpresa);
    q->ParamByName("p_numero_titulo").SetAsString(NumeroTitulo);
    q->ParamByName("p_parcela").SetAsFloat(Parcela);
    q->ParamByName("p_separador").SetAsString(Separador);
    q->ParamByName("p_formato").SetAsString(Formato);
    return PrimeiroValor(*q).AsString();
}

// Flattens the optional of the shared version: a missing row and a Null column both come back as
// Null here. A caller that needs the difference has to use the version in rotinas_globais.
rtl::Variant BuscaValorCampo(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& Condicao, const rtl::Variant& Valor) {
    // The key goes as text here; the value comes back as the column holds it.
    return rotinas_globais::BuscaValorCampo(Sobre("data_base"), Tabela, Campo, CampoChave, Condicao,
                                            rtl::Variant(Valor.AsString()))
        .value_or(rtl::Variant::Null());
}

std::unique_ptr<db::TParams> BuscaRegistroParams(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const std::string& Condicao,
                                                 const rtl::Variant& Valor) {
    // Unlike BuscaValorCampo above, this binds the key with the type the caller gave it, without
    // turning it into text.
    return rotinas_globais::BuscaRegistroParams(Sobre("data_base"), Tabela, Campos, CampoChave, Condicao, Valor);
}

double ProximoSequencial(const std::string& NomeSequence) {
    return rotinas_globais::ProximoSequencial(Sobre(), NomeSequence);
}

int PermissaoFormulario(const std::string&) { return 1; }

// ---- key lists and SQL texts

void LimpaClausulaIn(int Chave) { rotinas_globais::LimpaClausulaIn(Sobre(), Chave); }

void InsereClausulaIn(int Chave, const rtl::Variant& Valor) {
    rotinas_globais::InsereClausulaIn(Sobre(), Chave, Valor, /*ComoTexto=*/true);
}

// Makes one pass from left to right and never rescans what it inserted, so Para may contain De.
// Replacing ":" with "::" in "a:b" finds the colon at 1, writes "a::", goes on from 2 and ends
// with "a::b".
std::string SubstituiTexto(const std::string& Texto, const std::string& De, const std::string& Para) {
    // An empty De would match at the same position for ever, so the loop below would not end.
    if (De.empty()) return Texto;
    std::string out;
    size_t from = 0;
    for (size_t at; (at = Texto.find(De, from)) != std::string::npos; from = at + De.size()) out += Texto.substr(from, at - from) + Para;
    return out + Texto.substr(from);
}

void SubstituiMarcadorSQL(db::TCustomQuery& Query, const std::string& Marcador, const std::string& Texto) {
    db::TSQLStrings& sql = Query.SQL();
    sql.BeginUpdate();
    // Each line is searched on its own, so a marker has to stand whole within one line to be
    // found.
    for (int i = 0; i < sql.Count(); ++i) sql.SetStrings(i, SubstituiTexto(sql[i], Marcador, Texto));
    sql.EndUpdate();
}

std::string AlternaBlocosTexto(std::string S, const std::vector<std::string>& Blocos, bool Ativa) {
    for (const std::string& N : Blocos) {
        const std::string ativoInicio = "/*" + N + "(I)*/", ativoFim = "/*" + N + "(F)*/";
        const std::string inativoInicio = "/*" + N + "(R)", inativoFim = N + "(R)*/";
        // inicio and fim are the marks of the state being left, the other two those of the state
        // wanted. A block already in the wanted state is therefore not found and stays as it is.
        const std::string& inicio = Ativa ? inativoInicio : ativoInicio;
        const std::string& fim = Ativa ? inativoFim : ativoFim;
        const std::string& novoInicio = Ativa ? ativoInicio : inativoInicio;
        const std::string& novoFim = Ativa ? ativoFim : inativoFim;
        // Every pass converts the first remaining pair, whose old marks then disappear, so several
        // blocks of the same name are handled one after another.
        for (;;) {
            const size_t a = S.find(inicio);
            const size_t b = S.find(fim);
            // An end before its start is no block: the text stays as it is.
            if (a == std::string::npos || b == std::string::npos || b < a) break;
            const size_t stop = b + fim.size();
            // The block is cut out so that the colon change leaves the parameters of the rest of
            // the statement alone. Inside it every colon is doubled, also one in a literal:
            // '12:30' turns into '12::30' and comes back as '12:30' on activation.
            std::string bloco = S.substr(a, stop - a);
            bloco = SubstituiTexto(SubstituiTexto(bloco, inicio, novoInicio), fim, novoFim);
            // Parameters of a commented-out block are "::name", which the dataset does not bind.
            bloco = Ativa ? SubstituiTexto(bloco, "::", ":") : SubstituiTexto(bloco, ":", "::");
            std::string novo = S.substr(0, a) + bloco + S.substr(stop);
            // A pass that changed nothing would find the same pair again without end.
            if (novo == S) break;
            S = std::move(novo);
        }
    }
    return S;
}

void AlternaBlocosSQL(db::TCustomQuery& Query, const std::vector<std::string>& Blocos, bool Ativa) {
    const std::string antes = Query.SQL().Text();
    const std::string depois = AlternaBlocosTexto(antes, Blocos, Ativa);
    // The text is assigned only when a block really changed, so a query without such blocks is
    // left untouched.
    if (depois != antes) Query.SQL().SetText(depois);
}

// The caller's pointer owns the query. Whatever it held before is destroyed here, so references
// from an earlier call with the same pointer become invalid. If Open raises, the pointer already
// holds the new query.
db::TQuery& AbreConsulta(std::unique_ptr<db::TQuery>& Query, const std::string& SQL) {
    Query = NovaQuery(SQL, "data_base");
    Query->Open();
    return *Query;
}

// Tells whether the record being edited or inserted holds something to save. A missing or closed
// dataset, or one in another state, has no changes.
bool RegistroAlterado(const db::TDataSet* Query) {
    if (!Query || !Query->Active()) return false;
    const db::TDataSetState state = Query->State();
    if (state != db::dsEdit && state != db::dsInsert) return false;
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const db::TField& field = Query->Fields()[i];
        // A column marked out of the update (a value the query computes) is
        // the screen's own: the save never writes it, so it is no change.
        if (!(field.ProviderFlags() & db::pfInUpdate)) continue;
        // Blobs are judged by their modified flag, in both states, instead of having their
        // contents compared.
        if (auto* blob = dynamic_cast<const db::TBlobField*>(&field)) {
            if (blob->Modified()) return true;
        } else if (state == db::dsEdit) {
            // Old and new values are compared as text, so a field changed from "A" to "B" and back
            // to "A" counts as unchanged.
            if (field.NewValue().AsString() != field.OldValue().AsString()) return true;
        } else if (!field.IsNull()) {
            // A new record has no old values to compare with, so one filled column is enough, also
            // when code filled it and not the user.
            return true;
        }
    }
    return false;
}

// ---- audit log

namespace {

void GravaLogAuditoriaBanco(const std::string& Log, const std::string& Acao, const std::string& Formulario) {
    const rtl::Variant ativa = ValorConfiguracao("ativa_log_auditoria");
    if (ativa.IsNullOrEmpty() || ativa.AsFloat() != 0) return;
    const std::string usuario = UsuarioBanco();
    if (usuario == "KORVA") return;

    db::TDatabase* database = db::TDatabase::Find("Data_Base");
    if (!database || !database->Connected()) return;
    db::Connection& engine = database->Engine();
    const std::string path = engine.Path();
    // The audit row must not commit (nor roll back with) the caller's open
    // transaction: it goes through a connection of its own.
    if (engine.InTransaction()) {
        const char* insert =
            "insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO) "
            "values (:usuario, :data, :form, :action, :log)";
        // User and time are obtained on the caller's connection and bound as values, because
        // another connection may write the row. The order follows that of the placeholders in the
        // statement.
        const std::vector<rtl::Variant> valores = {rtl::Variant(usuario), rtl::Variant::FromDate(DataHoraServidor()),
                                                   rtl::Variant(Formulario), rtl::Variant(Acao), rtl::Variant(Log)};
        if (path != ":memory:") {
            TGravadorAutonomo::Instancia().Grava(path, usuario, insert, valores);
        } else {
            // A database in memory has no second connection: the row joins
            // the caller's transaction rather than committing it.
            engine.Execute(insert, valores);
        }
        // Leaving here is essential: the block below commits, which on this connection would end
        // the caller's transaction.
        return;
    }
    // Reached only when no transaction is open, so the commit in the block ends no pending work of
    // the caller. The block's inner handler discards a failed insert or commit on the server.
    auto q = NovaQuery(
        "begin\n"
        " begin\n"
        "  insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
        "    values (USER, sysdate, :form, :action, :log ); \n"
        "  commit;\n"
        " EXCEPTION WHEN others THEN\n"
        "   null;\n"
        " end;\n"
        "end;");
    q->ParamByName("form").SetAsString(Formulario);
    q->ParamByName("action").SetAsString(Acao);
    q->ParamByName("log").SetAsString(Log);
    q->ExecSQL();
}

}  // namespace

void GravaLogAuditoria(const std::string& Log, const std::string& Acao, const std::string& Formulario) {
    if (!LogAuditoriaAtivo) return;
    // The audit log never reports a database error to the screen.
    try {
        // Only database errors are swallowed; an exception of another kind still reaches the
        // caller.
        GravaLogAuditoriaBanco(Log, Acao, Formulario);
    } catch (const rtl::EDatabaseError&) {
    }
}

bool AguardaLogAuditoria() { return TGravadorAutonomo::Instancia().Aguarda(); }

int EncerraLogAuditoria(std::chrono::milliseconds limite, std::ostream& erros) {
    return TGravadorAutonomo::Instancia().Encerra(limite, erros);
}

// ---- controls of a form

namespace {

// True when the control is of one of the listed classes or descends from one; the test stops at
// the first match.
template <class... T>
bool IsOneOf(const ui::TControl& c) {
    return (... || (dynamic_cast<const T*>(&c) != nullptr));
}

// The stricter counterpart of IsOneOf: it asks for the class itself, so that a descendant with its
// own behaviour is not treated like its base.
template <class... T>
bool IsExactlyOneOf(const ui::TControl& c) {
    return (... || ui::IsExactly<T>(c));
}

// The read-only switch of the edits and data-aware controls that have one.
void SetReadOnly(ui::TControl& c, bool readOnly) {
    // The first cast that succeeds decides. A control outside these families is left unchanged, so
    // callers may pass one without checking its type.
    if (auto* e = dynamic_cast<ui::TCustomEdit*>(&c)) e->SetReadOnly(readOnly);
    else if (auto* x = dynamic_cast<ui::TcxCustomEdit*>(&c)) x->SetReadOnly(readOnly);
    else if (auto* l = dynamic_cast<ui::TDBLookupComboBox*>(&c)) l->SetReadOnly(readOnly);
    else if (auto* b = dynamic_cast<ui::TDBComboBox*>(&c)) b->SetReadOnly(readOnly);
}

void SetTabStop(ui::TControl& c, bool v) {
    // A control without a window of its own cannot take the focus and is skipped.
    if (auto* w = dynamic_cast<ui::TWinControl*>(&c)) w->SetTabStop(v);
}

void SetStyleColor(ui::TControl& c, ui::TColor color) {
    // These edits take their colour from their style object, so the callers use this in place of
    // SetColor.
    if (auto* x = dynamic_cast<ui::TcxCustomEdit*>(&c)) x->Style().Color = color;
}

}  // namespace

// Walks the whole tree below the container, children first. A control that has children and is
// itself of a listed type is switched as well, after its children.
void HabilitaControles(ui::TWinControl& Container, bool Habilita) {
    for (ui::TControl* child : Container.ControlList()) {
        auto* windowed = dynamic_cast<ui::TWinControl*>(child);
        if (windowed && windowed->ControlCount() > 0) HabilitaControles(*windowed, Habilita);
        // This test has to precede the next one, whose TCustomEdit would match these edits too.
        // Locked, they become read-only instead of disabled, so their text can still be selected
        // and copied.
        if (IsOneOf<ui::TEdit, ui::TDBEdit>(*child)) {
            SetReadOnly(*child, !Habilita);
        } else if (IsOneOf<ui::TCustomEdit, ui::TButton, ui::TSpeedButton, ui::TCustomRadioGroup, ui::TCheckBox,
                           ui::TDBCheckBox, ui::TcxRadioGroup, ui::TcxDBRadioGroup, ui::TcxDateEdit,
                           ui::TcxDBDateEdit, ui::TDBLookupComboBox, ui::TcxGrid, ui::TcxDBCheckBox,
                           ui::TcxDBSpinEdit>(*child)) {
            child->SetEnabled(Habilita);
        }
    }
}

// Modo 0 locks and 1 unlocks. Another value such as 2 gives a mixed state: edits become writable
// because they test for "not 0", while buttons and check boxes are disabled because they test for
// "equal to 1".
void HabilitaEdicaoControles(ui::TWinControl& Container, int Modo) {
    for (ui::TControl* child : Container.ControlList()) {
        auto* windowed = dynamic_cast<ui::TWinControl*>(child);
        // Two or more children make a control a mere container: the walk enters it and its own
        // type is not considered. With a single child it is judged by its own type and the child
        // is not visited.
        if (windowed && windowed->ControlCount() > 1) {
            HabilitaEdicaoControles(*windowed, Modo);
        } else if (IsOneOf<ui::TCustomEdit>(*child)) {
            HabilitaEdicaoControle(*child, Modo);
        } else if (IsOneOf<ui::TcxDBRadioGroup>(*child)) {
            SetReadOnly(*child, Modo == 0);
        } else if (IsOneOf<ui::TButton, ui::TSpeedButton, ui::TCustomRadioGroup, ui::TCheckBox, ui::TDBCheckBox,
                           ui::TcxRadioGroup>(*child)) {
            child->SetEnabled(Modo == 1);
        } else if (IsOneOf<ui::TcxDateEdit, ui::TcxDBDateEdit, ui::TDBLookupComboBox, ui::TcxDBCalcEdit,
                           ui::TDBComboBox>(*child)) {
            HabilitaEdicaoControle(*child, Modo);
        }
    }
}

// Sets one control by its exact class; a class not listed is left alone. Unlocking also enables
// the control, but locking does not disable it: it becomes read-only with the menu colour as
// background.
void HabilitaEdicaoControle(ui::TControl& Controle, int Modo) {
    const bool unlock = Modo != 0;
    ui::TControl& c = Controle;
    if (IsExactlyOneOf<ui::TEdit, ui::TDBEdit, ui::TDBLookupComboBox, ui::TDBDateEdit, ui::TDBComboBox>(c)) {
        if (unlock) c.SetEnabled(true);
        SetReadOnly(c, !unlock);
        SetTabStop(c, unlock);
        c.SetColor(unlock ? ui::clWhite : ui::clMenu);
    } else if (IsExactlyOneOf<ui::TMemo, ui::TDBMemo>(c)) {
        if (unlock) c.SetEnabled(true);
        SetReadOnly(c, !unlock);
        if (unlock) SetTabStop(c, true);  // a locked memo still takes the focus, to scroll and copy
        c.SetColor(unlock ? ui::clWhite : ui::clMenu);
    } else if (IsExactlyOneOf<ui::TcxDateEdit, ui::TcxDBDateEdit, ui::TcxDBCalcEdit>(c)) {
        if (unlock) c.SetEnabled(true);
        SetReadOnly(c, !unlock);
        SetTabStop(c, unlock);
        SetStyleColor(c, unlock ? ui::clWhite : ui::clMenu);
    } else if (IsExactlyOneOf<ui::TcxDBMemo>(c)) {
        // For this class only the read-only switch and the colour change; enabling and tab stop
        // stay as the form set them.
        SetReadOnly(c, !unlock);
        SetStyleColor(c, unlock ? ui::clWhite : ui::clMenu);
    }
}

void HabilitaEdicaoControle(ui::TControl& Controle, bool Habilita) { HabilitaEdicaoControle(Controle, Habilita ? 1 : 0); }

// Packs the visible controls from the left in the order of their tags, which should run from 0 to
// the number of controls less one. With tags 0, 1 and 2, widths 30, 20 and 40 and the second
// hidden, the first goes to 0 and the third to 30. A tag outside that range leaves its control
// where it was.
void ReorganizaToolBar(ui::TWinControl& ToolBar) {
    int posicao = 0;
    const int count = ToolBar.ControlCount();
    for (int i = 0; i < count; ++i) {
        for (ui::TControl* c : ToolBar.ControlList()) {
            if (c->Tag() != i) continue;
            if (c->Visible()) {
                c->SetLeft(posicao);
                posicao += c->Width();
            }
            // The search ends at the first control with this tag, visible or not, so a second one
            // with the same tag is not moved.
            break;
        }
    }
}

// ---- session hand-over

std::string LeParametrosSessaoBDE() {
    // Reads the parameters and then deletes them, so they can be collected once. The asterisks are
    // literal characters in LIKE and only % is a wildcard. A row named "*BDE*USER" with the value
    // "x" becomes the line "USER=x"; n_value sets the order of the lines.
    auto q = NovaQuery("select * from KORVA.KORVA_SESSION where name like '*BDE*%' order by n_value", "data_base");
    q->Open();
    rtl::TStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas.Add(SubstituiTexto(q->FieldByName("NAME").AsString(), "*BDE*", "") + "=" +
                   q->FieldByName("C_VALUE").AsString());
    // The same query object runs the delete, so the cursor is closed first; the rows are already
    // copied into linhas by then.
    q->Close();
    q->SQL().SetText("delete KORVA.KORVA_SESSION where name like '*BDE*%'");
    q->ExecSQL();
    return linhas.Text();
}
