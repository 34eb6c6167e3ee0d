// Receipt of receivable titles on the demo database: the proposal, the
// settlement kinds, the bank credit, cheques, conversion and the cancellation
// of settled receipts, with the titles following their receipt rows.
#include "receivables/U_Recebimento_Titulo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "database/testing/VariosProcessos.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;

// The line of a title at the base date: its charges where the switches put
// them, the net its updated value.
TEST(PropostaRecebimento, AdditionsDiscountsAndFullReturn) {
    // The base settings send fine and interest to addition 1 and both the early-payment discount
    // and the rebate to discount 1. The other two sets are copies, so they keep its accounts and
    // differ only in the switches they change.
    TParametrosRecebimento comTudo;
    comTudo.ContaAcrescimo1 = 3101;
    comTudo.ContaDesconto1 = 3102;
    comTudo.Acrescimo1Multa = comTudo.Acrescimo1Mora = true;
    comTudo.Desconto1DescontoAte = comTudo.Desconto1Abatimento = true;
    TParametrosRecebimento semChaves = comTudo;
    semChaves.Acrescimo1Multa = semChaves.Acrescimo1Mora = false;
    semChaves.Desconto1DescontoAte = semChaves.Desconto1Abatimento = false;
    TParametrosRecebimento mora2 = comTudo;
    mora2.Acrescimo1Mora = false;
    mora2.Acrescimo2Mora = true;
    const rtl::TDateTime base = EncodeDate(2026, 3, 10);
    // Each row gives the title's amounts first, then the line expected from them. Three days late,
    // 200 + 4 + 1.1 gives 205.1: addition 1 takes 5.1, or 4 with 1.1 on addition 2 when the
    // interest switch points there. With no switch on, the difference 205.1 - 200 still lands on
    // addition 1, so the net stays equal to the updated value.
    struct Caso {
        const char* nome;
        const TParametrosRecebimento* p;
        int diasAtraso;
        double multa, mora, desconto, abatimento, atualizado;
        bool integral;
        double acrescimo1, acrescimo2, desconto1, liquido;
        bool contas;
    } casos[] = {
        {"not overdue: no additions", &comTudo, 0, 0, 0, 0, 0, 200, false, 0, 0, 0, 200, true},
        {"overdue: fine plus interest", &comTudo, 3, 4, 1.1, 0, 0, 205.1, false, 5.1, 0, 0, 205.1, true},
        {"interest on addition 2", &mora2, 3, 4, 1.1, 0, 0, 205.1, false, 4, 1.1, 0, 205.1, true},
        {"no switch: addition 1 takes the difference", &semChaves, 3, 4, 1.1, 0, 0, 205.1, false, 5.1, 0, 0, 205.1,
         true},
        {"early-payment discount", &comTudo, 0, 0, 0, 20, 0, 180, false, 0, 0, 20, 180, true},
        {"rebate", &comTudo, 0, 0, 0, 0, 15, 185, false, 0, 0, 15, 185, true},
        {"full return: zeros, no accounts", &comTudo, 3, 4, 1.1, 20, 15, 170.1, true, 0, 0, 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The title is filled by hand and no database is used. ValorAtualizado is given rather
        // than computed, so a new case must keep it equal to 200 plus the charges less the
        // discounts, as in 200 + 5.1 - 20 - 15 = 170.1.
        TTituloAberto t;
        t.Chave = 7;
        t.ValorAberto = 200;
        t.DiasAtraso = c.diasAtraso;
        t.ValorMulta = c.multa;
        t.ValorMora = c.mora;
        t.ValorDesconto = c.desconto;
        t.Abatimento = c.abatimento;
        t.ValorAtualizado = c.atualizado;
        const TLinhaRecebimento l = PropoeLinha(t, *c.p, base, 5, c.integral);
        // The gross is the open value without charges. A full return brings it to zero along with
        // the additions, discounts and net.
        EXPECT_DOUBLE_EQ(l.Bruto, c.integral ? 0 : 200);
        EXPECT_DOUBLE_EQ(l.Acrescimo1, c.acrescimo1);
        EXPECT_DOUBLE_EQ(l.Acrescimo2, c.acrescimo2);
        EXPECT_DOUBLE_EQ(l.Desconto1, c.desconto1);
        EXPECT_DOUBLE_EQ(l.Desconto2, 0);
        EXPECT_DOUBLE_EQ(l.Liquido, c.liquido);
        // The account does not depend on an amount being there: the first case has no addition and
        // still carries it. Only the full return leaves it null.
        EXPECT_EQ(!l.ContaAcrescimo1.IsNull(), c.contas);
        EXPECT_EQ(l.TipoBaixa, 5);
    }
}

// The flag tells which side is derived. With true the gross comes from the net, 100 - 5 + 2 = 97;
// with false the net comes from the gross, 50 + 5 - 2 = 53. Additions raise the net and discounts
// lower it.
TEST(PropostaRecebimento, LineEditorAmounts) {
    TLinhaRecebimento l;
    l.Liquido = 100;
    l.Acrescimo1 = 5;
    l.Desconto2 = 2;
    AtualizaValor(l, true);
    EXPECT_DOUBLE_EQ(l.Bruto, 97);
    l.Bruto = 50;
    AtualizaValor(l, false);
    EXPECT_DOUBLE_EQ(l.Liquido, 53);
}

// The next new title is offered what the lines' gross total leaves after the titles already
// entered: 600 + 400 - 500 = 500. When those exceed the total, as 1200 against 1000, the answer is
// 0 and not a negative amount.
TEST(PropostaRecebimento, AmountOfTheNextNewTitle) {
    std::vector<TLinhaRecebimento> linhas(2);
    linhas[0].Bruto = 600;
    linhas[1].Bruto = 400;
    EXPECT_DOUBLE_EQ(ValorNovoTitulo(linhas, {}), 1000);
    EXPECT_DOUBLE_EQ(ValorNovoTitulo(linhas, {500}), 500);
    EXPECT_DOUBLE_EQ(ValorNovoTitulo(linhas, {500, 500}), 0);
    EXPECT_DOUBLE_EQ(ValorNovoTitulo(linhas, {700, 500}), 0);
}

// Each test gets its own fixture object and with it a newly built banco_, which is why the tests
// can all insert titles under the same keys, such as 901. The usual course is to clear the
// gathered lines, store new ones with GravaLinha, and call a confirmation, which takes the lines
// from there and not from its arguments.
class RecebimentoTituloTest : public ::testing::Test {
protected:
    RecebimentoTituloTest() : banco_("KORVA", true) {}
    Variant Valor(const std::string& sql, const std::vector<Variant>& p = {}) { return banco_.Valor(sql, p); }
    // The column name is joined into the statement because a name cannot be bound, so pass only
    // literals. A null amount reads as 0, which lets a title without receipts be compared with
    // plain numbers.
    double Titulo(const char* coluna, double t) {
        return Valor(std::string("SELECT NVL(") + coluna +
                         ", 0) FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                     {Variant(t)})
            .AsFloat();
    }
    // A title counts as settled once it has a settlement date. Valor also gives null when no row
    // matches, so a key that is not in the table reads as not settled.
    bool Liquidado(double t) {
        return !Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t", {Variant(t)})
                    .IsNull();
    }
    // A new open title of company 1.
    void NovoTitulo(int chave, int cliente, double valor) {
        // The title number is T plus the key, the form the refusal messages are compared with. The
        // due date lies after the December 2026 dates used for the receipts, so these titles are
        // not overdue when received.
        banco_.Host().Execute(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA) VALUES "
            "(:c, 1, 1, :n, :cl, :e, :v2, :v, 1)",
            {Variant(chave), Variant("T" + std::to_string(chave)), Variant(cliente),
             Variant::FromDate(EncodeDate(2026, 11, 1)), Variant::FromDate(EncodeDate(2027, 2, 1)), Variant(valor)});
    }
    // Gross and net start equal, with no additions, discounts or accounts; a test that needs
    // charges sets them and the net itself.
    TLinhaRecebimento Linha(double titulo, double bruto, int tipo) {
        TLinhaRecebimento l;
        l.Titulo = titulo;
        l.Bruto = l.Liquido = bruto;
        l.TipoBaixa = tipo;
        l.Data = EncodeDate(2026, 12, 10);
        return l;
    }
    // The credit is dated two days after the lines that Linha builds, so a test can tell which of
    // the two dates reached the receipt rows.
    TCreditoBancario Credito() {
        TCreditoBancario c;
        c.ContaCorrente = 1;
        c.Historico = 1;
        c.Especie = "1";
        c.Documento = "DOC1";
        c.Data = EncodeDate(2026, 12, 12);
        return c;
    }
    int64_t Conta(const std::string& tabela) { return Valor("SELECT COUNT(*) FROM " + tabela).AsInt64(); }
    testes::BancoTeste banco_;
};

TEST_F(RecebimentoTituloTest, SettlementKindsAndTheirMessages) {
    struct Caso {
        int tipo;
        const char* kind;
        const char* mensagem;
    } casos[] = {
        {0, "B", "Tipo de baixa inválida !"},
        {7, "X", "Tipo de baixa inválida !\rSó serão permitidas os tipos de baixa 'Cheque Pré-Datado', 'Banco', "
                 "'Cancelamento', 'Desconto Folha', 'Conversão' e 'A Vista'."},
        {9, "", ""},
        {1, "B", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // A null message marks the pair that must be accepted. Each other row must throw
        // ERecebimento with exactly its text.
        if (!c.mensagem) {
            EXPECT_NO_THROW(VerificaTipoBaixa(c.tipo, c.kind));
            continue;
        }
        try {
            VerificaTipoBaixa(c.tipo, c.kind);
            ADD_FAILURE() << "accepted";
        } catch (const ERecebimento& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
        }
    }
    EXPECT_EQ(TipoDaBaixa(1), "B");
    EXPECT_EQ(TipoDaBaixa(5), "D");
    EXPECT_EQ(TipoDaBaixa(99), "");
    // title 1001 has collection species 3
    banco_.Host().Execute("INSERT INTO KORVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA VALUES (1, 3)");
    // A row in TIPO_BAIXA_ESPECIE_COBRANCA forbids its pair: with (1, 3) stored, settlement type 1
    // is refused for title 1001, while type 2 passes below for the same titles. Only the offending
    // title is named, by its number and not by its key 1.
    try {
        VerificaEspecieCobranca(1, {1, 2});
        ADD_FAILURE() << "forbidden species accepted";
    } catch (const ERecebimento& e) {
        EXPECT_EQ(std::string(e.what()),
                  "O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): 1001!");
    }
    EXPECT_NO_THROW(VerificaEspecieCobranca(2, {1, 2}));
    EXPECT_THROW(VerificaMesmoCliente({1, 2}), ERecebimento);  // clients 4 and 5
    // One line gives the credit the number of its title; more than one give the fixed word
    // DIVERSOS.
    EXPECT_EQ(DocumentoCredito({Linha(1, 10, 1)}), "1001");
    EXPECT_EQ(DocumentoCredito({Linha(1, 10, 1), Linha(2, 15, 1)}), "DIVERSOS");
    EXPECT_DOUBLE_EQ(TotalLiquido({Linha(1, 10.1, 1), Linha(2, 15.2, 1)}), 25.3);
}

TEST_F(RecebimentoTituloTest, BankCreditWritesMovementAndReceiptRows) {
    NovoTitulo(901, 4, 100);
    // Lines left from an earlier receipt would be confirmed along with the new ones, so the
    // gathered lines are cleared before each new set.
    LimpaLinhas();
    GravaLinha(Linha(901, 60, 1));
    GravaLinha(Linha(2, 2500.5, 1));
    TCreditoBancario c = Credito();
    const double movimento = ConfirmaCreditoBancario(c);
    // One movement carries the sum of its lines, 60 + 2500.5 = 2560.5, while each line keeps its
    // own receipt row.
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m",
                           {Variant(movimento)})
                         .AsFloat(),
                     2560.5);
    // Both rows bear the date of the credit, 12/12, and not the 10/12 of their lines. Accounts
    // nobody chose are stored as null.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :m "
                    "AND CONTA_ACRESCIMO1 IS NULL AND TRUNC(DATA) = :d",
                    {Variant(movimento), Variant::FromDate(c.Data)})
                  .AsInt64(),
              2);
    // a partial receipt leaves the title open at the rest
    EXPECT_FALSE(Liquidado(901));
    EXPECT_DOUBLE_EQ(Titulo("VALOR_RECEBIDO", 901), 60);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_ABERTO FROM KORVA_FIN.V_TITULO_RECEBER_ABERTO WHERE SEQUENCIAL_TITULO_RECEBER "
                           "= 901")
                         .AsFloat(),
                     40);
    EXPECT_TRUE(Liquidado(2));

    // the document is the movement key and may not be used twice
    c.DocumentoSequencial = true;
    // With DocumentoSequencial set, the caller supplies the movement key, and the confirmation
    // returns that same key.
    c.Movimento = 5000;
    c.Documento = "5000";
    LimpaLinhas();
    GravaLinha(Linha(901, 10, 1));
    EXPECT_DOUBLE_EQ(ConfirmaCreditoBancario(c), 5000);
    // Only the key changes; the document is still 5000, which is what gets the second credit
    // refused. Title 901 has 30 open by then (100 - 60 - 10), so the 10 asked for is not the
    // cause.
    c.Movimento = 5001;
    LimpaLinhas();
    GravaLinha(Linha(901, 10, 1));
    EXPECT_THROW(ConfirmaCreditoBancario(c), ERecebimento);
    EXPECT_TRUE(Valor("SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = 5001").IsNull());
}

