// The receipt of a confirmed settlement: made out to the client or to
// another name, layout A (a page per client, a line per title, the cheques
// at the end) or B (a declaration in two copies per client), in the preview.
#include <map>
#include <memory>
#include <string>

#include "common/forms/RelatorioLista.h"
#include "common/forms/U_Preview.h"
#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Extenso.h"
#include "platform/print/Report.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "settlement/Controles.h"
#include "settlement/U_LiquidacaoTitulo_ImprimeRecibo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"

namespace {

using rtl::Variant;
using namespace relatorio_lista;

// Per title of the transaction and settlement type, the receipts of the
// settlement date (conversions left out).
const std::string kRecebimentos =
    "SELECT R.SEQUENCIAL_TITULO_RECEBER, R.CODIGO_TIPO_BAIXA, SUM(NVL(R.VALOR_BRUTO, 0)) VALOR_BRUTO_PAGO,\n"
    "       SUM(NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0)) ACRESCIMO,\n"
    "       SUM(NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0)) DESCONTO, SUM(NVL(R.VALOR_LIQUIDO, 0)) VALOR_LIQUIDO\n"
    "  FROM (SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1,\n"
    "               DESCONTO2, VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE DATA = :DATA_LIQUIDACAO\n"
    "        UNION ALL\n"
    "        SELECT SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1,\n"
    "               DESCONTO2, VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE DATA = :DATA_LIQUIDACAO\n"
    "        UNION ALL\n"
    "        SELECT F.SEQUENCIAL_TITULO_RECEBER, F.CODIGO_TIPO_BAIXA, F.VALOR_BRUTO, F.ACRESCIMO1, F.ACRESCIMO2,\n"
    "               F.DESCONTO1, F.DESCONTO2, F.VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_FATURA F\n"
    "         WHERE TRUNC(F.DATA) = TRUNC(:DATA_LIQUIDACAO)\n"
    "           AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.TIPO_BAIXA B WHERE B.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
    "                              AND B.TIPO = 'V')) R\n"
    " WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER\n"
    "                                        WHERE ID_TRANSACAO_LIQUIDACAO = :ID_TRANSACAO_LIQUIDACAO)\n"
    " GROUP BY R.SEQUENCIAL_TITULO_RECEBER, R.CODIGO_TIPO_BAIXA";

// Select-list fragment shared by both receipt queries. It needs the company table joined under the
// alias E, and its aliases are the field names that the report fields bind to, so CGC carries the
// CNPJ, and FONE and FAX both carry the one telephone column.
const std::string kEmpresa =
    "E.RAZAO_SOCIAL, E.NOME_FANTASIA, E.CNPJ CGC, E.INSCRICAO_ESTADUAL, E.TELEFONE FONE, E.TELEFONE FAX, "
    "E.ENDERECO || ' ' || E.NUMERO "
    "ENDERECO, E.CIDADE, E.UF, E.CIDADE || '-' || E.CEP ENDERECO_FILIAL";

// The invoice and order of a title's only link; "DIVERSOS" otherwise.
const std::string kNfPed =
    "CASE WHEN (SELECT COUNT(*) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER X\n"
    "            WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) = 1\n"
    "     THEN (SELECT CASE WHEN X.NUMERO_INVOICE IS NOT NULL AND X.NUMERO_ORDEM_VENDA IS NOT NULL\n"
    "                       THEN X.NUMERO_INVOICE || ' / ' || X.NUMERO_ORDEM_VENDA\n"
    "                       ELSE NVL(X.NUMERO_INVOICE, TO_CHAR(X.NUMERO_ORDEM_VENDA)) END\n"
    "             FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER X\n"
    "            WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
    "     ELSE 'DIVERSOS' END NF_PED";

// One row per title and settlement type. VALOR_RECIBO is gross plus additions, with the discount
// not taken off, while VALOR_LIQUIDO comes summed from the receipts. Sorting by client first is
// required, because the report breaks its pages whenever CLIENTE changes. The left joins keep a
// title whose client or company row is not found.
const std::string kReciboA =
    "SELECT /*PRG #6025*/ G.SEQUENCIAL_TITULO_RECEBER, G.CODIGO_TIPO_BAIXA, G.VALOR_BRUTO_PAGO, G.ACRESCIMO,\n"
    "       G.DESCONTO, G.VALOR_LIQUIDO, G.VALOR_BRUTO_PAGO + G.ACRESCIMO VALOR_RECIBO, T.NUMERO_TITULO, T.VALOR,\n"
    "       T.CODIGO_CLIENTE CLIENTE, C.RAZAO_SOCIAL SACADO,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE) - 1) VALOR_ABERTO,\n"
    "       " + kNfPed + ",\n       " + kEmpresa +
    "\n  FROM (" + kRecebimentos + ") G\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = G.SEQUENCIAL_TITULO_RECEBER\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    " ORDER BY T.CODIGO_CLIENTE, T.SEQUENCIAL_TITULO_RECEBER DESC";

// Rows are grouped by client, title note and company, so titles of one client with different notes
// come out as separate rows. A company column added to kEmpresa must also go into this GROUP BY.
// ORDER BY 3 sorts on the third column, the joined title numbers, so moving columns changes the
// print order.
const std::string kReciboB =
    "SELECT /*PRG #6025*/ T.CODIGO_CLIENTE CLIENTE, C.RAZAO_SOCIAL SACADO,\n"
    "       KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO(:ID_TRANSACAO_LIQUIDACAO, T.CODIGO_CLIENTE) "
    "NUMERO_TITULO,\n"
    "       KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_DATA_TITULO(:ID_TRANSACAO_LIQUIDACAO, T.CODIGO_CLIENTE) "
    "DATA_EMISSAO,\n"
    "       T.OBSERVACAO, SUM(T.VALOR) VALOR, SUM(G.ACRESCIMO) ACRESCIMO, SUM(G.DESCONTO) DESCONTO,\n"
    "       SUM(G.VALOR_LIQUIDO) VALOR_LIQUIDO, SUM(G.VALOR_BRUTO_PAGO) VALOR_BRUTO_PAGO,\n"
    "       SUM(G.VALOR_BRUTO_PAGO + G.ACRESCIMO) VALOR_RECIBO,\n       " + kEmpresa +
    "\n  FROM (" + kRecebimentos + ") G\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = G.SEQUENCIAL_TITULO_RECEBER\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    " GROUP BY T.CODIGO_CLIENTE, C.RAZAO_SOCIAL, T.OBSERVACAO, E.RAZAO_SOCIAL, E.NOME_FANTASIA, E.CNPJ,\n"
    "          E.INSCRICAO_ESTADUAL, E.TELEFONE, E.ENDERECO, E.NUMERO, E.CIDADE, E.UF, E.CEP\n"
    " ORDER BY 3 DESC";

// DISTINCT is needed because one cheque can be linked to receipts of several titles and would
// otherwise be listed once per link. The left join keeps a cheque whose bank is not registered;
// its text then has an empty bank name.
const std::string kCheques =
    "SELECT /*PRG #6025*/ DISTINCT CP.SEQUENCIAL_CHEQUE_PRE,\n"
    "       CP.NUMERO_CHEQUE || ' -  Bco. ' || B.NOME || ' - Ag. ' || CP.CODIGO_AGENCIA || ' - Vencimento ' ||\n"
    "       TO_CHAR(CP.VENCIMENTO, 'DD/MM/YYYY') CHEQUE\n"
    "  FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE RC\n"
    "  JOIN KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.ID_RECEBIMENTO_TITULO_CHEQUE = RC.ID_RECEBIMENTO_TITULO_CHEQUE\n"
    "  JOIN KORVA_FIN.CHEQUE_PRE CP ON CP.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CP.CODIGO_BANCO\n"
    " WHERE RC.DATA = :DATA_LIQUIDACAO\n"
    "   AND RC.SEQUENCIAL_TITULO_RECEBER IN (SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER\n"
    "                                         WHERE ID_TRANSACAO_LIQUIDACAO = :ID_TRANSACAO_LIQUIDACAO)\n"
    " ORDER BY CP.SEQUENCIAL_CHEQUE_PRE";

// Binds the two parameters and opens the query, so the SQL passed in must contain both names. The
// caller owns the result and has to keep it alive while a pipeline or a print event still reads
// from it.
std::unique_ptr<db::TQuery> Abre(const char* nome, const std::string& sql, double transacao, rtl::TDateTime data) {
    auto q = settlement::Query(nome, sql);
    q->ParamByName("ID_TRANSACAO_LIQUIDACAO").SetValue(Variant(transacao));
    q->ParamByName("DATA_LIQUIDACAO").SetValue(Variant::FromDate(data));
    q->Open();
    return q;
}

// Supplies the Portuguese currency words, singular and plural, that the amount in words is built
// from.
print::TExtenso Extenso() {
    print::TExtenso e;
    e.MoedaSingular = "real";
    e.MoedaPlural = "reais";
    e.CentavoSingular = "centavo";
    e.CentavoPlural = "centavos";
    return e;
}

// "10 de DEZEMBRO  de 2026": the month in capitals, padded to the longest name.
std::string AtualEmissao(rtl::TDateTime hoje) {
    // The month travels as a number, written without a leading zero and parsed back, because
    // NomeMes takes a number and not a date.
    const int mes = std::stoi(rtl::FormatDateTime("m", hoje));
    return rtl::FormatDateTime("d", hoje) + " de " + AlinhaEsquerda(rtl::UpperCase(NomeMes(mes)), 9) + " de " +
           rtl::FormatDateTime("yyyy", hoje);
}

// Adds a 9-point label and returns a reference to it. Callers pass an empty text and keep that
// reference when the caption depends on the current row and has to be filled in just before
// printing.
print::TLabel& Texto(print::TBand& b, const std::string& nome, const std::string& texto, double left, double top,
                     double width, bool negrito = false) {
    return Rotulo(b, nome, texto, left, top, width, negrito, 9);
}

// Adds a field bound to a query column, in the same 9-point size as the labels so both line up. A
// non-empty format also switches on the last flag of Campo, so amounts and plain text are set up
// differently. Top is assigned afterwards because Campo takes no vertical position.
print::TDBText& Dado(print::TBand& b, const std::string& nome, const std::string& campo, double left, double top,
                     double width, const std::string& formato = "") {
    print::TDBText& v = Campo(b, nome, campo, left, width, formato, !formato.empty());
    v.Top = top;
    v.Font.Size = 9;
    v.Height = 5;
    return v;
}

}  // namespace

