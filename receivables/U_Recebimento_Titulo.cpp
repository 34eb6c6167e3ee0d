/*
 * Settles receivable titles and undoes settlements, in four ways: direct receipt, bank credit,
 * post-dated cheques, or conversion into new titles. Open titles are read with their charges,
 * turned into proposed lines and kept in WORK_RECEBIMENTO, which the credit, cheque and conversion
 * confirmations read back. A confirmation runs in one write transaction: it rechecks that the
 * titles are still open, inserts the receipts, then has the database package refresh each title.
 * Cancelling deletes the receipts first and refreshes afterwards. Amounts are added and compared
 * as whole cents, and refusals are raised as ERecebimento.
 */
#include "receivables/U_Recebimento_Titulo.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "common/routines/U_RotinasGlobais.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace {

using rtl::Variant;
using Parametros = std::vector<std::pair<std::string, Variant>>;

// Looks the connection up by name on each call and throws when it is not registered, so the
// callers can use the reference without testing it.
db::TDatabase& Banco() {
    db::TDatabase* banco = db::TDatabase::Find("Data_Base");
    if (!banco) throw rtl::EDatabaseError("Banco de dados \"Data_Base\" não encontrado");
    return *banco;
}

// Parameters are bound by name before Open, so a name in the list has to appear in the SQL text.
// The caller owns the returned query, already open, and the fields it reads live only as long as
// that pointer.
std::unique_ptr<db::TQuery> Consulta(const std::string& sql, const Parametros& parametros = {}) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    for (const auto& [nome, valor] : parametros) q->ParamByName(nome).SetValue(valor);
    q->Open();
    return q;
}

// Counterpart of Consulta for statements that return no rows: inserts, updates, deletes and the
// PL/SQL blocks that call the database packages. Inside InWriteTransaction it works on the same
// "Data_Base" database that Banco() supplies.
int64_t Executa(const std::string& sql, const Parametros& parametros = {}) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : parametros) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
    return q.RowsAffected();
}

// Brings a cent count back to a currency value once the integer arithmetic is done: 12345 becomes
// 123.45.
double Cents(int64_t c) { return static_cast<double>(c) / 100.0; }

// A title received meanwhile by another user stops the receipt before anything is written.
void VerificaTitulosAbertos(const std::vector<double>& titulos) {
    // Titles are checked one at a time and the first bad one throws, so the message names a single
    // title even when several are settled. The confirmations call this as the first step inside
    // their transaction, ahead of their inserts.
    for (double t : titulos) {
        auto q = Consulta("SELECT NUMERO_TITULO, DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = :titulo",
                          {{"titulo", Variant(t)}});
        // A missing title is tested before DATA_BAIXA is read, because an empty result has no row
        // to take the field from. Its message can show only the key, since there is no title
        // number to quote.
        if (q->IsEmpty())
            throw ERecebimento("Título receber " + rtl::FormatFloat("0", t) + " inexistente! Nada foi gravado.");
        if (!q->FieldByName("DATA_BAIXA").IsNull())
            throw ERecebimento("O título " + q->FieldByName("NUMERO_TITULO").AsString() +
                               " já foi liquidado por outro usuário! Nada foi gravado.");
    }
}

// Leaves the title's settlement state to the database package instead of writing DATA_BAIXA here.
// It has to run after the receipt rows were inserted or deleted, because the title follows the
// receipts that exist at that moment.
void AtualizaTitulo(double titulo) {
    Executa("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:titulo); END;", {{"titulo", Variant(titulo)}});
}

// Account 0 stands for "no account" in the parameters (NVL(..., 0)), while the receipt tables take
// NULL for it. Both forms end as NULL here, so a zero never reaches an account column.
Variant Conta(const Variant& v) { return v.IsNull() || v.AsFloat() == 0 ? Variant::Null() : v; }

std::vector<double> TitulosDasLinhas(const std::vector<TLinhaRecebimento>& linhas) {
    std::vector<double> t;
    for (const auto& l : linhas) t.push_back(l.Titulo);
    return t;
}

// Binds the thirteen values shared by the work table and the receipt tables. The names must match
// the placeholders in kValoresLinha; a caller whose table has more columns, such as an observation
// or a movement, appends its own pairs to the returned list.
Parametros ColunasLinha(const TLinhaRecebimento& l) {
    return {{"titulo", Variant(l.Titulo)},
            {"conta_acrescimo1", Conta(l.ContaAcrescimo1)},
            {"tipo", Variant(l.TipoBaixa)},
            {"bruto", Variant(l.Bruto)},
            {"liquido", Variant(l.Liquido)},
            {"acrescimo1", Variant(l.Acrescimo1)},
            {"acrescimo2", Variant(l.Acrescimo2)},
            {"desconto1", Variant(l.Desconto1)},
            {"desconto2", Variant(l.Desconto2)},
            {"data", Variant::FromDate(l.Data)},
            {"conta_acrescimo2", Conta(l.ContaAcrescimo2)},
            {"conta_desconto1", Conta(l.ContaDesconto1)},
            {"conta_desconto2", Conta(l.ContaDesconto2)}};
}

// Column list and placeholder list are paired by position: the third column, CODIGO_TIPO_BAIXA,
// takes the third placeholder, :tipo. A column added or moved here needs the same change in
// kValoresLinha and a matching name in ColunasLinha, or values land in the wrong columns. LeLinhas
// selects with this list too, but reads by field name.
constexpr const char* kColunasLinha =
    "SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, "
    "ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2";
constexpr const char* kValoresLinha =
    ":titulo, :conta_acrescimo1, :tipo, :bruto, :liquido, :acrescimo1, :acrescimo2, :desconto1, :desconto2, :data, "
    ":conta_acrescimo2, :conta_desconto1, :conta_desconto2";

}  // namespace