TEST_F(RecebimentoTituloTest, FailedOrStaleBankCreditWritesNothing) {
    NovoTitulo(901, 4, 100);
    const int64_t movimentos = Conta("KORVA_FIN.MOVIMENTO_BANCARIO");
    LimpaLinhas();
    // The good line comes before the bad one, so the test also shows that work already done for
    // title 901 is undone when a later line fails.
    GravaLinha(Linha(901, 50, 1));
    GravaLinha(Linha(2, 50, 99));  // no settlement type 99: the receipt row fails
    // The failure comes from storing the row and not from a rule of the receipt, so the kind of
    // exception is left open.
    EXPECT_ANY_THROW(ConfirmaCreditoBancario(Credito()));
    EXPECT_EQ(Conta("KORVA_FIN.MOVIMENTO_BANCARIO"), movimentos);
    EXPECT_DOUBLE_EQ(Titulo("VALOR_RECEBIDO", 901), 0);
    // a title received meanwhile by another user stops the receipt, naming it
    LimpaLinhas();
    GravaLinha(Linha(901, 50, 1));
    GravaLinha(Linha(3, 50, 1));  // 1003 is settled
    try {
        ConfirmaCreditoBancario(Credito());
        ADD_FAILURE() << "settled title received again";
    } catch (const ERecebimento& e) {
        // Key 3 has the number 1003, and the message must name the title by that number.
        EXPECT_NE(std::string(e.what()).find("1003"), std::string::npos);
    }
    EXPECT_EQ(Conta("KORVA_FIN.MOVIMENTO_BANCARIO"), movimentos);
}

