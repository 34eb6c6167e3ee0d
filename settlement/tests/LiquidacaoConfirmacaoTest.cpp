// The settlement editor's "&OK": the titles settled with the cash-register
// rows in one transaction; a refusal rolls everything back and keeps the
// editor open with its draft.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"

#include "platform/print/tests/TestFiles.h"
#include "platform/rtl/DateTime.h"
#include "settlement/Controles.h"
#include "settlement/tests/EditorLiquidacaoFixture.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

class LiquidacaoConfirmacaoTest : public EditorLiquidacaoFixture {
protected:
    int64_t Conta(const std::string& sql, const Variant& id) { return Valor(sql, {id}).AsInt64(); }
};

TEST(LinhaTituloCaixaTest, FieldsPaddedAndCut) {
    struct Caso {
        const char* usuario;
        const char* esperado;
    } casos[] = {{"KORVA", "\x1B\x0F" "010001234042|05032026KORVA     000077|0005001      $1234,50+\x1B" "P"},
                 {"ADMINISTRADOR", "\x1B\x0F" "010001234042|05032026ADMINISTRA000077|0005001      $1234,50+\x1B" "P"},
                 {" ANA ", "\x1B\x0F" "010001234042|05032026ANA       000077|0005001      $1234,50+\x1B" "P"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario);
        EXPECT_EQ(LinhaTituloCaixa(1, 1234, 42, rtl::EncodeDate(2026, 3, 5), c.usuario, 77, 5001, 1234.5),
                  c.esperado);
    }
    // wider numbers keep every digit
    EXPECT_EQ(LinhaTituloCaixa(123, 12345678, 1234, rtl::EncodeDate(2026, 3, 5), "A", 1234567, 12345678, 0.5)
                  .substr(2, 25),
              "123123456781234|05032026A");
}

TEST_F(LiquidacaoConfirmacaoTest, CashRegisterRowsOfTwoTitlesInOneTransaction) {
    NovoTitulo(81101, 40001, 100);
    NovoTitulo(81102, 40001, 50);
    Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1, AUTENTICA_DOCUMENTO_LIQUIDACAO = 0");
    const int64_t antes = Valor("SELECT NVL(MAX(ID_CAIXA_FINANCEIRA), 0) FROM KORVA_FIN.CAIXA_FINANCEIRA").AsInt64();
    double id = 0;
    Liquida({81101, 81102}, [&](TFormDriver& d, Editor& e) {
        id = e.v_id_transacao_liquidacao;
        d.SetText("DBEdit1", "56789");
        d.Focus("DBGrid1");
        Digita(d, e, 1, "150,00");
        ASSERT_TRUE(e.B_OK->Enabled());
        d.Click("B_OK");
        EXPECT_EQ(e.v_id_transacao_liquidacao, 0);
    });
    script_.Verify();
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                    {Variant(id)})
                  .AsString(),
              "E");
    const Variant desde(antes);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE ID_CAIXA_FINANCEIRA > :a AND TIPO = 'C'",
                    desde),
              1);
    auto q = settlement::Consulta(
        "SELECT LINHA_IMPRESSA, SEQUENCIAL, VALOR FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE ID_CAIXA_FINANCEIRA > :a AND "
        "TIPO = '+' ORDER BY ID_CAIXA_FINANCEIRA",
        {{"a", desde}});
    ASSERT_EQ(q->RecordCount(), 2);
    const int64_t primeiro = static_cast<int64_t>(q->Fields()[1].AsFloat());
    const std::string linha1 = q->Fields()[0].AsString();
    EXPECT_DOUBLE_EQ(q->Fields()[2].AsFloat(), 100);
    q->Next();
    // consecutive numbers; the same company, key, date and user on both lines
    EXPECT_EQ(static_cast<int64_t>(q->Fields()[1].AsFloat()), primeiro + 1);
    const std::string linha2 = q->Fields()[0].AsString();
    EXPECT_EQ(linha1.substr(0, 11), linha2.substr(0, 11));
    EXPECT_EQ(linha1.substr(15, 18), linha2.substr(15, 18));
    EXPECT_NE(linha1.find("0081101       $100,00+"), std::string::npos) << linha1;
    EXPECT_NE(linha2.find("0081102        $50,00+"), std::string::npos) << linha2;
}

TEST_F(LiquidacaoConfirmacaoTest, GrainLineNotUnderTheCursorWithoutSupplierRollsBack) {
    NovoTitulo(81111, 40001, 100);
    Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1, AUTENTICA_DOCUMENTO_LIQUIDACAO = 0");
    const int64_t caixa = Valor("SELECT COUNT(*) FROM KORVA_FIN.CAIXA_FINANCEIRA").AsInt64();
    Liquida({81111}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 3909, "40,00");
        Digita(d, e, 1, "60,00");
        ASSERT_TRUE(e.B_OK->Enabled());
        script_.Message("Fornecedor Deve Ser Informado !");
        script_.Message("Problemas ao Executar a Liquidação dos Títulos! \r");
        d.Click("B_OK");
        EXPECT_TRUE(e.Visible());
        EXPECT_NE(e.v_id_transacao_liquidacao, 0);
        EXPECT_EQ(e.Q_Transacao_Liquidacao->State(), db::dsEdit);
        EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                        {Variant(e.v_id_transacao_liquidacao)})
                      .AsString(),
                  "P");
    });
    script_.Verify();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CAIXA_FINANCEIRA").AsInt64(), caixa);
    EXPECT_DOUBLE_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(81111, SYSDATE) FROM DUAL").AsFloat(), 100);
}

