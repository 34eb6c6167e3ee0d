// Collection instructions on the database side: who may give a type, and
// what a type that updates the title writes into it (and puts back when the
// instruction is deleted); the withdrawal instruction and the settlement
// transaction and the current portfolio of a receivable title.
#include <cstdio>
#include <cstdlib>

#include "database/Database.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

std::string Usuario(RoutineCall& c) { return rtl::UpperCase(rtl::Trim(c.session.user)); }

Variant PermissaoUsuario(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT COUNT(*), SUM(CASE WHEN UPPER(TRIM(USUARIO)) = :usuario THEN 1 ELSE 0 END) "
        "FROM KORVA_FIN.INSTRUCAO_COBRANCA_USUARIO WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo");
    st->Bind(0, Variant(Usuario(c)));
    st->Bind(1, c.args.at(0));
    st->Step();
    if (st->Column(0).AsInt64() == 0) return Variant(1);  // a type without a user list is open to all
    return Variant(!st->Column(1).IsNull() && st->Column(1).AsInt64() > 0 ? 1 : 0);
}

// The title column a type writes, by its CAMPO_MODIFICACAO.
const char* ColunaDoCampo(const std::string& campo) {
    if (campo == "V") return "ABATIMENTO";
    if (campo == "T") return "DESCONTO";
    if (campo == "L") return "CODIGO_EMPRESA_LOCAL";
    if (campo == "I") return "ID_ESPECIE_COBRANCA";
    return nullptr;
}

// A complement typed as an amount: "1.234,56", "100,00" or "100".
double Numero(const std::string& complemento) {
    std::string t = rtl::Trim(complemento);
    if (t.find(',') != std::string::npos) t = rtl::StringReplace(t, ".", "", true);
    double v = 0;
    if (t.empty() || !rtl::TryStrToFloat(rtl::StringReplace(t, ".", ",", true), v))
        throw rtl::EDatabaseError("O complemento \"" + complemento + "\" da instrução de cobrança não é um valor válido.");
    return v;
}

// Numbers kept as text in VALOR_ANTERIOR are written with a point.
std::string TextoNumero(const Variant& v) {
    if (v.IsNull()) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v.AsFloat());
    return buf;
}

Variant LeNumero(const Variant& texto) {
    if (texto.IsNull() || texto.AsString().empty()) return Variant::Null();
    return Variant(std::strtod(texto.AsString().c_str(), nullptr));
}

struct Instrucao {
    Variant titulo, complemento, valorAnterior;
    std::string campo;
    bool atualiza = false, aplicada = false;
};

bool LeInstrucao(RoutineCall& c, const Variant& chave, Instrucao& i) {
    auto st = c.connection.Prepare(
        "SELECT I.SEQUENCIAL_TITULO_RECEBER, I.COMPLEMENTO, I.VALOR_ANTERIOR, NVL(I.APLICADA, 0), "
        "UPPER(C.CAMPO_MODIFICACAO), NVL(C.ATUALIZA_TITULO, 0) "
        "FROM KORVA_FIN.INSTRUCAO_TITULO I JOIN KORVA_FIN.INSTRUCAO_COBRANCA C "
        "ON C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA WHERE I.SEQUENCIAL_INSTRUCAO_RECEBER = :chave");
    st->Bind(0, chave);
    if (!st->Step()) return false;
    i.titulo = st->Column(0);
    i.complemento = st->Column(1);
    i.valorAnterior = st->Column(2);
    i.aplicada = st->Column(3).AsInt64() == 1;
    i.campo = st->Column(4).IsNull() ? std::string() : st->Column(4).AsString();
    i.atualiza = st->Column(5).AsInt64() == 1;
    return true;
}

