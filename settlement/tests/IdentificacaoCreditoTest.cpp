// Credit identification driven as a user would: the list's criteria and
// commands, a manual credit entered through the editor, title lines settled
// at once and removed, refunds, reversal and its undo, and the reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/DateTime.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"
#include "settlement/U_Identificacao_Credito_Detalhe_Devolucao.h"
#include "settlement/U_Rel_Identificacao_credito.h"
#include "settlement/tests/LiquidacaoFixture.h"
#include "platform/print/Page.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

TEST(IdentificacaoCreditoRegras, BalancingAndOverIdentificationCompareCents) {
    struct Caso {
        double valor, total;
        bool balanceado, ultrapassa;
    } casos[] = {{100.0, 100.0, true, false},
                 {100.004, 100.0, true, false},
                 {100.006, 100.0, false, false},
                 {100.0, 100.01, false, true},
                 {100.0, 99.99, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.valor) + " " + std::to_string(c.total));
        EXPECT_EQ(CreditoBalanceado(c.valor, c.total), c.balanceado);
        EXPECT_EQ(UltrapassaCredito(c.valor, c.total), c.ultrapassa);
    }
    // A non-null second argument outranks the identification date: with both present the answer is
    // ESTORNADO. The date alone gives IDENTIFICADO, and PENDENTE is left for the case where both
    // are null.
    EXPECT_EQ(SituacaoCredito(Variant::FromDate(45000), Variant("KORVA")), "ESTORNADO");
    EXPECT_EQ(SituacaoCredito(Variant::FromDate(45000), Variant::Null()), "IDENTIFICADO");
    EXPECT_EQ(SituacaoCredito(Variant::Null(), Variant::Null()), "PENDENTE");
}

// Holds one list form and one driver for it, plus helpers that prepare titles and credits by SQL
// or through the screens. The tests arrange rows first, then open the list and press its buttons,
// and at the end read the tables back through Valor. The account 56789 of company 1 is the common
// ground of these steps.
class IdentificacaoCreditoTest : public LiquidacaoFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the statements after it already need the database.
        LiquidacaoFixture::SetUp();
        conta_ = Valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = '56789' "
                       "AND CODIGO_EMPRESA = 1");
        // The account gets currency index 1, the index Titulo gives its titles. Cheques are
        // compared with it too: the cheque with index 2 further down is refused because it differs
        // from this value.
        Executa("UPDATE KORVA_FIN.CONTA_CORRENTE SET CODIGO_INDICE = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = :c", {conta_});
    }
    void TearDown() override {
        // The driver was built on the list form, so it goes before the form, and the form goes
        // before the base fixture takes down what the form works with. Keep this order when adding
        // members.
        driver_.reset();
        lista_.reset();
        LiquidacaoFixture::TearDown();
    }
    TF_Identificacao_Credito& AbreLista() {
        // A further call replaces the form held in lista_, so a reference kept from an earlier
        // call must not be used afterwards. A test that uses driver_ should go through Lista,
        // which drops the old driver first.
        lista_ = ui::MakeOwned<TF_Identificacao_Credito>("F_Identificacao_Credito");
        lista_->Show();
        return *lista_;
    }
    void Titulo(int chave, double valor) {
        // The key doubles as the title number, so a search by either finds the row. The title
        // belongs to client 4, has company and local company 1, and falls due in 30 days, so it is
        // not late. Tests that need a late title, another client or another local company update
        // the row afterwards.
        Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
                "VALOR, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (:c, 1, 1, :n, 4, 1, SYSDATE, SYSDATE + "
                "30, SYSDATE + 30, :v, 1, 'A')",
                {Variant(chave), Variant(std::to_string(chave)), Variant(valor)});
    }
    // A manual credit of the value through "&Novo" and the editor's "&Grava".
    double NovoCredito(TFormDriver& d, const std::string& valor) {
        d.SetText("Edit2", "56789");
        // Moving the focus away from the account field makes the form take in the typed number
        // before B_Novo is pressed. Without a valid account the command answers with the invalid
        // account message instead of opening the editor.
        d.Focus("RaruzoDateTimeEdit1");
        // The steps for the editor are queued here and run later, inside the click on B_Novo, so
        // they must be registered before that click. The value is captured by copy, and the focus
        // changes between fields let the editor react to each entry before the next one.
        script_.Modal("F_Identificacao_Credito_Detalhe", [valor](TFormDriver& e) {
            e.SetText("DBEdit4", "11");
            e.Focus("DBEdit8");
            e.SetText("DBEdit8", valor);
            e.SetText("DBEdit3", "1");
            e.Focus("DBEdit2");
            e.SetText("DBEdit2", "DEP-1");
            e.Click("B_Grava");
        });
        d.Click("B_Novo");
        // The new key is not handed back by the screen, so it is found through the document number
        // typed above. MAX picks the newest such credit and still returns a row, holding null,
        // when nothing was saved; the caller therefore checks that the key is greater than zero.
        return Valor("SELECT MAX(ci.ID_CREDITO_INDEFINIDO) FROM KORVA_FIN.CREDITO_INDEFINIDO ci JOIN "
                     "KORVA_FIN.MOVIMENTO_BANCARIO m ON m.SEQUENCIAL_MOVIMENTO = ci.SEQUENCIAL_MOVIMENTO_BANCARIO "
                     "WHERE m.DOCUMENTO = 'DEP-1'")
            .AsFloat();
    }
    // A credit on today's date of the BB account, as the bank statement leaves one.
    Variant CreditoDoExtrato(int id, double valor) {
        // The movement is dated today without a time of day, which lets the tests compare it with
        // other truncated dates. The history and the value are written directly, so none of the
        // editor's checks run for this credit.
        Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
                "DATA_MOVIMENTO, CODIGO_HISTORICO, ESPECIE, DOCUMENTO, ORIGEM, VALOR, CODIGO_EMPRESA) VALUES (:m, :c, "
                "TRUNC(SYSDATE), 12, '1', 'EXT', 'E', :v, 1)",
                {Variant(id), conta_, Variant(valor)});
        // One number serves as the key of the credit and of its movement, so :i appears twice but
        // is bound once. Tests rely on this when they pass the credit's key where a movement key
        // is wanted. Type and created type are both 'I', meaning the credit starts with no change
        // of type.
        Executa("INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
                "CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO, TIPO_CRIACAO) VALUES (:i, :i, 1, :v, 'E', 'I', 'I')",
                {Variant(id), Variant(valor)});
        return Variant(id);
    }
    // The list on the BB account with the credit chosen.
    TFormDriver& Lista(const Variant& credito) {
        // The old driver is dropped before AbreLista replaces the form it was built on. This
        // matters in the tests that call Lista once per case, where a form from the previous case
        // is still held.
        driver_.reset();
        AbreLista();
        driver_ = std::make_unique<TFormDriver>(*lista_);
        driver_->SetText("Edit2", "56789");
        driver_->Focus("RaruzoDateTimeEdit1");
        driver_->Click("b_executa");
        // The list must stand on the credit, because B_Altera and bEstornar act on its current
        // row. EXPECT is used because the fatal ASSERT macros need a function returning void. The
        // returned reference is good until the next call of Lista or the tear-down.
        EXPECT_TRUE(lista_->Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", credito));
        return *driver_;
    }
    // Members are destroyed in reverse order of declaration, which would free the form before this
    // driver. TearDown resets both explicitly, so the declaration order does not decide it.
    std::unique_ptr<TFormDriver> driver_;
    // The account's internal key, not the number 56789 that is typed into the screens.
    Variant conta_;
    ui::TOwned<TF_Identificacao_Credito> lista_;
};

