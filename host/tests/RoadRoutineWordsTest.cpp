// What the host's routines say, as a clerk reads it in the page: each
// command's result and refusals in Portuguese, titles by their number, a
// batch with its count and value, and no English word of the program.
#include <gtest/gtest.h>

#include <regex>

#include "host/tests/RoadHost.h"

using namespace erphost::testing_support;

namespace {

using RoadRoutineWords = RoadHost;

// Words of the program's English that no routine's output may carry.
void ExpectNoEnglish(const std::string& text) {
    static const std::regex english(
        R"(\b(title|batch|nothing|written|approved|settled|not sent|page|output|stamped|document|account|order|)"
        R"(company|unknown)\b)",
        std::regex::icase);
    EXPECT_FALSE(std::regex_search(text, english)) << text;
}

// Each routine walked in turn on one demo copy, as a clerk does: the line it
// prints (a pattern over the whole of its output stream) and its status.
TEST_F(RoadRoutineWords, EachRoutineSaysWhatItDidInPortuguese) {
    Execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
    // AB-100 (80001, company 1, 480,00) paid through Itaú; account 101 is the company's Itaú account
    Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, CODIGO_BANCO_MODALIDADE) VALUES (99001, 80001, 480, '01', 20, 341)");
    const std::string pdf = (dir / "boletos.pdf").string();
    const std::string itau = KORVA_SOURCE_DIR "/returnfiles/demo/retorno_itau.ret";
    const struct {
        const char* routine;
        std::vector<std::string> args;
        int status;
        bool onError;        // the pattern is of the error stream
        std::string pattern;  // of the whole stream
    } casos[] = {
        {"visa", {"approve", "80001", "--visa"}, 0, false, "Título AB-100 vistado\\.\n"},
        {"batch of a title only seen", {"batch", "--account", "101", "--date", Dia(3), "80001"}, 1, true,
         "Nada foi gravado:\nTítulo AB-100: não aprovado\\.\n"},
        {"approval", {"approve", "80001"}, 0, false, "Título AB-100 aprovado\\.\n"},
        {"approval of a settled title", {"approve", "80003"}, 1, true,
         "Nada foi gravado:\nTítulo CT-33: já liquidado em [0-9]{2}/[0-9]{2}/[0-9]{4}\\.\n"},
        {"approval of another company's title", {"approve", "80001", "--company", "2"}, 1, true,
         "erphost: O título AB-100 é da empresa 1, não da empresa 2 da sessão\\. Nada foi feito\\.\n"},
        {"batch", {"batch", "--account", "101", "--date", Dia(3), "80001"}, 0, false,
         "Lote [0-9]+ criado com 1 título, 480,00 a pagar em " + Dia(3) +
             "; envie-o em \"Remessa de Pagamento Eletrônico\"\\.\n"},
        {"batch of a title batched already", {"batch", "--account", "101", "--date", Dia(3), "80001"}, 1, true,
         "Nada foi gravado:\nTítulo AB-100: nenhuma modalidade de pagamento pelo banco 341 a pagar\\.\n"},
        {"remittance", {"remittance", "7001"}, 0, false, "Lote 7001 enviado\\. Arquivo de remessa: .*/[A-Z0-9]+\\.REM\n"},
        {"remittance of a batch sent", {"remittance", "7001"}, 1, true,
         "O lote 7001 não é um lote de pagamento eletrônico aprovado \\(situação E, tipo [A-Z]\\); só se envia um lote na "
         "situação A\\.\n"},
        {"remittance of no batch", {"remittance", "99999"}, 1, true, "O lote 99999 não existe\\.\n"},
        {"return", {"return", "itau", itau}, 0, false,
         "Arquivo de retorno retorno_itau\\.ret \\(Confirmação de Pagamentos\\): 4 itens lidos\\.\n"
         "(  Título [^\n]+, aceito pelo banco \\(ocorrência 00\\)\\.\n){4}"
         "Aceitos pelo banco: 4; recusados: 0\\.\nO retorno pode ser processado em \"Processa Retorno\"\\.\n"},
        {"return of a file that is none", {"return", "itau", (dir / "nenhum.ret").string()}, 1, false,
         "Arquivo de retorno nenhum\\.ret: nenhum item lido\\.\n"},
        {"certificate", {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set",
                         "edCertificado=4471", "--set", "RaruzoRadioGroup1=0"},
         0, false,
         "---- página 1\n[\\s\\S]*---- lotes carimbados \\(documento 4471\\)\n"
         "(  Lote [0-9]+ \\(S\\.I\\.F\\. [0-9]+\\): G 4471\n)+"},
        {"certificate without its number",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5902"}, 2, true,
         "erphost certificate: O número do certificado precisa ser maior que zero \\(--set edCertificado=N, até 9 "
         "algarismos\\); nada foi impresso nem carimbado\\.\nusage: erphost certificate [^\n]+\n"},
        {"certificate of another company's order",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5902", "--set", "edCertificado=4472",
          "--company", "2"},
         1, true, "erphost: O pedido 5902 é da empresa 1, não da empresa 2 da sessão\\. Nada foi feito\\.\n"},
        {"slips", {"slipprint", "ex_imprime_boletos_nota_saida_banco_do_brasil", "--first", "500", "34501", "--pdf", pdf},
         0, false,
         "---- página 1\n[\\s\\S]*---- títulos \\(situação, número do boleto\\)\n"
         "  Título 4501/1 \\(chave 34501\\): situação I, boleto 500\nSaída: .*boletos\\.pdf \\(visualização\\)\n"},
        {"slips of another company's title",
         {"slipprint", "ex_imprime_boletos_nota_saida_banco_do_brasil", "--first", "501", "34502", "--company", "1"}, 1,
         true, "erphost: O título 4502/1 é da empresa 2, não da empresa 1 da sessão\\. Nada foi feito\\.\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(Erphost(c.args), c.status) << out << err;
        const std::string& said = c.onError ? err : out;
        EXPECT_TRUE(std::regex_match(said, std::regex(c.pattern))) << said;
        if (c.routine != std::string("certificate") && c.routine != std::string("slips")) ExpectNoEnglish(out);
        if (c.status != 2) ExpectNoEnglish(err);
    }
    // what the refusals left: the certificate without its number stamped nothing of its order
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA LE JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON "
                    "IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE JOIN KORVA_VEN.ITEM_PEDIDO IP ON "
                    "IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO WHERE IP.SEQUENCIAL_PEDIDO = 5902 AND "
                    "LE.NUMERO_DOCUMENTO IS NOT NULL"),
              "0");
    // one batch of AB-100's Itaú row, the refused runs wrote none
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE ID_TITULO_PAGAR_MODALIDADE = 99001"),
              "1");
    EXPECT_EQ(Value("SELECT NVL(SITUACAO, '-') FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34502"),
              "-");
}

}  // namespace
