/*
 * Gives a report its standard A4 header and footer and opens it in the preview. The constructor
 * builds the fixed parts and hooks the logo loading to BeforePrint, so the image is fetched when
 * the report is printed or previewed rather than when the form is created.
 */
#include "common/forms/U_Relatorio_Default.h"

#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/SysUtils.h"

namespace forms {

// Returns the new items through the pointer references, so a form can keep them as members and
// adjust them later. Positions are in millimetres.
void MontaCabecalhoRodape(print::TReport& report, print::TImage*& logo, print::TLabel*& titulo,
                          print::TLabel*& sistema, print::TLabel*& emissao, print::TSystemVariable*& data,
                          print::TLabel*& pagina, print::TSystemVariable*& numero) {
    // Paper and orientation come first because the title's width is taken from the printable
    // width.
    report.PageSetup.PaperSize = print::TPaperSize::A4;
    report.PageSetup.Orientation = print::TOrientation::Portrait;
    report.PageHeader.Height = 20;
    logo = &report.PageHeader.Add<print::TImage>("QRImage1");
    logo->Left = 0, logo->Top = 1, logo->Width = 35, logo->Height = 15;
    titulo = &report.PageHeader.Add<print::TLabel>("QRLabel1");
    titulo->Caption = "Título do Relatório";
    titulo->Alignment = print::TAlignment::Right;
    // Starts 5 mm after the logo, which ends at 35, and reaches the right edge of the printable
    // area.
    titulo->Left = 40, titulo->Top = 6, titulo->Width = report.PageSetup.PrintableWidth() - 40, titulo->Height = 6;
    titulo->Font.Bold = true;
    report.PageFooter.Height = 8;
    sistema = &report.PageFooter.Add<print::TLabel>("QRLabel4");
    sistema->Caption = "KORVA - Sistemas Corporativos";
    sistema->Left = 0, sistema->Top = 2, sistema->Width = 70, sistema->Height = 4;
    emissao = &report.PageFooter.Add<print::TLabel>("QRLabel5");
    emissao->Caption = "Emissão:";
    emissao->Left = 90, emissao->Top = 2, emissao->Width = 15, emissao->Height = 4;
    data = &report.PageFooter.Add<print::TSystemVariable>("QRSysData1");
    data->VarType = print::TSystemVariableType::DateTime;
    // In this format style "nn" means minutes, since "mm" is the month.
    data->DisplayFormat = "dd/mm/yyyy hh:nn";
    // Starts at 105, exactly where its label ends (90 + 15); the page number follows its own label
    // in the same way at 173.
    data->Left = 105, data->Top = 2, data->Width = 32, data->Height = 4;
    pagina = &report.PageFooter.Add<print::TLabel>("QRLabel6");
    pagina->Caption = "Página:";
    pagina->Left = 160, pagina->Top = 2, pagina->Width = 13, pagina->Height = 4;
    numero = &report.PageFooter.Add<print::TSystemVariable>("QRSysData2");
    numero->VarType = print::TSystemVariableType::PageNumber;
    numero->DisplayFormat = "{N}";
    numero->Left = 173, numero->Top = 2, numero->Width = 15, numero->Height = 4;
}

void CarregaLogotipo(print::TImage* logo, bool& carregado) {
    // A hidden logo is not marked as loaded, so it can still be fetched if it is made visible
    // before a later print.
    if (!logo || !logo->Visible || carregado) return;
    // Set before the attempt, so a failed or empty load is not repeated on every print.
    carregado = true;
    try {
        if (auto bytes = LogotipoEmpresa()) logo->Picture = *bytes;
    } catch (const rtl::Exception&) {
        // a report prints without the logo rather than not at all
    }
}

void PreviewRelatorio(print::TReport& report) {
    // The preview lives until its modal window closes and is then freed along with its pages.
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(report);
}

}  // namespace forms

TF_Relatorio_Default::TF_Relatorio_Default() {
    // Must come first: it sets the page size from which both frames below take their width.
    forms::MontaCabecalhoRodape(Report, QRImage1, QRLabel1, QRLabel4, QRLabel5, QRSysData1, QRLabel6, QRSysData2);
    QRShape1 = &QRBand2.Add<print::TShape>("QRShape1");
    QRShape1->Left = 0, QRShape1->Top = 0, QRShape1->Width = Report.PageSetup.PrintableWidth(), QRShape1->Height = 18;
    QRShape2 = &QRBand4.Add<print::TShape>("QRShape2");
    QRShape2->Left = 0, QRShape2->Top = 0, QRShape2->Width = Report.PageSetup.PrintableWidth(), QRShape2->Height = 8;
    // Waiting until print time lets a derived form hide QRImage1 first and so avoid the load.
    Report.BeforePrint = [this](print::TReport&) { CarregaLogotipo(); };
}

void TF_Relatorio_Default::CarregaLogotipo() { forms::CarregaLogotipo(QRImage1, logotipoCarregado_); }

void TF_Relatorio_Default::Preview() { forms::PreviewRelatorio(Report); }
