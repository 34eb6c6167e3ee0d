// "&Modifica" of a paid title: the paid line in the line dialog with its
// amounts and date locked; only the accounts, the observation and (without
// a bank movement) the receipt number are written; conversions and payments
// with an IVA withholding receipt are refused before anything opens.
#include <gtest/gtest.h>

#include <string>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

class ModificaPago : public testes::TelaPagamentoTeste {
protected:
    ModificaPago() {
        // 46001 paid by cheque 850 of the Bradesco account: 1500 + 16 of arrears to addition 1
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
            "CODIGO_HISTORICO, ESPECIE, DOCUMENTO, NOMINAL, VALOR, ORIGEM, CODIGO_EMPRESA, SITUACAO) VALUES (8501, 102, "
            "TO_DATE('17/12/2026', 'DD/MM/YYYY'), 23, 'CHE', '850', 'FORNECEDOR', 1516, 'P', 1, 'N')");
        Sql("INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
            "ID_TRANSACAO_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (8501, 46001, 85010, 1516)");
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, "
            "CONTA_ACRESCIMO1, CODIGO_INDICE, VALOR_COTACAO, NUMERO_RECIBO, OBSERVACAO) VALUES (8501, 46001, 8501, "
            "TO_DATE('17/12/2026', 'DD/MM/YYYY'), 4501, 1500, 1516, 16, 46001, 1, 1, 'R-1', 'pago')");
        // 46002 settled without movement
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
            "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, DESCONTO1, CONTA_DESCONTO1, NUMERO_RECIBO) VALUES (8502, "
            "46002, TO_DATE('17/12/2026', 'DD/MM/YYYY'), 4505, 2000, 1900, 100, 46003, 'R-2')");
        Tela();
    }
    std::string Pago(const std::string& coluna, const char* tabela, const char* chave) {
        return Valor("SELECT " + coluna + " FROM KORVA_FIN." + tabela + " WHERE " + chave).AsString();
    }
};

// A conversion or an IVA withholding receipt: the message, and no dialog.
TEST_F(ModificaPago, ConversionsAndWithholdingsOpenNothing) {
    struct Caso {
        const char* preparo;
        double movimento, chave, titulo, tituloMovimento;
        const char* mensagem;
    } casos[] = {
        {"INSERT INTO KORVA_FIS.COMPROVANTE_RETENCAO_IVA (ID_RELACIONAMENTO_RETENCAO_IVA, ID_TRANSACAO_PAGAMENTO, "
         "NUMERO_COMPROVANTE_RETENCAO) VALUES (8501, 8501, '001-0001')",
         8501, 8501, 46001, 0,
         "ATENÇÃO! Não é permitido fazer cancelamento ou modificação de titulos parcial quando houver retenção."},
        {"INSERT INTO KORVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM) "
         "VALUES (8502, 8502, 46002)",
         0, 8502, 46002, 46002, "Atenção! Baixas realizadas atraves do processo de conversão não podem ser canceladas."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        Sql(c.preparo);
        script_.Message(c.mensagem);
        EXPECT_THROW(Tela().ModificaPagamento(c.movimento, c.chave, c.titulo, c.tituloMovimento), rtl::EAbort);
    }
    EXPECT_EQ(script_.Remaining(), 0);
}

// A bank movement's line: the accounts and the observation change, the
// amounts, the date and the receipt number stay as paid.
TEST_F(ModificaPago, AMovementLineChangesOnlyItsAccountsObservationAndReceipt) {
    script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [](TFormDriver& d) {
        auto& f = static_cast<TF_Pagamento_Titulo_Novo_Baixa_Detalhe&>(d.Form());
        EXPECT_FALSE(f.RaruzoDBDateTimeEdit1->Enabled());
        for (ui::TDBEdit* e : {f.DBEdit6, f.DBEdit7, f.DBEdit8, f.DBEdit9, f.DBEdit10}) EXPECT_TRUE(e->ReadOnly());
        EXPECT_EQ(f.DBText6->Caption(), "JUROS PASSIVOS");
        d.SetText("DBEdit1", "R-99");
        d.SetText("DBEdit11", "3310102");
        d.Focus("DBMemo1");
        d.SetText("DBMemo1", "multa contabilizada");
        d.Click("B_Grava");
    });
    Tela().ModificaPagamento(8501, 8501, 46001, 0);
    const char* chave = "SEQUENCIAL_PAGAMENTO_TITULO = 8501";
    EXPECT_EQ(Pago("CONTA_ACRESCIMO1", "PAGAMENTO_TITULO", chave), "46002");
    EXPECT_EQ(Pago("OBSERVACAO", "PAGAMENTO_TITULO", chave), "multa contabilizada");
    EXPECT_EQ(Pago("NUMERO_RECIBO", "PAGAMENTO_TITULO", chave), "R-99");
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_LIQUIDO FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8501")
                         .AsFloat(),
                     1516);
    EXPECT_EQ(rtl::DateToStr(Valor("SELECT DATA_PAGAMENTO FROM KORVA_FIN.PAGAMENTO_TITULO "
                                   "WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8501")
                                 .AsDateTime()),
              "17/12/2026");
    EXPECT_TRUE(Valor("SELECT CONTA_DESCONTO1 FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8501")
                    .IsNull());
}

// Without movement the receipt number changes too; an account typed on an
// amount of 0 is refused by name, and once taken away the line is saved.
TEST_F(ModificaPago, APaymentWithoutMovementChangesItsReceiptToo) {
    script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [this](TFormDriver& d) {
        d.SetText("DBEdit1", "R-3");
        d.SetText("DBEdit13", "3410102");
        d.SetText("DBEdit12", "3310101");
        d.Focus("DBMemo1");
        script_.Message("Conta Acréscimo 2 informada sem valor !");
        d.Click("B_Grava");
        d.SetText("DBEdit12", "");
        d.Focus("DBMemo1");
        d.Click("B_Grava");
    });
    Tela().ModificaPagamento(0, 8502, 46002, 46002);
    const char* chave = "ID_PAGAMENTO_FATURA = 8502";
    EXPECT_EQ(Pago("NUMERO_RECIBO", "PAGAMENTO_FATURA", chave), "R-3");
    EXPECT_EQ(Pago("CONTA_DESCONTO1", "PAGAMENTO_FATURA", chave), "46004");
    EXPECT_EQ(Pago("CONTA_ACRESCIMO2", "PAGAMENTO_FATURA", chave), "");
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_LIQUIDO FROM KORVA_FIN.PAGAMENTO_FATURA WHERE ID_PAGAMENTO_FATURA = 8502").AsFloat(),
                     1900);
}

}  // namespace