// Cheques and conversions check, inside their transaction, that every title
// is still open: one settled by another user after the lines were gathered
// stops the receipt with its number, nothing written.
TEST_F(RecebimentoTituloTest, ChequeOrConversionOfATitleReceivedMeanwhileWritesNothing) {
    // These are the tables either confirmation might write. Their row counts are compared before
    // and after, so a row left behind by a half-done receipt shows up under the name of its table.
    const std::vector<std::string> tabelas = {"KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE", "KORVA_FIN.LINK_RECEBIMENTO_CHEQUE",
                                              "KORVA_FIN.CONVERSAO_TITULO_RECEBER", "KORVA_FIN.ITEM_CONVERSAO_RECEBER",
                                              "KORVA_FIN.RECEBIMENTO_FATURA", "KORVA_FIN.TITULO_RECEBER"};
    // The cheque is worth 700, the total of the two titles below (600 + 100), as is the single
    // amount given to the conversion. With matching totals, the settled title is the only ground
    // for refusal.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, VALOR, DATA) VALUES (1, 700, :d)",
                          {Variant::FromDate(EncodeDate(2026, 12, 10))});
    struct Caso {
        const char* nome;
        int tipo;
        std::function<void()> confirma;
    } casos[] = {
        {"cheque", 2, [] { ConfirmaCheques({1}); }},
        {"conversion", 3, [] { ConfirmaConversao({}, {700}, 4); }},
    };
    int chave = 900;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The declarators are evaluated left to right, so the cheque case uses 901 and 902 and the
        // conversion case 903 and 904. Separate keys matter because both cases share one database.
        const double aberto = ++chave, outro = ++chave;
        NovoTitulo(static_cast<int>(aberto), 4, 600);
        NovoTitulo(static_cast<int>(outro), 4, 100);
        LimpaLinhas();
        GravaLinha(Linha(aberto, 600, c.tipo));
        GravaLinha(Linha(outro, 100, c.tipo));
        // This receipt writes its row directly, without touching the gathered lines, which leaves
        // them stale. It must come before the counts are taken, or its own row would look like a
        // leftover of the refused confirmation.
        GravaRecebimentoFatura(Linha(outro, 100, 5));  // another user settles it meanwhile
        std::vector<int64_t> antes;
        for (const std::string& t : tabelas) antes.push_back(Conta(t));
        try {
            c.confirma();
            ADD_FAILURE() << "settled title received again";
        } catch (const ERecebimento& e) {
            EXPECT_EQ(std::string(e.what()),
                      "O título T" + std::to_string(static_cast<int>(outro)) + " já foi liquidado por outro usuário! "
                      "Nada foi gravado.");
        }
        for (size_t i = 0; i < tabelas.size(); ++i) EXPECT_EQ(Conta(tabelas[i]), antes[i]) << tabelas[i];
        // The title that was still open was gathered first and must stay untouched. The other
        // keeps the 100 of its own receipt and is not credited twice.
        EXPECT_FALSE(Liquidado(aberto));
        EXPECT_DOUBLE_EQ(Titulo("VALOR_RECEBIDO", aberto), 0);
        EXPECT_DOUBLE_EQ(Titulo("VALOR_RECEBIDO", outro), 100);
    }
}

