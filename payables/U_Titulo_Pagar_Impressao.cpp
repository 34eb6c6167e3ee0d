// TF_Titulo_Pagar: "&Imprime", the list as it stands in the grid.
#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/RelatorioPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/rtl/Format.h"

namespace {

using relatorio_pagar::Marca;
using relatorio_pagar::Rotulo;

// Each column starts where the one before ends, as 8 + 12 = 20 for CODIGO_ESPECIE, and the last
// ends at 178 + 19 = 197. A4 is 210 mm wide and the two side margins take 12.7, leaving 197.3, so
// widening one column means narrowing another.
const relatorio_pagar::ColunaLista Colunas[] = {
    {"CODIGO_EMPRESA", "Emp.", 0, 8, false},
    {"SEQUENCIAL_TITULO_PAGAR", "Chave", 8, 12, false},
    {"CODIGO_ESPECIE", "Esp.", 20, 9, false},
    {"NUMERO_TITULO", "Número", 29, 19, false},
    {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", 48, 39, false},
    {"DATA_EMISSAO", "Emissão", 87, 16, false},
    {"DATA_VENCIMENTO", "Vencimento", 103, 18, false},
    {"VALOR", "Vr. Original", 121, 19, true},
    {"VALOR_ABERTO", "Vr. Aberto", 140, 19, true},
    {"VALOR_ATUALIZADO", "Vr. Atualizado", 159, 19, true},
    {"VALOR_PAGO", "Vr.Pago", 178, 19, true},
};

}  // namespace

// The report is built on the first click and kept; later clicks only refresh its labels. A layout
// change belongs in the first block, a value that differs per print after it. The pipeline reads
// Q_TituloPagar itself, so the rows printed are those of the current search.
void TF_Titulo_Pagar::B_PrintClick(ui::TObject* Sender) {
    if (Sender != B_Print) return;
    if (!ppRelatorio) {
        PL_TituloPagar = std::make_unique<print::TDBPipeline>(*Q_TituloPagar);
        ppRelatorio = std::make_unique<print::TReport>();
        print::TReport& r = *ppRelatorio;
        r.ReportTitle = "Listagem de Títulos a Pagar";
        r.PageSetup.PaperSize = print::TPaperSize::A4;
        r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
        r.DataPipeline = PL_TituloPagar.get();
        r.AllowPrintToFile = true;
        r.BeforePrint = [this](print::TReport&) { ppRelatorioBeforePrint(); };
        print::TBand& cab = r.PageHeader;
        cab.Height = 30;
        print::TImage& logo = cab.Add<print::TImage>("ppImage1");
        logo.Width = 30;
        logo.Height = 14;
        Rotulo(cab, "ppTitulo", "Listagem de Títulos a Pagar", 60, 2, 90, true).Font.Size = 12;
        Rotulo(cab, "ppAbertos", "", 60, 10, 25);
        Rotulo(cab, "ppLiquidados", "", 85, 10, 25);
        Rotulo(cab, "ppVencidos", "", 110, 10, 25);
        Rotulo(cab, "ppPagFor", "", 135, 10, 25);
        Rotulo(cab, "ppEmpresa", "Empresa:", 0, 17, 190);
        relatorio_pagar::MontaColunas(r, 25, Colunas);
        print::TBand& rod = r.PageFooter;
        rod.Height = 8;
        Rotulo(rod, "ppSistema", "", 0, 2, 60);
        Rotulo(rod, "ppLEmissao", "Emissão:", 60, 2, 14);
        relatorio_pagar::Variavel(rod, "ppEmissao", print::TSystemVariableType::DateTime, 74, 2, 35,
                                  "mm/dd/yyyy h:nn:ss");
        relatorio_pagar::Variavel(rod, "ppPagina", print::TSystemVariableType::PageNofM, 110, 2, 30);
        Rotulo(rod, "ppUsuario", "Usuário: ", 145, 2, 52);
    }
    print::TReport& r = *ppRelatorio;
    // Finds a label by the name it got when the report was built. The result is dereferenced at
    // once, so a name used here must match one in the block above.
    auto label = [&](const char* nome) -> print::TLabel& { return *dynamic_cast<print::TLabel*>(r.FindComponent(nome)); };
    // the marks as they are on screen now, not as they were at the search
    label("ppAbertos").Caption = Marca(CheckBox1->Checked(), "Abertos");
    label("ppLiquidados").Caption = Marca(CheckBox2->Checked(), "Liquidados");
    label("ppVencidos").Caption = Marca(CheckBox3->Checked(), "Vencidos");
    label("ppPagFor").Caption = Marca(CheckBox4->Checked(), "PagFor");
    std::string empresa;
    // Without a chosen company the heading has nothing after the word Empresa; a chosen code with
    // no EMPRESA row prints the Todas text.
    if (Q_Empresa->Active() && !Combo_Empresa->KeyValue().IsNull()) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q->ParamByName("CODIGO_EMPRESA").SetValue(Combo_Empresa->KeyValue());
        q->Open();
        empresa = q->IsEmpty() ? "<Todas>" : q->FieldByName("RAZAO_SOCIAL").AsString();
    }
    label("ppEmpresa").Caption = "Empresa: " + empresa;
    label("ppSistema").Caption = ui::Application().Title;
    r.DeviceType = "Screen";
    // Printing walks Q_TituloPagar from row to row, and the controls are cut off meanwhile so the
    // grid does not scroll along. Each DisableControls needs one EnableControls, hence the call
    // both in the catch, before rethrowing, and after a normal preview.
    Q_TituloPagar->DisableControls();
    try {
        auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
        preview->Execute(r);
    } catch (...) {
        Q_TituloPagar->EnableControls();
        throw;
    }
    Q_TituloPagar->EnableControls();
}

// Runs as printing starts and sets the logo and user name again, so a kept report shows the
// current user. A missing user label is skipped.
void TF_Titulo_Pagar::ppRelatorioBeforePrint() {
    relatorio_pagar::CarregaLogo(dynamic_cast<print::TImage*>(ppRelatorio->FindComponent("ppImage1")));
    if (auto* u = dynamic_cast<print::TLabel*>(ppRelatorio->FindComponent("ppUsuario")))
        u->Caption = "Usuário: " + UsuarioBanco();
}
