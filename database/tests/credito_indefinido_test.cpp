// Undefined credits on the database side: the credit movement made from the
// data held on the connection, a title line removed with its receipt, the
// withdrawal instruction and the identification flag as text.
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// Checks what the database does by itself when credits are inserted, identifications are removed
// and flags are set. The fixture opens an in-memory database from the model and picks an account
// of company 1. Segura leaves the movement data on the connection, and Credito then inserts a
// credit that names no movement, so Segura has to run first for the insert to succeed. One reads
// back a single value for the comparisons.
class CreditoIndefinidoTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::OpenOptions o;
        o.copyOf = testes::BancoModelo(true, "KORVA");
        c_ = db::Connection::Open(":memory:", o);
        conta_ = One("SELECT MIN(SEQUENCIAL_CONTA_CORRENTE) FROM KORVA_FIN.CONTA_CORRENTE WHERE CODIGO_EMPRESA = 1");
    }
    void Sql(const std::string& sql, const std::vector<Variant>& p = {}) { c_->Execute(sql, p); }
    // Parameters are bound by position, from 0, in the order the statement first names them. No
    // row gives Null, the same as a null column.
    Variant One(const std::string& sql, const std::vector<Variant>& p = {}) {
        auto st = c_->Prepare(sql);
        for (size_t i = 0; i < p.size(); ++i) st->Bind(static_cast<int>(i), p[i]);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    // The half added to the date is noon. The movement is expected at 00:00, so the time of day
    // must be dropped on the way to the table.
    void Segura() {
        Sql("BEGIN KORVA_FIN.PKG_CREDITO_INDEFINIDO.SET_MOVIMENTO_BANCARIO(:c, :d, 71, 51, 'DOC-1', 1); END;",
            {conta_, Variant::FromDate(rtl::EncodeDate(2026, 12, 10) + 0.5)});
    }
    // The movement key is left out on purpose: its absence is what makes the insert create a
    // movement.
    void Credito(int id, double valor) {
        Sql("INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO) "
            "VALUES (:id, 1, :v, 'M', 'I')",
            {Variant(id), Variant(valor)});
    }
    std::unique_ptr<db::Connection> c_;
    Variant conta_;
};

TEST_F(CreditoIndefinidoTest, InsertMakesTheCreditMovementFromTheHeldData) {
    Segura();
    Credito(72001, 150.25);
    // The key of the new movement has to be written back into the credit's own row; without it the
    // next query would have nothing to look up.
    const Variant mov =
        One("SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 72001");
    ASSERT_FALSE(mov.IsNull());
    // The amount 150.25 appears as "150,25" because the session converts numbers to text with a
    // decimal comma.
    EXPECT_EQ(One("SELECT SEQUENCIAL_CONTA_CORRENTE || '|' || TO_CHAR(DATA_MOVIMENTO, 'DD/MM/YYYY HH24:MI') || '|' || "
                  "CODIGO_HISTORICO || '|' || ESPECIE || '|' || DOCUMENTO || '|' || VALOR || '|' || CODIGO_EMPRESA "
                  "FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m",
                  {mov})
                  .AsString(),
              conta_.AsString() + "|10/12/2026 00:00|71|51|DOC-1|150,25|1");
    // Credito does not name TIPO_CRIACAO, so its value comes from the database.
    EXPECT_EQ(One("SELECT TIPO_CRIACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 72001").AsString(),
              "I");
    // a row that names its movement keeps it
    Sql("INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, VALOR) "
        "VALUES (72002, :m, 1)",
        {mov});
    // Still one movement: credit 72002 brought the key of the first and must not have made a
    // second.
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO = 'DOC-1'").AsInt64(), 1);

    // nothing held: refused, and no row stays
    Sql("BEGIN KORVA_FIN.PKG_CREDITO_INDEFINIDO.CLEAR_MOVIMENTO_BANCARIO; END;");
    // Written as a try block because the message is checked too. A failure added here does not
    // throw, so the row count below is checked either way.
    try {
        Credito(72003, 10);
        ADD_FAILURE() << "inserted without movement data";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Dados do movimento bancário não informados!"), std::string::npos);
    }
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 72003").AsInt64(), 0);
}

