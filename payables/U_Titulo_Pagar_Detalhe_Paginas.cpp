// TF_Titulo_Pagar_Detalhe: the printed settlement history, the grids'
// colours and the read-only side pages (conversion, advances, cancelled
// payments and settlements, approvals).
#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/RelatorioPagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;
using namespace detalhe_pagar;

// Sets one display format on several result columns by name. FindField returns null for a column
// the query doesn't have, and that name is skipped without an error. Every call here comes after
// Open, because the fields of a query without fixed columns exist once it is open; a call made
// before that would find nothing to format.
void Formata(db::TQuery& q, std::initializer_list<const char*> campos, const std::string& formato) {
    for (const char* c : campos)
        if (db::TField* f = q.FindField(c)) f->SetDisplayFormat(formato);
}

// Tops of the summary lines, from the top of the summary band (mm).
constexpr double TopoOriginal = 9.26, TopoAtualizado = 13.494, TopoNacional = 17.727, TopoEstrangeira = 21.96,
                 TopoAberto = 26.194;

// One row per conversion item, so the value shown is the item's I.VALOR, the part of the origin
// title that was converted, and not the title's own value. The quoted aliases matter to the code:
// the draw handler reads "Chave" and the formatting looks up "Valor". The left joins keep titles
// with no supplier or kind on record.
const char* const SqlConversaoOrigem =
    "SELECT T.SEQUENCIAL_TITULO_PAGAR \"Chave\", F.RAZAO_SOCIAL \"Fornecedor\", T.DATA_EMISSAO \"Emissão\",\n"
    "       T.DATA_VENCIMENTO \"Vencimento\", I.VALOR \"Valor\", T.CODIGO_EMPRESA_LOCAL \"Local\",\n"
    "       T.CODIGO_EMPRESA \"Empresa\", T.NUMERO_TITULO \"Número Título\", C.SEQUENCIAL_CONVERSAO \"Conversão\",\n"
    "       C.DATA \"Data\", E.CODIGO_ESPECIE \"Esp\"\n"
    "  FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR I\n"
    "  JOIN KORVA_FIN.CONVERSAO_TITULO_PAGAR C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_ORIGEM\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    " WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO\n"
    " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";

// Starts from the conversion and picks titles with IN, so a destination named by several items is
// listed once. With two origins converted into one title, the origin grid shows two rows and this
// one a single row. The value here is the title's own, T.VALOR. The aliases match those of the
// origin query because both grids share a draw handler.
const char* const SqlConversaoDestino =
    "SELECT T.SEQUENCIAL_TITULO_PAGAR \"Chave\", F.RAZAO_SOCIAL \"Fornecedor\", T.DATA_EMISSAO \"Emissão\",\n"
    "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\", T.CODIGO_EMPRESA_LOCAL \"Local\",\n"
    "       T.CODIGO_EMPRESA \"Empresa\", T.NUMERO_TITULO \"Número Título\", C.SEQUENCIAL_CONVERSAO \"Conversão\",\n"
    "       C.DATA \"Data\", E.CODIGO_ESPECIE \"Esp\"\n"
    "  FROM KORVA_FIN.CONVERSAO_TITULO_PAGAR C\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR IN\n"
    "       (SELECT I.SEQUENCIAL_TITULO_DESTINO FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR I\n"
    "         WHERE I.SEQUENCIAL_CONVERSAO = C.SEQUENCIAL_CONVERSAO)\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    " WHERE C.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO\n"
    " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";

// Reads the settlement link from the side of the title being paid: :CHAVE is the paid title and
// the rows are the advances used on it. The sum with an empty OVER () repeats the grand total on
// every row without grouping them, so payments of 100 and 50 give two rows, both with TOTAL_PAGO
// 150.
const char* const SqlTitulosAdiantamento =
    "SELECT A.SEQUENCIAL_TITULO_PAGAR, A.NUMERO_TITULO, A.VALOR, P.DATA_BAIXA, A.CODIGO_FORNECEDOR,\n"
    "       F.RAZAO_SOCIAL, P.VALOR_PAGO, SUM(P.VALOR_PAGO) OVER () TOTAL_PAGO\n"
    "  FROM KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR A ON A.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_ADIANTAMENTO\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR\n"
    " WHERE P.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
    " ORDER BY P.DATA_BAIXA, A.SEQUENCIAL_TITULO_PAGAR";

