#pragma once
// TF_Listagem: a column listing built at run time from the visible columns
// of a data grid. A column that does not fit, even with the page turned to
// landscape, is left out.
#include <memory>

#include "common/forms/U_Relatorio_Default.h"
#include "platform/print/DBPipeline.h"
#include "platform/ui/DBGrids.h"

namespace forms {

// Grid widths are screen pixels (96 per inch); the report is in millimetres.
double PixelsToMm(double pixels);

struct TItensRodape {
    print::TReportComponent* itens[4] = {};
};

// Adds one column to a listing: its caption to the column header, its field
// to the detail, 10 pixels right of the rightmost item (the first at 1).
// Turns a portrait page to landscape (moving the footer items) when the
// column does not fit, and drops the column when it still does not.
// True when the column stayed.
bool AdicionaColunaListagem(print::TReport& report, const std::string& caption, int widthPixels,
                            const std::string& fieldName, print::TAlignment titleAlignment,
                            print::TAlignment dataAlignment, const TItensRodape& rodape);

print::TAlignment AlinhamentoDe(ui::TAlignment alignment);

}  // namespace forms

class TF_Listagem : public TF_Relatorio_Default {
public:
    TF_Listagem();

    print::TBand& ColumnHeaderBand1 = Report.ColumnHeader;
    print::TBand& DetailBand1 = Report.Detail;
    print::TLine* LinhaRodape = nullptr;

    void CriaRelatorio(ui::TCustomDBGrid& Grid);

protected:
    std::unique_ptr<print::TDBPipeline> pipeline_;
};
