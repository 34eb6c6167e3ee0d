// The slip actions of the receivable title editor on the demo database:
// "Atualizar", "Complementar" and "Substituir" with their refusals, the
// dialogs they open, and the supplier-financed title's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/notify/U_Notify.h"
#include "common/routines/U_Arquivos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/tests/TituloReceberFixture.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"
#include "slips/tests/ServicoPlugBoletoTeste.h"

namespace {

using ui::TFormDriver;

// Expected by the editor's Atualizar and Substituir cases once the title has receipts, and looked
// for inside the text of the error dialog in the one-title list test.
const std::string kComRecebimento =
    "Operação não permitida porque o título já possui histórico de recebimento. Por favor utilize a opção Complementar!";
// Complementar and Substituir share this text when the title has no row in TITULO_RECEBER_BOLETO.
const std::string kSemBoleto = "Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!";
// The 4711 is the invoice number that NotaNaoAutorizada() writes, so the two have to change
// together.
const std::string kNota = "Só é possível visualizar o boleto se a Nota Fiscal 4711 estiver Autorizada! Por favor, verifique!";
// One text covers two states for Complementar: instruction 7 is missing, or it is there but the
// receipts already cover the whole title. Substituir has a separate text for each of its own two
// states.
const std::string kSemRetirada =
    "Operação não permitida! O título não possui a instrução (7) de retirada do banco, ou já está baixado. Por favor verifique!";

// Fixture built around title 2. Small helpers each add one state to it (slip, receipt,
// instruction, invoice, conversion) under the fixed ids 3551 and 3552, and a test combines them
// before it opens the screen. The fixed ids let Limpa() take the states away again between cases
// of the same test.
class TituloReceberAcoesBoletoTest : public TituloReceberTest {
protected:
    void SetUp() override {
        TituloReceberTest::SetUp();
        // The clock stands at 15/12/2026 10:00, the time being a fraction of a day (10.0 / 24).
        // The slips, instructions and receipts that the helpers insert are dated from 1 to 11
        // December, so they lie in the past.
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 15) + 10.0 / 24; });
        auto& h = banco_.Host();
        // title 2 ("CO", 2.500,50) on account 100, homologated for its collection species
        h.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = 100 WHERE SEQUENCIAL_TITULO_RECEBER = 2");
        // (this test's own row, whatever the demo holds for the pair)
        h.Execute("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 100 AND ID_ESPECIE_COBRANCA = 2");
        // HOMOLOGADO '1' is the plain case. Tests reach the two others from here: setting '0'
        // still makes slips but brings the kEmHomologacao warning, and deleting the row makes the
        // title fail with an inconsistency.
        h.Execute("INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, SEQUENCIAL_CONTA_CORRENTE, "
                  "ID_ESPECIE_COBRANCA, HOMOLOGADO) VALUES (KORVA_FIN.SQ_HOMOLOGACAO_BOLETO.NEXTVAL, 100, 2, '1')");
        // The instruction that ValorModificado() puts on the title; CAMPO_MODIFICACAO 'V' is what
        // sets it apart as a change of value. Limpa() leaves this row alone, so it serves all the
        // cases of a test.
        h.Execute("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, CAMPO_MODIFICACAO, "
                  "ATUALIZA_TITULO, TIPO_COMPLEMENTO) VALUES (3551, 'NOVO VALOR', 'V', 1, 'N')");
    }
    void TearDown() override {
        // An empty function takes the fixed clock away, so the December date does not reach tests
        // that run later in the same process.
        rtl::SetClock({});
        TituloReceberTest::TearDown();
    }
    void Executa(const std::string& sql) { banco_.Host().Execute(sql); }
    // The first column of every row, as text.
    std::vector<std::string> Textos(const std::string& sql) {
        // Rows keep the order of the query, so callers that compare whole vectors put an ORDER BY
        // in their SQL. No rows gives an empty vector, and callers that then use at(0) stop with
        // an exception.
        std::vector<std::string> r;
        auto st = banco_.Host().Prepare(sql);
        while (st->Step()) r.push_back(st->Column(0).AsString());
        return r;
    }
    // A slip over 2500.5, the full value of title 2. The id is fixed, so a second call needs
    // Limpa() in between.
    void Boleto() {
        Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, "
                "ORIGEM, VALOR_BOLETO, USUARIO_CRIACAO) VALUES (3551, 2, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'M', 2500.5, 'MARIA')");
    }
    // Writes the receipt row and the title's VALOR_RECEBIDO together, so history and total agree.
    // With 500 the title still has 2000.5 open; with 2500.5 nothing is left. The call overwrites
    // the total instead of adding to it, so it stands for a single receipt.
    void Recebimento(double valor) {
        Executa("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (3551, 2, 1, TO_DATE('10/12/2026', 'DD/MM/YYYY'), " +
                std::to_string(valor) + ", " + std::to_string(valor) + ")");
        Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = " + std::to_string(valor) +
                " WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    }
    // The caller picks the row id, so that two instructions can stand on the title at once, as in
    // the case with a changed value and a withdrawal.
    void Instrucao(int codigo, int id) {
        Executa("INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_INSTRUCAO_COBRANCA, DATA, USUARIO_CRIACAO) VALUES (" +
                std::to_string(id) + ", 2, " + std::to_string(codigo) + ", TO_DATE('05/12/2026', 'DD/MM/YYYY'), 'MARIA')");
    }
    // 7 is the instruction code that the refusal texts name as the withdrawal from the bank; 3551
    // is only the row id.
    void Retirada() { Instrucao(7, 3551); }
    // Lowers the open value without any receipt: 2500.5 less an ABATIMENTO of 2500.5 leaves
    // nothing to pay while the receipt history stays empty. That is how a case reaches "já foi
    // baixado" without running into the receipts refusal first.
    void Abatimento(double valor) {
        Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET ABATIMENTO = " + std::to_string(valor) +
                " WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    }
    // Here 3551 is the instruction code inserted by SetUp(), and 3552 the row id, which keeps
    // clear of the one Retirada() uses.
    void ValorModificado() { Instrucao(3551, 3552); }
    // Three rows make the chain from title to invoice status: the outgoing invoice, its link to
    // title 2, and the electronic invoice with SITUACAO 'P', which the buttons treat as not
    // authorised. Each row comes after the one it refers to.
    void NotaNaoAutorizada() {
        Executa("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA) VALUES (3551, 1, 4711)");
        Executa("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
                "VALUES (2, 3551)");
        Executa("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SEQUENCIAL_NOTA_SAIDA, NUMERO_DOCUMENTO, SITUACAO) "
                "VALUES (3551, 3551, 4711, 'P')");
    }
    // Makes title 2 the destination of a conversion whose origin is title 1. Being the destination
    // is what bars both Complementar and Substituir, even with a slip stored.
    void DeConversao() {
        Executa("INSERT INTO KORVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO, ORIGEM_PROCESSO) "
                "VALUES (3551, SYSDATE, 'MARIA', 'C')");
        Executa("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
                "SEQUENCIAL_TITULO_DESTINO) VALUES (3551, 1, 2)");
    }
    // The list after a search of every title, with only these titles marked.
    TF_Titulo_Receber_Novo& Marca(const std::set<double>& chaves) {
        // A list opened earlier in the test is used again, so a test can call this in a loop and
        // stay on the same form.
        TF_Titulo_Receber_Novo& l = lista_ ? *lista_ : AbreLista();
        for (ui::TCheckBox* c : {l.CheckBox1, l.CheckBox2, l.CheckBox3}) c->SetChecked(true);
        l.B_Pesquisa->Click();
        db::TQuery& q = *l.Q_Titulo_Receber;
        std::set<double> achados;
        // Visits every row of the search, not only the wanted ones, so marks left from an earlier
        // round are set back to 0.
        for (q.First(); !q.Eof(); q.Next()) {
            const double chave = q.FieldByName("CHAVE").AsFloat();
            l.vSelecao = true;  // a mark only, the title is not written
            q.Edit();
            q.FieldByName("check").SetAsInteger(chaves.count(chave) ? 1 : 0);
            q.Post();
            if (chaves.count(chave)) achados.insert(chave);
        }
        // Back to normal, so that later changes of the check column are handled as a user's mark
        // again.
        l.vSelecao = false;
        // Without this check a title missing from the demo data or the search would show up only
        // as a puzzling failure of the batch itself.
        EXPECT_EQ(achados, chaves) << "the search did not find every title";
        return l;
    }
    // Each title's inconsistencies in the order they were written.
    std::vector<std::string> InconsistenciasLote() {
        // Takes the rows of all titles, so a line logged for an unexpected title also breaks the
        // comparison. A row reads like "4: Não foi informado...".
        return Textos("SELECT TO_CHAR(SEQUENCIAL_TITULO_RECEBER) || ': ' || MENSAGEM FROM "
                      "KORVA_FIN.TITULO_RECEB_INCONSISTENCIA ORDER BY ID_TITULO_RECEB_INCONSISTENCIA");
    }
    std::vector<std::string> JustificativasBoletos() {
        // The two titles that the batch tests make slips for. The order is by the numeric key, so
        // 2 comes before 36004.
        return Textos("SELECT TO_CHAR(SEQUENCIAL_TITULO_RECEBER) || ': ' || JUSTIFICATIVA FROM "
                      "KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (2, 36004) "
                      "ORDER BY SEQUENCIAL_TITULO_RECEBER");
    }
    void Limpa() {
        // Rows that refer to others go first: the electronic invoice and the link before the
        // invoice, the conversion item before its header. The settlement date, the account and the
        // logged inconsistencies are not reset here; a test that changes them has to restore them
        // itself.
        for (const char* sql : {"DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO = 3551",
                                "DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_RECEBIMENTO = 3551",
                                "UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = 0, ABATIMENTO = 0 "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = 2",
                                "DELETE FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER IN (3551, 3552)",
                                "DELETE FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 3551",
                                "DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 3551",
                                "DELETE FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 3551",
                                "DELETE FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = 3551",
                                "DELETE FROM KORVA_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = 3551"})
            Executa(sql);
    }
};

// Runs a table of title states against the three buttons. For each case the state is written to
// the database, the editor is opened on title 2, one button is clicked, and either the expected
// message or the expected dialog must appear.
TEST_F(TituloReceberAcoesBoletoTest, SlipButtonsRefuseOrOpenTheirDialogByTheTitlesState) {
    // What a button does: a message, or the dialog it opens ("slip", "C", "S").
    struct Caso {
        // Exactly one of mensagem and dialogo is filled in each case, the other stays empty.
        const char* nome;
        std::function<void()> prepara;
        const char* botao;
        std::string mensagem;
        std::string dialogo;
    };
    const std::string dialogoBoleto = "slip";
    // Some cases meet more than one refusal and so fix which one is reported. "value changed:
    // Complementar" has neither receipts nor withdrawal and must name the missing receipts. Others
    // clear the way for the check they aim at: "receipts: Substituir" also has the withdrawal, so
    // that only the receipts can stop it.
    const std::vector<Caso> casos = {
        {"no slip: Atualizar", [] {}, "btnNovoBoleto", "", "slip"},
        {"no slip: Complementar", [] {}, "btnComplementar", kSemBoleto, ""},
        {"no slip: Substituir", [] {}, "btnSubstituirBoleto", kSemBoleto, ""},
        {"invoice: Atualizar", [&] { NotaNaoAutorizada(); }, "btnNovoBoleto", kNota, ""},
        {"invoice: Complementar", [&] { NotaNaoAutorizada(), Boleto(); }, "btnComplementar", kNota, ""},
        {"invoice: Substituir", [&] { NotaNaoAutorizada(), Boleto(); }, "btnSubstituirBoleto", kNota, ""},
        {"receipts: Atualizar", [&] { Boleto(), Recebimento(500); }, "btnNovoBoleto", kComRecebimento, ""},
        {"receipts, withdrawal: Complementar", [&] { Boleto(), Recebimento(500), Retirada(); }, "btnComplementar", "", "C"},
        {"receipts, no withdrawal: Complementar", [&] { Boleto(), Recebimento(500); }, "btnComplementar", kSemRetirada, ""},
        {"receipts: Substituir", [&] { Boleto(), Recebimento(500), Retirada(); }, "btnSubstituirBoleto", kComRecebimento, ""},
        {"value changed: Atualizar", [&] { Boleto(), ValorModificado(); }, "btnNovoBoleto",
         "Operação não permitida porque o valor original do título já foi modificado. Por favor utilize a opção Substituir "
         "ou Complementar!",
         ""},
        {"value changed: Complementar", [&] { Boleto(), ValorModificado(); }, "btnComplementar",
         "Operação não permitida porque o título não possui histórico de recebimento! Por favor utilize a opção Substituir!", ""},
        {"value changed, withdrawal: Substituir", [&] { Boleto(), ValorModificado(), Retirada(); }, "btnSubstituirBoleto", "",
         "S"},
        {"no withdrawal: Substituir", [&] { Boleto(); }, "btnSubstituirBoleto",
         "Operação não permitida! O título não possui a instrução (7) de retirada do banco. Por favor verifique!", ""},
        {"withdrawal, settled by receipts: Complementar", [&] { Boleto(), Recebimento(2500.5), Retirada(); }, "btnComplementar",
         kSemRetirada, ""},
        {"withdrawal, no receipts, nothing left to pay: Substituir", [&] { Boleto(), Retirada(), Abatimento(2500.5); },
         "btnSubstituirBoleto", "Operação não permitida porque o título já foi baixado. Por favor verifique!", ""},
        {"from a complementary slip: Complementar", [&] { Boleto(), DeConversao(); }, "btnComplementar",
         "Não é permitido gerar um Boleto Complementar de um Título que foi originado de um Boleto Substituto ou Complementar! ",
         ""},
        {"from a complementary slip: Substituir", [&] { Boleto(), DeConversao(); }, "btnSubstituirBoleto",
         "Não é permitido gerar um Boleto Substituto de um Título que foi originado de um Boleto Substituto ou Complementar! ",
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The state has to be in the database before the editor loads the title.
        c.prepara();
        std::string aberto;
        EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            d.Select("PageControl1", "Boleto");
            // Expectations are queued before the click, because the message or dialog runs while
            // the click is still being handled.
            if (!c.mensagem.empty()) script_.Message(c.mensagem);
            if (c.dialogo == "slip")
                script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](TFormDriver& b) {
                    aberto = "slip";
                    b.Close();
                });
            // Both buttons open the same form class, so the form alone does not tell them apart;
            // the value of v_origem_processo, "C" or "S", does.
            if (c.dialogo == "C" || c.dialogo == "S")
                script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar", [&](TFormDriver& b) {
                    auto& f = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar&>(b.Form());
                    aberto = f.v_origem_processo;
                    EXPECT_EQ(f.SequencialTitulo, 2);
                    // The dialog must point back to the very editor that opened it, not merely to
                    // one showing the same title.
                    EXPECT_EQ(f.Telas, &ed);
                    if (aberto == "S") EXPECT_EQ(f.Caption(), "Título a Receber Detalhe - Boleto Substituto");
                    b.Close();
                });
            d.Click(c.botao);
            script_.Verify();
            // Drops any edit still pending on the title, so the editor closes without one.
            ed.MainTable->Cancel();
            d.Close();
        });
        // In the message cases both sides are empty, which proves that the refusal kept the dialog
        // from opening.
        EXPECT_EQ(aberto, c.dialogo);
        Limpa();
    }
}

