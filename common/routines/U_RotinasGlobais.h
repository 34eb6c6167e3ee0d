#pragma once
// Global database routines of the first-generation screens: who the user is,
// the server clock, the session's company, look-ups by key, configuration
// values, sequences, the key lists of KORVA.CLAUSULA_IN, optional blocks of
// stored SQL texts, the audit log and the locking of a form's edit controls.
// Every database routine runs its own query on "Data_Base" and frees it;
// values are always bound, while table, column and condition texts are the
// calling program's own SQL.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/ClausulaIn.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace ui {
class TControl;
class TWinControl;
}  // namespace ui

// Name of the form last shown (set by the base forms, read by the audit log).
extern std::string FormAtual;
// The audit log writes only while this is true (the list base sets it).
extern bool LogAuditoriaAtivo;

// ---- look-ups
std::string UsuarioBanco();
int CodigoUsuarioBanco();
rtl::TDateTime DataHoraServidor();
rtl::Variant EmpresaAtual();
// "<Todas>" for a code of 0 or less, without a query; else the name in upper case.
std::string NomeEmpresa(double CodigoEmpresa);
std::string RamoAtividadeEmpresa(double CodigoEmpresa);
// The current company's logo bytes; none when there is no logo or anything fails.
std::optional<rtl::Blob> LogotipoEmpresa();
int EntidadeAtiva(double IdEntidade);
// Whether the entity of the row of Tabela whose CampoChave is Codigo is active
// (a row without entity counts as inactive).
bool EntidadeDoCodigoAtiva(const std::string& Tabela, const std::string& CampoChave, const rtl::Variant& Codigo);
// Null when KORVA.CONFIG_KORVA has no row.
rtl::Variant ValorConfiguracao(const std::string& Coluna);
int ConsultaLiberacaoVencimentoPagar(const std::string& NumeroTitulo, const std::string& UsuarioLiberado,
                                     double CodigoEmpresa, double CodigoFornecedor, rtl::TDateTime DataVencimento);
std::string FormataNumeroTitulo(const std::string& NumeroTitulo, const std::string& Separador,
                                const std::string& Formato, double CodigoEmpresa, double Parcela);
// First column of the first row of Tabela where CampoChave = Valor (and
// Condicao when given); Null when there is none.
rtl::Variant BuscaValorCampo(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& Condicao, const rtl::Variant& Valor);
// The first row as one input/output parameter per column, holding its text;
// none when there is no row.
std::unique_ptr<db::TParams> BuscaRegistroParams(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const std::string& Condicao,
                                                 const rtl::Variant& Valor);
// Raises "Sequence <name> não existe!" for any failure.
double ProximoSequencial(const std::string& NomeSequence);
int PermissaoFormulario(const std::string& NomeFormulario);

// ---- key lists and SQL texts
void LimpaClausulaIn(int Chave);
// Numbers, dates and texts only; anything else raises "Tipo de dado inválido!".
// The row belongs to the caller's transaction.
void InsereClausulaIn(int Chave, const rtl::Variant& Valor);
// Every occurrence of De replaced by Para, left to right; text brought in by
// Para is not scanned again. An empty De changes nothing.
std::string SubstituiTexto(const std::string& Texto, const std::string& De, const std::string& Para);
void SubstituiMarcadorSQL(db::TCustomQuery& Query, const std::string& Marcador, const std::string& Texto);
// Switches the named optional blocks of an SQL text on or off:
// active "/*N(I)*/ ... /*N(F)*/", inactive "/*N(R) ... N(R)*/" with its
// parameters written "::name".
std::string AlternaBlocosTexto(std::string S, const std::vector<std::string>& Blocos, bool Ativa);
void AlternaBlocosSQL(db::TCustomQuery& Query, const std::vector<std::string>& Blocos, bool Ativa);
// A new query on "data_base" with the text, open; kept in Query.
db::TQuery& AbreConsulta(std::unique_ptr<db::TQuery>& Query, const std::string& SQL);
// Whether the current record holds changes the save writes: fields without
// pfInUpdate are not looked at.
bool RegistroAlterado(const db::TDataSet* Query);

// ---- the same statements on another connection
// The routines above, each given the maker of its query: the sales library's
// twins run them on its second connection with the differences they keep.
namespace rotinas_globais {

// A query without owner holding the text, on the connection the maker serves.
using db::NovaQuery;

std::string UsuarioBanco(const NovaQuery& Nova);
rtl::TDateTime DataHoraServidor(const NovaQuery& Nova);
rtl::Variant EmpresaAtual(const NovaQuery& Nova);
std::optional<rtl::Blob> LogotipoEmpresa(const NovaQuery& Nova);
rtl::Variant ValorConfiguracao(const NovaQuery& Nova, const std::string& Coluna);
// The first column of the first row with the key bound as given; none when
// there is no row.
std::optional<rtl::Variant> BuscaValorCampo(const NovaQuery& Nova, const std::string& Tabela,
                                            const std::string& Campo, const std::string& CampoChave,
                                            const std::string& Condicao, const rtl::Variant& Valor);
std::unique_ptr<db::TParams> BuscaRegistroParams(const NovaQuery& Nova, const std::string& Tabela,
                                                 const std::string& Campos, const std::string& CampoChave,
                                                 const std::string& Condicao, const rtl::Variant& Valor);
double ProximoSequencial(const NovaQuery& Nova, const std::string& NomeSequence);
using db::InsereClausulaIn;
using db::LimpaClausulaIn;

}  // namespace rotinas_globais

// ---- audit log
void GravaLogAuditoria(const std::string& Log, const std::string& Acao, const std::string& Formulario);
// Waits until every audit row handed to the autonomous writer is written
// (it waits for the caller's transaction to end); false when some could not be.
bool AguardaLogAuditoria();
// For a library being unloaded: waits up to `limite` for the audit rows still
// waiting for the caller's write lock and reports on `erros` every row it
// could not write; returns how many.
int EncerraLogAuditoria(std::chrono::milliseconds limite, std::ostream& erros);

// ---- controls of a form
void HabilitaControles(ui::TWinControl& Container, bool Habilita);
void HabilitaEdicaoControles(ui::TWinControl& Container, int Modo);
void HabilitaEdicaoControle(ui::TControl& Controle, int Modo);
void HabilitaEdicaoControle(ui::TControl& Controle, bool Habilita);
void ReorganizaToolBar(ui::TWinControl& ToolBar);

// ---- session hand-over: reads and deletes the host's "*BDE*" rows of
// KORVA.KORVA_SESSION; one "NAME=VALUE" line per row, in N_VALUE order.
std::string LeParametrosSessaoBDE();
