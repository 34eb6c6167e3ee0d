// Undefined bank credits on the database side (KORVA_FIN.PKG_CREDITO_INDEFINIDO,
// PKG_CREDITO_IDENTIFICADO): the credit movement made from the data the
// client holds on its connection, the removal of a title line, the automatic
// withdrawal instruction of an identified title and the due-date validation
// switch of title updates. No routine commits.
#include "database/Database.h"
#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Recusa;

const char* const kMovimento = "PKG_CREDITO_INDEFINIDO.MOVIMENTO.";
const char* const kCampos[] = {"SEQUENCIAL_CONTA_CORRENTE", "DATA", "CODIGO_HISTORICO", "CODIGO_ESPECIE_MOVIMENTO",
                               "DOCUMENTO", "CODIGO_EMPRESA"};

Variant Um(db::Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

Variant ClearMovimentoBancario(RoutineCall& c) {
    for (const char* campo : kCampos) c.session.packageState.erase(std::string(kMovimento) + campo);
    return Variant::Null();
}

Variant SetMovimentoBancario(RoutineCall& c) {
    for (size_t i = 0; i < std::size(kCampos); ++i)
        c.session.packageState[std::string(kMovimento) + kCampos[i]] = c.args.at(i);
    return Variant::Null();
}

// The credit movement of a credit row inserted without one (the insert
// trigger): the held account, date, history, species, document and company,
// the credit's value; the movement's key goes back into the row.
Variant GeraMovimentoCredito(RoutineCall& c) {
    auto held = [&](const char* campo) {
        const auto it = c.session.packageState.find(std::string(kMovimento) + campo);
        return it == c.session.packageState.end() ? Variant::Null() : it->second;
    };
    if (held("SEQUENCIAL_CONTA_CORRENTE").IsNull() || held("DATA").IsNull())
        Recusa("Dados do movimento bancário não informados!");
    const Variant credito = c.args.at(0);
    const Variant valor =
        Um(c.connection, "SELECT VALOR FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :id", {credito});
    const Variant movimento = Um(c.connection, "SELECT KORVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL");
    c.connection.Execute(
        "INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
        "CODIGO_HISTORICO, ESPECIE, DOCUMENTO, ORIGEM, VALOR, CODIGO_EMPRESA) "
        "VALUES (:movimento, :conta, TRUNC(:data), :historico, :especie, :documento, 'I', NVL(:valor, 0), :empresa)",
        {movimento, held("SEQUENCIAL_CONTA_CORRENTE"), held("DATA"), held("CODIGO_HISTORICO"),
         held("CODIGO_ESPECIE_MOVIMENTO"), held("DOCUMENTO"), valor, held("CODIGO_EMPRESA")});
    c.connection.Execute(
        "UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento, "
        "TIPO_CRIACAO = NVL(TIPO_CRIACAO, TIPO), USUARIO = NVL(USUARIO, :usuario), DATA_CRIACAO = NVL(DATA_CRIACAO, "
        "SYSDATE) WHERE ID_CREDITO_INDEFINIDO = :id",
        {movimento, Variant(rtl::UpperCase(c.session.user)), credito});
    return Variant::Null();
}

// A title line goes with its receipt, and the title follows its receipts.
Variant ExcluiIdentificacao(RoutineCall& c) {
    const Variant recebimento = c.args.at(0), vinculo = c.args.at(1);
    const Variant titulo = Um(c.connection,
                              "SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.RECEBIMENTO_TITULO "
                              "WHERE SEQUENCIAL_RECEBIMENTO = :r",
                              {recebimento});
    c.connection.Execute("DELETE FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_IDENTIFICADO = :v", {vinculo});
    c.connection.Execute("DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_RECEBIMENTO = :r", {recebimento});
    if (!titulo.IsNull()) c.connection.Execute("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:t); END;", {titulo});
    return Variant::Null();
}

// The withdrawal instruction of a title the bank holds: the company's
// cancellation instruction, dated today and not yet sent; none twice.
Variant GerarInstrucaoRetiradaAuto(RoutineCall& c) {
    const Variant titulo = c.args.at(0);
    const Variant instrucao =
        Um(c.connection,
           "SELECT P.CODIGO_INSTRUCAO_CANCELAMENTO FROM KORVA_FIN.TITULO_RECEBER T, KORVA_VEN.PARAMETROS P "
           "WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND T.SEQUENCIAL_TITULO_RECEBER = :t",
           {titulo});
    if (instrucao.IsNull()) return Variant::Null();
    const Variant pendente = Um(c.connection,
                                "SELECT 1 FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :t "
                                "AND CODIGO_INSTRUCAO_COBRANCA = :i AND SEQUENCIAL_REMESSA IS NULL",
                                {titulo, instrucao});
    if (!pendente.IsNull()) return Variant::Null();
    c.connection.Execute(
        "INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
        "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO, USUARIO_CRIACAO, COMPLEMENTO) "
        "VALUES (KORVA_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, :t, :i, TRUNC(SYSDATE), SYSDATE, :u, 'Identificação de crédito')",
        {titulo, instrucao, Variant(rtl::UpperCase(c.session.user))});
    return Variant::Null();
}

Variant SetValidaVencimento(RoutineCall& c) {
    c.session.packageState["PKG_TITULO_RECEBER.VALIDA_VENCIMENTO"] = c.args.at(0);
    return Variant::Null();
}

Variant GetValidaVencimento(RoutineCall& c) {
    const auto it = c.session.packageState.find("PKG_TITULO_RECEBER.VALIDA_VENCIMENTO");
    return it == c.session.packageState.end() || it->second.IsNull() ? Variant(1) : it->second;
}

// One slot of the receipt line the value rule proposes for a title on a day
// under a company's switches ('BRUTO', 'ACRESCIMO1', 'ACRESCIMO2',
// 'DESCONTO1', 'DESCONTO2', 'LIQUIDO'); Null for a title that does not exist.
Variant PropostaBaixaTitulo(RoutineCall& c) {
    const Variant titulo = c.args.at(0);
    const rtl::TDateTime dia = DiaConsulta(c.connection, c.args.at(1));
    const auto valores = LeTituloReceberValores(c.connection, titulo);
    const auto saldo = SaldoTituloReceberNaData(c.connection, titulo, dia);
    if (!valores || !saldo) return Variant::Null();
    const RegraPropostaBaixa regra = LeRegraPropostaBaixa(c.connection, c.args.at(3)).value_or(RegraPropostaBaixa{});
    const PropostaBaixaValores p = PropostaBaixa(*saldo, valores->abatimento, regra);
    const std::string parte = rtl::UpperCase(rtl::Trim(c.args.at(2).AsString()));
    const int64_t partes[] = {p.bruto, p.acrescimo1, p.acrescimo2, p.desconto1, p.desconto2, p.liquido};
    const char* const nomes[] = {"BRUTO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "LIQUIDO"};
    for (size_t i = 0; i < std::size(nomes); ++i)
        if (parte == nomes[i]) return Variant(CentavosParaValor(partes[i]));
    Recusa("Parte da proposta desconhecida: " + parte);
}

}  // namespace

void RegisterCreditoIndefinidoRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In}, dois{ParamMode::In, ParamMode::In};
    r.Add({"KORVA_FIN.PKG_CREDITO_INDEFINIDO.CLEAR_MOVIMENTO_BANCARIO", {}, false, ClearMovimentoBancario});
    r.Add({"KORVA_FIN.PKG_CREDITO_INDEFINIDO.SET_MOVIMENTO_BANCARIO", std::vector<ParamMode>(6, ParamMode::In), false,
           SetMovimentoBancario});
    // a function, as the insert trigger calls it from SQL
    r.Add({"KORVA_FIN.PKG_CREDITO_INDEFINIDO.GERA_MOVIMENTO_CREDITO", um, true, GeraMovimentoCredito});
    r.Add({"KORVA_FIN.PKG_CREDITO_IDENTIFICADO.EXCLUI_IDENTIFICACAO", dois, false, ExcluiIdentificacao});
    r.Add({"KORVA_FIN.PKG_INSTRUCAO_TITULO.GERAR_INSTRUCAO_RETIRADA_AUTO", um, false, GerarInstrucaoRetiradaAuto});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.SET_VALIDA_VENCIMENTO", um, false, SetValidaVencimento});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.GET_VALIDA_VENCIMENTO", {}, true, GetValidaVencimento});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.PROPOSTA_BAIXA", std::vector<ParamMode>(4, ParamMode::In), true,
           PropostaBaixaTitulo});
}

}  // namespace database
