// Receipts of receivable titles on the database side: who may use a
// settlement type and which accounts it may credit, the title that follows
// its receipt rows (bank credits, cheques, direct receipts and conversions),
// and the removal of a pre-dated cheque.
#include <algorithm>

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

std::string Usuario(RoutineCall& c) { return rtl::UpperCase(rtl::Trim(c.session.user)); }

// 1 when the list has no rows for the key, or has the value asked.
Variant ListaPermite(RoutineCall& c, const std::string& tabela, const std::string& coluna, const Variant& valor) {
    auto st = c.connection.Prepare("SELECT COUNT(*), SUM(CASE WHEN " + coluna + " = :valor THEN 1 ELSE 0 END) FROM " +
                                   tabela + " WHERE CODIGO_TIPO_BAIXA = :tipo");
    st->Bind(0, valor);
    st->Bind(1, c.args.at(0));
    st->Step();
    if (st->Column(0).AsInt64() == 0) return Variant(1);
    return Variant(!st->Column(1).IsNull() && st->Column(1).AsInt64() > 0 ? 1 : 0);
}

Variant PermissaoUsuario(RoutineCall& c) {
    return ListaPermite(c, "KORVA_FIN.TIPO_BAIXA_USUARIO", "UPPER(TRIM(USERNAME))", Variant(Usuario(c)));
}

Variant PermissaoContaCorrente(RoutineCall& c) {
    return ListaPermite(c, "KORVA_FIN.TIPO_BAIXA_CONTA_CORRENTE", "SEQUENCIAL_CONTA_CORRENTE", c.args.at(1));
}

// The title's received value, settlement type, date and user from its rows.
void AtualizaBaixaTituloReceber(db::Connection& conexao, const std::string& usuario, const Variant& titulo) {
    auto valor = conexao.Prepare("SELECT VALOR FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t");
    valor->Bind(0, titulo);
    if (!valor->Step()) return;
    const int64_t total = rtl::AmountToCents(valor->Column(0).AsFloat());
    auto st = conexao.Prepare(std::string("SELECT VALOR_BRUTO, DATA, CODIGO_TIPO_BAIXA FROM (") +
                             kRecebimentosTituloReceber + ")");
    for (int i = 0; i < 3; ++i) st->Bind(i, titulo);
    int64_t recebido = 0;
    int linhas = 0;
    Variant ultimaData = Variant::Null(), ultimoTipo = Variant::Null();
    while (st->Step()) {
        ++linhas;
        recebido += rtl::AmountToCents(st->Column(0).AsFloat());
        if (ultimaData.IsNull() || (!st->Column(1).IsNull() && st->Column(1).AsFloat() >= ultimaData.AsFloat())) {
            ultimaData = st->Column(1);
            ultimoTipo = st->Column(2);
        }
    }
    const bool liquidado = linhas > 0 && recebido >= total;
    conexao.Execute(
        "UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = :recebido, CODIGO_TIPO_BAIXA = :tipo, "
        "DATA_BAIXA = :data, USUARIO_BAIXA = :usuario WHERE SEQUENCIAL_TITULO_RECEBER = :t",
        {Variant(static_cast<double>(recebido) / 100.0), linhas ? ultimoTipo : Variant::Null(),
         liquidado ? Variant::FromDate(rtl::DateOf(ultimaData.AsFloat())) : Variant::Null(),
         liquidado ? Variant(usuario) : Variant::Null(), titulo});
}

Variant AtualizaBaixa(RoutineCall& c) {
    AtualizaBaixaTituloReceber(c.connection, Usuario(c), c.args.at(0));
    return Variant::Null();
}

// Removes a cheque, its links, the cheque receipt lines left without a
// cheque, and brings their titles back to what their other receipts say.
Variant ExcluirChequePre(RoutineCall& c) {
    const Variant cheque = c.args.at(0);
    std::vector<Variant> linhas, titulos;
    auto st = c.connection.Prepare(
        "SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE, R.SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L "
        "JOIN KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE R ON R.ID_RECEBIMENTO_TITULO_CHEQUE = L.ID_RECEBIMENTO_TITULO_CHEQUE "
        "WHERE L.SEQUENCIAL_CHEQUE_PRE = :cheque");
    st->Bind(0, cheque);
    while (st->Step()) {
        linhas.push_back(st->Column(0));
        titulos.push_back(st->Column(1));
    }
    c.connection.Execute("DELETE FROM KORVA_FIN.LINK_RECEBIMENTO_CHEQUE WHERE SEQUENCIAL_CHEQUE_PRE = :cheque", {cheque});
    for (const Variant& l : linhas)
        c.connection.Execute(
            "DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE = :id AND NOT EXISTS "
            "(SELECT 1 FROM KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L WHERE L.ID_RECEBIMENTO_TITULO_CHEQUE = :id2)",
            {l, l});
    c.connection.Execute("DELETE FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :cheque", {cheque});
    for (const Variant& t : titulos) AtualizaBaixaTituloReceber(c.connection, Usuario(c), t);
    return Variant::Null();
}

}  // namespace

void RegisterRecebimentoRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In}, dois{ParamMode::In, ParamMode::In};
    r.Add({"KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO", um, true, PermissaoUsuario});
    r.Add({"KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE", dois, true, PermissaoContaCorrente});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA", um, false, AtualizaBaixa});
    r.Add({"KORVA_FIN.PKG_CHEQUE_PRE.EXCLUIR", um, false, ExcluirChequePre});
}

}  // namespace database
