/*
 * Owns one report together with handles to the items placed on its header and footer bands.
 */
#pragma once
// TF_Relatorio_Default5: the fifth-generation page base; the logo is loaded
// before the report and before each page header.
#include "common/forms/U_Relatorio_Default.h"

class TF_Relatorio_Default5 {
public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5() = default;
    TF_Relatorio_Default5(const TF_Relatorio_Default5&) = delete;
    TF_Relatorio_Default5& operator=(const TF_Relatorio_Default5&) = delete;

    print::TReport Report;
    // The two band references point inside Report, so Report has to stay declared above them to be
    // constructed before they bind.
    print::TBand& QRBand2 = Report.PageHeader;
    print::TBand& QRBand4 = Report.PageFooter;
    print::TLabel* QRLabel1 = nullptr;
    print::TImage* QRImage1 = nullptr;
    print::TShape* QRShape2 = nullptr;
    print::TLabel* QRLabel4 = nullptr;
    print::TLabel* QRLabel5 = nullptr;
    print::TSystemVariable* QRSysData1 = nullptr;
    print::TLabel* QRLabel6 = nullptr;
    print::TSystemVariable* QRSysData2 = nullptr;
    print::TShape* ShapeRodape = nullptr;

    void CarregaLogotipo();
    void Preview();

protected:
    // Handed by reference to forms::CarregaLogotipo, so its state lasts between the report hook
    // and the header hook.
    bool logotipoCarregado_ = false;
};
