// Server routine of the credit-bureau slip: the provisional receivable title
// an item's slip is made on.
#include <vector>

#include "database/Database.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// A copy of the item's title with the item's number, due date and slip value;
// its key goes into the item's SEQUENCIAL_TITULO_GERADO and is returned.
Variant GeraBoletoPefin(RoutineCall& c) {
    const Variant item = c.args.at(0);
    // The key is drawn before the insert because the same value is needed three times: in the new
    // title, in the item's link and as the result.
    auto chave = c.connection.Prepare("SELECT KORVA_FIN.SQ_TITULO_RECEBER.NEXTVAL FROM DUAL");
    if (!chave->Step()) throw rtl::Exception("GERA_BOLETO_PEFIN: sem chave para o título");
    const Variant novo = chave->Column(0);
    // The inner join yields one row only when the item exists and points to an existing title.
    // Number and due date fall back to the source title's, the issue date to today; VALOR_BOLETO
    // has no fallback. An item without a due date whose title falls due on 10/05 gives 10/05 in
    // both due-date columns. Received value, discount and abatement start at 0, while fine and
    // daily interest are copied. The values in braces follow the order of :novo and :item in the
    // SQL.
    const int64_t n = c.connection.Execute(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        " NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, CODIGO_CEDENTE, "
        " CODIGO_REPRESENTANTE, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, ID_ESPECIE_COBRANCA, TIPO_COBRANCA, CODIGO_BANCO, "
        " SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, "
        " VALOR_RECEBIDO, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, ORIGEM, MANUAL, SITUACAO_APROVACAO, "
        " USUARIO_CRIACAO, DATA_CRIACAO) "
        "SELECT :novo, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, NVL(I.NUMERO_TITULO, T.NUMERO_TITULO), "
        " NVL(I.NUMERO_TITULO_BANCO, '.'), T.SEQUENCIAL_ESPECIE_TITULO, T.CODIGO_CLIENTE, T.CODIGO_CEDENTE, "
        " T.CODIGO_REPRESENTANTE, T.CODIGO_EMPENHO, T.CODIGO_OBJETO_CUSTO, T.ID_ESPECIE_COBRANCA, T.TIPO_COBRANCA, "
        " T.CODIGO_BANCO, T.SEQUENCIAL_CONTA_CORRENTE, T.CODIGO_INDICE, NVL(I.DATA_EMISSAO, TRUNC(SYSDATE)), "
        " NVL(I.DATA_VENCIMENTO, T.DATA_VENCIMENTO), NVL(I.DATA_VENCIMENTO, T.DATA_VENCIMENTO), I.VALOR_BOLETO, 0, "
        " T.MULTA, T.MORA_DIARIA, 0, 0, 'M', 1, 'A', USER, SYSDATE "
        "FROM KORVA_FIN.SERASA_PEFIN_ITEM I JOIN KORVA_FIN.TITULO_RECEBER T "
        "  ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER WHERE I.ID_SERASA_PEFIN_ITEM = :item",
        {novo, item});
    // A null item matches no row, so it also ends here, before the item is touched; the null test
    // keeps the message from converting it to text.
    if (n != 1) throw rtl::Exception("GERA_BOLETO_PEFIN: item " + (item.IsNull() ? std::string() : item.AsString()) +
                                     " sem título de origem");
    if (c.connection.Execute("UPDATE KORVA_FIN.SERASA_PEFIN_ITEM SET SEQUENCIAL_TITULO_GERADO = :novo "
                             "WHERE ID_SERASA_PEFIN_ITEM = :item",
                             {novo, item}) != 1)
        throw rtl::Exception("GERA_BOLETO_PEFIN: item não encontrado");
    return novo;
}

}  // namespace

void RegisterSerasaPefinRoutines(db::RoutineRegistry& r) {
    // The single In parameter is the item key read by args.at(0).
    r.Add({"KORVA_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN", {ParamMode::In}, true, GeraBoletoPefin});
}

}  // namespace database
