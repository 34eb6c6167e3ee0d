/*
 * Prints a product's technical sheet in up to five layouts, on screen, on paper or as a PDF file.
 * Two reports are built once in the constructor: one serves the layouts C, E, F and P, the other
 * the fiscal sheet I. A run sets tipoRelatorio, opens the main query and generates; for the first
 * report, the group header of each product calls PreparaRelatorio, which reopens the detail
 * queries and shows or hides sections by type. So tipoRelatorio and vSequencialProduto must be set
 * before generating. Text heights are estimated in inches and converted with kPol.
 */
#include "exportorders/products/U_RFichaTecnica.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/products/PecasRelatorio.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using pecas_relatorio::Em;
using pecas_relatorio::Rotulo;

// Multiplying by it turns inches into the millimetres used for positions here: a text line of
// 0.1667 inch becomes about 4.23.
constexpr double kPol = 25.4;  // the designed layout is measured in inches

// Returns a query that is ready but closed; the caller owns it, sets its parameters and opens it.
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("data_base");
    q->SQL().SetText(sql);
    return q;
}

// fonte names the pipeline to read from. Fields of the product sheet pass the one over Q_Produto,
// because the report itself runs over the main query; nullptr leaves the field to the rows of its
// own report or sub-report.
print::TDBText& Campo(print::TBand& b, print::TDataPipeline* fonte, const std::string& campo, double left, double top,
                      double width) {
    auto& t = Em<print::TDBText>(b, campo, left, top, width, 4.5);
    t.DataField = campo;
    t.DataPipeline = fonte;
    return t;
}

// Adds a sub-report of full width that repeats over fonte. Just the address is stored, so whoever
// replaces that pipeline must also set the new one here.
print::TSubReport& Sub(print::TBand& b, const std::string& nome, print::TDataPipeline& fonte) {
    auto& s = b.Add<print::TSubReport>(nome);
    s.Width = 197;
    s.Report().DataPipeline = &fonte;
    return s;
}

// The picture type a photo prints with, by the upper-cased extension of its file name.
std::string TipoFoto(const std::string& nomeArquivo) {
    const std::string nome = rtl::UpperCase(nomeArquivo);
    // The last dot decides, and the dot stays in the extension: "corte.final.jpg" gives ".JPG" and
    // so "JPEG". A name without a dot or with an extension not listed ends as "MetaFile".
    const size_t ponto = nome.find_last_of('.');
    const std::string ext = ponto == std::string::npos ? std::string() : nome.substr(ponto);
    if (ext == ".BMP") return "Bitmap";
    if (ext == ".GIF") return "GIF";
    if (ext == ".ICO") return "Icon";
    if (ext == ".JPEG" || ext == ".JPG") return "JPEG";
    if (ext == ".PNG") return "PNG";
    return "MetaFile";
}

// The columns shared by the main query and Q_Produto; a WHERE clause is appended to it, and both
// queries need CODIGO_EMPRESA for the EAN codes. The subqueries use MIN or MAX so that each
// returns one value, as Oracle rejects more. The revision number is padded to three digits: 7
// gives '007' and a product without revisions '000'. The approver is taken from the latest history
// entry alone; if that entry is not an approval of type 'D', the name stays empty.
const char* const kColunasProduto =
    "SELECT P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.SIF, P.REGISTRO_ROTULO, P.DESCRICAO, P.DESCRICAO_MINISTERIO,\n"
    "       P.QUANTIDADE_MINIMA_PECAS || ' à ' || P.QUANTIDADE_MAXIMA_PECAS || ' pças' QTDE_PECAS_CAIXA,\n"
    "       P.QUANTIDADE_MINIMA_PECAS, P.QUANTIDADE_MAXIMA_PECAS,\n"
    "       P.LIMITE_PESO_MINIMO || ' kg à ' || P.LIMITE_PESO_MAXIMO || ' kg' CLASSIFICACAO_PESO_PECA,\n"
    "       P.LIMITE_PESO_MINIMO, P.LIMITE_PESO_MAXIMO, P.DIAS_VALIDADE, P.ID_FICHA_TECNICA, P.PESO_BRUTO,\n"
    "       P.PESO_BRUTO || ' kg' PESO_MEDIO_CAIXA, 'N/A' CONTRA_MARCA_CLIENTE, 'N/A' INFORMACOES_ADICIONAIS,\n"
    "       P.TIPO_EMBALAGEM_PRIMARIA, P.CARACTERISTICA_PRODUTO, P.DESCRITIVO_EMBALAGEM_PRIMARIA,\n"
    "       P.OBS_ADIC_EMBALAGEM_PRIMARIA, P.DESCRITIVO_EMB_SECUNDARIA, P.OBS_ADIC_EMB_SECUNDARIA,\n"
    "       P.INF_ADICIONAIS_FICHA, P.TEMPERATURA_CONSERVACAO,\n"
    "       (SELECT MIN(E.CODIGO_EAN) FROM KORVA_VEN.PRODUTO_EAN E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND E.PADRAO = '13') GTIM_13,\n"
    "       (SELECT MIN(E.CODIGO_EAN) FROM KORVA_VEN.PRODUTO_EAN E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "           AND E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND E.PADRAO = '14') GTIM_14,\n"
    "       TRUNC(SYSDATE) DATA_EMISSAO,\n"
    "       LPAD(NVL((SELECT MAX(R.NUMERO_REVISAO) FROM KORVA_PCP.REVISAO_FICHA_TECNICA R\n"
    "                  WHERE R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0), 3, '0') NUMERO_REVISAO,\n"
    "       NVL((SELECT MAX(R.DATA_REVISAO) FROM KORVA_PCP.REVISAO_FICHA_TECNICA R\n"
    "             WHERE R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), NVL(P.DATA_CRIACAO, P.DATA_ALTERACAO)) DATA_REVISAO,\n"
    "       (SELECT MIN(F.NOME) FROM KORVA_RH.FUNCIONARIO F\n"
    "         WHERE UPPER(F.USERNAME) = UPPER(P.USUARIO_CRIACAO)) NOME_USUARIO_PD,\n"
    "       (SELECT MAX(H.ID_HISTORICO_BLOQUEIO_MATERIAL) FROM KORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H\n"
    "         WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL) ID_HISTORICO_BLOQUEIO_MATERIAL,\n"
    "       (SELECT MIN(F.NOME) FROM KORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H, KORVA_RH.FUNCIONARIO F\n"
    "         WHERE H.ID_HISTORICO_BLOQUEIO_MATERIAL = (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_MATERIAL)\n"
    "                 FROM KORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H2 WHERE H2.CODIGO_MATERIAL = P.CODIGO_MATERIAL)\n"
    "           AND H.SITUACAO_APROVACAO = 'A' AND H.TIPO = 'D'\n"
    "           AND UPPER(F.USERNAME) = UPPER(H.USUARIO_APROVACAO)) NOME_USUARIO_APROVA\n"
    "  FROM KORVA_VEN.PRODUTO P\n";

