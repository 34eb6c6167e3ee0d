/*
 * Builds the listing of issued cheques from a comma-separated text of movement keys. The
 * constructor does all the work in a fixed order: it writes the keys to a scratch table, opens the
 * query that reads them back, and lays out columns, supplier groups and totals over the result.
 * The object is ready to print or preview once constructed.
 */
#include "payments/batchcheques/U_Rel_Cheque_Emitido.h"

#include <vector>

#include "common/forms/RelatorioLista.h"
#include "platform/rtl/Format.h"

namespace {

// The movements come from the batch table as whole numbers; each is bound
// through the scratch list of this connection.
const char* const kRelacao =
    "SELECT M.DOCUMENTO, M.DATA_MOVIMENTO DATA, M.NOMINAL, P.VALOR_LIQUIDO VALOR, T.SEQUENCIAL_TITULO_PAGAR, "
    "T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, T.DATA_VENCIMENTO, "
    "NVL(F.CODIGO_FORNECEDOR, CL.CODIGO_CLIENTE) CODIGO_FORNECEDOR, "
    "NVL(F.RAZAO_SOCIAL, CL.RAZAO_SOCIAL) RAZAO_SOCIAL_FORNECEDOR, "
    "CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.CODIGO_CONTA_CONTABIL ELSE F.CODIGO_CONTA_CONTABIL END "
    "CODIGO_CONTA_CONTABIL "
    "FROM KORVA_FIN.MOVIMENTO_BANCARIO M "
    "JOIN KORVA_FIN.PAGAMENTO_TITULO P ON P.SEQUENCIAL_MOVIMENTO = M.SEQUENCIAL_MOVIMENTO "
    "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
    "LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
    "LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
    "WHERE M.SEQUENCIAL_MOVIMENTO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 50) "
    "UNION ALL "
    "SELECT M.DOCUMENTO, M.DATA_MOVIMENTO, M.NOMINAL, M.VALOR, NULL, NULL, NULL, NULL, 0, M.NOMINAL, NULL "
    "FROM KORVA_FIN.MOVIMENTO_BANCARIO M "
    "WHERE M.SEQUENCIAL_MOVIMENTO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 50) "
    "AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_MOVIMENTO = M.SEQUENCIAL_MOVIMENTO) "
    "ORDER BY 2, 9, 1";

print::TLabel& Rotulo(print::TBand& b, const std::string& nome, const std::string& texto, double left, double top,
                      double width, bool negrito = false) {
    return relatorio_lista::Rotulo(b, nome, texto, left, top, width, negrito, 8);
}

// Only the money format sets the helper's last flag; the date column has a format too but is
// placed like plain text.
print::TDBText& Campo(print::TBand& b, const std::string& campo, double left, double top, double width,
                      const std::string& formato = "") {
    print::TDBText& t =
        relatorio_lista::Campo(b, "qr" + campo, campo, left, width, formato, formato == "###,###,##0.00");
    t.Top = top;
    t.Font.Size = 8;
    return t;
}

// Sums VALOR over the band's scope, so the same helper serves the supplier footer and the final
// summary.
print::TDBCalc& Soma(print::TBand& b, const std::string& nome, double left, double top, double width) {
    print::TDBCalc& c = relatorio_lista::Soma(b, nome, "VALOR", left, width);
    c.DisplayFormat = "###,###,##0.00";
    c.Top = top;
    c.Font.Size = 8;
    return c;
}

}  // namespace