TEST_F(TituloReceberAcoesBoletoTest, SupplierFinancedTitleKeepsOnlyViewAndSend) {
    // The authorisation code alone turns title 2 into a supplier-financed one. No slip is stored
    // in this test, so the two buttons that stay enabled do not depend on one.
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-77' WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        d.Select("PageControl1", "Boleto");
        EXPECT_TRUE(ed.btnVisualizaBoleto->Enabled());
        EXPECT_TRUE(ed.btnEnvia->Enabled());
        EXPECT_FALSE(ed.btnNovoBoleto->Enabled());
        EXPECT_FALSE(ed.btnComplementar->Enabled());
        EXPECT_FALSE(ed.btnSubstituirBoleto->Enabled());
        d.Close();
    });
}


// "&Boleto" of the list over one marked title in its different states.
TEST_F(TituloReceberAcoesBoletoTest, ListSlipCommandGeneratesOrLogsEachMarkedTitle) {
    auto& h = banco_.Host();
    // Only title 2, in the order of logging. Comparing the whole vector also shows whether rows of
    // an earlier run were replaced.
    auto inconsistencias = [&] {
        return Textos("SELECT MENSAGEM FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = 2 "
                      "ORDER BY ID_TITULO_RECEB_INCONSISTENCIA");
    };
    // One run of the list command: put the cursor on title 2, mark it, queue the confirmation
    // (worded in the singular for one title), let espera queue what this state should bring, then
    // click. The confirmation comes first in the queue because the command asks before it does
    // anything.
    auto boleto = [&](const std::function<void()>& espera) {
        TF_Titulo_Receber_Novo& l = lista_ ? *lista_ : AbreLista();
        PoeNoTitulo(l, 2);
        l.MarcaSelecao(1);
        script_.Message("Confirma a geração do boleto do Título selecionado?", ui::mrYes);
        espera();
        TFormDriver(l).Click("b_Boleto");
        script_.Verify();
    };
    // a homologated account: the slip dialog once, with the batch's options open
    bool mostrou = false;
    boleto([&] {
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](TFormDriver& b) {
            auto& f = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(b.Form());
            // Stays false if the dialog opens for another title or without the batch flag, so a
            // single check afterwards covers both.
            mostrou = f.ImpressaoBoletoPelaTelaTituloReceber && f.SequencialTitulo == 2;
            b.Close();
        });
    });
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(inconsistencias().empty());

    // not homologated: logged with the account between quotes, then the divergence report
    h.Execute("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 100 AND ID_ESPECIE_COBRANCA = 2");
    // The account number belongs to the demo data, so it is read and not written into the expected
    // text.
    const std::string conta = Textos("SELECT NUMERO_CONTA FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 100").at(0);
    // the divergence report, then what the batch did not make
    boleto([&] {
        script_.Modal("F_Preview", [](TFormDriver& p) { p.Close(); });
        script_.Message("Boleto não gerado:\nTítulo ");
    });
    // The species 2 appears padded to five digits, 00002, and the account has a blank inside each
    // quote; both are part of the compared text.
    EXPECT_EQ(inconsistencias(),
              std::vector<std::string>{"ATENÇÃO: Não está homologada a impressão de boleto para a conta \" " + conta +
                                       " \", espécie de cobrança 00002 e não será possível a emissão do boleto, por favor, "
                                       "contacte o administrador do sistema!"});

    // no account: the earlier rows of the title are replaced
    h.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    // The expected piece starts at the colon, after the part that names the title. No preview is
    // queued: a missing account does not bring up the divergence report.
    boleto([&] { script_.Message(": Não foi informado a Conta Corrente no Título a Receber!\nAs inconsistências"); });
    EXPECT_EQ(inconsistencias(), std::vector<std::string>{"Não foi informado a Conta Corrente no Título a Receber!"});

    // a settled title with a stored slip: logged, and the list shows "Não" after the reopen
    Boleto();
    // The account is still NULL from the previous step, yet only the settlement is logged, so a
    // settled title is not reported for its missing account as well.
    h.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TO_DATE('10/12/2026', 'DD/MM/YYYY') "
              "WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    boleto([&] { script_.Message(": Não é permitido gerar boleto de títulos liquidados!\nAs inconsistências"); });
    EXPECT_EQ(inconsistencias(), std::vector<std::string>{"Não é permitido gerar boleto de títulos liquidados!"});
    EXPECT_EQ(lista_->Q_Titulo_Receber->FieldByName("GERADO").AsString(), "Não");

    // with receipts the batch ends with the message
    Limpa();
    // Restores the two columns that Limpa() does not touch. The homologation row stays deleted, so
    // this step also shows that receipts end the batch before a homologation failure is logged.
    h.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = NULL, SEQUENCIAL_CONTA_CORRENTE = 100 "
              "WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    Recebimento(500);
    boleto([&] {
        // The text is searched for inside the memo, which leaves room for other lines around it.
        script_.Modal("F_Erro", [](TFormDriver& d) {
            EXPECT_NE(d.Component("Memo1").GetProperty("Text").find(kComRecebimento), std::string::npos);
            d.Click("SpeedButton1");
        });
    });
    // The row of the settled step is gone too, so the earlier log of the title was cleared
    // although the batch broke off.
    EXPECT_TRUE(inconsistencias().empty());
}