TEST_F(RecebimentoTituloTest, SettledReceiptsCancelled) {
    NovoTitulo(901, 4, 100);
    NovoTitulo(902, 4, 200);
    LimpaLinhas();
    GravaLinha(Linha(901, 100, 1));
    GravaLinha(Linha(902, 200, 1));
    const double movimento = ConfirmaCreditoBancario(Credito());
    EXPECT_TRUE(Liquidado(901));
    // With 0 as the last argument both calls are refused; the same kind of call with 1 goes
    // through further down. The refused calls must leave the receipt as it was, since the amounts
    // checked later depend on it.
    EXPECT_THROW(RetiraTituloCredito(movimento, 901, 0), ERecebimento);
    EXPECT_THROW(CancelaRecebimento(TTipoRecebimento::Credito, movimento, 0), ERecebimento);
    // 901 also paid 30,00 by cheque: taking it out of the credit keeps that receipt
    banco_.Host().Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, "
                          "SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) "
                          "VALUES (1, 901, 2, :d, 30, 30)",
                          {Variant::FromDate(EncodeDate(2026, 12, 1))});
    // The credit held 100 + 200 = 300 and falls to 200, while the title goes back to the 30 of its
    // cheque and so is open again.
    RetiraTituloCredito(movimento, 901, 1);
    EXPECT_FALSE(Liquidado(901));
    EXPECT_DOUBLE_EQ(Titulo("VALOR_RECEBIDO", 901), 30);
    EXPECT_DOUBLE_EQ(
        Valor("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m", {Variant(movimento)})
            .AsFloat(),
        200);
    // Taking out the last title removes the movement itself instead of leaving one of zero value.
    RetiraTituloCredito(movimento, 902, 1);
    EXPECT_TRUE(
        Valor("SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :m", {Variant(movimento)}).IsNull());
    EXPECT_FALSE(Liquidado(902));
    // a direct receipt and its cancellation
    TLinhaRecebimento l = Linha(902, 200, 5);
    GravaRecebimentoFatura(l);
    EXPECT_TRUE(Liquidado(902));
    // The key of the new receipt is looked up as the highest one for this title, since the
    // cancellation below needs it.
    const double fatura = Valor("SELECT MAX(SEQUENCIAL_RECEBIMENTO_FATURA) FROM KORVA_FIN.RECEBIMENTO_FATURA "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 902").AsFloat();
    EXPECT_TRUE(Valor("SELECT CONTA_DESCONTO2 FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :f",
                      {Variant(fatura)})
                    .IsNull());
    CancelaRecebimento(TTipoRecebimento::Fatura, fatura, 1);
    EXPECT_FALSE(Liquidado(902));
}