// Returns nullopt when the company has no parameter row, which the caller must tell apart from a
// row whose accounts are all 0. The left joins keep the row even when some of the four accounts
// are not configured; those come back as 0. The values are account numbers (CONTA), not the
// CODIGO_CONTA_CONTABIL keys stored in PARAMETROS.
std::optional<TParametrosRecebimento> LeParametrosRecebimento(int Empresa) {
    auto q = Consulta(
        "SELECT NVL(A1.CONTA, 0) CONTA_A1, NVL(A2.CONTA, 0) CONTA_A2, NVL(D1.CONTA, 0) CONTA_D1, NVL(D2.CONTA, 0) CONTA_D2,\n"
        "       P.REC_ACRESCIMO1_MULTA, P.REC_ACRESCIMO1_MORA, P.REC_ACRESCIMO2_MULTA, P.REC_ACRESCIMO2_MORA,\n"
        "       P.REC_DESCONTO1_DESCONTO_ATE, P.REC_DESCONTO1_ABATIMENTO, P.REC_DESCONTO2_DESCONTO_ATE,\n"
        "       P.REC_DESCONTO2_ABATIMENTO\n"
        "  FROM KORVA_FIN.PARAMETROS P\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL A1 ON A1.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL A2 ON A2.CODIGO_CONTA_CONTABIL = P.REC_ACRESCIMO2\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL D1 ON D1.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO1\n"
        "  LEFT JOIN KORVA_FIS.CONTA_CONTABIL D2 ON D2.CODIGO_CONTA_CONTABIL = P.REC_DESCONTO2\n"
        " WHERE P.CODIGO_EMPRESA = :empresa",
        {{"empresa", Variant(Empresa)}});
    if (q->IsEmpty()) return std::nullopt;
    // A flag counts as on only when the column holds exactly 1. Each flag says whether one kind of
    // charge (fine, interest, discount or rebate) goes into that addition or discount slot.
    const auto ligado = [&](const char* c) { return q->FieldByName(c).AsInteger() == 1; };
    TParametrosRecebimento p;
    p.ContaAcrescimo1 = q->FieldByName("CONTA_A1").AsFloat();
    p.ContaAcrescimo2 = q->FieldByName("CONTA_A2").AsFloat();
    p.ContaDesconto1 = q->FieldByName("CONTA_D1").AsFloat();
    p.ContaDesconto2 = q->FieldByName("CONTA_D2").AsFloat();
    p.Acrescimo1Multa = ligado("REC_ACRESCIMO1_MULTA");
    p.Acrescimo1Mora = ligado("REC_ACRESCIMO1_MORA");
    p.Acrescimo2Multa = ligado("REC_ACRESCIMO2_MULTA");
    p.Acrescimo2Mora = ligado("REC_ACRESCIMO2_MORA");
    p.Desconto1DescontoAte = ligado("REC_DESCONTO1_DESCONTO_ATE");
    p.Desconto1Abatimento = ligado("REC_DESCONTO1_ABATIMENTO");
    p.Desconto2DescontoAte = ligado("REC_DESCONTO2_DESCONTO_ATE");
    p.Desconto2Abatimento = ligado("REC_DESCONTO2_ABATIMENTO");
    return p;
}

// Values each title as of DataBase, with the package functions working out fine, interest,
// discount and updated value. The result keeps the order of Chaves but may be shorter, so match
// entries by Chave and not by index. Overdue days never go below zero: due on the 10th with a base
// date of the 15th gives 5, due on the 20th gives 0.
std::vector<TTituloAberto> LeTitulosAbertos(const std::vector<double>& Chaves, rtl::TDateTime DataBase) {
    std::vector<TTituloAberto> r;
    for (double chave : Chaves) {
        auto q = Consulta(
            "SELECT V.SEQUENCIAL_TITULO_RECEBER, V.VALOR_ABERTO, V.ABATIMENTO,\n"
            "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(V.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_MULTA,\n"
            "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(V.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_MORA,\n"
            "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_DESCONTO(V.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_DESCONTO,\n"
            "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(V.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_ATUALIZADO,\n"
            "       GREATEST(TRUNC(:data_base) - TRUNC(V.DATA_VENCIMENTO), 0) DIAS_ATRASO\n"
            "  FROM KORVA_FIN.V_TITULO_RECEBER_ABERTO V WHERE V.SEQUENCIAL_TITULO_RECEBER = :chave",
            {{"data_base", Variant::FromDate(DataBase)}, {"chave", Variant(chave)}});
        // A key absent from the open-title view is dropped without an error, so one title that is
        // no longer listed does not stop the others from loading.
        if (q->IsEmpty()) continue;
        // NULL amounts are read as 0.0, so a title without a fine or a rebate still goes through
        // the arithmetic in PropoeLinha.
        const auto valor = [&](const char* campo) { return q->FieldByName(campo).IsNull() ? 0.0 : q->FieldByName(campo).AsFloat(); };
        TTituloAberto t;
        t.Chave = chave;
        t.ValorAberto = valor("VALOR_ABERTO");
        t.ValorAtualizado = valor("VALOR_ATUALIZADO");
        t.ValorMulta = valor("VALOR_MULTA");
        t.ValorMora = valor("VALOR_MORA");
        t.ValorDesconto = valor("VALOR_DESCONTO");
        t.DiasAtraso = q->FieldByName("DIAS_ATRASO").AsInteger();
        t.Abatimento = valor("ABATIMENTO");
        r.push_back(t);
    }
    return r;
}

