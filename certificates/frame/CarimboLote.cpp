/*
 * Marks production batches with the kind and number of the document being printed. CarimbaLotes
 * binds the values and runs the PL/SQL block built by TextoCarimbo, whose loop walks the batches
 * chosen by SelecaoCarimbo. The form decides both the text and the parameters, so the two must
 * change together.
 */
#include "certificates/frame/CarimboLote.h"

#include <memory>

#include "platform/db/Query.h"

namespace certificados {

std::string SelecaoCarimbo(TFormaCarimbo forma, const std::string& comentario) {
    // The per-row form names two bind variables; any other form reads the order numbers from key 0
    // of CLAUSULA_IN, which must be filled before the block runs.
    const std::string pedidos =
        forma == TFormaCarimbo::PorLinha
            ? "IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"
            : "IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";
    // The plant number is compared as text, so a CODIGO_SIF that is not a number cannot raise a
    // conversion error.
    return "SELECT " + (comentario.empty() ? std::string() : comentario + " ") +
           "LE.ID_LOTE_ENTRADA FROM KORVA_FIS.EMPRESA E, KORVA_VEN.PEDIDO P, KORVA_VEN.ITEM_PEDIDO IP,"
           " KORVA_VEN.ITEM_PEDIDO_LOTE IPL, KORVA_PCP.LOTE_ENTRADA LE"
           " WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
           " AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
           " AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE AND TO_CHAR(E.SIF) = LE.CODIGO_SIF AND " +
           pedidos;
}

std::string TextoCarimbo(TFormaCarimbo forma, const std::string& comentario, bool naAtualizacao) {
    return "BEGIN\n"
           "  FOR REG IN (" + SelecaoCarimbo(forma, comentario) + ")\n"
           "  LOOP\n"
           "    UPDATE " + (naAtualizacao && !comentario.empty() ? comentario + " " : std::string()) +
           "KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO, NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO"
           " WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;\n"
           "  END LOOP;\n"
           "END;";
}

std::string TipoDocumento(const hostscreens::TF_CertificadoInspecao& tela) {
    return tela.RaruzoRadioGroup1->ItemIndex() == 0 ? "G" : "C";
}

void CarimbaLotes(hostscreens::TF_CertificadoInspecao& tela, TFormaCarimbo forma, const std::string& comentario,
                  bool naAtualizacao) {
    if (forma == TFormaCarimbo::Nenhuma) return;
    auto q = std::make_unique<db::TQuery>("Q_CarimboLote");
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(TextoCarimbo(forma, comentario, naAtualizacao));
    q->ParamByName("TIPO_DOCUMENTO").SetAsString(TipoDocumento(tela));
    q->ParamByName("NUMERO_DOCUMENTO").SetAsInteger(tela.NumeroDocumento);
    // These two parameters exist only in the per-row text. Their values come from the current row
    // of Q_Relatorio, so the cursor must be on the item to stamp.
    if (forma == TFormaCarimbo::PorLinha) {
        q->ParamByName("SEQUENCIAL_PEDIDO").SetAsInteger(tela.Q_Relatorio->FieldByName("SEQUENCIAL_PEDIDO").AsInteger());
        q->ParamByName("SEQUENCIAL_PRODUTO").SetAsInteger(tela.Q_Relatorio->FieldByName("SEQUENCIAL_PRODUTO").AsInteger());
    }
    q->ExecSQL();
}

}  // namespace certificados