TEST_F(RecebimentoTituloTest, ChequesLinesAndLinks) {
    NovoTitulo(901, 4, 1000);
    NovoTitulo(902, 4, 100);
    NovoTitulo(903, 4, 200);
    const auto cheque = [&](int chave, double valor) {
        banco_.Host().Execute("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, VALOR, DATA) VALUES (:c, :v, :d)",
                              {Variant(chave), Variant(valor), Variant::FromDate(EncodeDate(2026, 12, 10))});
    };
    // one title and three cheques: one line, three links
    cheque(1, 500);
    // The three cheques add up to 500 + 300 + 200 = 1000, exactly the line of title 901. Each
    // cheque gets a link to that one receipt row.
    cheque(2, 300);
    cheque(3, 200);
    LimpaLinhas();
    GravaLinha(Linha(901, 1000, 2));
    // the line editor leaves 0 where no account was chosen; 77 is one
    banco_.Host().Execute("UPDATE WORK_RECEBIMENTO SET CONTA_ACRESCIMO1 = 0, CONTA_DESCONTO1 = 0, "
                          "CONTA_DESCONTO2 = 0, CONTA_ACRESCIMO2 = 77");
    // On confirmation an account of 0 becomes null and a chosen one is kept. The zeros are put in
    // the work table after GravaLinha, so it is the confirmation that has to turn them into null.
    ConfirmaCheques({1, 2, 3});
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE"), 1);
    EXPECT_EQ(Conta("KORVA_FIN.LINK_RECEBIMENTO_CHEQUE"), 3);
    EXPECT_TRUE(Liquidado(901));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE SEQUENCIAL_TITULO_RECEBER = 901 "
                    "AND CONTA_ACRESCIMO1 IS NULL AND CONTA_DESCONTO1 IS NULL AND CONTA_DESCONTO2 IS NULL "
                    "AND CONTA_ACRESCIMO2 = 77")
                  .AsInt64(),
              1);
    // two titles and one cheque of their total: two lines, two links
    cheque(4, 300);
    LimpaLinhas();
    GravaLinha(Linha(902, 100, 2));
    GravaLinha(Linha(903, 200, 2));
    // The totals agree again, 100 + 200 = 300. The counts below are cumulative: one receipt row
    // and three links were there, and two of each are added.
    ConfirmaCheques({4});
    EXPECT_EQ(Conta("KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE"), 3);
    EXPECT_EQ(Conta("KORVA_FIN.LINK_RECEBIMENTO_CHEQUE"), 5);
    // totals compared at two decimals
    NovoTitulo(904, 4, 500);
    cheque(5, 100);
    // 100.006 rounds to 100.01 and differs from the cheque of 100, while 100.004 rounds to 100.00
    // and matches. The refused amount goes first, so cheque 5 is still unused when the accepted
    // one needs it.
    struct Caso {
        double liquido;
        bool aceito;
    } casos[] = {{100.006, false}, {100.004, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.liquido);
        LimpaLinhas();
        GravaLinha(Linha(904, c.liquido, 2));
        if (c.aceito) EXPECT_NO_THROW(ConfirmaCheques({5}));
        else EXPECT_THROW(ConfirmaCheques({5}), ERecebimento);
    }
    // a cancelled window takes its saved cheques away
    cheque(6, 10);
    cheque(7, 20);
    CancelaCheques({6, 7});
    EXPECT_TRUE(Valor("SELECT 1 FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE IN (6, 7)").IsNull());
    // cancelling the cheque receipt reopens its title
    CancelaRecebimento(TTipoRecebimento::Cheque, 4, 1);
    // The 4 passed to the cancellation is the key of the cheque that paid both titles, so both
    // reopen together.
    EXPECT_FALSE(Liquidado(902));
    EXPECT_FALSE(Liquidado(903));
}

