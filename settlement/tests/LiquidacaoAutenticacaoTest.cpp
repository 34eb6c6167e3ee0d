// Confirmation with document authentication: the printer reset and the
// company heading before the execution, then each settled title stamped
// and kept as a cashier event, and the totals by kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "settlement/Controles.h"
#include "settlement/U_Liquidacao_Titulo_Autenticacao.h"
#include "settlement/tests/EditorLiquidacaoFixture.h"
#include "settlement/tests/PortaCaixaTeste.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Runs the settlement editor with authentication switched on, against a test port that records
// what the printer would receive. Confirma takes the editor up to B_OK and hands the
// authentication dialog to the test. The results are then read in two places: the cashier rows in
// the database and the bytes at the port.
class LiquidacaoAutenticacaoTest : public EditorLiquidacaoFixture {
protected:
    void SetUp() override {
        EditorLiquidacaoFixture::SetUp();
        // The time is frozen at 09:45 of 10/12/2026, (9 * 60 + 45) / 1440 being the fraction of
        // the day. The heading prints date and time, so the recorded bytes could not be compared
        // with a running clock.
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 10) + (9 * 60 + 45) / 1440.0; });
        Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1, AUTENTICA_DOCUMENTO_LIQUIDACAO = 1");
        // the cashier's last number is 41
        conta_ = Valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = '56789'")
                     .AsInt64();
        // Earlier rows of this cashier are removed so that the inserted 41 is its last number and
        // the first stamp is predictably 42.
        Executa("DELETE FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :c", {Variant(conta_)});
        Executa("INSERT INTO KORVA_FIN.CAIXA_FINANCEIRA (ID_CAIXA_FINANCEIRA, SEQUENCIAL_CONTA_CORRENTE, VALOR, TIPO, "
                "SEQUENCIAL) VALUES (KORVA_FIN.SQ_CAIXA_FINANCEIRA.NEXTVAL, :c, 10, '+', 41)",
                {Variant(conta_)});
    }
    void TearDown() override {
        // The clock is set through a free function and does not belong to the fixture. Without
        // this the frozen time would carry over to the tests that run afterwards.
        rtl::SetClock({});
        EditorLiquidacaoFixture::TearDown();
    }
    // The editor of the titles with one cash line of the total, confirmed;
    // autenticacao drives the authentication dialog.
    void Confirma(std::initializer_list<int> chaves, const std::string& total,
                  std::function<void(TFormDriver&)> autenticacao) {
        Liquida(chaves, [&](TFormDriver& d, Editor& e) {
            script_.Modal("F_Liquidacao_Titulo_Autenticacao", autenticacao);
            // The key is kept now because the editor is out of reach once Liquida returns, and
            // both the later queries and the masking of the bytes need it.
            id_ = e.v_id_transacao_liquidacao;
            d.SetText("DBEdit1", "56789");
            d.Focus("DBGrid1");
            Digita(d, e, 1, total);
            // A failed assertion leaves only this function, so B_OK is not clicked and the dialog
            // does not open.
            ASSERT_TRUE(e.B_OK->Enabled());
            d.Click("B_OK");
        });
    }
    // The port's bytes with the transaction key (a sequence's) masked.
    std::string BytesSemChave() const {
        // The key is printed with leading zeros to seven digits, 123 as 0000123, and the mask has
        // the same seven characters, so the layout keeps its length. It makes sense only after
        // Confirma has filled id_.
        return rtl::StringReplace(porta_.Bytes(), rtl::FormatFloat("0000000", id_), "#######");
    }
    PortaCaixaTeste porta_;
    int64_t conta_ = 0;
    double id_ = 0;
};

// The cashier rows of a query of TIPO, SEQUENCIAL and VALOR, in their order.
struct Linha {
    // "C" is the company heading, "+" the first stamp of a title and "*" a repetition of it.
    const char* tipo;
    int sequencial;
    double valor;
};
// Columns are read by position, so the query must begin with TIPO, SEQUENCIAL and VALOR; further
// columns may follow. Reading starts at the current row and ends past the last one, so a caller
// that wants to read on must go back with First.
void ConfereLinhas(db::TQuery& q, const std::vector<Linha>& esperadas) {
    ASSERT_EQ(q.RecordCount(), static_cast<int>(esperadas.size()));
    for (const Linha& l : esperadas) {
        SCOPED_TRACE(std::string(l.tipo) + std::to_string(l.sequencial));
        EXPECT_EQ(q.Fields()[0].AsString(), l.tipo);
        EXPECT_EQ(q.Fields()[1].AsInteger(), l.sequencial);
        EXPECT_DOUBLE_EQ(q.Fields()[2].AsFloat(), l.valor);
        q.Next();
    }
}

