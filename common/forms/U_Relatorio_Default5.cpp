/*
 * Fills the header and footer bands of a report when it is constructed, then hands logo loading
 * and preview to the shared functions in namespace forms.
 */
#include "common/forms/U_Relatorio_Default5.h"

TF_Relatorio_Default5::TF_Relatorio_Default5() {
    forms::MontaCabecalhoRodape(Report, QRImage1, QRLabel1, QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2);
    QRShape2 = &QRBand2.Add<print::TShape>("QRShape2");
    QRShape2->Left = 0, QRShape2->Top = 0, QRShape2->Width = Report.PageSetup.PrintableWidth(), QRShape2->Height = 18;
    ShapeRodape = &QRBand4.Add<print::TShape>("ShapeRodape");
    ShapeRodape->Left = 0, ShapeRodape->Top = 0, ShapeRodape->Width = Report.PageSetup.PrintableWidth();
    ShapeRodape->Height = 8;
    // Both hooks capture this, which is why the object must stay uncopied, and both go through the
    // same logotipoCarregado_ flag.
    Report.BeforePrint = [this](print::TReport&) { CarregaLogotipo(); };
    QRBand2.BeforePrint = [this](print::TBand&) { CarregaLogotipo(); };
}

void TF_Relatorio_Default5::CarregaLogotipo() { forms::CarregaLogotipo(QRImage1, logotipoCarregado_); }

void TF_Relatorio_Default5::Preview() { forms::PreviewRelatorio(Report); }
