#pragma once
// TF_Listagem5: the fifth-generation column listing of a data grid, a grid
// table view or a banded table view.
#include <memory>

#include "common/forms/U_Listagem.h"
#include "common/forms/U_Relatorio_Default5.h"

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    print::TBand& ColumnHeaderBand1 = Report.ColumnHeader;
    print::TBand& DetailBand1 = Report.Detail;
    print::TLine* LinhaRodape = nullptr;

    // Every column, visible or not; numbers right-justified.
    void CriaRelatorio(ui::TDBGrid& Grid);
    // Every column of the view; numbers, texts and dates right-justified.
    void CriaRelatorio(ui::TcxGridDBTableView& cxGridTV);
    // Only the visible columns of the banded view.
    void CriaRelatorio(ui::TcxGridDBBandedTableView& cxGridBDTV);

protected:
    void Monta(ui::TCustomDBGrid& grid, bool somenteVisiveis, bool textosADireita);
    std::unique_ptr<print::TDBPipeline> pipeline_;
};
