/*
 * Reduces the products on the invoices to the distinct values of their edible flag, highest first,
 * so the first row alone gives the answer. The orders come either from the current row of
 * Q_Relatorio or from the CLAUSULA_IN rows with CHAVE 0, which must be stored before the call. The
 * query is local, so the item query keeps its position.
 */
#include "certificates/frame/ProdutosComestiveis.h"

#include <memory>

#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace certificados {

int VerificaComestivel(hostscreens::TF_CertificadoInspecao& tela, TEscopoComestivel escopo,
                       const std::string& comentario) {
    auto q = std::make_unique<db::TQuery>("Q_Comestivel");
    q->SetDatabaseName("Data_Base");
    const bool atual = escopo == TEscopoComestivel::PedidoAtual;
    q->SQL().SetText(
        std::string("SELECT ") + (comentario.empty() ? std::string() : comentario + " ") +
        "DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL FROM KORVA_MAT.NOTA_SAIDA NOTA\n"
        "  JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO ISP ON ISP.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n" +
        (atual ? " WHERE NOTA.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
               : " WHERE NOTA.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)\n") +
        " ORDER BY COMESTIVEL DESC");
    // The parameter exists only in the PedidoAtual text; the other scopes, Nenhum included, run
    // the CHAVE 0 text.
    if (atual) q->ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(tela.Q_Relatorio->FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg("Não há produtos para imprimir!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // Products flagged 0, null and 1 give the rows 1 and 0, hence 1.
    return q->FieldByName("COMESTIVEL").AsInteger();
}

}  // namespace certificados
