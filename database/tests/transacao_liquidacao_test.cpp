// The settlement transaction on the database side: the provisional
// transaction and its proposed lines, the settlement-type lines, the
// validation, the run that writes the receipts, and the discard; the value
// functions of a cheque and the currency rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "database/testing/VariosProcessos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;

// Days are all in March 2026, so a test can give due, issue and settlement dates as bare day
// numbers from 1 to 31 and compare them directly.
Variant Dia(int d) { return Variant::FromDate(EncodeDate(2026, 3, d)); }

class TransacaoLiquidacaoTest : public ::testing::Test {
  protected:
    // The order matters: Sql, One and Titulo all work through c_, so the connection is opened
    // first. Abre is virtual and is called here, not in a constructor, so a derived fixture can
    // decide where the copy of the model database lives while sharing the same titles.
    void SetUp() override {
        db::OpenOptions o;
        o.copyOf = testes::BancoModelo(true, "KORVA");
        c_ = Abre(o);
        // The account is looked up, not fixed, so the tests depend on company 1 having an account
        // and not on its number. MIN over no rows yields NULL, which would then be bound as the
        // account.
        conta_ = One(
            "SELECT MIN(SEQUENCIAL_CONTA_CORRENTE) FROM KORVA_FIN.CONTA_CORRENTE WHERE CODIGO_EMPRESA = 1");
        // 600,00 and 400,00 due at the end of the month; 1.000,00 due 10/03 with fine 2 and 0,33 a day
        Titulo(39001, "39001", 600, 31, 0, 0);
        // Together with 39001 this makes a round 1.000,00 that falls due on day 31, after the
        // usual settlement day 15, so neither title carries fine or interest in the proposals.
        Titulo(39002, "39002", 400, 31, 0, 0);
        Titulo(39003, "39003", 1000, 10, 2, 0.33);
        // The switches that route fine, interest and discounts into slots start at zero, so a test
        // sees just what it turns on. Accounts 1 and 2 are given to the two increase slots, which
        // is why later checks expect CONTA_ACRESCIMO1 = 1 and CONTA_ACRESCIMO2 = 2. Approval of
        // cancellations starts off.
        Sql("UPDATE KORVA_FIN.PARAMETROS SET REC_ACRESCIMO1_MULTA = 0, REC_ACRESCIMO1_MORA = 0, "
            "REC_ACRESCIMO2_MULTA = 0, "
            "REC_ACRESCIMO2_MORA = 0, REC_DESCONTO1_DESCONTO_ATE = 0, REC_DESCONTO1_ABATIMENTO = 0, "
            "REC_DESCONTO2_DESCONTO_ATE = 0, REC_DESCONTO2_ABATIMENTO = 0, REC_ACRESCIMO1 = 1, "
            "REC_ACRESCIMO2 = 2, "
            "APROVACAO_LIQ_CANCEL_RECEBER = 0 WHERE CODIGO_EMPRESA = 1");
    }
    void Sql(const std::string& sql, const std::vector<Variant>& params = {}) { c_->Execute(sql, params); }
    // Returns the first column of the first row. A query without rows and a row holding NULL both
    // come back as Null, so a caller that must tell them apart has to count rows with Conta.
    // Parameters bind by position from zero, in the order their names appear in the statement.
    Variant One(const std::string& sql, const std::vector<Variant>& params = {}) {
        auto st = c_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    // NULL or a missing row becomes -1, which the tests use as a marker for "no value": an empty
    // account column or a day without movements compares equal to -1. This works as long as the
    // amounts under test are not themselves -1.
    double Num(const std::string& sql, const std::vector<Variant>& params = {}) {
        const Variant v = One(sql, params);
        return v.IsNull() ? -1 : v.AsFloat();
    }
    // Every title made here belongs to client 4 and company 1, is in currency 1 and was issued on
    // day 1; vencimento is a day of March. The client matters to the offset test, whose payables
    // use supplier code 4, and to the conversion test, which looks for client 4 on the new titles.
    void Titulo(int chave, const char* numero, double valor, int vencimento, double multa, double mora) {
        Sql("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, MULTA, "
            "MORA_DIARIA) "
            "VALUES (:k, 1, 1, :n, 4, 1, :e, :v, :valor, :multa, :mora)",
            {Variant(chave), Variant(numero), Dia(1), Dia(vencimento), Variant(valor), Variant(multa),
             Variant(mora)});
    }
    // A provisional transaction for the titles on the day.
    void Gera(int id, std::vector<int> titulos, int dia) {
        // The titles are handed over through a key table, not as arguments. The whole table is
        // emptied, not just key 2, so a list of payables stored under key 99 is lost too and must
        // be written after this call.
        Sql("DELETE FROM KORVA.CLAUSULA_IN");
        for (int t : titulos)
            Sql("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, :t)", {Variant(t)});
        // Builds the header and one proposed line for each open title of the list, at the given
        // base date.
        Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.GERA_TRANSACAO_LIQUIDACAO(:id, 1, 1, :d); END;",
            {Variant(id), Dia(dia)});
        // The procedure is given no bank account, so the header receives it in a separate update
        // afterwards.
        Sql("UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET SEQUENCIAL_CONTA_CORRENTE = :c WHERE "
            "ID_TRANSACAO_LIQUIDACAO = :id",
            {conta_, Variant(id)});
    }
    // Writes one settlement-type line, keyed by linha: a repeated key changes the existing line,
    // and a value of zero removes it with its details. The types used in these tests are 1 for a
    // bank credit, 2 for cheques, 3 for conversion into new titles, 4 for a cancellation, 6 for a
    // line run without details, and 64 for an offset against payables.
    void TipoBaixa(int linha, int id, int tipo, double valor, double troco = 0) {
        Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.GERA_TRANSACAO_TIPO_BAIXA(:l, :id, :tipo, :valor, "
            ":troco, NULL, "
            "NULL, NULL); END;",
            {Variant(linha), Variant(id), Variant(tipo), Variant(valor), Variant(troco)});
    }
    // Adds the detail a type 1 line needs, with the account that validation asks for. The amount
    // in indefinido is kept apart from valor and ends up as a separate unidentified credit when
    // the settlement runs.
    void Banco(int detalhe, int linha, double valor, double indefinido = 0) {
        Sql("INSERT INTO KORVA_FIN.TRANSACAO_RECEBIMENTO (ID_TRANSACAO_RECEBIMENTO, ID_TRANSACAO_TIPO_BAIXA, "
            "SEQUENCIAL_CONTA_CORRENTE, CODIGO_HISTORICO_BANCARIO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, "
            "VALOR, "
            "VALOR_CREDITO_INDEFINIDO) VALUES (:d, :l, :c, 11, 1, 'DOC', :v, :i)",
            {Variant(detalhe), Variant(linha), conta_, Variant(valor), Variant(indefinido)});
    }
    // Adds a cheque to a type 2 line. Bank, account and cheque number are the same on every call,
    // so two cheques on one line differ just in key and value; validation compares their sum with
    // the line.
    void Cheque(int detalhe, int linha, double valor) {
        Sql("INSERT INTO KORVA_FIN.TRANSACAO_RECEBIMENTO (ID_TRANSACAO_RECEBIMENTO, ID_TRANSACAO_TIPO_BAIXA, "
            "CODIGO_BANCO, "
            "CODIGO_AGENCIA, NUMERO_CONTA, NUMERO_CHEQUE, VALOR, DATA_VENCIMENTO, DATA_EMISSAO) "
            "VALUES (:d, :l, 341, '0001', '12345', '000123', :v, :venc, :emissao)",
            {Variant(detalhe), Variant(linha), Variant(valor), Dia(30), Dia(15)});
    }
    // A refusal reaches the test as an exception carrying the message, so callers wrap this in
    // Erro when they expect one. A plain call therefore also asserts that the draft is valid.
    void Valida(int id) {
        Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.VALIDA_TRANSACAO_LIQUIDACAO(:id); END;", {Variant(id)});
    }
    // Runs the draft with a NULL origin. The offset test has its own version that passes 'LTR'.
    void Liquida(int id) {
        Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.LIQUIDACAO_TITULOS(:id, 1, 1, NULL); END;",
            {Variant(id)});
    }
    // The origin decides how far the discard goes: with NULL a provisional draft disappears but an
    // executed settlement stays, while "LTP" also undoes an executed one.
    void Cancela(int id, const char* origem = nullptr) {
        Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.CANCELA_TRANSACAO_LIQUIDACAO(:id, :o); END;",
            {Variant(id), origem ? Variant(origem) : Variant::Null()});
    }
    // An empty result means nothing was thrown, so comparing with "" asserts success. Exceptions
    // that do not derive from rtl::Exception are not caught here and fail the test by themselves.
    std::string Erro(const std::function<void()>& f) {
        try {
            f();
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return "";
    }
    // Reads one column of a title's line in a transaction. The column name is joined into the text
    // because a bound parameter can stand for a value but not for a name. A missing line and a
    // NULL column both give -1, through Num.
    double Linha(int id, int titulo, const char* coluna) {
        return Num(std::string("SELECT ") + coluna +
                       " FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE "
                       "ID_TRANSACAO_LIQUIDACAO = :id AND SEQUENCIAL_TITULO_RECEBER = :t",
                   {Variant(id), Variant(titulo)});
    }
    // Both arguments go into the statement as they are, so tabela may also be a join with aliases
    // that condicao refers to. COUNT returns a row even when nothing matches, so the result is 0
    // there and not Null.
    int64_t Conta(const std::string& tabela, const std::string& condicao = "1 = 1") {
        return One("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicao).AsInt64();
    }
    // The default is a private in-memory copy of the model, which vanishes with the connection.
    // The file fixture overrides this because other processes cannot open a memory database.
    virtual std::unique_ptr<db::Connection> Abre(const db::OpenOptions& o) { return db::Connection::Open(":memory:", o); }
    std::unique_ptr<db::Connection> c_;
    // Shared by Gera, for the header, and Banco, for the detail, so the two name the same account.
    Variant conta_;
};

// The same titles in a database file that several workstations open at once.
class TransacaoLiquidacaoArquivoTest : public TransacaoLiquidacaoTest {
  protected:
    // The connection has to close before the files go, since SQLite may still hold or recreate its
    // side files. The empty suffix stands for the database itself; removing a side file that does
    // not exist is not an error.
    void TearDown() override {
        c_.reset();
        for (const char* fim : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(arquivo_ + fim);
    }
    // The process id in the name keeps test runs that go on at the same time off each other's
    // file.
    std::unique_ptr<db::Connection> Abre(const db::OpenOptions& modelo) override {
        arquivo_ = (std::filesystem::temp_directory_path() /
                    ("korva_liquidacao_" + std::to_string(::getpid()) + ".db"))
                       .string();
        // copy_file throws when the target exists, so a leftover from an earlier run with the same
        // process id is removed first.
        std::filesystem::remove(arquivo_);
        std::filesystem::copy_file(modelo.copyOf, arquivo_);
        // Fresh options without copyOf, so the connection works on the file itself and what it
        // commits can be seen by the other processes.
        db::OpenOptions o;
        o.user = "KORVA";
        return db::Connection::Open(arquivo_, o);
    }
    // Set by Abre, then read by the worker processes to open the same database and by TearDown to
    // delete it.
    std::string arquivo_;
};

// Title 39003 is five days late on day 15: the fine is 2% of 1.000,00 = 20,00 and the interest 5 x
// 0,33 = 1,65, together 21,65. The cases change which slot receives each part, never the net of
// 1.021,65. With no switch on, the whole difference falls into slot 1.
TEST_F(TransacaoLiquidacaoTest, GeneratedLinesAreTheProposalAtTheBaseDate) {
    struct Caso {
        const char* nome;
        const char* ligados;
        double a1, a2;
        bool conta1, conta2;
    } casos[] = {
        {"fine and interest in slot 1", "REC_ACRESCIMO1_MULTA = 1, REC_ACRESCIMO1_MORA = 1", 21.65, 0, true,
         false},
        {"fine in 1, interest in 2", "REC_ACRESCIMO1_MULTA = 1, REC_ACRESCIMO2_MORA = 1", 20.00, 1.65, true,
         true},
        {"nothing switched: the difference", "REC_ACRESCIMO1_MULTA = 0", 21.65, 0, true, false},
    };
    // Incremented before use, so the cases get drafts 101, 102 and 103; the header checks after
    // the loop read the first of them.
    int id = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this reset the switches of one case would leak into the next: the last case sets
        // just one switch to 0 and would otherwise inherit the fine in slot 1 and the interest in
        // slot 2 from the case before.
        Sql(
            std::string("UPDATE KORVA_FIN.PARAMETROS SET REC_ACRESCIMO1_MULTA = 0, REC_ACRESCIMO1_MORA = 0, "
                        "REC_ACRESCIMO2_MULTA = 0, REC_ACRESCIMO2_MORA = 0 WHERE CODIGO_EMPRESA = 1"));
        Sql(std::string("UPDATE KORVA_FIN.PARAMETROS SET ") + c.ligados + " WHERE CODIGO_EMPRESA = 1");
        Gera(++id, {39003}, 15);
        EXPECT_DOUBLE_EQ(Linha(id, 39003, "VALOR_BRUTO"), 1000);
        EXPECT_DOUBLE_EQ(Linha(id, 39003, "ACRESCIMO1"), c.a1);
        EXPECT_DOUBLE_EQ(Linha(id, 39003, "ACRESCIMO2"), c.a2);
        EXPECT_DOUBLE_EQ(Linha(id, 39003, "VALOR_LIQUIDO"), 1021.65);
        // An empty account reads as -1, so the comparison is false both for no account and for a
        // wrong one.
        EXPECT_EQ(Linha(id, 39003, "CONTA_ACRESCIMO1") == 1, c.conta1);
        EXPECT_EQ(Linha(id, 39003, "CONTA_ACRESCIMO2") == 2, c.conta2);
        EXPECT_DOUBLE_EQ(Linha(id, 39003, "CONTA_DESCONTO1"), -1);  // no amount, no account
    }
    EXPECT_EQ(One("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 101")
                  .AsString(),
              "P");
    // A date read through Num is its day number, which is what EncodeDate returns, so the two
    // compare as plain numbers.
    EXPECT_DOUBLE_EQ(
        Num("SELECT DATA_BAIXA FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 101"),
        EncodeDate(2026, 3, 15));
    EXPECT_DOUBLE_EQ(
        Num("SELECT CODIGO_INDICE FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 101"),
        1);
    // a settled title of the key list gets no line
    Gera(200, {39001, 39002}, 15);
    // The title is settled between two drafts with the same key list: draft 200 got two lines,
    // draft 201 gets one because 39002 is now closed.
    Sql("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = :d WHERE SEQUENCIAL_TITULO_RECEBER = 39002",
        {Dia(14)});
    Gera(201, {39001, 39002}, 15);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_TITULO_RECEBER", "ID_TRANSACAO_LIQUIDACAO = 200"), 2);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_TITULO_RECEBER", "ID_TRANSACAO_LIQUIDACAO = 201"), 1);
}

