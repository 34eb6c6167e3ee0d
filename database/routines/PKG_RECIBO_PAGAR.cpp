// Server routines of the payable receipts: the lists of numbers, dates and
// observations of a supplier's selected titles, and the tax ids written with
// their punctuation.
#include <string>
#include <vector>

#include "database/Database.h"
#include "platform/rtl/Strings.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// The selected titles (key 0 of KORVA.CLAUSULA_IN) of the supplier; with a
// date, only those with a payment on that day. One value per title, joined.
Variant Concatena(db::Connection& c, const Variant& fornecedor, const Variant& dia, const std::string& coluna,
                  const std::string& separador) {
    auto st =
        c.Prepare("SELECT " + coluna +
                  " FROM KORVA_FIN.TITULO_PAGAR T"
                  " WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)"
                  " AND T.CODIGO_FORNECEDOR = :1"
                  " AND (:2 IS NULL OR EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P"
                  " WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(P.DATA_PAGAMENTO) "
                  "= TRUNC(:3))"
                  " OR EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_FATURA F"
                  " WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(F.DATA_PAGAMENTO) "
                  "= TRUNC(:4)))"
                  " ORDER BY T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_PAGAR");
    st->Bind(0, fornecedor);
    st->Bind(1, dia);
    st->Bind(2, dia);
    st->Bind(3, dia);
    std::string texto;
    while (st->Step()) {
        const Variant v = st->Column(0);
        if (v.IsNullOrEmpty()) continue;
        const std::string s = rtl::Trim(v.AsString());
        if (s.empty()) continue;
        if (!texto.empty()) texto += separador;
        texto += s;
    }
    return texto.empty() ? Variant::Null() : Variant(texto);
}

std::string Digitos(const Variant& v) {
    std::string d;
    if (v.IsNullOrEmpty()) return d;
    for (char ch : v.AsString())
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

// The digits placed into a mask of '9's, zero-filled on the left to its size.
Variant Mascara(const Variant& v, const std::string& mascara) {
    std::string d = Digitos(v);
    if (d.empty()) return v.IsNullOrEmpty() ? Variant::Null() : v;
    size_t noves = 0;
    for (char ch : mascara) noves += ch == '9';
    if (d.size() > noves) return Variant(d);  // too long for the mask: as typed
    d.insert(0, noves - d.size(), '0');
    std::string out;
    size_t i = 0;
    for (char ch : mascara) out += ch == '9' ? d[i++] : ch;
    return Variant(out);
}

void Concatenacao(db::RoutineRegistry& r, const char* nome, const char* coluna, const char* separador) {
    r.Add({nome,
           {ParamMode::In, ParamMode::In},
           true,
           [coluna = std::string(coluna), sep = std::string(separador)](RoutineCall& c) {
               return Concatena(c.connection, c.args[0], c.args[1], coluna, sep);
           }});
}

}  // namespace

void RegisterReciboPagarRoutines(db::RoutineRegistry& r) {
    Concatenacao(r, "KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO", "T.NUMERO_TITULO", ", ");
    Concatenacao(r, "KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO",
                 "TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY')", ", ");
    Concatenacao(r, "KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO",
                 "TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY')", ", ");
    Concatenacao(r, "KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO", "T.OBSERVACAO", " / ");
    r.Add({"KORVA.FORMATA_CNPJ", {ParamMode::In}, true, [](RoutineCall& c) {
               return Mascara(c.args[0], "99.999.999/9999-99");
           }});
    r.Add({"KORVA.FORMATA_CPF", {ParamMode::In}, true, [](RoutineCall& c) {
               return Mascara(c.args[0], "999.999.999-99");
           }});
    // A state registration of Sao Paulo in its groups of three; any other (an
    // identity card, "ISENTO", other states' forms) as stored.
    r.Add({"KORVA.FORMATA_RG_INSCRICAO",
           {ParamMode::In, ParamMode::In, ParamMode::In},
           true,
           [](RoutineCall& c) {
               const Variant& inscricao = c.args[0];
               if (inscricao.IsNullOrEmpty()) return Variant::Null();
               const std::string tipo = c.args[1].IsNullOrEmpty() ? "J" : c.args[1].AsString();
               const std::string uf = c.args[2].IsNullOrEmpty() ? "" : rtl::UpperCase(c.args[2].AsString());
               if (tipo == "J" && uf == "SP" && Digitos(inscricao).size() == 12 &&
                   Digitos(inscricao).size() == rtl::Trim(inscricao.AsString()).size())
                   return Mascara(inscricao, "999.999.999.999");
               return Variant(rtl::Trim(inscricao.AsString()));
           }});
}

}  // namespace database