// Builds the line proposed for one title without touching the database. Title and company
// parameters are translated into the structures of the shared value rule, PropostaBaixa decides
// which slot each charge falls in, and its cents are turned back into amounts. The accounts put on
// the line are still account numbers; ContasParaCodigos replaces them later.
TLinhaRecebimento PropoeLinha(const TTituloAberto& T, const TParametrosRecebimento& P, rtl::TDateTime DataBase,
                              int TipoBaixa, bool DevolucaoIntegral) {
    TLinhaRecebimento l;
    l.Titulo = T.Chave;
    l.TipoBaixa = TipoBaixa;
    l.Data = rtl::DateOf(DataBase);
    // The early return comes after title, type and date are set, so a full return still yields a
    // line that can be stored and identified.
    if (DevolucaoIntegral) return l;  // zeros, no accounts
    l.ContaAcrescimo1 = Variant(P.ContaAcrescimo1);
    l.ContaAcrescimo2 = Variant(P.ContaAcrescimo2);
    l.ContaDesconto1 = Variant(P.ContaDesconto1);
    l.ContaDesconto2 = Variant(P.ContaDesconto2);
    // the receivable value rule places the charges, as the settlement does
    database::SaldoTituloReceber saldo;
    // The rule works in integer cents, which keeps sums exact where binary fractions would drift;
    // 10.10 goes in as 1010. The rebate travels separately, as an argument of PropostaBaixa.
    saldo.aberto = rtl::AmountToCents(T.ValorAberto);
    saldo.multa = rtl::AmountToCents(T.ValorMulta);
    saldo.mora = rtl::AmountToCents(T.ValorMora);
    saldo.desconto = rtl::AmountToCents(T.ValorDesconto);
    saldo.atualizado = rtl::AmountToCents(T.ValorAtualizado);
    saldo.diasAtraso = T.DiasAtraso;
    database::RegraPropostaBaixa regra;
    regra.acrescimo1Multa = P.Acrescimo1Multa;
    regra.acrescimo1Mora = P.Acrescimo1Mora;
    regra.acrescimo2Multa = P.Acrescimo2Multa;
    regra.acrescimo2Mora = P.Acrescimo2Mora;
    regra.desconto1DescontoAte = P.Desconto1DescontoAte;
    regra.desconto1Abatimento = P.Desconto1Abatimento;
    regra.desconto2DescontoAte = P.Desconto2DescontoAte;
    regra.desconto2Abatimento = P.Desconto2Abatimento;
    const database::PropostaBaixaValores v =
        database::PropostaBaixa(saldo, rtl::AmountToCents(T.Abatimento), regra);
    l.Bruto = database::CentavosParaValor(v.bruto);
    l.Acrescimo1 = database::CentavosParaValor(v.acrescimo1);
    l.Acrescimo2 = database::CentavosParaValor(v.acrescimo2);
    l.Desconto1 = database::CentavosParaValor(v.desconto1);
    l.Desconto2 = database::CentavosParaValor(v.desconto2);
    l.Liquido = database::CentavosParaValor(v.liquido);
    return l;
}

// Replaces the account numbers on the line with the CODIGO_CONTA_CONTABIL keys, in place. Run it
// once per line, after the amounts are final: a second run would look up a key as if it were an
// account number, and an amount filled in later would find its account already cleared.
void ContasParaCodigos(TLinhaRecebimento& Linha, int Local) {
    const auto codigo = [&](Variant& conta, double valor) {
        // An account is kept only beside a non-zero amount. With Acrescimo1 = 0 its account
        // becomes NULL even if the parameters name one, so the receipt does not point to an
        // account it books nothing on.
        if (conta.IsNull() || conta.AsFloat() == 0 || valor == 0) {
            conta = Variant::Null();
            return;
        }
        // The account may belong to the company itself or to a company that has it registered as a
        // branch in FILIAL, so a branch can use its parent's chart of accounts. Without a match
        // the account becomes NULL and the amount stays on the line.
        auto q = Consulta("SELECT CODIGO_CONTA_CONTABIL FROM KORVA_FIS.CONTA_CONTABIL WHERE CONTA = :conta AND "
                          "((CODIGO_EMPRESA = :local) OR CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KORVA_FIS.FILIAL "
                          "WHERE CODIGO_EMPRESA_FILIAL = :local2))",
                          {{"conta", conta}, {"local", Variant(Local)}, {"local2", Variant(Local)}});
        conta = q->IsEmpty() ? Variant::Null() : q->Fields()[0].Value();
    };
    codigo(Linha.ContaAcrescimo1, Linha.Acrescimo1);
    codigo(Linha.ContaAcrescimo2, Linha.Acrescimo2);
    codigo(Linha.ContaDesconto1, Linha.Desconto1);
    codigo(Linha.ContaDesconto2, Linha.Desconto2);
}

// Keeps net = gross + additions - discounts after an edit, recomputing the side the user did not
// type. Gross 100.00, additions 5.00 and 2.00, discount 3.00: the adjustment is 4.00 and the net
// 104.00. With PeloLiquido, a net of 104.00 gives back the gross of 100.00.
void AtualizaValor(TLinhaRecebimento& L, bool PeloLiquido) {
    const int64_t ajuste = rtl::AmountToCents(L.Acrescimo1) + rtl::AmountToCents(L.Acrescimo2) -
                           rtl::AmountToCents(L.Desconto1) - rtl::AmountToCents(L.Desconto2);
    if (PeloLiquido) L.Bruto = Cents(rtl::AmountToCents(L.Liquido) - ajuste);
    else L.Liquido = Cents(rtl::AmountToCents(L.Bruto) + ajuste);
}

// Gives the one-letter kind of a settlement type, or an empty string when the type does not exist,
// is not for receivables or is not permitted to the user. The three cases are not told apart;
// VerificaTipoBaixa takes the result as its Tipo.
std::string TipoDaBaixa(int TipoBaixa) {
    auto q = Consulta("SELECT TIPO FROM KORVA_FIN.TIPO_BAIXA WHERE CODIGO_TIPO_BAIXA = :tipo AND RECEBER = 1 "
                      "AND KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(CODIGO_TIPO_BAIXA) = 1",
                      {{"tipo", Variant(TipoBaixa)}});
    return q->IsEmpty() ? std::string() : rtl::Trim(q->Fields()[0].AsString());
}

