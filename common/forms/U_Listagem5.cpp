/*
 * Builds the same kind of listing from three kinds of grid, which differ in two switches passed to
 * Monta: whether hidden columns are skipped and whether texts and dates go to the right. Placing
 * the columns is left to AdicionaColunaListagem.
 */
#include "common/forms/U_Listagem5.h"

namespace {

// An unknown field and any type not listed stay on the left, even when textosADireita is set.
bool ADireita(const db::TField* field, bool textosADireita) {
    if (!field) return false;
    switch (field->DataType()) {
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint:
        case db::ftFloat:
        case db::ftCurrency: return true;
        case db::ftString:
        case db::ftDateTime: return textosADireita;
        default: return false;
    }
}

}  // namespace

TF_Listagem5::TF_Listagem5() {
    QRShape2->Visible = false;
    ShapeRodape->Visible = false;
    LinhaRodape = &QRBand4.Add<print::TLine>("LinhaRodape");
    LinhaRodape->Width = Report.PageSetup.PrintableWidth();
    ColumnHeaderBand1.Height = 6;
    DetailBand1.Height = 5;
}

void TF_Listagem5::Monta(ui::TCustomDBGrid& grid, bool somenteVisiveis, bool textosADireita) {
    db::TDataSet* dataSet = grid.DataSet();
    if (!dataSet) return;
    pipeline_ = std::make_unique<print::TDBPipeline>(*dataSet);
    Report.DataPipeline = pipeline_.get();
    const forms::TItensRodape rodape{{QRLabel5, QRSysData1, QRLabel6, QRSysData2}};
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const ui::TColumn& c = grid.Columns(i);
        if (somenteVisiveis && !c.Visible) continue;
        // The field's type decides the alignment of both title and data; the grid's own alignments
        // are not used, unlike in TF_Listagem.
        const print::TAlignment a =
            ADireita(dataSet->FindField(c.FieldName), textosADireita) ? print::TAlignment::Right : print::TAlignment::Left;
        forms::AdicionaColunaListagem(Report, c.Title(), c.Width, c.FieldName, a, a, rodape);
    }
    // The constructor measured a page that a wide column may since have turned to landscape.
    LinhaRodape->Width = Report.PageSetup.PrintableWidth();
}

void TF_Listagem5::CriaRelatorio(ui::TDBGrid& Grid) { Monta(Grid, false, false); }

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBTableView& cxGridTV) { Monta(cxGridTV, false, true); }

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBBandedTableView& cxGridBDTV) { Monta(cxGridBDTV, true, true); }
