/*
 * Shows the rows of KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO in a read-only grid and prints them.
 * One query feeds both, through DS_Inconsistencia for the grid and Q_Relatorio for the report. The
 * constructor makes these data objects, AfterConstruction builds the controls and the report on
 * top of them, and FormCreate prepares the heading texts that RelatorioBeforePrint copies into the
 * labels. The error handler opens the query before it shows the form.
 */
#include "common/errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/print/Preview.h"
#include "platform/rtl/DateTime.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia() {
    SetCaption("Inconsistências Contábeis");
    Q_Inconsistencia = std::make_unique<db::TQuery>("Q_Inconsistencia");
    Q_Inconsistencia->SetDatabaseName("Data_Base");
    // The select carries the description twice: DESCRICAO, cut to 250 characters, for the grid,
    // and the whole DESCRICAO_ERRO, through i.*, for the report. A text of 400 characters shows
    // 250 in the grid and prints in full.
    Q_Inconsistencia->SQL().SetText(
        "select i.*, substr(i.descricao_erro, 1, 250) descricao from KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i "
        "order by i.data, i.especie");
    DS_Inconsistencia = std::make_unique<db::TDataSource>(Q_Inconsistencia.get());
    Q_Relatorio = std::make_unique<print::TDBPipeline>(*Q_Inconsistencia);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    // Cleared only when it still points here, so destroying an older instance leaves a newer one's
    // pointer alone.
    if (F_ProcessarContabilizacaoInconsistencia == this) F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::AfterConstruction() {
    F_ProcessarContabilizacaoInconsistencia = this;
    B_Imprime = &forms::AddToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
    cxGrid1 = &ui::Create<ui::TcxGrid>(*this, "cxGrid1");
    cxGrid1->SetParent(this);
    cxGrid1->SetAlign(ui::TAlign::alClient);
    cxGrid1DBTableView1 = &ui::Create<ui::TcxGridDBTableView>(*this, "cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetParent(cxGrid1);
    cxGrid1DBTableView1->SetDataSource(DS_Inconsistencia.get());
    cxGrid1DBTableView1->SetReadOnly(true);
    cxGrid1DBTableView1->ShowFooter = true;
    cxGrid1DBTableView1->AddColumn("CODIGO_EMPRESA", "Empresa", 60);
    cxGrid1DBTableView1->AddColumn("DATA", "Data", 80);
    cxGrid1DBTableView1->AddColumn("CHAVE", "Chave", 100);
    cxGrid1DBTableView1->AddColumn("ESPECIE", "Espécie", 80);
    cxGrid1DBTableView1->AddColumn("DOCUMENTO", "Documento", 100);
    cxGrid1DBTableView1->AddColumn("DESCRICAO", "Descrição", 400);
    MontaRelatorio();
    TF_Single_Form5::AfterConstruction();
}

// Needs Q_Relatorio, which the constructor makes. The labels for company and period stay empty
// here and are kept as pointers, because their texts are filled in only when printing starts.
void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio() {
    Relatorio = std::make_unique<print::TReport>();
    Relatorio->PageSetup.PaperSize = print::TPaperSize::A4;
    Relatorio->DataPipeline = Q_Relatorio.get();
    Relatorio->BeforePrint = [this](print::TReport& r) { RelatorioBeforePrint(r); };

    print::TBand& header = Relatorio->PageHeader;
    header.Height = 24;
    auto& titulo = header.Add<print::TLabel>("ppLabelTitulo");
    titulo.Caption = "Relação Inconsistências Contabilização";
    titulo.Width = 190;
    titulo.Font.Size = 12;
    titulo.Font.Bold = true;
    auto& rotuloEmpresa = header.Add<print::TLabel>("ppLabelEmpresa");
    rotuloEmpresa.Caption = "Empresa:";
    rotuloEmpresa.Top = 8;
    rotuloEmpresa.Width = 20;
    pplbEmpresa = &header.Add<print::TLabel>("pplbEmpresa");
    pplbEmpresa->Top = 8;
    pplbEmpresa->Left = 22;
    pplbEmpresa->Width = 120;
    auto& rotuloPeriodo = header.Add<print::TLabel>("ppLabelPeriodo");
    rotuloPeriodo.Caption = "Período:";
    rotuloPeriodo.Top = 14;
    rotuloPeriodo.Width = 20;
    pplbPeriodo = &header.Add<print::TLabel>("pplbPeriodo");
    pplbPeriodo->Top = 14;
    pplbPeriodo->Left = 22;
    pplbPeriodo->Width = 120;

    // The description prints whole, on as many lines as it needs.
    struct Coluna {
        // Names the field in the query and also forms the component's name, so DATA gives
        // "ppDBDATA"; a field listed twice would repeat a name.
        const char* campo;
        const char* titulo;
        // Each column starts one unit after the one before ends: 0 + 15 leads to 16, 16 + 20 to
        // 37, and so on up to 110 + 80 = 190, the width of the title. Widening one column means
        // moving those to its right.
        double left, width;
        const char* formato;
        // True picks a TMemo, which can take several lines, instead of a TDBText with a display
        // format.
        bool texto;
    } colunas[] = {
        {"CODIGO_EMPRESA", "Empresa", 0, 15, "", false}, {"ESPECIE", "Espécie", 16, 20, "", false},
        {"DATA", "Data", 37, 20, "dd/mm/yyyy", false},   {"CHAVE", "Chave", 58, 25, "", false},
        {"DOCUMENTO", "Documento", 84, 25, "", false},   {"DESCRICAO_ERRO", "Descrição", 110, 80, "", true},
    };
    Relatorio->ColumnHeader.Height = 6;
    Relatorio->Detail.Height = 5;
    for (const Coluna& c : colunas) {
        auto& t = Relatorio->ColumnHeader.Add<print::TLabel>();
        t.Caption = c.titulo;
        t.Left = c.left;
        t.Width = c.width;
        t.Font.Bold = true;
        // The branches create different types; the common base pointer lets the position be set
        // once for both.
        print::TReportComponent* valor = nullptr;
        if (c.texto) {
            auto& memo = Relatorio->Detail.Add<print::TMemo>(std::string("ppDB") + c.campo);
            memo.DataField = c.campo;
            valor = &memo;
        } else {
            auto& text = Relatorio->Detail.Add<print::TDBText>(std::string("ppDB") + c.campo);
            text.DataField = c.campo;
            text.DisplayFormat = c.formato;
            valor = &text;
        }
        valor->Left = c.left;
        valor->Width = c.width;
    }
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(ui::TObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    const rtl::Variant empresa = EmpresaAtual();
    // Without a current company the lookup is made with 0, since an empty variant has no number to
    // convert.
    sEmpresaContabil = NomeEmpresa(empresa.IsNullOrEmpty() ? 0 : empresa.AsFloat());
    const std::string hoje = rtl::DateToStr(DataHoraServidor());
    // One reading of the server's clock gives both ends of the period, so they are the same day.
    sPeriodoContabil = hoje + " a " + hoje;
}

// Runs as the report's BeforePrint, so the labels carry the texts set by FormCreate at each
// generation.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(print::TReport&) {
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}

print::TDocument TF_ProcessarContabilizacaoInconsistencia::GeraRelatorio() { return Relatorio->Generate(); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(ui::TObject*) {
    print::TPreviewModel impressao(GeraRelatorio());
    // Sends every page, from 1 to the last, without showing a preview. A report with no pages is
    // skipped, as 1 to 0 would be no valid range.
    if (impressao.PageCount() > 0) impressao.PrintRange(1, impressao.PageCount());
}
