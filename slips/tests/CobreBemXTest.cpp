// The slip run reaching a title whose account prints through the CobreBemX
// component: the account and document given to it in order, the layouts,
// the fine and interest, the refusals, and the print with the engine's
// typeable line, nothing stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_EdocImpressaoBoleto.h"

namespace {

// Runs the real slip run but supplies a component whose print output lands in a list. What the run
// gave to the component stays readable through CobreBemX once the run has ended.
class BoletosCobreBemX : public TF_eDocImpressaoBoleto {
public:
    // One entry for each document the component printed; it stays empty when a run is refused or
    // its print fails.
    std::vector<print::TDocument> impressos;
    bool falhaImpressao = false;  // the component fails as it prints

protected:
    // The callback keeps a pointer to this object, so the component must not print after the
    // object is gone.
    std::unique_ptr<cobrebemx::TContaCorrente> CriaCobreBemX() override {
        auto c = std::make_unique<cobrebemx::TContaCorrente>();
        c->Impressao = [this](const print::TDocument& d) {
            // Thrown before the document is noted, so a failed print leaves impressos empty.
            if (falhaImpressao) throw rtl::Exception("A impressora não respondeu");
            impressos.push_back(d);
        };
        return c;
    }
};

// Collects the text operations of all pages, one to a line, and skips other kinds. A search in the
// result finds only text that was drawn in a single operation.
std::string TextoDocumento(const print::TDocument& d) {
    std::string texto;
    for (const auto& p : d.Pages)
        for (const auto& op : p.Ops)
            if (const auto* t = std::get_if<print::TTextOp>(&op)) texto += t->Text + "\n";
    return texto;
}

// Drives the run over title 34531 and reads back, in order, the lines recorded of what the
// component was given.
class CobreBemXTest : public ::testing::Test {
protected:
    void TearDown() override { rtl::SetClock(nullptr); }
    void Exec(const std::string& sql) { banco_.Host().Execute(sql); }
    // For plain values only: queries whose column may be null wrap it in NVL themselves.
    std::string Valor(const std::string& sql) { return banco_.Valor(sql).AsString(); }

    // The run over the component's title; it ends in a silent abort.
    std::unique_ptr<BoletosCobreBemX> Executa() {
        auto f = std::make_unique<BoletosCobreBemX>();
        // Marks the run as started from the title screen. A refusal then reaches the caller as an
        // exception; without the mark it is an error box followed by a silent abort.
        f->ImpressaoBoletoPelaTelaTituloReceber = true;
        // List 10 lives outside the form, so it is emptied before the key goes in and the run sees
        // this title alone.
        LimpaClausulaIn(10);
        InsereClausulaIn(10, rtl::Variant(34531.0));
        // Here the silent abort is the normal end of a run that printed. The form is handed back
        // afterwards for its records to be read.
        EXPECT_THROW(f->GerarBoleto("M", "I", 0, rtl::EncodeDate(2026, 12, 18), "", true, false, false), rtl::EAbort);
        return f;
    }
    // Returns a copy, so the lines can outlive the form they came from.
    static std::vector<std::string> Membros(const BoletosCobreBemX& f) { return f.CobreBemX->Registro().Linhas(); }
    // Compares whole lines: "PercentualJurosDiaAtraso=0" isn't found in
    // "PercentualJurosDiaAtraso=0,33", and the checks for absent lines count on that.
    static bool Tem(const std::vector<std::string>& linhas, const std::string& linha) {
        return std::find(linhas.begin(), linhas.end(), linha) != linhas.end();
    }