TEST_F(TransacaoLiquidacaoTest, CommonReceiptCurrencyConvertsTheLines) {
    // The wanted receipt currency of each title is left in this table before the draft is
    // generated. As the draft's titles agree on currency 2, the header takes it and the lines are
    // converted.
    Sql("INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (39001, 2)");
    Gera(300, {39001}, 15);
    EXPECT_DOUBLE_EQ(
        Num("SELECT CODIGO_INDICE FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 300"),
        2);
    EXPECT_DOUBLE_EQ(Linha(300, 39001, "VALOR_BRUTO"), 110.45);  // 600,00 / 5,4321
    // back into reais, then at a rate typed by the user
    Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.ATUALIZA_CONVERSAO_VALORES(300, 1, :d, 1); END;",
        {Dia(15)});
    // The value is expected to be exactly 600, although converting the rounded line back would
    // give 110,45 x 5,4321 = 599,98. Switching currencies must not build up rounding differences.
    EXPECT_DOUBLE_EQ(Linha(300, 39001, "VALOR_BRUTO"), 600);
    // The last argument is the rate typed by the user; at 1 the amount stays at 600.
    Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.ATUALIZA_CONVERSAO(300, 1, :d, 1); END;", {Dia(15)});
    EXPECT_DOUBLE_EQ(Linha(300, 39001, "VALOR_BRUTO"), 600);
    // settled in dollars, received in the title's reais: nothing left open by the rate
    Sql("UPDATE KORVA_FIN.TEMP_MOEDA_LIQUIDACAO SET MOEDA = 2 WHERE CHAVE = 39001");
    Sql("INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (39002, 2)");
    // 400,00 / 5,4321 = 73,636, rounded to 73,64 on the line.
    Gera(302, {39002}, 15);
    EXPECT_DOUBLE_EQ(Linha(302, 39002, "VALOR_BRUTO"), 73.64);
    // The type line is in the transaction's currency, so it has to carry 73,64 and not 400,00 to
    // match the title line.
    TipoBaixa(3021, 302, 6, 73.64);
    Liquida(302);
    // 73,64 x 5,4321 would be 400,02, yet the receipt must carry the title's own 400,00. The line
    // keeps its settled value in dollars, so the two tables hold the same payment in different
    // currencies.
    EXPECT_DOUBLE_EQ(
        Num("SELECT VALOR_BRUTO FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE ID_TRANSACAO_LIQUIDACAO = 302"), 400);
    EXPECT_DOUBLE_EQ(Linha(302, 39002, "VALOR_LIQUIDADO"), 73.64);
    EXPECT_FALSE(
        One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39002")
            .IsNull());
    // The table is rewritten so that the next draft finds just the two titles it is about, one
    // wanting currency 2 and one wanting currency 1.
    Sql("DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO");
    Sql("INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (39001, 2)");
    Sql("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, "
        "CODIGO_INDICE) "
        "VALUES (39009, 1, 10, 1)");
    // two currencies among the titles: the national one
    Sql("INSERT INTO KORVA_FIN.TEMP_MOEDA_LIQUIDACAO (CHAVE, MOEDA) VALUES (39009, 1)");
    Gera(301, {39001, 39009}, 15);
    EXPECT_DOUBLE_EQ(
        Num("SELECT CODIGO_INDICE FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 301"),
        1);
}

