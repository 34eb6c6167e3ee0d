#pragma once
// "Impressão de Recibos": previews or prints the receipts of the cheques
// selected in the tool's grid.
#include <vector>

#include "common/forms/C_Print_Form.h"

class TF_Relatorio_Recibo : public TF_Print_Form {
public:
    // The batch's account and the selected cheques.
    TF_Relatorio_Recibo(double Conta = 0, std::vector<double> Movimentos = {});
    double conta = 0;
    std::vector<double> movimentos;

    void FormShow(ui::TObject* Sender) override;
    void B_VisualizaClick(ui::TObject* Sender) override;
    void B_ImprimeClick(ui::TObject* Sender) override;

private:
    void Emite(bool Visualiza);
};