    testes::BancoTeste banco_{"JOAO", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

// Runs once with the folder stored without its final slash and once with it; both must give the
// component the same paths.
TEST_F(CobreBemXTest, TheAccountIsSetUpInOrderAndTheImageFolderEndsInASeparator) {
    for (const char* pasta : {"/srv/img", "/srv/img/"}) {
        SCOPED_TRACE(pasta);
        Exec(std::string("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = '") + pasta +
             "' WHERE CODIGO_EMPRESA = 1");
        // The first pass leaves the title numbered, so the '.' is put back to make the second draw
        // again, and the account's counter returns to 122 with it.
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 34531");
        Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 122 WHERE SEQUENCIAL_CONTA_CORRENTE = 3451");
        auto f = Executa();
        // The order is part of the check: account, number range, mail settings, print settings,
        // and last the clearing of old documents. The assignor's code is asked of the database
        // function, so the test doesn't repeat its formatting.
        const std::vector<std::string> esperado = {
            "ContaCorrente.CodigoAgencia=0351-0",
            "ContaCorrente.NumeroContaCorrente=7654321-0",
            "ContaCorrente.CodigoCedente=" + Valor("SELECT KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(104, '6543215') FROM DUAL"),
            "ContaCorrente.InicioNossoNumero=1",
            "ContaCorrente.FimNossoNumero=4",
            "ContaCorrente.ProximoNossoNumero=2",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.SMTP.Servidor=127.0.0.1",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.SMTP.Porta=25",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.URLImagensCodigoBarras=",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.URLLogotipo=",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.PadroesEmail.Assunto=Boleto de Cobrança",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Endereco=",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Nome=Frigorífico Vale do Sertão Ltda",
            "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.PadroesEmail.FormaEnvio=0",
            "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras=/srv/img/",
            "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo=/srv/img/BannerCBX.gif",
            "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.MargemSuperior=3",
            "ContaCorrente.DocumentosCobranca.Clear()",
        };
        const auto membros = Membros(*f);
        // Must hold before the comparison, which takes as many lines from the front as are
        // expected and would otherwise read past the end.
        ASSERT_GE(membros.size(), esperado.size());
        EXPECT_EQ(std::vector<std::string>(membros.begin(), membros.begin() + static_cast<long>(esperado.size())),
                  esperado);
        // The user line must be missing altogether, not given with an empty value.
        EXPECT_FALSE(Tem(membros, "ContaCorrente.PadroesBoleto.PadroesBoletoEmail.SMTP.Usuario="));
        // The form's own path has the separator added as well.
        EXPECT_EQ(f->CaminhoExe, "/srv/img/");
    }
}

// Follows one title from its number through the values given to the component to the printed page,
// then checks that the slip table and the title's typeable line were left alone.
TEST_F(CobreBemXTest, TheRunPrintsTheTitleWithTheEnginesLineAndStoresNothing) {
    auto f = Executa();
    const auto membros = Membros(*f);
    EXPECT_EQ(Valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34531"),
              "14000000000000123");
    // bank 104: the component gets the number without its first character
    EXPECT_TRUE(Tem(membros, "ContaCorrente.DocumentosCobranca[0].NossoNumero=4000000000000123"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.DocumentosCobranca[0].CalculaDacNossoNumero=True"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=CarnetReciboTopo"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.DocumentosCobranca[0].ValorDocumento=987,65"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.DocumentosCobranca[0].DataVencimento=15/01/2027"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.DocumentosCobranca[0].CNPJSacado=12345678000195"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.DocumentosCobranca[0].ControleProcessamentoDocumento.EnviaEmail=0"));
    // Printing comes last, so every value has been given to the component by then.
    EXPECT_EQ(membros.back(), "ContaCorrente.ImprimeBoletosSemPreview()");
    ASSERT_EQ(f->impressos.size(), 1u);
    // The typeable line is written with separators, so only its digits are counted: 47 for a bank
    // slip, beginning with the bank, 104, and the currency digit 9.
    std::string digitos;
    for (char c : f->LinhaDigitavelBoleto)
        if (c >= '0' && c <= '9') digitos += c;
    EXPECT_EQ(digitos.size(), 47u) << f->LinhaDigitavelBoleto;
    EXPECT_EQ(digitos.substr(0, 4), "1049") << f->LinhaDigitavelBoleto;
    // The page has to show the very line the form holds, separators included.
    EXPECT_NE(TextoDocumento(f->impressos[0]).find(f->LinhaDigitavelBoleto), std::string::npos);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 34531"), "0");
    EXPECT_EQ(Valor("SELECT NVL(LINHA_DIGITAVEL_BOLETO, '-') FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34531"),
              "-");
}

// A print that fails leaves the title with the our-number it drew, so the
// retry prints that same number and draws none: none is lost to the bank.
TEST_F(CobreBemXTest, AFailedPrintKeepsTheDrawnNumberForTheRetry) {
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 34531");
    // The next number drawn from 122 is 123, which then shows in the last digits of the title's
    // number.
    Exec("UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 122 WHERE SEQUENCIAL_CONTA_CORRENTE = 3451");
    // Both helpers query again at each call, so the same expression serves before and after the
    // retry.
    const auto numero = [this] {
        return Valor("SELECT NUMERO_TITULO_BANCO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34531");
    };
    const auto contador = [this] {
        return Valor("SELECT NUMERO_BOLETO FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 3451");
    };
    // Executa isn't used here because it expects the silent abort, while this run must end in the
    // printer's own error.
    auto f = std::make_unique<BoletosCobreBemX>();
    f->falhaImpressao = true;
    f->ImpressaoBoletoPelaTelaTituloReceber = true;
    LimpaClausulaIn(10);
    InsereClausulaIn(10, rtl::Variant(34531.0));
    try {
        f->GerarBoleto("M", "I", 0, rtl::EncodeDate(2026, 12, 18), "", true, false, false);
        ADD_FAILURE() << "the failed print was not reported";
    } catch (const rtl::EAbort&) {
        // The abort is caught ahead of the general exception, so an error that was swallowed isn't
        // taken for one that was reported.
        ADD_FAILURE() << "the failed print ended in a silent abort";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "A impressora não respondeu");
    }
    EXPECT_TRUE(f->impressos.empty());
    // Kept for comparison with the number after the retry.
    const std::string desenhado = numero();
    EXPECT_EQ(desenhado, "14000000000000123");
    EXPECT_EQ(contador(), "123");

    // A new form whose print works, over the same title, which now carries its number.
    auto g = Executa();
    ASSERT_EQ(g->impressos.size(), 1u);
    EXPECT_EQ(numero(), desenhado);
    // The counter stays at 123: a title that already has a number doesn't draw another.
    EXPECT_EQ(contador(), "123");
    EXPECT_TRUE(Tem(Membros(*g), "ContaCorrente.DocumentosCobranca[0].NossoNumero=4000000000000123"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 34531"), "0");
}

// With HTML stored for bank 104 the layout changes from CarnetReciboTopo to the personalised
// receipt, and the HTML goes along unchanged.
TEST_F(CobreBemXTest, ABanksOwnReceiptLayoutIsGivenWithItsHtml) {
    Exec("UPDATE KORVA_FIN.BANCO SET HTML_BOLETO_COBREBEMX = '<table><tr><td>Recibo</td></tr></table>' WHERE CODIGO_BANCO = 104");
    auto f = Executa();
    const auto membros = Membros(*f);
    EXPECT_TRUE(Tem(membros, "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=PadraoReciboPersonalizado"));
    EXPECT_TRUE(Tem(membros, "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado=<table><tr><td>Recibo</td></tr></table>"));
    // The text is looked up by bank: the update touched 104 only, so 237 has none.
    EXPECT_EQ(f->HtmlBoletoCobreBemX(237), "");
}

TEST_F(CobreBemXTest, TheFineAndInterestFollowTheValueRulesReading) {
    // Both cases give the same two figures, 0,33 and 2, in different roles. METODO_A sends 0,33 as
    // interest in money per day and 2 as a percentage fine; METODO_C sends 0,33 as a percentage
    // and 2 as a fine in money.
    struct Caso {
        const char* mora;
        const char* multa;
        std::vector<std::string> presentes, ausentes;
    } casos[] = {
        {"METODO_A", "METODO_A",
         {"ContaCorrente.DocumentosCobranca[0].ValorJurosDiaAtraso=0,33",
          "ContaCorrente.DocumentosCobranca[0].PercentualMultaAtraso=2",
          "ContaCorrente.DocumentosCobranca[0].PercentualJurosDiaAtraso=0"},
         {"ContaCorrente.DocumentosCobranca[0].valorMultaAtraso=2"}},
        {"METODO_C", "METODO_C",
         {"ContaCorrente.DocumentosCobranca[0].PercentualJurosDiaAtraso=0,33",
          "ContaCorrente.DocumentosCobranca[0].valorMultaAtraso=2"},
         {"ContaCorrente.DocumentosCobranca[0].PercentualJurosDiaAtraso=0",
          "ContaCorrente.DocumentosCobranca[0].PercentualMultaAtraso=2"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.multa);
        Exec(std::string("UPDATE KORVA.CONFIG_KORVA SET CALCULO_MORA = '") + c.mora + "', CALCULO_MULTA = '" + c.multa + "'");
        // The previous case left the title numbered, so each case starts again from a title
        // without a number.
        Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 34531");
        // The form ends with this statement; the lines remain because Membros returned a copy.
        const auto membros = Membros(*Executa());
        for (const auto& m : c.presentes) EXPECT_TRUE(Tem(membros, m)) << m;
        // The lines of the other reading must be missing, or the component would be given the same
        // charge twice, as a value and as a percentage.
        for (const auto& m : c.ausentes) EXPECT_FALSE(Tem(membros, m)) << m;
    }
}

TEST_F(CobreBemXTest, Refusals) {
    // A complete run comes first, so that the form holds its account, title and component when the
    // document step is called directly below.
    auto f = Executa();
    // A number made up of zeros is refused just like an empty one, and the message quotes it as
    // given: "(000)" or "()".
    for (const char* numero : {"", "000"}) {
        SCOPED_TRACE(numero);
        f->NumeroBoletoTitulo = numero;
        try {
            f->PreencheDocumentoCobreBemX();
            ADD_FAILURE() << "no refusal";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Nosso Número em branco ou Inválido (") + numero + ")");
        }
    }
    // Without an image folder the run must stop before it prints.
    Exec("UPDATE KORVA_FIN.PARAMETROS SET CAMINHO_IMAGENS_COBREBEMX = NULL WHERE CODIGO_EMPRESA = 1");
    // The run at the top of this test numbered the title, so its number is put back.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 34531");
    auto g = std::make_unique<BoletosCobreBemX>();
    g->ImpressaoBoletoPelaTelaTituloReceber = true;
    LimpaClausulaIn(10);
    InsereClausulaIn(10, rtl::Variant(34531.0));
    try {
        g->GerarBoleto("M", "I", 0, rtl::EncodeDate(2026, 12, 18), "", true, false, false);
        ADD_FAILURE() << "no refusal";
    } catch (const rtl::EAbort&) {
        // From the title screen a silent abort would hide the reason from the caller, so it counts
        // as a failure here.
        ADD_FAILURE() << "a silent abort";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "É necessário informar o caminho das imagens nos Parâmetros Financeiro!");
    }
    EXPECT_TRUE(g->impressos.empty());

    // Outside the title screens: an error box, then the silent abort.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 34531");
    // In this form the text ends in a blank, unlike the exception's text above.
    script_.Message("É necessário informar o caminho das imagens nos Parâmetros Financeiro! ");
    auto h = std::make_unique<BoletosCobreBemX>();
    // The title-screen mark is left unset on this form, which sends the same refusal through the
    // box and then the abort.
    EXPECT_THROW(h->GerarBoleto("M", "I", 0, rtl::EncodeDate(2026, 12, 18), "", true, false, false), rtl::EAbort);
    script_.Verify();
    EXPECT_TRUE(h->impressos.empty());
}

}  // namespace