TEST_F(IdentificacaoCreditoTest, CriteriaAndCommandsNeedAnAccount) {
    TF_Identificacao_Credito& l = AbreLista();
    EXPECT_EQ(l.Empresa(), 1);
    TFormDriver d(l);
    EXPECT_EQ(l.Label14->Caption(), "< Todas >");
    EXPECT_TRUE(l.CheckBox1->Checked());
    // only "Identificados" checked and unchecked: "Pendentes" again
    d.Check("CheckBox2", true);
    // CheckBox1 can go off here because CheckBox2 is already on. Unchecking CheckBox2 next would
    // leave neither of the two, and that is the moment CheckBox1 comes back.
    d.Check("CheckBox1", false);
    d.Check("CheckBox2", false);
    EXPECT_TRUE(l.CheckBox1->Checked());
    EXPECT_FALSE(l.CheckBox2->Checked());
    // The expected dialog is queued before the action that raises it, since the click does not
    // return until the dialog has been answered. The same order holds for every scripted message
    // and modal in these tests.
    script_.Message("Número de Conta Corrente Inválido !");
    d.Click("B_Novo");
    // an account of another company is no account of this one
    script_.Message("Número de Conta Corrente Inválido !");
    d.SetText("Edit2", "13000456");
    d.Focus("RaruzoDateTimeEdit1");
    // The value -1 stands for no account: the number typed exists, but not for company 1, so the
    // look-up must not leave a usable key behind.
    EXPECT_EQ(l.sequencial_conta_corrente, -1);
    script_.Verify();
}

// Follows one credit of 100 through its states: entered by hand, partly identified by a title of
// 60, emptied again, reversed, and the reversal undone. Each stage depends on the one before, so
// steps cannot be reordered or dropped without adjusting the pending amounts expected later.
TEST_F(IdentificacaoCreditoTest, ManualCreditIdentifiedByTitlesAndRefundThenReversed) {
    Titulo(72101, 60);
    TF_Identificacao_Credito& l = AbreLista();
    TFormDriver d(l);
    const double id = NovoCredito(d, "100");
    ASSERT_GT(id, 0);
    const Variant chave(id);
    // Joining the columns checks four of them at once: origin 'M', type 'I', created type 'I' and
    // value 100 give "MII100". A wrong value in any of them changes the string.
    EXPECT_EQ(Valor("SELECT ORIGEM || TIPO || TIPO_CRIACAO || VALOR FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE "
                    "ID_CREDITO_INDEFINIDO = :i",
                    {chave})
                  .AsString(),
              "MII100");
    // Unlike the credits made by CreditoDoExtrato, a credit entered through the editor has a
    // movement whose key is read from the row, not assumed equal to the credit's.
    const Variant mov = Valor(
        "SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i", {chave});
    EXPECT_EQ(Valor("SELECT DOCUMENTO || '|' || CODIGO_HISTORICO || '|' || VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO "
                    "WHERE SEQUENCIAL_MOVIMENTO = :m",
                    {mov})
                  .AsString(),
              "DEP-1|11|100");
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", chave));
    // The credit has no lines yet, so reversal is offered. This is the counterpart of the check
    // made after the title is settled, where the same button must be disabled.
    EXPECT_TRUE(l.bEstornar->Enabled());

    // the title settled at once: receipt and link; not yet identified
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        // The credit is 100 and the title 60, so 40,00 stays pending once the line is in. Both
        // amounts are compared as the label shows them, with a decimal comma.
        e.SetText("edPesquisa", "72101");
        e.Click("b_baixar");
        EXPECT_EQ(F_Identificacao_Credito_Detalhe->lValorPendente->Caption(), "40,00");
        // the first line wrote the credit's first client into the row being edited
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
        e.Click("B_Sair");
    });
    d.Click("B_Altera");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = :i", {chave})
                  .AsInt64(),
              1);
    EXPECT_FALSE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72101").IsNull());
    // Only 60 of the 100 are covered, so the identification date must still be empty although the
    // title itself is already settled.
    EXPECT_TRUE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i",
                      {chave})
                    .IsNull());
    // Client 4 is the one Titulo assigns. The credit had no client of its own, so the value can
    // only have come from the title line.
    EXPECT_EQ(Valor("SELECT CLIENTE_PRIMEIRA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE "
                    "ID_CREDITO_INDEFINIDO = :i",
                    {chave})
                  .AsInt64(),
              4);
    // a credit with a title line cannot be reversed
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", chave));
    EXPECT_FALSE(l.bEstornar->Enabled());

    // deleting the line takes the receipt with it and reopens the title
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        script_.Message("Deseja realmente excluir este registro?", ui::mrYes);
        e.Click("b_exclui");
        EXPECT_EQ(F_Identificacao_Credito_Detalhe->lValorPendente->Caption(), "100,00");
        // Removing the last line empties the credit's first client, which again changes the row
        // being edited. The question must be answered Yes, as the null client is read back from
        // the table below.
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
        e.Click("B_Sair");
    });
    d.Click("B_Altera");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = :i", {chave})
                  .AsInt64(),
              0);
    EXPECT_TRUE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72101").IsNull());
    EXPECT_TRUE(Valor("SELECT CLIENTE_PRIMEIRA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE "
                      "ID_CREDITO_INDEFINIDO = :i",
                      {chave})
                    .IsNull());

    // reversed, then undone: the date goes too
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", chave));
    d.Click("bEstornar");
    EXPECT_FALSE(Valor("SELECT DATA_ESTORNO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i", {chave})
                     .IsNull());
    // The search is run again with CheckBox3 on so that the reversed credit is in the list. Its
    // situation and the button's new caption are then read from that row.
    d.Check("CheckBox3", true);
    d.Click("b_executa");
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", chave));
    EXPECT_EQ(l.Q_Identificao_Credito->FieldByName("SITUACAO").AsString(), "ESTORNADO");
    EXPECT_EQ(l.bEstornar->Caption(), "Desfazer Estorno");
    // The same button undoes the reversal when the row is already reversed. NVL turns each null
    // into an 'x', so "xx" proves that user and date are both empty; a leftover in either would
    // show in the string.
    d.Click("bEstornar");
    EXPECT_EQ(Valor("SELECT NVL(USUARIO_ESTORNO, 'x') || NVL(TO_CHAR(DATA_ESTORNO), 'x') FROM "
                    "KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i",
                    {chave})
                  .AsString(),
              "xx");
    script_.Verify();
}

