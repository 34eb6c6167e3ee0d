/*
 * Prints the recorded slip divergences as a report fed by one query. The constructor wires query,
 * pipeline and page layout once, and later runs reuse that layout with fresh rows. The preview and
 * the page generator both hand their work as a lambda to ComDivergencias, which reopens the query,
 * fills the run-time captions, loads the logo and keeps the query open while the lambda runs. The
 * layout has to exist before either is called, because the captions are set through pointers into
 * its bands.
 */
#include "slips/U_Rel_DivergenciaHomologacao.h"

#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/ui/Forms.h"

namespace {

// The left joins keep a divergence whose account or title finds no match; Oracle concatenates a
// null as nothing, so a missing company prints as "() ". Company 7 prints as "(07) " and its name.
// The agency code falls back to the one held on the account when there is no agency row.
const char* kDivergencias =
    "SELECT /*PRG# 9070*/ D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO,\n"
    "       D.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO ESPECIE,\n"
    "       '(' || LPAD(TO_CHAR(E.CODIGO_EMPRESA), 2, '0') || ') ' || E.RAZAO_SOCIAL EMPRESA,\n"
    "       CC.CODIGO_BANCO || ' - ' || B.NOME BANCO,\n"
    "       NVL(A.CODIGO_AGENCIA, CC.AGENCIA) || ' - ' || A.NOME AGENCIA,\n"
    "       CC.NUMERO_CONTA || '-' || CC.DIGITO_CONTA || ' - ' || CC.NOME CONTA\n"
    "  FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA\n"
    "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
    " ORDER BY D.CAMPO_ALTERADO";

}  // namespace

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao() {
    SetName("F_Rel_DivergenciaHomologacao");
    Q_DivergenciaHomologacaoBoleto = std::make_unique<db::TQuery>("Q_DivergenciaHomologacaoBoleto");
    Q_DivergenciaHomologacaoBoleto->SetDatabaseName("Data_Base");
    Q_DivergenciaHomologacaoBoleto->SQL().SetText(kDivergencias);
    ppDB_DivergenciaHomologacao = std::make_unique<print::TDBPipeline>(*Q_DivergenciaHomologacaoBoleto);
    MontaRelatorio();
}

// Members are destroyed in reverse order of declaration: the report first, then the pipeline it
// points to, then the query under the pipeline.
TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() = default;

