// IVA withholding receipts of payments (KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA):
// the withholding total of a payment being made, the receipt's contents
// filled from the settled payment, and the titles a receipt covers.
#include <algorithm>

#include "database/Database.h"
#include "database/routines/RotinaServidor.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Centavos;
using servidor::Primeiro;
using servidor::Recusa;
using servidor::Valor;

// The lines' withholding, title by title, as the payment screen shows it in
// the lines' DESCONTOS (the title's rule, to the cent).
const char* const kRetencaoLinha =
    "ROUND(KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.VALOR_RETENCAO_TITULO(L.SEQUENCIAL_TITULO_PAGAR), 2)";

// p_id_transacao, p_data_base: the withholding of the payment's work lines.
Variant ValorLiquidacaoRetencao(RoutineCall& c) {
    return Valor(Centavos(Primeiro(c.connection,
                                   std::string("SELECT SUM(") + kRetencaoLinha +
                                       ") FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR L WHERE L.ID_TRANSACAO_PAGAMENTO = :1",
                                   {c.args.at(0)})));
}

// p_id_transacao_pagamento, p_codigo_fornecedor, p_data_base: the receipt
// linked to the settled payment gets its print columns. The withholding at
// 5 % is the share of the titles' IVA at 5 % the company withholds, never
// more than the whole; the rest is the 10 % withholding.
Variant GerarComprovanteRetencaoIva(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant transacao = c.args.at(0);
    const Variant comprovante = Primeiro(k,
                                         "SELECT MAX(ID_COMPROVANTE_RETENCAO) FROM KORVA_FIS.RELACIONAMENTO_COMPROVANTE "
                                         "WHERE ID_TRANSACAO_PAGAMENTO = :1",
                                         {transacao});
    if (transacao.IsNullOrEmpty() || comprovante.IsNullOrEmpty())
        Recusa("Comprovante de retenção não encontrado para a transação de pagamento!");
    auto st = k.Prepare(std::string("SELECT T.CODIGO_EMPRESA, T.CODIGO_INDICE, SUM(") + kRetencaoLinha +
                        "), SUM(NVL(T.VALOR_IVA_5, 0)), SUM(NVL(T.VALOR_IVA_10, 0)), SUM(L.VALOR_BRUTO) "
                        "FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR L JOIN KORVA_FIN.TITULO_PAGAR T ON "
                        "T.SEQUENCIAL_TITULO_PAGAR = L.SEQUENCIAL_TITULO_PAGAR WHERE L.ID_TRANSACAO_PAGAMENTO = :1 "
                        "GROUP BY T.CODIGO_EMPRESA, T.CODIGO_INDICE");
    st->Bind(0, transacao);
    if (!st->Step()) Recusa("Não há títulos na transação de pagamento do comprovante de retenção!");
    const Variant empresa = st->Column(0), indice = st->Column(1);
    const int64_t total = Centavos(st->Column(2));
    const int64_t iva5 = Centavos(st->Column(3)), iva10 = Centavos(st->Column(4));
    const int64_t bruto = Centavos(st->Column(5));
    const Variant aliquota = Primeiro(
        k, "SELECT NVL(RETENCAO_ALIQUOTA_5, 0) FROM KORVA_FIS.PARAMETRO_RETENCAO_IVA WHERE CODIGO_EMPRESA = :1", {empresa});
    const double aliquota5 = aliquota.IsNullOrEmpty() ? 0.0 : aliquota.AsFloat();
    const int64_t retencao5 =
        std::clamp<int64_t>(rtl::AmountToCents(static_cast<double>(iva5) * aliquota5 / 10000.0), 0, total);
    k.Execute("UPDATE KORVA_FIS.COMPROVANTE_RETENCAO_IVA SET ID_TRANSACAO_PAGAMENTO = :1, CODIGO_FORNECEDOR = :2, "
              "DATA_PAGAMENTO_FATURA = TRUNC(:3), CODIGO_EMPRESA = :4, CODIGO_INDICE = :5, IVA_INCLUIDO = :6, "
              "VALOR_TOTAL_TRANSACAO = :7, VALOR_RETENCAO5 = :8, VALOR_RETENCAO10 = :9, VALOR_TOTAL_RETENCAO = :10 "
              "WHERE ID_RELACIONAMENTO_RETENCAO_IVA = :11",
              {transacao, c.args.at(1), c.args.at(2).IsNullOrEmpty() ? Variant::FromDate(rtl::Date()) : c.args[2], empresa,
               indice, Valor(iva5 + iva10), Valor(bruto), Valor(retencao5), Valor(total - retencao5), Valor(total),
               comprovante});
    return Variant::Null();
}

// The numbers of the titles a receipt covers, in their order, by commas.
Variant RetornaTitulosComprovante(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT DISTINCT T.NUMERO_TITULO FROM KORVA_FIS.RELACIONAMENTO_COMPROVANTE R "
        "JOIN KORVA_FIN.TRANSACAO_TITULO_PAGAR L ON L.ID_TRANSACAO_PAGAMENTO = R.ID_TRANSACAO_PAGAMENTO "
        "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = L.SEQUENCIAL_TITULO_PAGAR "
        "WHERE R.ID_COMPROVANTE_RETENCAO = :1 ORDER BY T.NUMERO_TITULO");
    st->Bind(0, c.args.at(0));
    std::string r;
    while (st->Step())
        if (!st->Column(0).IsNullOrEmpty()) r += (r.empty() ? "" : ", ") + st->Column(0).AsString();
    return r.empty() ? Variant::Null() : Variant(r);
}

}  // namespace

void RegisterComprovanteRetencaoIvaRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.";
    r.Add({p + "VALOR_LIQUIDACAO_RETENCAO", {ParamMode::In, ParamMode::In}, true, ValorLiquidacaoRetencao});
    r.Add({p + "GERAR_COMPROVANTE_RETENCAO_IVA", std::vector<ParamMode>(3, ParamMode::In), false,
           GerarComprovanteRetencaoIva});
    r.Add({p + "RETORNA_TITULOS_COMPROVANTE", {ParamMode::In}, true, RetornaTitulosComprovante});
}

}  // namespace database
