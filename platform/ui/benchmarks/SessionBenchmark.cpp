// The state a browser session gets after each action: a grid of 10,000 rows
// sends its first window of rows (goal: under 100 ms).
#include <benchmark/benchmark.h>

#include "platform/db/MemData.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Session.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Times how long a browser session needs to report its state while the form holds a grid over a
// large in-memory dataset. The form's constructor fills and rewinds the dataset, puts a data
// source in front of it and creates a three-column grid and an edit. The benchmark shows that
// form, opens a session and measures just the repeated State() calls, since filling and showing
// are done before the loop starts.
class TF_Grade : public ui::TForm {
public:
    TF_Grade() {
        Q_Item.AddField("CODIGO", db::ftInteger);
        Q_Item.AddField("NOME", db::ftString, 40);
        Q_Item.AddField("VALOR", db::ftFloat);
        Q_Item.CreateDataSet();
        for (int i = 1; i <= 10000; ++i) {
            Q_Item.Append();
            Q_Item.FieldByName("CODIGO").SetAsInteger(i);
            Q_Item.FieldByName("NOME").SetAsString("Fornecedor " + std::to_string(i));
            Q_Item.FieldByName("VALOR").SetAsFloat(i * 1.25);
            Q_Item.Post();
        }
        Q_Item.First();
        DS_Item.SetDataSet(&Q_Item);
        auto& grid = ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
        grid.SetDataSource(&DS_Item);
        grid.AddColumn("CODIGO", "Código");
        grid.AddColumn("NOME", "Nome");
        grid.AddColumn("VALOR", "Valor").DisplayFormat = "#,##0.00";
        ui::CreateControl<ui::TEdit>(*this, "E_Busca", this);
    }
    db::TClientDataSet Q_Item{"Q_Item"};
    // Declared after Q_Item because it points at it: members are destroyed in reverse order, so
    // the source goes first.
    db::TDataSource DS_Item;
};

void BM_GridOf10000RowsFirstWindow(benchmark::State& state) {
    auto& form = ui::Application().CreateForm<TF_Grade>("F_Grade");
    form.Show();
    ui::TScreenSession session(-1, -1, ".");
    for (auto _ : state) benchmark::DoNotOptimize(session.State());
    ui::Application().DestroyComponents();
}
BENCHMARK(BM_GridOf10000RowsFirstWindow)->Unit(benchmark::kMillisecond);

}  // namespace
