/*
 * Runs the sales library's text, value, company and focus routines against small sets of cases,
 * then the routines of the second connection that keep key lists and read sequences, clock and
 * settings. The text functions need no set-up, while EmpresaMatriz is given its company rows
 * through the host connection of BancoVendas. The tests of U_RotinasGlobaisXE call Abre first,
 * because those routines work through the connection it opens.
 */
#include "salesplug/RotinasVendas.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "salesplug/U_RotinasGlobaisXE.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

TEST(RotinasVendas, JustificaTexto) {
    struct Caso {
        const char* texto;
        int largura;
        const char* esperado;
    };
    // The first text has 10 characters and two gaps. At width 14 four blanks are missing: each gap
    // gets one and the last gap takes the other two, giving gaps of 2 and 4. The accented text is
    // 6 characters but 9 bytes in UTF-8, so a byte count would cut it at width 8 instead of adding
    // two blanks.
    const Caso casos[] = {
        {"abc def gh", 14, "abc  def    gh"},    // one blank per gap, the rest where the gaps ran out
        {"abc def gh", 12, "abc  def  gh"},
        {"abc def gh", 10, "abc def gh"},
        {"abc def gh", 6, "abc de"},             // longer than the width: cut
        {"abcdefgh", 12, "abcdefgh"},            // no blank: unchanged
        {"ação é", 8, "ação   é"},               // widths count characters, not bytes
        {"", 4, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(JustificaTexto(c.texto, c.largura), c.esperado) << '"' << c.texto << "\" to " << c.largura;
}

TEST(RotinasVendas, JuntaLinhas) {
    struct Caso {
        const char* texto;
        const char* esperado;
    };
    // Each line is trimmed before it is joined, which also drops the carriage return, and one
    // blank stands for each line break.
    const Caso casos[] = {
        {"  primeira \n segunda\r\n terceira  ", "primeira segunda terceira"},
        {"uma", "uma"},
        {"", ""},
        {"a\n\nb", "a  b"},  // an empty line still adds its blank
    };
    for (const Caso& c : casos) EXPECT_EQ(JuntaLinhas(c.texto), c.esperado) << c.texto;
}

TEST(RotinasVendas, IIfVariantAndPlatform) {
    EXPECT_EQ(IIfVariant(rtl::Variant(true), rtl::Variant("S"), rtl::Variant("N")).AsString(), "S");
    EXPECT_EQ(IIfVariant(rtl::Variant(0), rtl::Variant("S"), rtl::Variant("N")).AsString(), "N");
    EXPECT_EQ(NomePlataformaWindows(), "Windows NT");
}

TEST(RotinasVendas, EmpresaMatriz) {
    BancoVendas banco;
    banco.Host().Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'MATRIZ')");
    banco.Host().Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'FILIAL')");
    banco.Host().Execute("INSERT INTO KORVA_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2)");
    struct Caso {
        double empresa;
        int matriz;
    } const casos[] = {{2, 1}, {1, 1}, {9, 0}};
    // Company 2 resolves to 1 through its FILIAL row, company 1 is nobody's branch and gives
    // itself, and 9 is in neither table and gives 0.
    for (const Caso& c : casos) EXPECT_EQ(EmpresaMatriz(c.empresa), c.matriz) << "company " << c.empresa;
}

TEST(RotinasVendas, FocaControleOpensThePagesOnTheWay) {
    auto form = ui::MakeOwned<ui::TForm>("F_Teste");
    auto& paginas = ui::CreateControl<ui::TPageControl>(*form, "PageControl1", form.get());
    auto& primeira = ui::CreateControl<ui::TTabSheet>(*form, "TabSheet1", &paginas);
    auto& segunda = ui::CreateControl<ui::TTabSheet>(*form, "TabSheet2", &paginas);
    primeira.SetPageControl(&paginas);
    segunda.SetPageControl(&paginas);
    ui::CreateControl<ui::TEdit>(*form, "E_Primeiro", &primeira);
    auto& edit = ui::CreateControl<ui::TEdit>(*form, "E_Segundo", &segunda);
    // The first page is made active so that the edit starts on a hidden page; the focus can only
    // reach it once the second page is in front.
    paginas.SetActivePage(&primeira);
    form->Show();
    FocaControle(edit);
    EXPECT_EQ(paginas.ActivePage(), &segunda);
    EXPECT_EQ(form->ActiveControl(), &edit);
}

// ---- the twins on the second connection

TEST(RotinasGlobaisXE, KeyListsAreBoundWithTheirOwnType) {
    BancoVendas banco;
    banco.Abre();
    using namespace U_RotinasGlobaisXE;
    LimpaClausulaIn(5);
    InsereClausulaIn(5, rtl::Variant(12.5));
    InsereClausulaIn(5, rtl::Variant("O'Neil"));
    InsereClausulaIn(5, rtl::Variant::FromDate(rtl::EncodeDate(2024, 2, 29)));
    // A boolean is refused without leaving a row behind, which the count of 3 below confirms.
    EXPECT_THROW(InsereClausulaIn(5, rtl::Variant(true)), rtl::Exception);
    EXPECT_EQ(BuscaValorCampo("KORVA.CLAUSULA_IN", "COUNT(*)", "CHAVE", "", rtl::Variant(5)).AsString(), "3");
    EXPECT_EQ(BuscaValorCampo("KORVA.CLAUSULA_IN", "NUMERO", "CHAVE", "NUMERO IS NOT NULL", rtl::Variant(5)).AsString(),
              "12,5");
    EXPECT_EQ(BuscaValorCampo("KORVA.CLAUSULA_IN", "CARACTER", "CHAVE", "CARACTER IS NOT NULL", rtl::Variant(5))
                  .AsString(),
              "O'Neil");
    // Key 6 was never filled, so null here also shows that the rows of key 5 stay with their own
    // key.
    EXPECT_TRUE(BuscaValorCampo("KORVA.CLAUSULA_IN", "NUMERO", "CHAVE", "", rtl::Variant(6)).IsNull());
    LimpaClausulaIn(5);
    EXPECT_EQ(BuscaValorCampo("KORVA.CLAUSULA_IN", "COUNT(*)", "CHAVE", "", rtl::Variant(5)).AsString(), "0");
}

TEST(RotinasGlobaisXE, SequencesAndClock) {
    BancoVendas banco;
    banco.Abre();
    using namespace U_RotinasGlobaisXE;
    const double primeiro = ProximoSequencial(" KORVA.SQ_NOTIFICACAO ");
    // The blanks around the name in the first call are ignored: both calls draw from one sequence,
    // so the second value is exactly one higher.
    EXPECT_EQ(ProximoSequencial("KORVA.SQ_NOTIFICACAO"), primeiro + 1);
    try {
        ProximoSequencial("KORVA.SQ_NAO_EXISTE");
        FAIL() << "a missing sequence gave a value";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Sequence KORVA.SQ_NAO_EXISTE não existe!");
    }
    // TDateTime counts days, so 1.0 / 24 allows one hour between the two clocks.
    EXPECT_NEAR(DataHoraServidor(), rtl::Now(), 1.0 / 24);
    EXPECT_TRUE(ValorConfiguracao("MOEDA_NACIONAL").IsNull()) << "no configuration row";
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

}  // namespace