const std::string kEspecieNaoCobranca = "Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!";
// Comes once for each slip made while HOMOLOGADO is '0'; it warns and does not stop the slip.
const std::string kEmHomologacao = "ATENÇÃO! Conta Corrente em Homologação!";

// A batch of several titles: each refusal is logged for its title and the
// walk goes on; a homologation failure of an earlier title still prints the
// divergence report when a later title has no account.
TEST_F(TituloReceberAcoesBoletoTest, BatchLogsEachTitlesRefusalAndKeepsAnEarlierHomologationFailure) {
    // With the row gone title 2 fails on homologation, while title 4 fails because it has no
    // account.
    Executa("DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 100 AND ID_ESPECIE_COBRANCA = 2");
    // title 3: settled, of a species that is not collection, with a stored slip; title 5: the same species, no slip
    Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, "
            "ORIGEM, VALOR_BOLETO, USUARIO_CRIACAO) VALUES (3553, 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'M', 10, 'MARIA')");
    // Four titles with four refusals; none of them gets as far as the slip dialog, so none is
    // queued.
    TF_Titulo_Receber_Novo& l = Marca({2, 3, 4, 5});
    script_.Message("Confirma a geração dos boletos dos Títulos selecionados?", ui::mrYes);
    script_.Modal("F_Preview", [](TFormDriver& p) { p.Close(); });  // the divergence report, after the batch
    script_.Message("Boletos não gerados:\nTítulo ");
    TFormDriver(l).Click("b_Boleto");
    script_.Verify();
    const std::string conta = Textos("SELECT NUMERO_CONTA FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 100").at(0);
    const std::vector<std::string> linhas = InconsistenciasLote();
    // Gives the index of a line in the log. A missing line fails the test but does not stop it,
    // and the result is then the size of the log.
    auto posicao = [&](const std::string& linha) {
        const auto it = std::find(linhas.begin(), linhas.end(), linha);
        EXPECT_NE(it, linhas.end()) << linha;
        return it - linhas.begin();
    };
    // The index stands for the order of logging, since the rows are read by ascending id. It is
    // needed to prove that the homologation failure came before the title without account.
    const auto homologacao = posicao("2: ATENÇÃO: Não está homologada a impressão de boleto para a conta \" " + conta +
                                     " \", espécie de cobrança 00002 e não será possível a emissão do boleto, por favor, "
                                     "contacte o administrador do sistema!");
    const auto semConta = posicao("4: Não foi informado a Conta Corrente no Título a Receber!");
    EXPECT_LT(homologacao, semConta) << "the title without account must come later for this case";
    // settled and not collection: only the species message
    posicao("3: " + kEspecieNaoCobranca);
    posicao("5: " + kEspecieNaoCobranca);
    // One line for each of the four titles: title 3, settled as well as of the wrong species, must
    // not be logged twice.
    EXPECT_EQ(linhas.size(), 4u);
}