TEST_F(IdentificacaoCreditoTest, DebitHistoryRefusedForANewCredit) {
    TF_Identificacao_Credito& l = AbreLista();
    TFormDriver d(l);
    d.SetText("Edit2", "56789");
    d.Focus("RaruzoDateTimeEdit1");
    // The refused credit would have no known key to look for, so the number of rows before and
    // after is compared instead.
    const Variant antes = Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_INDEFINIDO");
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        // History 20 is a debit history, where NovoCredito uses 11. The refusal comes at B_Grava
        // and the editor stays open with the typed data, which is why leaving it raises the save
        // question. The answer No throws the entry away.
        e.SetText("DBEdit4", "20");
        e.Focus("DBEdit8");
        e.SetText("DBEdit8", "50");
        script_.Message("ATENÇÃO: Não é pemitido lançar crédito indefinido com Histórico Bancário do tipo \"DÉBITO\" ");
        e.Click("B_Grava");
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        e.Click("B_Sair");
    });
    d.Click("B_Novo");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_INDEFINIDO").AsInt64(), antes.AsInt64());
    script_.Verify();
}


// A late cheque at the credit's date: its interest in the addition slot the
// company names when the settlement type charges it, none otherwise; the
// movement and its link are written together.
TEST_F(IdentificacaoCreditoTest, ChequeLineChargesInterestByTheSettlementType) {
    Executa("UPDATE KORVA_FIN.PARAMETROS SET REC_ACRESCIMO1_MORA = 1 WHERE CODIGO_EMPRESA = 1");
    // The cheque is worth 1000, is 10 days late and carries 5 per day. With interest charged, 10 x
    // 5 = 50 goes to addition 1 and the net is 1050; with the switch at 0 the addition is 0 and
    // the net stays 1000.
    struct Caso {
        int juro;
        double liquido, acrescimo1;
    } casos[] = {{1, 1050, 50}, {0, 1000, 0}};
    int id = 72500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.juro);
        // Each case takes a fresh number, 72501 then 72502, used as the key of both the cheque and
        // the credit. The first case's rows stay in the tables, so a repeated number would collide
        // with them.
        ++id;
        Executa("UPDATE KORVA_FIN.TIPO_BAIXA SET CALCULAR_JURO = :j WHERE CODIGO_TIPO_BAIXA = 1", {Variant(c.juro)});
        Executa("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, CODIGO_BANCO, CODIGO_AGENCIA, "
                "NUMERO_CONTA, NUMERO_CHEQUE, VALOR, VENCIMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, MORA_DIARIA, "
                "CODIGO_INDICE, SEQUENCIAL_ESPECIE_TITULO) VALUES (:k, 4, 1, '1234', '5555', :n, 1000, TRUNC(SYSDATE) - "
                "10, 1, 1, 5, 1, 1)",
                {Variant(id), Variant(std::to_string(id))});
        // A credit of 2000 leaves room for the 1050 of the first case, so the check against
        // exceeding the credit plays no part here.
        const Variant credito = CreditoDoExtrato(id, 2000);
        TFormDriver& d = Lista(credito);
        script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
            e.Select("PageControl1", "Cheques");
            e.SetText("ePesqCheque", std::to_string(id));
            e.Click("b_baixarCh");
            db::TQuery& q = *F_Identificacao_Credito_Detalhe->Q_Cheque;
            // Inside a lambda a failed ASSERT leaves only the lambda, not the test. Here it
            // prevents reading fields of a line that was never added.
            ASSERT_EQ(q.RecordCount(), 1);
            EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_LIQUIDO").AsFloat(), c.liquido);
            EXPECT_DOUBLE_EQ(q.FieldByName("ACRESCIMO1").AsFloat(), c.acrescimo1);
            e.Click("B_Sair");
        });
        d.Click("B_Altera");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_INDEFINIDO = :i",
                        {credito})
                      .AsInt64(),
                  1);
        // a credit with a cheque line cannot be reversed
        ASSERT_TRUE(lista_->Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", credito));
        EXPECT_FALSE(lista_->bEstornar->Enabled());
    }
    // a cheque in another currency is refused at the look-up
    Executa("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, VALOR, VENCIMENTO, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_LOCAL, CODIGO_INDICE, NUMERO_CHEQUE) VALUES (72599, 4, 10, TRUNC(SYSDATE), 1, 1, 2, '99')");
    // The credit is on the account with currency index 1, while cheque 72599, inserted just above,
    // has index 2.
    const Variant credito = CreditoDoExtrato(72598, 100);
    TFormDriver& d = Lista(credito);
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        e.Select("PageControl1", "Cheques");
        // The search is still by key here, so 72599 finds the cheque and reaches the currency
        // check, whereas 99999 finds nothing. The two different messages show which step refused.
        e.SetText("ePesqCheque", "72599");
        script_.Message("Moeda do Cheque e da Conta Corrente devem ser iguais !");
        e.Click("b_baixarCh");
        e.SetText("ePesqCheque", "99999");
        script_.Message("Cheque Inexistente nesta empresa!");
        e.Click("b_baixarCh");
        // "Numero Cheque" matches only with bank, agency and account
        e.Select("ComboBox2", "Numero Cheque");
        EXPECT_TRUE(F_Identificacao_Credito_Detalhe->edBanco->Visible());
        // 99 is the real number of cheque 72599, but its row was inserted without bank, agency and
        // account, and the search has none filled in either. The number alone must not find it.
        e.SetText("ePesqCheque", "99");
        script_.Message("Cheque Inexistente nesta empresa!");
        e.Click("b_baixarCh");
        // a credit of its created type shows no change-date panel and keeps no change date
        EXPECT_FALSE(F_Identificacao_Credito_Detalhe->PnlDataAlteracao->Visible());
        e.Click("B_Sair");
    });
    d.Click("B_Altera");
    script_.Verify();
}