// The same link table read the other way round: here :CHAVE is the advance and the rows are the
// titles it settled. Swapping the two key columns would turn this query into the meaning of the
// previous one.
const char* const SqlTipoBaixa =
    "SELECT T.SEQUENCIAL_TITULO_PAGAR \"Chave\", T.NUMERO_TITULO \"Número\", F.RAZAO_SOCIAL \"Fornecedor\",\n"
    "       P.DATA_BAIXA \"Data Baixa\", P.VALOR_PAGO \"Valor Pago\"\n"
    "  FROM KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
    "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
    " WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE\n"
    " ORDER BY P.DATA_BAIXA, T.SEQUENCIAL_TITULO_PAGAR";

// The history row has no title key in this query's filter, so the title is reached through its
// payment modality M. The payment itself is left-joined, which keeps a cancellation with no
// electronic payment, showing its number and date empty. The CASE has no ELSE, so a return code
// outside E, O, R and F shows as empty.
const char* const SqlHistoricoCancelamentoPagFor =
    "SELECT P.NUMERO_PAGAMENTO \"Pagamento\", P.DATA_PAGAMENTO \"Data Pagamento\",\n"
    "       H.ID_TITULO_PAGAR_MODALIDADE \"Modalidade\", M.MODALIDADE_PAGAMENTO \"Código Modalidade\",\n"
    "       CASE H.RETORNO WHEN 'E' THEN 'Enviado' WHEN 'O' THEN 'OK' WHEN 'R' THEN 'Rejeitado'\n"
    "                      WHEN 'F' THEN 'Finalizado' END \"Retorno\",\n"
    "       H.USUARIO_CANCELAMENTO \"Usuário\", H.DATA_CANCELAMENTO \"Data Cancelamento\", H.DATA_BAIXA \"Data Baixa\"\n"
    "  FROM KORVA_FIN.HISTORICO_CANCELAMENTO_PAGFOR H\n"
    "  JOIN KORVA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = H.ID_TITULO_PAGAR_MODALIDADE\n"
    "  LEFT JOIN KORVA_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = H.ID_PAGAMENTO_ELETRONICO\n"
    " WHERE M.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
    " ORDER BY H.DATA_CANCELAMENTO DESC, H.ID_HISTORICO_CANCELAMENTO DESC";

// A document is identified here by TIPO together with ID_DOCUMENTO, so both conditions have to
// stay. The newest entries come first, and the history id settles the order of entries created at
// the same moment.
const char* const SqlHistoricoCancelamento =
    "SELECT H.DATA_CRIACAO \"Criação\", H.DATA \"Data\", H.USUARIO \"Usuário\", H.VALOR\n"
    "  FROM KORVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA H\n"
    " WHERE H.TIPO = 'P' AND H.ID_DOCUMENTO = :CHAVE\n"
    " ORDER BY H.DATA_CRIACAO DESC, H.ID_HISTORICO_CANCELAMENTO DESC";

// Builds a first row from the title's own creation data and appends the approval rows. The fixed
// ID 1 puts the creation ahead of approvals with higher ids; DATA breaks a tie. The first SELECT
// names the columns of the union, which the outer SELECT then relabels. An approval type outside
// V, A, R and N, null included, reads as 'Pendente'.
const char* const SqlHistoricoAprovacao =
    "SELECT ID, TIPO, DESCRICAO \"Situação\", USUARIO \"Usuário\", DATA \"Data\" FROM (\n"
    "  SELECT 1 ID, 'C' TIPO, 'Criação' DESCRICAO, T.USUARIO_CRIACAO USUARIO, T.DATA_CRIACAO DATA\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
    "  UNION ALL\n"
    "  SELECT A.ID_TITULO_PAGAR_APROVACAO, A.TIPO,\n"
    "         CASE A.TIPO WHEN 'V' THEN 'Visto' WHEN 'A' THEN 'Aprovação' WHEN 'R' THEN 'Redirecionada'\n"
    "                     WHEN 'N' THEN 'Não Aprovado' ELSE 'Pendente' END,\n"
    "         A.USUARIO, A.DATA\n"
    "    FROM KORVA_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = :CHAVE)\n"
    " ORDER BY ID, DATA";

// The advance's own conditions: an advance not refused, with a cost row of a
// commitment, that is no travel advance.
#define ADIANTAMENTO_VALIDO                                                                                       \
    "T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'R'\n"          \
    "   AND EXISTS (SELECT 1 FROM KORVA_FIN.CUSTO_TITULO_PAGAR C\n"                                              \
    "                 JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"                         \
    "                WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"                             \
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ADIANTAMENTO_VIAGEM AV\n"                                        \
    "                    WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"