// Expects the kind read by TipoDaBaixa for the same code. Code 0 is tested first because its kind
// would be empty as well and would end in the silent refusal instead of the message.
void VerificaTipoBaixa(int TipoBaixa, const std::string& Tipo) {
    if (TipoBaixa == 0) throw ERecebimento("Tipo de baixa inválida !");
    if (Tipo.empty()) throw ERecebimento("");  // not found, not receivable or not permitted: silent
    static const std::set<std::string> kTipos{"B", "C", "D", "F", "N", "V"};
    if (!kTipos.count(Tipo))
        throw ERecebimento("Tipo de baixa inválida !\rSó serão permitidas os tipos de baixa 'Cheque Pré-Datado', "
                           "'Banco', 'Cancelamento', 'Desconto Folha', 'Conversão' e 'A Vista'.");
}

// TIPO_BAIXA_ESPECIE_COBRANCA lists the forbidden pairs: a title is refused when a row joins its
// collection kind to this settlement type, and no row means it is allowed. All offending titles
// are gathered into one message, such as "101, 205!".
void VerificaEspecieCobranca(int TipoBaixa, const std::vector<double>& Titulos) {
    // The keys go through list 1 of CLAUSULA_IN, apart from list 2 used by PesquisaTitulosAbertos.
    // Clearing it first keeps titles of an earlier check out of this one.
    LimpaClausulaIn(1);
    for (double t : Titulos) InsereClausulaIn(1, Variant(t));
    auto q = Consulta("SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER T\n"
                      "  JOIN KORVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
                      " WHERE E.CODIGO_TIPO_BAIXA = :tipo\n"
                      "   AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)\n"
                      " ORDER BY T.NUMERO_TITULO",
                      {{"tipo", Variant(TipoBaixa)}});
    std::string numeros;
    for (q->First(); !q->Eof(); q->Next())
        numeros += (numeros.empty() ? "" : ", ") + q->FieldByName("NUMERO_TITULO").AsString();
    if (!numeros.empty())
        throw ERecebimento("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): " +
                           numeros + "!");
}