// 100,00 of credit: 70,00 of titles and a refund of 30,00 leave nothing
// pending; 40,00 is refused; a deleted refund takes its movement with it.
TEST_F(IdentificacaoCreditoTest, RefundsCountInTheIdentifiedTotal) {
    Titulo(72601, 70);
    // History 73 is created for the refunds with movement kind 2 and without generating an
    // undefined credit. The dialog below enters it by its code.
    Executa("INSERT INTO KORVA_FIN.HISTORICO_BANCARIO (CODIGO_HISTORICO_BANCARIO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, "
            "GERA_CREDITO_INDEFINIDO) VALUES (73, 'DEVOLUÇÃO', 2, 0)");
    const Variant credito = CreditoDoExtrato(72600, 100);
    TFormDriver& d = Lista(credito);
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        e.SetText("edPesquisa", "72601");
        e.Click("b_baixar");
        e.Select("PageControl1", "Devoluções Créditos");
        // The refused value comes first on purpose. With 70 already identified, 40 would make 110
        // against a credit of 100, while 30 makes exactly 100. The pending amount of 0,00 after
        // the loop also shows that the refused refund was not left in the total.
        for (const char* valor : {"40", "30"}) {
            script_.Modal("F_Identificacao_Credito_Detalhe_Devolucao", [&, valor](TFormDriver& r) {
                // an account of another company is no account of the credit's
                script_.Message("Número de Conta Corrente Inválido !");
                r.SetText("DBEdit3", "13000456");
                r.Focus("DBEdit5");
                // A rejected account must not leave a bank name on the refund. The valid account
                // is then typed over it, and the rest of the dialog is filled in as usual.
                EXPECT_TRUE(F_Identificacao_Credito_Detalhe->Q_DevolucaoCredito->FieldByName("NOME_BANCO").IsNull());
                r.SetText("DBEdit3", "56789");
                r.Focus("DBEdit5");
                r.SetText("DBEdit5", "73");
                r.Focus("DBEdtEmpenho");
                r.SetText("DBEdtEmpenho", "4103");
                r.Focus("cxDBDateEdit1");
                r.SetText("DBEdit1", valor);
                // The value is turned into a std::string because comparing two char pointers would
                // compare addresses, not text.
                if (std::string(valor) == "40") {
                    script_.Message("ATENÇÃO: O Total líquido dos (Títulos, Cheques e Devoluções Créditos) ultrapassam o "
                                    "valor do crédito!");
                    r.Click("B_Grava");
                    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
                    // A refused save leaves the dialog open, so it has to be left by hand and the
                    // changes declined. The accepted refund in the other branch needs no such
                    // step.
                    r.Click("B_Sair");
                } else {
                    r.Click("B_Grava");
                }
            });
            e.Click("b_addDevolucao");
        }
        EXPECT_EQ(F_Identificacao_Credito_Detalhe->lValorPendente->Caption(), "0,00");
        // refunds leave the stamp to the credit's next save
        EXPECT_TRUE(F_Identificacao_Credito->Q_Identificao_Credito->FieldByName("DATA_IDENTIFICACAO").IsNull());
        // Saving the credit itself is what writes the identification date for a credit completed
        // by a refund. Leaving without saving would not be enough for the check that follows.
        e.Click("B_Grava");
    });
    d.Click("B_Altera");
    EXPECT_FALSE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i",
                       {credito})
                     .IsNull());
    // The movement's key is read now, because deleting the refund removes the row that holds it
    // and the later check needs to ask for that movement by key.
    const Variant movimento = Valor(
        "SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO WHERE ID_CREDITO_INDEFINIDO = "
        ":i",
        {credito});
    ASSERT_FALSE(movimento.IsNull());
    EXPECT_EQ(Valor("SELECT ORIGEM || VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m",
                    {movimento})
                  .AsString(),
              "R30");
    ASSERT_TRUE(lista_->Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", credito));
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        e.Select("PageControl1", "Devoluções Créditos");
        script_.Message("Deseja excluir registro?", ui::mrYes);
        e.Click("b_delDevolucao");
        // With the refund gone, only the title of 70 counts, so 100 - 70 = 30,00 is pending again.
        // Both the movement and its link to the credit must then have disappeared from the tables.
        EXPECT_EQ(F_Identificacao_Credito_Detalhe->lValorPendente->Caption(), "30,00");
        e.Click("B_Sair");
    });
    d.Click("B_Altera");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m", {movimento})
                  .AsInt64(),
              0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO WHERE ID_CREDITO_INDEFINIDO = :i",
                    {credito})
                  .AsInt64(),
              0);
    script_.Verify();
}


