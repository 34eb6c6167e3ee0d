/*
 * Sets up the queries for printing invoices and duplicates, and gathers the chosen keys for them
 * and for payment slips. The form's constructor leaves its queries closed. The two free functions
 * check the chosen keys one by one and store them in numbered lists: 0 for invoices, 2 for their
 * open titles, 3 for the titles of the slips. The slip query joins to its list instead of carrying
 * the keys in its text. Both functions clear their own lists before filling them, so a new
 * selection replaces the one before.
 */
#include "platform/host/TF_Nota_Faturada.h"

#include "platform/db/ClausulaIn.h"
#include "platform/rtl/SysUtils.h"

namespace hostscreens {

namespace {

// The columns both duplicate queries give; the routine appends the invoices
// it prints and the order.
const char* const kColunasDuplicata =
    "SELECT t.SEQUENCIAL_TITULO_RECEBER, nf.SEQUENCIAL_NOTA_SAIDA, nf.NOTA_SAIDA, nf.DATA_EMISSAO, t.VALOR, t.NUMERO_TITULO,\n"
    "       t.DATA_VENCIMENTO, t.SITUACAO_DUPLICATA, cli.RAZAO_SOCIAL, TRIM(cli.ENDERECO || ' ' || cli.NUMERO) ENDERECO,\n"
    "       cli.CIDADE DESCRICAO, cli.UF, cli.CEP, cli.CGC, cli.INSCRICAO_ESTADUAL\n";

// The WHERE already holds a condition, so an invoice filter appended to this text has to start
// with AND. The inner join to the titles means an invoice without an open title of its own gives
// no row.
const char* const kDuplicataNota =
    "  FROM KORVA_MAT.NOTA_SAIDA nf\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER t ON t.SEQUENCIAL_NOTA_SAIDA = nf.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN KORVA_FIN.CLIENTE cli ON cli.CODIGO_CLIENTE = t.CODIGO_CLIENTE\n"
    " WHERE t.DATA_BAIXA IS NULL\n";

// The titles of the invoices' load, when the invoices have none of their own.
const char* const kDuplicataRomaneio =
    "  FROM KORVA_MAT.NOTA_SAIDA nf\n"
    "  JOIN KORVA_VEN.PEDIDO p ON p.SEQUENCIAL_PEDIDO = nf.SEQUENCIAL_PEDIDO\n"
    "  JOIN KORVA_FIN.TITULO_RECEBER t ON t.SEQUENCIAL_ROMANEIO = p.SEQUENCIAL_ROMANEIO AND t.SEQUENCIAL_ROMANEIO > 0\n"
    "  JOIN KORVA_FIN.CLIENTE cli ON cli.CODIGO_CLIENTE = t.CODIGO_CLIENTE\n"
    " WHERE t.DATA_BAIXA IS NULL\n";

std::unique_ptr<db::TQuery> Consulta(const std::string& nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

}  // namespace

TF_Nota_Faturada::TF_Nota_Faturada() {
    SetCaption("Notas Faturadas");
    SQL_Impressao_Duplicata = std::string(kColunasDuplicata) + kDuplicataNota;
    Q_Impressao_Duplicata = Consulta("Q_Impressao_Duplicata", SQL_Impressao_Duplicata);
    // The left join keeps an invoice that has no order, and NVL gives it load number 0, which the
    // two load queries below exclude with SEQUENCIAL_ROMANEIO > 0.
    Q_Nota_Faturada = Consulta("Q_Nota_Faturada",
                               "SELECT nf.SEQUENCIAL_NOTA_SAIDA, nf.NOTA_SAIDA, nf.CODIGO_EMPRESA, nf.DATA_EMISSAO,\n"
                               "       NVL(p.SEQUENCIAL_ROMANEIO, 0) SEQUENCIAL_ROMANEIO\n"
                               "  FROM KORVA_MAT.NOTA_SAIDA nf LEFT JOIN KORVA_VEN.PEDIDO p ON p.SEQUENCIAL_PEDIDO = nf.SEQUENCIAL_PEDIDO\n"
                               " WHERE nf.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA");
    Q_Verifica_Romaneio = Consulta("Q_Verifica_Romaneio",
                                   "SELECT COUNT(*) QUANTIDADE FROM KORVA_FIN.TITULO_RECEBER\n"
                                   " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND SEQUENCIAL_ROMANEIO > 0\n"
                                   "   AND DATA_BAIXA IS NULL");
    Q_Duplicata_Romaneio = Consulta("Q_Duplicata_Romaneio", std::string(kColunasDuplicata) + kDuplicataRomaneio);
    // The condition is false for the single row of DUAL, so this query can be opened but gives no
    // rows.
    Q_Observacao = Consulta("Q_Observacao", "SELECT 1 FROM DUAL WHERE 1 = 0");
    RDprint_Duplicata = std::make_unique<print::TRDprint>();
    RDprint_Duplicata->Name = "RDprint_Duplicata";
    // The client plant's duplicate form: 36 lines of up to 110 cells.
    RDprint_Duplicata->TamanhoQteLinhas = 36;
    RDprint_Duplicata->TamanhoQteColunas = 110;
    RDprint_Duplicata->FonteTamanhoPadrao = print::S10cpp;
    Extenso1 = std::make_unique<print::TExtenso>();
}

TF_Nota_Faturada::~TF_Nota_Faturada() = default;

// An empty selection raises before the lists are cleared, so the keys gathered earlier stay as
// they were.
void PreparaNotaFaturada(TF_Nota_Faturada& tela, const std::vector<int64_t>& notas) {
    if (notas.empty()) throw rtl::Exception("Nenhuma nota selecionada");
    db::LimpaClausulaIn(db::QueriesOn(), 0);
    db::LimpaClausulaIn(db::QueriesOn(), 2);
    // A title belongs to the invoice directly or through the relationship table. EXISTS, unlike a
    // join, gives it once even when both hold or several relationship rows match.
    db::TQuery titulos("Q_TitulosNota");
    titulos.SetDatabaseName("Data_Base");
    titulos.SQL().SetText(
        "SELECT t.SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER t\n"
        " WHERE t.DATA_BAIXA IS NULL\n"
        "   AND (t.SEQUENCIAL_NOTA_SAIDA = :NOTA OR EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER r\n"
        "        WHERE r.SEQUENCIAL_TITULO_RECEBER = t.SEQUENCIAL_TITULO_RECEBER AND r.SEQUENCIAL_NOTA_SAIDA = :NOTA))\n"
        " ORDER BY t.SEQUENCIAL_TITULO_RECEBER");
    for (int64_t nota : notas) {
        db::TQuery& atual = *tela.Q_Nota_Faturada;
        atual.Close();
        atual.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(static_cast<double>(nota));
        atual.Open();
        // The invoice itself must exist, but it need not have open titles: it then adds its key to
        // list 0 and nothing to list 2.
        if (atual.IsEmpty()) throw rtl::Exception("Nota " + std::to_string(nota) + " não encontrada");
        db::InsereClausulaIn(db::QueriesOn(), 0, rtl::Variant(static_cast<double>(nota)), true);
        titulos.Close();
        titulos.ParamByName("NOTA").SetAsFloat(static_cast<double>(nota));
        titulos.Open();
        for (; !titulos.Eof(); titulos.Next())
            db::InsereClausulaIn(db::QueriesOn(), 2, rtl::Variant(titulos.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()),
                                 true);
    }
    // The first invoice chosen is the screen's current row.
    db::TQuery& atual = *tela.Q_Nota_Faturada;
    // The loop ends on the last invoice: with 10, 11 and 12 chosen, the query stands on 12 until
    // it is reopened here for 10.
    atual.Close();
    atual.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(static_cast<double>(notas.front()));
    atual.Open();
}

// Returns the slip query closed, with its parameter set. Its rows come from list 3 when it is
// opened, so that list must not be cleared or refilled before then. Rows follow the title key, not
// the order of the selection.
std::unique_ptr<db::TQuery> ConsultaTitulosBoleto(const std::vector<int64_t>& titulos, int64_t primeiro) {
    if (titulos.empty()) throw rtl::Exception("Nenhum título selecionado");
    db::LimpaClausulaIn(db::QueriesOn(), 3);
    // Each title is looked up first because the inner join to KORVA_FIN.TITULO_RECEBER below would
    // silently drop a missing one.
    db::TQuery existe("Q_ExisteTitulo");
    existe.SetDatabaseName("Data_Base");
    existe.SQL().SetText("SELECT 1 FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T");
    for (int64_t t : titulos) {
        existe.Close();
        existe.ParamByName("T").SetAsFloat(static_cast<double>(t));
        existe.Open();
        if (existe.IsEmpty()) throw rtl::Exception("Título " + std::to_string(t) + " não encontrado");
        db::InsereClausulaIn(db::QueriesOn(), 3, rtl::Variant(static_cast<double>(t)), true);
    }
    // MORA is a fraction: the client's own percentage when UTILIZA_MORA_DIARIA is 1, otherwise
    // that of the collection type, so 3 becomes 0.03. VALOR_DESCONTO is an amount: 5 percent of
    // 200.00 gives 10.00, and a null discount gives 0. The left joins keep a title without a
    // collection type or company parameters; MORA may then be null, while the minimum value and
    // extra fee fall back to 0.
    auto q = Consulta(
        "Q_Boletos",
        "SELECT :PRIMEIRO numero_primeiro_boleto, t.sequencial_titulo_receber, t.DATA_EMISSAO, t.DATA_VENCIMENTO,\n"
        "       t.NUMERO_TITULO, t.VALOR, c.CIDADE, c.UF, c.CEP, TRIM(c.ENDERECO || ' ' || c.NUMERO) ENDERECO, c.BAIRRO,\n"
        "       c.RAZAO_SOCIAL || ' - ' || c.CGC NOME_CGC_CLIENTE, c.RAZAO_SOCIAL, c.CGC CNPJ_CLIENTE, e.CNPJ,\n"
        "       CASE WHEN c.UTILIZA_MORA_DIARIA = 1 THEN c.PERCENTUAL_MORA_DIARIA ELSE ec.PERCENTUAL_MORA_DIARIA END / 100 MORA,\n"
        "       NVL(t.MORA_DIARIA, 0) MORA_DIARIA, ROUND(t.VALOR * NVL(t.DESCONTO, 0) / 100, 2) VALOR_DESCONTO,\n"
        "       t.DATA_DESCONTO, NVL(p.VALOR_MINIMO_BOLETO, 0) VALOR_MINIMO_BOLETO, NVL(p.TAXA_ADICIONAL, 0) TAXA_ADICIONAL,\n"
        "       ec.OBSERVACAO observacao_especie,\n"
        "       t.CODIGO_CLIENTE || '/' || NVL(t.CODIGO_REPRESENTANTE, 0) CODIGO_CLIENTE_REPRESENTANTE,\n"
        "       t.CODIGO_CLIENTE, t.CODIGO_REPRESENTANTE\n"
        "  FROM KORVA.CLAUSULA_IN k\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER t ON t.SEQUENCIAL_TITULO_RECEBER = k.NUMERO\n"
        "  JOIN KORVA_FIN.CLIENTE c ON c.CODIGO_CLIENTE = t.CODIGO_CLIENTE\n"
        "  JOIN KORVA_FIS.EMPRESA e ON e.CODIGO_EMPRESA = t.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA ec ON ec.ID_ESPECIE_COBRANCA = t.ID_ESPECIE_COBRANCA\n"
        "  LEFT JOIN KORVA_VEN.PARAMETROS p ON p.CODIGO_EMPRESA = t.CODIGO_EMPRESA\n"
        " WHERE k.CHAVE = 3\n"
        " ORDER BY t.SEQUENCIAL_TITULO_RECEBER");
    // The starting number comes back unchanged on each row as numero_primeiro_boleto; the query
    // itself does not count up from it.
    q->ParamByName("PRIMEIRO").SetAsFloat(static_cast<double>(primeiro));
    return q;
}

}  // namespace hostscreens
