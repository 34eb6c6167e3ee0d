/*
 * Prints a batch of cheques with their backs, copies and receipts. WORK_CHEQUE holds the batch,
 * filled from the cheque movements by CarregaLote or AdicionaAoLote, and IMPRIME = 1 marks the
 * rows that take part. LeiauteBanco supplies the form measures to ImprimeFrentes and
 * ImprimeVersos. ImprimeFrentes writes the numbers and payees to MOVIMENTO_BANCARIO and keeps them
 * only if the job was closed without error, while NumeraLote changes just the work table and
 * returns the keys RetiraDoLote accepts. Copies and receipts read the movements again by key, so
 * they show the new numbers only after the fronts were printed.
 */
#include "payments/batchcheques/ImpressaoChequeLote.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/devices/PrinterPort.h"
#include "platform/print/Extenso.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace chequelote {

namespace {

using rtl::Variant;

// Returns the query closed, so that the caller can bind its parameters before Open or ExecSQL. The
// caller owns it, and it lives as long as the rows are being read.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// Gives the connection the savepoints are opened on, and throws when the database is not
// registered so that the callers need no null test.
db::TCustomConnection& Banco() {
    db::TDatabase* d = db::TDatabase::Find("Data_Base");
    if (!d) throw EChequeLote("Banco de dados não conectado.");
    return *d;
}

// Binds the values by parameter name and returns the number of rows changed. ImprimeFrentes relies
// on that count to notice a movement changed by another workstation.
int64_t Executa(const std::string& sql, const std::vector<std::pair<const char*, Variant>>& params = {}) {
    auto q = Consulta(sql);
    for (const auto& [nome, valor] : params) q->ParamByName(nome).SetValue(valor);
    q->ExecSQL();
    return q->RowsAffected();
}

// A null column counts as 0. LeiauteBanco depends on this: an unfilled form measure becomes 0 and
// is refused there.
int Inteiro(const db::TDataSet& d, const char* campo) {
    const db::TField& f = d.FieldByName(campo);
    return f.IsNull() ? 0 : static_cast<int>(f.AsFloat());
}

// A null becomes an empty text, so RecibosCheques puts a null and an empty column in the same
// group.
std::string Texto(const db::TDataSet& d, const char* campo) {
    const db::TField& f = d.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

// Also used for the movement and account keys, which travel as double; whole numbers stay exact in
// a double up to 2^53.
double Numero(const db::TDataSet& d, const char* campo) {
    const db::TField& f = d.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsFloat();
}

// Right-aligned in a width; longer texts are kept whole.
std::string Direita(const std::string& texto, int largura) {
    const int falta = largura - rtl::Length(texto);
    return falta > 0 ? Espacos(falta) + texto : texto;
}

// Ends after the table name so that Lote can add its own condition and order. The column names are
// the ones LeCheques reads, and ChequesParaAdicionar gives its columns the same names through
// aliases.
const char* const kColunasLote =
    "SELECT DOCUMENTO, NOMINAL, VALOR, RECIBO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA "
    "FROM WORK_CHEQUE ";

// Opens a query whose parameters are already bound and copies its rows, in the query's order, so
// the list outlives the query. A cheque without a date gets 0.
std::vector<TCheque> LeCheques(db::TQuery& q) {
    std::vector<TCheque> lista;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TCheque c;
        c.Movimento = Numero(q, "SEQUENCIAL_MOVIMENTO_BANCARIO");
        c.Conta = Numero(q, "SEQUENCIAL_CONTA_CORRENTE");
        c.Documento = Texto(q, "DOCUMENTO");
        c.Nominal = Texto(q, "NOMINAL");
        c.Valor = Numero(q, "VALOR");
        c.Data = q.FieldByName("DATA").IsNull() ? 0 : q.FieldByName("DATA").AsDateTime();
        c.Recibo = Inteiro(q, "RECIBO");
        lista.push_back(std::move(c));
    }
    return lista;
}

// Cheque movements of the batch's source, with their present number.
const char* const kInsereMovimento =
    "INSERT INTO WORK_CHEQUE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DOCUMENTO, NOMINAL, VALOR, "
    "IMPRIME, RECIBO, DATA) "
    "SELECT M.SEQUENCIAL_MOVIMENTO, M.SEQUENCIAL_CONTA_CORRENTE, M.DOCUMENTO, SUBSTR(M.NOMINAL, 1, 40), M.VALOR, 1, "
    "NVL(M.IMPRIME_RECIBO, 0), M.DATA_MOVIMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO M WHERE M.ESPECIE = 'CHE' ";

// The amount's words walked over one line of the front (see LinhasExtenso).
struct Caminhada {
    std::vector<std::string> W;  // characters of the words
    // Position, counted from 1, of the next character to print. It also moves past the end of the
    // words, where it counts the places to be filled.
    int p = 1;
    // Set once the closing parenthesis was written; LinhasExtenso then fills the second line with
    // asterisks alone.
    bool fechado = false;