TEST_F(RecebimentoTituloTest, ConversionIntoNewTitles) {
    NovoTitulo(901, 4, 600);
    NovoTitulo(902, 4, 400);
    NovoTitulo(911, 4, 500);
    NovoTitulo(912, 4, 500);
    LimpaLinhas();
    GravaLinha(Linha(901, 600, 3));
    GravaLinha(Linha(902, 400, 3));
    // The new title of 500 does not cover the 1000 of the lines. The refusal keeps the gathered
    // lines, and the next call converts them without storing them again.
    EXPECT_THROW(ConfirmaConversao({911}, {500}, 4), ERecebimento);  // totals differ
    const double conversao = ConfirmaConversao({911, 912}, {500, 500}, 4);
    EXPECT_TRUE(Liquidado(901));
    EXPECT_TRUE(Liquidado(902));
    EXPECT_FALSE(Liquidado(911));
    // The conversion lists both sides: the two titles it settled and the two it created.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :c",
                    {Variant(conversao)})
                  .AsInt64(),
              4);
    // Cancelling the conversion reopens the old titles. The new ones are removed by
    // CancelaConversao, which is given their keys.
    CancelaRecebimento(TTipoRecebimento::Conversao, conversao, 1);
    EXPECT_FALSE(Liquidado(901));
    // a cancelled window deletes the titles it saved; nothing left is refused
    CancelaConversao({911, 912});
    EXPECT_TRUE(Valor("SELECT 1 FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (911, 912)").IsNull());
    LimpaLinhas();
    // With no lines and no new titles both totals are zero and would agree, so the empty
    // conversion needs a refusal of its own.
    try {
        ConfirmaConversao({}, {}, 4);
        ADD_FAILURE() << "empty conversion accepted";
    } catch (const ERecebimento& e) {
        EXPECT_EQ(std::string(e.what()), "Dados inválidos ! Processo Cancelado.");
    }
}

// A late title whose line carries fine and interest, converted into new
// titles of its gross: the receipt books no charge the new titles do not carry.
TEST_F(RecebimentoTituloTest, ConversionReceiptCarriesNoChargeTheNewTitlesDoNot) {
    NovoTitulo(901, 4, 2000);
    NovoTitulo(911, 4, 1200);
    NovoTitulo(912, 4, 800);
    LimpaLinhas();
    TLinhaRecebimento l = Linha(901, 2000, 3);
    l.Acrescimo1 = 80;
    l.Acrescimo2 = 33.72;
    l.Desconto1 = 0.5;
    l.ContaAcrescimo1 = Variant(6402);
    // The net follows from the charges, 2000 + 80 + 33.72 - 0.5 = 2113.22. The new titles add up
    // to 1200 + 800 = 2000, so the conversion has to compare them with the gross; against the net
    // it would be refused.
    l.Liquido = 2113.22;
    GravaLinha(l);
    ConfirmaConversao({911, 912}, {1200, 800}, 4);
    EXPECT_TRUE(Liquidado(901));
    const std::string recebimento = " FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 901";
    // The checks below read one value each, so they first need to know that there is exactly one
    // receipt row.
    EXPECT_EQ(Valor("SELECT COUNT(*)" + recebimento).AsInt64(), 1);
    struct Caso {
        const char* coluna;
        double esperado;
    } casos[] = {{"VALOR_BRUTO", 2000}, {"ACRESCIMO1", 0}, {"ACRESCIMO2", 0},
                 {"DESCONTO1", 0},      {"DESCONTO2", 0},  {"VALOR_LIQUIDO", 2000}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        EXPECT_DOUBLE_EQ(Valor(std::string("SELECT ") + c.coluna + recebimento).AsFloat(), c.esperado);
    }
    // The account goes together with its addition: 6402 was set on the line, but no amount is left
    // to book on it.
    EXPECT_TRUE(Valor("SELECT CONTA_ACRESCIMO1" + recebimento).IsNull());
}

}  // namespace