// Packaging materials of one type, 'P' or 'S', for a technical sheet. Components are followed one
// level down, not deeper, and a material used in both places is listed once. The parameter occurs
// twice in the text but is set once by name. tipo goes into the SQL as a literal, so pass
// constants.
std::string Materiais(const char* tipo) {
    // the sheet's own lines and those of its components' sheets
    return std::string("SELECT M.CODIGO_MATERIAL, M.DESCRICAO NOME FROM KORVA_MAT.MATERIAL M\n"
                       " WHERE M.CODIGO_MATERIAL IN (\n"
                       "   SELECT I.CODIGO_MATERIAL FROM KORVA_PCP.FICHA_TECNICA_ITEM I\n"
                       "    WHERE I.ID_FICHA_TECNICA = :ID_FICHA_TECNICA AND I.ESPECIE = 'E' AND I.TIPO_EMBALAGEM = '") +
           tipo +
           "'\n"
           "   UNION\n"
           "   SELECT C.CODIGO_MATERIAL FROM KORVA_PCP.FICHA_TECNICA_ITEM I, KORVA_PCP.FICHA_TECNICA_ITEM C\n"
           "    WHERE I.ID_FICHA_TECNICA = :ID_FICHA_TECNICA AND C.ID_FICHA_TECNICA = I.ID_FICHA_TECNICA_COMPONENTE\n"
           "      AND C.ESPECIE = 'E' AND C.TIPO_EMBALAGEM = '" +
           tipo +
           "')\n"
           " ORDER BY M.CODIGO_MATERIAL";
}

// Images of one kind for a product, in order of their id. NOME_ARQUIVO is selected because
// TipoFoto takes the picture type from it.
std::string Imagens(const char* tipo) {
    return std::string("SELECT ARQUIVO, DESCRICAO, NOME_ARQUIVO FROM KORVA_PCP.IMAGENS_FICHA_TECNICA\n"
                       " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND TIPO_IMAGEM = '") +
           tipo + "'\n ORDER BY ID_IMAGEM_FICHA_TECNICA";
}

}  // namespace

// The order matters: the queries and memory pipelines must exist before the two Monta calls at the
// end, which dereference them and store their addresses in the reports.
TF_RFichaTecnica::TF_RFichaTecnica() {
    SetCaption("Ficha Técnica");
    pnlProduto = &ui::CreateControl<ui::TPanel>(*this, "pnlProduto", this);
    ui::CreateControl<ui::TLabel>(*this, "lblProduto", pnlProduto).SetCaption("Produto");
    edtProduto = &ui::CreateControl<ui::TEdit>(*this, "edtProduto", pnlProduto);
    edtProduto->OnExit = [this](ui::TObject* s) { edtProdutoExit(s); };
    // F3 in the product field acts as a click on the search button, unless that button is
    // disabled.
    edtProduto->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && btnProduto->Enabled()) btnProduto->Click();
    };
    btnProduto = &ui::CreateControl<ui::TSpeedButton>(*this, "btnProduto", pnlProduto);
    btnProduto->OnClick = [this](ui::TObject* s) { btnProdutoClick(s); };
    lblDescricaoProduto = &ui::CreateControl<ui::TLabel>(*this, "lblDescricaoProduto", pnlProduto);
    auto caixa = [this](const char* nome, const char* texto) {
        auto& c = ui::CreateControl<ui::TCheckBox>(*this, nome, this);
        c.SetCaption(texto);
        return &c;
    };
    chkComercial = caixa("chkComercial", "Layout Comercial");
    chkExportacao = caixa("chkExportacao", "Layout Exportação");
    chkFabrica = caixa("chkFabrica", "Layout Fábrica");
    // The doubled ampersand shows as a single one; a lone one would mark the next letter as a
    // shortcut.
    chkPD = caixa("chkPD", "Layout P&&D");
    chkFiscal = caixa("chkFiscal", "Layout Fiscal");
    B_Imprime->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };

    // Selects the chosen product plus any listed under key 1 in CLAUSULA_IN; the contract dialog
    // uses that list to print all products of an order in one run. A product matched by both
    // conditions still comes back once.
    Q_ProdutoPrincipal = Consulta("Q_ProdutoPrincipal",
                                  std::string(kColunasProduto) +
                                      " WHERE P.SEQUENCIAL_PRODUTO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)\n"
                                      "    OR P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
                                      " ORDER BY P.CODIGO_PRODUTO");
    // Has the same columns but a single product. PreparaRelatorio reopens it for each product the
    // main query reaches.
    Q_Produto = Consulta("Q_Produto", std::string(kColunasProduto) + " WHERE P.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO");
    Q_DescricaoIdiomas = Consulta("Q_DescricaoIdiomas",
                                  "SELECT 'Descrição ' || I.DESCRICAO NOME_COLUNA, PP.DESCRICAO_MINISTERIO\n"
                                  "  FROM KORVA_VEN.PRODUTO_PCP PP JOIN KORVA_PCP.IDIOMA I ON I.ID_IDIOMA = PP.ID_IDIOMA\n"
                                  " WHERE PP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO ORDER BY I.ID_IDIOMA");
    // Quality and microbiological standards share a table and differ in TIPO_PADRAO, so one helper
    // builds both queries.
    auto padrao = [](const char* nome, const char* tipo) {
        return Consulta(nome, std::string("SELECT DESCRICAO, REFERENCIA FROM KORVA_PCP.PADRAO_PRODUTO\n"
                                          " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND TIPO_PADRAO = '") +
                                  tipo + "' ORDER BY ID_PADRAO_PRODUTO");
    };
    Q_PadraoQualidade = padrao("Q_PadraoQualidade", "Q");
    Q_PadraoMicrobiologico = padrao("Q_PadraoMicrobiologico", "M");
    Q_InformacaoNutricional = Consulta("Q_InformacaoNutricional",
                                       "SELECT DESCRICAO, QUANTIDADE, PERCENTUAL_DIARIO FROM KORVA_VEN.TABELA_NUTRICIONAL\n"
                                       " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO ORDER BY ID_TABELA_NUTRICIONAL");
    Q_ImagensProduto = Consulta("Q_ImagensProduto", Imagens("PR"));
    Q_ImagensEmbalagemPrimaria = Consulta("Q_ImagensEmbalagemPrimaria", Imagens("EP"));
    Q_ImagensEmbalagemSecundaria = Consulta("Q_ImagensEmbalagemSecundaria", Imagens("ES"));
    Q_EmbalagemPrimaria = Consulta("Q_EmbalagemPrimaria", Materiais("P"));
    Q_EmbalagemSecundaria = Consulta("Q_EmbalagemSecundaria", Materiais("S"));
    // Sorted by revision number so that rows with the same number are adjacent; PreparaRelatorio
    // joins them in one pass and relies on this.
    Q_Revisao = Consulta("Q_Revisao",
                         "SELECT NUMERO_REVISAO, DESCRITIVO FROM KORVA_PCP.REVISAO_FICHA_TECNICA\n"
                         " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND NUMERO_REVISAO IS NOT NULL\n"
                         " ORDER BY NUMERO_REVISAO, ID_REVISAO_FICHA_TECNICA");
    Q_ProdutoFiscal = Consulta("Q_ProdutoFiscal",
                               "SELECT * FROM KORVA_VEN.V_PRODUTO WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO");
    DS_ProdutoFiscal = std::make_unique<db::TDataSource>(Q_ProdutoFiscal.get());
    // Lists the changes with status 'P'. A missing status counts as 'A' and is therefore left out.
    Q_ProdutoFiscalLog = Consulta("Q_ProdutoFiscalLog",
                                  "SELECT DESCRITIVO, USUARIO_ALTERACAO, DATA_ALTERACAO FROM KORVA_VEN.LOG_PRODUTO_FISCAL\n"
                                  " WHERE SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND NVL(SITUACAO_APROVACAO, 'A') = 'P'\n"
                                  " ORDER BY DATA_ALTERACAO");
    // Makes the log a detail of the fiscal product: its SEQUENCIAL_PRODUTO parameter is filled
    // from the master's current row, so no code sets it.
    Q_ProdutoFiscalLog->SetDataSource(DS_ProdutoFiscal.get());
    // Starts empty so that the layout has something to bind to. PreparaRelatorio builds it again
    // with the same column list; change both together, as AddRow passes the values in this order.
    NutricionalColunas = std::make_unique<print::TMemoryPipeline>(std::vector<std::string>{
        "LINHA", "DESCRICAO_1", "QUANTIDADE_1", "PERCENTUAL_DIARIO_1", "DESCRICAO_2", "QUANTIDADE_2", "PERCENTUAL_DIARIO_2"});
    RevisaoLinhas = std::make_unique<print::TMemoryPipeline>(std::vector<std::string>{"NUMERO_REVISAO", "DESCRITIVO"});
    MontaRelatorio();
    MontaRelatorioFiscal();
}