// A title 10 days late with the fine and interest switched to slot 1: both in
// addition 1 and the net equal to the title's updated value; changing the
// type from 'I' to 'A' shows the change date, back to 'I' clears it.
TEST_F(IdentificacaoCreditoTest, LateTitleLineAndTypeChange) {
    // The other slots, for the second addition and both discounts, are set to 0 so that fine and
    // interest have one place to go. An amount landing elsewhere would show up in ACRESCIMO2 or in
    // the net value.
    Executa("UPDATE KORVA_FIN.PARAMETROS SET REC_ACRESCIMO1_MULTA = 1, REC_ACRESCIMO1_MORA = 1, REC_ACRESCIMO2_MULTA = 0, "
            "REC_ACRESCIMO2_MORA = 0, REC_DESCONTO1_DESCONTO_ATE = 0, REC_DESCONTO1_ABATIMENTO = 0, "
            "REC_DESCONTO2_DESCONTO_ATE = 0, REC_DESCONTO2_ABATIMENTO = 0 WHERE CODIGO_EMPRESA = 1");
    Titulo(72701, 500);
    // The original due date is moved along with the due date, so both describe the same delay of
    // 10 days.
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TRUNC(SYSDATE) - 10, DATA_VENCIMENTO_ORIGINAL = "
            "TRUNC(SYSDATE) - 10, MULTA = 2, MORA_DIARIA = 0.5 WHERE SEQUENCIAL_TITULO_RECEBER = 72701");
    // The expected amounts are asked of the database package for today, the date of the credit,
    // instead of being written as constants. The line in the editor must agree with them.
    const double multa =
        Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(72701, TRUNC(SYSDATE)) FROM DUAL").AsFloat();
    const double mora = Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(72701, TRUNC(SYSDATE)) FROM DUAL").AsFloat();
    const double atualizado =
        Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(72701, TRUNC(SYSDATE)) FROM DUAL").AsFloat();
    // If the fine or the interest came out as zero, the comparison of their sum with addition 1
    // would prove little, so the test stops here.
    ASSERT_GT(multa, 0);
    ASSERT_GT(mora, 0);
    const Variant credito = CreditoDoExtrato(72700, 1000);
    TFormDriver& d = Lista(credito);
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        TF_Identificacao_Credito_Detalhe& ed = *F_Identificacao_Credito_Detalhe;
        e.SetText("edPesquisa", "72701");
        e.Click("b_baixar");
        db::TQuery& q = *ed.Q_Titulo;
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_DOUBLE_EQ(q.FieldByName("ACRESCIMO1").AsFloat(), multa + mora);
        EXPECT_DOUBLE_EQ(q.FieldByName("ACRESCIMO2").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_LIQUIDO").AsFloat(), atualizado);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_BRUTO").AsFloat(), 500);
        // a receipt dated before the credit is refused
        e.SetText("cxDateEdit1", rtl::DateToStr(rtl::Date() - 1));
        // The second title is created while the editor is open and is found when b_baixar
        // searches. It is valid in itself, so the refusal comes from the receipt date, one day
        // before the credit's. The line count staying at 1 shows that nothing was added.
        Titulo(72702, 10);
        e.SetText("edPesquisa", "72702");
        script_.Message("Data da Identificação não pode ser menor que a data de entrada do crédito!");
        e.Click("b_baixar");
        EXPECT_EQ(q.RecordCount(), 1);
        e.Select("RaruzoDBRadioGroup1", "Adiantamento");
        // Choosing an advance also brings up the client panel, and the change date is filled in
        // the dataset at once, before any save. Going back to the created type must clear the
        // field as well as hide the panel.
        EXPECT_TRUE(ed.PnlDataAlteracao->Visible());
        EXPECT_TRUE(ed.pnlCliente->Visible());
        EXPECT_FALSE(ed.Credito().FieldByName("DATA_ALTERACAO_TIPO").IsNull());
        e.Select("RaruzoDBRadioGroup1", "Indefinido");
        EXPECT_FALSE(ed.PnlDataAlteracao->Visible());
        EXPECT_TRUE(ed.Credito().FieldByName("DATA_ALTERACAO_TIPO").IsNull());
        e.Click("B_Sair");
    });
    d.Click("B_Altera");
    script_.Verify();
}