TF_Rel_Cheque_Emitido::TF_Rel_Cheque_Emitido(const std::string& movimentos, const std::string& nomeBanco) {
    db::TQuery limpa;
    limpa.SetDatabaseName("Data_Base");
    // Removes the keys left by an earlier listing, which would otherwise be listed again with the
    // new ones.
    limpa.SQL().SetText("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 50");
    limpa.ExecSQL();
    size_t inicio = 0;
    // Splits the text at the commas. For 12,15 the first pass takes positions 0 to 1 and moves to
    // 3, the second finds no comma and takes the rest, and the next start, 6, ends the loop. Empty
    // pieces are skipped, and an empty text inserts nothing, so the listing has no rows.
    while (inicio < movimentos.size()) {
        size_t fim = movimentos.find(',', inicio);
        if (fim == std::string::npos) fim = movimentos.size();
        const std::string chave = movimentos.substr(inicio, fim - inicio);
        if (!chave.empty()) {
            db::TQuery insere;
            insere.SetDatabaseName("Data_Base");
            insere.SQL().SetText("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (50, :numero)");
            insere.ParamByName("numero").SetValue(rtl::Variant(rtl::StrToFloat(chave)));
            insere.ExecSQL();
        }
        inicio = fim + 1;
    }
    Q_Cheque = std::make_unique<db::TQuery>("Q_Cheque");
    Q_Cheque->SetDatabaseName("Data_Base");
    // The first half gives one row for each title paid by a cheque, with the amount paid on that
    // title. The second adds movements without any payment, using their own value, the payee as
    // supplier name and supplier code 0. NOT EXISTS keeps the halves apart, so a cheque is not
    // counted twice. ORDER BY 2, 9, 1 sorts by date, supplier code and document.
    Q_Cheque->SQL().SetText(kRelacao);
    // Opened after the inserts, because the query picks its movements from the scratch keys.
    Q_Cheque->Open();
    PL_Cheque = std::make_unique<print::TDBPipeline>(*Q_Cheque);

    print::TReport& r = Relatorio;
    r.ReportTitle = "Relação Cheques Emitidos";
    r.PageSetup.PaperSize = print::TPaperSize::Letter;
    r.DataPipeline = PL_Cheque.get();
    print::TBand& cab = r.PageHeader;
    cab.Height = 18;
    print::TImage& logo = cab.Add<print::TImage>("QRImage1");
    logo.Left = 0, logo.Top = 0, logo.Width = 30, logo.Height = 8;
    r.BeforePrint = [](print::TReport& rel) {
        relatorio_lista::CarregaLogo(dynamic_cast<print::TImage*>(rel.FindComponent("QRImage1")));
    };
    // The helper sets size 8; the title is enlarged afterwards through the returned reference.
    Rotulo(cab, "qrTitulo", "Relação Cheques Emitidos", 70, 2, 80, true).Font.Size = 12;
    Rotulo(cab, "qrBanco", "Banco: " + nomeBanco, 0, 9, 120);
    struct Coluna {
        const char* campo;
        const char* titulo;
        // Each column starts where the one before ends, for example 18 + 18 = 36, so widening one
        // means moving those to its right.
        double left, width;
        const char* formato;
    } const colunas[] = {
        {"DOCUMENTO", "Cheque", 0, 18, ""},
        {"DATA", "Data", 18, 18, "dd/mm/yyyy"},
        {"CODIGO_CONTA_CONTABIL", "Cta. Contabil", 36, 22, ""},
        {"NUMERO_TITULO", "No. Título", 58, 24, ""},
        {"NUMERO_TITULO_BANCO", "No. Tit. Banco", 82, 24, ""},
        {"NOMINAL", "Favorecido", 106, 60, ""},
        {"VALOR", "Valor", 166, 28, "###,###,##0.00"},
    };
    // Heading and field come from the same entry, which keeps them aligned.
    for (const Coluna& c : colunas) {
        Rotulo(cab, std::string("qrTit") + c.campo, c.titulo, c.left, 14, c.width, true);
        Campo(r.Detail, c.campo, c.left, 0, c.width, c.formato);
    }
    r.Detail.Height = 4.5;
    // A group changes when the supplier code differs from the previous row, so it depends on the
    // query's sort order.
    print::TGroup& g = r.AddGroup("CODIGO_FORNECEDOR");
    g.Header.Height = 6;
    Rotulo(g.Header, "qrFornecedor", "Fornecedor", 0, 1, 20, true);
    Campo(g.Header, "RAZAO_SOCIAL_FORNECEDOR", 20, 1, 120);
    g.Footer.Height = 6;
    // Left 166 and width 28 repeat the VALOR column, here and in the summary, so that the totals
    // stand under the amounts.
    Soma(g.Footer, "qrSomaFornecedor", 166, 1, 28);
    r.Summary.Height = 8;
    Rotulo(r.Summary, "qrTotal", "Total", 140, 2, 20, true);
    Soma(r.Summary, "qrSomaTotal", 166, 2, 28);
}