// The reports point to the pipelines, so they are released first, and the pipelines before the
// queries they were built on.
TF_RFichaTecnica::~TF_RFichaTecnica() {
    ppRelatorio.reset();
    ppRelatorioFiscal.reset();
    pipelines_.clear();
}

// The base class prepares the form first; then the product panel is shown and the choice reset to
// no product.
void TF_RFichaTecnica::FormCreate(ui::TObject* Sender) {
    TF_Print_Form5::FormCreate(Sender);
    habilitaPesquisaProduto(true);
}

// Creates a pipeline over q and keeps it for the life of the form. The vector holds pointers, so
// the returned reference stays valid when later calls make it grow.
print::TDBPipeline& TF_RFichaTecnica::Pipeline(db::TQuery& q) {
    pipelines_.push_back(std::make_unique<print::TDBPipeline>(q));
    return *pipelines_.back();
}

// Shows or hides the product search. Showing it also clears the choice and restores the full
// height of 266; hiding it shrinks the form by the panel's height and leaves the product as set.
void TF_RFichaTecnica::habilitaPesquisaProduto(bool ativar) {
    pnlProduto->SetVisible(ativar);
    if (ativar) {
        edtProduto->SetText("0");
        vSequencialProduto = rtl::Variant(0);
        lblDescricaoProduto->SetCaption("");
        SetHeight(266);
    } else {
        SetHeight(266 - pnlProduto->Height());
    }
}

// Sets the product directly by id, without touching the code or description on the form.
void TF_RFichaTecnica::setSequencialProduto(const rtl::Variant& p) { vSequencialProduto = p; }

// Turns the typed code into the product id that the reports use. An empty code or "0" means no
// product and passes silently. An unknown code clears the choice, returns the focus to the field
// and aborts, so that whatever called this stops too.
void TF_RFichaTecnica::edtProdutoExit(ui::TObject*) {
    const std::string codigo = rtl::Trim(edtProduto->Text());
    if (codigo.empty() || codigo == "0") {
        lblDescricaoProduto->SetCaption("");
        vSequencialProduto = rtl::Variant(0);
        return;
    }
    auto q = Consulta("Q_BuscaProduto",
                      "SELECT SEQUENCIAL_PRODUTO, DESCRICAO FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO");
    q->ParamByName("CODIGO_PRODUTO").SetAsString(codigo);
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg("ATENÇÃO! Produto não localizado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        vSequencialProduto = rtl::Variant(0);
        lblDescricaoProduto->SetCaption("");
        edtProduto->SetFocus();
        rtl::Abort();
    }
    // Reached only with a product found, so id and description change together and the form does
    // not show one product while holding another.
    vSequencialProduto = q->FieldByName("SEQUENCIAL_PRODUTO").Value();
    lblDescricaoProduto->SetCaption(q->FieldByName("DESCRICAO").AsString());
}

// Lets the user pick a product from a list. An empty answer leaves the current choice as it is.
void TF_RFichaTecnica::btnProdutoClick(ui::TObject*) {
    const rtl::Variant codigo = F_PesquisaGlobal5->Open(
        "SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.PRODUTO ORDER BY DESCRICAO", 1, 2, 3,
        pgStyle::pgWordSearch, "");
    if (codigo.IsNullOrEmpty()) return;
    edtProduto->SetText(codigo.AsString());
    // Called by hand, because setting the text from code does not make the field lose focus, and
    // the id would stay the old one.
    edtProdutoExit(edtProduto);
}