// Collects the distinct client codes and refuses more than one. A title without a client counts as
// client 0, so mixing it with a title of client 12 gives two entries and is refused, while titles
// that all lack a client pass. Keys not found are ignored here; VerificaTitulosAbertos reports
// them at confirmation.
void VerificaMesmoCliente(const std::vector<double>& Titulos) {
    std::set<std::string> clientes;
    for (double t : Titulos) {
        auto q = Consulta("SELECT NVL(CODIGO_CLIENTE, 0) FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                          {{"t", Variant(t)}});
        if (!q->IsEmpty()) clientes.insert(q->Fields()[0].AsString());
    }
    if (clientes.size() > 1) throw ERecebimento("ATENÇÃO: Os titulos devem ser do mesmo cliente !");
}

// Suggests the document text for a bank credit: the title's own number when there is one line, a
// fixed word for two or more, and a dash for none.
std::string DocumentoCredito(const std::vector<TLinhaRecebimento>& Linhas) {
    if (Linhas.size() >= 2) return "DIVERSOS";
    if (Linhas.empty()) return "-";
    auto q = Consulta("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                      {{"t", Variant(Linhas[0].Titulo)}});
    return q->IsEmpty() ? std::string() : q->Fields()[0].AsString();
}

// Sums in cents so that the total equals the sum of the two-decimal amounts shown on the lines.
// The credit's movement value and the cheque comparison both rest on it.
double TotalLiquido(const std::vector<TLinhaRecebimento>& Linhas) {
    int64_t total = 0;
    for (const auto& l : Linhas) total += rtl::AmountToCents(l.Liquido);
    return Cents(total);
}

void LimpaLinhas() { Executa("DELETE FROM WORK_RECEBIMENTO"); }

// Deletes the title's row before inserting, so the work table holds at most one line per title and
// saving again replaces the earlier values.
void GravaLinha(const TLinhaRecebimento& Linha) {
    Parametros p = ColunasLinha(Linha);
    p.push_back({"observacao", Variant(Linha.Observacao)});
    Executa("DELETE FROM WORK_RECEBIMENTO WHERE SEQUENCIAL_TITULO_RECEBER = :titulo", {{"titulo", Variant(Linha.Titulo)}});
    // The two literal 1s fill the movement and cheque columns while no real number exists. They
    // must stay above zero, because LeLinhas skips rows where either column is not positive.
    Executa(std::string("INSERT INTO WORK_RECEBIMENTO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, ") +
                kColunasLinha + ", OBSERVACAO) VALUES (1, 1, " + kValoresLinha + ", :observacao)",
            p);
}

// Reads the stored lines in title key order, which ConfirmaCreditoBancario relies on when it takes
// the last one. Accounts are read as variants so that NULL survives the round trip and is not
// turned into 0.
std::vector<TLinhaRecebimento> LeLinhas() {
    auto q = Consulta(std::string("SELECT ") + kColunasLinha +
                      ", OBSERVACAO FROM WORK_RECEBIMENTO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO > 0 AND "
                      "SEQUENCIAL_CHEQUE_PRE > 0 AND SEQUENCIAL_TITULO_RECEBER > 0 ORDER BY SEQUENCIAL_TITULO_RECEBER");
    std::vector<TLinhaRecebimento> r;
    for (q->First(); !q->Eof(); q->Next()) {
        TLinhaRecebimento l;
        l.Titulo = q->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
        l.TipoBaixa = q->FieldByName("CODIGO_TIPO_BAIXA").AsInteger();
        l.Bruto = q->FieldByName("VALOR_BRUTO").AsFloat();
        l.Liquido = q->FieldByName("VALOR_LIQUIDO").AsFloat();
        l.Acrescimo1 = q->FieldByName("ACRESCIMO1").AsFloat();
        l.Acrescimo2 = q->FieldByName("ACRESCIMO2").AsFloat();
        l.Desconto1 = q->FieldByName("DESCONTO1").AsFloat();
        l.Desconto2 = q->FieldByName("DESCONTO2").AsFloat();
        l.ContaAcrescimo1 = q->FieldByName("CONTA_ACRESCIMO1").Value();
        l.ContaAcrescimo2 = q->FieldByName("CONTA_ACRESCIMO2").Value();
        l.ContaDesconto1 = q->FieldByName("CONTA_DESCONTO1").Value();
        l.ContaDesconto2 = q->FieldByName("CONTA_DESCONTO2").Value();
        l.Data = q->FieldByName("DATA").AsFloat();
        l.Observacao = q->FieldByName("OBSERVACAO").AsString();
        r.push_back(l);
    }
    return r;
}

void ExcluiLinha(double Titulo) {
    Executa("DELETE FROM WORK_RECEBIMENTO WHERE SEQUENCIAL_TITULO_RECEBER = :titulo", {{"titulo", Variant(Titulo)}});
}

// Direct receipt of a single title, taken from the line passed in and not from WORK_RECEBIMENTO.
// Account fields are written as they stand, so they should already hold codes from
// ContasParaCodigos.
void GravaRecebimentoFatura(const TLinhaRecebimento& Linha) {
    db::InWriteTransaction(Banco(), [&] {
        VerificaTitulosAbertos({Linha.Titulo});
        Parametros p = ColunasLinha(Linha);
        p.push_back({"observacao", Variant(Linha.Observacao)});
        Executa(std::string("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, ") + kColunasLinha +
                    ", OBSERVACAO) VALUES (KORVA_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, " + kValoresLinha + ", :observacao)",
                p);
        AtualizaTitulo(Linha.Titulo);
    });
}

// Books one bank movement for the net total of the stored lines and one receipt per line pointing
// to it, and returns the movement's number. That number is the key CancelaRecebimento expects for
// a credit and RetiraTituloCredito for taking out one title.
double ConfirmaCreditoBancario(const TCreditoBancario& C) {
    if (C.ContaCorrente == 0 || C.Especie.empty() || C.Data == 0 || C.Historico == 0) throw ERecebimento("Falta Dados !");
    // The lines are read once, before the transaction, and the check, the total and the inserts
    // all use this same copy.
    const std::vector<TLinhaRecebimento> linhas = LeLinhas();
    if (linhas.empty()) throw ERecebimento("Dados inválidos ! Processo Cancelado.");
    double movimento = 0;
    db::InWriteTransaction(Banco(), [&] {
        VerificaTitulosAbertos(TitulosDasLinhas(linhas));
        // Only a sequential document must be unique, and only within the same account and kind:
        // number 55 may exist again in another account. Other documents, such as the "DIVERSOS" of
        // DocumentoCredito, may repeat.
        if (C.DocumentoSequencial) {
            auto usado = Consulta("SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_CONTA_CORRENTE = :conta "
                                  "AND DOCUMENTO = :documento AND ESPECIE = :especie",
                                  {{"conta", Variant(C.ContaCorrente)},
                                   {"documento", Variant(rtl::Trim(C.Documento))},
                                   {"especie", Variant(rtl::Trim(C.Especie))}});
            if (!usado->IsEmpty())
                throw ERecebimento(
                    "ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !");
        }
        // A number reserved by the caller is kept only for a sequential document: with Movimento =
        // 812 the movement is 812, with 0 a new one is drawn from the sequence. Otherwise the
        // sequence is used even if Movimento is filled in.
        movimento = C.DocumentoSequencial && C.Movimento > 0 ? C.Movimento
                                                             : ProximoSequencial("KORVA_FIN.SQ_MOVIMENTO_BANCARIO");
        // The movement takes a single company, that of the last line, which is the title with the
        // highest key because of the order in LeLinhas.
        auto empresa = Consulta("SELECT CODIGO_EMPRESA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                                {{"t", Variant(linhas.back().Titulo)}});
        Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
                "CODIGO_HISTORICO, ESPECIE, DOCUMENTO, ORIGEM, VALOR, CODIGO_EMPRESA) VALUES (:movimento, :conta, :data, "
                ":historico, :especie, :documento, 'R', :valor, :empresa)",
                {{"movimento", Variant(movimento)},
                 {"conta", Variant(C.ContaCorrente)},
                 {"data", Variant::FromDate(rtl::DateOf(C.Data))},
                 {"historico", Variant(C.Historico)},
                 {"especie", Variant(rtl::Trim(C.Especie))},
                 {"documento", Variant(C.Documento)},
                 {"valor", Variant(TotalLiquido(linhas))},
                 {"empresa", empresa->IsEmpty() ? Variant::Null() : empresa->Fields()[0].Value()}});
        Executa("UPDATE WORK_RECEBIMENTO SET SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento, DATA = :data",
                {{"movimento", Variant(movimento)}, {"data", Variant::FromDate(rtl::DateOf(C.Data))}});
        // The loop copies each line because its date is replaced: the receipts carry the date of
        // the credit, not the one proposed per title. The lines in memory were read before the
        // work table was updated, so they still hold the old date.
        for (TLinhaRecebimento l : linhas) {
            l.Data = rtl::DateOf(C.Data);
            Parametros p = ColunasLinha(l);
            p.push_back({"movimento", Variant(movimento)});
            Executa(std::string("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, ") + kColunasLinha +
                        ", SEQUENCIAL_MOVIMENTO_BANCARIO) VALUES (KORVA_FIN.SQ_RECEBIMENTO_TITULO.NEXTVAL, " +
                        kValoresLinha + ", :movimento)",
                    p);
            AtualizaTitulo(l.Titulo);
        }
    });
    return movimento;
}

// Settles the stored lines with a group of cheques whose total must equal the net total to the
// cent. The comparison comes before the transaction, so a difference writes nothing. A cheque key
// that is not found adds nothing to the sum.
void ConfirmaCheques(const std::vector<double>& Cheques) {
    const std::vector<TLinhaRecebimento> linhas = LeLinhas();
    int64_t cheques = 0;
    for (double c : Cheques) {
        auto q = Consulta("SELECT VALOR FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :c", {{"c", Variant(c)}});
        if (!q->IsEmpty()) cheques += rtl::AmountToCents(q->Fields()[0].AsFloat());
    }
    // compared as the screen shows them, at two decimals
    if (rtl::AmountToCents(TotalLiquido(linhas)) != cheques)
        throw ERecebimento("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes !\nProcessamento "
                           "Cancelado.");
    db::InWriteTransaction(Banco(), [&] {
        VerificaTitulosAbertos(TitulosDasLinhas(linhas));
        for (const TLinhaRecebimento& l : linhas) {
            // The receipt's id is drawn beforehand, not inside the INSERT, because the link rows
            // below need the same value.
            const double id = ProximoSequencial("KORVA_FIN.SQ_RECEBIMENTO_TITULO_CHEQUE");
            Parametros p = ColunasLinha(l);
            p.push_back({"id", Variant(id)});
            Executa(std::string("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, ") +
                        kColunasLinha + ") VALUES (:id, " + kValoresLinha + ")",
                    p);
            // Each receipt is linked to each cheque, with no split of amounts between them: 2
            // titles paid with 3 cheques give 2 receipts and 6 links.
            for (double c : Cheques)
                Executa("INSERT INTO KORVA_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE, "
                        "ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_CHEQUE_PRE) VALUES "
                        "(KORVA_FIN.SQ_LINK_RECEBIMENTO_CHEQUE.NEXTVAL, :id, :cheque)",
                        {{"id", Variant(id)}, {"cheque", Variant(c)}});
            AtualizaTitulo(l.Titulo);
        }
    });
}

// Drops the cheques through the same package procedure that CancelaRecebimento uses for a cheque,
// all in one transaction.
void CancelaCheques(const std::vector<double>& Cheques) {
    db::InWriteTransaction(Banco(), [&] {
        for (double c : Cheques)
            Executa("BEGIN KORVA_FIN.PKG_CHEQUE_PRE.EXCLUIR(:cheque); END;", {{"cheque", Variant(c)}});
    });
}

double ValorNovoTitulo(const std::vector<TLinhaRecebimento>& Linhas, const std::vector<double>& ValoresNovos) {
    int64_t falta = 0;
    for (const auto& l : Linhas) falta += rtl::AmountToCents(l.Bruto);
    for (double v : ValoresNovos) falta -= rtl::AmountToCents(v);
    return falta > 0 ? Cents(falta) : 0;
}

// Works on a copy and reduces it to its gross: charges to zero, accounts to NULL, net equal to
// gross. A line of gross 100.00, addition 5.00 and net 105.00 becomes net 100.00, so net = gross +
// additions - discounts still holds.
TLinhaRecebimento LinhaDaConversao(TLinhaRecebimento Linha) {
    Linha.Acrescimo1 = Linha.Acrescimo2 = Linha.Desconto1 = Linha.Desconto2 = 0;
    Linha.ContaAcrescimo1 = Linha.ContaAcrescimo2 = Linha.ContaDesconto1 = Linha.ContaDesconto2 = Variant::Null();
    Linha.Liquido = Linha.Bruto;
    return Linha;
}

// Exchanges the stored source titles for new ones and returns the conversion's number. The new
// titles are only linked by key, not inserted here, so they must exist already. ValoresNovos
// serves only the comparison with the source gross, made in cents before the transaction starts;
// charges take no part in it.
double ConfirmaConversao(const std::vector<double>& NovosTitulos, const std::vector<double>& ValoresNovos,
                         double Cliente) {
    const std::vector<TLinhaRecebimento> linhas = LeLinhas();
    if (linhas.empty() && NovosTitulos.empty()) throw ERecebimento("Dados inválidos ! Processo Cancelado.");
    int64_t novos = 0, total = 0;
    for (double v : ValoresNovos) novos += rtl::AmountToCents(v);
    for (const auto& l : linhas) total += rtl::AmountToCents(l.Bruto);
    if (novos != total)
        throw ERecebimento("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !\nProcessamento "
                           "Cancelado.");
    double conversao = 0;
    db::InWriteTransaction(Banco(), [&] {
        VerificaTitulosAbertos(TitulosDasLinhas(linhas));
        conversao = ProximoSequencial("KORVA_FIN.SQ_CONVERSAO_RECEBER");
        // The header goes in first because the items below carry its number. Its date is that of
        // the first line, or today when there are no source lines.
        Executa("INSERT INTO KORVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE, USUARIO) "
                "VALUES (:conversao, :data, :cliente, USER)",
                {{"conversao", Variant(conversao)},
                 {"data", Variant::FromDate(rtl::DateOf(linhas.empty() ? rtl::Date() : linhas.front().Data))},
                 {"cliente", Variant(Cliente)}});
        // Source and new titles share the item table and differ by the column filled:
        // SEQUENCIAL_TITULO_ORIGEM with the settlement type, or SEQUENCIAL_TITULO_DESTINO alone.
        // CancelaRecebimento finds the source titles by testing the origin column for NULL.
        const std::string item =
            "INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, ";
        for (const TLinhaRecebimento& l : linhas) {
            Executa(item + "SEQUENCIAL_TITULO_ORIGEM, TIPO_BAIXA) VALUES (KORVA_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, "
                           ":conversao, :titulo, :tipo)",
                    {{"conversao", Variant(conversao)}, {"titulo", Variant(l.Titulo)}, {"tipo", Variant(l.TipoBaixa)}});
            // the source title is settled by a direct receipt of the conversion's type; the new
            // titles carry the gross only, so the receipt books no charge nobody pays
            Parametros p = ColunasLinha(LinhaDaConversao(l));
            Executa(std::string("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, ") +
                        kColunasLinha + ") VALUES (KORVA_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL, " + kValoresLinha + ")",
                    p);
            AtualizaTitulo(l.Titulo);
        }
        for (double t : NovosTitulos)
            Executa(item + "SEQUENCIAL_TITULO_DESTINO) VALUES (KORVA_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, "
                           ":conversao, :titulo)",
                    {{"conversao", Variant(conversao)}, {"titulo", Variant(t)}});
    });
    return conversao;
}

// For a conversion given up before it is confirmed: ConfirmaConversao has written nothing yet, so
// only the new titles have to be removed.
void CancelaConversao(const std::vector<double>& NovosTitulos) {
    db::InWriteTransaction(Banco(), [&] {
        for (double t : NovosTitulos)
            Executa("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t", {{"t", Variant(t)}});
    });
}

// Reads the right to cancel from the employee record of the database user, ignoring case in the
// name. A user without an employee record gets 0, which ExigePermissao refuses.
int PermiteCancelar() {
    auto q = Consulta("SELECT NVL(CANCELAR_LIQUIDACAO, 0) FROM KORVA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(USER)");
    return q->IsEmpty() ? 0 : q->Fields()[0].AsInteger();
}

namespace {

// Takes the value from the caller instead of querying it, and accepts only 1. Both cancelling
// functions call it before opening their transaction.
void ExigePermissao(int PermiteCancelar) {
    if (PermiteCancelar != 1) throw ERecebimento("Usuário sem permissão para cancelar liquidações!");
}

// The SQL must use :chave and return the title key as its first column. The keys are copied out,
// so the list stays usable after the rows it came from are deleted.
std::vector<double> Titulos(const std::string& sql, double chave) {
    auto q = Consulta(sql, {{"chave", Variant(chave)}});
    std::vector<double> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back(q->Fields()[0].AsFloat());
    return r;
}

}  // namespace

// Chave means something different per kind: the direct receipt's key, the bank movement, the
// cheque or the conversion. In the kinds that touch receipts here, the titles are listed before
// the deletes, since the deleted rows are what names them, and refreshed at the end, when the
// receipts are gone.
void CancelaRecebimento(TTipoRecebimento Tipo, double Chave, int PermiteCancelar) {
    ExigePermissao(PermiteCancelar);
    db::InWriteTransaction(Banco(), [&] {
        std::vector<double> titulos;
        switch (Tipo) {
            case TTipoRecebimento::Fatura:
                titulos = Titulos("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.RECEBIMENTO_FATURA "
                                  "WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :chave",
                                  Chave);
                Executa("DELETE FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :chave",
                        {{"chave", Variant(Chave)}});
                break;
            case TTipoRecebimento::Credito:
                titulos = Titulos("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.RECEBIMENTO_TITULO "
                                  "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :chave",
                                  Chave);
                Executa("DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :chave",
                        {{"chave", Variant(Chave)}});
                // Cancelling a credit undoes it for all its titles: the receipts go first, then
                // the movement they refer to. RetiraTituloCredito is the way to take out a single
                // title.
                Executa("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :chave",
                        {{"chave", Variant(Chave)}});
                break;
            case TTipoRecebimento::Cheque:
                // The package procedure does the whole removal, so the title list stays empty and
                // the refresh loop below has nothing to do for this kind.
                Executa("BEGIN KORVA_FIN.PKG_CHEQUE_PRE.EXCLUIR(:chave); END;", {{"chave", Variant(Chave)}});
                break;
            case TTipoRecebimento::Conversao:
                // the kind-V receipts of the source titles go with the conversion
                titulos = Titulos("SELECT SEQUENCIAL_TITULO_ORIGEM FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER "
                                  "WHERE SEQUENCIAL_CONVERSAO = :chave AND SEQUENCIAL_TITULO_ORIGEM IS NOT NULL",
                                  Chave);
                for (double t : titulos)
                    Executa("DELETE FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = :t AND "
                            "CODIGO_TIPO_BAIXA IN (SELECT CODIGO_TIPO_BAIXA FROM KORVA_FIN.TIPO_BAIXA WHERE TIPO = 'V')",
                            {{"t", Variant(t)}});
                // The items are deleted only after the source titles were read from them, and
                // before the header whose number they carry.
                Executa("DELETE FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :chave",
                        {{"chave", Variant(Chave)}});
                Executa("DELETE FROM KORVA_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :chave",
                        {{"chave", Variant(Chave)}});
                break;
        }
        for (double t : titulos) AtualizaTitulo(t);
    });
}

// Takes one title out of a bank credit and keeps the movement equal to its remaining receipts.
// From receipts of 100.00, 50.00 and 30.00, removing the 50.00 sets the movement to 130.00;
// removing the last one deletes it.
void RetiraTituloCredito(double Movimento, double Titulo, int PermiteCancelar) {
    ExigePermissao(PermiteCancelar);
    db::InWriteTransaction(Banco(), [&] {
        Executa("DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO RT WHERE RT.SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento "
                "AND RT.SEQUENCIAL_TITULO_RECEBER = :titulo",
                {{"movimento", Variant(Movimento)}, {"titulo", Variant(Titulo)}});
        // the title follows its remaining receipts (a cheque receipt stays)
        AtualizaTitulo(Titulo);
        auto soma = Consulta("SELECT COUNT(*) CONTADOR, NVL(SUM(VALOR_LIQUIDO), 0) VALOR FROM KORVA_FIN.RECEBIMENTO_TITULO "
                             "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento",
                             {{"movimento", Variant(Movimento)}});
        // The row count decides, not the sum, because remaining receipts may add up to zero, as a
        // full return does, and their movement must then stay.
        if (soma->FieldByName("CONTADOR").AsInteger() <= 0)
            Executa("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                    {{"movimento", Variant(Movimento)}});
        else
            Executa("UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET VALOR = :valor WHERE SEQUENCIAL_MOVIMENTO = :movimento",
                    {{"valor", Variant(soma->FieldByName("VALOR").AsFloat())}, {"movimento", Variant(Movimento)}});
    });
}

// Finds the single title the user typed or scanned and returns its key, or throws a message that
// fits the criterion. Company 0 accepts any company, but the local company must always match,
// unlike in PesquisaTitulosAbertos, where 0 opens that filter too.
double AchaTitulo(const TPesquisaTitulos& P, const std::string& Valor) {
    std::string condicao, mensagem;
    Variant valor(rtl::Trim(Valor));
    switch (P.Criterio) {
        case TCriterio::Chave:
            condicao = "SEQUENCIAL_TITULO_RECEBER = :valor AND DATA_BAIXA IS NULL";
            valor = Variant(std::stod(rtl::Trim(Valor)));
            mensagem = "Título receber inexistente nesta empresa ou já liquidado !";
            break;
        case TCriterio::NumeroTitulo:
            condicao = "NUMERO_TITULO = :valor AND DATA_BAIXA IS NULL";
            mensagem = "Título receber inexistente nesta empresa ou já liquidado!";
            break;
        case TCriterio::CodigoBarras:
            // The bar code search does not test DATA_BAIXA, so it can return a title already
            // settled; its message therefore speaks only of a missing title.
            condicao = "NUMERO_TITULO_BANCO = :valor";
            mensagem = "Título receber inexistente nesta empresa!";
            break;
        default: throw ERecebimento("Critério sem título a inserir");
    }
    auto q = Consulta("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER WHERE " + condicao +
                          " AND (CODIGO_EMPRESA = :empresa OR :empresa2 = 0) AND CODIGO_EMPRESA_LOCAL = :local",
                      {{"valor", valor},
                       {"empresa", Variant(P.Empresa)},
                       {"empresa2", Variant(P.Empresa)},
                       {"local", Variant(P.Local)}});
    if (q->IsEmpty()) throw ERecebimento(mensagem);
    return q->Fields()[0].AsFloat();
}

// Builds the search from a fixed part, with company and permission filters, plus one condition per
// criterion, and returns keys ordered by due date and then by key. User values are bound as
// parameters; only fixed text is joined to the SQL, so each added placeholder needs its pair in p.
std::vector<double> PesquisaTitulosAbertos(const TPesquisaTitulos& P) {
    std::string sql =
        "SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.V_TITULO_RECEBER_ABERTO\n"
        " WHERE (CODIGO_EMPRESA = :EMPRESA OR :EMPRESA2 = 0) AND (CODIGO_EMPRESA_LOCAL = :LOCAL OR :LOCAL2 = 0)\n"
        "   AND KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n";
    Parametros p{{"EMPRESA", Variant(P.Empresa)},
                 {"EMPRESA2", Variant(P.Empresa)},
                 {"LOCAL", Variant(P.Local)},
                 {"LOCAL2", Variant(P.Local)}};
    switch (P.Criterio) {
        // These three criteria differ only in how AchaTitulo found each title; by now they are all
        // a list of keys. An empty list leaves list 2 empty and the search returns nothing.
        case TCriterio::Chave:
        case TCriterio::NumeroTitulo:
        case TCriterio::CodigoBarras:
            // the gathered keys travel in the key list, never pasted into the text
            LimpaClausulaIn(2);
            for (double c : P.Chaves) InsereClausulaIn(2, Variant(c));
            sql += "AND SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2)\n";
            break;
        case TCriterio::Periodo:
            // Equal dates are accepted and search a single day, since BETWEEN includes both ends.
            if (P.Final < P.Inicial) throw ERecebimento("Data Inicial não pode ser maior que Data Final !");
            sql += " AND (DATA_VENCIMENTO BETWEEN :INICIAL AND :FINAL) \n";
            p.push_back({"INICIAL", Variant::FromDate(P.Inicial)});
            p.push_back({"FINAL", Variant::FromDate(P.Final)});
            break;
        case TCriterio::Cliente:
        case TCriterio::Representante:
            // With no client or representative chosen the result is empty and no query runs,
            // instead of a search for code 0.
            if (P.Codigo == 0) return {};
            sql += P.Criterio == TCriterio::Cliente ? "AND CODIGO_CLIENTE = :codigo " : "AND CODIGO_REPRESENTANTE = :codigo ";
            // The month is compared as two digits, so Mes must be formatted alike: 3 becomes '03'
            // and matches March of any year, while 0 becomes '00' and turns the filter off.
            sql += "AND (:MES = '00' OR TO_CHAR(DATA_VENCIMENTO, 'MM') = :MES2) ";
            p.push_back({"codigo", Variant(P.Codigo)});
            p.push_back({"MES", Variant(rtl::FormatFloat("00", P.Mes))});
            p.push_back({"MES2", Variant(rtl::FormatFloat("00", P.Mes))});
            break;
    }
    sql += " ORDER BY DATA_VENCIMENTO, SEQUENCIAL_TITULO_RECEBER";
    auto q = Consulta(sql, p);
    std::vector<double> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back(q->Fields()[0].AsFloat());
    return r;
}
