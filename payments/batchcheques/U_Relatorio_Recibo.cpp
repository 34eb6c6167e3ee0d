/*
 * Both buttons end in one routine that builds the receipts afresh on each click from the account
 * and the stored movement keys, then hands the report either to the preview or to the printer.
 */
#include "payments/batchcheques/U_Relatorio_Recibo.h"

#include "common/forms/U_Preview.h"
#include "payments/batchcheques/U_Recibo_Cheque.h"

TF_Relatorio_Recibo::TF_Relatorio_Recibo(double Conta, std::vector<double> Movimentos)
    : conta(Conta), movimentos(std::move(Movimentos)) {
    SetCaption("Impressão de Recibos");
}

void TF_Relatorio_Recibo::FormShow(ui::TObject* Sender) {
    TF_Print_Form::FormShow(Sender);
    B_Visualiza->SetEnabled(true);
    B_Imprime->SetEnabled(true);
}

void TF_Relatorio_Recibo::B_VisualizaClick(ui::TObject*) { Emite(true); }
void TF_Relatorio_Recibo::B_ImprimeClick(ui::TObject*) { Emite(false); }

void TF_Relatorio_Recibo::Emite(bool visualiza) {
    TF_Recibo_Cheque recibo;
    // With no keys the report is still opened, on an empty list, without asking RecibosCheques.
    if (!movimentos.empty()) recibo.Abre(chequelote::RecibosCheques(conta, movimentos));
    else recibo.Abre({});
    if (visualiza) {
        recibo.Relatorio.DeviceType = "Screen";
        auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
        preview->Execute(recibo.Relatorio);
    } else {
        recibo.Relatorio.DeviceType = "Printer";
        ImprimeRelatorio(recibo.Relatorio);
    }
}
