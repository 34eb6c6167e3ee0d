#pragma once
// The global database routines on the sales library's second connection
// (Global_Library's DBXConnection): the same statements and results as the
// first generation's, each on a query of its own that is freed afterwards.
// They raise when Global_Library has not been created.
#include <memory>
#include <optional>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace U_RotinasGlobaisXE {

std::optional<rtl::Blob> LogotipoEmpresa();
std::string UsuarioBanco();
// The key is bound with its own type; the first column comes back as text,
// Null when there is no row.
rtl::Variant BuscaValorCampo(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& Condicao, const rtl::Variant& Valor);
std::unique_ptr<db::TParams> BuscaRegistroParams(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const std::string& Condicao,
                                                 const rtl::Variant& Valor);
rtl::Variant ValorConfiguracao(const std::string& Coluna);
rtl::Variant EmpresaAtual();
double ProximoSequencial(const std::string& NomeSequence);
rtl::TDateTime DataHoraServidor();
bool RegistroAlterado(const db::TDataSet* Query);
void LimpaClausulaIn(int Chave);
// The value is bound with its own type.
void InsereClausulaIn(int Chave, const rtl::Variant& Valor);

}  // namespace U_RotinasGlobaisXE