// Lays out the bands; the values come later through the field names. A second call would replace
// the report and lose a loaded logo, while logotipoCarregado_ would still say it had been read.
void TF_Rel_DivergenciaHomologacao::MontaRelatorio() {
    ppR_DivergenciaHomologacao = std::make_unique<print::TReport>();
    print::TReport& r = *ppR_DivergenciaHomologacao;
    r.PageSetup.PaperSize = print::TPaperSize::Letter;
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = ppDB_DivergenciaHomologacao.get();

    print::TBand& cabecalho = r.PageHeader;
    cabecalho.Height = 42;
    ppLabelTitulo = &cabecalho.Add<print::TLabel>("ppLabelTitulo");
    ppLabelTitulo->Width = 168;
    ppLabelTitulo->Height = 7;
    ppLabelTitulo->Font.Size = 12;
    ppLabelTitulo->Font.Bold = true;
    const std::pair<const char*, const char*> linhas[] = {{"Empresa:", "EMPRESA"},
                                                          {"Banco:", "BANCO"},
                                                          {"Agência:", "AGENCIA"},
                                                          {"Conta Corrente:", "CONTA"},
                                                          {"Espécie Cobrança:", "ESPECIE"}};
    // The five rows fall at 9, 14.5, 20, 25.5 and 31, inside the band height of 42. Each campo has
    // to match a column alias in kDivergencias.
    double topo = 9;
    for (const auto& [rotulo, campo] : linhas) {
        auto& l = cabecalho.Add<print::TLabel>();
        l.Caption = rotulo;
        l.Top = topo;
        l.Width = 32;
        l.Font.Bold = true;
        auto& v = cabecalho.Add<print::TDBText>(std::string("ppDB") + campo);
        v.DataField = campo;
        v.Top = topo;
        v.Left = 34;
        v.Width = 134;
        topo += 5.5;
    }
    ppImageLogo = &cabecalho.Add<print::TImage>("ppImageLogo");
    ppImageLogo->Left = 170;
    ppImageLogo->Width = 33;
    ppImageLogo->Height = 14;
    r.ColumnHeader.Height = 6;
    r.Detail.Height = 5;
    // Heading and value share left and width, so they line up. The last column ends at 134 + 69 =
    // 203, the same right edge as the logo (170 + 33).
    const struct {
        const char* campo;
        const char* titulo;
        double left, width;
    } colunas[] = {{"CAMPO_ALTERADO", "Campo Alterado", 0, 60}, {"VALOR_ANTIGO", "Valor Antigo", 62, 70},
                   {"VALOR_NOVO", "Valor Novo", 134, 69}};
    for (const auto& c : colunas) {
        auto& t = r.ColumnHeader.Add<print::TLabel>();
        t.Caption = c.titulo;
        t.Left = c.left;
        t.Width = c.width;
        t.Font.Bold = true;
        // The values grow with their content.
        auto& m = r.Detail.Add<print::TMemo>(std::string("ppDB") + c.campo);
        m.DataField = c.campo;
        m.Left = c.left;
        m.Width = c.width;
    }
    r.PageFooter.Height = 6;
    auto& produto = r.PageFooter.Add<print::TLabel>("ppLabelProduto");
    produto.Caption = "Korva ERP";
    produto.Width = 40;
    ppLabelUsuario = &r.PageFooter.Add<print::TLabel>("ppLabelUsuario");
    ppLabelUsuario->Left = 42;
    ppLabelUsuario->Width = 60;
    auto& rotuloEmissao = r.PageFooter.Add<print::TLabel>("ppLabelEmissao");
    rotuloEmissao.Caption = "Emissão:";
    rotuloEmissao.Left = 104;
    rotuloEmissao.Width = 17;
    auto& emissao = r.PageFooter.Add<print::TSystemVariable>("ppEmissao");
    emissao.VarType = print::TSystemVariableType::DateTime;
    // Here mm is the month and nn the minutes.
    emissao.DisplayFormat = "dd/mm/yyyy h:nn";
    emissao.Left = 122;
    emissao.Width = 60;
    auto& pagina = r.PageFooter.Add<print::TSystemVariable>("ppPagina");
    pagina.VarType = print::TSystemVariableType::PageNumber;
    pagina.DisplayFormat = "Página {N}";
    pagina.Left = 170;
    pagina.Width = 33;
}

void TF_Rel_DivergenciaHomologacao::CarregaLogotipo() {
    // The flag goes up before the read, so a logo that is missing or fails is not asked for again
    // by this form. A hidden image leaves the flag down and can still load once it is visible.
    if (!ppImageLogo->Visible || logotipoCarregado_) return;
    logotipoCarregado_ = true;
    // A logo that cannot be read leaves the image empty: the report goes on.
    try {
        if (auto logo = LogotipoEmpresa()) ppImageLogo->Picture.assign(logo->begin(), logo->end());
    } catch (const std::exception&) {
        ppImageLogo->Picture.clear();
    }
}

// Defined ahead of its two callers because its return type is deduced from the body: a document
// for GeraRelatorio, nothing for the preview.
template <class F>
auto TF_Rel_DivergenciaHomologacao::ComDivergencias(F&& f) {
    db::TQuery& q = *Q_DivergenciaHomologacaoBoleto;
    // Closing first makes Open run the select again, so a repeated run shows the rows as they are
    // now.
    q.Close();
    q.Open();
    ppLabelUsuario->Caption = "Usuário: " + UsuarioBanco();
    ppLabelTitulo->Caption = "Divergências Homologação Boleto";
    ppR_DivergenciaHomologacao->ReportTitle = ppLabelTitulo->Caption;
    ppR_DivergenciaHomologacao->DeviceType = "Screen";
    CarregaLogotipo();
    // Closes the query when f returns or throws. The return value is built before this destructor
    // runs, so the pages are generated while the rows can still be read.
    struct Fecha {
        db::TQuery& q;
        ~Fecha() { q.Close(); }
    } fecha{q};
    return f();
}

print::TDocument TF_Rel_DivergenciaHomologacao::GeraRelatorio() {
    return ComDivergencias([this] { return ppR_DivergenciaHomologacao->Generate(); });
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao() {
    ComDivergencias([this] {
        auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
        preview->SetCaption(ppR_DivergenciaHomologacao->ReportTitle);
        // Has to stay inside the lambda: the report reads from the query, which closes as soon as
        // the lambda ends.
        preview->Execute(*ppR_DivergenciaHomologacao);
    });
}