// Several titles without slips: the dialog shows once; the others are made
// with the choice made there, and not printed again in the same batch.
TEST_F(TituloReceberAcoesBoletoTest, BatchShowsTheDialogOnceAndMakesTheOthersWithItsChoice) {
    // '0' lets the slips be made but adds a warning to each, which makes the number of slips
    // visible in the script.
    Executa("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = '0' WHERE SEQUENCIAL_CONTA_CORRENTE = 100 "
            "AND ID_ESPECIE_COBRANCA = 2");
    // Stands in for the desktop and records the files opened, so the test can count them
    // afterwards.
    testes::Desktop desktop;
    TF_Titulo_Receber_Novo& l = Marca({2, 36004});
    int mostrado = 0;
    script_.Message("Confirma a geração dos boletos dos Títulos selecionados?", ui::mrYes);
    // Queued once for two titles: a second dialog would find nothing waiting for it. The
    // justification typed here must later be found on both slips.
    script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](TFormDriver& b) {
        ++mostrado;
        b.SetText("mmJustificativa", "lote de boletos");
        b.Click("B_Visualiza");
    });
    // One warning for the title made in the dialog and one for the title made afterwards without
    // it.
    script_.Message(kEmHomologacao).Message(kEmHomologacao);
    TFormDriver(l).Click("b_Boleto");
    script_.Verify();
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(InconsistenciasLote(), std::vector<std::string>{});
    EXPECT_EQ(JustificativasBoletos(), (std::vector<std::string>{"2: lote de boletos", "36004: lote de boletos"}));
    // each slip opened once: the existing-slip pass reads the counts of the search
    const std::string abertos = desktop.Registro();
    // The record has one line for each file opened, so two line ends mean two slips.
    EXPECT_EQ(std::count(abertos.begin(), abertos.end(), '\n'), 2) << abertos;
    // The list keeps the choice made through B_Visualiza; that is what the remaining titles
    // follow.
    EXPECT_EQ(l.ImprimeVisualiza, "V");
}