// The reports print the list as it stands: "< Todas >" in the header, no
// title or cheque block for a credit with refunds only, the pending total.
TEST_F(IdentificacaoCreditoTest, ReportsFollowTheList) {
    const Variant credito = CreditoDoExtrato(72800, 250);
    // The refund is built directly from its two rows: a movement of 100 with origin 'R' and,
    // below, the row linking it to the credit. The pending value in the list is therefore 250 -
    // 100 = 150.
    Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
            "CODIGO_HISTORICO, ESPECIE, DOCUMENTO, ORIGEM, VALOR) VALUES (72801, :c, TRUNC(SYSDATE), 20, '2', 'DEV', "
            "'R', 100)",
            {conta_});
    Executa("INSERT INTO KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, ID_CREDITO_INDEFINIDO, "
            "SEQUENCIAL_MOVIMENTO_BANCARIO) VALUES (72802, 72800, 72801)");
    TF_Identificacao_Credito& l = AbreLista();
    TFormDriver d(l);
    // No account is typed, so the search covers all of them. That is why the report's header has
    // nothing before the dash and then "< Todas >".
    d.Click("b_executa");
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", credito));
    EXPECT_DOUBLE_EQ(l.Q_Identificao_Credito->FieldByName("VL_PENDENTE").AsFloat(), 150);
    // The report takes its data from the list as searched, so the list has to be open and executed
    // before the report is generated.
    auto rel = ui::MakeOwned<TF_Rel_Identificacao_credito>("F_Rel_Identificacao_credito");
    for (bool analitico : {true, false}) {
        SCOPED_TRACE(analitico);
        rel->RbAnalitico->SetChecked(analitico);
        rel->RbSintetico->SetChecked(!analitico);
        print::TReport& r = rel->Relatorio();
        const print::TDocument doc = r.Generate();
        std::string texto;
        // The text of the pages is joined, so the checks do not depend on where a page breaks.
        for (const print::TPage& p : doc.Pages) texto += print::PageText(p);
        EXPECT_NE(texto.find("Conta:  - < Todas >"), std::string::npos);
        EXPECT_NE(texto.find(analitico ? "Identificação de Créditos - Analítico" : "Identificação de Créditos - Sintético"),
                  std::string::npos);
        EXPECT_EQ(texto.find("Títulos") != std::string::npos, false);
        EXPECT_EQ(texto.find("Cheques") != std::string::npos, false);
        // The refund heading is expected in the analytic layout and must be missing from the
        // synthetic one, so the loop's flag is itself the expected value. The title and cheque
        // headings are absent from both.
        EXPECT_EQ(texto.find("Devoluções Créditos") != std::string::npos, analitico);
    }
}


// A cheque moved later than the credit's date: No keeps the line out, Yes
// with the movement's date saves it.
TEST_F(IdentificacaoCreditoTest, ChequeMovedLaterAsksForAValidDate) {
    // With interest switched off, the net value checked later can only come from the cheque's own
    // 300.
    Executa("UPDATE KORVA_FIN.TIPO_BAIXA SET CALCULAR_JURO = 0 WHERE CODIGO_TIPO_BAIXA = 1");
    Executa("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, VALOR, VENCIMENTO, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_LOCAL, CODIGO_INDICE, NUMERO_CHEQUE) VALUES (73001, 4, 300, TRUNC(SYSDATE), 1, 1, 1, '301')");
    // The cheque's last movement is put five days after the credit's date, which is what makes the
    // editor ask. Its 100 is part of the check on the value further down.
    Executa("INSERT INTO KORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, TIPO, "
            "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (73009, 73001, 1, TRUNC(SYSDATE) + 5, 100, 100)");
    const std::string depois = rtl::DateToStr(rtl::Date() + 5);
    const Variant credito = CreditoDoExtrato(73000, 500);
    TFormDriver& d = Lista(credito);
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        e.Select("PageControl1", "Cheques");
        e.SetText("ePesqCheque", "73001");
        script_.Message("A última data de movimentação deste cheque (" + depois + ")", ui::mrNo);
        // Answering No leads straight to this second message, and the line count of 0 confirms
        // that the cheque was not taken in.
        script_.Message("Data do movimento inválida. Baixa não efetuada.");
        e.Click("b_baixarCh");
        EXPECT_EQ(F_Identificacao_Credito_Detalhe->Q_Cheque->RecordCount(), 0);
        e.SetText("ePesqCheque", "73001");
        // The script keeps the order of events: first the question answered Yes, then the date
        // dialog it opens. The date given equals the last movement's, which shows that the same
        // day is accepted.
        script_.Message("A última data de movimentação deste cheque (" + depois + ")", ui::mrYes)
            .Modal("F_DataMovimentoCheque", [&](TFormDriver& m) {
                m.SetText("DATA", depois);
                m.Click("B_OK");
            });
        e.Click("b_baixarCh");
        db::TQuery& q = *F_Identificacao_Credito_Detalhe->Q_Cheque;
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(rtl::DateToStr(q.FieldByName("DATA").AsDateTime()), depois);
        // valued at the credit's date, before the later movement
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_LIQUIDO").AsFloat(), 300);
        e.Click("B_Sair");
    });
    d.Click("B_Altera");
    script_.Verify();
}

// A credit returned whole (type 'V'): one debit movement of origin 'B',
// "Crédito Indevido", and the credit stamped though no line matches it.
TEST_F(IdentificacaoCreditoTest, UndueCreditReturnedWhole) {
    // The commitment is set on history 20, not on the credit. It must reach the returned movement
    // from there, and 4103 is looked for in the joined string below.
    Executa("UPDATE KORVA_FIN.HISTORICO_BANCARIO SET CODIGO_EMPENHO = 4103 WHERE CODIGO_HISTORICO_BANCARIO = 20");
    const Variant credito = CreditoDoExtrato(73100, 420);
    TFormDriver& d = Lista(credito);
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        db::TQuery& c = F_Identificacao_Credito_Detalhe->Credito();
        // The return is described directly in the credit's dataset, and B_Grava then turns these
        // fields into a movement. Type, history, kind, document and date are all set before the
        // save.
        c.FieldByName("TIPO").SetAsString("V");
        c.FieldByName("DATA_ALTERACAO_TIPO").SetAsDateTime(rtl::Now());
        c.FieldByName("HISTORICO_BANCARIO_DEVOLUCAO").SetAsInteger(20);
        c.FieldByName("ESPECIE_MOVIMENTO_DEVOLUCAO").SetAsInteger(2);
        c.FieldByName("DOCUMENTO_DEVOLUCAO").SetAsString("IND-1");
        c.FieldByName("DATA_DEVOLUCAO").SetAsDateTime(rtl::Now());
        e.Click("B_Grava");
    });
    d.Click("B_Altera");
    const Variant movimento = Valor(
        "SELECT SEQUENCIAL_MOVIMENTO_DEVOLUCAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i",
        {credito});
    // The credit row keeps the key of the movement made for its return, and the next query depends
    // on it.
    ASSERT_FALSE(movimento.IsNull());
    // The parts are origin, complement, value, commitment and document. The value is the credit's
    // full 420, and IND-1 is the document set in the editor, so the string shows each piece
    // arriving in its column.
    EXPECT_EQ(Valor("SELECT ORIGEM || '|' || COMPLEMENTO || '|' || VALOR || '|' || CODIGO_EMPENHO || '|' || DOCUMENTO "
                    "FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m",
                    {movimento})
                  .AsString(),
              "B|Crédito Indevido|420|4103|IND-1");
    EXPECT_FALSE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i",
                       {credito})
                     .IsNull());
    script_.Verify();
}

