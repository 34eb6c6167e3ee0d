/*
 * Builds the printed log of one remittance batch: the constructor places bands, labels and data
 * fields by fixed coordinates and ties them to Q_Relatorio through a pipeline. Gera then runs the
 * query for SequencialPagamento and returns the laid-out pages, which SalvaPdf writes to a file
 * and Preview passes to an installed callback. SequencialPagamento and the header captions have to
 * be set before Gera, because the pages are built from their values at that moment.
 */
#include "paymentfiles/U_Relatorio_Log_Remessa_Pagfor.h"

#include "platform/print/Render.h"

namespace {

// Returns the new label by reference so that the constructor can bind the QRLabel members to it
// and captions can still be changed before the pages are laid out.
print::TLabel& Rotulo(print::TBand& banda, const std::string& nome, const std::string& texto, double esquerda,
                      double topo, double largura) {
    auto& l = banda.Add<print::TLabel>(nome);
    l.Caption = texto;
    l.Left = esquerda;
    l.Top = topo;
    l.Width = largura;
    l.Height = 5;
    return l;
}

void Linha(print::TBand& banda, double topo, double largura) {
    auto& l = banda.Add<print::TLine>();
    l.Top = topo;
    l.Width = largura;
    l.Height = 0.5;
}

// One string serves as component name and DataField, so it must match a column name or alias of
// the SELECT in the constructor.
void Campo(print::TBand& banda, const std::string& campo, double esquerda, double largura,
           print::TAlignment alinhamento = print::TAlignment::Left) {
    auto& t = banda.Add<print::TDBText>(campo);
    t.DataField = campo;
    t.Left = esquerda;
    t.Width = largura;
    t.Height = 5;
    t.Alignment = alinhamento;
}

// Top is fixed at 1 to line up with the footer's text labels, which are also placed at 1.
void Variavel(print::TBand& banda, print::TSystemVariableType tipo, const std::string& formato, double esquerda,
              double largura) {
    auto& v = banda.Add<print::TSystemVariable>();
    v.VarType = tipo;
    v.DisplayFormat = formato;
    v.Left = esquerda;
    v.Top = 1;
    v.Width = largura;
}

}  // namespace

// The label references are initialised from bands of Report, which works because Report is
// declared before them in the class; members are initialised in declaration order. QRLabel2,
// QRLabel11 and QRLabel3 start empty.
TF_Relatorio_Log_Remessa_Pagfor::TF_Relatorio_Log_Remessa_Pagfor()
    : QRLabel1(Rotulo(Report.PageHeader, "QRLabel1", "Inconsistências Arquivo Remessa Pag-For", 60, 2, 130)),
      QRLabel2(Rotulo(Report.PageHeader, "QRLabel2", "", 0, 12, 190)),
      QRLabel11(Rotulo(Report.PageHeader, "QRLabel11", "", 0, 17, 190)),
      QRLabel3(Rotulo(Report.PageHeader, "QRLabel3", "", 0, 22, 190)) {
    const double largura = Report.PageSetup.PrintableWidth();
    QRLabel1.Alignment = print::TAlignment::Right;
    QRLabel1.Font.Bold = true;
    QRLabel1.Font.Size = 12;
    Report.PageHeader.Height = 30;
    Linha(Report.PageHeader, 9, largura);
    Linha(Report.PageHeader, 28, largura);

    Q_Relatorio.SetDatabaseName("Data_Base");
    // The supplier is the title's, not the log row's: a transfer shows none.
    Q_Relatorio.SQL().SetText(
        "SELECT L.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, L.CODIGO_FORNECEDOR, F.NOME RAZAO_SOCIAL, L.OBSERVACAO\n"
        "  FROM KORVA_FIN.LOG_REMESSA_PAGFOR L\n"
        "  LEFT JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = L.SEQUENCIAL_TITULO_PAGAR\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE F ON F.CODIGO_ENTIDADE = T.CODIGO_FORNECEDOR\n"
        " WHERE L.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO");
    pipeline_ = std::make_unique<print::TDBPipeline>(Q_Relatorio);
    Report.DataPipeline = pipeline_.get();

    Report.ColumnHeader.Height = 7;
    Rotulo(Report.ColumnHeader, "", "Chave", 0, 0, 18);
    Rotulo(Report.ColumnHeader, "", "Título", 20, 0, 25);
    Rotulo(Report.ColumnHeader, "", "Fornecedor", 47, 0, 60);
    Rotulo(Report.ColumnHeader, "", "Observação", 110, 0, 80);
    Linha(Report.ColumnHeader, 6, largura);

    Report.Detail.Height = 5;
    Campo(Report.Detail, "SEQUENCIAL_TITULO_PAGAR", 0, 18);
    Campo(Report.Detail, "NUMERO_TITULO", 20, 25);
    Campo(Report.Detail, "CODIGO_FORNECEDOR", 47, 12, print::TAlignment::Right);
    Campo(Report.Detail, "RAZAO_SOCIAL", 61, 47);
    // The remark is a memo rather than a plain field, and it takes the width left after column
    // 110: a printable width of 190 gives it 80.
    auto& obs = Report.Detail.Add<print::TMemo>("OBSERVACAO");
    obs.DataField = "OBSERVACAO";
    obs.Left = 110;
    obs.Width = largura - 110;
    obs.Height = 5;

    Report.PageFooter.Height = 8;
    Linha(Report.PageFooter, 0, largura);
    Rotulo(Report.PageFooter, "", "KORVA - Sistemas Corporativos", 0, 1, 70);
    Rotulo(Report.PageFooter, "", "Emissão:", 80, 1, 15);
    Variavel(Report.PageFooter, print::TSystemVariableType::DateTime, "dd/mm/yyyy hh:nn:ss", 96, 45);
    Rotulo(Report.PageFooter, "", "Página:", 160, 1, 14);
    Variavel(Report.PageFooter, print::TSystemVariableType::PageNumber, "{N}", 175, 15);
}

// pipeline_ is declared last and so is destroyed before Report; clearing the pointer first keeps
// Report from holding a dangling one during its own destruction.
TF_Relatorio_Log_Remessa_Pagfor::~TF_Relatorio_Log_Remessa_Pagfor() { Report.DataPipeline = nullptr; }

print::TDocument TF_Relatorio_Log_Remessa_Pagfor::Gera() {
    // Closed first so that a second call runs the query again with the current batch number
    // instead of keeping the rows of the previous one.
    Q_Relatorio.Close();
    Q_Relatorio.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(SequencialPagamento);
    Q_Relatorio.Open();
    return Report.Generate();
}

void TF_Relatorio_Log_Remessa_Pagfor::SalvaPdf(const std::string& caminho) { print::SavePdf(Gera(), caminho); }

void TF_Relatorio_Log_Remessa_Pagfor::Preview() {
    const print::TDocument documento = Gera();
    // An empty std::function tests false, so with no callback installed the call is skipped.
    if (MostraPreview()) MostraPreview()(documento);
}

// The function-local static makes one callback shared by every instance, and the non-const
// reference lets the application assign it.
std::function<void(const print::TDocument&)>& TF_Relatorio_Log_Remessa_Pagfor::MostraPreview() {
    static std::function<void(const print::TDocument&)> mostra;
    return mostra;
}
