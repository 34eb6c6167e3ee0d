#pragma once
// TF_Relatorio_Default: the page base of the first-generation reports: A4
// portrait in millimetres, a page header with the company logo and the
// title, a footer with the system's name, issue date and page number.
#include <memory>
#include <string>

#include "platform/print/Report.h"

class TF_Relatorio_Default {
public:
    TF_Relatorio_Default();
    virtual ~TF_Relatorio_Default() = default;
    TF_Relatorio_Default(const TF_Relatorio_Default&) = delete;
    TF_Relatorio_Default& operator=(const TF_Relatorio_Default&) = delete;

    print::TReport Report;
    print::TBand& QRBand2 = Report.PageHeader;
    print::TBand& QRBand4 = Report.PageFooter;
    print::TImage* QRImage1 = nullptr;
    print::TLabel* QRLabel1 = nullptr;  // "Título do Relatório"
    print::TShape* QRShape1 = nullptr;
    print::TShape* QRShape2 = nullptr;
    print::TLabel* QRLabel4 = nullptr;  // the system's name
    print::TLabel* QRLabel5 = nullptr;  // "Emissão:"
    print::TSystemVariable* QRSysData1 = nullptr;
    print::TLabel* QRLabel6 = nullptr;  // "Página:"
    print::TSystemVariable* QRSysData2 = nullptr;

    // The company's logo, once per report object; a failure keeps the
    // design-time picture.
    void CarregaLogotipo();
    // Shows the report in the preview window.
    void Preview();

protected:
    bool logotipoCarregado_ = false;
};

// What both page bases put in their header and footer.
namespace forms {
void MontaCabecalhoRodape(print::TReport& report, print::TImage*& logo, print::TLabel*& titulo,
                          print::TLabel*& sistema, print::TLabel*& emissao, print::TSystemVariable*& data,
                          print::TLabel*& pagina, print::TSystemVariable*& numero);
void CarregaLogotipo(print::TImage* logo, bool& carregado);
void PreviewRelatorio(print::TReport& report);
}  // namespace forms