namespace {

TEST_F(RecebimentoTituloTest, SearchesOfTheOpenTitleList) {
    // the credit identification demo's open title of this client stays out of the lists
    banco_.Host().Execute("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 72304");
    // and so does the goods-return demo's open title of order 40901
    banco_.Host().Execute("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40901");
    // The rows that relate the title to others are deleted first, because they refer to it.
    banco_.Host().Execute("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40901");
    NovoTitulo(901, 4, 100);  // due 01/02/2027
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = :d WHERE SEQUENCIAL_TITULO_RECEBER = 901",
                          {Variant::FromDate(EncodeDate(2027, 3, 15))});
    NovoTitulo(902, 4, 100);
    TPesquisaTitulos p;
    p.Empresa = 0;
    p.Local = 1;
    p.DataBase = EncodeDate(2026, 12, 10);
    p.Criterio = TCriterio::Cliente;
    p.Codigo = 4;
    // Month 0 means no month filter. The list runs by due date and not by key, so 902, due in
    // February 2027, comes before 901, due in March. The filter looks at the month alone: title 1
    // is found under month 3, yet it falls outside the period of February and March 2027 searched
    // below.
    struct Caso {
        int mes;
        std::vector<double> titulos;
    } casos[] = {{0, {1, 902, 901}}, {3, {1, 901}}, {2, {902}}, {7, {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mes);
        p.Mes = c.mes;
        EXPECT_EQ(PesquisaTitulosAbertos(p), c.titulos);
    }
    // gathered keys are bound; a settled title is not found by key
    p.Criterio = TCriterio::Chave;
    // A typed key may have blanks around it. The keys are gathered as 902 and 1, but the list
    // still comes back by due date. Mes is 7 from the last case above, which found nothing, so
    // this search does not look at the month.
    p.Chaves = {AchaTitulo(p, "902"), AchaTitulo(p, " 1 ")};
    EXPECT_EQ(PesquisaTitulosAbertos(p), (std::vector<double>{1, 902}));
    try {
        AchaTitulo(p, "3");
        ADD_FAILURE() << "settled title found";
    } catch (const ERecebimento& e) {
        EXPECT_EQ(std::string(e.what()), "Título receber inexistente nesta empresa ou já liquidado !");
    }
    p.Criterio = TCriterio::NumeroTitulo;
    EXPECT_DOUBLE_EQ(AchaTitulo(p, "T901"), 901);
    // The whole text is taken as one title number. No title bears it, so the search is refused
    // instead of matching others.
    EXPECT_THROW(AchaTitulo(p, "T901' OR '1'='1"), ERecebimento);
    p.Criterio = TCriterio::Periodo;
    p.Inicial = EncodeDate(2027, 2, 1);
    p.Final = EncodeDate(2027, 3, 31);
    const std::vector<double> periodo = PesquisaTitulosAbertos(p);  // demo titles of other clients too
    const auto a = std::find(periodo.begin(), periodo.end(), 902.0), b = std::find(periodo.begin(), periodo.end(), 901.0);
    // Other clients' titles may stand anywhere in this list, so only the presence and order of the
    // two known ones are checked. Title 902 is due on the first day of the period, which shows
    // that the lower bound is included.
    EXPECT_TRUE(a != periodo.end() && b != periodo.end() && a < b);
    EXPECT_EQ(std::find(periodo.begin(), periodo.end(), 1.0), periodo.end());
    // An end before the start is an error and not an empty result.
    p.Final = EncodeDate(2027, 1, 1);
    EXPECT_THROW(PesquisaTitulosAbertos(p), ERecebimento);
}

// The open titles read at the base date give the lines the value rule proposes.
TEST_F(RecebimentoTituloTest, ProposalOfOpenTitlesAtTheBaseDate) {
    const auto dia = [](int d) { return Variant::FromDate(EncodeDate(2026, 3, d)); };
    NovoTitulo(911, 4, 1000);  // 1.000,00 due 10/03, fine 2 %, 0,33 a day
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = :v, MULTA = 2, MORA_DIARIA = 0.33 "
                          "WHERE SEQUENCIAL_TITULO_RECEBER = 911",
                          {dia(10)});
    NovoTitulo(912, 4, 200);  // 200,00, 10 % off until 05/03, a rebate of 15,00
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = :v, DESCONTO = 10, DATA_DESCONTO = :d, "
                          "ABATIMENTO = 15 WHERE SEQUENCIAL_TITULO_RECEBER = 912",
                          {dia(31), dia(5)});
    TParametrosRecebimento p;
    // Unlike the first test, the rebate goes to discount 2 here, so it can be told apart from the
    // early-payment discount.
    p.Acrescimo1Multa = p.Acrescimo1Mora = p.Desconto1DescontoAte = p.Desconto2Abatimento = true;
    // On its due date title 911 bears no charge. Five days later it owes 2 % of 1000 plus 5 x
    // 0.33, that is 20 + 1.65 = 21.65. Title 912 gets 10 % of 200 on day 5, the last day of the
    // discount, so 200 - 20 - 15 = 165; on day 6 only the rebate is left and the net is 185.
    struct Caso {
        double titulo;
        int dia;
        double acrescimo1, desconto1, desconto2, liquido;
    } casos[] = {
        {911, 10, 0, 0, 0, 1000},       {911, 15, 21.65, 0, 0, 1021.65}, {912, 5, 0, 20, 15, 165},
        {912, 6, 0, 0, 15, 185},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.titulo) + " on " + std::to_string(c.dia));
        // The base date is given to both steps and must be the same: reading the titles works out
        // what is due on that day, and the proposal spreads it over the line.
        const std::vector<TTituloAberto> abertos = LeTitulosAbertos({c.titulo}, EncodeDate(2026, 3, c.dia));
        ASSERT_EQ(abertos.size(), 1u);
        const TLinhaRecebimento l = PropoeLinha(abertos[0], p, EncodeDate(2026, 3, c.dia), 1);
        EXPECT_DOUBLE_EQ(l.Bruto, c.titulo == 911 ? 1000 : 200);
        EXPECT_DOUBLE_EQ(l.Acrescimo1, c.acrescimo1);
        EXPECT_DOUBLE_EQ(l.Desconto1, c.desconto1);
        EXPECT_DOUBLE_EQ(l.Desconto2, c.desconto2);
        EXPECT_DOUBLE_EQ(l.Liquido, c.liquido);
    }
}

