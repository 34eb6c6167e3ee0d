#include "salesplug/U_RotinasGlobaisXE.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/FireDAC.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "salesplug/U_Global_Library.h"

namespace U_RotinasGlobaisXE {

namespace {

std::unique_ptr<db::TFDQuery> NovaQuery(const std::string& sql) {
    auto query = std::make_unique<db::TFDQuery>();
    query->SetConnection(&ConexaoGlobalLibrary());
    query->SQL().SetText(sql);
    return query;
}

rtl::Variant PrimeiroValor(db::TFDQuery& query) {
    query.Open();
    if (query.IsEmpty() || query.FieldCount() == 0) return rtl::Variant::Null();
    return query.Fields()[0].Value();
}

std::string ComandoBusca(const std::string& Tabela, const std::string& Campos, const std::string& CampoChave,
                         const std::string& Condicao) {
    std::string sql = "SELECT " + Campos + " FROM " + Tabela + " WHERE " + CampoChave + " = :1";
    if (!Condicao.empty()) sql += "\nAND (" + Condicao + ")";
    return sql;
}

}  // namespace

std::optional<rtl::Blob> LogotipoEmpresa() {
    // A missing logo must never stop a report: any failure gives none.
    try {
        auto q = NovaQuery("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA");
        const rtl::Variant logo = PrimeiroValor(*q);
        if (logo.IsNullOrEmpty()) return std::nullopt;
        if (logo.Type() == rtl::VarType::Blob) return logo.AsBlob().empty() ? std::nullopt : std::optional(logo.AsBlob());
        const std::string bytes = logo.AsString();
        if (bytes.empty()) return std::nullopt;
        return rtl::Blob(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string UsuarioBanco() {
    auto q = NovaQuery("select user \"USER\" from dual");
    return PrimeiroValor(*q).AsString();
}

rtl::Variant BuscaValorCampo(const std::string& Tabela, const std::string& Campo, const std::string& CampoChave,
                             const std::string& Condicao, const rtl::Variant& Valor) {
    auto q = NovaQuery(ComandoBusca(Tabela, Campo, CampoChave, Condicao));
    q->ParamByName("1").SetValue(Valor);
    const rtl::Variant valor = PrimeiroValor(*q);
    if (q->IsEmpty()) return rtl::Variant::Null();
    return rtl::Variant(valor.IsNullOrEmpty() ? std::string() : valor.AsString());
}

std::unique_ptr<db::TParams> BuscaRegistroParams(const std::string& Tabela, const std::string& Campos,
                                                 const std::string& CampoChave, const std::string& Condicao,
                                                 const rtl::Variant& Valor) {
    auto q = NovaQuery(ComandoBusca(Tabela, Campos, CampoChave, Condicao));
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

rtl::Variant ValorConfiguracao(const std::string& Coluna) {
    auto q = NovaQuery("SELECT " + Coluna + " FROM KORVA.CONFIG_KORVA");
    return PrimeiroValor(*q);
}

rtl::Variant EmpresaAtual() {
    auto q = NovaQuery("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual");
    const rtl::Variant empresa = PrimeiroValor(*q);
    return empresa.IsNullOrEmpty() ? empresa : rtl::Variant(empresa.AsInteger());
}

double ProximoSequencial(const std::string& NomeSequence) {
    const std::string nome = rtl::Trim(NomeSequence);
    auto q = NovaQuery("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
    try {
        q->Open();
        return q->FieldByName("SEQUENCIAL").AsFloat();
    } catch (const std::exception&) {
        throw rtl::Exception("Sequence " + nome + " não existe!");
    }
}

rtl::TDateTime DataHoraServidor() {
    auto q = NovaQuery("SELECT SYSDATE \"Data\" FROM DUAL");
    q->Open();
    return q->FieldByName("Data").AsDateTime();
}

bool RegistroAlterado(const db::TDataSet* Query) { return ::RegistroAlterado(Query); }

void LimpaClausulaIn(int Chave) {
    auto q = NovaQuery("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave");
    q->ParamByName("Chave").SetAsInteger(Chave);
    q->ExecSQL();
}

void InsereClausulaIn(int Chave, const rtl::Variant& Valor) {
    std::string coluna;
    switch (Valor.Type()) {
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Single:
    case rtl::VarType::Double:
    case rtl::VarType::Currency:
    case rtl::VarType::Byte: coluna = "NUMERO ) "; break;
    case rtl::VarType::Date: coluna = "DATA )"; break;
    case rtl::VarType::String: coluna = "CARACTER ) "; break;
    default: throw rtl::Exception("Tipo de dado inválido!");
    }
    auto q = NovaQuery("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \n" + coluna + "\nVALUES ( :CHAVE , :DADOS )");
    q->ParamByName("CHAVE").SetAsInteger(Chave);
    q->ParamByName("DADOS").SetValue(Valor);
    q->ExecSQL();
}

}  // namespace U_RotinasGlobaisXE