// After an instruction row is written: its creator, and the title field its type updates.
Variant AplicaInstrucao(RoutineCall& c) {
    const Variant chave = c.args.at(0);
    c.connection.Execute(
        "UPDATE KORVA_FIN.INSTRUCAO_TITULO SET USUARIO_CRIACAO = NVL(USUARIO_CRIACAO, :usuario) "
        "WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :chave",
        {Variant(c.session.user), chave});
    Instrucao i;
    if (!LeInstrucao(c, chave, i) || !i.atualiza || i.aplicada) return Variant::Null();
    const char* coluna = ColunaDoCampo(i.campo);
    if (!coluna) return Variant::Null();
    auto atual = c.connection.Prepare(std::string("SELECT ") + coluna +
                                      " FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :titulo");
    atual->Bind(0, i.titulo);
    if (!atual->Step()) throw rtl::EDatabaseError("Título a receber da instrução não encontrado!");
    const Variant anterior = atual->Column(0);
    const double n = Numero(i.complemento.IsNull() ? std::string() : i.complemento.AsString());
    Variant novo;
    if (i.campo == "V") {  // a rebate: VALOR stays, the open value drops by it
        const int64_t soma = rtl::AmountToCents(anterior.IsNull() ? 0 : anterior.AsFloat()) + rtl::AmountToCents(n);
        novo = Variant(static_cast<double>(soma) / 100.0);
    } else if (i.campo == "T") {
        novo = Variant(n);
    } else {
        novo = Variant(static_cast<double>(static_cast<int64_t>(n)));
    }
    c.connection.Execute(std::string("UPDATE KORVA_FIN.TITULO_RECEBER SET ") + coluna +
                             " = :novo WHERE SEQUENCIAL_TITULO_RECEBER = :titulo",
                         {novo, i.titulo});
    const std::string guardado = TextoNumero(anterior);
    c.connection.Execute(
        "UPDATE KORVA_FIN.INSTRUCAO_TITULO SET VALOR_ANTERIOR = :anterior, APLICADA = 1 "
        "WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :chave",
        {guardado.empty() ? Variant::Null() : Variant(guardado), chave});
    return Variant::Null();
}

// Before an instruction row is deleted: the title field gets its old value back.
Variant DesfazInstrucao(RoutineCall& c) {
    Instrucao i;
    if (!LeInstrucao(c, c.args.at(0), i) || !i.aplicada) return Variant::Null();
    const char* coluna = ColunaDoCampo(i.campo);
    if (!coluna) return Variant::Null();
    c.connection.Execute(std::string("UPDATE KORVA_FIN.TITULO_RECEBER SET ") + coluna +
                             " = :anterior WHERE SEQUENCIAL_TITULO_RECEBER = :titulo",
                         {LeNumero(i.valorAnterior), i.titulo});
    c.connection.Execute(
        "UPDATE KORVA_FIN.INSTRUCAO_TITULO SET APLICADA = 0 WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :chave", {c.args[0]});
    return Variant::Null();
}

// 1 when the title holds its company's withdrawal instruction.
Variant PossuiRetiradaBanco(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO I, KORVA_FIN.TITULO_RECEBER T, KORVA_VEN.PARAMETROS P "
        "WHERE I.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA "
        "AND I.CODIGO_INSTRUCAO_COBRANCA = P.CODIGO_INSTRUCAO_CANCELAMENTO AND T.SEQUENCIAL_TITULO_RECEBER = :titulo");
    st->Bind(0, c.args.at(0));
    st->Step();
    return Variant(st->Column(0).AsInt64() > 0 ? 1 : 0);
}

// The settlement transaction a title's invoice receipts belong to (the latest), null when none.
Variant CodigoTransacao(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT MAX(TRP.ID_TRANSACAO_LIQUIDACAO) FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR TRP, KORVA_FIN.RECEBIMENTO_FATURA F "
        "WHERE F.SEQUENCIAL_RECEBIMENTO_FATURA = TRP.SEQUENCIAL_RECEBIMENTO_FATURA AND F.SEQUENCIAL_TITULO_RECEBER = :titulo");
    st->Bind(0, c.args.at(0));
    return st->Step() ? st->Column(0) : Variant::Null();
}

// The portfolio a title is collected in now: its collection species' one; null when none.
Variant CarteiraAtual(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT E.ID_CARTEIRA FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.ESPECIE_COBRANCA E "
        "WHERE E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND T.SEQUENCIAL_TITULO_RECEBER = :titulo");
    st->Bind(0, c.args.at(0));
    return st->Step() ? st->Column(0) : Variant::Null();
}

// A complement read as an amount ("1.234,56", "10,01", "100"); null when blank or ".".
Variant ValorComplemento(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant::Null();
    const std::string t = rtl::Trim(c.args.at(0).AsString());
    if (t.empty() || t == ".") return Variant::Null();
    return Variant(Numero(t));
}

}  // namespace

void RegisterInstrucaoCobrancaRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In};
    r.Add({"KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO", um, true, PermissaoUsuario});
    r.Add({"KORVA_FIN.PKG_INSTRUCAO_COBRANCA.VALOR_COMPLEMENTO", um, true, ValorComplemento});
    r.Add({"KORVA_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO", um, false, AplicaInstrucao});
    r.Add({"KORVA_FIN.PKG_INSTRUCAO_COBRANCA.DESFAZ_INSTRUCAO", um, false, DesfazInstrucao});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO", um, true, PossuiRetiradaBanco});
    r.Add({"KORVA_FIN.CARTEIRA_ATUAL", um, true, CarteiraAtual});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO", {ParamMode::In, ParamMode::In}, true, CodigoTransacao});
}

}  // namespace database