// 600,00 and 400,00 paid by a bank credit of 700,00 and a cheque of 300,00.
TEST_F(TransacaoLiquidacaoTest, TypesPayTheTitlesInOrder) {
    // The 700,00 credit covers all of 39001 and the first 100,00 of 39002; the cheque covers the
    // remaining 300,00. Bank shares are written to RECEBIMENTO_TITULO and cheque shares to
    // RECEBIMENTO_TITULO_CHEQUE, so the sums below are taken from different tables.
    Gera(400, {39001, 39002}, 15);
    TipoBaixa(401, 400, 1, 700);
    Banco(4011, 401, 700);
    TipoBaixa(402, 400, 2, 300);
    Cheque(4021, 402, 300);
    Valida(400);
    Liquida(400);
    EXPECT_DOUBLE_EQ(Num("SELECT SUM(VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE "
                         "SEQUENCIAL_TITULO_RECEBER = 39001"),
                     600);
    EXPECT_DOUBLE_EQ(Num("SELECT SUM(VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE "
                         "SEQUENCIAL_TITULO_RECEBER = 39002"),
                     100);
    EXPECT_DOUBLE_EQ(Num("SELECT SUM(VALOR_BRUTO) FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE "
                         "SEQUENCIAL_TITULO_RECEBER = 39002"),
                     300);
    // The credit is split into two receipts, 600 and 100, but both must point to a single bank
    // movement of 700, as the statement would show it.
    EXPECT_EQ(Conta("KORVA_FIN.MOVIMENTO_BANCARIO",
                    "SEQUENCIAL_MOVIMENTO IN (SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM "
                    "KORVA_FIN.RECEBIMENTO_TITULO WHERE ID_TRANSACAO_LIQUIDACAO = 400)"),
              1);
    EXPECT_DOUBLE_EQ(
        Num("SELECT MAX(M.VALOR) FROM KORVA_FIN.MOVIMENTO_BANCARIO M JOIN KORVA_FIN.RECEBIMENTO_TITULO R "
            "ON R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO WHERE R.ID_TRANSACAO_LIQUIDACAO = "
            "400"),
        700);
    EXPECT_DOUBLE_EQ(Num("SELECT VALOR FROM KORVA_FIN.CHEQUE_PRE WHERE ID_TRANSACAO_LIQUIDACAO = 400"), 300);
    // The cheque went to one title, so there is one link, even though the settlement has two
    // titles.
    EXPECT_EQ(Conta("KORVA_FIN.LINK_RECEBIMENTO_CHEQUE"), 1);
    for (int t : {39001, 39002}) {
        SCOPED_TRACE(t);
        EXPECT_DOUBLE_EQ(
            Num("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                {Variant(t)}),
            EncodeDate(2026, 3, 15));
        // For 39002 the settled value adds both sources: 100 from the bank and 300 from the
        // cheque.
        EXPECT_DOUBLE_EQ(Linha(400, t, "VALOR_LIQUIDADO"), t == 39001 ? 600 : 400);
    }
    // "E" marks an executed transaction; a draft stands at "P" until it runs.
    EXPECT_EQ(One("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 400")
                  .AsString(),
              "E");
}

// A conversion replaces the settled title by the new titles of its line.
TEST_F(TransacaoLiquidacaoTest, ConversionWritesTheNewTitles) {
    // 600,00 is replaced by two new titles of 350,00 and 250,00. The second is held back at first,
    // so the details fall 250,00 short of the type line and validation has to refuse it.
    Gera(800, {39001}, 15);
    TipoBaixa(801, 800, 3, 600);
    Sql("INSERT INTO KORVA_FIN.TRANSACAO_RECEBIMENTO (ID_TRANSACAO_RECEBIMENTO, ID_TRANSACAO_TIPO_BAIXA, "
        "NUMERO_TITULO, "
        "VALOR, DATA_VENCIMENTO, MULTA) VALUES (8011, 801, '39001-A', 350, :v, 2)",
        {Variant::FromDate(EncodeDate(2026, 4, 30))});
    EXPECT_NE(Erro([&] { Valida(800); }).find("Os detalhes do tipo de baixa 3"), std::string::npos);
    Sql("INSERT INTO KORVA_FIN.TRANSACAO_RECEBIMENTO (ID_TRANSACAO_RECEBIMENTO, ID_TRANSACAO_TIPO_BAIXA, "
        "NUMERO_TITULO, "
        "VALOR, DATA_VENCIMENTO) VALUES (8012, 801, '39001-B', 250, :v)",
        {Variant::FromDate(EncodeDate(2026, 5, 30))});
    Liquida(800);
    // The details give number, value, due date and, for one of them, a fine; client and company
    // are not among them and must come from the settled title. The new titles start open.
    EXPECT_EQ(Conta("KORVA_FIN.TITULO_RECEBER",
                    "NUMERO_TITULO LIKE '39001-%' AND CODIGO_CLIENTE = 4 AND CODIGO_EMPRESA = 1 "
                    "AND DATA_BAIXA IS NULL"),
              2);
    EXPECT_DOUBLE_EQ(Num("SELECT MULTA FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = '39001-A'"), 2);
    // A conversion brings in no money, so its receipt goes to RECEBIMENTO_FATURA and not to the
    // table of bank receipts.
    EXPECT_DOUBLE_EQ(
        Num("SELECT VALOR_BRUTO FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE ID_TRANSACAO_LIQUIDACAO = 800"), 600);
    EXPECT_FALSE(
        One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39001")
            .IsNull());
    // the payment side's undo takes the new titles away again
    Cancela(800, "LTP");
    // The pattern needs the hyphen, so it matches the two new titles and not the original 39001,
    // which must survive and be open again.
    EXPECT_EQ(Conta("KORVA_FIN.TITULO_RECEBER", "NUMERO_TITULO LIKE '39001-%'"), 0);
    EXPECT_TRUE(One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39001")
                    .IsNull());
}

// Each share is the title line scaled by its part of the net; an approved
// cancellation only waits for its approval.
TEST_F(TransacaoLiquidacaoTest, SharesScaleTheLineAndApprovalHoldsACancellation) {
    Gera(500, {39003}, 15);
    // The proposal of 21,65 is replaced by 20,00 to make the net 1.020,00, as a user editing the
    // line would. The title is then settled by this net, not by the 1.021,65 first proposed.
    Sql("UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET ACRESCIMO1 = 20, VALOR_LIQUIDO = 1020, "
        "CONTA_ACRESCIMO1 = 1 "
        "WHERE ID_TRANSACAO_LIQUIDACAO = 500");
    TipoBaixa(501, 500, 1, 700);
    Banco(5011, 501, 700);
    TipoBaixa(502, 500, 2, 320);
    Cheque(5021, 502, 320);
    Liquida(500);
    // The bank part is 700 / 1020 of the line: 20 x 700 / 1020 = 13,73 of increase and 1000 x 700
    // / 1020 = 686,27 of gross, together 700,00.
    EXPECT_DOUBLE_EQ(
        Num("SELECT ACRESCIMO1 FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE ID_TRANSACAO_LIQUIDACAO = 500"),
        13.73);
    EXPECT_DOUBLE_EQ(
        Num("SELECT VALOR_BRUTO FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE ID_TRANSACAO_LIQUIDACAO = 500"),
        686.27);
    EXPECT_DOUBLE_EQ(
        Num("SELECT CONTA_ACRESCIMO1 FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE ID_TRANSACAO_LIQUIDACAO = 500"),
        1);
    // The cheque takes the rest, 320 / 1020: 6,27 and 313,73. Added to the bank share these return
    // exactly 20,00 and 1.000,00, so rounding loses nothing.
    EXPECT_DOUBLE_EQ(
        Num("SELECT ACRESCIMO1 FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_TRANSACAO_LIQUIDACAO = 500"),
        6.27);
    EXPECT_DOUBLE_EQ(Num("SELECT VALOR_BRUTO FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE "
                         "ID_TRANSACAO_LIQUIDACAO = 500"),
                     313.73);
    EXPECT_FALSE(
        One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39003")
            .IsNull());

    // With the switch on, the run of a type 4 line writes a pending row to the workflow table.
    // Until it is approved the title must show nothing received and no settlement date, which the
    // three checks after it confirm.
    Sql("UPDATE KORVA_FIN.PARAMETROS SET APROVACAO_LIQ_CANCEL_RECEBER = 1 WHERE CODIGO_EMPRESA = 1");
    Gera(510, {39002}, 15);
    TipoBaixa(511, 510, 4, 400);
    Liquida(510);
    EXPECT_EQ(
        Conta("KORVA_GER.RECEBIMENTO_FATURA_WF", "SEQUENCIAL_TITULO_RECEBER = 39002 AND SITUACAO = 'P'"), 1);
    EXPECT_DOUBLE_EQ(Num("SELECT VALOR_BRUTO FROM KORVA_GER.RECEBIMENTO_FATURA_WF WHERE "
                         "SEQUENCIAL_TITULO_RECEBER = 39002"),
                     400);
    EXPECT_DOUBLE_EQ(
        Num("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_NOMINAL(39002, :d) FROM DUAL", {Dia(15)}), 0);
    EXPECT_TRUE(One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39002")
                    .IsNull());
    // without approval the cancellation is a receipt at once
    Sql("UPDATE KORVA_FIN.PARAMETROS SET APROVACAO_LIQ_CANCEL_RECEBER = 0 WHERE CODIGO_EMPRESA = 1");
    // A fresh title is used because 39002 still has its cancellation waiting for approval.
    Gera(520, {39001}, 15);
    TipoBaixa(521, 520, 4, 600);
    Liquida(520);
    EXPECT_DOUBLE_EQ(Num("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(39001) FROM DUAL"), 600);
}

TEST_F(TransacaoLiquidacaoTest, TypeLinesAndTheDiscard) {
    Gera(600, {39001}, 15);
    // A new line with no value must not be created at all.
    TipoBaixa(0, 600, 1, 0);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_TIPO_BAIXA", "ID_TRANSACAO_LIQUIDACAO = 600"), 0);
    TipoBaixa(601, 600, 2, 600);
    EXPECT_DOUBLE_EQ(
        Num("SELECT VALOR FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_TIPO_BAIXA = 601"), 600);
    // The same key again: the line is changed in place, from 600 to 550 with 10 of change, and not
    // added to.
    TipoBaixa(601, 600, 2, 550, 10);
    EXPECT_DOUBLE_EQ(
        Num("SELECT VALOR FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_TIPO_BAIXA = 601"), 550);
    EXPECT_DOUBLE_EQ(Num("SELECT VALOR_TROCO_CHEQUE FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE "
                         "ID_TRANSACAO_TIPO_BAIXA = 601"),
                     10);
    // 560 is the line's 550 plus its change of 10. The cheque is here so that the next call can
    // show that a line set to zero takes its details with it.
    Cheque(6011, 601, 560);
    TipoBaixa(601, 600, 2, 0);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_TIPO_BAIXA", "ID_TRANSACAO_LIQUIDACAO = 600"), 0);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_RECEBIMENTO", "ID_TRANSACAO_TIPO_BAIXA = 601"), 0);

    // Counted before the two calls, because the model database may hold transactions of its own.
    // Key 0 and an unknown key must do nothing and raise nothing.
    const int64_t transacoes = Conta("KORVA_FIN.TRANSACAO_LIQUIDACAO");
    Cancela(0);
    Cancela(99999);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_LIQUIDACAO"), transacoes);
    Cancela(600);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_LIQUIDACAO", "ID_TRANSACAO_LIQUIDACAO = 600"), 0);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_TITULO_RECEBER", "ID_TRANSACAO_LIQUIDACAO = 600"), 0);

    // an executed settlement stays unless the payment side undoes it
    Gera(610, {39001}, 15);
    // The title is paid in full by 600, and the further 50 on the bank detail belongs to no title.
    TipoBaixa(611, 610, 1, 600);
    Banco(6111, 611, 600, 50);
    Liquida(610);
    EXPECT_EQ(
        Conta("KORVA_FIN.CREDITO_INDEFINIDO", "ID_TRANSACAO_LIQUIDACAO = 610 AND VALOR = 50 AND TIPO = 'I'"),
        1);
    // No error is raised for an executed settlement; the call simply leaves it alone, so a caller
    // cannot tell from the call that nothing was discarded.
    Cancela(610);
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_LIQUIDACAO", "ID_TRANSACAO_LIQUIDACAO = 610"), 1);
    EXPECT_FALSE(
        One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39001")
            .IsNull());
    // With the origin the undo has to reach everything the run wrote: header, receipt,
    // unidentified credit and the title's settlement date.
    Cancela(610, "LTP");
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_LIQUIDACAO", "ID_TRANSACAO_LIQUIDACAO = 610"), 0);
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO", "ID_TRANSACAO_LIQUIDACAO = 610"), 0);
    EXPECT_EQ(Conta("KORVA_FIN.CREDITO_INDEFINIDO", "ID_TRANSACAO_LIQUIDACAO = 610"), 0);
    EXPECT_TRUE(One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 39001")
                    .IsNull());
}

