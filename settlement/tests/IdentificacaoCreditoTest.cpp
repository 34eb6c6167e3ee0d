// Credit identification driven as a user would: the list's criteria and
// commands, a manual credit entered through the editor, title lines settled
// at once and removed, refunds, reversal and its undo, and the reports.
#include <gtest/gtest.h>

#include <string>

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"
#include "settlement/U_Rel_Identificacao_credito.h"
#include "settlement/tests/LiquidacaoFixture.h"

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
    EXPECT_EQ(SituacaoCredito(Variant::FromDate(45000), Variant("KORVA")), "ESTORNADO");
    EXPECT_EQ(SituacaoCredito(Variant::FromDate(45000), Variant::Null()), "IDENTIFICADO");
    EXPECT_EQ(SituacaoCredito(Variant::Null(), Variant::Null()), "PENDENTE");
}

class IdentificacaoCreditoTest : public LiquidacaoFixture {
protected:
    void SetUp() override {
        LiquidacaoFixture::SetUp();
        conta_ = Valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = '56789' "
                       "AND CODIGO_EMPRESA = 1");
        Executa("UPDATE KORVA_FIN.CONTA_CORRENTE SET CODIGO_INDICE = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = :c", {conta_});
    }
    void TearDown() override {
        lista_.reset();
        LiquidacaoFixture::TearDown();
    }
    TF_Identificacao_Credito& AbreLista() {
        lista_ = ui::MakeOwned<TF_Identificacao_Credito>("F_Identificacao_Credito");
        lista_->Show();
        return *lista_;
    }
    void Titulo(int chave, double valor) {
        Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
                "VALOR, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (:c, 1, 1, :n, 4, 1, SYSDATE, SYSDATE + "
                "30, SYSDATE + 30, :v, 1, 'A')",
                {Variant(chave), Variant(std::to_string(chave)), Variant(valor)});
    }
    // A manual credit of the value through "&Novo" and the editor's "&Grava".
    double NovoCredito(TFormDriver& d, const std::string& valor) {
        d.SetText("Edit2", "56789");
        d.Focus("RaruzoDateTimeEdit1");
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
        return Valor("SELECT MAX(ID_CREDITO_INDEFINIDO) FROM KORVA_FIN.CREDITO_INDEFINIDO").AsFloat();
    }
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
    d.Check("CheckBox1", false);
    d.Check("CheckBox2", false);
    EXPECT_TRUE(l.CheckBox1->Checked());
    EXPECT_FALSE(l.CheckBox2->Checked());
    script_.Message("Número de Conta Corrente Inválido !");
    d.Click("B_Novo");
    // an account of another company is no account of this one
    script_.Message("Número de Conta Corrente Inválido !");
    d.SetText("Edit2", "13000456");
    d.Focus("RaruzoDateTimeEdit1");
    EXPECT_EQ(l.sequencial_conta_corrente, -1);
    script_.Verify();
}

TEST_F(IdentificacaoCreditoTest, ManualCreditIdentifiedByTitlesAndRefundThenReversed) {
    Titulo(72101, 60);
    TF_Identificacao_Credito& l = AbreLista();
    TFormDriver d(l);
    const double id = NovoCredito(d, "100");
    ASSERT_GT(id, 0);
    const Variant chave(id);
    EXPECT_EQ(Valor("SELECT ORIGEM || TIPO || TIPO_CRIACAO || VALOR FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE "
                    "ID_CREDITO_INDEFINIDO = :i",
                    {chave})
                  .AsString(),
              "MII100");
    const Variant mov = Valor(
        "SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i", {chave});
    EXPECT_EQ(Valor("SELECT DOCUMENTO || '|' || CODIGO_HISTORICO || '|' || VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO "
                    "WHERE SEQUENCIAL_MOVIMENTO = :m",
                    {mov})
                  .AsString(),
              "DEP-1|11|100");
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", chave));
    EXPECT_TRUE(l.bEstornar->Enabled());

    // the title settled at once: receipt and link; not yet identified
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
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
    EXPECT_TRUE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = :i",
                      {chave})
                    .IsNull());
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
    d.Check("CheckBox3", true);
    d.Click("b_executa");
    ASSERT_TRUE(l.Q_Identificao_Credito->Locate("ID_CREDITO_INDEFINIDO", chave));
    EXPECT_EQ(l.Q_Identificao_Credito->FieldByName("SITUACAO").AsString(), "ESTORNADO");
    EXPECT_EQ(l.bEstornar->Caption(), "Desfazer Estorno");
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
    const Variant antes = Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_INDEFINIDO");
    script_.Modal("F_Identificacao_Credito_Detalhe", [&](TFormDriver& e) {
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

}  // namespace