// Adds up what offset or refunded an advance, one UNION ALL branch per source; plain UNION would
// drop two equal amounts. For an advance of 1000 with note instalments paid at 600, SALDO is 400;
// if the advance occurrence is on record, its branch adds the remaining 400 and SALDO becomes 0. A
// receivable of 300 with 100 still open counts as 200 refunded. A note without instalments counts
// up to the advance's value, through LEAST. The last branch adds a row of zeros so that an advance
// with no note or refund still shows its full balance.
const char* const SqlTotal =
    "SELECT X.VALOR_ADIANTAMENTO, SUM(X.T_COMPENSADO) T_COMPENSADO, SUM(X.T_RESARCIDO) T_RESARCIDO,\n"
    "       X.VALOR_ADIANTAMENTO - (SUM(X.T_COMPENSADO) + SUM(X.T_RESARCIDO)) SALDO\n"
    "  FROM (\n"
    "  SELECT AF.VALOR_ADIANTAMENTO, 0 T_COMPENSADO,\n"
    "         TR.VALOR - KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER, SYSDATE) T_RESARCIDO\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T\n"
    "    JOIN KORVA_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR\n"
    "    JOIN KORVA_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR\n"
    "    JOIN KORVA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER\n"
    "   WHERE " ADIANTAMENTO_VALIDO
    "  UNION ALL\n"
    "  SELECT T.VALOR, NVL(V.VALOR_PAGO, 0), 0\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T\n"
    "    JOIN KORVA_MAT.VENCIMENTOS_NOTA V ON V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "   WHERE " ADIANTAMENTO_VALIDO
    "  UNION ALL\n"
    "  SELECT T.VALOR, T.VALOR - NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "                                  WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0), 0\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T\n"
    "   WHERE " ADIANTAMENTO_VALIDO
    "     AND EXISTS (SELECT 1 FROM KORVA_FIN.HISTORICO_OCORRENCIA H\n"
    "                   JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "                  WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                    AND H.ID_OCORRENCIA_PAGAR = P.OCORRENCIA_ADIANTAMENTO)\n"
    "  UNION ALL\n"
    "  SELECT T.VALOR, LEAST(NVL(N.VALOR_TOTAL, 0), T.VALOR), 0\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T\n"
    "    JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
    "   WHERE " ADIANTAMENTO_VALIDO
    "     AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "                      WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "  UNION ALL\n"
    "  SELECT T.VALOR, NVL(P.VALOR_PAGO, 0), 0\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T\n"
    "    JOIN KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P ON P.SEQUENCIAL_TITULO_ADIANTAMENTO = T.SEQUENCIAL_TITULO_PAGAR\n"
    "   WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
    "  UNION ALL\n"
    "  SELECT T.VALOR, 0, 0\n"
    "    FROM KORVA_FIN.TITULO_PAGAR T\n"
    "   WHERE " ADIANTAMENTO_VALIDO
    "     AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL\n"
    "     AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO AR\n"
    "                      WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR)\n"
    ") X GROUP BY X.VALOR_ADIANTAMENTO";

#undef ADIANTAMENTO_VALIDO

// MAX without GROUP BY returns exactly one row even when nothing matches, and NVL turns that empty
// result into 1, meaning a single approval step. A null or zero company makes the first condition
// true and so lifts the company filter.
const char* const SqlParametros =
    "SELECT NVL(MAX(P.QTDE_APROVACAO_FINANCEIRA), 1) QTDE_APROVACAO_FINANCEIRA FROM KORVA_FIN.PARAMETROS P\n"
    " WHERE NVL(:CODIGO_EMPRESA, 0) = 0 OR P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

}  // namespace

// ---------------------------------------------------------------- settlement-history print