TEST_F(LiquidacaoAutenticacaoTest, ThreeTitlesNumberedOnFromTheCashiersLastTheFirstAuthenticatedTwice) {
    NovoTitulo(81201, 40001, 100);
    NovoTitulo(81202, 40001, 50);
    NovoTitulo(81203, 40001, 1234.5);
    Confirma({81201, 81202, 81203}, "1384,50", [this](TFormDriver& a) {
        auto& f = dynamic_cast<TF_Liquidacao_Titulo_Autenticacao&>(a.Form());
        // the settlement is committed before the cashier is asked: another
        // workstation's save does not wait on this one's stamps
        db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
        EXPECT_FALSE(banco.InTransaction());
        // Asks SQLite itself besides the wrapper's own flag. The null schema covers all attached
        // databases. A read transaction is tolerated; an open write transaction is what would
        // block other workstations.
        EXPECT_NE(sqlite3_txn_state(banco.Handle(), nullptr), SQLITE_TXN_WRITE);
        EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                        {Variant(f.v_id_transacao_liquidacao)})
                      .AsString(),
                  "E");
        // One after the cashier's last number, 41. With more titles to come B_Proximo is shown but
        // waits for the first stamp, and B_Fechar stays hidden until the last title.
        EXPECT_EQ(f.xSequencial, 42);
        EXPECT_TRUE(f.B_Proximo->Visible());
        EXPECT_FALSE(f.B_Proximo->Enabled());
        EXPECT_FALSE(f.B_Fechar->Visible());
        a.Click("B_Autenticar");
        EXPECT_TRUE(f.B_Proximo->Enabled());
        EXPECT_FALSE(f.B_Autenticar->Down());
        a.Click("B_Autenticar");  // a repetition
        a.Click("B_Proximo");
        EXPECT_FALSE(f.B_Proximo->Enabled());
        a.Click("B_Autenticar");
        a.Click("B_Proximo");
        EXPECT_FALSE(f.B_Proximo->Visible());
        EXPECT_TRUE(f.B_Fechar->Visible());
        EXPECT_FALSE(f.B_Fechar->Enabled());
        a.Click("B_Autenticar");
        a.Click("B_Fechar");
    });
    script_.Verify();
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                    {Variant(id_)})
                  .AsString(),
              "E");
    auto q = settlement::Consulta(
        "SELECT TIPO, SEQUENCIAL, VALOR, LINHA_IMPRESSA FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE "
        "SEQUENCIAL_CONTA_CORRENTE = :c AND SEQUENCIAL <> 41 ORDER BY ID_CAIXA_FINANCEIRA",
        {{"c", Variant(conta_)}});
    // The heading has number and value zero and takes nothing from the count. The repetition is
    // stored as a row of its own with the same 42, so the three titles use 42, 43 and 44.
    ConfereLinhas(*q, {{"C", 0, 0}, {"+", 42, 100}, {"*", 42, 100}, {"+", 43, 50}, {"+", 44, 1234.5}});
    q->First();
    EXPECT_EQ(q->Fields()[3].AsString(), "\x1B" "PCAIXA: 56789            10/12/2026 09:45\n");
    PortaCaixaTeste::ConfereGolden("autenticacao_tres_titulos.bin", BytesSemChave());
}