TEST_F(TransacaoLiquidacaoTest, ValidationRefusesWhatCannotRun) {
    Gera(700, {39001, 39002}, 15);
    // Fixes the first line at 600, so the total of the titles depends on the second line alone.
    Sql("UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET VALOR_BRUTO = 600, VALOR_LIQUIDO = 600 "
        "WHERE ID_TRANSACAO_LIQUIDACAO = 700 AND SEQUENCIAL_TITULO_RECEBER = 39001");
    // Totals may differ by less than a cent. 600 + 400 against 999,99 is a whole cent apart and
    // refused; 600 + 400,001 against 1000 is 0,001 apart and accepted.
    struct Caso {
        const char* nome;
        double titulo2, tipo;
        const char* erro;
    } casos[] = {
        {"a cent short", 400, 999.99, "Total dos títulos difere do total dos tipos de baixa!"},
        {"under a cent apart", 400.001, 1000, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET VALOR_LIQUIDO = :v WHERE ID_TRANSACAO_LIQUIDACAO "
            "= 700 "
            "AND SEQUENCIAL_TITULO_RECEBER = 39002",
            {Variant(c.titulo2)});
        // Key 701 is used for each case, so the line is overwritten and the draft keeps a single
        // type line.
        TipoBaixa(701, 700, 6, c.tipo);
        const std::string erro = Erro([&] { Valida(700); });
        if (*c.erro)
            EXPECT_NE(erro.find(c.erro), std::string::npos) << erro;
        else
            EXPECT_EQ(erro, "");
    }
    // a bank line without its account, a cheque line whose cheques differ
    TipoBaixa(701, 700, 6, 0);
    // The line covers the full 1.000,00, so the check of the totals passes and the missing account
    // is what gets reported.
    TipoBaixa(702, 700, 1, 1000);
    EXPECT_NE(Erro([&] { Valida(700); }).find("O tipo de baixa 1 não tem a Conta Corrente do Recebimento Banco informada!"),
              std::string::npos);
    TipoBaixa(702, 700, 1, 0);
    // The cheques must add up to the line plus its change: 1000 + 20 = 1020. One cheque of 1000 is
    // refused; the second one of 20 completes the sum.
    TipoBaixa(703, 700, 2, 1000, 20);
    Cheque(7031, 703, 1000);
    EXPECT_NE(Erro([&] { Valida(700); }).find("Os detalhes do tipo de baixa 2"), std::string::npos);
    Cheque(7032, 703, 20);
    EXPECT_EQ(Erro([&] { Valida(700); }), "");
    TipoBaixa(703, 700, 2, 0);
    // No payables are chosen: Gera emptied the key table and nothing was written to it under key
    // 99.
    TipoBaixa(704, 700, 64, 1000);
    EXPECT_NE(Erro([&] { Valida(700); }).find("Não existe Titulos a Pagar selecionados, verifique!"),
              std::string::npos);

    // two drafts hold one title: the second is refused once the first ran, and writes nothing
    Gera(710, {39001}, 15);
    // Drafting does not reserve a title, so both drafts can be made while 39001 is open; the
    // conflict shows up when the second one runs.
    Gera(720, {39001}, 15);
    TipoBaixa(711, 710, 6, 600);
    TipoBaixa(721, 720, 6, 600);
    Liquida(710);
    // Taken after the first run and compared after the refused one, to show that the second left
    // no receipt behind.
    const int64_t recebimentos = Conta("KORVA_FIN.RECEBIMENTO_TITULO");
    EXPECT_NE(Erro([&] {
                  Liquida(720);
              }).find("O título 39001 já foi liquidado ou tem saldo menor que o valor bruto!"),
              std::string::npos);
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO"), recebimentos);
    EXPECT_EQ(One("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = 720")
                  .AsString(),
              "P");
    // A transaction that already ran is refused by validation as well, so it cannot be confirmed
    // twice.
    EXPECT_NE(Erro([&] { Valida(710); }).find("Transação de liquidação inexistente ou já efetuada!"),
              std::string::npos);
}

