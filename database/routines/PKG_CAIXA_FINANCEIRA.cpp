// The cashier of a receiving account (KORVA_FIN.PKG_CAIXA_FINANCEIRA): what
// its open cashier holds.
#include "database/Database.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// The key of the account's latest opening ('A'), 0 without any.
int64_t UltimaAbertura(db::Connection& k, const Variant& conta) {
    auto st = k.Prepare(
        "SELECT NVL(MAX(ID_CAIXA_FINANCEIRA), 0) FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = "
        ":conta AND TIPO = 'A'");
    st->Bind(0, conta);
    return st->Step() && !st->Column(0).IsNull() ? static_cast<int64_t>(st->Column(0).AsFloat()) : 0;
}

// 'A' when the account's latest opening or total closing is an opening.
std::string Situacao(db::Connection& k, const Variant& conta) {
    auto st = k.Prepare(
        "SELECT TIPO FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :conta AND TIPO IN ('A', 'F') "
        "ORDER BY ID_CAIXA_FINANCEIRA DESC");
    st->Bind(0, conta);
    return st->Step() && st->Column(0).AsString() == "A" ? "A" : "F";
}

// What came in ('+') less what went out ('-') since the latest opening of an
// open cashier; a closed one holds 0. Repeated authentications ('*') and the
// settlement headings ('C') move nothing.
Variant Saldo(RoutineCall& c) {
    if (c.args.at(0).IsNull() || Situacao(c.connection, c.args[0]) != "A") return Variant(0.0);
    auto st = c.connection.Prepare(
        "SELECT TIPO, VALOR FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :conta "
        "AND ID_CAIXA_FINANCEIRA > :abertura AND TIPO IN ('+', '-')");
    st->Bind(0, c.args[0]);
    st->Bind(1, Variant(UltimaAbertura(c.connection, c.args[0])));
    int64_t saldo = 0;
    while (st->Step()) {
        const int64_t valor = st->Column(1).IsNull() ? 0 : rtl::AmountToCents(st->Column(1).AsFloat());
        saldo += st->Column(0).AsString() == "+" ? valor : -valor;
    }
    return Variant(CentavosParaValor(saldo));
}

// The account of a number (a cashier or a destination), refused when unknown.
Variant ContaDoNumero(db::Connection& k, const Variant& numero) {
    auto st = k.Prepare("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = :n");
    st->Bind(0, Variant(rtl::Trim(numero.AsString())));
    if (!st->Step()) throw rtl::Exception("ORA-20001: Conta corrente " + numero.AsString() + " inexistente");
    return st->Column(0);
}

// A transfer between the cashier and another account: tipo 0 sends from the
// cashier, 1 receives into it; a debit and a credit movement and the
// transfer row, in the caller's transaction.
Variant Transferencia(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant caixa = ContaDoNumero(k, c.args.at(0));
    const Variant outra = ContaDoNumero(k, c.args.at(1));
    const int64_t centavos = c.args.at(5).IsNull() ? 0 : rtl::AmountToCents(c.args[5].AsFloat());
    if (centavos <= 0) throw rtl::Exception("ORA-20002: Valor da transferência deve ser maior que zero");
    const bool recebe = !c.args.at(6).IsNull() && c.args[6].AsFloat() == 1;
    const Variant origem = recebe ? outra : caixa;
    const Variant destino = recebe ? caixa : outra;
    auto proximo = [&k](const char* sequencia) {
        auto st = k.Prepare(std::string("SELECT ") + sequencia + ".NEXTVAL FROM DUAL");
        st->Step();
        return st->Column(0);
    };
    auto movimento = [&](const Variant& conta, int64_t valor) {
        const Variant id = proximo("KORVA_FIN.SQ_MOVIMENTO_BANCARIO");
        k.Execute("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
                  "DATA_MOVIMENTO, CODIGO_HISTORICO, DOCUMENTO, COMPLEMENTO, ORIGEM, VALOR) VALUES (:id, :conta, "
                  "TRUNC(SYSDATE), :historico, :documento, :complemento, 'T', :valor)",
                  {id, conta, c.args.at(2), c.args.at(3), c.args.at(4), Variant(CentavosParaValor(valor))});
        return id;
    };
    const Variant debito = movimento(origem, -centavos);
    const Variant credito = movimento(destino, centavos);
    k.Execute("INSERT INTO KORVA_FIN.TRANSFERENCIA_BANCARIA (ID_TRANSFERENCIA_BANCARIA, SEQ_CONTA_ORIGEM, "
              "SEQ_CONTA_DESTINO, CODIGO_HISTORICO_BANCARIO, DOCUMENTO, COMPLEMENTO, VALOR, DATA, USUARIO, "
              "SEQ_MOVIMENTO_ORIGEM, SEQ_MOVIMENTO_DESTINO) VALUES (KORVA_FIN.SQ_TRANSFERENCIA_BANCARIA.NEXTVAL, "
              ":origem, :destino, :historico, :documento, :complemento, :valor, TRUNC(SYSDATE), :usuario, :debito, "
              ":credito)",
              {origem, destino, c.args.at(2), c.args.at(3), c.args.at(4), Variant(CentavosParaValor(centavos)),
               Variant(rtl::UpperCase(c.session.user)), debito, credito});
    return Variant::Null();
}

// The account's greatest number of a printed line (0 without any).
Variant UltimoSequencial(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant(int64_t{0});
    auto st = c.connection.Prepare(
        "SELECT NVL(MAX(SEQUENCIAL), 0) FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
    st->Bind(0, c.args[0]);
    return Variant(st->Step() && !st->Column(0).IsNull() ? static_cast<int64_t>(st->Column(0).AsFloat()) : int64_t{0});
}

}  // namespace

void RegisterCaixaFinanceiraRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_FIN.PKG_CAIXA_FINANCEIRA.SALDO", {ParamMode::In}, true, Saldo});
    r.Add({"KORVA_FIN.PKG_CAIXA_FINANCEIRA.SITUACAO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(c.args.at(0).IsNull() ? std::string("F") : Situacao(c.connection, c.args[0]));
           }});
    r.Add({"KORVA_FIN.PKG_CAIXA_FINANCEIRA.TRANSFERENCIA", std::vector<ParamMode>(7, ParamMode::In), false,
           Transferencia});
    r.Add({"KORVA_FIN.PKG_CAIXA_FINANCEIRA.ULTIMO_SEQUENCIAL", {ParamMode::In}, true, UltimoSequencial});
}

}  // namespace database