// The keys form a chain: title 72010, its receipt 72011 and the identification 72012 that points
// to the receipt. Removing the identification has to take the receipt with it and reopen the
// title.
TEST_F(CreditoIndefinidoTest, TitleLineRemovedWithItsReceipt) {
    Sql("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) "
        "VALUES (72010, 1, 1, '72010', 4, 1, SYSDATE, SYSDATE, 80)");
    Sql("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, DATA, "
        "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (72011, 72010, SYSDATE, 80, 80)");
    Sql("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(72010); END;");
    // The receipt covers the full 80, so the title must be settled at this point. Without this
    // check, a title that was never settled would pass the "open again" test below.
    ASSERT_FALSE(One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72010").IsNull());
    Sql("INSERT INTO KORVA_FIN.CREDITO_IDENTIFICADO VALUES (72012, 1, 72011)");
    // The receipt comes first and the identification second; both are plain numbers, so a swap
    // would not be noticed by the call itself. The test does not call ATUALIZA_BAIXA again, so the
    // removal has to reopen the title.
    Sql("BEGIN KORVA_FIN.PKG_CREDITO_IDENTIFICADO.EXCLUI_IDENTIFICACAO(:r, :v); END;", {Variant(72011), Variant(72012)});
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_IDENTIFICADO = 72012").AsInt64(),
              0);
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_RECEBIMENTO = 72011").AsInt64(), 0);
    // open again
    EXPECT_TRUE(One("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72010").IsNull());

    // the withdrawal instruction: the company's cancellation code, unsent, once
    Sql("UPDATE KORVA_VEN.PARAMETROS SET CODIGO_INSTRUCAO_CANCELAMENTO = "
        "(SELECT MIN(CODIGO_INSTRUCAO_COBRANCA) FROM KORVA_FIN.INSTRUCAO_COBRANCA) WHERE CODIGO_EMPRESA = 1");
    // The second call must find the unsent instruction of the first and add nothing.
    for (int i = 0; i < 2; ++i) Sql("BEGIN KORVA_FIN.PKG_INSTRUCAO_TITULO.GERAR_INSTRUCAO_RETIRADA_AUTO(72010); END;");
    // The join needs a cancellation code in the parameters: were it null, nothing would match and
    // the count would be 0, not 1.
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO I, KORVA_VEN.PARAMETROS P WHERE "
                  "I.SEQUENCIAL_TITULO_RECEBER = 72010 AND P.CODIGO_EMPRESA = 1 AND I.SEQUENCIAL_REMESSA IS NULL AND "
                  "I.CODIGO_INSTRUCAO_COBRANCA = P.CODIGO_INSTRUCAO_CANCELAMENTO")
                  .AsInt64(),
              1);
}

TEST_F(CreditoIndefinidoTest, FlagsOfTheConnectionAndTheCompany) {
    // A connection that has set nothing answers 1; the setter below then changes the answer on
    // this connection.
    EXPECT_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.GET_VALIDA_VENCIMENTO FROM DUAL").AsInt64(), 1);
    Sql("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.SET_VALIDA_VENCIMENTO(0); END;");
    EXPECT_EQ(One("SELECT KORVA_FIN.PKG_TITULO_RECEBER.GET_VALIDA_VENCIMENTO FROM DUAL").AsInt64(), 0);
    Sql("UPDATE KORVA_FIN.PARAMETROS SET DATA_IDENTIFICACAO_CI = 'E' WHERE CODIGO_EMPRESA = 1");
    EXPECT_EQ(One("SELECT DATA_IDENTIFICACAO_CI FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1").AsString(), "E");
}

}  // namespace