// A CD line is received from the client and paid to it as supplier: the
// receipt "LTR", a "LTP" payment per chosen payable, a link per pair.
TEST_F(TransacaoLiquidacaoTest, OffsetLinePaysTheChosenPayables) {
    Titulo(39004, "39004", 300, 31, 0, 0);
    // Supplier 4 has the same code as client 4 of the titles, which is what ties the two sides of
    // the offset together. The issue day is a parameter because payables are paid in issue order.
    const auto pagar = [&](int chave, double valor, int emissao) {
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
            "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (:k, 1, 4, :n, :e, :v, :valor)",
            {Variant(chave), Variant(std::to_string(chave)), Dia(emissao), Dia(31), Variant(valor)});
    };
    pagar(39501, 300, 1);
    pagar(39502, 120, 2);
    pagar(39503, 250, 3);
    // Replaces the choice stored under key 99 and leaves the title keys alone. It has to come
    // after Gera, which empties the table for every key.
    const auto escolhe = [&](std::vector<int> titulos) {
        Sql("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 99");
        for (int t : titulos) Sql("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (99, :t)", {Variant(t)});
    };
    const auto liquida = [&](int id) {
        Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.LIQUIDACAO_TITULOS(:id, 1, 1, 'LTR'); END;", {Variant(id)});
    };
    // Sums the payments that carry the payment origin. A payable without one gives a NULL sum and
    // so -1, not 0.
    const auto pago = [&](int t) {
        return Num("SELECT SUM(VALOR_LIQUIDO) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = :t "
                   "AND ORIGEM_LANCAMENTO = 'LTP'",
                   {Variant(t)});
    };
    // Table and key column are joined into the text, since names cannot be bound, so one helper
    // serves receivables and payables.
    const auto baixado = [&](const char* tabela, const char* chave, int t) {
        return !One(std::string("SELECT DATA_BAIXA FROM KORVA_FIN.") + tabela + " WHERE " + chave + " = :t",
                    {Variant(t)})
                    .IsNull();
    };

    // 300,00 over a payable of 300,00: both settled
    Gera(800, {39004}, 15);
    TipoBaixa(801, 800, 64, 300);
    escolhe({39501});
    liquida(800);
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_FATURA",
                    "SEQUENCIAL_TITULO_RECEBER = 39004 AND ORIGEM = 'LTR' AND VALOR_LIQUIDO = 300 AND "
                    "ID_TRANSACAO_LIQUIDACAO = 800"),
              1);
    EXPECT_DOUBLE_EQ(pago(39501), 300);
    EXPECT_TRUE(baixado("TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", 39004));
    EXPECT_TRUE(baixado("TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", 39501));
    // The link row must lead to both the receipt and the payment, so the joins also prove that its
    // two keys point at the right title and the right payable.
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_RECEBER_PAGAR R JOIN KORVA_FIN.RECEBIMENTO_FATURA F ON "
                    "F.SEQUENCIAL_RECEBIMENTO_FATURA = R.SEQUENCIAL_RECEBIMENTO_FATURA JOIN KORVA_FIN.PAGAMENTO_FATURA P "
                    "ON P.ID_PAGAMENTO_FATURA = R.ID_PAGAMENTO_FATURA",
                    "R.ID_TRANSACAO_LIQUIDACAO = 800 AND F.SEQUENCIAL_TITULO_RECEBER = 39004 AND "
                    "P.SEQUENCIAL_TITULO_PAGAR = 39501"),
              1);

    // payables that do not cover the line, or one settled meanwhile: refused, nothing written
    Gera(810, {39001}, 15);
    // An offset of 200 beside an ordinary receipt of 400 for the 600 title, so a refusal has to
    // hold back both lines and not just the offset.
    TipoBaixa(811, 810, 64, 200);
    TipoBaixa(812, 810, 6, 400);
    // The first choice offers 120,00 for 200,00. The second includes 39501, which settlement 800
    // has already paid in full. Neither attempt uses up the draft, so the same one is run
    // successfully afterwards.
    struct Caso {
        const char* nome;
        std::vector<int> titulos;
        const char* erro;
    } casos[] = {{"a payable of 120,00 for 200,00", {39502},
                  "O total dos títulos a pagar selecionados é menor que o valor da compensação!"},
                 {"the settled payable among them", {39502, 39501}, "O título 39501 já está liquidado!"}};
    const int64_t pagamentos = Conta("KORVA_FIN.PAGAMENTO_FATURA");
    // Both receipt tables are counted, because the offset line writes to one and the type 6 line
    // to the other.
    const int64_t recebimentos = Conta("KORVA_FIN.RECEBIMENTO_FATURA") + Conta("KORVA_FIN.RECEBIMENTO_TITULO");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escolhe(c.titulos);
        EXPECT_NE(Erro([&] { liquida(810); }).find(c.erro), std::string::npos);
        EXPECT_EQ(Conta("KORVA_FIN.PAGAMENTO_FATURA"), pagamentos);
        EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_FATURA") + Conta("KORVA_FIN.RECEBIMENTO_TITULO"), recebimentos);
    }
    // 200,00 over 120,00 and 250,00 in issue order: the first settled, the second paid in part
    escolhe({39503, 39502});
    // The payables were chosen with 39503 first, but 39502 was issued a day earlier: it takes 120,
    // and the remaining 200 - 120 = 80 go to 39503, which stays open with 170.
    liquida(810);
    EXPECT_DOUBLE_EQ(pago(39502), 120);
    EXPECT_DOUBLE_EQ(pago(39503), 80);
    EXPECT_TRUE(baixado("TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", 39502));
    EXPECT_FALSE(baixado("TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", 39503));
    EXPECT_TRUE(baixado("TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER", 39001));
    // One receivable was offset against two payables, so there are two links.
    EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_RECEBER_PAGAR", "ID_TRANSACAO_LIQUIDACAO = 810"), 2);
}