void TF_Titulo_Pagar_Detalhe::MontaRelatorio() {
    // Lays out the report once; b_imprimirClick calls this on the first print and afterwards only
    // refills the labels. The component names given here are the link between the two methods, so
    // a renamed label has to be renamed in both. The form owns the pipeline and the report, and
    // the report is handed a plain pointer to the pipeline, which therefore has to live as long as
    // the report uses it.
    PL_Baixa = std::make_unique<print::TDBPipeline>(*Q_Baixa);
    RB_Relatorio = std::make_unique<print::TReport>();
    print::TReport& r = *RB_Relatorio;
    r.ReportTitle = "Histórico Pagamento";
    r.PageSetup.PaperSize = print::TPaperSize::A4;
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = PL_Baixa.get();
    r.BeforePrint = [this](print::TReport&) { RB_RelatorioBeforePrint(); };
    // Creates a label with the common size and font and returns a reference to it, so that a
    // caller can change what differs, as the title does with its font size of 12 and the summary
    // values with their right alignment. Positions are in millimetres.
    auto rotulo = [](print::TBand& b, const std::string& nome, const std::string& texto, double left, double top,
                     double width, bool negrito = false) -> print::TLabel& {
        print::TLabel& l = b.Add<print::TLabel>(nome);
        l.Caption = texto;
        l.Left = left;
        l.Top = top;
        l.Width = width;
        l.Height = 4;
        l.Font.Size = 8;
        l.Font.Bold = negrito;
        return l;
    };

    print::TBand& cab = r.PageHeader;
    cab.Height = 32;
    print::TImage& logo = cab.Add<print::TImage>("ppImage1");
    logo.Left = 0;
    logo.Top = 0;
    logo.Width = 30;
    logo.Height = 14;
    rotulo(cab, "ppTitulo", "Histórico Pagamento", 60, 2, 80, true).Font.Size = 12;
    rotulo(cab, "ppEmpresa", "Empresa:", 0, 16, 110);
    rotulo(cab, "ppNumero", "N° Título:", 110, 16, 80);
    rotulo(cab, "ppFornecedor", "Fornecedor:", 0, 21, 110);
    rotulo(cab, "ppVencimento", "Vencimento:", 110, 21, 40);
    rotulo(cab, "ppValor", "Valor:", 150, 21, 45);
    // One table drives both the column heading and the detail field, so the two can't drift apart.
    // The columns touch: each left is the previous left plus its width, ending at 182 + 15 = 197.
    // That just fits A4's 210 mm less two margins of 6.35, which is 197.3, so widening a column
    // means narrowing another and shifting those between them.
    struct Coluna {
        const char* campo;
        const char* titulo;
        double left, width;
        bool numero;
    } const colunas[] = {
        {"CONCILIADO", "Conc.", 0, 8, false},        {"DATA", "Data", 8, 16, false},
        {"TIPO_BAIXA", "Tipo", 24, 24, false},       {"CIFRA", "Moeda", 48, 10, false},
        {"VALOR_BRUTO", "Bruto", 58, 18, true},      {"ACRESCIMOS", "Acréscimos", 76, 16, true},
        {"DESCONTOS", "Descontos", 92, 16, true},    {"VALOR_LIQUIDO", "Líquido", 108, 18, true},
        {"BANCO", "Banco", 126, 9, false},           {"AGENCIA", "Agência", 135, 11, false},
        {"CONTA", "Conta", 146, 14, false},          {"DOCUMENTO", "Documento", 160, 22, false},
        {"USUARIO", "Usuário", 182, 15, false},
    };
    for (const Coluna& c : colunas) {
        print::TLabel& t = rotulo(cab, std::string("ppTit_") + c.campo, c.titulo, c.left, 27, c.width, true);
        if (c.numero) t.Alignment = print::TAlignment::Right;
        // The field name is wrapped in std::string so that the comparison is of text; comparing
        // the two char pointers would compare addresses. Text columns get an empty format.
        const std::string formato = c.numero ? "#,0.00" : std::string(c.campo) == "DATA" ? "dd/mm/yyyy" : "";
        relatorio_pagar::Campo(r.Detail, std::string("ppDB_") + c.campo, c.campo, c.left, c.width, formato, c.numero);
    }
    r.Detail.Height = 5;

    print::TBand& s = r.Summary;
    s.Height = 32;
    // Adds a summary line as a pair of labels, "ppL" plus the name for the caption and "ppV" plus
    // the name for the value. The print code depends on this pairing to move or hide both halves
    // together. The value starts empty and is filled at each print. Lines are about 4.23 mm apart,
    // just above the label height of 4, and the last one ends at about 30.2, inside the band's 32.
    auto linha = [&](const std::string& nome, const std::string& texto, double top) {
        rotulo(s, "ppL" + nome, texto, 100, top, 40, true);
        print::TLabel& v = rotulo(s, "ppV" + nome, "", 140, top, 40);
        v.Alignment = print::TAlignment::Right;
    };
    linha("Original", "Original", TopoOriginal);
    linha("Atualizado", "Atualizado", TopoAtualizado);
    // The national and foreign settled amounts start with the same caption. When one of them is
    // hidden at print time, the other takes its caption from the screen.
    linha("Nacional", "Liquidado", TopoNacional);
    linha("Estrangeira", "Liquidado", TopoEstrangeira);
    linha("EmAberto", "Em Aberto", TopoAberto);

    print::TBand& rod = r.PageFooter;
    rod.Height = 8;
    rotulo(rod, "ppSistema", "", 0, 2, 90);
    rotulo(rod, "ppLEmissao", "Emissão :", 90, 2, 15);
    relatorio_pagar::Variavel(rod, "ppEmissao", print::TSystemVariableType::DateTime, 105, 2, 45, "dd/mm/yyyy hh:nn:ss");
    print::TSystemVariable& pagina =
        relatorio_pagar::Variavel(rod, "ppPagina", print::TSystemVariableType::PageNofM, 160, 2, 37);
    pagina.Alignment = print::TAlignment::Right;
}