// Asks for the payer's name, reads the configured layout, then builds and previews one of two
// reports. The queries, pipelines, labels and lambdas are locals that the print events use by
// reference or pointer, so the preview has to run before this method returns.
void TF_Liquidacao_Titulo_Detalhe::ImprimeRecibo(double Transacao, rtl::TDateTime DataLiquidacao) {
    auto dialogo = ui::MakeOwned<TF_LiquidacaoTitulo_ImprimeRecibo>("F_LiquidacaoTitulo_ImprimeRecibo");
    // Closing the dialog any other way than with OK ends here, before a query is opened or a
    // member is changed.
    if (dialogo->ShowModal() != ui::mrOk) return;
    const bool outro = dialogo->adrckOutro->Checked();
    const std::string nomeOutro = dialogo->edtOutro->Text();
    // The default stands when the configuration table has no row; a null column is turned into the
    // same value by the query, and a failed read by the handler below.
    std::string layout = "LAYOUT_A";
    try {
        auto c = settlement::Consulta(
            "SELECT /*PRG #6025*/ nvl(C.layout_recibo,'LAYOUT_A')layout_recibo FROM KORVA.CONFIG_KORVA C");
        if (!c->IsEmpty()) layout = c->Fields()[0].AsString();
    } catch (const std::exception&) {
        layout = "LAYOUT_A";  // an unreadable setting prints the usual layout
    }
    const print::TExtenso extenso = Extenso();
    // With the other name chosen, it replaces the client's name on the receipt of each client in
    // the transaction, not just on the first.
    auto pagador = [&](const std::string& sacado) { return outro ? nomeOutro : sacado; };
    // The comparison is exact, so any other stored text, even "layout_a" in small letters, leads
    // to the declaration layout.
    if (layout != "LAYOUT_A") {
        auto q = Abre("Q_IMPRESSAO_RECIBO_B", kReciboB, Transacao, DataLiquidacao);
        // Both are members and outlive the call, so they are reset before use. This layout leaves
        // the total at zero; the other one computes it.
        valor_recibo2 = 0;
        observacoes.clear();
        // Keeps the first note that is not blank after trimming: with notes "", "  " and
        // "parcial", the result is "parcial". The loop still runs to the end of the query, which
        // is why a rewind follows.
        for (q->First(); !q->Eof(); q->Next())
            if (observacoes.empty()) observacoes = rtl::Trim(q->FieldByName("OBSERVACAO").AsString());
        q->First();
        print::TDBPipeline dados(*q);
        print::TReport r;
        r.ReportTitle = "Recibo";
        r.DataPipeline = &dados;
        // One detail band holds both copies of a row. Copies start 125 apart and their lowest line
        // begins at 115 with height 5, so the second ends at 125 + 115 + 5 = 240 + 5 = 245, inside
        // the 250.
        r.Detail.Height = 250;
        // These gather the labels of both copies whose text is computed, so that one event can
        // fill them for each row.
        std::vector<print::TLabel*> pagadores, extensos, empresas;
        for (int via = 0; via < 2; ++via) {
            const double y = via * 125;
            // The copy number is appended to component names to keep them distinct within the
            // band; the logos are later looked up by the names formed here.
            const std::string s = std::to_string(via + 1);
            print::TBand& d = r.Detail;
            print::TImage& logo = d.Add<print::TImage>("ppImage" + s);
            logo.Left = 0;
            logo.Top = y;
            logo.Width = 30;
            logo.Height = 15;
            Texto(d, "ppVia" + s, s + "ª Via", 170, y, 20, true);
            Texto(d, "ppLEmpresa" + s, "Empresa", 35, y, 20);
            Dado(d, "ppEmpresa" + s, "RAZAO_SOCIAL", 55, y, 110);
            Texto(d, "ppLFilial" + s, "Filial", 35, y + 5, 20);
            Dado(d, "ppFilial" + s, "ENDERECO_FILIAL", 55, y + 5, 110);
            Dado(d, "ppEndereco" + s, "ENDERECO", 55, y + 10, 110);
            Texto(d, "ppLFax" + s, "Fone/Fax", 35, y + 15, 20);
            Dado(d, "ppFax" + s, "FAX", 55, y + 15, 40);
            Texto(d, "ppLCnpj" + s, "CNPJ", 100, y + 15, 12);
            Dado(d, "ppCnpj" + s, "CGC", 112, y + 15, 40);
            Texto(d, "ppLInsc" + s, "Inscr. Est.", 35, y + 20, 20);
            Dado(d, "ppInsc" + s, "INSCRICAO_ESTADUAL", 55, y + 20, 40);
            Texto(d, "ppRecibo" + s, "  Recibo", 0, y + 28, 40, true);
            Texto(d, "ppLValor" + s, "Valor Recebido", 120, y + 28, 30);
            Texto(d, "ppRS" + s, "R$", 150, y + 28, 8);
            Dado(d, "ppValor" + s, "VALOR_LIQUIDO", 158, y + 28, 35, ",0.00");
            // This label keeps its default Tag, which the print event reads as the "Eu, ..." line.
            empresas.push_back(&Texto(d, "ppEu" + s, "", 0, y + 36, 190));
            Texto(d, "ppDeclaro" + s, ", DECLARO para os devidos fins de direito,  ter recebido da firma", 0, y + 41,
                  190);
            pagadores.push_back(&Texto(d, "ppPagador" + s, "", 0, y + 46, 150));
            Dado(d, "ppValor2" + s, "VALOR_LIQUIDO", 150, y + 46, 40, ",0.00");
            extensos.push_back(&Texto(d, "ppExtenso" + s, "", 0, y + 51, 190));
            Texto(d, "ppReferente" + s, "referente ao pagamento do(s):", 0, y + 57, 80);
            Texto(d, "ppLTitulos" + s, "Título(s):", 0, y + 62, 25);
            Dado(d, "ppTitulos" + s, "NUMERO_TITULO", 25, y + 62, 165);
            Texto(d, "ppLEmissoes" + s, "Emissão(ões):", 0, y + 67, 25);
            Dado(d, "ppEmissoes" + s, "DATA_EMISSAO", 25, y + 67, 165);
            print::TMemo& memo = d.Add<print::TMemo>("ppObservacao" + s);
            memo.Left = 0;
            memo.Top = y + 73;
            memo.Width = 190;
            memo.Height = 10;
            // A fixed height keeps a long note from running into the text below: the memo covers
            // 73 to 83 within the copy, and the discharge sentence starts at 85.
            memo.Stretch = false;
            memo.Text = observacoes;
            Texto(d, "ppVerdade" + s,
                  "Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, nada mais "
                  "tendo a receber. ",
                  0, y + 85, 190);
            print::TLabel& local = Texto(d, "ppLocal" + s, "", 0, y + 95, 120);
            // Tag 1 tells the print event to write city and date here, although the label shares a
            // list with the company name lines.
            local.Tag = 1;
            empresas.push_back(&local);
            Texto(d, "ppAssinatura" + s, "Assinatura", 120, y + 110, 40);
            Texto(d, "ppLCpf" + s, "CPF/CNPJ:", 120, y + 115, 25);
            // CGC is the company's own number, matching the declaration, in which the company is
            // the one that says it received the money.
            Dado(d, "ppCpf" + s, "CGC", 145, y + 115, 45);
        }
        // the logos of both copies
        print::TImage* logos[] = {static_cast<print::TImage*>(r.Detail.FindComponent("ppImage1")),
                                  static_cast<print::TImage*>(r.Detail.FindComponent("ppImage2"))};
        // The array of pointers is captured by value, so the event has its own copy of it.
        r.BeforePrint = [logos](print::TReport&) {
            for (print::TImage* l : logos) CarregaLogo(l);
        };
        // This layout is dated with the day of printing, not the settlement date. Computing it
        // once gives both copies and all pages the same date.
        const std::string emissao = AtualEmissao(rtl::Date());
        // Runs before a detail band is printed and reads the row the query then stands on, so the
        // captions follow the data-bound fields around them.
        r.Detail.BeforePrint = [&](print::TBand&) {
            const std::string razao = q->FieldByName("RAZAO_SOCIAL").AsString();
            // The words come from the same column as the printed figures, so the two agree. The
            // asterisks fill the line after the amount.
            const std::string valor = extenso.Texto(q->FieldByName("VALOR_LIQUIDO").AsFloat()) + " ************************";
            const std::string quem = pagador(q->FieldByName("SACADO").AsString()) + "    a  importância  líquida  de  R$";
            for (print::TLabel* l : pagadores) l->Caption = quem;
            for (print::TLabel* l : extensos) l->Caption = valor;
            // With Tag 1 and the city Curitiba the caption becomes "Curitiba,10 de DEZEMBRO  de
            // 2026"; with Tag 0 it becomes "Eu, " and the company name.
            for (print::TLabel* l : empresas)
                l->Caption = l->Tag ? q->FieldByName("CIDADE").AsString() + "," + emissao : "Eu, " + razao;
        };
        auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
        r.DeviceType = "Screen";
        preview->Execute(r);
        return;
    }
    auto q = Abre("Q_IMPRESSAO_RECIBO_A", kReciboA, Transacao, DataLiquidacao);
    auto cheques = Abre("Q_Cheques", kCheques, Transacao, DataLiquidacao);
    // each client's receipt total, in cents
    std::map<double, int64_t> porCliente;
    int64_t total = 0;
    // A pass ahead of printing is needed because the client's total appears in the group header,
    // above the titles it sums. Adding whole cents avoids floating-point drift: 100.10 gross plus
    // 5.05 of additions adds 10515. The transaction total sums the net value instead of the
    // receipt value.
    for (q->First(); !q->Eof(); q->Next()) {
        porCliente[q->FieldByName("CLIENTE").AsFloat()] += rtl::AmountToCents(q->FieldByName("VALOR_RECIBO").AsFloat());
        total += rtl::AmountToCents(q->FieldByName("VALOR_LIQUIDO").AsFloat());
    }
    valor_recibo2 = static_cast<double>(total) / 100;
    // The pass above left the query at its end; printing has to start from the first row.
    q->First();
    print::TDBPipeline dados(*q);
    print::TDBPipeline dadosCheques(*cheques);
    print::TReport r;
    r.ReportTitle = "Recibo";
    r.DataPipeline = &dados;
    // The group closes when CLIENTE changes from one row to the next, which gives one receipt per
    // client because the query is sorted by client.
    print::TGroup& g = r.AddGroup("CLIENTE");
    g.NewPage = true;
    print::TBand& h = g.Header;
    h.Height = 75;
    Texto(h, "ppRecibo", "Recibo", 80, 0, 40, true).Font.Size = 14;
    Dado(h, "ppRazao", "RAZAO_SOCIAL", 0, 10, 120);
    Texto(h, "ppLCnpj", "CNPJ", 0, 15, 12);
    Dado(h, "ppCnpj", "CGC", 12, 15, 50);
    Texto(h, "ppLInsc", "Insc. Est.", 70, 15, 20);
    Dado(h, "ppInsc", "INSCRICAO_ESTADUAL", 90, 15, 40);
    Texto(h, "ppLEndereco", "Endereço", 0, 20, 20);
    Dado(h, "ppEndereco", "ENDERECO", 20, 20, 110);
    Texto(h, "ppLCidade", "Cidade", 0, 25, 15);
    Dado(h, "ppCidade", "CIDADE", 15, 25, 60);
    Dado(h, "ppUf", "UF", 80, 25, 10);
    Dado(h, "ppChave", "SEQUENCIAL_TITULO_RECEBER", 160, 10, 30);
    // The captions from here to the place and date stay empty until the header's print event, as
    // they depend on the client being printed.
    print::TLabel& recebemos = Texto(h, "ppRecebemos", "", 0, 33, 190);
    Texto(h, "ppLImportancia", "a importância de", 0, 38, 35);
    print::TLabel& importancia = Texto(h, "ppImportancia", "", 35, 38, 60, true);
    print::TLabel& porExtenso = Texto(h, "ppExtenso", "", 0, 43, 190);
    print::TLabel& local = Texto(h, "ppLocal", "", 100, 50, 90);
    Texto(h, "ppReferente", "Referente ao pagamento de:", 0, 57, 80, true);
    // Each entry describes one column of the title table. The columns touch without overlapping,
    // each left being the previous left plus width (80 + 27 = 107), and the last ends at 161 + 27
    // = 188, within the 190 used by the full-width lines.
    struct Coluna {
        const char* titulo;
        const char* campo;
        double left, width;
        bool valor;
    } colunas[] = {{"No. Documento", "NUMERO_TITULO", 0, 35, false}, {"N.F./Ped.", "NF_PED", 35, 45, false},
                   {"Valor Aberto", "VALOR_ABERTO", 80, 27, true},   {"Valor Pago", "VALOR_LIQUIDO", 107, 27, true},
                   {"Acrescimo", "ACRESCIMO", 134, 27, true},        {"Desconto", "DESCONTO", 161, 27, true}};
    r.Detail.Height = 5;
    // One entry produces both the heading in the group header and the bound field in the detail,
    // at the same left and width, so they cannot drift apart. The component names are built from
    // the column name, so a column may appear once in the table.
    for (const Coluna& c : colunas) {
        print::TLabel& t = Texto(h, std::string("ppTit_") + c.campo, c.titulo, c.left, 65, c.width, true);
        if (c.valor) t.Alignment = print::TAlignment::Right;
        Dado(r.Detail, std::string("ppDB_") + c.campo, c.campo, c.left, 0, c.width, c.valor ? "#,0.00;-#,0.00" : "");
    }
    h.BeforePrint = [&](print::TBand&) {
        // The key is read from the same column as in the totals pass, so the client is found
        // there; operator[] would quietly give 0 for an unknown one. 10515 cents become 105.15,
        // used for both the figures and the words.
        const double totalCliente = static_cast<double>(porCliente[q->FieldByName("CLIENTE").AsFloat()]) / 100;
        recebemos.Caption = "Recebemos de " + pagador(q->FieldByName("SACADO").AsString());
        importancia.Caption = rtl::FormatFloat("R$#,0.00", totalCliente);
        porExtenso.Caption = extenso.Texto(totalCliente) + " ************************";
        // Here the receipt carries the settlement date, so a later reprint shows the same day.
        local.Caption = q->FieldByName("CIDADE").AsString() + ", " +
                        rtl::FormatDateTime("d ' de ' mmmm ' de ' yyyy", DataLiquidacao);
    };
    // Closes each client's receipt with the company's name and CNPJ as the signature.
    g.Footer.Height = 20;
    Dado(g.Footer, "ppAssinaRazao", "RAZAO_SOCIAL", 60, 8, 120);
    Texto(g.Footer, "ppLAssinaCnpj", "CNPJ:", 60, 13, 12);
    Dado(g.Footer, "ppAssinaCnpj", "CGC", 72, 13, 50);
    // the cheques once, after the last client
    r.Summary.Height = 10;
    // Without cheques in the settlement the whole band is hidden, including the warning that full
    // discharge depends on them clearing.
    r.Summary.Visible = !cheques->IsEmpty();
    // The cheques have a query and pipeline of their own, not tied to a client, so a nested report
    // lists them independently of the title rows. Its title and summary bands put the heading
    // before the list and the warning after it.
    print::TSubReport& sub = r.Summary.Add<print::TSubReport>("ppCheques");
    sub.Left = 0;
    sub.Top = 0;
    sub.Width = 190;
    print::TReport& sr = sub.Report();
    sr.DataPipeline = &dadosCheques;
    sr.Title.Height = 6;
    Texto(sr.Title, "ppConforme", "Conforme Cheque(s) nº(s):", 0, 0, 80, true);
    sr.Detail.Height = 5;
    Dado(sr.Detail, "ppCheque", "CHEQUE", 0, 0, 190);
    sr.Summary.Height = 8;
    Texto(sr.Summary, "ppAviso",
          "ESTE RECIBO TERÁ QUITAÇÃO PLENA SOMENTE APÓS QUITAÇÃO POSITIVA DO(S) CHEQUE(S) ACIMA.", 0, 2, 190, true);
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    // Printing happens inside this call, which fires the header event above; the objects it refers
    // to are still in scope here.
    preview->Execute(r);
}