// An inactive commitment is refused in the refund dialog, and named as a
// ledger account under the unified chart.
TEST_F(IdentificacaoCreditoTest, InactiveCommitmentRefusedInARefund) {
    Executa("UPDATE KORVA_GER.EMPENHO SET ATIVO = 0 WHERE CODIGO_EMPENHO = 4102");
    // The same inactive commitment 4102 is tried under both settings. With 0 the dialog speaks of
    // "Empenho"; with 1 the label and the message both change to the ledger account wording.
    struct Caso {
        int unificado;
        const char* mensagem;
        const char* rotulo;
    } casos[] = {{0, "Empenho desativado !!", "Empenho"}, {1, "Conta contábil desativada !!", "Conta Contábil"}};
    int id = 73200;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.unificado);
        // The setting is changed before the forms of this case are opened, since the dialog's
        // label is checked as soon as it appears.
        Executa("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = :u", {Variant(c.unificado)});
        const Variant credito = CreditoDoExtrato(++id, 100);
        TFormDriver& d = Lista(credito);
        script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
            e.Select("PageControl1", "Devoluções Créditos");
            script_.Modal("F_Identificacao_Credito_Detalhe_Devolucao", [&](TFormDriver& r) {
                EXPECT_EQ(F_Identificacao_Credito_Detalhe->F_Identificacao_Credito_Detalhe_Devolucao->lbEmpenho->Caption(),
                          c.rotulo);
                r.SetText("DBEdtEmpenho", "4102");
                script_.Message(c.mensagem);
                // The check happens on leaving the field, so the message is queued before the
                // focus moves. The field is then emptied and left a second time without a message,
                // which lets the dialog be closed.
                r.Focus("cxDBDateEdit1");
                r.SetText("DBEdtEmpenho", "");
                r.Focus("cxDBDateEdit1");
                script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
                r.Click("B_Sair");
            });
            e.Click("b_addDevolucao");
            e.Click("B_Sair");
        });
        d.Click("B_Altera");
    }
    script_.Verify();
}


// An advance of client 3302: a title of 3303 (same network) is taken, one
// of another client is refused; a title whose local company is another one
// moves to the account's company when the user says Yes, and only that one.
TEST_F(IdentificacaoCreditoTest, NetworkAndLocalCompanyOfTheTitle) {
    // A shared CGC_MATRIZ is what puts clients 3302 and 3303 in one network. Client 4 is not part
    // of the update.
    Executa("UPDATE KORVA_FIN.CLIENTE SET CGC_MATRIZ = '72345689000105' WHERE CODIGO_CLIENTE IN (3302, 3303)");
    // The three titles add up to 40 + 30 + 20 = 90, below the credit of 100, so no refusal can
    // come from exceeding it.
    Titulo(73301, 40);
    Titulo(73302, 30);
    Titulo(73303, 20);
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = 3303 WHERE SEQUENCIAL_TITULO_RECEBER IN (73301, 73303)");
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA_LOCAL = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 73303");
    const Variant credito = CreditoDoExtrato(73300, 100);
    // Type and created type are both set to 'A', so the credit opens as an advance of client 3302
    // from the start and not as one whose type was changed.
    Executa("UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET TIPO = 'A', TIPO_CRIACAO = 'A', CODIGO_CLIENTE = 3302 WHERE "
            "ID_CREDITO_INDEFINIDO = 73300");
    TFormDriver& d = Lista(credito);
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
        TF_Identificacao_Credito_Detalhe& ed = *F_Identificacao_Credito_Detalhe;
        EXPECT_TRUE(ed.pnlCliente->Visible());
        e.SetText("edPesquisa", "73301");
        e.Click("b_baixar");
        EXPECT_EQ(ed.Q_Titulo->RecordCount(), 1);
        e.SetText("edPesquisa", "73302");  // client 4: another network
        script_.Message("Atenção! Não é permitido informar títulos de clientes ou cedentes diferentes do cliente ou da "
                        "mesma rede de cliente da Identificação de Crédito!");
        e.Click("b_baixar");
        EXPECT_EQ(ed.Q_Titulo->RecordCount(), 1);
        e.SetText("edPesquisa", "73303");
        script_.Message("O Título não pertence a mesma empresa da conta seleciona.Deseja alterar a empresa local (2) "
                        "para a mesma empresa da conta (1)?",
                        ui::mrYes);
        e.Click("b_baixar");
        // The title of 40 and this one of 20 are the accepted lines; the refused title of client 4
        // added nothing.
        EXPECT_EQ(ed.Q_Titulo->RecordCount(), 2);
        e.Click("B_Grava");
    });
    d.Click("B_Altera");
    EXPECT_EQ(Valor("SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 73303")
                  .AsInt64(),
              1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE CODIGO_EMPRESA_LOCAL = 2 AND "
                    "SEQUENCIAL_TITULO_RECEBER <> 73303")
                  .AsInt64(),
              Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE CODIGO_EMPRESA_LOCAL = 2").AsInt64());
    EXPECT_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.GET_VALIDA_VENCIMENTO FROM DUAL").AsInt64(), 1);
    script_.Verify();
}