    // An empty result means past the end of the words. A blank between two words is a character
    // like the others and does not end the walk.
    std::string Caractere(int pos) const {
        return pos >= 1 && pos <= static_cast<int>(W.size()) ? W[static_cast<size_t>(pos - 1)] : std::string();
    }
    // Adds characters to the line until position ultima or the end of the words. The first empty
    // position is just counted and the second closes the line, filled with asterisks up to limite
    // so that nothing can be written in after the words. With 7 characters and both limits at 55,
    // position 8 is counted, position 9 adds 55 - 9 = 46 asterisks and the parenthesis, and p ends
    // at 57.
    void Anda(std::string& linha, int ultima, int limite) {
        int e = 0;
        while (e < 2 && p <= ultima) {
            const std::string c = Caractere(p);
            if (!c.empty()) {
                linha += c;
                e = 0;
                ++p;
            } else if (e == 0) {
                e = 1;
                ++p;
            } else {
                // With no place left before limite the asterisks are skipped and just the
                // parenthesis is added; the test also keeps the repeat count from going negative.
                if (p + 1 <= limite) {
                    linha += std::string(static_cast<size_t>(limite - p), '*');
                    p = limite + 1;
                }
                linha += ")";
                e = 2;
                fechado = true;
                ++p;
            }
        }
    }
};

// Splits by the character positions rtl::Length and rtl::Copy use, so that the walk counts printed
// places.
std::vector<std::string> Caracteres(const std::string& texto) {
    std::vector<std::string> v;
    const int n = rtl::Length(texto);
    for (int i = 1; i <= n; ++i) v.push_back(rtl::Copy(texto, i, 1));
    return v;
}

// The titles a movement pays, as its back lists them.
std::string TextoVerso(double movimento) {
    auto q = Consulta(
        "SELECT TRIM(T.NUMERO_TITULO) NUMERO_TITULO, TRIM(T.NUMERO_TITULO_BANCO) NUMERO_TITULO_BANCO, "
        "TRIM(E.CODIGO_ESPECIE) CODIGO_ESPECIE FROM KORVA_FIN.PAGAMENTO_TITULO P "
        "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
        "JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO "
        "LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
        "WHERE P.SEQUENCIAL_MOVIMENTO = :movimento ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
    // The rows come in title order, which fixes the order of the numbers on the back.
    q->ParamByName("movimento").SetValue(Variant(movimento));
    q->Open();
    std::string texto;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::string banco = Texto(*q, "NUMERO_TITULO_BANCO");
        // The bank's number for the title is preferred. A lone "." or "-" or an empty value there
        // counts as not filled, and the title's own number is used instead.
        const std::string numero = banco == "." || banco == "-" || banco.empty() ? Texto(*q, "NUMERO_TITULO") : banco;
        if (!texto.empty()) texto += ", ";
        // Two titles of kind DUP numbered 10 and 11 give "DUP-10, DUP-11". A movement without
        // titles leaves the text empty, which makes ImprimeVersos skip it.
        texto += Texto(*q, "CODIGO_ESPECIE") + "-" + numero;
    }
    return texto;
}

// One title line of a cheque copy. The bank, number, payee and date belong to the cheque and are
// repeated in every row, so TextoCopias takes them from the first.
struct LinhaCopia {
    std::string especie, numero, razao;
    double valor = 0;
    std::string nomeBanco, documento, nominal;
    rtl::TDateTime data = 0;
};

// The two halves of the union exclude each other: the first needs a payment row for the movement,
// the second needs that there is none. A cheque that pays no titles thus still gives one line,
// with "-" as its kind and the movement's value. The banco parameter serves this second half only;
// the first takes the bank from the account.
std::vector<LinhaCopia> LinhasCopia(double movimento, int banco) {
    auto q = Consulta(
        "SELECT E.CODIGO_ESPECIE, RPAD(T.NUMERO_TITULO, 10) NUMERO_TITULO, "
        "RPAD(NVL(KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), ' '), 40) RAZAO_SOCIAL, "
        "P.VALOR_LIQUIDO, B.NOME NOME_BANCO, M.DOCUMENTO, M.NOMINAL, M.DATA_MOVIMENTO "
        "FROM KORVA_FIN.PAGAMENTO_TITULO P "
        "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
        "JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO "
        "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
        "JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
        "LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
        "WHERE M.SEQUENCIAL_MOVIMENTO = :movimento "
        "UNION ALL "
        "SELECT '-', RPAD(' -', 10), RPAD(NVL(G.DESCRICAO, ' '), 38), M.VALOR, "
        "(SELECT B.NOME FROM KORVA_FIN.BANCO B WHERE B.CODIGO_BANCO = :banco), M.DOCUMENTO, M.NOMINAL, "
        "M.DATA_MOVIMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO M "
        "LEFT JOIN KORVA_GER.EMPENHO G ON G.CODIGO_EMPENHO = M.CODIGO_EMPENHO "
        "WHERE M.SEQUENCIAL_MOVIMENTO = :movimento AND M.ESPECIE = 'CHE' "
        "AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_MOVIMENTO = M.SEQUENCIAL_MOVIMENTO)");
    q->ParamByName("movimento").SetValue(Variant(movimento));
    q->ParamByName("banco").SetValue(Variant(banco));
    q->Open();
    std::vector<LinhaCopia> linhas;
    for (q->First(); !q->Eof(); q->Next()) {
        LinhaCopia l;
        l.especie = Texto(*q, "CODIGO_ESPECIE");
        l.numero = Texto(*q, "NUMERO_TITULO");
        l.razao = Texto(*q, "RAZAO_SOCIAL");
        l.valor = Numero(*q, "VALOR_LIQUIDO");
        l.nomeBanco = Texto(*q, "NOME_BANCO");
        l.documento = Texto(*q, "DOCUMENTO");
        l.nominal = Texto(*q, "NOMINAL");
        l.data = q->FieldByName("DATA_MOVIMENTO").IsNull() ? 0 : q->FieldByName("DATA_MOVIMENTO").AsDateTime();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// The copies go to the port as plain text, so every line has to carry its own carriage return and
// line feed.
const char* const kCrLf = "\r\n";

}  // namespace

// Reads the measures and print positions of the bank's cheque form. It throws for an unknown bank
// and for a width, cheque count or line count that is not positive, so the print methods can use
// those three without testing them again.
TLeiauteCheque LeiauteBanco(int banco) {
    auto q = Consulta("SELECT * FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :banco");
    q->ParamByName("banco").SetValue(Variant(banco));
    q->Open();
    if (q->IsEmpty()) throw EChequeLote("Banco Inexistente !");
    TLeiauteCheque l;
    l.Oitavos = Inteiro(*q, "IMPRESSAO_OITAVOS") == 1;
    l.Largura = Inteiro(*q, "LARGURA");
    l.Quantidade = Inteiro(*q, "QUANTIDADE_CHEQUES");
    l.Linhas = Inteiro(*q, "QUANTIDADE_LINHAS");
    l.LinhaValor = Inteiro(*q, "LINHA_VALOR");
    l.ColunaValor = Inteiro(*q, "COLUNA_VALOR");
    l.LinhaExtenso1 = Inteiro(*q, "LINHA_EXTENSO1");
    l.ColunaExtenso1 = Inteiro(*q, "COLUNA_EXTENSO1");
    l.LinhaExtenso2 = Inteiro(*q, "LINHA_EXTENSO2");
    l.ColunaExtenso2 = Inteiro(*q, "COLUNA_EXTENSO2");
    l.LinhaNominal = Inteiro(*q, "LINHA_NOMINAL");
    l.ColunaNominal = Inteiro(*q, "COLUNA_NOMINAL");
    l.LinhaData = Inteiro(*q, "LINHA_DATA");
    l.ColunaData = Inteiro(*q, "COLUNA_DATA");
    l.LinhaAno = Inteiro(*q, "LINHA_ANO");
    l.ColunaAno = Inteiro(*q, "COLUNA_ANO");
    // A bank without a form would divide the page by nothing.
    if (l.Largura <= 0 || l.Quantidade <= 0 || l.Linhas <= 0)
        throw EChequeLote("O banco " + std::to_string(banco) + " não tem o formulário de cheques cadastrado !");
    return l;
}

void EsvaziaLote() { Executa("DELETE FROM WORK_CHEQUE"); }

// Starts the batch afresh with the cheques not yet numbered, whose DOCUMENTO is "-". The old rows
// go first, and with them the payees changed by AlteraNominal and the numbers given by NumeraLote.
void CarregaLote() {
    EsvaziaLote();
    // The shared insert ends inside its WHERE clause, so a further condition has to begin with
    // AND.
    Executa(std::string(kInsereMovimento) + "AND M.DOCUMENTO = '-'");
}

// Lists the marked cheques of one account. A limite of zero or less sets no limit, and the
// parameter exists only in the SQL of the limited branch, so it is bound there.
std::vector<TCheque> Lote(double conta, int limite) {
    std::unique_ptr<db::TQuery> q;
    if (limite > 0) {
        q = Consulta(std::string(kColunasLote) +
                     "WHERE IMPRIME = 1 AND SEQUENCIAL_CONTA_CORRENTE = :conta AND ROWNUM <= :limite "
                     "ORDER BY DOCUMENTO, NOMINAL, SEQUENCIAL_MOVIMENTO_BANCARIO");
        q->ParamByName("limite").SetValue(Variant(limite));
    } else {
        q = Consulta(std::string(kColunasLote) +
                     "WHERE IMPRIME = 1 AND SEQUENCIAL_CONTA_CORRENTE = :conta "
                     "ORDER BY DOCUMENTO, SEQUENCIAL_MOVIMENTO_BANCARIO");
    }
    q->ParamByName("conta").SetValue(Variant(conta));
    return LeCheques(*q);
}

// Adds up the same rows Lote lists without a limit; an empty batch gives 0.
double TotalLote(double conta) {
    auto q = Consulta("SELECT NVL(SUM(VALOR), 0) TOTAL FROM WORK_CHEQUE WHERE IMPRIME = 1 "
                      "AND SEQUENCIAL_CONTA_CORRENTE = :conta");
    q->ParamByName("conta").SetValue(Variant(conta));
    q->Open();
    return Numero(*q, "TOTAL");
}

// Finds the highest number used in the account and adds one. The numbers are stored as text, so
// they are converted here one by one, and those that are not whole numbers are passed over. "998",
// "A-1" and "1000" give 1001; an account with no numbers yet gives 1.
int ProximoNumero(double conta) {
    // Numbers are compared as numbers: "1000" comes after "999".
    auto q = Consulta("SELECT DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ESPECIE = 'CHE' "
                      "AND SEQUENCIAL_CONTA_CORRENTE = :conta AND DOCUMENTO <> '-'");
    q->ParamByName("conta").SetValue(Variant(conta));
    q->Open();
    int64_t maior = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        int64_t n = 0;
        if (rtl::TryStrToInt(rtl::Trim(Texto(*q, "DOCUMENTO")), n) && n > maior) maior = n;
    }
    return static_cast<int>(maior + 1);
}

// Lists what may still join the batch: the cheques without a number or, with impressos, the
// numbered ones of a period. Both ends of the period count as whole days. Cheques marked in the
// batch are left out, but one taken out by RetiraDoLote is offered again because its IMPRIME is 0.
std::vector<TCheque> ChequesParaAdicionar(double conta, bool impressos, rtl::TDateTime de, rtl::TDateTime ate) {
    if (impressos) {
        if (de == 0 || ate == 0) throw EChequeLote("Período inicial e/ou final não pode ficar em branco !");
        if (de > ate) throw EChequeLote("Período inicial não pode ser maior que o final !");
    }
    auto q = Consulta(
        "SELECT M.DOCUMENTO, SUBSTR(M.NOMINAL, 1, 40) NOMINAL, M.VALOR, NVL(M.IMPRIME_RECIBO, 0) RECIBO, "
        "M.SEQUENCIAL_MOVIMENTO SEQUENCIAL_MOVIMENTO_BANCARIO, M.SEQUENCIAL_CONTA_CORRENTE, M.DATA_MOVIMENTO DATA "
        "FROM KORVA_FIN.MOVIMENTO_BANCARIO M WHERE M.ESPECIE = 'CHE' AND M.SEQUENCIAL_CONTA_CORRENTE = :conta "
        "AND ((:impressos = 0 AND M.DOCUMENTO = '-') OR (:impressos = 1 AND M.DOCUMENTO <> '-' "
        "AND TRUNC(M.DATA_MOVIMENTO) BETWEEN TRUNC(:de) AND TRUNC(:ate))) "
        "AND NOT EXISTS (SELECT 1 FROM WORK_CHEQUE W WHERE W.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO "
        "AND W.IMPRIME = 1) ORDER BY M.DOCUMENTO, M.SEQUENCIAL_MOVIMENTO");
    q->ParamByName("conta").SetValue(Variant(conta));
    q->ParamByName("impressos").SetValue(Variant(impressos ? 1 : 0));
    // The date parameters stand in the SQL in both cases and so are bound in both; with impressos
    // off, the condition that reads them cannot be met.
    q->ParamByName("de").SetValue(Variant::FromDate(impressos ? de : 0));
    q->ParamByName("ate").SetValue(Variant::FromDate(impressos ? ate : 0));
    return LeCheques(*q);
}

// A cheque already marked is refused, and one that RetiraDoLote took out is marked again. That row
// keeps the number and payee it had in the work table; a cheque with no row is copied anew from
// its movement.
void AdicionaAoLote(double movimento) {
    auto q = Consulta("SELECT IMPRIME FROM WORK_CHEQUE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento");
    q->ParamByName("movimento").SetValue(Variant(movimento));
    q->Open();
    if (!q->IsEmpty()) {
        if (Inteiro(*q, "IMPRIME") == 1) throw EChequeLote("Este registro já existe !");
        Executa("UPDATE WORK_CHEQUE SET IMPRIME = 1 WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
                {{"movimento", Variant(movimento)}});
        return;
    }
    Executa(std::string(kInsereMovimento) + "AND M.SEQUENCIAL_MOVIMENTO = :movimento",
            {{"movimento", Variant(movimento)}});
}

// Deletes the row itself, where RetiraDoLote just clears its mark. A cheque added again after this
// starts from the movement's present number and payee.
void ExcluiDoLote(double movimento) {
    Executa("DELETE FROM WORK_CHEQUE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
            {{"movimento", Variant(movimento)}});
}

// Changes the payee in the work table alone. The movement receives it when ImprimeFrentes prints a
// list read after this change.
void AlteraNominal(double movimento, const std::string& nominal) {
    Executa("UPDATE WORK_CHEQUE SET NOMINAL = :nominal WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
            {{"nominal", Variant(nominal)}, {"movimento", Variant(movimento)}});
}

// Equal ends are valid and mean a range of one cheque.
void VerificaFaixa(int inicial, int final) {
    if (inicial == 0 || final == 0) throw EChequeLote("Número inicial e/ou final não pode ser ZERO !");
    if (final < inicial) throw EChequeLote("Número inicial não pode ser maior que o final !");
}

// Gives consecutive numbers to the batch and returns the movement keys, joined by commas, for
// RetiraDoLote. From 101 to 103 at most 3 cheques are read and get 101, 102 and 103; with fewer
// cheques the last numbers stay unused. Since the new numbers replace DOCUMENTO in the work table,
// a list meant for ImprimeFrentes should be read before this runs, because ImprimeFrentes compares
// that field with the movement's present number.
std::string NumeraLote(double conta, int inicial, int final) {
    VerificaFaixa(inicial, final);
    std::string chaves;
    int numero = inicial;
    // Covers the whole numbering: an exception before Release leaves the batch with its former
    // numbers.
    db::TSavepoint numeracao(Banco());
    for (const TCheque& c : Lote(conta, final - inicial + 1)) {
        Executa("UPDATE WORK_CHEQUE SET DOCUMENTO = :documento WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
                {{"documento", Variant(std::to_string(numero++))}, {"movimento", Variant(c.Movimento)}});
        if (!chaves.empty()) chaves += ",";
        // The "0" format writes the key as a plain whole number, with no separator that could be
        // mistaken for the comma between keys.
        chaves += rtl::FormatFloat("0", c.Movimento);
    }
    numeracao.Release();
    return chaves;
}

// Clears the mark of the cheques whose keys NumeraLote returned. The rows stay in the work table,
// so AdicionaAoLote can mark them again, and an empty list changes nothing.
void RetiraDoLote(const std::string& chaves) {
    if (chaves.empty()) return;
    // Keys come from the batch table as whole numbers; each is bound.
    db::TSavepoint retirada(Banco());
    size_t inicio = 0;
    // Cuts the list at the commas. For "12,15" the first turn takes "12" and moves inicio to 3;
    // the second finds no comma, takes "15" and stops. An empty piece, as after a final comma, is
    // skipped.
    while (inicio <= chaves.size()) {
        const size_t fim = chaves.find(',', inicio);
        const std::string chave = chaves.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        if (!chave.empty())
            Executa("UPDATE WORK_CHEQUE SET IMPRIME = 0 WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
                    {{"movimento", Variant(rtl::StrToFloat(chave))}});
        if (fim == std::string::npos) break;
        inicio = fim + 1;
    }
    retirada.Release();
}

// Keeps two decimals and at least one digit before them, so 0.5 shows its leading zero.
// LinhasExtenso uses the length of this text to shorten its first line.
std::string FormataValor(double valor) { return rtl::FormatFloat("###,###,##0.00", valor); }

// Spreads the amount in words over the two lines of the front, closing unused room with asterisks.
// Seven characters without the value give a first line of "(", the words, 46 asterisks and ")",
// and a second of 54 asterisks in parentheses. With comValor the figures come first and take their
// length from the room for the words. The walk ends at character 110, and what lies beyond is not
// printed.
std::pair<std::string, std::string> LinhasExtenso(const std::string& palavras, bool comValor, double valor) {
    Caminhada w;
    w.W = Caracteres(palavras);
    std::string linha1, linha2;
    if (!comValor) {
        linha1 = "(";
        w.Anda(linha1, 55, 55);
        if (w.fechado) {
            // The position reached by the first line sets how many asterisks remain: p = 57 gives
            // 110 - 57 + 1 = 54. The max keeps the count from going below zero.
            linha2 = "(" + std::string(static_cast<size_t>(std::max(0, 110 - w.p + 1)), '*') + ")";
        } else {
            // The words did not close within the first line, so the second goes on at the
            // character after its 55.
            w.p = 56;
            w.Anda(linha2, 110, 110);
        }
    } else {
        const std::string formatado = FormataValor(valor);
        const int n = rtl::Length(formatado);
        linha1 = "(" + formatado + ")(";
        // For a value of 8 characters the first line has room for 52 - 8 = 44 characters of the
        // words.
        w.Anda(linha1, 52 - n, 52 - n);
        if (w.fechado) {
            linha2 = "(" + std::string(static_cast<size_t>(std::max(0, 110 - n - w.p + 1)), '*') + ")";
        } else {
            // The character after the first line's last one; with a value of 8 characters the
            // second line starts at 45.
            w.p = 53 - n;
            // The two limits differ here: words may run on to position 110, but the asterisks stop
            // at 107 - n, which is 99 for a value of 8 characters.
            w.Anda(linha2, 110, 107 - n);
        }
    }
    return {linha1, linha2};
}

// Fills the payee up to 55 characters with asterisks so that nothing can be added after it; 20
// characters get 35. A payee of 55 or more is returned whole, which also keeps the count from
// going negative.
std::string NominalCheque(const std::string& nominal) {
    const int n = rtl::Length(nominal);
    return n >= 55 ? nominal : nominal + std::string(static_cast<size_t>(55 - n), '*');
}

// The front and the copy both take their words from here, so the two texts of one cheque agree.
std::string ExtensoMaiusculo(double valor) { return rtl::UpperCase(print::TExtenso().Texto(valor)); }

// Numbers and prints the fronts, and returns how many were printed: 0 for an empty list or when
// the printer setup is refused. The cheques must carry the DOCUMENTO their movements have at this
// moment. The first loop claims every number before the second prints anything, so a conflict on
// the last cheque stops the job with no paper used.
int ImprimeFrentes(print::TRDprint& rd, const TLeiauteCheque& l, const std::vector<TCheque>& cheques, int inicial,
                   const std::string& cidade) {
    if (cheques.empty()) return 0;
    db::TCustomConnection& banco = Banco();
    // The claim of the numbers and payees: one write transaction, taken
    // before the job so that a second workstation waits, committed only after
    // the job reached the port.
    db::TSavepoint claim(banco);
    int numero = inicial;
    for (const TCheque& c : cheques) {
        const std::string documento = std::to_string(numero++);
        // Looks for the number on another movement of the same account. A number still held by a
        // later cheque of this same list counts as used too.
        auto uso = Consulta("SELECT COUNT(*) QTDE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ESPECIE = 'CHE' "
                            "AND SEQUENCIAL_CONTA_CORRENTE = :conta AND DOCUMENTO = :documento "
                            "AND SEQUENCIAL_MOVIMENTO <> :movimento");
        uso->ParamByName("conta").SetValue(Variant(c.Conta));
        uso->ParamByName("documento").SetValue(Variant(documento));
        uso->ParamByName("movimento").SetValue(Variant(c.Movimento));
        uso->Open();
        if (Inteiro(*uso, "QTDE") > 0)
            throw EChequeLote("O cheque número " + documento + " já existe nesta conta ! Nenhum cheque foi numerado.");
        // The work table holds the payee's first 40 characters: an unchanged
        // one leaves the movement's whole payee as it was.
        const int64_t linhas = Executa(
            "UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = :documento, "
            "NOMINAL = CASE WHEN SUBSTR(NOMINAL, 1, 40) = :nominal THEN NOMINAL ELSE :nominal END "
            "WHERE SEQUENCIAL_MOVIMENTO = :movimento AND DOCUMENTO = :anterior",
            {{"documento", Variant(documento)},
             {"nominal", Variant(c.Nominal)},
             {"movimento", Variant(c.Movimento)},
             {"anterior", Variant(c.Documento)}});
        // The update matches the movement by its former number, so no row changes if another
        // workstation numbered or removed it after the list was read. The exception leaves the
        // claim unreleased and undoes the numbers already given.
        if (linhas != 1)
            throw EChequeLote("O cheque de " + c.Nominal + " (" + FormataValor(c.Valor) +
                              ") foi alterado em outra estação ! Nenhum cheque foi numerado.");
    }

    rd.TamanhoQteLPP = l.Oitavos ? print::Oito : print::Seis;
    // The page is as wide as all the cheques that stand side by side: width 80 and 2 cheques give
    // 160 columns.
    rd.TamanhoQteColunas = l.Largura * l.Quantidade;
    rd.TamanhoQteLinhas = l.Linhas;
    rd.Abrir();
    if (!rd.Setup()) return 0;  // the claim is undone with the job not sent
    int k = 0;
    bool quebra = false;
    for (const TCheque& c : cheques) {
        // Asked again for every cheque because the setting belongs to the company of the movement,
        // and one batch may mix companies.
        auto parametros = Consulta("SELECT NVL(P.IMPRIMIR_VALOR_EXTENSO, 0) IMPRIMIR_VALOR_EXTENSO "
                                   "FROM KORVA_FIN.PARAMETROS P JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                                   "ON M.CODIGO_EMPRESA = P.CODIGO_EMPRESA WHERE M.SEQUENCIAL_MOVIMENTO = :movimento");
        parametros->ParamByName("movimento").SetValue(Variant(c.Movimento));
        parametros->Open();
        // A company without a parameter row prints the words without the figures.
        const bool comValor = !parametros->IsEmpty() && Inteiro(*parametros, "IMPRIMIR_VALOR_EXTENSO") == 1;
        // Moves every column to the place of this cheque across the page; with width 80 the second
        // cheque (k = 1) starts 80 columns to the right.
        const int d = l.Largura * k;
        // The new page waits until there is another cheque for it, so a batch that fills its last
        // page exactly does not feed an empty one.
        if (quebra) rd.Novapagina();
        rd.Imp(l.LinhaValor, l.ColunaValor + d, "(" + FormataValor(c.Valor) + ")");
        const auto [e1, e2] = LinhasExtenso(ExtensoMaiusculo(c.Valor), comValor, c.Valor);
        rd.Imp(l.LinhaExtenso1, l.ColunaExtenso1 + d, e1);
        rd.Imp(l.LinhaExtenso2, l.ColunaExtenso2 + d, e2);
        rd.Imp(l.LinhaNominal, l.ColunaNominal + d, NominalCheque(c.Nominal));
        int ano = 0, mes = 0, dia = 0;
        rtl::DecodeDate(c.Data, ano, mes, dia);
        rd.Imp(l.LinhaData, l.ColunaData + d, cidade + ", " + rtl::FormatDateTime("dd", c.Data) + "    " + NomeMes(mes));
        rd.Imp(l.LinhaAno, l.ColunaAno + d, rtl::FormatDateTime("yyyy", c.Data));
        ++k;
        quebra = k == l.Quantidade;
        if (quebra) k = 0;
    }
    rd.Fechar();
    // Released after Fechar on purpose: an error while the job is closed still undoes the numbers.
    claim.Release();
    return static_cast<int>(cheques.size());
}

// Prints on the backs the titles the cheques pay, from the positions of the first line of words in
// the bank's layout. It changes nothing in the database, so it can be repeated freely.
void ImprimeVersos(print::TRDprint& rd, const TLeiauteCheque& l, const std::vector<TCheque>& cheques) {
    rd.TamanhoQteColunas = l.Largura * l.Quantidade;
    rd.TamanhoQteLinhas = l.Linhas;
    rd.Abrir();
    if (!rd.Setup()) return;
    int i = 0;
    bool quebra = false;
    for (const TCheque& c : cheques) {
        const std::string texto = TextoVerso(c.Movimento);
        if (texto.empty()) continue;
        if (quebra) rd.Novapagina();
        quebra = false;
        const int coluna = i * l.Largura + 5;
        rd.Imp(l.LinhaExtenso1, coluna, "Este cheque destina-se ao pagamento de: ");
        // The caption takes 40 places, so the first 20 characters of the list start one place
        // after it.
        rd.Imp(l.LinhaExtenso1, coluna + 41, rtl::Copy(texto, 1, 20));
        // The rest follows in up to five lines of 60 characters, so 320 characters of the list are
        // printed at most. A list of 150 characters puts 1 to 20 beside the caption and 21 to 80,
        // 81 to 140 and 141 to 150 on three lines below.
        for (int parte = 0; parte < 5 && rtl::Length(texto) > 20 + parte * 60; ++parte)
            rd.Imp(l.LinhaExtenso1 + 1 + parte, coluna, rtl::Copy(texto, 21 + parte * 60, 60));
        if (i + 1 == l.Quantidade) {
            i = 0;
            // As on the fronts, the page changes only when another back is to be printed.
            quebra = true;
        } else {
            ++i;
        }
    }
    rd.Fechar();
}

// Builds the text of the cheque copies for continuous forms of 34 lines with up to 14 titles each.
// Blank lines fill every page to the same length, because a single line too many or too few would
// shift all the copies after it. A cheque with more titles continues on further pages under the
// same copy number: 16 titles give pages "/1" and "/2".
std::string TextoCopias(const std::vector<TCheque>& cheques, int banco, const std::string& agencia,
                        int primeiraCopia) {
    std::string saida;
    auto linha = [&saida](const std::string& texto) { saida += texto + kCrLf; };
    auto vazias = [&linha](int n) {
        for (int i = 0; i < n; ++i) linha("");
    };
    // Starts one below because the number goes up only after the test for empty cheques, so a
    // skipped cheque leaves no gap in the numbering.
    int copia = primeiraCopia - 1;
    for (const TCheque& c : cheques) {
        const std::vector<LinhaCopia> titulos = LinhasCopia(c.Movimento, banco);
        if (titulos.empty()) continue;
        ++copia;
        int pagina = 1;
        // The heading data is the same in all rows of a movement. The number shown comes from the
        // movement, while the value comes from the list received.
        const LinhaCopia& m = titulos.front();
        const std::string linhaBanco = Espacos(12) + rtl::Copy(m.nomeBanco, 1, 40);
        const std::string linhaAgencia = Espacos(12) + agencia + Espacos(44) + rtl::FormatDateTime("dd/mm/yyyy", m.data);
        const std::string linhaNominal = Espacos(29) + rtl::Copy(m.nominal, 1, 45);
        const std::string linhaIgual = Espacos(5) + std::string(69, '=');
        linha(Espacos(46) + "Copia: " + std::to_string(copia) + "/" + std::to_string(pagina));
        linha(linhaBanco);
        linha(linhaAgencia);
        vazias(2);
        linha(Espacos(8) + Direita(m.documento, 10) + Espacos(30) + rtl::FormatFloat("#,###,##0.00", c.Valor));
        vazias(1);
        const std::string extenso = ExtensoMaiusculo(c.Valor);
        linha(Espacos(7) + rtl::Copy(extenso, 1, 65));
        linha(Espacos(7) + rtl::Copy(extenso, 66, 100));
        vazias(1);
        linha(linhaNominal);
        linha(linhaIgual);
        // Must match the number of lines written above; a line added to or removed from the
        // heading has to change this count as well.
        int cabecalho = 12;  // lines above the titles of this page
        int naPagina = 0;
        for (size_t t = 0; t < titulos.size(); ++t) {
            // Tested before a title is written, so exactly 14 titles do not open an empty
            // continuation. A first page then closes with 12 heading lines, 14 titles, 4 blanks,
            // the notice and 3 blanks, which make 34.
            if (naPagina == 14) {
                // Every page is 34 lines on the continuous form: the gap under
                // the titles takes up what the taller continuation header used.
                vazias(30 - cabecalho - 14);
                linha(Espacos(7) + "CONTINUA NA PROXIMA COPIA");
                vazias(3);
                ++pagina;
                linha(Espacos(7) + "CONTINUACAO DA COPIA ANTERIOR" + Espacos(9) + "Copia: " + std::to_string(copia) +
                      "/" + std::to_string(pagina));
                linha(linhaBanco);
                linha(linhaAgencia);
                vazias(8);
                linha(linhaNominal);
                linha(linhaIgual);
                // The continuation heading is one line taller, so its page has one blank line less
                // before the notice.
                cabecalho = 13;
                naPagina = 0;
            }
            const LinhaCopia& x = titulos[t];
            linha(Espacos(3) + Direita(x.especie, 5) + " " + Direita(x.numero, 8) + " " + x.razao + " " +
                  Direita(rtl::FormatFloat("#,###,##0.00", x.valor), 12));
            ++naPagina;
        }
        // Fills the last page: with 2 titles on a continuation, 34 - 13 - 2 = 19 blank lines
        // follow.
        vazias(34 - cabecalho - naPagina);
    }
    return saida;
}

// Sends the copies to the configured port, or to LPT1 when none is set. The text becomes code page
// 1252, where one character is one byte, so accented letters do not push the columns to the right.
void EnviaCopias(const std::string& texto) {
    std::string porta = devices::PortaPRN();
    if (porta.empty()) porta = "LPT1";
    devices::EnviaParaPorta(porta, rtl::ToCp1252(texto));
}

// Makes the receipts of the given movements of one account. The titles of a movement are grouped,
// and a group becomes one receipt with summed amounts; a movement that pays no titles gets a
// single receipt from its own data. A movement whose titles are all filtered out by the first
// query gets none, since the second requires that it has no title payment.
std::vector<TRecibo> RecibosCheques(double conta, const std::vector<double>& movimentos) {
    const rtl::Variant obrigatorio = ValorConfiguracao("obrigatorio_banco_pagar");
    // With the setting at 1 the titles without a bank are left out; a null or another value keeps
    // them.
    const int bancoObrigatorio = !obrigatorio.IsNull() && obrigatorio.AsFloat() == 1 ? 1 : 0;
    // May be null; both queries then fall back on the company of the account.
    const rtl::Variant empresa = EmpresaAtual();
    auto titulos = Consulta(
        "SELECT M.ESPECIE, M.DOCUMENTO, M.DATA_MOVIMENTO, M.VALOR, CA1.DESCRICAO DA1, CA2.DESCRICAO DA2, "
        "CD1.DESCRICAO DD1, CD2.DESCRICAO DD2, P.VALOR_BRUTO, P.ACRESCIMO1, P.ACRESCIMO2, P.DESCONTO1, P.DESCONTO2, "
        "P.VALOR_LIQUIDO, KORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR) RAZAO_SOCIAL, "
        "TRIM(F.ENDERECO || ' ' || F.NUMERO) ENDERECO, F.UF, F.CIDADE, F.CGC, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, "
        "E.CIDADE CIDADE_EMPRESA, KORVA_FIN.F_TITULOS_PAGOS_CHEQUE(M.SEQUENCIAL_MOVIMENTO) RELACAO_TITULOS, "
        "B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO "
        "FROM KORVA_FIN.MOVIMENTO_BANCARIO M "
        "JOIN KORVA_FIN.PAGAMENTO_TITULO P ON P.SEQUENCIAL_MOVIMENTO = M.SEQUENCIAL_MOVIMENTO "
        "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
        "JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA "
        "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
        "JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
        "LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
        "LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
        "LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P.CONTA_ACRESCIMO1 "
        "LEFT JOIN KORVA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P.CONTA_ACRESCIMO2 "
        "LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P.CONTA_DESCONTO1 "
        "LEFT JOIN KORVA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P.CONTA_DESCONTO2 "
        "WHERE M.SEQUENCIAL_MOVIMENTO = :movimento AND M.SEQUENCIAL_CONTA_CORRENTE = :conta "
        "AND T.CODIGO_EMPRESA = NVL(:empresa, C.CODIGO_EMPRESA) "
        "AND ((NVL(ET.CODIGO_ESPECIE, ' ') <> 'REC' AND NVL(T.ORIGEM, ' ') <> 'F') OR T.ORIGEM = 'F') "
        "AND (:banco_obrigatorio = 0 OR T.CODIGO_BANCO IS NOT NULL) "
        "ORDER BY P.SEQUENCIAL_PAGAMENTO_TITULO");
    auto semTitulos = Consulta(
        "SELECT M.ESPECIE, M.DOCUMENTO, M.DATA_MOVIMENTO, M.VALOR, M.NOMINAL, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, "
        "E.CIDADE CIDADE_EMPRESA, KORVA_FIN.F_TITULOS_PAGOS_CHEQUE(M.SEQUENCIAL_MOVIMENTO) RELACAO_TITULOS, "
        "B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO "
        "FROM KORVA_FIN.MOVIMENTO_BANCARIO M "
        "JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE "
        "JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
        "LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NVL(:empresa, C.CODIGO_EMPRESA) "
        "WHERE M.SEQUENCIAL_MOVIMENTO = :movimento AND M.SEQUENCIAL_CONTA_CORRENTE = :conta "
        "AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_MOVIMENTO = M.SEQUENCIAL_MOVIMENTO "
        "AND P.SEQUENCIAL_TITULO_PAGAR > 0)");
    auto data = [](const db::TDataSet& d) {
        return d.FieldByName("DATA_MOVIMENTO").IsNull() ? 0.0 : d.FieldByName("DATA_MOVIMENTO").AsDateTime();
    };
    std::vector<TRecibo> recibos;
    for (double movimento : movimentos) {
        // The two queries are built once and reused for every movement, so each is closed before
        // its new values are bound.
        titulos->Close();
        titulos->ParamByName("movimento").SetValue(Variant(movimento));
        titulos->ParamByName("conta").SetValue(Variant(conta));
        titulos->ParamByName("empresa").SetValue(empresa);
        titulos->ParamByName("banco_obrigatorio").SetValue(Variant(bancoObrigatorio));
        titulos->Open();
        // Titles alike in accounts, description, supplier and company make one receipt.
        std::map<std::vector<std::string>, size_t> grupos;
        for (titulos->First(); !titulos->Eof(); titulos->Next()) {
            const db::TQuery& t = *titulos;
            const std::vector<std::string> chave = {Texto(t, "DA1"), Texto(t, "DA2"), Texto(t, "DD1"), Texto(t, "DD2"),
                                                    Texto(t, "RAZAO_SOCIAL"), Texto(t, "ENDERECO"), Texto(t, "UF"),
                                                    Texto(t, "CIDADE"), Texto(t, "CGC"),
                                                    Texto(t, "RAZAO_SOCIAL_EMPRESA"), Texto(t, "CIDADE_EMPRESA")};
            // Stores the place the new receipt will take in the list, which is its present size.
            // For a key already known the stored place stays and novo is false. A place is kept
            // rather than a reference because the list may move its items as it grows.
            auto [it, novo] = grupos.try_emplace(chave, recibos.size());
            if (novo) {
                TRecibo r;
                r.Movimento = movimento;
                r.Especie = Texto(t, "ESPECIE");
                r.Documento = Texto(t, "DOCUMENTO");
                r.Data = data(t);
                r.DescricaoAcrescimo1 = chave[0];
                r.DescricaoAcrescimo2 = chave[1];
                r.DescricaoDesconto1 = chave[2];
                r.DescricaoDesconto2 = chave[3];
                r.RazaoSocial = chave[4];
                r.Endereco = chave[5];
                r.UF = chave[6];
                r.Cidade = chave[7];
                r.CGC = chave[8];
                r.RazaoSocialEmpresa = chave[9];
                r.CidadeEmpresa = chave[10];
                // The value of the whole movement, not of the group. A movement split into two
                // receipts shows it in both, while ValorLiquido adds up just the titles of each.
                r.Liquido = Numero(t, "VALOR");
                r.RelacaoTitulos = Texto(t, "RELACAO_TITULOS");
                r.NomeBanco = Texto(t, "NOME_BANCO");
                recibos.push_back(std::move(r));
            }
            // Taken after the push_back above, which could have made an earlier reference invalid.
            TRecibo& r = recibos[it->second];
            // sums kept in cents, as every amount of the system
            auto soma = [](double& a, double b) { a = rtl::RoundTo(a + b, 2); };
            soma(r.ValorBruto, Numero(t, "VALOR_BRUTO"));
            soma(r.Acrescimo1, Numero(t, "ACRESCIMO1"));
            soma(r.Acrescimo2, Numero(t, "ACRESCIMO2"));
            soma(r.Desconto1, Numero(t, "DESCONTO1"));
            soma(r.Desconto2, Numero(t, "DESCONTO2"));
            soma(r.ValorLiquido, Numero(t, "VALOR_LIQUIDO"));
        }
        semTitulos->Close();
        semTitulos->ParamByName("movimento").SetValue(Variant(movimento));
        semTitulos->ParamByName("conta").SetValue(Variant(conta));
        semTitulos->ParamByName("empresa").SetValue(empresa);
        semTitulos->Open();
        if (!semTitulos->IsEmpty()) {
            const db::TQuery& m = *semTitulos;
            TRecibo r;
            r.Movimento = movimento;
            r.Especie = Texto(m, "ESPECIE");
            r.Documento = Texto(m, "DOCUMENTO");
            r.Data = data(m);
            // Without titles there are no additions or discounts to show, so the three amounts are
            // the movement's value.
            r.ValorBruto = r.ValorLiquido = r.Liquido = Numero(m, "VALOR");
            r.RazaoSocial = Texto(m, "NOMINAL");
            r.RazaoSocialEmpresa = Texto(m, "RAZAO_SOCIAL_EMPRESA");
            r.CidadeEmpresa = Texto(m, "CIDADE_EMPRESA");
            r.RelacaoTitulos = Texto(m, "RELACAO_TITULOS");
            r.NomeBanco = Texto(m, "NOME_BANCO");
            recibos.push_back(std::move(r));
        }
    }
    // Orders by cheque number, compared as text, and then by date. The stable sort keeps receipts
    // that tie in the order they were made, so the groups of one movement follow the order of its
    // payments.
    std::stable_sort(recibos.begin(), recibos.end(), [](const TRecibo& a, const TRecibo& b) {
        return std::tie(a.Documento, a.Data) < std::tie(b.Documento, b.Data);
    });
    return recibos;
}

std::string NomeMesRecibo(int mes) {
    // A month outside 1 to 12 gives an empty name instead of being passed on to NomeMes.
    if (mes < 1 || mes > 12) return {};
    return rtl::UpperCase(NomeMes(mes));
}

// Cuts day, month and year out of the formatted date by position: "05/03/2024" gives "05", "03"
// and "2024", and the month number becomes its name in capitals. The positions depend on the fixed
// two-digit day and month of the format.
std::string LocalDataRecibo(const std::string& cidade, rtl::TDateTime data) {
    const std::string texto = rtl::FormatDateTime("dd/mm/yyyy", data);
    return rtl::UpperCase(cidade) + ", " + texto.substr(0, 2) + " de " +
           NomeMesRecibo(static_cast<int>(rtl::StrToInt(texto.substr(3, 2)))) + " de " + texto.substr(6, 4);
}

}  // namespace chequelote
