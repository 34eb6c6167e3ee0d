// The promissory note: the due date and the amount in words on two lines
// continued by " *" fillers, one note per listed title on the custom page.
#include "receivables/U_RRelatorioNotaPromissoria.h"

#include <gtest/gtest.h>

#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/print/Extenso.h"
#include "platform/print/Page.h"
#include "platform/print/Render.h"
#include "platform/rtl/DateTime.h"

namespace {

using rtl::Variant;

// The line starts with the text and ends in " *" fillers that fit the width.
void ConfereLinha(const std::string& linha, const std::string& inicio, const print::TFont& fonte, double largura) {
    ASSERT_EQ(linha.rfind(inicio, 0), 0u) << linha;
    std::string resto = linha.substr(inicio.size());
    ASSERT_GE(resto.size(), 2u) << linha;
    for (size_t i = 0; i < resto.size(); i += 2) EXPECT_EQ(resto.substr(i, 2), " *") << linha;
    EXPECT_LE(print::TextWidth(linha, fonte), largura);
    EXPECT_GT(print::TextWidth(linha + " *", fonte), largura);
}

TEST(NotaPromissoria, DueDateAndAmountInWords) {
    EXPECT_EQ(ExtensoDataVencimento(5, "Março", 2025), "cinco dia(s) do mês de Março do ano de dois mil e vinte e cinco");
    print::TExtenso valor;
    EXPECT_EQ(valor.Texto(1234.56), "mil duzentos e trinta e quatro reais e cinquenta e seis centavos");
    const print::TFont fonte;
    // a short text fills its first line; the second is fillers only
    const auto [l1, l2] = DuasLinhasExtenso("cinco dia(s) do mês de Março do ano de dois mil e vinte e cinco", fonte, 173, 186);
    ConfereLinha(l1, "cinco dia(s) do mês de Março do ano de dois mil e vinte e cinco", fonte, 173);
    ConfereLinha(" *" + l2, "", fonte, 186 + print::TextWidth(" *", fonte));
    // a long text breaks between words and continues on the second line
    const auto [m1, m2] = DuasLinhasExtenso("mil duzentos e trinta e quatro reais e cinquenta e seis centavos", fonte, 60, 186);
    EXPECT_EQ(m1.rfind("mil duzentos e", 0), 0u) << m1;
    EXPECT_NE(m2.find("centavos *"), std::string::npos) << m2;
    EXPECT_LE(print::TextWidth(m2, fonte), 186);
}

TEST(NotaPromissoria, OneNotePerListedTitle) {
    testes::BancoTeste banco("KORVA", true);
    banco.Host().Execute(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (901, 1, 1, 'NP1', 4, :e, :v, 1234.56)",
        {Variant::FromDate(rtl::EncodeDate(2025, 2, 1)), Variant::FromDate(rtl::EncodeDate(2025, 3, 5))});
    LimpaClausulaIn(0);
    InsereClausulaIn(0, Variant(901));
    InsereClausulaIn(0, Variant(2));
    TF_RRelatorioNotaPromissoria nota;
    nota.Q_Relatorio.Open();
    ASSERT_EQ(nota.Q_Relatorio.RecordCount(), 2);
    const print::TDocument doc = nota.Report.Generate();
    ASSERT_FALSE(doc.Pages.empty());
    EXPECT_DOUBLE_EQ(doc.Pages[0].Width, 210.1);
    EXPECT_DOUBLE_EQ(doc.Pages[0].Height, 137.6);
    nota.Q_Relatorio.First();
    nota.Q_Relatorio.Next();  // by key: title 2, then 901
    nota.DetailBand1BeforePrint();
    EXPECT_EQ(nota.Q_Relatorio.FieldByName("MES_VENCIMENTO").AsString(), "Março");
    EXPECT_EQ(nota.Linha1ExtensoData->Caption.rfind("cinco dia(s) do mês de Março do ano de dois mil e vinte e cinco *", 0),
              0u);
    EXPECT_EQ(nota.Linha1ValorExtenso->Caption.rfind("mil duzentos e trinta e quatro reais", 0), 0u)
        << nota.Linha1ValorExtenso->Caption;
    EXPECT_TRUE(nota.Q_Titulos.IsEmpty());  // a new title settled nothing
}

// The settled-titles block prints with its captions and closing line whether
// the note settled titles or none; its heading only over titles it lists.
TEST(NotaPromissoria, TheSettledTitlesBlockPrintsEmptyOrNot) {
    testes::BancoTeste banco("KORVA", true);
    banco.Host().Execute(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (902, 1, 1, 'NP2', 4, :e, :v, 842.19)",
        {Variant::FromDate(rtl::EncodeDate(2025, 2, 1)), Variant::FromDate(rtl::EncodeDate(2025, 4, 7))});
    struct Caso {
        const char* nome;
        bool ligado;  // a receipt of title 1 linked to the note
        bool cabecalho;
    } casos[] = {{"settled nothing", false, false}, {"settled title 1001", true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ligado) {
            banco.Host().Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, "
                                 "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (9021, 1, 1, :d, 600, 573.82)",
                                 {Variant::FromDate(rtl::EncodeDate(2025, 2, 1))});
            banco.Host().Execute("INSERT INTO KORVA_FIN.LINK_RECEBIMENTO_NOTA (ID_LINK_RECEBIMENTO_NOTA, "
                                 "SEQUENCIAL_TITULO_RECEBER, ID_RECEBIMENTO_TITULO) VALUES (9021, 902, 9021)");
        }
        LimpaClausulaIn(0);
        InsereClausulaIn(0, Variant(902));
        TF_RRelatorioNotaPromissoria nota;
        nota.Q_Relatorio.Open();
        const print::TDocument doc = nota.Report.Generate();
        ASSERT_FALSE(doc.Pages.empty());
        const std::string texto = print::PageText(doc.Pages[0]);
        for (const char* legenda : {"Número Título", "Valor Título", "Valor Liquidado"})
            EXPECT_NE(texto.find(legenda), std::string::npos) << legenda << "\n" << texto;
        EXPECT_EQ(texto.find("Nota Promissória referente ao(s) Título(s) :") != std::string::npos, c.cabecalho) << texto;
        EXPECT_EQ(texto.find("573,82") != std::string::npos, c.ligado) << texto;
    }
}

}  // namespace