TEST_F(TransacaoLiquidacaoTest, ChequeValuesAndCurrencyRates) {
    // A cheque of 500,00 due on day 10 with interest of 1,00 a day, followed by a partial receipt
    // of 200,00 on day 12. The open value is 500 on day 11 and 300 from day 12 on, so a movement
    // counts on its own day.
    Sql("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, VALOR, VENCIMENTO, MORA_DIARIA) VALUES "
        "(3901, 500, :v, 1)",
        {Dia(10)});
    Sql("INSERT INTO KORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, "
        "DATA, VALOR_BRUTO, "
        "VALOR_LIQUIDO) VALUES (1, 3901, :d, 200, 200)",
        {Dia(12)});
    struct Caso {
        const char* sql;
        int dia;
        double esperado;
    } casos[] = {
        {"SELECT KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(3901, :d) FROM DUAL", 11, 500},
        {"SELECT KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(3901, :d) FROM DUAL", 12, 300},
        {"SELECT KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(3901, :d) FROM DUAL", 10, 500},
        {"SELECT KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(3901, :d) FROM DUAL", 15, 303},  // 5 days x 0,60
        {"SELECT KORVA_FIN.CONVERSAO_MOEDAS(1, 1, :d, 'R') FROM DUAL", 15, 1},
        {"SELECT KORVA_FIN.CONVERSAO_MOEDAS(2, 1, :d, 'R') FROM DUAL", 15, 5.4321},
    };
    // No interest is due on the due date itself. On day 15 the daily interest has shrunk with the
    // open part, 1,00 x 300 / 500 = 0,60, which makes 300 + 5 x 0,60 = 303.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sql) + " " + std::to_string(c.dia));
        EXPECT_NEAR(Num(c.sql, {Dia(c.dia)}), c.esperado, 1e-9);
    }
    // The opposite direction is the plain inverse, not rounded to the decimals of the rate, hence
    // the much tighter tolerance.
    EXPECT_NEAR(Num("SELECT KORVA_FIN.CONVERSAO_MOEDAS(1, 2, :d, 'R') FROM DUAL", {Dia(15)}), 1 / 5.4321,
                1e-12);
    // no euro rate recorded before March
    const Variant fevereiro = Variant::FromDate(EncodeDate(2026, 2, 1));
    // A missing rate has to raise an error, not fall back to 1 or NULL, which would convert
    // amounts wrongly without notice.
    EXPECT_NE(Erro([&] {
                  Num("SELECT KORVA_FIN.CONVERSAO_MOEDAS(3, 1, :d, 'R') FROM DUAL", {fevereiro});
              }).find("Não existe cotação da moeda 3"),
              std::string::npos);
}

// The texts the printed receipt and the editor's header read.
TEST_F(TransacaoLiquidacaoTest, TitleTextsOfATransaction) {
    // The project entry gives title 39005, which has no client, something to be described by.
    Sql("INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) "
        "VALUES (39900, 'OBRA DA PONTE', 1, 1)");
    Sql("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_EMPENHO, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) "
        "VALUES (39004, 1, 1, '39004-A', 5, NULL, 1, :e, :v, 50)",
        {Dia(2), Dia(31)});
    Sql("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_EMPENHO, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) "
        "VALUES (39005, 1, 1, '39005', NULL, 39900, 1, :e, :v, 70)",
        {Dia(3), Dia(31)});
    // 39001 was issued on day 1; moving 39002 to day 4 gives client 4 two different dates, so the
    // joined list shows both and their order.
    Sql("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_EMISSAO = :e WHERE SEQUENCIAL_TITULO_RECEBER = 39002", {Dia(4)});
    Gera(900, {39001, 39002, 39004, 39005}, 15);
    const std::string cliente4 = One("SELECT RAZAO_SOCIAL FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 4").AsString();
    const std::string cliente5 = One("SELECT RAZAO_SOCIAL FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 5").AsString();
    // An empty name would let the description checks pass without proving anything, so the test
    // stops here if the model has no name for client 4.
    ASSERT_FALSE(cliente4.empty());
    // a is the transaction or the title, b the client. A NULL client means the titles of all
    // clients, including the one without a client; a client or transaction with no match gives
    // NULL and not an empty text.
    struct Caso {
        const char* sql;
        Variant a, b;
        Variant esperado;
    } casos[] = {
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO(:t, :c) FROM DUAL", Variant(900),
         Variant(4), Variant("39001, 39002")},
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO(:t, :c) FROM DUAL", Variant(900),
         Variant(5), Variant("39004-A")},
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO(:t, :c) FROM DUAL", Variant(900),
         Variant::Null(), Variant("39001, 39002, 39004-A, 39005")},
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO(:t, :c) FROM DUAL", Variant(900),
         Variant(77), Variant::Null()},
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO(:t, :c) FROM DUAL", Variant(901),
         Variant(4), Variant::Null()},
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_DATA_TITULO(:t, :c) FROM DUAL", Variant(900),
         Variant(4), Variant("01/03/2026, 04/03/2026")},
        {"SELECT KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_DATA_TITULO(:t, :c) FROM DUAL", Variant(900),
         Variant(5), Variant("02/03/2026")},
        {"SELECT KORVA_FIN.DESCRICAO_TITULO_RECEBER(:t) FROM DUAL", Variant(39001), Variant(), Variant(cliente4)},
        {"SELECT KORVA_FIN.DESCRICAO_TITULO_RECEBER(:t) FROM DUAL", Variant(39004), Variant(), Variant(cliente5)},
        {"SELECT KORVA_FIN.DESCRICAO_TITULO_RECEBER(:t) FROM DUAL", Variant(39005), Variant(),
         Variant("OBRA DA PONTE")},
        {"SELECT KORVA_FIN.DESCRICAO_TITULO_RECEBER(:t) FROM DUAL", Variant(39999), Variant(), Variant::Null()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sql) + " " + c.a.AsString() + " " + (c.b.IsNull() ? "" : c.b.AsString()));
        // The description query has one parameter and the joined lists have two, so the presence
        // of ":c" in the text decides how many values are bound.
        const bool doisArgumentos = std::string(c.sql).find(":c") != std::string::npos;
        const Variant v = doisArgumentos ? One(c.sql, {c.a, c.b}) : One(c.sql, {c.a});
        // NULL is checked on its own, because as text it could look the same as an empty string.
        if (c.esperado.IsNull())
            EXPECT_TRUE(v.IsNull()) << v.AsString();
        else
            EXPECT_EQ(v.AsString(), c.esperado.AsString());
    }
}

// The header's balances: the movements of an account by day, reversed ones
// left out, and what stood before the settlement date.
TEST_F(TransacaoLiquidacaoTest, AccountBalanceByDayAndBefore) {
    // An account number used just by this test keeps movements of the model database out of the
    // sums.
    const Variant conta(39990);
    int movimento = 39990;
    // Movements are stamped at noon, so the balance must group them by day and not by exact time.
    // A reversed movement differs in its reversal date alone.
    const auto movimenta = [&](int dia, int especie, double valor, bool estornado = false) {
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
            "DATA_MOVIMENTO, VALOR, DATA_ESTORNO) VALUES (:m, :c, :e, :d, :v, :estorno)",
            {Variant(++movimento), conta, Variant(std::to_string(especie)),
             Variant::FromDate(EncodeDate(2026, 3, dia) + 0.5), Variant(valor),
             estornado ? Dia(dia) : Variant::Null()});
    };
    movimenta(2, 1, 1000.10);  // credit
    movimenta(2, 2, 200.05);   // debit
    // Neither this 999 nor the 77 of day 3 may appear in the balances below: day 2 keeps a credit
    // of 1.000,10 and day 3 a credit of 0.
    movimenta(2, 1, 999, true);
    movimenta(3, 3, 0.05);     // cheque issued: a debit
    movimenta(3, 4, 77);       // a statement line moves nothing
    movimenta(5, 1, 50);
    // The earlier balance leaves out the day asked for: 1.000,10 - 200,05 = 800,05 before day 3,
    // less 0,05 = 800 before days 4 and 5, plus 50 = 850 before day 6. A day without movements has
    // no row in SALDO_CONTA, which Num turns into -1, while a day with just one side shows 0 for
    // the other.
    struct Caso {
        int dia;
        double anterior, debito, credito;
    } casos[] = {
        {2, 0, 200.05, 1000.10},
        {3, 800.05, 0.05, 0},
        {4, 800, -1, -1},  // no movement that day
        {5, 800, 0, 50},
        {6, 850, -1, -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia);
        EXPECT_DOUBLE_EQ(Num("SELECT KORVA_FIN.SALDO_ANTERIOR(:c, :d) FROM DUAL", {conta, Dia(c.dia)}), c.anterior);
        EXPECT_DOUBLE_EQ(Num("SELECT VALOR_DEBITO FROM KORVA_FIN.SALDO_CONTA WHERE SEQUENCIAL_CONTA_CORRENTE = :c "
                             "AND DATA = :d",
                             {conta, Dia(c.dia)}),
                         c.debito);
        EXPECT_DOUBLE_EQ(Num("SELECT VALOR_CREDITO FROM KORVA_FIN.SALDO_CONTA WHERE SEQUENCIAL_CONTA_CORRENTE = :c "
                             "AND DATA = :d",
                             {conta, Dia(c.dia)}),
                         c.credito);
    }
    // the time of day of the date asked does not move the balance; no account: 0
    EXPECT_DOUBLE_EQ(Num("SELECT KORVA_FIN.SALDO_ANTERIOR(:c, :d) FROM DUAL",
                         {conta, Variant::FromDate(EncodeDate(2026, 3, 5) + 0.99)}),
                     800);
    EXPECT_DOUBLE_EQ(Num("SELECT KORVA_FIN.SALDO_ANTERIOR(NULL, :d) FROM DUAL", {Dia(5)}), 0);
}

// Several workstations confirm drafts that share their titles, each in one
// transaction as the confirmation runs it: every title is settled by one of
// them only, and the refused drafts stay provisional with nothing written.
TEST_F(TransacaoLiquidacaoArquivoTest, WorkstationsConfirmingDraftsOfOneTitleSettleItOnce) {
    // Four drafts are made for each of six titles, 24 in all, of which exactly six can succeed.
    constexpr int kProcessos = 4, kTitulos = 6;
    // The values run from 100 to 105, so a receipt booked to the wrong title would show in the
    // amounts.
    for (int t = 0; t < kTitulos; ++t) Titulo(39100 + t, ("391" + std::to_string(t)).c_str(), 100 + t, 31, 0, 0);
    for (int p = 0; p < kProcessos; ++p)
        for (int t = 0; t < kTitulos; ++t) {
            // The last digit of the key is the title and the one before it the workstation:
            // workstation 2 and title 3 give 9123. The check at the end depends on this, so
            // kTitulos must not exceed 10.
            const int id = 9100 + p * 10 + t;
            Gera(id, {39100 + t}, 15);
            TipoBaixa(id * 10 + 1, id, 6, 100 + t);
        }
    // All drafts are committed to the file before the processes start. Each worker uses the
    // connection it is handed, not the fixture's c_, and reports the drafts it confirmed as lines
    // of text.
    const std::vector<std::string> confirmadas =
        testes::EmVariosProcessos(arquivo_, kProcessos, [&](db::Connection& c, std::ostream& out) {
            // every workstation tries every draft, each in its own order
            std::vector<int> ids;
            for (int p = 0; p < kProcessos; ++p)
                for (int t = 0; t < kTitulos; ++t) ids.push_back(9100 + p * 10 + t);
            // Seeding with the process id gives the workers different orders, so they collide on
            // different titles at different moments.
            std::mt19937 ordem(static_cast<unsigned>(::getpid()));
            std::shuffle(ids.begin(), ids.end(), ordem);
            for (int id : ids) {
                // Validation and run share one transaction, so a title cannot be settled by
                // another workstation between the check and the writing without one of the two
                // failing.
                c.StartTransaction();
                try {
                    c.Execute("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.VALIDA_TRANSACAO_LIQUIDACAO(:id); END;",
                              {Variant(id)});
                    c.Execute("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.LIQUIDACAO_TITULOS(:id, 1, 1, NULL); END;",
                              {Variant(id)});
                    c.Commit();
                    // Written after the commit, so a draft whose commit fails is not reported as
                    // confirmed.
                    out << id << "\n";
                } catch (const rtl::EDatabaseError&) {
                    // Being refused is the normal outcome for most drafts here. The rollback ends
                    // the transaction so that the next draft can start its own.
                    c.Rollback();  // settled meanwhile by another draft or workstation
                }
            }
        });
    // Stops the test when the number is wrong, since the checks per title would then just repeat
    // the same failure.
    ASSERT_EQ(confirmadas.size(), static_cast<size_t>(kTitulos));
    std::set<int> titulos;
    // The last digit gives back the title. Six confirmations could still include one title twice
    // and miss another, which the size of the set rules out.
    for (const std::string& l : confirmadas) titulos.insert(std::stoi(l) % 10);
    EXPECT_EQ(titulos.size(), static_cast<size_t>(kTitulos));
    for (int t = 0; t < kTitulos; ++t) {
        SCOPED_TRACE(t);
        const Variant titulo(39100 + t);
        // A second settlement would double this amount, and a lost one would leave it at 0.
        EXPECT_DOUBLE_EQ(
            Num("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_NOMINAL(:t, :d) FROM DUAL", {titulo, Dia(31)}),
            100 + t);
        EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO",
                        "SEQUENCIAL_TITULO_RECEBER = " + std::to_string(39100 + t)),
                  1);
        EXPECT_FALSE(One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                         {titulo})
                         .IsNull());
        // Of the four drafts of a title one ran, so three must still be provisional.
        EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_LIQUIDACAO L JOIN KORVA_FIN.TRANSACAO_TITULO_RECEBER T ON "
                        "T.ID_TRANSACAO_LIQUIDACAO = L.ID_TRANSACAO_LIQUIDACAO",
                        "L.SITUACAO = 'P' AND T.SEQUENCIAL_TITULO_RECEBER = " + std::to_string(39100 + t)),
                  kProcessos - 1);
        // The settled value is filled in by the run, so finding it on more than one line would
        // mean that a refused draft left something behind.
        EXPECT_EQ(Conta("KORVA_FIN.TRANSACAO_TITULO_RECEBER",
                        "VALOR_LIQUIDADO IS NOT NULL AND SEQUENCIAL_TITULO_RECEBER = " + std::to_string(39100 + t)),
                  1);
    }
}

}  // namespace