// Another workstation stamps on the same cashier while this form is open: the
// next stamp here takes the number after that one, never the same.
TEST_F(LiquidacaoAutenticacaoTest, AStampOfAnotherWorkstationMeanwhileIsNotNumberedTwice) {
    NovoTitulo(81231, 40001, 100);
    NovoTitulo(81232, 40001, 50);
    Confirma({81231, 81232}, "150,00", [this](TFormDriver& a) {
        auto& f = dynamic_cast<TF_Liquidacao_Titulo_Autenticacao&>(a.Form());
        EXPECT_EQ(f.xSequencial, 42);
        // The value 7 marks the rows of the other workstation, so that the query at the end can
        // leave them out.
        const auto outra = [this](int sequencial) {
            Executa("INSERT INTO KORVA_FIN.CAIXA_FINANCEIRA (ID_CAIXA_FINANCEIRA, SEQUENCIAL_CONTA_CORRENTE, VALOR, "
                    "TIPO, SEQUENCIAL) VALUES (KORVA_FIN.SQ_CAIXA_FINANCEIRA.NEXTVAL, :c, 7, '+', :s)",
                    {Variant(conta_), Variant(int64_t{sequencial})});
        };
        // Takes the very number the form is already showing. The stamp must therefore look up the
        // last number again and come out as 43; after the 44 inserted below, the next one is 45.
        outra(42);
        a.Click("B_Autenticar");
        a.Click("B_Autenticar");  // a repetition keeps its number
        outra(44);
        a.Click("B_Proximo");
        a.Click("B_Autenticar");
        a.Click("B_Fechar");
    });
    script_.Verify();
    auto q = settlement::Consulta(
        "SELECT TIPO, SEQUENCIAL, VALOR FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :c "
        "AND TIPO IN ('+', '*') AND VALOR <> 7 AND SEQUENCIAL <> 41 ORDER BY ID_CAIXA_FINANCEIRA",
        {{"c", Variant(conta_)}});
    ConfereLinhas(*q, {{"+", 43, 100}, {"*", 43, 100}, {"+", 45, 50}});
}

TEST_F(LiquidacaoAutenticacaoTest, OneTitleOnlyFecharUsableAfterItsAuthentication) {
    NovoTitulo(81211, 40001, 80);
    Confirma({81211}, "80,00", [](TFormDriver& a) {
        auto& f = dynamic_cast<TF_Liquidacao_Titulo_Autenticacao&>(a.Form());
        // With a single title the form is on its last one from the start: there is no B_Proximo,
        // and B_Fechar is shown but disabled until the stamp is made.
        EXPECT_FALSE(f.B_Proximo->Visible());
        EXPECT_TRUE(f.B_Fechar->Visible());
        EXPECT_FALSE(f.B_Fechar->Enabled());
        a.Close();  // no close box
        EXPECT_TRUE(f.Visible());
        a.Click("B_Autenticar");
        EXPECT_TRUE(f.B_Fechar->Enabled());
        a.Click("B_Fechar");
    });
    script_.Verify();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :c AND "
                    "TIPO = '+' AND SEQUENCIAL = 42",
                    {Variant(conta_)})
                  .AsInt64(),
              1);
}

TEST_F(LiquidacaoAutenticacaoTest, PortMissingRollsBackAndKeepsTheEditorOpen) {
    NovoTitulo(81221, 40001, 80);
    // The port is taken away before the confirmation because the printer is reached ahead of the
    // execution. The editor is driven directly instead of through Confirma, which would expect an
    // authentication dialog that does not open here.
    porta_.Ausente();
    Liquida({81221}, [&](TFormDriver& d, Editor& e) {
        d.SetText("DBEdit1", "56789");
        d.Focus("DBGrid1");
        Digita(d, e, 1, "80,00");
        script_.Message("Problemas ao Executar a Liquidação dos Títulos! \rErro na comunicação com a impressora!");
        d.Click("B_OK");
        EXPECT_TRUE(e.Visible());
        // The transaction still exists in state "P", while a completed settlement reads "E". The
        // editor stays open on it.
        EXPECT_NE(e.v_id_transacao_liquidacao, 0);
        EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                        {Variant(e.v_id_transacao_liquidacao)})
                      .AsString(),
                  "P");
    });
    script_.Verify();
    // The one row is the 41 inserted by SetUp, so not even a heading was kept. The title's open
    // value below is still the full 80,00.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :c",
                    {Variant(conta_)})
                  .AsInt64(),
              1);
    EXPECT_DOUBLE_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(81221, SYSDATE) FROM DUAL").AsFloat(), 80);
}

}  // namespace