TEST_F(LiquidacaoConfirmacaoTest, ValidationRefusalOfAnOffsetLineRollsBack) {
    NovoTitulo(81121, 40001, 100);
    Liquida({81121}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 1, "100,00");
        // an executed settlement cannot be executed twice: the claim of the header refuses
        Executa("UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET SITUACAO = 'E' WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                {Variant(e.v_id_transacao_liquidacao)});
        script_.Message("Problemas ao Executar a Liquidação dos Títulos! \r");
        d.Click("B_OK");
        EXPECT_TRUE(e.Visible());
        Executa("UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET SITUACAO = 'P' WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                {Variant(e.v_id_transacao_liquidacao)});
    });
    script_.Verify();
    EXPECT_DOUBLE_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(81121, SYSDATE) FROM DUAL").AsFloat(), 100);
}

// The client is also a supplier: a CD line of 300,00 over its payable of
// 300,00 receives the title ("LTR") and pays the payable ("LTP").
TEST_F(LiquidacaoConfirmacaoTest, OffsetLinePaysTheChosenPayable) {
    NovoTitulo(81141, 40001, 300);
    Executa("INSERT INTO KORVA_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (81141, "
            "'Compensação de devolução', 'CD', 1)");
    Executa("UPDATE KORVA_VEN.PARAMETROS SET TIPO_BAIXA_COMPEN_DEV_RECEBER = 81141 WHERE CODIGO_EMPRESA = 1");
    Executa("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
            "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (81141, 1, 40001, 'P81141', :e, :v, 300)",
            {Variant::FromDate(rtl::EncodeDate(2026, 11, 1)), Variant::FromDate(rtl::EncodeDate(2099, 1, 1))});
    double id = 0;
    Liquida({81141}, [&](TFormDriver& d, Editor& e) {
        id = e.v_id_transacao_liquidacao;
        InsereClausulaIn(99, Variant(81141));
        e.AtualizaCompensacao();
        ASSERT_TRUE(e.B_OK->Enabled());
        d.Click("B_OK");
        EXPECT_EQ(e.v_id_transacao_liquidacao, 0);
    });
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE ID_TRANSACAO_LIQUIDACAO = :id AND "
                    "SEQUENCIAL_TITULO_RECEBER = 81141 AND ORIGEM = 'LTR' AND VALOR_LIQUIDO = 300",
                    Variant(id)),
              1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA P JOIN KORVA_FIN.TRANSACAO_RECEBER_PAGAR R ON "
                    "R.ID_PAGAMENTO_FATURA = P.ID_PAGAMENTO_FATURA WHERE R.ID_TRANSACAO_LIQUIDACAO = :id AND "
                    "P.SEQUENCIAL_TITULO_PAGAR = 81141 AND P.ORIGEM_LANCAMENTO = 'LTP' AND P.VALOR_LIQUIDO = 300",
                    Variant(id)),
              1);
    EXPECT_FALSE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 81141")
                     .IsNull());
    EXPECT_FALSE(
        Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 81141").IsNull());
}

TEST_F(LiquidacaoConfirmacaoTest, ApprovalRowsKeepTheReportAndNoFileIsLeft) {
    NovoTitulo(81131, 40001, 100);
    NovoTitulo(81132, 40001, 30);
    Executa("UPDATE KORVA_FIN.PARAMETROS SET APROVACAO_LIQ_CANCEL_RECEBER = 1 WHERE CODIGO_EMPRESA = 1");
    double id = 0;
    Liquida({81131, 81132}, [&](TFormDriver& d, Editor& e) {
        id = e.v_id_transacao_liquidacao;
        Digita(d, e, 4, "130,00");
        d.SetText("mmObservacao", "acordo comercial");
        d.Focus("DBGrid1");
        d.Click("B_OK");
        EXPECT_EQ(e.v_id_transacao_liquidacao, 0);
    });
    script_.Verify();
    auto q = settlement::Consulta(
        "SELECT RELATORIO_LIQUIDACAO FROM KORVA_GER.RECEBIMENTO_FATURA_WF WHERE ID_TRANSACAO_LIQUIDACAO = :id",
        {{"id", Variant(id)}});
    ASSERT_EQ(q->RecordCount(), 2);
    for (; !q->Eof(); q->Next()) {
        const rtl::Blob pdf = q->Fields()[0].Value().AsBlob();
        ASSERT_GT(pdf.size(), 4u);
        EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 4), "%PDF");
        // the title's currency in its heading, the settlement's in " Dados da Baixa "
        const std::string arquivo = ArquivoTemporario("aprovacao-", ".pdf");
        std::ofstream(arquivo, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()),
                                                      static_cast<std::streamsize>(pdf.size()));
        const std::string texto = print::testing::RunCommand("pdftotext -layout '" + arquivo + "' -");
        std::filesystem::remove(arquivo);
        std::string moedas;  // the lines that show a currency, their blanks run together
        std::istringstream linhas(texto);
        for (std::string l; std::getline(linhas, l);) {
            if (l.find("Moeda:") == std::string::npos) continue;
            std::istringstream palavras(l);
            std::string linha;
            for (std::string p; palavras >> p;) linha += (linha.empty() ? "" : " ") + p;
            moedas += linha + "\n";
        }
        EXPECT_EQ(moedas,
                  "Moeda: 1 - Real Espécie Cobrança:\nMoeda: 1 - Real Documento: T81131\n"
                  "Moeda: 1 - Real Espécie Cobrança:\nMoeda: 1 - Real Documento: T81132\n")
            << texto;
    }
    for (const auto& f : std::filesystem::directory_iterator(PastaTemporaria()))
        EXPECT_EQ(f.path().filename().string().find("RELATORIO_LIQUIDACAO"), std::string::npos) << f.path();
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::current_path()))
        EXPECT_EQ(f.path().filename().string().find("RELATORIO_LIQUIDACAO"), std::string::npos) << f.path();
}

}  // namespace