void TF_Titulo_Pagar_Detalhe::RB_RelatorioBeforePrint() {
    // The logo is fetched when printing starts and not during layout, so it isn't fixed by the
    // first build of a report that is kept for later prints. The image is found by the name
    // MontaRelatorio gave it.
    relatorio_pagar::CarregaLogo(dynamic_cast<print::TImage*>(RB_Relatorio->FindComponent("ppImage1")));
}

void TF_Titulo_Pagar_Detalhe::b_imprimirClick(ui::TObject*) {
    // Active is tested first, so IsEmpty is asked only of an open query. Abort leaves the handler
    // at this point, which guarantees the code below at least one settlement row to read.
    if (!Q_Baixa->Active() || Q_Baixa->IsEmpty()) {
        ui::MessageDlg("Não há Dados para Imprimir! ", ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    // The report is kept between prints, so whatever a print changes in it, captions, positions
    // and visibility, has to be set again on the next one.
    if (!RB_Relatorio) MontaRelatorio();
    print::TReport& r = *RB_Relatorio;
    db::TQuery& d = *MainTable;
    // The result of the lookup is dereferenced directly, so a name passed here must be that of a
    // label created in MontaRelatorio.
    auto label = [&](const std::string& nome) -> print::TLabel& {
        return *dynamic_cast<print::TLabel*>(r.FindComponent(nome));
    };
    // A null field becomes empty text, while valor below turns a null amount into zero, so amounts
    // print as a number even when the title has none.
    auto texto = [&](const char* campo) {
        const db::TField& f = d.FieldByName(campo);
        return f.IsNull() ? std::string() : f.AsString();
    };
    auto valor = [&](const db::TField& f) { return rtl::FormatFloat("#,##0.00", f.IsNull() ? 0.0 : f.AsFloat()); };
    label("ppEmpresa").Caption = "Empresa: " + texto("CODIGO_EMPRESA") + " - " + texto("RAZAO_SOCIAL_EMPRESA");
    label("ppNumero").Caption = "N° Título: " + texto("NUMERO_TITULO");
    label("ppFornecedor").Caption = "Fornecedor: " + texto("CODIGO_FORNECEDOR") + " - " + texto("RAZAO_SOCIAL_FORNECEDOR");
    label("ppVencimento").Caption =
        "Vencimento: " + (d.FieldByName("DATA_VENCIMENTO").IsNull()
                              ? std::string()
                              : rtl::FormatDateTime("dd/mm/yyyy", d.FieldByName("DATA_VENCIMENTO").AsDateTime()));
    label("ppValor").Caption = "Valor: " + valor(d.FieldByName("VALOR"));
    label("ppSistema").Caption = ui::Application().Title;
    label("ppVOriginal").Caption = valor(d.FieldByName("VALOR"));
    label("ppVAtualizado").Caption = valor(d.FieldByName("VALOR_LIQUIDO"));
    // The settled amounts are copied from the form's labels as they stand, so the paper shows the
    // same figures as the screen. Those labels have to be filled before printing.
    label("ppVNacional").Caption = L_ValorLiquidadoN->Caption();
    label("ppVEstrangeira").Caption = L_ValorLiquidado1->Caption();
    // The open amount is read from the first settlement row, wherever the user had left the
    // cursor. This moves the cursor of the query that the settlements grid also reads.
    Q_Baixa->First();
    label("ppVEmAberto").Caption = valor(Q_Baixa->FieldByName("VALOR_ABERTO"));

    // the lines start where the report was drawn; a hidden currency closes the gap
    for (const char* l : {"Nacional", "Estrangeira", "EmAberto"})
        for (const char* p : {"ppL", "ppV"}) label(std::string(p) + l).Visible = true;
    // Moves caption and value together; moving one alone would split the line.
    auto poe = [&](const char* linha, double top) {
        for (const char* p : {"ppL", "ppV"}) label(std::string(p) + linha).Top = top;
    };
    // Puts all three lines back before deciding what to hide, because an earlier print of this
    // same report may have shifted them. Without this, a title with both currencies could be
    // printed with overlapping lines.
    poe("Nacional", TopoNacional);
    poe("Estrangeira", TopoEstrangeira);
    poe("EmAberto", TopoAberto);
    label("ppLNacional").Caption = "Liquidado";
    label("ppLEstrangeira").Caption = "Liquidado";
    // This caption is looked up by name and may be absent. In that case the national line keeps
    // the plain "Liquidado" and the branch that hides it is not taken.
    auto* legendaNacional = dynamic_cast<ui::TLabel*>(FindComponent("L_LiquidadoN"));
    // The foreign line goes only when both its caption and its value are hidden on screen. The
    // open amount then moves up from 26.194 to 21.96. This test comes first, so if both currencies
    // are hidden the national line is still printed.
    if (!L_Liquidado1->Visible() && !L_ValorLiquidado1->Visible()) {
        for (const char* p : {"ppL", "ppV"}) label(std::string(p) + "Estrangeira").Visible = false;
        poe("EmAberto", TopoEstrangeira);
        if (legendaNacional) label("ppLNacional").Caption = legendaNacional->Caption();
    } else if (legendaNacional && !legendaNacional->Visible() && !L_ValorLiquidadoN->Visible()) {
        // With the national line hidden, two lines move up one place: the foreign one from 21.96
        // to 17.727 and the open amount from 26.194 to 21.96.
        for (const char* p : {"ppL", "ppV"}) label(std::string(p) + "Nacional").Visible = false;
        poe("Estrangeira", TopoNacional);
        poe("EmAberto", TopoEstrangeira);
        label("ppLEstrangeira").Caption = L_Liquidado1->Caption();
    }
    r.DeviceType = "Screen";
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(r);
}

// ---------------------------------------------------------------- grid colours

void TF_Titulo_Pagar_Detalhe::DBGrid1DrawColumnCell(ui::TObject*, const ui::TRect& Rect, int DataCol,
                                                    ui::TColumn& Column, ui::TGridDrawState State) {
    // The grid paints row by row with the query placed on the row being drawn, so ESTORNO belongs
    // to that row. Reversed settlements are red. White is kept for the selected row of a focused
    // grid; once the grid loses focus, the selected row shows its red or black again. The colour
    // has to be set before the default drawing uses it.
    ui::TCanvas& c = DBGrid_Baixa->Canvas();
    if ((State & ui::gdSelected) && DBGrid_Baixa->Focused()) c.Font.Color = ui::clWhite;
    else c.Font.Color = Q_Baixa->FieldByName("ESTORNO").AsInteger() == 1 ? ui::clRed : ui::clBlack;
    DBGrid_Baixa->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TF_Titulo_Pagar_Detalhe::dbg_ConversaoDrawColumnCell(ui::TDBGrid& Grid, db::TQuery& Query, const ui::TRect& Rect,
                                                          int DataCol, ui::TColumn& Column, ui::TGridDrawState State) {
    ui::TCanvas& c = Grid.Canvas();
    // Shared by the origin and destination grids, which is why the grid and its query come in as
    // parameters. It marks the form's own title in bold navy among the titles of the conversion.
    // The null tests keep a row or a form without a key from counting as a match. Selection is
    // tested first, so the own title turns white while selected in a focused grid.
    const db::TField& chave = Query.FieldByName("Chave");
    const db::TField& titulo = MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR");
    if ((State & ui::gdSelected) && Grid.Focused()) {
        c.Font.Color = ui::clWhite;
    } else if (!chave.IsNull() && !titulo.IsNull() && chave.AsFloat() == titulo.AsFloat()) {
        c.Font.Color = ui::clNavy;
        c.Font.Style = ui::fsBold;
    } else {
        c.Font.Color = ui::clBlack;
    }
    Grid.DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// ---------------------------------------------------------------- side pages

void TF_Titulo_Pagar_Detalhe::CriaPaginasLaterais() {
    // Takes the page pointer by reference, so the new tab is stored straight into the form's
    // member for later use by AbrePaginasLaterais.
    auto pagina = [&](ui::TTabSheet*& aba, const std::string& nome, const std::string& caption) {
        aba = &ui::CreateTabSheet(*this, nome, *PageControl1, caption);
    };
    // Builds one read-only grid with its query and data source, and leaves the query closed;
    // AbrePaginasLaterais opens it once there is a title. The query and source go into members of
    // the form because the grid and the source refer to them by plain pointer. The grid's name is
    // what other methods use to find it.
    auto grade = [&](ui::TTabSheet* aba, const std::string& nome, std::unique_ptr<db::TQuery>& q,
                     std::unique_ptr<db::TDataSource>& ds, const char* sql) {
        q = NovaQuery(sql);
        ds = std::make_unique<db::TDataSource>();
        ds->SetDataSet(q.get());
        ui::TDBGrid& g = ui::CreateControl<ui::TDBGrid>(*this, nome, aba);
        g.SetDataSource(ds.get());
        g.SetReadOnly(true);
        return &g;
    };
    pagina(TS_Conversao, "TS_Conversao", "Conversão");
    dbg_Origem = grade(TS_Conversao, "dbg_Origem", Q_ConversaoOrigem, DS_ConversaoOrigem, SqlConversaoOrigem);
    dbg_Destino = grade(TS_Conversao, "dbg_Destino", Q_ConversaoDestino, DS_ConversaoDestino, SqlConversaoDestino);
    // The handler has to pair the grid with its own query: the key is read from that query's
    // current row, so the other query would mark the wrong rows.
    dbg_Origem->OnDrawColumnCell = [this](ui::TObject*, const ui::TRect& r, int c, ui::TColumn& col,
                                          ui::TGridDrawState s) {
        dbg_ConversaoDrawColumnCell(*dbg_Origem, *Q_ConversaoOrigem, r, c, col, s);
    };
    dbg_Destino->OnDrawColumnCell = [this](ui::TObject*, const ui::TRect& r, int c, ui::TColumn& col,
                                           ui::TGridDrawState s) {
        dbg_ConversaoDrawColumnCell(*dbg_Destino, *Q_ConversaoDestino, r, c, col, s);
    };
    // Starts hidden, and is shown when a conversion is found for the title.
    TS_Conversao->SetTabVisible(false);
    pagina(TS_TitulosAdiantamento, "TS_TitulosAdiantamento", "Títulos de Adiantamento");
    grade(TS_TitulosAdiantamento, "dbg_TitulosAdiantamento", Q_TitulosAdiantamento, DS_TitulosAdiantamento,
          SqlTitulosAdiantamento);
    // These two grids go on the entry-note page, which already exists, and not on a page of their
    // own. MostraPainelAdiantamento finds them by these names to show or hide them.
    grade(TS_NotaEntrada, "dbg_TipoBaixa", Q_TipoBaixa, DS_TipoBaixa, SqlTipoBaixa);
    grade(TS_NotaEntrada, "dbg_Total", Q_Total, DS_Total, SqlTotal);
    pagina(TS_HistoricoCancelamentoPagFor, "TS_HistoricoCancelamentoPagFor", "Histórico Cancelamento PagFor");
    grade(TS_HistoricoCancelamentoPagFor, "dbg_HistoricoCancelamentoPagFor", Q_HistoricoCancelamentoPagFor,
          DS_HistoricoCancelamentoPagFor, SqlHistoricoCancelamentoPagFor);
    pagina(TS_HistoricoCancelamento, "TS_HistoricoCancelamento", "Hist. Cancelamento Baixa");
    grade(TS_HistoricoCancelamento, "dbg_HistoricoCancelamento", Q_HistoricoCancelamento, DS_HistoricoCancelamento,
          SqlHistoricoCancelamento);
    pagina(TS_HistoricoAprovacao, "TS_HistoricoAprovacao", "Histórico Aprovação");
    grade(TS_HistoricoAprovacao, "dbg_HistoricoAprovacao", Q_HistoricoAprovacao, DS_HistoricoAprovacao,
          SqlHistoricoAprovacao);
    Q_Parametros = NovaQuery(SqlParametros);
}

void TF_Titulo_Pagar_Detalhe::AbreTotal(const Variant& Chave) {
    // A new parameter value takes effect on opening, hence close, bind, open. The formats are set
    // again after each opening and name the columns as SqlTotal labels them.
    Q_Total->Close();
    Poe(*Q_Total, "CHAVE", Chave);
    Q_Total->Open();
    Formata(*Q_Total, {"SALDO", "VALOR_ADIANTAMENTO", "T_RESARCIDO", "T_COMPENSADO"}, "##,###,##0.00");
}

void TF_Titulo_Pagar_Detalhe::AbrePaginasLaterais() {
    // Reloads every side page for the title MainTable stands on. CriaPaginasLaterais must have run
    // before, since the queries and tabs used here are created there.
    const db::TDataSet& d = *MainTable;
    const Variant chave = d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    auto abre = [&](db::TQuery& q, const char* parametro, const Variant& valor) {
        q.Close();
        Poe(q, parametro, valor);
        q.Open();
    };
    // the conversion the title takes part in, as origin or destination (the first one; none: 0)
    auto c = NovaQuery(
        "SELECT NVL(MIN(SEQUENCIAL_CONVERSAO), 0) FROM KORVA_FIN.ITEM_CONVERSAO_PAGAR\n"
        " WHERE SEQUENCIAL_TITULO_ORIGEM = :CHAVE OR SEQUENCIAL_TITULO_DESTINO = :CHAVE");
    Poe(*c, "CHAVE", chave);
    c->Open();
    // The aggregate returns one row even for a title in no conversion, so the first field can be
    // read without testing for an empty result. A title found in conversions 12 and 15 gives 12.
    const Variant conversao = c->Fields()[0].Value();
    abre(*Q_ConversaoOrigem, "SEQUENCIAL_CONVERSAO", conversao);
    abre(*Q_ConversaoDestino, "SEQUENCIAL_CONVERSAO", conversao);
    // The part after the semicolon is the format for negative values: -1234.5 shows as -1,234.50,
    // with the separators of the current locale.
    Formata(*Q_ConversaoOrigem, {"Valor"}, ",0.00;-,0.00");
    Formata(*Q_ConversaoDestino, {"Valor"}, ",0.00;-,0.00");
    TS_Conversao->SetTabVisible(conversao.AsFloat() != 0);

    abre(*Q_TitulosAdiantamento, "CHAVE", chave);
    Formata(*Q_TitulosAdiantamento, {"VALOR", "VALOR_PAGO", "TOTAL_PAGO"}, ",0.00;-,0.00");
    // The tab follows the result, so this has to come after the query is opened for the current
    // title.
    TS_TitulosAdiantamento->SetTabVisible(!Q_TitulosAdiantamento->IsEmpty());
    // Opened for every title, whether or not its grid is visible; visibility is decided separately
    // in MostraPainelAdiantamento.
    abre(*Q_TipoBaixa, "CHAVE", chave);
    Formata(*Q_TipoBaixa, {"Valor Pago"}, ",0.00");
    abre(*Q_HistoricoCancelamentoPagFor, "CHAVE", chave);
    TS_HistoricoCancelamentoPagFor->SetTabVisible(!Q_HistoricoCancelamentoPagFor->IsEmpty());
    abre(*Q_HistoricoCancelamento, "CHAVE", chave);
    Formata(*Q_HistoricoCancelamento, {"VALOR"}, "##,###,##0.00");
    // An existing title yields at least its creation row here, so an empty result can't be used to
    // decide whether the tab is shown. The number of approval steps below decides it.
    abre(*Q_HistoricoAprovacao, "CHAVE", chave);
    AbreTotal(chave);
    // approval in more than one step, for the title's company (the largest of all without one)
    abre(*Q_Parametros, "CODIGO_EMPRESA", d.FieldByName("CODIGO_EMPRESA").Value());
    const Variant etapas = Q_Parametros->FieldByName("QTDE_APROVACAO_FINANCEIRA").Value();
    // One step hides the approval history and two or more show it.
    TS_HistoricoAprovacao->SetTabVisible(!etapas.IsNullOrEmpty() && etapas.AsFloat() > 1);
}

void TF_Titulo_Pagar_Detalhe::MostraPainelAdiantamento(bool adiantamento) {
    // An advance shows what offset it (settlement types and totals) under
    // its entry notes; any other title shows its notes alone.
    TS_NotaEntrada->SetCaption(adiantamento ? "Compensação" : "Nota Entrada");
    // Both grids are found by name, and one that doesn't exist is skipped.
    for (const char* nome : {"dbg_TipoBaixa", "dbg_Total"})
        if (auto* c = dynamic_cast<ui::TControl*>(FindComponent(nome))) c->SetVisible(adiantamento);
    auto* tipos = dynamic_cast<ui::TControl*>(FindComponent("dbg_TipoBaixa"));
    if (adiantamento) {
        // The alignment changes before the height because a client-aligned grid takes its height
        // from the page. At the top it keeps the 132 given next, and the settlements grid fills
        // what is left below.
        DBGrid_NotaEntrada->SetAlign(ui::TAlign::alTop);
        DBGrid_NotaEntrada->SetHeight(132);
        if (tipos) tipos->SetAlign(ui::TAlign::alClient);
    } else {
        // The two grids hidden above take up no room, so the notes grid can fill the whole page.
        // This also undoes the top alignment left by an advance shown earlier.
        DBGrid_NotaEntrada->SetAlign(ui::TAlign::alClient);
    }
}