// Another workstation's work, done while the user reads a question: the
// interaction passes the question on to the script once that work is done.
class OutraEstacaoDuranteAPergunta : public ui::TInteraction {
public:
    // The script is kept by reference and must outlive this object. The question is matched as
    // part of the dialog's text, and the work is any callable, run at most once.
    OutraEstacaoDuranteAPergunta(ui::TInteraction& script, std::string pergunta, std::function<void()> trabalho)
        : script_(script), pergunta_(std::move(pergunta)), trabalho_(std::move(trabalho)) {}
    ui::TDialogAnswer Ask(const ui::TDialogRequest& request) override {
        if (trabalho_ && request.Text.find(pergunta_) != std::string::npos) {
            // The work is moved out and the member cleared before it runs, so a later match, or
            // one raised by the work itself, does not start it again. The explicit nullptr is
            // needed because a moved-from std::function has no guaranteed state.
            const std::function<void()> trabalho = std::move(trabalho_);
            trabalho_ = nullptr;
            trabalho();
        }
        // The request goes on unchanged, so the answers queued in the script are used just as
        // without this wrapper.
        return script_.Ask(request);
    }
    void RunModal(ui::TCustomForm& form) override { script_.RunModal(form); }

private:
    ui::TInteraction& script_;
    std::string pergunta_;
    std::function<void()> trabalho_;
};

// The local company is asked about before the line's transaction, and the
// title searched again inside it. Another workstation (a connection of its
// own) works on the title while the user reads the question: the Yes goes to
// the title it was asked about, or the line is refused with nothing written.
TEST_F(IdentificacaoCreditoTest, LocalCompanyAnswerGoesOnlyToTheTitleAskedAbout) {
    // Each case names the title asked about, the statement the other workstation runs meanwhile,
    // and whether the line must be saved. The name is used only to label failures.
    struct Caso {
        const char* nome;
        int titulo;             // the one asked about, number "NF " + its key
        const char* outraEstacao;
        bool gravado;
    } casos[] = {
        {"the title is settled and reissued under its number", 73411,
         "BEGIN UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_RECEBER = "
         "73411;\n"
         "  INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
         "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, "
         "SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (73412, 1, 2, 'NF 73411', 4, 1, SYSDATE, SYSDATE + 30, "
         "SYSDATE + 30, 40, 1, 'A'); END;",
         false},
        {"the title is changed but still the one the number finds", 73421,
         "UPDATE KORVA_FIN.TITULO_RECEBER SET OBSERVACAO = 'prorrogado' WHERE SEQUENCIAL_TITULO_RECEBER = 73421", true},
    };
    // The text serves twice: it triggers the other workstation's work and is the message the
    // script expects. Both uses must stay in step with the form's wording.
    const char* const pergunta =
        "O Título não pertence a mesma empresa da conta seleciona.Deseja alterar a empresa local (2) para a mesma "
        "empresa da conta (1)?";
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Searching by number instead of key makes the difference here. After the first case's
        // work "NF 73411" leads to title 73412, while "NF 73421" still leads to the title the user
        // was asked about.
        const std::string numero = "NF " + std::to_string(caso.titulo);
        Titulo(caso.titulo, 40);
        Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = :n, CODIGO_EMPRESA_LOCAL = 2 WHERE "
                "SEQUENCIAL_TITULO_RECEBER = :c",
                {Variant(numero), Variant(caso.titulo)});
        // The credit equals the title's 40, so an accepted line covers it in full. Its key is one
        // below the title's, 73410 or 73420, which stays clear of 73412.
        const Variant credito = CreditoDoExtrato(caso.titulo - 1, 40);
        db::OpenOptions opcoes;
        opcoes.user = "JOAO";
        auto outra = db::Connection::Open(banco_.Path(), opcoes);
        OutraEstacaoDuranteAPergunta interacao(script_, pergunta, [&] { outra->Execute(caso.outraEstacao); });
        // The scope is declared after the interaction and so ends before it at the close of each
        // case. It is in place before the list is opened, so the editor's question passes through
        // the wrapper.
        ui::TInteractionScope escopo(interacao);
        TFormDriver& d = Lista(credito);
        script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
            TF_Identificacao_Credito_Detalhe& ed = *F_Identificacao_Credito_Detalhe;
            e.Select("ComboBox1", "Número Título");
            e.SetText("edPesquisa", numero);
            script_.Message(pergunta, ui::mrYes);
            // In the refused case a second message follows the Yes, naming the title originally
            // asked about. In the other case none is expected.
            if (!caso.gravado)
                script_.Message("O título " + std::to_string(caso.titulo) +
                                ", sobre o qual foi feita a pergunta da empresa local, não é mais o que a pesquisa "
                                "encontra (outra estação o alterou ou baixou). Nada foi gravado: pesquise o título "
                                "novamente.");
            e.Click("b_baixar");
            EXPECT_EQ(ed.Q_Titulo->RecordCount(), caso.gravado ? 1 : 0);
            e.Click(caso.gravado ? "B_Grava" : "B_Sair");
        });
        d.Click("B_Altera");
        script_.Verify();
        // A saved line means the Yes took effect and the local company is now 1. In the refused
        // case the title must still have 2, although the user answered Yes.
        EXPECT_EQ(Valor("SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :c",
                        {Variant(caso.titulo)})
                      .AsInt64(),
                  caso.gravado ? 1 : 2);
        // The credit's key is used as the movement's key, which holds because CreditoDoExtrato
        // gives both the same number. Receipt and credit line are checked separately, so one
        // written without the other would be noticed.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :m",
                        {credito})
                      .AsInt64(),
                  caso.gravado ? 1 : 0);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = :i",
                        {credito})
                      .AsInt64(),
                  caso.gravado ? 1 : 0);
        if (!caso.gravado) {
            // the title found in its place keeps its company and has no receipt
            EXPECT_EQ(Valor("SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = "
                            "73412")
                          .AsInt64(),
                      2);
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 73412")
                          .AsInt64(),
                      0);
        }
    }
}

}  // namespace