// Estimates a text's height by counting characters, not by measuring its width. Each line between
// breaks takes its length divided by pTamanhoLinha, rounded up: 320 characters at 150 a line give
// (320 + 149) / 150 = 3 lines, thus 0.5001 with a line height of 0.1667. An empty text gives 0,
// and the result has the unit of pAlturaLinha.
double TF_RFichaTecnica::retornaTamanhoMemo(const std::string& pTexto, int pTamanhoLinha, double pAlturaLinha) {
    // The length is a divisor below, so zero or less is refused before it is used.
    if (pTamanhoLinha <= 0) throw rtl::Exception("Tamanho de linha inválido");
    int linhas = 0;
    size_t inicio = 0;
    while (inicio <= pTexto.size()) {
        size_t fim = pTexto.find('\n', inicio);
        std::string linha = pTexto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        // Drops the carriage return of a Windows line end. Counted, it would turn a full line of
        // 150 characters into 151 and so into two lines.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        linhas += (rtl::Length(linha) + pTamanhoLinha - 1) / pTamanhoLinha;
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    return linhas * pAlturaLinha;
}

// Height in inches at 150 characters a line; callers multiply it by kPol.
double TF_RFichaTecnica::AlturaTexto(const std::string& texto) {
    // a height that cannot be worked out gives the text one line
    try {
        return retornaTamanhoMemo(texto, 150, 0.1667);
    } catch (const std::exception&) {
        return 0.1667;
    }
}

void TF_RFichaTecnica::Logotipo(print::TImage& imagem) {
    if (!logoLido_) {
        // Set before the attempt, so a failed read is not repeated for each header; the picture
        // then stays empty until the form is created again.
        logoLido_ = true;
        // a logo that cannot be read leaves the picture empty
        try {
            if (auto logo = LogotipoEmpresa()) logo_.assign(logo->begin(), logo->end());
        } catch (const std::exception&) {
        }
    }
    imagem.Picture = logo_;
}

// Builds the product sheet once, for the layouts C, E, F and P. Sections that a layout may hide
// are kept in Secoes, where PreparaRelatorio finds them. The main query drives the report, while
// the printed product fields come from Q_Produto.
void TF_RFichaTecnica::MontaRelatorio() {
    ppRelatorio = std::make_unique<print::TReport>();
    print::TReport& r = *ppRelatorio;
    r.ReportTitle = "Ficha Técnica";
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = &Pipeline(*Q_ProdutoPrincipal);
    print::TDBPipeline& produto = Pipeline(*Q_Produto);

    print::TGroup& g = r.AddGroup("CODIGO_PRODUTO");
    // Each product starts on a new page, with its own header and signatures.
    g.NewPage = true;
    g.Header.Height = 30;
    auto& logo = Em<print::TImage>(g.Header, "imgLogo", 0, 0, 35, 18);
    auto& titulo = Rotulo(g.Header, "FICHA TÉCNICA DE CORTES \"IN NATURA\"", 40, 2, 110);
    titulo.Font.Size = 12;
    titulo.Height = 7;
    Rotulo(g.Header, "DATA DE EMISSÃO", 150, 0, 30);
    Campo(g.Header, &produto, "DATA_EMISSAO", 180, 0, 17).DisplayFormat = "dd/mm/yyyy";
    Rotulo(g.Header, "DATA DA REVISÃO", 150, 5, 30);
    Campo(g.Header, &produto, "DATA_REVISAO", 180, 5, 17).DisplayFormat = "dd/mm/yyyy";
    Rotulo(g.Header, "NÚMERO DA REVISÃO", 150, 10, 30);
    Campo(g.Header, &produto, "NUMERO_REVISAO", 180, 10, 17);
    Rotulo(g.Header, "PÁGINAS", 150, 15, 30);
    auto& paginas = Em<print::TSystemVariable>(g.Header, "sysPaginas", 180, 15, 17, 4.5);
    paginas.VarType = print::TSystemVariableType::PageNofM;
    paginas.DisplayFormat = "{N}/{M}";
    // Loads the data of the product whose header is about to print. It has to happen here, before
    // the detail band, because the sections below read queries that this call opens. tipoRelatorio
    // is read at this moment, so it must be set before the report is generated.
    g.Header.BeforePrint = [this, &logo](print::TBand&) {
        Logotipo(logo);
        PreparaRelatorio(tipoRelatorio);
    };
    g.Footer.Height = 10;
    Rotulo(g.Footer, "Elaboração:", 0, 2, 25);
    Campo(g.Footer, &produto, "NOME_USUARIO_PD", 25, 2, 70);
    Rotulo(g.Footer, "Aprovado por:", 100, 2, 25);
    Campo(g.Footer, &produto, "NOME_USUARIO_APROVA", 125, 2, 70);

    r.PageFooter.Height = 6;
    Rotulo(r.PageFooter, "QUILTORA Software", 0, 1, 40, false);
    auto& usuario = Rotulo(r.PageFooter, "", 50, 1, 60, false);
    // The user is asked for when the footer prints, not when the form is built. The captured label
    // belongs to the footer and lives as long as this handler.
    r.PageFooter.BeforePrint = [&usuario](print::TBand&) { usuario.Caption = "Usuário: " + UsuarioBanco(); };
    Rotulo(r.PageFooter, "Emissão:", 115, 1, 15, false);
    Em<print::TSystemVariable>(r.PageFooter, "sysEmissao", 130, 1, 25, 4.5).VarType = print::TSystemVariableType::Date;
    Rotulo(r.PageFooter, "Pag.:", 170, 1, 10, false);
    Em<print::TSystemVariable>(r.PageFooter, "sysPagina", 180, 1, 15, 4.5).VarType =
        print::TSystemVariableType::PageNumber;

    print::TBand& d = r.Detail;
    d.Height = 0;
    // product identification: the description block, then the fields
    Secoes.idiomas = &Sub(d, "srIdiomas", Pipeline(*Q_DescricaoIdiomas));
    {
        // One line per language, printed in the export layout; the other layouts show the two
        // descriptions of the next region instead.
        print::TReport& s = Secoes.idiomas->Report();
        s.Detail.Height = 5;
        Campo(s.Detail, nullptr, "NOME_COLUNA", 0, 0, 45).Font.Bold = true;
        Campo(s.Detail, nullptr, "DESCRICAO_MINISTERIO", 45, 0, 150);
    }
    Secoes.descricaoTipo = &d.Add<print::TRegion>("regDescricaoTipo");
    Secoes.descricaoTipo->Width = 197;
    Secoes.descricaoTipo->Height = 10;
    Rotulo(Secoes.descricaoTipo->Contents(), "Descrição de Tipo:", 0, 0, 45);
    Campo(Secoes.descricaoTipo->Contents(), &produto, "DESCRICAO_MINISTERIO", 45, 0, 150);
    Rotulo(Secoes.descricaoTipo->Contents(), "Descrição Industrial", 0, 5, 45);
    Campo(Secoes.descricaoTipo->Contents(), &produto, "DESCRICAO", 45, 5, 150);
    auto& ident = d.Add<print::TRegion>("regIdentificacao");
    ident.Width = 197;
    ident.Height = 32;
    // Left and right column of the identification table, paired by position. The loop below takes
    // six of each, so both lists must keep six entries, and a further row also needs more than the
    // region's height of 32.
    const std::pair<const char*, const char*> esquerda[] = {
        {"Código Produto:", "CODIGO_PRODUTO"},        {"Registro SIF/DIPOA", "REGISTRO_ROTULO"},
        {"Classificação de Peso da Peça:", "CLASSIFICACAO_PESO_PECA"}, {"Qtde. Peças por Caixa:", "QTDE_PECAS_CAIXA"},
        {"GTIN-13:", "GTIM_13"},                       {"Informações Adicionais:", "INFORMACOES_ADICIONAIS"}};
    const std::pair<const char*, const char*> direita[] = {
        {"Validade:", "DIAS_VALIDADE"},        {"Temp. de Conservação:", "TEMPERATURA_CONSERVACAO"},
        {"Tipo de Embalagem Primária:", "TIPO_EMBALAGEM_PRIMARIA"}, {"Peso Médio por Caixa:", "PESO_MEDIO_CAIXA"},
        {"GTIN-14:", "GTIM_14"},               {"Contra Marca do Cliente:", "CONTRA_MARCA_CLIENTE"}};
    for (int i = 0; i < 6; ++i) {
        // Row i stands at 1 + 5 * i, so the sixth one starts at 26.
        Rotulo(ident.Contents(), esquerda[i].first, 0, 1 + 5 * i, 48);
        Campo(ident.Contents(), &produto, esquerda[i].second, 48, 1 + 5 * i, 50);
        Rotulo(ident.Contents(), direita[i].first, 100, 1 + 5 * i, 45);
        Campo(ident.Contents(), &produto, direita[i].second, 145, 1 + 5 * i, 52);
    }
    // the standards
    for (auto [q, titulo2, nome] : {std::tuple{Q_PadraoQualidade.get(), "CARACTERÍSTICAS DA QUALIDADE", "srQualidade"},
                                    std::tuple{Q_PadraoMicrobiologico.get(), "PADRÃO MICROBIOLÓGICO", "srMicrobiologico"}}) {
        // Both standards use the same two columns, description and reference, and differ in query
        // and title alone.
        print::TReport& s = Sub(d, nome, Pipeline(*q)).Report();
        s.Title.Height = 6;
        Rotulo(s.Title, titulo2, 0, 1, 120);
        s.Detail.Height = 5;
        Campo(s.Detail, nullptr, "DESCRICAO", 0, 0, 120);
        Campo(s.Detail, nullptr, "REFERENCIA", 120, 0, 77);
    }
    // the nutritional table: title and notes also without rows
    Secoes.nutricional = &d.Add<print::TRegion>("regNutricional");
    Secoes.nutricional->Width = 197;
    {
        print::TBand& n = Secoes.nutricional->Contents();
        Rotulo(n, "INFORMAÇÃO NUTRICIONAL - PORÇÃO DE 100G (1/2 PRATO FUNDO)", 0, 1, 150);
        // The table has two halves side by side, starting at 0 and 100; the headings are repeated
        // for each and the fields below use the same offsets.
        for (double x : {0.0, 100.0}) {
            Rotulo(n, "Quantidade por porção", x + 50, 6, 30);
            Rotulo(n, "%VD**", x + 82, 6, 15);
        }
        // The name is not free: PreparaRelatorio looks this sub-report up as "srNutricional" to
        // give it the new rows.
        auto& linhas = Sub(n, "srNutricional", *NutricionalColunas);
        linhas.Top = 11;
        print::TReport& s = linhas.Report();
        s.Detail.Height = 5;
        Campo(s.Detail, nullptr, "DESCRICAO_1", 0, 0, 50);
        Campo(s.Detail, nullptr, "QUANTIDADE_1", 50, 0, 30);
        Campo(s.Detail, nullptr, "PERCENTUAL_DIARIO_1", 82, 0, 15);
        Campo(s.Detail, nullptr, "DESCRICAO_2", 100, 0, 50);
        Campo(s.Detail, nullptr, "QUANTIDADE_2", 150, 0, 30);
        Campo(s.Detail, nullptr, "PERCENTUAL_DIARIO_2", 182, 0, 15);
        auto& notas = Em<print::TMemo>(n, "memNotas", 0, 12, 197, 9);
        // Moves the notes down as the table grows, so that they do not print over its rows.
        notas.ShiftRelativeTo = &linhas;
        notas.Text =
            "** Valores Diários com base em uma dieta de 2.000 kcal ou 8.400 kJ. Seus valores diários podem ser maiores "
            "ou menores dependendo de suas necessidades energéticas.\n** Não estabelecidos";
    }
    // text blocks with their photos and materials
    auto bloco = [&](const char* nome, const char* titulo3, print::TRegion*& regiao, print::TMemo*& memo,
                     print::TShape*& frame) {
        // The title has a region of its own, so it still prints when BlocoTexto hides the body for
        // want of text.
        auto& t = d.Add<print::TRegion>(std::string("regTitulo") + nome);
        t.Width = 197;
        t.Height = 7;
        Rotulo(t.Contents(), titulo3, 0, 2, 120);
        // regiao, frame and memo are references to pointers in Secoes; filling them here is what
        // lets BlocoTexto resize the block later.
        regiao = &d.Add<print::TRegion>(std::string("reg") + nome);
        regiao->Width = 197;
        // The frame is added before the memo and the memo is set slightly inside it, leaving a
        // margin between border and text.
        frame = &Em<print::TShape>(regiao->Contents(), std::string("frm") + nome, 0, 0, 197, 5);
        memo = &Em<print::TMemo>(regiao->Contents(), std::string("mem") + nome, 1, 0.5, 195, 5);
        // The height is worked out in BlocoTexto together with the frame's; a memo stretching by
        // itself would no longer agree with its frame.
        memo->Stretch = false;
    };
    auto fotos = [&](const char* nome, const char* titulo4, db::TQuery& q) {
        auto& s = Sub(d, nome, Pipeline(q));
        print::TReport& f = s.Report();
        f.Title.Height = 6;
        Rotulo(f.Title, titulo4, 0, 1, 50);
        // Two photos side by side in columns of 98, which fits the 197 of the page width.
        f.Columns = 2;
        f.ColumnWidth = 98;
        f.Detail.Height = 50;
        // The picture takes 42 of the band's 50, leaving room for its description at 43.
        auto& img = Em<print::TImage>(f.Detail, std::string("img") + nome, 4, 0, 60, 42);
        img.DataField = "ARQUIVO";
        Campo(f.Detail, nullptr, "DESCRICAO", 4, 43, 90);
        Secoes.fotos.push_back(&img);
        // each grid sets its own picture's type from the row's file name
        f.Detail.BeforePrint = [&img, &q](print::TBand&) { img.PictureType = TipoFoto(q.FieldByName("NOME_ARQUIVO").AsString()); };
    };
    // Code and name of the packaging materials. The sub-report is returned so that the caller can
    // keep it and hide it in layouts without materials.
    auto materiais = [&](const char* nome, db::TQuery& q) -> print::TSubReport& {
        auto& s = Sub(d, nome, Pipeline(q));
        print::TReport& m = s.Report();
        m.Title.Height = 6;
        Rotulo(m.Title, "CÓDIGO", 0, 1, 30);
        Rotulo(m.Title, "DESCRIÇÃO", 30, 1, 150);
        m.Detail.Height = 5;
        Campo(m.Detail, nullptr, "CODIGO_MATERIAL", 0, 0, 30);
        Campo(m.Detail, nullptr, "NOME", 30, 0, 167);
        return s;
    };
    // From here the order of the calls is the order on the page: text block, then materials where
    // there are any, then photos.
    bloco("Caracteristicas", "CARACTERÍSTICAS PRODUTO", Secoes.caracteristicas, Secoes.memoCaracteristicas,
          Secoes.frameCaracteristicas);
    fotos("FotosProduto", "FOTOS", *Q_ImagensProduto);
    bloco("EmbalagemPrimaria", "EMBALAGEM PRIMÁRIA", Secoes.embalagemPrimaria, Secoes.memoEmbalagemPrimaria,
          Secoes.frameEmbalagemPrimaria);
    // Filled for the layouts F and P; PreparaRelatorio hides it and its secondary counterpart for
    // the others.
    Secoes.materiaisPrimaria = &materiais("srMateriaisPrimaria", *Q_EmbalagemPrimaria);
    fotos("FotosEmbalagemPrimaria", "FOTOS", *Q_ImagensEmbalagemPrimaria);
    bloco("EmbalagemSecundaria", "EMBALAGEM SECUNDÁRIA", Secoes.embalagemSecundaria, Secoes.memoEmbalagemSecundaria,
          Secoes.frameEmbalagemSecundaria);
    Secoes.materiaisSecundaria = &materiais("srMateriaisSecundaria", *Q_EmbalagemSecundaria);
    fotos("FotosEmbalagemSecundaria", "FOTO", *Q_ImagensEmbalagemSecundaria);
    // the revisions
    Secoes.revisao = &Sub(d, "srRevisao", *RevisaoLinhas);
    {
        print::TReport& s = Secoes.revisao->Report();
        s.Title.Height = 6;
        Rotulo(s.Title, "REVISÃO", 0, 1, 20);
        Rotulo(s.Title, "DESCRIÇÃO", 22, 1, 150);
        s.Detail.Height = 5;
        Campo(s.Detail, nullptr, "NUMERO_REVISAO", 0, 0, 20);
        auto& texto = Em<print::TMemo>(s.Detail, "memDescritivo", 22, 0, 175, 5);
        texto.DataField = "DESCRITIVO";
        // The handler below sets the height, so the line under the text can be placed from the
        // same figure.
        texto.Stretch = false;
        auto& linhaBase = Em<print::TLine>(s.Detail, "linBase", 0, 5, 197, 0.3);
        // Fits the band to the text of each revision, with at least one line. For one line the
        // memo is about 4.23 high, the rule goes to 4.23 + 1.27 - 0.3 = 5.20 and the band ends at
        // 5.76, so the rule stays inside the band. RevisaoLinhas is reached through this, as the
        // object is replaced for each product.
        s.Detail.BeforePrint = [this, &texto, &linhaBase](print::TBand& banda) {
            texto.Height = std::max(AlturaTexto(RevisaoLinhas->FieldValue("DESCRITIVO").AsString()), 0.1667) * kPol;
            linhaBase.Top = texto.Top + texto.Height + 0.05 * kPol - linhaBase.Height;
            banda.Height = texto.Height + 0.06 * kPol;
        };
    }
}

// Builds the fiscal sheet: one region of labelled fields and tick boxes, then the log of changes.
// It prints the fields of Q_ProdutoFiscal directly and does not use PreparaRelatorio or Secoes.
void TF_RFichaTecnica::MontaRelatorioFiscal() {
    ppRelatorioFiscal = std::make_unique<print::TReport>();
    print::TReport& r = *ppRelatorioFiscal;
    r.ReportTitle = "Produtos - Fiscal";
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = &Pipeline(*Q_ProdutoFiscal);
    r.Title.Height = 20;
    auto& logo = Em<print::TImage>(r.Title, "imgLogoFiscal", 0, 0, 35, 18);
    auto& titulo = Rotulo(r.Title, "Produtos - Fiscal", 60, 5, 100);
    titulo.Font.Size = 12;
    titulo.Height = 7;
    // The logo goes into the title and not into a group header, as this report covers a single
    // product.
    r.Title.BeforePrint = [this, &logo](print::TBand&) { Logotipo(logo); };
    print::TBand& d = r.Detail;
    d.Height = 0;
    auto& corpo = d.Add<print::TRegion>("regFiscal");
    corpo.Width = 197;
    print::TBand& c = corpo.Contents();
    double y = 0;
    // Both helpers write at the current y and leave it alone; the statement after the call
    // advances it. That is how several boxes can share a row.
    auto linha = [&](const char* rotulo, const char* campo, double x = 0) {
        Rotulo(c, rotulo, x, y, 45);
        Campo(c, nullptr, campo, x + 45, y, 90);
    };
    // Prints a column as a tick box by replacing its text. With marcado "1", a value of "1" gives
    // "[X] Papel Imune" and anything else, an empty value too, "[ ] Papel Imune". The two strings
    // are copied into the handler, which runs long after this call.
    auto caixa = [&](const char* rotulo, const char* campo, const char* marcado, double x) {
        auto& t = Campo(c, nullptr, campo, x, y, 70);
        const std::string texto = rotulo;
        const std::string valor = marcado;
        t.OnGetText = [texto, valor](std::string& s) { s = (s == valor ? "[X] " : "[ ] ") + texto; };
    };
    linha("Produto:", "PRODUTO"), y += 5;
    linha("Classificação Fiscal:", "CLASSIFICACAO_FISCAL"), y += 5;
    linha("Grupo ICMS:", "GRUPO_ICMS"), y += 5;
    caixa("Destaca IPI Base de Cálculo Imposto", "DESTACA_IPI_BASE_CALCULO_ICMS", "1", 0);
    caixa("Substituição Tributária PIS/CONFINS", "SUBSTITUICAO_PIS_COFINS", "1", 100), y += 5;
    caixa("Permite Desconto Diferença ICMS", "DESCONTA_DIFERENCA_ICMS", "1", 0);
    caixa("Substituição Tributária Retenção", "SUBSTITUICAO_RETENCAO", "1", 100), y += 5;
    caixa("Papel Imune", "PAPEL_IMUNE", "1", 0), y += 5;
    linha("Número RECOPI:", "NUMERO_RECOPI"), y += 6;
    Rotulo(c, "FATURAMENTO", 0, y, 60), y += 5;
    linha("Descrição Faturamento:", "DESCRICAO_FATURAMENTO"), y += 5;
    linha("Descrição Ministério:", "DESCRICAO_MINISTERIO"), y += 5;
    Rotulo(c, "Tipo de Frete:", 0, y, 45);
    // The three boxes test the same column for different letters, so at most one of them is
    // ticked, and none for another value.
    caixa("Carne", "TIPO_FRETE", "C", 45);
    caixa("Sebo", "TIPO_FRETE", "S", 80);
    caixa("Farinha", "TIPO_FRETE", "F", 115), y += 5;
    linha("NBM:", "NBM"), y += 5;
    linha("Código INAC:", "CODIGO_INAC"), y += 5;
    linha("HAM:", "HAM"), y += 5;
    linha("Crédito Presumido:", "CREDITO_PRESUMIDO"), y += 5;
    caixa("Comestível", "COMESTIVEL", "1", 0);
    caixa("Utiliza Pagamento de Imposto à Vista", "UTILIZA_PAGAMENTO_ICMS", "1", 60);
    caixa("Principal", "PRINCIPAL", "1", 140), y += 6;
    Rotulo(c, "EFD", 0, y, 60), y += 5;
    linha("Tipo:", "TIPO_EFD"), y += 5;
    linha("Gênero", "GENERO_EFD"), y += 5;
    linha("Classificação:", "CLASSIFICACAO_EFD"), y += 5;
    linha("Código EX:", "CODIGO_EX_IPI"), y += 5;
    linha("Código do Serviço:", "CODIGO_LST"), y += 5;
    linha("Alíquota ICMS:", "ALIQUOTA_ICMS_INTERNO"), y += 6;
    Rotulo(c, "COMBUSTÍVEL", 0, y, 60), y += 5;
    linha("Código ANP:", "CODIGO_PRODUTO_ANP"), y += 5;
    linha("Descrição ANP:", "DESCRICAO_PRODUTO_ANP"), y += 5;
    linha("Percentual de Gás Natural p/ GLP:", "ANP_PERCENTUAL_MIXGN"), y += 6;
    // y has reached 139 after the last row; taking the height from it keeps the region right when
    // rows are added or removed.
    corpo.Height = y;
    // Comes after the region in the detail band. Its rows belong to the product on the sheet,
    // through the link made in the constructor.
    auto& log = Sub(d, "srAlteracoes", Pipeline(*Q_ProdutoFiscalLog));
    print::TReport& s = log.Report();
    s.Title.Height = 11;
    Rotulo(s.Title, "ALTERAÇÕES", 0, 0, 60);
    Rotulo(s.Title, "Descrição", 0, 5, 60);
    Rotulo(s.Title, "Usuário", 130, 5, 30);
    Rotulo(s.Title, "Data", 165, 5, 30);
    s.Detail.Height = 5;
    auto& texto = Em<print::TMemo>(s.Detail, "memAlteracao", 0, 0, 128, 5);
    texto.DataField = "DESCRITIVO";
    texto.Stretch = false;
    Campo(s.Detail, nullptr, "USUARIO_ALTERACAO", 130, 0, 33);
    Campo(s.Detail, nullptr, "DATA_ALTERACAO", 165, 0, 30).DisplayFormat = "dd/mm/yyyy";
    // Fits each row to its text, with one line as the minimum, so that an empty description still
    // leaves room for user and date.
    s.Detail.BeforePrint = [this, &texto](print::TBand& banda) {
        texto.Height = std::max(AlturaTexto(Q_ProdutoFiscalLog->FieldByName("DESCRITIVO").AsString()), 0.1667) * kPol;
        banda.Height = texto.Height;
    };
    r.PageFooter.Height = 6;
    Rotulo(r.PageFooter, "QUILTORA Software", 0, 1, 40, false);
    auto& usuario = Rotulo(r.PageFooter, "", 50, 1, 60, false);
    r.PageFooter.BeforePrint = [&usuario](print::TBand&) { usuario.Caption = "Usuário: " + UsuarioBanco(); };
    Rotulo(r.PageFooter, "Pag.:", 170, 1, 10, false);
    Em<print::TSystemVariable>(r.PageFooter, "sysPaginaFiscal", 180, 1, 15, 4.5).VarType =
        print::TSystemVariableType::PageNumber;
}

// Puts a text into its block and sizes memo, frame and region from one estimate, each larger than
// the one inside it. For 320 characters the memo is 3 lines or 12.70 high, the frame 15.08 and the
// region 18.89.
void TF_RFichaTecnica::BlocoTexto(const std::string& texto, print::TRegion& bloco, print::TMemo& memo,
                                  print::TShape& frame) {
    // an empty text leaves no empty frame: what follows moves up
    if (rtl::Trim(texto).empty()) {
        bloco.Visible = false;
        return;
    }
    // The block may have been hidden for the product before, so it is switched on again
    // explicitly.
    bloco.Visible = true;
    memo.Text = texto;
    memo.Height = AlturaTexto(texto) * kPol;
    frame.Height = memo.Height + 0.0937 * kPol;
    bloco.Height = frame.Height + 0.15 * kPol;
}

// Loads the data of the main query's current product and sets the sections for one layout.
// Standards, photos and text blocks are filled for each type; E adds the descriptions by language
// and drops the nutritional table, F and P add the packaging materials, and P also the revisions.
// It runs once per product header, so it must undo whatever the product or layout before left
// behind.
void TF_RFichaTecnica::PreparaRelatorio(const std::string& Tipo) {
    // All are closed first, not just those reopened below, so that no section can print rows of
    // the product before.
    for (db::TQuery* q : {Q_Produto.get(), Q_DescricaoIdiomas.get(), Q_PadraoQualidade.get(), Q_PadraoMicrobiologico.get(),
                          Q_InformacaoNutricional.get(), Q_ImagensProduto.get(), Q_ImagensEmbalagemPrimaria.get(),
                          Q_ImagensEmbalagemSecundaria.get(), Q_EmbalagemPrimaria.get(), Q_EmbalagemSecundaria.get(),
                          Q_Revisao.get()})
        q->Close();
    // Taken from the main query and not from vSequencialProduto, since the report may be running
    // through several products.
    const rtl::Variant produto = Q_ProdutoPrincipal->FieldByName("SEQUENCIAL_PRODUTO").Value();
    Q_Produto->ParamByName("SEQUENCIAL_PRODUTO").SetValue(produto);
    Q_Produto->ParamByName("CODIGO_EMPRESA").SetValue(EmpresaAtual());
    Q_Produto->Open();
    // Sets the one parameter and opens; it expects the query to have been closed above.
    auto abre = [&](db::TQuery& q, const char* parametro, const rtl::Variant& valor) {
        q.ParamByName(parametro).SetValue(valor);
        q.Open();
    };
    const bool porIdioma = Tipo == "E";
    const bool nutricao = Tipo != "E";
    const bool materiais = Tipo == "F" || Tipo == "P";
    const bool revisoes = Tipo == "P";
    abre(*Q_PadraoQualidade, "SEQUENCIAL_PRODUTO", produto);
    abre(*Q_PadraoMicrobiologico, "SEQUENCIAL_PRODUTO", produto);
    for (db::TQuery* q : {Q_ImagensProduto.get(), Q_ImagensEmbalagemPrimaria.get(), Q_ImagensEmbalagemSecundaria.get()})
        abre(*q, "SEQUENCIAL_PRODUTO", produto);
    // The languages and the description region replace each other: exactly one of the two is
    // visible.
    if (porIdioma) abre(*Q_DescricaoIdiomas, "SEQUENCIAL_PRODUTO", produto);
    Secoes.idiomas->Visible = porIdioma;
    Secoes.descricaoTipo->Visible = !porIdioma;

    // the nutritional rows in two columns: the first half on the left
    NutricionalColunas = std::make_unique<print::TMemoryPipeline>(std::vector<std::string>{
        "LINHA", "DESCRICAO_1", "QUANTIDADE_1", "PERCENTUAL_DIARIO_1", "DESCRICAO_2", "QUANTIDADE_2", "PERCENTUAL_DIARIO_2"});
    if (nutricao) {
        abre(*Q_InformacaoNutricional, "SEQUENCIAL_PRODUTO", produto);
        std::vector<std::array<rtl::Variant, 3>> linhas;
        for (Q_InformacaoNutricional->First(); !Q_InformacaoNutricional->Eof(); Q_InformacaoNutricional->Next())
            linhas.push_back({Q_InformacaoNutricional->FieldByName("DESCRICAO").Value(),
                              Q_InformacaoNutricional->FieldByName("QUANTIDADE").Value(),
                              Q_InformacaoNutricional->FieldByName("PERCENTUAL_DIARIO").Value()});
        // Rounds up, so the left side gets the extra row: 5 rows give 3, with rows 1 to 3 on the
        // left and 4 and 5 on the right. No rows give 0 and an empty table.
        const size_t metade = static_cast<size_t>(std::llround(linhas.size() / 2.0));
        for (size_t k = 0; k < metade; ++k) {
            std::vector<rtl::Variant> v = {rtl::Variant(static_cast<int>(k + 1)), linhas[k][0], linhas[k][1], linhas[k][2]};
            // Where the right half has run out, three empty values keep the row at the seven
            // columns the pipeline declares.
            for (int i = 0; i < 3; ++i) v.push_back(metade + k < linhas.size() ? linhas[metade + k][i] : rtl::Variant());
            NutricionalColunas->AddRow(std::move(v));
        }
    }
    // Needed in every case, also without nutrition: the pipeline the sub-report pointed to was
    // destroyed when NutricionalColunas was replaced above.
    static_cast<print::TSubReport*>(Secoes.nutricional->Contents().FindComponent("srNutricional"))->Report().DataPipeline =
        NutricionalColunas.get();
    Secoes.nutricional->Visible = nutricao;

    // A product without a technical sheet has a null id here, which matches no line, so its
    // material lists come out empty.
    const rtl::Variant ficha = Q_Produto->FieldByName("ID_FICHA_TECNICA").Value();
    if (materiais) {
        abre(*Q_EmbalagemPrimaria, "ID_FICHA_TECNICA", ficha);
        abre(*Q_EmbalagemSecundaria, "ID_FICHA_TECNICA", ficha);
    }
    Secoes.materiaisPrimaria->Visible = materiais;
    Secoes.materiaisSecundaria->Visible = materiais;

    RevisaoLinhas = std::make_unique<print::TMemoryPipeline>(std::vector<std::string>{"NUMERO_REVISAO", "DESCRITIVO"});
    if (revisoes) {
        // The list opens with a fixed line "000" for the product's creation; the stored revisions
        // follow it.
        RevisaoLinhas->AddRow({rtl::Variant("000"), rtl::Variant("INCLUSÃO")});
        abre(*Q_Revisao, "SEQUENCIAL_PRODUTO", produto);
        Q_Revisao->First();
        // The outer loop makes one output line per revision number, while the inner one consumes
        // all rows of that number and moves the cursor. This relies on the ORDER BY of Q_Revisao.
        while (!Q_Revisao->Eof()) {
            const int numero = Q_Revisao->FieldByName("NUMERO_REVISAO").AsInteger();
            std::string textos;
            for (; !Q_Revisao->Eof() && Q_Revisao->FieldByName("NUMERO_REVISAO").AsInteger() == numero; Q_Revisao->Next()) {
                if (!textos.empty()) textos += ";";
                textos += Q_Revisao->FieldByName("DESCRITIVO").AsString();
            }
            // Brings all separators to a single semicolon: the texts "peso," and "cor" are joined
            // as "peso,;cor", become "peso;;cor" here and end as "peso;cor". The loop after it
            // repeats because one replacement can leave a pair behind in a longer run.
            textos = rtl::StringReplace(textos, ",", ";");
            while (textos.find(";;") != std::string::npos) textos = rtl::StringReplace(textos, ";;", ";");
            char numeroTexto[8];
            // Pads to three digits like the header's revision number, so 2 prints as "002"; the
            // size given to snprintf keeps it within the buffer.
            std::snprintf(numeroTexto, sizeof numeroTexto, "%03d", numero);
            RevisaoLinhas->AddRow({rtl::Variant(numeroTexto), rtl::Variant(textos)});
        }
    }
    // The sub-report still holds the address of the replaced pipeline, so it is set again even for
    // layouts that hide the section.
    Secoes.revisao->Report().DataPipeline = RevisaoLinhas.get();
    Secoes.revisao->Visible = revisoes;

    // Q_Produto has been open since the start of this method and holds the texts of the current
    // product, so the three blocks can be sized before the detail band prints.
    BlocoTexto(Q_Produto->FieldByName("CARACTERISTICA_PRODUTO").AsString(), *Secoes.caracteristicas,
               *Secoes.memoCaracteristicas, *Secoes.frameCaracteristicas);
    BlocoTexto(Q_Produto->FieldByName("DESCRITIVO_EMBALAGEM_PRIMARIA").AsString(), *Secoes.embalagemPrimaria,
               *Secoes.memoEmbalagemPrimaria, *Secoes.frameEmbalagemPrimaria);
    BlocoTexto(Q_Produto->FieldByName("DESCRITIVO_EMB_SECUNDARIA").AsString(), *Secoes.embalagemSecundaria,
               *Secoes.memoEmbalagemSecundaria, *Secoes.frameEmbalagemSecundaria);
}

// Reopens the main query for the chosen product. The company decides which EAN codes are shown.
// Generating the report afterwards walks its rows and triggers PreparaRelatorio for each product.
void TF_RFichaTecnica::AbreProdutoPrincipal() {
    Q_ProdutoPrincipal->Close();
    Q_ProdutoPrincipal->ParamByName("SEQUENCIAL_PRODUTO").SetValue(vSequencialProduto);
    Q_ProdutoPrincipal->ParamByName("CODIGO_EMPRESA").SetValue(EmpresaAtual());
    Q_ProdutoPrincipal->Open();
}

// Opens the fiscal data. The log is opened after its master, because its parameter comes from the
// master's current row.
void TF_RFichaTecnica::AbreProdutoFiscal() {
    Q_ProdutoFiscal->Close();
    Q_ProdutoFiscal->ParamByName("SEQUENCIAL_PRODUTO").SetValue(vSequencialProduto);
    Q_ProdutoFiscal->Open();
    // the changes follow the product row (master and detail)
    Q_ProdutoFiscalLog->Close();
    Q_ProdutoFiscalLog->Open();
}

// Checks the choices, then runs one report per ticked layout, in the fixed order C, E, F, P, I.
// Either check shows a warning and aborts, so nothing is printed for an incomplete choice.
void TF_RFichaTecnica::B_VisualizaClick(ui::TObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    if (vSequencialProduto.IsNullOrEmpty() || vSequencialProduto.AsFloat() == 0) {
        ui::MessageDlg("Atenção! É necessário informar um produto. Por favor verifique!", ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
        rtl::Abort();
    }
    const std::pair<ui::TCheckBox*, const char*> layouts[] = {
        {chkComercial, "C"}, {chkExportacao, "E"}, {chkFabrica, "F"}, {chkPD, "P"}, {chkFiscal, "I"}};
    bool algum = false;
    // Tested in a loop of its own, before any report starts.
    for (const auto& [caixa, letra] : layouts) algum = algum || caixa->Checked();
    if (!algum) {
        ui::MessageDlg("Atenção! É necessário selecionar ao menos uma opção de Relatório. Por favor verifique!",
                       ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    for (const auto& [caixa, letra] : layouts) {
        if (!caixa->Checked()) continue;
        // Set before generating, as the header's handler reads it; C, E, F and P share one report
        // object and differ by this letter alone.
        tipoRelatorio = letra;
        print::TReport* relatorio = ppRelatorio.get();
        if (tipoRelatorio == "I") {
            relatorio = ppRelatorioFiscal.get();
            AbreProdutoFiscal();
        } else {
            // Opened again for each layout, so that every run starts from the first product.
            AbreProdutoPrincipal();
        }
        // Any sender other than this form's own print button leads to the preview, including a
        // caller that passes B_Visualiza.
        if (Sender == B_Imprime) {
            relatorio->DeviceType = "Printer";
            ImprimeRelatorio(*relatorio);
        } else {
            relatorio->DeviceType = "Screen";
            relatorio->AllowPrintToFile = true;
            auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
            preview->Execute(*relatorio);
        }
    }
}

// Writes one layout for a product to a PDF file and returns its path. It works without the
// dialog's checks, so the caller must pass an existing product. The product and layout set here
// stay in the form afterwards.
std::string TF_RFichaTecnica::gerarPDF(const rtl::Variant& pSequencialProduto, TLayoutType Layout) {
    setSequencialProduto(pSequencialProduto);
    print::TReport* relatorio = ppRelatorio.get();
    switch (Layout) {
        case TLayoutType::ltComercial: tipoRelatorio = "C"; break;
        case TLayoutType::ltExportacao: tipoRelatorio = "E"; break;
        case TLayoutType::ltFabrica: tipoRelatorio = "F"; break;
        case TLayoutType::ltPD: tipoRelatorio = "P"; break;
        case TLayoutType::ltFiscal: tipoRelatorio = "I"; break;
    }
    // The same choice as in the click handler: the fiscal layout has its own report and query, the
    // others share the product sheet.
    if (Layout == TLayoutType::ltFiscal) {
        relatorio = ppRelatorioFiscal.get();
        AbreProdutoFiscal();
    } else {
        AbreProdutoPrincipal();
    }
    relatorio->AllowPrintToFile = true;
    relatorio->DeviceType = "PDF";
    // The id is rounded to a whole number because to_string on a double would add decimals: 123
    // gives "Produto123.pdf", not "Produto123.000000.pdf". The layout is not part of the name, so
    // two layouts of one product share a path and a caller needing both must move the first file
    // away.
    const std::string arquivo =
        PastaTemporaria() + "/Produto" + std::to_string(static_cast<long long>(std::llround(pSequencialProduto.AsFloat()))) + ".pdf";
    relatorio->TextFileName = arquivo;
    // Generate runs the report and with it the handlers that load the data, so the query and
    // tipoRelatorio must be ready by now.
    print::SavePdf(relatorio->Generate(), arquivo);
    return arquivo;
}