// Several workstations receive the same open titles by bank credit at once:
// each title is received by one of them, the others are refused before they
// write a movement or a receipt row.
TEST(RecebimentoVariosProcessos, EachTitleIsReceivedByOneWorkstation) {
    constexpr int kProcessos = 4, kTitulos = 6;
    testes::BancoTeste banco("KORVA", true, false);
    // The titles get keys 38100 to 38105 and values 100 to 105. As no two values are equal, an
    // amount credited to the wrong title would show in the checks at the end.
    for (int t = 0; t < kTitulos; ++t)
        banco.Host().Execute(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (:c, 1, 1, :n, 4, :e, :v, :valor)",
            {Variant(38100 + t), Variant("R" + std::to_string(t)), Variant::FromDate(EncodeDate(2026, 11, 1)),
             Variant::FromDate(EncodeDate(2027, 2, 1)), Variant(100.0 + t)});
    const auto movimentos = [&] { return banco.Valor("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO").AsInt64(); };
    const int64_t antes = movimentos();
    const std::vector<std::string> recebidos =
        testes::EmVariosProcessos(banco.Path(), kProcessos, [&](db::Connection& c, std::ostream& out) {
            // The receipt routines take no connection, so each process wraps its own in a
            // TDatabase under the name Data_Base before using them.
            db::TDatabase dados;
            dados.SetDatabaseName("Data_Base");
            dados.AdoptHandle(c.Handle());
            std::vector<int> titulos;
            for (int t = 0; t < kTitulos; ++t) titulos.push_back(38100 + t);
            // The seed is the process id, so the workstations go through the titles in different
            // orders and meet at varying points. Each still tries all six, so every title is
            // contested.
            std::mt19937 ordem(static_cast<unsigned>(::getpid()));
            std::shuffle(titulos.begin(), titulos.end(), ordem);
            for (int t : titulos) {
                // A refused receipt can leave its line gathered. Without clearing, that line would
                // join the next title's credit and get it refused too.
                LimpaLinhas();
                TLinhaRecebimento l;
                l.Titulo = t;
                l.Bruto = l.Liquido = 100.0 + (t - 38100);
                l.TipoBaixa = 1;
                l.Data = EncodeDate(2026, 12, 10);
                GravaLinha(l);
                TCreditoBancario credito;
                credito.ContaCorrente = 1;
                credito.Historico = 1;
                credito.Especie = "1";
                credito.Documento = "R" + std::to_string(t);
                credito.Data = EncodeDate(2026, 12, 12);
                try {
                    ConfirmaCreditoBancario(credito);
                    // The key is reported only once the confirmation has returned, so each
                    // reported line stands for a completed receipt. Only ERecebimento counts as a
                    // normal refusal; other exceptions are not caught here.
                    out << t << "\n";
                } catch (const ERecebimento&) {
                    // received meanwhile by another workstation
                }
            }
        });
    ASSERT_EQ(recebidos.size(), static_cast<size_t>(kTitulos));
    // Six reports in all and six different ones mean that each title was received exactly once,
    // with none lost and none doubled.
    EXPECT_EQ(std::set<std::string>(recebidos.begin(), recebidos.end()).size(), static_cast<size_t>(kTitulos));
    // Up to 24 attempts are made, 4 processes by 6 titles, but the table grows by 6: the refused
    // ones leave no movement behind.
    EXPECT_EQ(movimentos() - antes, kTitulos);
    for (int t = 0; t < kTitulos; ++t) {
        SCOPED_TRACE(t);
        const Variant titulo(38100 + t);
        // The processes' reports are checked against the tables: one receipt row per title, its
        // own value received once, and a settlement date.
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = :t",
                              {titulo})
                      .AsInt64(),
                  1);
        EXPECT_DOUBLE_EQ(
            banco.Valor("SELECT VALOR_RECEBIDO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t", {titulo})
                .AsFloat(),
            100.0 + t);
        EXPECT_FALSE(
            banco.Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t", {titulo})
                .IsNull());
    }
}

}  // namespace
