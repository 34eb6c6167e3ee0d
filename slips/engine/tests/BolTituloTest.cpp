/*
 * Checks the bank slip title from its fields to its bar code: the registry that finds a bank's
 * rule, the copying and ownership of titles in a list, the 44-digit code with its value, due-date
 * and free fields, and the texts printed on the slip. The usual path is to fill a title, let
 * ChaveRegraBanco and RegraBanco choose the rule, and compare the digits or the error message
 * exactly. A refused title must also keep its old ChaveASBACE, which a successful CodigoBarra
 * rewrites. Two fill helpers supply valid titles that the tests then change one field at a time.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolModulos.h"
#include "slips/engine/BolRegraBanco.h"
#include "slips/engine/BolTitulo.h"
#include "slips/engine/tests/MessageOf.h"

namespace {

// The numbers of these enumerators are fixed, not just their order. Checking values spread over
// the list makes an insertion or removal before one of them stop the build instead of quietly
// shifting what a stored or printed number means.
static_assert(edDuplicataMercantil == 9 && edDuplicataMercantialIndicacao == 10 && edNotaSeguro == 24 &&
              edRecibo == 27 && edWarrant == 30);
static_assert(toRemessaOutrasOcorrencias == 13 && toRetornoRegistroConfirmado == 14 && toRetornoLiquidado == 17 &&
              toRetornoTituloEmSer == 30 && toRetornoDebitoEmConta == 50 && toRetornoDebitoTarifas == 68 &&
              toRetornoOutrasOcorrencias == 70);
static_assert(ebClienteEmite == 1 && tmRetornoTeste == 3 && laOutro == 2 && tiOutro == 2);

using slipstest::MessageOf;

// A bank-001 title that builds a bar code.
void FillBancoDoBrasil(TBolTitulo& t) {
    // The six-digit agreement, the account-less agency and portfolio 18 belong together: the free
    // field built from them is 25 digits long. Tests that change one of these fields should expect
    // another free field or a refusal.
    t.Cedente.ContaBancaria.Banco.SetCodigo("001");
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.CodigoCedente = "123456";
    t.Cedente.CodigoConvenio = "123456";
    t.NossoNumero = "12345";
    t.Carteira = "18";
    t.DataVencimento = rtl::EncodeDate(2024, 5, 10);
    // Raw units are ten-thousandths, so this is 1,234.56.
    t.ValorDocumento = rtl::Currency::FromRaw(12345600);
}

TEST(BolTituloTest, BancoCodigoDigitoNome) {
    struct Case { const char* valor; const char* codigo; const char* digito; };
    // The code is trimmed, filled with zeros to three places and cut to its last three digits, so
    // 1234 becomes 234. Zero in whatever length counts as no bank and leaves code and digit empty.
    // The digit agrees with a modulo 11 over the three digits: for 237, 7*2 + 3*3 + 2*4 = 31, rest
    // 9, digit 11 - 9 = 2.
    const Case cases[] = {
        {"", "", ""},         {"0", "", ""},         {"000", "", ""},        {"1", "001", "9"},
        {"1234", "234", "8"}, {"237", "237", "2"},   {"341", "341", "7"},    {"104", "104", "0"},
        {" 12 ", "012", "4"},
    };
    for (const Case& c : cases) {
        TBolBanco banco;
        banco.SetCodigo(c.valor);
        EXPECT_EQ(banco.Codigo(), c.codigo) << '"' << c.valor << '"';
        EXPECT_EQ(banco.Digito(), c.digito) << '"' << c.valor << '"';
    }
    TBolBanco banco;
    banco.SetCodigo("1");
    EXPECT_EQ(banco.Nome(), "Banco do Brasil SA");
    banco.SetCodigo("212");
    EXPECT_EQ(banco.Nome(), " Banco Original S/A");
    banco.SetCodigo("229");  // the name has no 237 substitution
    EXPECT_EQ(MessageOf([&] { banco.Nome(); }), "O banco 229 não está disponível");
    // An empty code is written as 000 in the message, though Codigo itself returns an empty text.
    banco.SetCodigo("");
    EXPECT_EQ(MessageOf([&] { banco.Nome(); }), "O banco 000 não está disponível");
}

TEST(BolTituloTest, RegistryHoldsTheBanksInLoadOrder) {
    RegistrarClassesBolBanco();
    RegistrarClassesBolBanco();  // a second call registers nothing twice
    // The order is part of the check, because the vector is compared as a whole. A new bank has to
    // be added here at the place where it is registered, not at the end by habit.
    const std::vector<std::string> expected = {
        "TBolBanco707", "TBolBanco237", "TBolBanco001", "TBolBanco004", "TBolBanco275", "TBolBanco356",
        "TBolBanco033", "TBolBanco341", "TBolBanco453", "TBolBanco422", "TBolBanco399", "TBolBanco479",
        "TBolBanco409", "TBolBanco347", "TBolBanco653", "TBolBanco745", "TBolBanco748", "TBolBanco756",
        "TBolBanco104", "TBolBanco246", "TBolBanco212", "TBolBanco643", "TBolBanco224", "TBolBanco021",
        "TBolBanco604", "TBolBanco329", "TBolBanco457", "TBolBanco094"};
    EXPECT_EQ(TBolRegistroBancos::Instancia().Nomes(), expected);
    for (const std::string& nome : expected) {
        const TBolRegraBanco* regra = TBolRegistroBancos::Instancia().GetClass(nome);
        // ASSERT stops the test here, as the lines below call through the pointer.
        ASSERT_NE(regra, nullptr) << nome;
        // Skips the nine letters of "TBolBanco", which leaves the three-digit code. Looking up by
        // code must give the very same object as looking up by class name.
        EXPECT_EQ(RegraBanco(nome.substr(9)), regra) << nome;
        for (const char* operacao : {"GetNomeBanco", "CalcularDigitoNossoNumero", "GetCampoLivreCodigoBarra",
                                     "FormatarBoleto", "GerarRemessa", "LerRetorno"})
            EXPECT_TRUE(regra->TemOperacao(operacao)) << nome << '.' << operacao;
        // The comparison on the right makes this a check in both directions: 399 must offer the
        // operation and the other banks must not.
        EXPECT_EQ(regra->TemOperacao("DataJuliano"), nome == "TBolBanco399") << nome;
    }
    EXPECT_EQ(TBolRegistroBancos::Instancia().GetClass("TBolBanco229"), nullptr);
    EXPECT_EQ(TBolRegistroBancos::Instancia().GetClass("TBolBanco1"), nullptr);
    // The lookup wants the exact three-digit code: it neither pads 01 nor knows that 229 follows
    // another bank's rules. That substitution is made earlier, by ChaveRegraBanco.
    EXPECT_EQ(RegraBanco("01"), nullptr);
    EXPECT_EQ(RegraBanco("229"), nullptr);
}

TEST(BolTituloTest, CollectionFilesByBank) {
    // The collection set is only passed through by these banks; never read.
    alignas(std::max_align_t) std::byte storage[1];
    TBolCobranca& cobranca = *reinterpret_cast<TBolCobranca*>(storage);
    rtl::TStringList linhas;
    struct Case { const char* banco; const char* remessa; const char* retorno; };
    // Two kinds of refusal are told apart here: most rows raise an error with a message, while 237
    // and 756 just return false. The texts are matched to the letter, and the bank they name can
    // differ from the one looked up, as 275 answers with the code and name of 356.
    const Case cases[] = {
        {"001", "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA",
         "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"},
        {"212", "Geração de arquivo remessa não está disponível para o banco 212 -  Banco Original S/A",
         "Processamento de arquivo retorno não está disponível para o banco 212 -  Banco Original S/A"},
        {"275", "Geração de arquivo remessa não está disponível para o banco 356 - Banco Real S.A.",
         "Processamento de arquivo retorno não está disponível para o banco 356 - Banco Real S.A."},
        {"347", "Geração de arquivo remessa não está disponível para o banco 347 - SUDAMERIS",
         "Processamento de arquivo remessa não está disponível para o banco 347 - SUDAMERIS"},
        {"604", "Geração de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL",
         "Processamento de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL"},
        {"237", "no error", "no error"},
        {"756", "no error", "no error"},
    };
    for (const Case& c : cases) {
        const TBolRegraBanco* regra = RegraBanco(c.banco);
        // The inner check matters for the "no error" rows, where the call returns and the result
        // must be false. When the call raises, the exception leaves the inner check unfinished and
        // MessageOf returns its text.
        EXPECT_EQ(MessageOf([&] { EXPECT_FALSE(regra->GerarRemessa(cobranca, linhas)); }), c.remessa) << c.banco;
        EXPECT_EQ(MessageOf([&] { EXPECT_FALSE(regra->LerRetorno(cobranca, linhas)); }), c.retorno) << c.banco;
    }
}

TEST(BolTituloTest, Defaults) {
    TBolTitulo t;
    EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.Sacado.TipoInscricao, tiPessoaFisica);
    // Zero is the mark for no due date, which the bar code writes as the factor 0000.
    EXPECT_EQ(t.DataVencimento, 0);
    EXPECT_EQ(t.Instrucoes.Count(), 0);
}

TEST(BolTituloTest, ModuloHsbcAddsDecimalTexts) {
    struct Case { const char* a; const char* b; const char* c; const char* expected; };
    // The numbers are texts with a decimal comma, and the sum comes back in the same form without
    // needless decimals: 10 - 2,5 + 0,1 gives 7,6, and three zeros give a plain 0. Text that is no
    // number raises a conversion error.
    const Case cases[] = {{"1,5", "2,25", "0", "3,75"}, {"10", "-2,5", "0,1", "7,6"}, {"0", "0", "0", "0"}};
    TBolTitulo t;
    for (const Case& c : cases) EXPECT_EQ(t.ModuloHsbc(c.a, c.b, c.c), c.expected) << c.a << " + " << c.b << " + " << c.c;
    EXPECT_THROW(t.ModuloHsbc("x", "1", "1"), rtl::EConvertError);
}

TEST(BolTituloTest, EnderecoCutsStateAndPostalCode) {
    TBolEndereco e;
    // Too long a value is cut from the right without an error: two letters are kept for the state
    // and eight digits for the postal code.
    e.SetEstado("SCX");
    e.SetCEP("890100001");
    EXPECT_EQ(e.Estado(), "SC");
    EXPECT_EQ(e.CEP(), "89010000");
}

TEST(BolTituloTest, AssignCopiesOnlyTheListedFields) {
    // The source gets a value other than the default in the fields that are checked below. Without
    // that, a field that was not copied would look the same as one that was.
    TBolTitulo source;
    FillBancoDoBrasil(source);
    source.Cedente.ContaBancaria.BancoCorrespondente = "422";
    source.Cedente.ContaBancaria.CIP = "130";
    source.Cedente.ContaBancaria.BoletoResponsabilidade = "S";
    source.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    source.Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
    source.Cedente.ContaBancaria.NomeCliente = "Cliente";
    source.Cedente.IdentificacaoEmpresa = "ID";
    source.Cedente.CodigoEmpresaBanco = "EMP";
    source.Cedente.Cedente7posicoes = true;
    source.Cedente.Endereco.SetEstado("SC");
    source.Sacado.Nome = "Pagador";
    source.DataJuliana = "1314";
    source.ChaveASBACE = "chave";
    source.Instrucoes.Add("Não receber após o vencimento");
    source.Parcela = "2";
    source.GeraObsevacaoPadraoVariaveis = 1;

    TBolTituloList lista;
    lista.Add(source);
    source.NossoNumero = "99999";  // the list holds a copy
    const TBolTitulo& copia = lista[0];
    EXPECT_EQ(copia.NossoNumero, "12345");
    EXPECT_EQ(copia.Cedente.ContaBancaria.Banco.Codigo(), "001");
    EXPECT_EQ(copia.Cedente.ContaBancaria.NomeCliente, "Cliente");
    EXPECT_TRUE(copia.Cedente.Cedente7posicoes);
    EXPECT_EQ(copia.Cedente.Endereco.Estado(), "SC");
    EXPECT_EQ(copia.Sacado.Nome, "Pagador");
    EXPECT_EQ(copia.Instrucoes.Count(), 1);
    EXPECT_EQ(copia.Parcela, "2");
    EXPECT_EQ(copia.GeraObsevacaoPadraoVariaveis, 1);
    EXPECT_EQ(copia.ValorDocumento, rtl::Currency::FromRaw(12345600));
    // Left out of Assign.
    EXPECT_EQ(copia.Cedente.ContaBancaria.BancoCorrespondente, "");
    EXPECT_EQ(copia.Cedente.ContaBancaria.CIP, "");
    EXPECT_EQ(copia.Cedente.ContaBancaria.BoletoResponsabilidade, "");
    EXPECT_EQ(copia.Cedente.ContaBancaria.ImprimirDigitoBoleto, 0);
    EXPECT_EQ(copia.Cedente.ContaBancaria.NossoNumeroRegraPadrao, 0);
    EXPECT_EQ(copia.Cedente.IdentificacaoEmpresa, "");
    EXPECT_EQ(copia.Cedente.CodigoEmpresaBanco, "");
    EXPECT_EQ(copia.DataJuliana, "");
    EXPECT_EQ(copia.ChaveASBACE, "");
}

// An empty descendant, needed so that FindInstanceOf can tell an exact type from a derived one.
class TBolTituloEspecial : public TBolTitulo {};

TEST(BolTituloTest, ListOwnsItsTitles) {
    TBolTituloList lista;
    TBolTitulo modelo;
    // Add takes a copy, so modelo stays outside the list, while Insert below takes over the object
    // itself and keeps its address.
    lista.Add(modelo);
    auto especial = std::make_unique<TBolTituloEspecial>();
    TBolTitulo* especialPtr = especial.get();
    lista.Insert(0, std::move(especial));
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.IndexOf(especialPtr), 0);
    // The flag true asks for the exact class, so the search for TBolTitulo passes over the
    // descendant at 0 and finds 1. With false a descendant counts as well and 0 is found. The last
    // argument is the index to start from; one past the end gives -1, not an error.
    EXPECT_EQ(lista.FindInstanceOf<TBolTituloEspecial>(true), 0);
    EXPECT_EQ(lista.FindInstanceOf<TBolTitulo>(true), 1);
    EXPECT_EQ(lista.FindInstanceOf<TBolTitulo>(false), 0);
    EXPECT_EQ(lista.FindInstanceOf<TBolTituloEspecial>(true, 1), -1);
    EXPECT_EQ(lista.FindInstanceOf<TBolTitulo>(false, 5), -1);
    EXPECT_THROW(lista.GetItem(2), rtl::Exception);
    EXPECT_THROW(lista.GetItem(-1), rtl::Exception);

    // Writing the same object back keeps it; another one replaces it.
    lista.SetItem(0, std::unique_ptr<TBolTitulo>(especialPtr));
    EXPECT_EQ(&lista[0], especialPtr);
    // The new title is allocated while the old one still exists, so the two can't share an address
    // and the search below can't match by chance.
    lista.SetItem(0, std::make_unique<TBolTitulo>());
    EXPECT_EQ(lista.IndexOf(especialPtr), -1);

    TBolTitulo* segundo = &lista[1];
    // Remove returns the index the title had. From here on the pointer serves merely as an address
    // to look for, and the second call finds nothing.
    EXPECT_EQ(lista.Remove(segundo), 1);
    EXPECT_EQ(lista.Remove(segundo), -1);
    EXPECT_EQ(lista.Count(), 1);
}

TEST(BolTituloTest, Bank229UsesTheRulesOf237) {
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("229");
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.ContaBancaria.NumeroConta = "7654321";
    t.Carteira = "09";
    t.NossoNumero = "123";
    // The title keeps 229 as its own code; the key alone is swapped, and with it the check digit,
    // the start of the bar code and the bank named in error messages.
    EXPECT_EQ(ChaveRegraBanco(t), "237");
    EXPECT_EQ(t.DigitoNossoNumero(), "9");
    EXPECT_EQ(t.CodigoBarra().Codigo.substr(0, 4), "2379");
    // This is 100,000,000.00, one cent more than the ten digits of the value field can hold.
    t.ValorDocumento = rtl::Currency::FromRaw(1'000'000'000'000);
    EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }),
              "O valor do documento 100.000.000,00 não cabe no código de barras do banco 237 (de 0,00 a 99.999.999,99)");
}

TEST(BolTituloTest, UnknownBank) {
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("999");
    // Both ways into the bank rules give the same message, so a caller can show it whichever
    // method was called first.
    EXPECT_EQ(MessageOf([&] { t.DigitoNossoNumero(); }), "Os boletos para o banco 999 não estão disponíveis");
    EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }), "Os boletos para o banco 999 não estão disponíveis");
}

TEST(BolTituloTest, ValueField) {
    struct Case { int64_t raw; const char* campo; };
    // The value sits at offset 9, after bank (3), currency (1), check digit (1) and due-date
    // factor (4), and is written in cents. Raw 1234550 is 123.455, which rounds to 12346 cents and
    // not down to 12345.
    const Case cases[] = {
        {1234500, "0000012345"},      // 123,45
        {0, "0000000000"},
        {1234550, "0000012346"},      // 123,455 rounds half away from zero
        {999999999900, "9999999999"}, // the largest value the field holds
    };
    for (const Case& c : cases) {
        TBolTitulo t;
        FillBancoDoBrasil(t);
        t.ValorDocumento = rtl::Currency::FromRaw(c.raw);
        EXPECT_EQ(t.CodigoBarra().Codigo.substr(9, 10), c.campo) << c.raw;
    }
    TBolTitulo t;
    FillBancoDoBrasil(t);
    // One cent below zero, the nearest whole-cent value outside the range.
    t.ValorDocumento = rtl::Currency::FromRaw(-100);
    EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }),
              "O valor do documento -0,01 não cabe no código de barras do banco 001 (de 0,00 a 99.999.999,99)");
}

TEST(BolTituloTest, DueDateField) {
    TBolTitulo t;
    FillBancoDoBrasil(t);
    t.DataVencimento = 0;
    EXPECT_EQ(t.CodigoBarra().Codigo.substr(5, 4), "0000");
    t.DataVencimento = rtl::EncodeDate(2025, 2, 22);
    EXPECT_EQ(t.CodigoBarra().Codigo.substr(5, 4), "1000");
    t.DataVencimento = rtl::EncodeDate(1997, 10, 2);
    // A marker to show that nothing was written: for this bank a successful call would empty the
    // field, so finding the marker again means that the refusal came before the title was changed.
    t.ChaveASBACE = "antes";
    EXPECT_THROW(t.CodigoBarra(), rtl::Exception);
    EXPECT_EQ(t.ChaveASBACE, "antes");
}

TEST(BolTituloTest, FreeFieldMustBe25Digits) {
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("399");
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.ContaBancaria.NumeroConta = "12345";
    // The parts add up to one digit too many: 10 of our number, 1, 4 of the agency, 5 of the
    // account, these 3 and the closing 001 make 26. A two-digit value here would give the required
    // 25.
    t.Cedente.ContaBancaria.DigitoConta = "123";  // correspondent 637 takes the digit raw
    t.Cedente.ContaBancaria.BancoCorrespondente = "637";
    t.NossoNumero = "1234567890";
    t.ChaveASBACE = "antes";
    EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }),
              "O campo livre do código de barras do banco 399 deve ter 25 dígitos e ficou "
              "\"12345678903123412345123001\"; verifique agência, conta, carteira e nosso número");
    EXPECT_EQ(t.ChaveASBACE, "antes");

    TBolTitulo letras;
    FillBancoDoBrasil(letras);
    // The length is right this time, 11 + 4 + 8 + 2 = 25, so it is the letter that causes the
    // refusal. The message shows the field as built, which lets the user see where the wrong
    // character came from.
    letras.NossoNumero = "12A45";
    EXPECT_EQ(MessageOf([&] { letras.CodigoBarra(); }),
              "O campo livre do código de barras do banco 001 deve ter 25 dígitos e ficou "
              "\"00000012A4512340012345618\"; verifique agência, conta, carteira e nosso número");
}

TEST(BolTituloTest, ChaveAsbaceOnlyForBank021) {
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("021");
    t.Cedente.ContaBancaria.NumeroConta = "1234567";
    t.Cedente.ContaBancaria.DigitoConta = "8";
    t.NossoNumero = "12345678";
    const TBolCodBar codigo = t.CodigoBarra();
    // The key is the free field itself, the last 25 of the 44 digits. It is written as a side
    // effect of CodigoBarra, so it has to be read after that call.
    EXPECT_EQ(t.ChaveASBACE, codigo.Codigo.substr(19));
    EXPECT_EQ(t.ChaveASBACE.size(), 25u);
    // Reusing the title for another bank must clear the key, or a slip would carry the one of the
    // bank before.
    t.Cedente.ContaBancaria.Banco.SetCodigo("001");
    t.CodigoBarra();
    EXPECT_EQ(t.ChaveASBACE, "");
}

TEST(BolTituloTest, FormatarBoleto) {
    // The starting texts are markers: one that comes back unchanged proves that the bank's rule
    // did not write that output. Callers therefore have to set their outputs before the call.
    struct Saida { std::string agCed = "ag", nn = "nn", cart = "cart", esp = "esp", uso = "uso"; };
    auto formatar = [](const TBolTitulo& t) {
        Saida s;
        RegraBanco(ChaveRegraBanco(t))->FormatarBoleto(t, s.agCed, s.nn, s.cart, s.esp, s.uso);
        return s;
    };
    {
        TBolTitulo t;  // 341: the assignor's digit after a dash, no dash without it
        t.Cedente.ContaBancaria.Banco.SetCodigo("341");
        t.Cedente.ContaBancaria.CodigoAgencia = "912";
        t.Cedente.CodigoCedente = "12345";
        t.Carteira = "109";
        t.NossoNumero = "1";
        EXPECT_EQ(formatar(t).agCed, "0912/12345");
        // A blank digit counts as a missing one, so no dash is left hanging.
        t.Cedente.DigitoCodigoCedente = " ";
        EXPECT_EQ(formatar(t).agCed, "0912/12345");
        t.Cedente.DigitoCodigoCedente = "6";
        EXPECT_EQ(formatar(t).agCed, "0912/12345-6");
    }
    {
        TBolTitulo t;
        FillBancoDoBrasil(t);
        t.Cedente.ContaBancaria.UsoBanco = "  x ";
        Saida s = formatar(t);
        // Unlike 341, this bank keeps both dashes when the digits are missing, and fills the
        // assignor's code to eight places.
        EXPECT_EQ(s.agCed, "1234-/00123456-");
        EXPECT_EQ(s.nn, "00000012345");
        EXPECT_EQ(s.cart, "18");
        // The title still has the default kind edRecibo, so DM here does not come from
        // EspecieDocumento.
        EXPECT_EQ(s.esp, "DM");
        EXPECT_EQ(s.uso, "x");
        t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
        EXPECT_EQ(formatar(t).nn, "00000012345-5");
    }
    {
        TBolTitulo t;  // 237, standard display
        t.Cedente.ContaBancaria.Banco.SetCodigo("237");
        t.Cedente.ContaBancaria.CodigoAgencia = "1234";
        t.Cedente.ContaBancaria.DigitoAgencia = "5";
        // This flag changes three outputs: the portfolio is filled to three places instead of two,
        // our number is laid out differently, and UsoBanco is filled to seven places instead of
        // being copied as it is.
        t.Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
        t.Cedente.ContaBancaria.UsoBanco = "12";
        t.Cedente.CodigoCedente = "1234567";
        t.Cedente.DigitoCodigoCedente = "0";
        t.Carteira = "9";
        t.NossoNumero = "123";
        Saida s = formatar(t);
        EXPECT_EQ(s.agCed, "1234-5/1234567-0");
        EXPECT_EQ(s.nn, "009/0123/0000123-9");
        EXPECT_EQ(s.cart, "009");
        EXPECT_EQ(s.esp, "DM");
        EXPECT_EQ(s.uso, "0000012");
        // With the flag on, a blank UsoBanco leaves the output alone; with it off, further down,
        // the same blank is copied and replaces what was there.
        t.Cedente.ContaBancaria.UsoBanco = " ";
        EXPECT_EQ(formatar(t).uso, "uso");  // untouched
        t.Cedente.ContaBancaria.NossoNumeroRegraPadrao = 0;
        s = formatar(t);
        EXPECT_EQ(s.nn, "09/00000000123-9");
        EXPECT_EQ(s.cart, "09");
        EXPECT_EQ(s.uso, " ");
    }
    {
        TBolTitulo t;  // 399 unregistered: only the species is emptied
        t.Cedente.ContaBancaria.Banco.SetCodigo("399");
        t.CobrancaRegistrada = 0;
        Saida s = formatar(t);
        EXPECT_EQ(s.esp, "");
        EXPECT_EQ(s.agCed, "ag");
        EXPECT_EQ(s.nn, "nn");
        EXPECT_EQ(s.uso, "uso");
    }
    struct EspecieCase { const char* banco; TEspecieDocumento especie; const char* esp; const char* cart; };
    // Three outcomes have to be told apart: a code for the kind, an emptied text, and the marker
    // "esp" left as it was. 104 and 347 empty the text for a kind without a code, while 745 does
    // not touch it for edRecibo. The portfolio "1 " is filled with a blank on the right, and 745
    // leaves that marker alone too.
    const EspecieCase especies[] = {
        {"104", edFatura, "FAT", "1 "},  {"104", edDuplicataMercantialIndicacao, "DMI", "1 "},
        {"104", edOutros, "", "1 "},     {"347", edRecibo, "05", "1 "},
        {"347", edContrato, "", "1 "},   {"745", edDuplicataMercantialIndicacao, "DMI", "cart"},
        {"745", edRecibo, "esp", "cart"},
    };
    for (const EspecieCase& c : especies) {
        TBolTitulo t;
        t.Cedente.ContaBancaria.Banco.SetCodigo(c.banco);
        t.EspecieDocumento = c.especie;
        t.Carteira = "1";
        const Saida s = formatar(t);
        EXPECT_EQ(s.esp, c.esp) << c.banco << " species " << c.especie;
        EXPECT_EQ(s.cart, c.cart) << c.banco << " species " << c.especie;
    }
}

}  // namespace

namespace {

// A bank-341 title that builds a bar code.
void FillItau(TBolTitulo& t) {
    // Agency, account and our number fill their places exactly, with 4, 5 and 8 digits. One more
    // significant digit in one of them is therefore enough to cause a refusal.
    t.Cedente.ContaBancaria.Banco.SetCodigo("341");
    t.Cedente.ContaBancaria.CodigoAgencia = "0057";
    t.Cedente.ContaBancaria.NumeroConta = "12345";
    t.NossoNumero = "12345678";
    t.Carteira = "110";
    t.DataVencimento = rtl::EncodeDate(2026, 5, 4);
    t.ValorDocumento = rtl::Currency::FromRaw(1234500);
}

TEST(BolTituloTest, FieldsLongerThanTheirPlaceAreRefused) {
    struct Case {
        const char* nome;
        const char* banco;
        std::function<void(TBolTitulo&)> muda;
        const char* mensagem;
    };
    // Each row starts from the valid 341 title and changes it through muda; rows for other banks
    // switch the code first. A value that is too long is refused, not cut, because a cut number
    // would give a bar code that looks valid but belongs to another slip. The limit depends on the
    // bank: our number may have 8 digits at 341 and 11 at 237.
    const Case cases[] = {
        {"341 our number of 9", "341", [](TBolTitulo& t) { t.NossoNumero = "912345678"; },
         "O campo nosso número (912345678) passa das 8 posições do código de barras do banco 341"},
        {"341 agency of 5", "341", [](TBolTitulo& t) { t.Cedente.ContaBancaria.CodigoAgencia = "10057"; },
         "O campo agência (10057) passa das 4 posições do código de barras do banco 341"},
        {"341 account of 6", "341", [](TBolTitulo& t) { t.Cedente.ContaBancaria.NumeroConta = "212345"; },
         "O campo conta (212345) passa das 5 posições do código de barras do banco 341"},
        {"001 agreement of 9", "001",
         [](TBolTitulo& t) {
             t.Cedente.ContaBancaria.Banco.SetCodigo("001");
             t.Cedente.CodigoConvenio = "123456";
             t.Cedente.CodigoCedente = "123456789";
         },
         "O campo código do cedente (123456789) passa das 8 posições do código de barras do banco 001"},
        {"745 agreement of 10", "745",
         [](TBolTitulo& t) {
             t.Cedente.ContaBancaria.Banco.SetCodigo("745");
             t.Cedente.CodigoConvenio = "1234567890";
         },
         "O campo convênio (1234567890) passa das 9 posições do código de barras do banco 745"},
        {"229 is named 237", "229",
         [](TBolTitulo& t) {
             t.Cedente.ContaBancaria.Banco.SetCodigo("229");
             t.NossoNumero = "123456789012";
         },
         "O campo nosso número (123456789012) passa das 11 posições do código de barras do banco 237"},
        {"756 instalment of 4", "756",
         [](TBolTitulo& t) {
             t.Cedente.ContaBancaria.Banco.SetCodigo("756");
             t.Parcela = "1000";
         },
         "O campo parcela (1000) passa das 3 posições do código de barras do banco 756"},
        // Leading zeros carry no value: the same slip as 12345678.
        {"341 our number with leading zeros", "341", [](TBolTitulo& t) { t.NossoNumero = "0012345678"; }, "no error"},
    };
    TBolTitulo referencia;
    FillItau(referencia);
    // Kept to prove that leading zeros don't just pass the length check but give the identical 44
    // digits.
    const std::string codigoReferencia = referencia.CodigoBarra().Codigo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        TBolTitulo t;
        FillItau(t);
        c.muda(t);
        t.ChaveASBACE = "antes";
        EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }), c.mensagem);
        // Wrapped in a string because == on two char pointers would compare addresses, not texts.
        // The marker is checked in the failing rows alone, since a successful call rewrites the
        // field.
        if (std::string(c.mensagem) == "no error") EXPECT_EQ(t.CodigoBarra().Codigo, codigoReferencia);
        else EXPECT_EQ(t.ChaveASBACE, "antes");
    }
}

TEST(BolTituloTest, AmountAndDueDateTheBanksReject) {
    struct Case { const char* nome; int64_t valor; int ano, mes, dia; const char* mensagem; };
    // The sign is judged before rounding: raw -40 is -0.004, which would round to zero cents, yet
    // it is refused while a true zero passes. The base day is refused as well, since its factor
    // would be 0000, the same as for a slip without a due date.
    const Case cases[] = {
        {"rounds to zero but negative", -40, 2026, 5, 4,
         "O valor do documento -0,004 não cabe no código de barras do banco 341 (de 0,00 a 99.999.999,99)"},
        {"negative", -1000000, 2026, 5, 4,
         "O valor do documento -100,00 não cabe no código de barras do banco 341 (de 0,00 a 99.999.999,99)"},
        {"zero is a slip of any value", 0, 2026, 5, 4, "no error"},
        {"the factor's base day", 1234500, 1997, 10, 7,
         "A data de vencimento 07/10/1997 é anterior a 08/10/1997, primeiro dia do fator de vencimento dos bancos"},
        {"before the base", 1234500, 1997, 10, 6,
         "A data de vencimento 06/10/1997 é anterior a 08/10/1997, primeiro dia do fator de vencimento dos bancos"},
        {"the day after the base", 1234500, 1997, 10, 8, "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        TBolTitulo t;
        FillItau(t);
        t.ValorDocumento = rtl::Currency::FromRaw(c.valor);
        t.DataVencimento = rtl::EncodeDate(c.ano, c.mes, c.dia);
        EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }), c.mensagem);
    }
    TBolTitulo t;
    FillItau(t);
    t.DataVencimento = rtl::EncodeDate(1997, 10, 8);
    EXPECT_EQ(t.CodigoBarra().Codigo.substr(5, 4), "0001");
}

TEST(BolTituloTest, Hsbc399JulianDate) {
    struct Case { int ano, mes, dia; const char* juliana; };
    // The text is the day of the year in three places followed by the last digit of the year.
    // 2009-04-08 is day 31 + 28 + 31 + 8 = 98, giving 098 and 9. In 2024 the leap day counts, so 1
    // March is day 61 and 31 December day 366.
    const Case cases[] = {
        {2009, 4, 8, "0989"}, {2024, 3, 1, "0614"}, {2023, 12, 31, "3653"}, {2024, 12, 31, "3664"}, {2030, 1, 1, "0010"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataJuliano(rtl::EncodeDate(c.ano, c.mes, c.dia)), c.juliana) << c.ano << '-' << c.mes << '-' << c.dia;

    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("399");
    t.Cedente.CodigoCedente = "1234567";
    t.NossoNumero = "1234567890123456";
    t.CobrancaRegistrada = 0;
    t.DataVencimento = rtl::EncodeDate(2009, 4, 8);
    const TBolRegraBanco* hsbc = RegraBanco("399");
    // Without a julian date of the caller's, the due date's is used.
    EXPECT_EQ(hsbc->GetCampoLivreCodigoBarra(t), "1234567123456789012309892");
    // The caller's own date wins over the due date, which is still set: just the four digits
    // before the last one change.
    t.DataJuliana = "1314";
    EXPECT_EQ(hsbc->GetCampoLivreCodigoBarra(t), "1234567123456789012313142");
    // With neither date there is nothing to fill those four places, so the slip is refused instead
    // of being given zeros.
    t.DataJuliana = "";
    t.DataVencimento = 0;
    EXPECT_EQ(MessageOf([&] { t.CodigoBarra(); }),
              "O boleto sem registro do banco 399 precisa da data de vencimento ou da data juliana");
}

TEST(BolTituloTest, Unibanco409WithoutDueDateWritesZeros) {
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("409");
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.ContaBancaria.DigitoAgencia = "5";
    t.NossoNumero = "1234567890";
    // The rule is called directly, without the checks of CodigoBarra. After 04 come six places for
    // the date, zeros here, then the agency with its digit and our number.
    EXPECT_EQ(RegraBanco("409")->GetCampoLivreCodigoBarra(t), "0400000012345123456789007");
    t.DataVencimento = rtl::EncodeDate(2026, 12, 30);
    // The date is written as year, month and day with two digits each, so 2026-12-30 becomes
    // 261230.
    EXPECT_EQ(RegraBanco("409")->GetCampoLivreCodigoBarra(t).substr(0, 8), "04261230");
}

}  // namespace
