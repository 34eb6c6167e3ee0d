// Confirming an identification that starts from one title or cheque: the
// receipts, cheque movements and links per credit, the stamps, and nothing
// written when the credits do not add up or a credit fails.
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "settlement/ConfirmacaoIdentificacao.h"
#include "settlement/tests/LiquidacaoFixture.h"

namespace {

using confirmacao_identificacao::Confirma;
using confirmacao_identificacao::TCreditoEscolhido;
using rtl::Variant;

// Each test makes its own credits through Credito, calls Confirma and then reads the tables back.
// The title of 144 is inserted for all of them by SetUp.
class ConfirmacaoIdentificacaoTest : public LiquidacaoFixture {
protected:
    void SetUp() override {
        LiquidacaoFixture::SetUp();
        conta_ = Valor("SELECT SEQUENCIAL_CONTA_CORRENTE FROM KORVA_FIN.CONTA_CORRENTE WHERE NUMERO_CONTA = '56789'");
        // The value of 144 is chosen so that 6 of additions brings the net to 150, the sum of the
        // credits 50 and 100 in the first test.
        Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, "
                "SEQUENCIAL_ESPECIE_TITULO) VALUES (72901, 1, 1, '72901', 4, 1, SYSDATE, SYSDATE, 144, 1)");
    }
    // Inserts a bank movement and its unidentified credit, then returns the choice a user would
    // make of it. valor is the credit's full amount and usado the part taken; they differ only in
    // the cheque test.
    TCreditoEscolhido Credito(int id, double valor, double usado, int dia) {
        const Variant data = Variant::FromDate(rtl::EncodeDate(2026, 12, dia));
        Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
                "DATA_MOVIMENTO, CODIGO_HISTORICO, ESPECIE, VALOR, CODIGO_EMPRESA) VALUES (:m, :c, :d, 12, '1', :v, 1)",
                {Variant(id), conta_, data, Variant(valor)});
        // One number serves as credit id and movement key, which is why IdCredito and Movimento
        // are equal below. DATA_IDENTIFICACAO is not set, so the credit starts pending.
        Executa("INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
                "CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO) VALUES (:i, :i, 1, :v, 'E', 'I')",
                {Variant(id), Variant(valor)});
        TCreditoEscolhido c;
        c.IdCredito = id;
        c.Movimento = id;
        c.TipoBaixa = Variant(1);
        c.Data = rtl::EncodeDate(2026, 12, dia);
        c.Valor = usado;
        return c;
    }
    // Joins the first column of each row with a semicolon after it, so one string comparison
    // checks values, order and row count; no rows gives an empty string.
    std::string Linhas(const std::string& sql) {
        std::string r;
        auto st = banco_.Host().Prepare(sql);
        while (st->Step()) r += st->Column(0).AsString() + ";";
        return r;
    }
    Variant conta_;
};

TEST_F(ConfirmacaoIdentificacaoTest, TitleReceiptsPerCreditWithTheirShares) {
    const std::vector<TCreditoEscolhido> creditos = {Credito(72911, 50, 50, 10), Credito(72912, 100, 100, 11)};
    // The 600 is in hundredths, 6,00 in all. It is split equally, not in proportion to the
    // credits: 3 each, so the gross values are 50 - 3 = 47 and 100 - 3 = 97, which add up to the
    // title's 144. Each receipt carries its own credit's date.
    Confirma(false, 72901, creditos, 150, {600, 0, 0, 0}, {});
    EXPECT_EQ(Linhas("SELECT TO_CHAR(r.DATA, 'DD/MM') || ' ' || r.VALOR_BRUTO || ' ' || r.ACRESCIMO1 || ' ' || "
                     "r.VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_TITULO r JOIN KORVA_FIN.CREDITO_IDENTIFICADO ci ON "
                     "ci.ID_RECEBIMENTO_TITULO = r.SEQUENCIAL_RECEBIMENTO WHERE r.SEQUENCIAL_TITULO_RECEBER = 72901 "
                     "ORDER BY ci.ID_CREDITO_INDEFINIDO"),
              "10/12 47 3 50;11/12 97 3 100;");
    // Two rows of today's date are expected, one per credit, so a single stamped credit would
    // fail.
    EXPECT_EQ(Linhas("SELECT NVL(TO_CHAR(DATA_IDENTIFICACAO), '-') FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE "
                     "ID_CREDITO_INDEFINIDO IN (72911, 72912) AND DATA_IDENTIFICACAO IS NOT NULL"),
              Linhas("SELECT TO_CHAR(TRUNC(SYSDATE)) FROM DUAL") + Linhas("SELECT TO_CHAR(TRUNC(SYSDATE)) FROM DUAL"));
    // the title is settled by its receipts
    EXPECT_FALSE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72901").IsNull());
}

TEST_F(ConfirmacaoIdentificacaoTest, RefusalsAndFailuresWriteNothing) {
    // Each case breaks one rule alone. The credits total 149,99, a cent short of 150 in the first;
    // in the second the net matches and only the key is absent.
    struct Caso {
        const char* nome;
        double chave, liquido;
        const char* mensagem;
    } casos[] = {{"credits short of the net", 72901, 150, "A soma dos créditos excede ou é inferior ao valor líquido do "
                                                          "título. Verifique!"},
                 {"no title chosen", 0, 149.99, "Selecione o título ou cheque a identificar!"}};
    // The same credits serve both refusals and the later failure, which is possible because none
    // of those attempts may leave anything behind.
    const std::vector<TCreditoEscolhido> creditos = {Credito(72921, 49.99, 49.99, 10), Credito(72922, 100, 100, 11)};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The message is announced to the script before the call that shows it; the refusal then
        // ends in EAbort.
        script_.Message(c.mensagem);
        EXPECT_THROW(Confirma(false, c.chave, creditos, c.liquido, {}, {}), rtl::EAbort);
    }
    // a failure at the second credit leaves no row of the first
    std::vector<TCreditoEscolhido> falha = creditos;
    falha[1].TipoBaixa = Variant(1234567);  // past the column's five digits
    EXPECT_ANY_THROW(Confirma(false, 72901, falha, 149.99, {}, {}));
    // The first credit is valid, so its link or receipt would be counted here if the work done
    // before the failure had been kept.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO IN (72921, 72922, "
                    "72999)")
                  .AsInt64(),
              0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 72901").AsInt64(),
              0);
    script_.Verify();
}

TEST_F(ConfirmacaoIdentificacaoTest, ChequeMovementsAndAPartlyUsedCredit) {
    Executa("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, VALOR, VENCIMENTO, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_LOCAL, CODIGO_INDICE, NUMERO_CHEQUE) VALUES (72931, 4, 80, SYSDATE, 1, 1, 1, '931')");
    // The net of 80 is matched against the part used, not the credit's full 100.
    Confirma(true, 72931, {Credito(72932, 100, 80, 12)}, 80, {}, {});
    // The movement is dated 12/12, the day of the credit, not the cheque's due date.
    EXPECT_EQ(Linhas("SELECT TIPO || ' ' || TO_CHAR(DATA, 'DD/MM') || ' ' || VALOR_LIQUIDO FROM "
                     "KORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 72931"),
              "1 12/12 80;");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_INDEFINIDO = 72932")
                  .AsInt64(),
              1);
    // 20,00 left: still pending
    EXPECT_TRUE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 72932")
                    .IsNull());
}

}  // namespace