// A failure inside the batch's dialog: the title is logged and the next
// title gets a new dialog, shown again, whether or not the failed one had
// taken a choice.
TEST_F(TituloReceberAcoesBoletoTest, AFailedBatchDialogGivesTheNextTitleANewOne) {
    Executa("UPDATE KORVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = '0' WHERE SEQUENCIAL_CONTA_CORRENTE = 100 "
            "AND ID_ESPECIE_COBRANCA = 2");
    testes::Desktop desktop;
    struct Caso {
        const char* nome;
        bool escolheu;  // the failed dialog had made its title's slip
    } casos[] = {{"before a choice", false}, {"after a choice", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both titles need to be without a slip again, since the first round leaves at least one
        // behind.
        Executa("DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (2, 36004)");
        // Records which title each dialog was for, so the checks below do not depend on the order
        // in which the list walks the titles.
        std::vector<double> titulos;
        auto escolhe = [&](TFormDriver& b) {
            b.SetText("mmJustificativa", "lote de boletos");
            b.Click("B_Visualiza");
        };
        TF_Titulo_Receber_Novo& l = Marca({2, 36004});
        script_.Message("Confirma a geração dos boletos dos Títulos selecionados?", ui::mrYes);
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](TFormDriver& b) {
            titulos.push_back(dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(b.Form()).SequencialTitulo);
            if (c.escolheu) escolhe(b);
            // Thrown while the dialog is being shown, either before anything was chosen or after
            // the slip of its title was made.
            throw rtl::Exception("falha no diálogo");
        });
        // The failed dialog gives a warning only if it got as far as making its slip, and that
        // comes before the next dialog.
        if (c.escolheu) script_.Message(kEmHomologacao);
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](TFormDriver& b) {
            titulos.push_back(dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(b.Form()).SequencialTitulo);
            escolhe(b);
        });
        script_.Message(kEmHomologacao);
        script_.Message(": falha no diálogo\nAs inconsistências");
        TFormDriver(l).Click("b_Boleto");
        script_.Verify();
        // Has to stop the test here, because the lines below index both entries.
        ASSERT_EQ(titulos.size(), 2u);
        EXPECT_NE(titulos[0], titulos[1]);
        // Only the failed title is logged, with the text of the exception. In the second round a
        // row left from the first would show as a second entry.
        EXPECT_EQ(InconsistenciasLote(), std::vector<std::string>{rtl::FloatToStr(titulos[0]) + ": falha no diálogo"});
        // A slip made before the failure is kept: after a choice both titles have one, before a
        // choice only the second title does.
        const std::vector<std::string> feitos =
            c.escolheu ? std::vector<std::string>{"2: lote de boletos", "36004: lote de boletos"}
                       : std::vector<std::string>{rtl::FloatToStr(titulos[1]) + ": lote de boletos"};
        EXPECT_EQ(JustificativasBoletos(), feitos);
    }
}

TEST_F(TituloReceberAcoesBoletoTest, ExportWritesQuotedSafeCsvInWindows1252) {
    // The comma in the name forces quotes around the field. The title number below starts with
    // "=", which must come out with an apostrophe in front, and 1234.5 must come out as 1234.50.
    Executa("UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'Frigorífico, Ltda' WHERE CODIGO_CLIENTE = 5");
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = '=HYPERLINK(x)', VALOR = 1234.5 "
            "WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    TF_Titulo_Receber_Novo& l = AbreLista();
    PoeNoTitulo(l, 2);
    const std::string nome = ::testing::TempDir() + "titulos.csv";
    // A file left by an earlier run could otherwise pass for the result of this one.
    std::remove((nome + ".csv").c_str());
    script_.OpenFile(nome).Message("Arquivo gerado !");
    TFormDriver(l).Click("b_exportar");
    script_.Verify();
    std::ifstream in(nome + ".csv", std::ios::binary);  // the chosen ".csv" gets a second one
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header is compared literally, with its uneven blanks around the commas. In the data line
    // the unset settlement date gives an empty field, the unpaid value 0.00, and the last field
    // has a blank before it.
    const std::string esperado =
        "Empresa ,Chave ,Espécie ,Titulo ,Descrição ,Cliente ,Empenho ,Emissão ,Vencimento ,Vencimento Original ,Valor ,"
        "Data Baixa ,Valor Baixa ,Tipo Baixa, Espécie Cobrança \r\n"
        "1,2," + l.Q_Titulo_Receber->FieldByName("CODIGO_ESPECIE").AsString() +
        ",'=HYPERLINK(x),\"Frigorífico, Ltda\",5,3101,01/12/2026,04/01/2027,04/01/2027,1234.50,,0.00,, " +
        l.Q_Titulo_Receber->FieldByName("DESCRICAO_ESPECIE_COBRANCA").AsString() + "\r\n";
    // The expected text is written in UTF-8 and converted as a whole, so "í" is compared as one
    // byte. The file was read in binary mode, which keeps the "\r\n" intact.
    EXPECT_EQ(bytes, rtl::ToCp1252(esperado));

    struct Caso {
        std::string texto;
        bool valor;
        std::string csv;
    };
    // A quote inside the text is doubled and the field quoted: a"b gives "a""b". A leading "+",
    // "@" or "-" gets an apostrophe, unless the field is flagged as a value, so -5.00 keeps its
    // sign. The apostrophe goes in before the quoting: -x,y becomes '-x,y and then "'-x,y".
    for (const Caso& c : std::vector<Caso>{{"a\"b", false, "\"a\"\"b\""},
                                           {"linha\nnova", false, "\"linha\nnova\""},
                                           {"+55 11", false, "'+55 11"},
                                           {"@soma", false, "'@soma"},
                                           {"-5.00", true, "-5.00"},
                                           {"-x,y", false, "\"'-x,y\""}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TF_Titulo_Receber_Novo::CampoCsv(c.texto, c.valor), c.csv);
    }

    db::TQuery& q = *l.Q_Titulo_Receber;
    q.Close();
    // No title has the key -1, so the reopened list is empty and the export must answer with its
    // message instead of a file.
    q.ParamByName("CHAVE").SetAsFloat(-1);
    q.Open();
    script_.OpenFile(nome).Message("Não há dados para serem gerados !");
    TFormDriver(l).Click("b_exportar");
    script_.Verify();
}


// "Envia": the newest slip goes as a file of the temporary folder under a
// clean name, with the company's text, and is removed afterwards.
TEST_F(TituloReceberAcoesBoletoTest, SendAttachesTheNewestSlipUnderACleanName) {
    // Goes to the host directly because the content is bound as a blob, which Executa() does not
    // take. The stored file name carries folder parts on purpose, so that the attachment name can
    // be checked for having lost them.
    banco_.Host().Execute(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, "
        "ORIGEM, VALOR_BOLETO, USUARIO_CRIACAO, NOME_ARQUIVO, BOLETO_IMPRESSO) VALUES (3552, 2, TO_DATE('11/12/2026', "
        "'DD/MM/YYYY'), 'M', 2500.5, 'MARIA', '../../etc/boleto.pdf', :pdf)",
        {rtl::Variant::FromBlob({'%', 'P', 'D', 'F'})});
    // Kept outside the dialog, so the file can be looked for again after the editor has closed.
    std::string caminho;
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe&) {
        d.Select("PageControl1", "Boleto");
        script_.Message("Deseja Gerar Notificação para o Título Selecionado?", ui::mrYes);
        script_.Modal("F_Notify", [&](TFormDriver& n) {
            auto& f = dynamic_cast<TF_Notify&>(n.Form());
            ASSERT_EQ(f.Anexos().size(), 1u);
            caminho = f.Anexos()[0].caminhoArquivo;
            EXPECT_EQ(f.Anexos()[0].nomeArquivo.find('/'), std::string::npos);
            // rfind with position 0 can match only at the start, so this checks that the path
            // begins with the temporary folder.
            EXPECT_EQ(caminho.rfind(PastaTemporaria() + "/", 0), 0u) << caminho;
            // Read while the dialog is open, as the file must still exist then and hold the four
            // stored bytes.
            std::ifstream in(caminho, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "%PDF");
            EXPECT_EQ(f.edtAssunto->Text(), "Cobrança");
            n.Close();
        });
        d.Click("btnEnvia");
        script_.Verify();
        d.Close();
    });
    // An empty path cannot be opened either, so without this line the next check would pass even
    // if no attachment had been seen.
    EXPECT_FALSE(caminho.empty());
    EXPECT_FALSE(std::ifstream(caminho).good());
}

}  // namespace
