/*
 * Collects the reason for withdrawing a cheque and writes the withdrawal to CHEQUE_CANCELADO. The
 * form and the insert do not call each other: the form closes with mrOk once Justificativa holds a
 * text, and GravaChequeCancelado receives the reason as a parameter. The insert neither commits
 * nor rolls back.
 */
#include "payments/U_Pagamento_Titulo_Novo_Cancelar_Cheque.h"

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

namespace pagamento {

void GravaChequeCancelado(const rtl::Variant& conta, const rtl::Variant& numero, const rtl::Variant& valor,
                          const std::string& justificativa, const char* marca) {
    // marca is joined into the statement between INSERT and INTO, where a bind variable cannot
    // stand, so it must be fixed text that Oracle accepts there, such as a comment. The values
    // themselves go through parameters.
    auto q = Consulta("Q_ChequeCancelado",
                      std::string("INSERT ") + marca +
                          " INTO KORVA_FIN.CHEQUE_CANCELADO (ID_CHEQUE_CANCELADO, SEQUENCIAL_CONTA_CORRENTE, "
                          "NUMERO_CHEQUE, VALOR, JUSTIFICATIVA, USUARIO, DATA_CRIACAO) VALUES "
                          "(KORVA_FIN.SQ_CHEQUE_CANCELADO.NEXTVAL, :conta, :numero, :valor, :justificativa, USER, SYSDATE)");
    q->ParamByName("conta").SetValue(conta);
    q->ParamByName("numero").SetAsString(rtl::Trim(numero.AsString()));
    q->ParamByName("valor").SetValue(valor);
    q->ParamByName("justificativa").SetAsString(justificativa);
    q->ExecSQL();
}

}  // namespace pagamento

TF_Pagamento_Titulo_Novo_Cancelar_Cheque::TF_Pagamento_Titulo_Novo_Cancelar_Cheque() {
    SetCaption("Justificativa");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Digite a justificativa por cancelar o Cheque");
    Memo1 = &ui::CreateControl<ui::TMemo>(*this, "Memo1", this);
    Memo1->SetMaxLength(200);
    Memo1->SetTabStop(true);
}

void TF_Pagamento_Titulo_Novo_Cancelar_Cheque::SpeedButton2Click(ui::TObject*) {
    // blanks alone are no justification
    const std::string justificativa = rtl::Trim(Memo1->Text());
    if (justificativa.empty()) {
        ui::MessageDlg("ATENÇÃO: É necessário informar a justificativa !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Memo1->CanFocus()) Memo1->SetFocus();
        return;
    }
    // Reached only with a non-empty text, so a refused OK leaves the field as it was.
    Justificativa = justificativa;
    SetActiveControl(nullptr);
    SetModalResult(ui::mrOk);
}
