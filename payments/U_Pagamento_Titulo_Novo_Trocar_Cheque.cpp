/*
 * Replaces the number of the cheque now selected in the payment screen's Q_Cheque. B_OKClick
 * checks the justification and then the new number, and a refused entry leaves through Recusa
 * before anything is written. The old number is recorded as cancelled and the movement gets the
 * new one in one transaction, after which Q_Cheque is reopened on the same movement and the user
 * may print the cheque. The dialog reaches its data through the global F_Pagamento_Titulo_Novo, so
 * that screen must exist with Q_Cheque open on the cheque to change.
 */
#include "payments/U_Pagamento_Titulo_Novo_Trocar_Cheque.h"

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Cancelar_Cheque.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// Shows the refusal and puts the cursor back in the field to correct. CanFocus is asked first
// because focusing a hidden or disabled control is an error in the form library.
void Recusa(ui::TWinControl* foco, const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    if (foco && foco->CanFocus()) foco->SetFocus();
}

}  // namespace

TF_Pagamento_Titulo_Novo_Trocar_Cheque::TF_Pagamento_Titulo_Novo_Trocar_Cheque() {
    SetCaption("Trocar o Cheque");
    B_OK->SetCaption("&Imprime");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Justificativa da Troca do Cheque");
    mMotivo = &ui::CreateControl<ui::TMemo>(*this, "mMotivo", this);
    mMotivo->SetMaxLength(200);
    mMotivo->SetTabStop(true);
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Número Novo Cheque");
    eNumeroCheque = &ui::CreateControl<ui::TEdit>(*this, "eNumeroCheque", this);
    eNumeroCheque->SetTabStop(true);
    OnActivate = [this](ui::TObject*) { FormActivate(); };
}

// Clears what an earlier use of the same form left in the fields, so that an old justification is
// not reused for another cheque.
void TF_Pagamento_Titulo_Novo_Trocar_Cheque::FormActivate() {
    mMotivo->SetText("");
    eNumeroCheque->SetText("");
}

void TF_Pagamento_Titulo_Novo_Trocar_Cheque::B_OKClick(ui::TObject*) {
    const std::string motivo = mMotivo->Text();
    if (rtl::Trim(motivo).empty())
        return Recusa(mMotivo, "Atenção! Prencher a Justificativa para Trocar o Cheque.");
    // counted as typed, blanks and line breaks included
    if (rtl::Length(motivo) <= 15)
        return Recusa(mMotivo, "Atenção! A Justificativa precisa ter mais de 15 Caracteres. Verifique!");
    const std::string numero = rtl::Trim(eNumeroCheque->Text());
    if (numero.empty())
        return Recusa(eNumeroCheque, "Atenção! Prencher O Número Novo do Cheque para Trocar o Cheque.");
    double novo = 0;
    if (!rtl::TryStrToFloat(numero, novo))
        return Recusa(eNumeroCheque, "Atenção! O Número Novo do Cheque não é um numero válido. Verifique!");
    TF_Pagamento_Titulo_Novo& tela = *F_Pagamento_Titulo_Novo;
    db::TQuery& c = *tela.Q_Cheque;
    double atual = 0;
    // Both sides are compared as numbers, so "000123" typed over a present 123 is refused as the
    // same number. A present DOCUMENTO that is not a number skips this test.
    if (rtl::TryStrToFloat(rtl::Trim(c.FieldByName("DOCUMENTO").AsString()), atual) && atual == novo)
        return Recusa(eNumeroCheque,
                      "Atenção! O Número Novo do Cheque informado é o mesmo Número do Movimento Atual. Verifique!");
    const double movimento = pagamento::Num(c.FieldByName("SEQUENCIAL_MOVIMENTO_BANCARIO"));
    if (movimento > 0) {
        db::TDatabase& banco = *c.Database();
        // A transaction already open on the connection is joined rather than started again, and
        // the Commit below then ends it too.
        if (!banco.InTransaction()) banco.StartTransaction();
        try {
            // Must run while Q_Cheque still shows the old number: the cancelled record takes its
            // DOCUMENTO from that row, which the reopening below replaces.
            pagamento::GravaChequeCancelado(c.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value(),
                                            c.FieldByName("DOCUMENTO").Value(), c.FieldByName("VALOR").Value(),
                                            rtl::Trim(motivo), "/*PRG#4083*/");
            auto u = pagamento::Consulta("Q_TrocaCheque", "UPDATE /*PRG#4083*/ KORVA_FIN.MOVIMENTO_BANCARIO SET "
                                                          "DOCUMENTO = :documento WHERE SEQUENCIAL_MOVIMENTO = :movimento");
            // a number, as the whole number it is ("000123" is 123)
            if (novo == static_cast<double>(static_cast<int64_t>(novo)))
                u->ParamByName("documento").SetValue(rtl::Variant(static_cast<int64_t>(novo)));
            else
                u->ParamByName("documento").SetAsFloat(novo);
            u->ParamByName("movimento").SetAsFloat(movimento);
            u->ExecSQL();
            banco.Commit();
            c.Close();
            c.Open();
            // Reopening loses the position, so the row is found again by its movement key.
            c.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", rtl::Variant(movimento));
        } catch (const std::exception& e) {
            // The cancelled record and the new number are undone together, and the exception
            // leaves before the dialog gets its result.
            if (banco.InTransaction()) banco.Rollback();
            throw rtl::Exception(std::string(e.what()) + "\r\rOperação cancelada!");
        }
        if (ui::MessageDlg("Deseja imprimir o Cheque?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes)
            tela.Impressao_Cheque(movimento);
    }
    SetModalResult(ui::mrOk);
}

void TF_Pagamento_Titulo_Novo_Trocar_Cheque::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }
