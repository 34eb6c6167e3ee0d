// Receipts on the database side: the title follows its receipt rows, the
// settlement-type permissions, the cheque removal and open value, and the
// per-connection work lines.
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "platform/rtl/DateTime.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;

// Exercises the database routines that settle receivable titles, with real rows in a throwaway
// database. A test inserts receipts, cheques or permission lists, runs the package routine through
// SQL and reads the result back with One or Campo. The fixture opens a new in-memory copy of the
// model for each test, so fixed keys such as 900 or 901 don't clash between tests. The title's
// totals are read after ATUALIZA_BAIXA has run, so a changed receipt row is followed by Atualiza
// before the checks. The work-line test needs two connections to one database, so it uses a file
// instead of the fixture.
class RecebimentoTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::OpenOptions o;
        // The name given here matters to the checks below: they expect KORVA as the settling user
        // and as the listed user of a settlement type.
        o.copyOf = testes::BancoModelo(true, "KORVA");
        c_ = db::Connection::Open(":memory:", o);
    }
    // Parameters are bound by position, counted from 0. A query without rows gives Null, just like
    // a NULL column, so an IsNull check can also stand for "no such row".
    Variant One(const std::string& sql, const std::vector<Variant>& params = {}) {
        auto st = c_->Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    void Atualiza(int titulo) {
        c_->Execute("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:t); END;", {Variant(titulo)});
    }
    // A column name can't be a bound parameter, so it is joined into the text; pass only literals
    // here. The title number is bound.
    Variant Campo(const char* coluna, int titulo) {
        return One(std::string("SELECT ") + coluna + " FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                   {Variant(titulo)});
    }
    std::unique_ptr<db::Connection> c_;
};

TEST_F(RecebimentoTest, TitleFollowsItsReceiptRows) {
    // demo title 2: 2.500,50 open
    const Variant dia = Variant::FromDate(EncodeDate(2026, 12, 10));
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (900, 2, 1, :d, 1000.5, 1000.5)",
                {dia});
    // 1000.5 of 2500.5 is a part payment: the received value and the settlement type follow the
    // receipt, but the settlement date stays empty while something is open.
    Atualiza(2);
    EXPECT_DOUBLE_EQ(Campo("VALOR_RECEBIDO", 2).AsFloat(), 1000.5);
    EXPECT_TRUE(Campo("DATA_BAIXA", 2).IsNull());
    EXPECT_EQ(Campo("CODIGO_TIPO_BAIXA", 2).AsInt64(), 1);
    // the rest by cheque and by a direct receipt settles it
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (901, 2, 2, :d, 1000, 1000)",
                {dia});
    // This completes the sum over three receipt tables: 1000.5 + 1000 + 500 = 2500.5. It is dated
    // one day after the others and has its own type, so the checks can tell that date and type
    // come from the latest receipt.
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (902, 2, 5, :d, 500, 500)",
                {Variant::FromDate(EncodeDate(2026, 12, 11))});
    Atualiza(2);
    EXPECT_DOUBLE_EQ(Campo("VALOR_RECEBIDO", 2).AsFloat(), 2500.5);
    EXPECT_DOUBLE_EQ(Campo("DATA_BAIXA", 2).AsFloat(), EncodeDate(2026, 12, 11));
    EXPECT_EQ(Campo("CODIGO_TIPO_BAIXA", 2).AsInt64(), 5);
    EXPECT_EQ(Campo("USUARIO_BAIXA", 2).AsString(), "KORVA");
    // The view has no row for a settled title, which One turns into Null.
    EXPECT_TRUE(One("SELECT 1 FROM KORVA_FIN.V_TITULO_RECEBER_ABERTO WHERE SEQUENCIAL_TITULO_RECEBER = 2").IsNull());
    // the rows go: the title opens again
    c_->Execute("DELETE FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = 902");
    // Without the 500 the title is at 2000.5 of 2500.5, so settling date and user must be cleared
    // again, not left from the earlier run.
    Atualiza(2);
    EXPECT_DOUBLE_EQ(Campo("VALOR_RECEBIDO", 2).AsFloat(), 2000.5);
    EXPECT_TRUE(Campo("DATA_BAIXA", 2).IsNull());
    EXPECT_TRUE(Campo("USUARIO_BAIXA", 2).IsNull());
    c_->Execute("DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_RECEBIMENTO = 900");
    c_->Execute("DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE");
    // With no receipt rows left the received value must come back as 0, not NULL, while the
    // settlement type does become NULL.
    Atualiza(2);
    EXPECT_DOUBLE_EQ(Campo("VALOR_RECEBIDO", 2).AsFloat(), 0);
    EXPECT_TRUE(Campo("CODIGO_TIPO_BAIXA", 2).IsNull());
}

// An empty list allows everyone, and the first entry for a type limits it to what is listed. The
// cases hold only SQL text, so it is enough that the list rows are inserted before the loop runs
// them.
TEST_F(RecebimentoTest, SettlementTypePermissions) {
    struct Caso {
        const char* nome;
        const char* sql;
        int esperado;
    } casos[] = {
        {"no user list", "SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(1) FROM DUAL", 1},
        {"listed user", "SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(2) FROM DUAL", 1},
        {"other users only", "SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO(3) FROM DUAL", 0},
        {"no account list", "SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(2, 77) FROM DUAL", 1},
        {"listed account", "SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(1, 77) FROM DUAL", 1},
        {"account not listed", "SELECT KORVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(1, 78) FROM DUAL", 0},
    };
    // Written in lower case on purpose of the check: the listed-user case must still match KORVA,
    // so the comparison can't depend on case.
    c_->Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA_USUARIO (CODIGO_TIPO_BAIXA, USERNAME) VALUES (2, 'korva')");
    c_->Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA_USUARIO (CODIGO_TIPO_BAIXA, USERNAME) VALUES (3, 'MARIA')");
    // Type 1 now accepts account 77 and refuses 78, while type 2 has no account list and so
    // accepts 77.
    c_->Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA_CONTA_CORRENTE (CODIGO_TIPO_BAIXA, SEQUENCIAL_CONTA_CORRENTE) VALUES (1, 77)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(One(c.sql).AsInt64(), c.esperado);
    }
}

// Builds the chain cheque 1, link 20, receipt 10, title 2, settles the title with it, then removes
// the cheque and expects the whole chain undone.
TEST_F(RecebimentoTest, RemovingAChequeReopensItsTitles) {
    const Variant dia = Variant::FromDate(EncodeDate(2026, 12, 10));
    c_->Execute("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, VALOR, DATA) VALUES (1, 2500.5, :d)", {dia});
    c_->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (10, 2, 2, :d, 2500.5, 2500.5)",
                {dia});
    // The values go in by column position, so a change in this table's column order breaks the
    // test.
    c_->Execute("INSERT INTO KORVA_FIN.LINK_RECEBIMENTO_CHEQUE VALUES (20, 10, 1)");
    // The title has to be settled first, otherwise the empty settlement date at the end would
    // prove nothing.
    Atualiza(2);
    EXPECT_FALSE(Campo("DATA_BAIXA", 2).IsNull());
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(1, :d) FROM DUAL", {dia}).AsFloat(), 2500.5);
    // A cheque returned on the very day asked about already has no open value: 2500.5 before this
    // update, 0 after it.
    c_->Execute("UPDATE KORVA_FIN.CHEQUE_PRE SET DATA_DEVOLUCAO = :d", {dia});
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(1, :d) FROM DUAL", {dia}).AsFloat(), 0);
    // Atualiza is not called after this, so EXCLUIR itself must delete the link and the receipt
    // and bring the title up to date.
    c_->Execute("BEGIN KORVA_FIN.PKG_CHEQUE_PRE.EXCLUIR(:c); END;", {Variant(1)});
    // the demo holds cheques of its own: count only this one's rows
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 1").AsInt64(), 0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.LINK_RECEBIMENTO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE = 10").AsInt64(), 0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE = 10").AsInt64(), 0);
    EXPECT_TRUE(Campo("DATA_BAIXA", 2).IsNull());
    EXPECT_DOUBLE_EQ(Campo("VALOR_RECEBIDO", 2).AsFloat(), 0);
}

// Two sessions of one user on one database file: each keeps its own lines.
TEST(WorkRecebimento, LinesArePrivateToTheConnection) {
    // The model is used as a file path here, because a plain :memory: database belongs to one
    // connection and couldn't be shared by two.
    const std::string modelo = testes::BancoModelo(false, "KORVA");
    // The process id keeps test processes running side by side off each other's file. A leftover
    // of the same name is removed first, since copy_file fails when the target exists.
    const std::string arquivo = ::testing::TempDir() + "work_recebimento_" + std::to_string(::getpid()) + ".db";
    std::remove(arquivo.c_str());
    std::filesystem::copy_file(modelo, arquivo);
    {
        // Both connections live in this inner block so that they are closed before the file is
        // removed.
        auto primeira = db::Connection::Open(arquivo, db::OpenOptions{});
        auto segunda = db::Connection::Open(arquivo, db::OpenOptions{});
        const std::string insere = "INSERT INTO WORK_RECEBIMENTO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, "
                                   "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) VALUES (1, 1, :t, 10)";
        primeira->Execute(insere, {Variant(2)});
        segunda->Execute(insere, {Variant(5)});
        segunda->Execute(insere, {Variant(6)});
        // Title 6 was inserted by the other connection, so this delete must find nothing. With
        // shared lines both sides would count 2 rows with minimum 2, instead of 1 with minimum 2
        // and 2 with minimum 5.
        primeira->Execute("DELETE FROM WORK_RECEBIMENTO WHERE SEQUENCIAL_TITULO_RECEBER = 6");
        // An aggregate query without GROUP BY gives one row even for an empty table, so the step
        // needs no check.
        auto conta = [](db::Connection& c) {
            auto st = c.Prepare("SELECT COUNT(*), MIN(SEQUENCIAL_TITULO_RECEBER) FROM WORK_RECEBIMENTO");
            st->Step();
            return std::make_pair(st->Column(0).AsInt64(), st->Column(1).AsInt64());
        };
        EXPECT_EQ(conta(*primeira), std::make_pair(int64_t{1}, int64_t{2}));
        EXPECT_EQ(conta(*segunda), std::make_pair(int64_t{2}, int64_t{5}));
    }
    std::remove(arquivo.c_str());
}

}  // namespace
