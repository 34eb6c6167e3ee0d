/*
 * Runs the shared database routines on the second connection. Each wrapper that needs the database
 * passes a maker from NaConexao, through which the shared routine gets its queries.
 * RegistroAlterado works on the caller's data set and takes no maker.
 */
#include "salesplug/U_RotinasGlobaisXE.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/FireDAC.h"
#include "salesplug/U_Global_Library.h"

namespace U_RotinasGlobaisXE {

namespace {

// The maker of the shared routines' queries on the second connection; a
// missing Global_Library raises its own error when a query is made.
rotinas_globais::NovaQuery NaConexao() {
    return [](const std::string& sql) -> std::unique_ptr<db::TCustomQuery> {
        auto query = std::make_unique<db::TFDQuery>();
        // Looked up for each query, not when the maker is built, so the current Global_Library is
        // used. If this raises, the new query is freed on the way out.
        query->SetConnection(&ConexaoGlobalLibrary());
        query->SQL().SetText(sql);
        return query;
    };
}

}  // namespace

std::optional<rtl::Blob> LogotipoEmpresa() { return rotinas_globais::LogotipoEmpresa(NaConexao()); }

std::string UsuarioBanco() { return rotinas_globais::UsuarioBanco(NaConexao()); }

rtl::Variant BuscaValorCampo(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& Condicao, const rtl::Variant& Valor) {
    // The key keeps its own type here; the value comes back as text.
    const std::optional<rtl::Variant> valor =
        rotinas_globais::BuscaValorCampo(NaConexao(), Tabela, Campo, CampoChave, Condicao, Valor);
    // No row gives Null, a row with an empty column gives "", and a number such as 15 gives "15",
    // so callers can tell a missing row from an empty value.
    if (!valor) return rtl::Variant::Null();
    return rtl::Variant(valor->IsNullOrEmpty() ? std::string() : valor->AsString());
}

std::unique_ptr<db::TParams> BuscaRegistroParams(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const std::string& Condicao,
                                                 const rtl::Variant& Valor) {
    return rotinas_globais::BuscaRegistroParams(NaConexao(), Tabela, Campos, CampoChave, Condicao, Valor);
}

rtl::Variant ValorConfiguracao(const std::string& Coluna) {
    return rotinas_globais::ValorConfiguracao(NaConexao(), Coluna);
}

rtl::Variant EmpresaAtual() { return rotinas_globais::EmpresaAtual(NaConexao()); }

// TF_NotifyXE hands this function to the shared writer, so its signature has to suit that use too.
// A double holds whole numbers exactly up to 2^53.
double ProximoSequencial(const std::string& NomeSequence) {
    return rotinas_globais::ProximoSequencial(NaConexao(), NomeSequence);
}

rtl::TDateTime DataHoraServidor() { return rotinas_globais::DataHoraServidor(NaConexao()); }

// The leading :: reaches the shared function; without it this one would call itself without end.
bool RegistroAlterado(const db::TDataSet* Query) { return ::RegistroAlterado(Query); }

void LimpaClausulaIn(int Chave) { rotinas_globais::LimpaClausulaIn(NaConexao(), Chave); }

void InsereClausulaIn(int Chave, const rtl::Variant& Valor) {
    rotinas_globais::InsereClausulaIn(NaConexao(), Chave, Valor, /*ComoTexto=*/false);
}

}  // namespace U_RotinasGlobaisXE
