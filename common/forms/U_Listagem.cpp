/*
 * Turns the visible columns of a data grid into a printed listing. TF_Listagem walks the grid and
 * AdicionaColunaListagem places one column at a time, with the right edge of the header band as
 * the running position. A column may turn the page, so the footer line gets its final width after
 * the last one.
 */
#include "common/forms/U_Listagem.h"

namespace forms {

// 96 pixels make 25.4 mm, so a 100-pixel column becomes about 26.46 mm wide.
double PixelsToMm(double pixels) { return pixels * 25.4 / 96.0; }

print::TAlignment AlinhamentoDe(ui::TAlignment alignment) {
    switch (alignment) {
        case ui::TAlignment::taRightJustify: return print::TAlignment::Right;
        case ui::TAlignment::taCenter: return print::TAlignment::Center;
        default: return print::TAlignment::Left;
    }
}

bool AdicionaColunaListagem(print::TReport& report, const std::string& caption, int widthPixels,
                            const std::string& fieldName, print::TAlignment titleAlignment,
                            print::TAlignment dataAlignment, const TItensRodape& rodape) {
    print::TBand& header = report.ColumnHeader;
    print::TBand& detail = report.Detail;
    // With two 100-pixel columns, the first runs from 0.26 to 26.72 mm and the second starts at
    // 29.37 mm.
    const double rightmost = header.RightmostEdge();
    const double left = rightmost > 0 ? rightmost + PixelsToMm(10) : PixelsToMm(1);
    auto& label = header.Add<print::TLabel>();
    label.Caption = caption;
    label.Width = PixelsToMm(widthPixels);
    label.Left = left;
    label.Height = 5;
    label.Font.Bold = true;
    label.Alignment = titleAlignment;
    auto& text = detail.Add<print::TDBText>();
    text.DataField = fieldName;
    text.Width = label.Width;
    text.Left = label.Left;
    text.Height = 5;
    text.Alignment = dataAlignment;
    // The portrait test makes the turn, and the footer shift of about 86.8 mm, happen once per
    // report.
    if (text.Left + text.Width > report.PageSetup.PrintableWidth() &&
        report.PageSetup.Orientation == print::TOrientation::Portrait) {
        report.PageSetup.Orientation = print::TOrientation::Landscape;
        for (print::TReportComponent* item : rodape.itens)
            if (item) item->Left += PixelsToMm(328);
    }
    // Measured again, now against the landscape width if the page turned. Label and text go
    // together so header and detail stay paired.
    if (text.Left + text.Width > report.PageSetup.PrintableWidth()) {
        header.Remove(label);
        detail.Remove(text);
        return false;
    }
    return true;
}

}  // namespace forms

TF_Listagem::TF_Listagem() {
    QRShape1->Visible = false;
    QRShape2->Visible = false;
    LinhaRodape = &QRBand4.Add<print::TLine>("LinhaRodape");
    LinhaRodape->Width = Report.PageSetup.PrintableWidth();
    ColumnHeaderBand1.Height = 6;
    DetailBand1.Height = 5;
}

void TF_Listagem::CriaRelatorio(ui::TCustomDBGrid& Grid) {
    db::TDataSet* dataSet = Grid.DataSet();
    if (!dataSet) return;
    // The form owns the pipeline because the report is given a plain pointer to it.
    pipeline_ = std::make_unique<print::TDBPipeline>(*dataSet);
    Report.DataPipeline = pipeline_.get();
    const forms::TItensRodape rodape{{QRLabel5, QRSysData1, QRLabel6, QRSysData2}};
    for (int i = 0; i < Grid.ColumnCount(); ++i) {
        const ui::TColumn& c = Grid.Columns(i);
        if (!c.Visible) continue;
        forms::AdicionaColunaListagem(Report, c.Title(), c.Width, c.FieldName, forms::AlinhamentoDe(c.TitleAlignment),
                                      forms::AlinhamentoDe(c.Alignment), rodape);
    }
    LinhaRodape->Width = Report.PageSetup.PrintableWidth();
}
