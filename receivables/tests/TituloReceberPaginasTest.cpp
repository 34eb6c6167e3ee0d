// The receivable title editor's pages on the demo database: collection
// instructions written through their dialog and applied by the database,
// their refusals, instalments, comments, observation rows, the receipt
// history and the inconsistency list.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "receivables/U_Acompanhamento_Titulo_Receber.h"
#include "receivables/U_GerarParcelasContasReceber.h"
#include "receivables/U_Titulo_Receber_Inconsistencias.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"
#include "receivables/tests/TituloReceberFixture.h"
#include "slips/U_EdocImpressaoBoleto.h"

namespace {

using ui::TFormDriver;

// Runs the fixture on a clock the test holds. The lambda given to rtl::SetClock reads agora_ at
// each call instead of copying it, so a test moves time forward by adding to agora_ and needs no
// second SetClock.
class TituloReceberPaginasTest : public TituloReceberTest {
protected:
    // The fixture is built first and the clock set last. A TDateTime counts days, so 10.0 / 24
    // added to the date gives 15/12/2026 10:00.
    void SetUp() override {
        TituloReceberTest::SetUp();
        agora_ = rtl::EncodeDate(2026, 12, 15) + 10.0 / 24;
        rtl::SetClock([this] { return agora_; });
    }
    // The clock lambda holds this, so it is replaced by an empty function before the test object
    // goes away; a clock left in place would read agora_ from a destroyed object in the next test.
    void TearDown() override {
        rtl::SetClock({});
        TituloReceberTest::TearDown();
    }
    // Whole part in days, fraction as time of day: adding 1.0 / 24 is one hour later.
    rtl::TDateTime agora_ = 0;
};

// Walks one title through add, add, refused delete, delete, delete. The dialogs and messages a
// click will raise are scripted before the click, because they run inside it. The main table's
// fields are read right after each step, with no save of the title in between, so the checks cover
// values that the instruction itself changed.
TEST_F(TituloReceberPaginasTest, InstructionsChangeTheTitleAtOnceAndAreDeletedNewestFirst) {
    // A round value keeps the sums plain: 1000 less the rebate of 100 gives the 900 expected below
    // in VALOR_ATUALIZADO.
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET VALOR = 1000 WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        db::TQuery& q = *ed.MainTable;
        db::TQuery& qi = *ed.Q_Instrucao;
        d.Select("PageControl1", "Instruções");
        ASSERT_EQ(qi.RecordCount(), 1);  // the protest sent in remittance 15
        EXPECT_FALSE(ed.b_del_instrucao->Enabled());
        script_.Message("Deseja excluir registro?", ui::mrYes);
        script_.Message("Exclusão Não Permitida! A instrução já foi enviada");
        // The button is disabled, so the handler is called directly to show that the action
        // refuses by itself too. The refusal comes after the user has answered yes, which is why
        // the question is scripted before it, and the handler ends in EAbort with the row still
        // there.
        EXPECT_THROW(ed.b_del_instrucaoClick(), rtl::EAbort);  // called anyway: refused
        EXPECT_EQ(qi.RecordCount(), 1);

        // Type 2 is the rebate and its complement is the amount, typed with a decimal comma.
        // Saving it puts 100 in ABATIMENTO and leaves VALOR at 1000; only the updated value drops.
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Instrucao", [](TFormDriver& i) {
            i.SetText("DBEdit1", "2");
            i.SetText("DBEdit2", "100,00");
            i.Click("B_Grava");
        });
        d.Click("b_add_instrucao");
        EXPECT_DOUBLE_EQ(q.FieldByName("ABATIMENTO").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ATUALIZADO").AsFloat(), 900);
        // The title's new values must not look like an edit by the user. If they counted as
        // pending changes, the d.Close() at the end would ask whether to save, and no answer is
        // scripted for that.
        EXPECT_FALSE(q.UpdatesPending());
        EXPECT_FALSE(RegistroAlterado(&q));

        // Moves the clock on an hour so that the discount gets a later time than the rebate; the
        // deletions below depend on which of the two is newer.
        agora_ += 1.0 / 24;
        // Type 3 is the discount: its complement 5 arrives in DESCONTO as it stands.
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Instrucao", [](TFormDriver& i) {
            i.SetText("DBEdit1", "3");
            i.SetText("DBEdit2", "5");
            i.Click("B_Grava");
        });
        d.Click("b_add_instrucao");
        EXPECT_DOUBLE_EQ(q.FieldByName("DESCONTO").AsFloat(), 5);
        EXPECT_FALSE(ed.DBEdit7->Enabled());  // a discount instruction locks the discount

        // The rows run from oldest to newest: the protest, the rebate, the discount. First() and
        // Next() therefore stand on the rebate, and Last() on the discount.
        ASSERT_EQ(qi.RecordCount(), 3);
        qi.First();
        qi.Next();  // the rebate, older than the discount
        script_.Message("Deseja excluir registro?", ui::mrYes);
        script_.Message("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo");
        EXPECT_THROW(ed.b_del_instrucaoClick(), rtl::EAbort);
        // Newest first is the order that works. Deleting the discount takes DESCONTO from 5 back
        // to 0 and unlocks its field; the rebate is then the last row and can go as well, which
        // brings the updated value from 900 back to 1000.
        qi.Last();
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("b_del_instrucao");
        EXPECT_DOUBLE_EQ(q.FieldByName("DESCONTO").AsFloat(), 0);
        EXPECT_TRUE(ed.DBEdit7->Enabled());
        qi.Last();
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("b_del_instrucao");
        EXPECT_DOUBLE_EQ(q.FieldByName("ABATIMENTO").AsFloat(), 0);
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ATUALIZADO").AsFloat(), 1000);
        d.Close();  // nothing changed: no question
    });
    // Read again from the tables after the editor has closed: the undone rebate is 0 there too,
    // and the one instruction left is the protest that could not be deleted.
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT ABATIMENTO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2").AsFloat(), 0);
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 2").AsInteger(), 1);
}

// Drives the instruction dialog through five refused saves and one entry given up by the user,
// then checks the two rights needed to delete. No attempt may leave a row behind, so the count
// stays at the one protest throughout.
TEST_F(TituloReceberPaginasTest, InstructionDialogRefusesWhatTheTypeOrTheUserDoesNotAllow) {
    struct Caso {
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"", "É necessário informar uma instrução de cobrança! Por Favor verifique! ."},
        {"8", "A instrução de cobrança informada não é válida."},  // not visible for receivables
        {"9", "Operação não permitida! Usuário: \"MARIA\", não tem permissão na instrução de cobrança: \"SUSTAR PROTESTO\""},
        {"5", "Instrução que altera a espécie de cobrança do titulo deverá ser cadastrada"},
        {"6", "É necessário preencher o complemento para esta instrução! Por Favor verifique! ."},
    };
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        d.Select("PageControl1", "Instruções");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo);
            // Each round opens the dialog, tries to save, clears the type and closes. Two messages
            // are expected in this order: the refusal for the case, then the question about
            // changed data. The question comes even in the first case, where no type was typed;
            // the answer No drops the new row.
            script_.Modal("F_Titulo_Receber_Novo_Detalhe_Instrucao", [&](TFormDriver& i) {
                // An empty code means the type field is not touched at all, so the save meets a
                // type that was never filled in.
                if (*c.codigo) i.SetText("DBEdit1", c.codigo);
                i.Click("B_Grava");
                // Type 6 takes a date as its complement, so the edit mask of DBEdit2 has changed
                // to a date mask by the time the save is refused for the missing complement.
                if (std::string(c.codigo) == "6") EXPECT_EQ(ed.F_Instrucao->DBEdit2->EditMask(), "99/99/0000");
                i.SetText("DBEdit1", "");
                i.Close();
            });
            script_.Message(c.mensagem);
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            d.Click("b_add_instrucao");
        }
        // Type 7 takes no complement. Moving the focus to DBEdit2 leaves the type field, after
        // which the complement holds "." and is read-only, and the description of the type has
        // been filled in. The dialog is then closed without saving.
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Instrucao", [&](TFormDriver& i) {
            i.SetText("DBEdit1", "7");
            i.Focus("DBEdit2");
            EXPECT_EQ(ed.Q_Instrucao->FieldByName("COMPLEMENTO").AsString(), ".");
            EXPECT_TRUE(ed.F_Instrucao->DBEdit2->ReadOnly());
            EXPECT_EQ(ed.Q_Instrucao->FieldByName("DESCRICAO").AsString(), "PEDIDO DE BAIXA");
            i.Close();
        });
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("b_add_instrucao");
        // Six dialogs were opened and none of them added a row.
        EXPECT_EQ(ed.Q_Instrucao->RecordCount(), 1);

        // deleting needs the employee's right and the type's permission, checked in the action
        banco_.Host().Execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_INSTRUCOES = 0 WHERE USERNAME = 'MARIA'");
        script_.Message("Usuário não possui permissão para excluir a Instrução !");
        // The employee's right is checked before the question about deleting, so no question is
        // scripted. Unlike the refusals of an already sent or an older instruction, this one shows
        // its message and returns without an exception.
        ed.b_del_instrucaoClick();
        // The employee's right is given back so that the next refusal can come only from the
        // permission on the instruction type.
        banco_.Host().Execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_INSTRUCOES = 1 WHERE USERNAME = 'MARIA'");
        // Type 1 is open to MARIA on the demo data; a single row for JOAO is enough to shut her
        // out. A type with users listed is thus limited to them, and one with none is not.
        banco_.Host().Execute("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA_USUARIO (CODIGO_INSTRUCAO_COBRANCA, USUARIO) VALUES (1, 'JOAO')");
        script_.Message("Operação não permitida! Usuário: \"MARIA\", não tem permissão na instrução de cobrança.  Por favor, verifique!");
        ed.b_del_instrucaoClick();
        EXPECT_EQ(ed.Q_Instrucao->RecordCount(), 1);
        d.Close();
    });
}

// An instruction already sent can still be opened for change, though not deleted. The dialog then
// locks the type and the date, and the memo is what the user writes.
TEST_F(TituloReceberPaginasTest, ChangingAnInstructionWritesOnlyItsObservation) {
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        d.Select("PageControl1", "Instruções");
        EXPECT_FALSE(ed.ExcluiInstrucao1->Enabled());  // sent to the bank: the popup's "Exclui" too
        script_.Modal("F_Titulo_Receber_Novo_Detalhe_Instrucao", [&](TFormDriver& i) {
            EXPECT_FALSE(ed.F_Instrucao->DBEdit1->Enabled());  // an existing row keeps its type and date
            EXPECT_FALSE(ed.F_Instrucao->RaruzoDBDateTimeEdit1->Enabled());
            i.SetText("DBMemo1", "Protestar após dez dias.");
            i.Click("B_Grava");
        });
        d.Click("b_mod_Instrucao");
        d.Close();
    });
    EXPECT_EQ(banco_.Valor("SELECT OBSERVACAO FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 1").AsString(),
              "Protestar após dez dias.");
    // The complement still holds its "." after the save, so writing the observation has not
    // touched the row's other data.
    EXPECT_EQ(banco_.Valor("SELECT COMPLEMENTO FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 1").AsString(), ".");
}

// With approval switched on, whether an instruction can be changed depends on the row's own
// approval state. Both rows are visited within one editor session to show that the button follows
// the current row.
TEST_F(TituloReceberPaginasTest, ApprovedInstructionCannotBeChangedWhenApprovalIsOn) {
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
    // Adds a type 6 instruction, with the date it needs as complement, already in approval state
    // "A". Its SYSDATE puts it after the protest, which is why Last() finds it below.
    banco_.Host().Execute(
        "INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, "
        "DATA, DATA_CRIACAO, USUARIO_CRIACAO, COMPLEMENTO, SITUACAO_APROVACAO) VALUES (50, 2, 6, SYSDATE, SYSDATE, 'MARIA', '20/01/2027', :s)",
        {rtl::Variant("A")});
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        d.Select("PageControl1", "Instruções");
        ed.Q_Instrucao->Last();
        EXPECT_FALSE(ed.b_mod_Instrucao->Enabled());
        ed.Q_Instrucao->First();  // the protest needs no approval
        EXPECT_TRUE(ed.b_mod_Instrucao->Enabled());
        d.Close();
    });
}

// Generates instalments from title 2 in three rounds, each with its own form of title number, then
// checks the editor, the list behind it and the stored copies. The source title is not one of the
// instalments: asking for three makes three new titles.
TEST_F(TituloReceberPaginasTest, InstalmentsCopyTheTitleWithTheirNumbersAndDueDates) {
    // The separator configured here is used for the new numbers whatever the source has: 500/1
    // gives 500-2 and 500-3.
    banco_.Host().Execute("UPDATE KORVA_FIN.PARAMETROS SET SEPARADOR_SUFIXO_PARCELA = '-' WHERE CODIGO_EMPRESA = 1");
    // Gives the source a bank number, to show that the copies do not inherit it, and the original
    // due date 10/01/2026 from which the expected dates are counted.
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '000123', MANUAL = 0, "
                          "DATA_VENCIMENTO_ORIGINAL = TO_DATE('10/01/2026', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    banco_.Host().Execute("UPDATE KORVA_RH.FUNCIONARIO SET ALTERAR_TITULO = '1' WHERE USERNAME = 'MARIA'");  // dates editable
    // Without "Fixo" the due dates are 30 days apart, counted from 10/01/2026: 30, 60 and 90 days
    // later are 09/02, 11/03 and 10/04. With "Fixo" both copies keep 10/01. Numbers go on from the
    // suffix, so 123-1 is followed by 123-2; the plain number 77 is followed by 78 in the form
    // FormataNumeroTitulo gives it.
    struct Caso {
        const char* numero;
        bool fixo;
        int parcelas;
        // Both lists have one entry per instalment asked for, and the entries at the same index
        // describe the same copy.
        std::vector<std::string> numeros, vencimentos;
    } casos[] = {
        {"123-1", false, 3, {"123-2", "123-3", "123-4"}, {"09/02/2026", "11/03/2026", "10/04/2026"}},
        {"500/1", true, 2, {"500-2", "500-3"}, {"10/01/2026", "10/01/2026"}},
        {"77", false, 1, {FormataNumeroTitulo("", "", "", 1, 78)}, {"09/02/2026"}},
    };
    // The rounds share one database and the copies stay in it. Each case therefore needs a number
    // series of its own, because a number that already exists stops the generation.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = :n WHERE SEQUENCIAL_TITULO_RECEBER = 2",
                              {rtl::Variant(c.numero)});
        EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            // The dialog stays open after B_OK, so the script closes it itself. The confirmation
            // and the success message come up while it is open, although they are scripted after
            // it.
            script_.Modal("F_GerarParcelasContasReceber", [&](TFormDriver& p) {
                if (c.fixo) p.Select("RaruzoRadioGroup1", "Fixo");
                p.SetText("Edit1", std::to_string(c.parcelas));
                p.Click("B_OK");
                p.Close();
            });
            script_.Message("Confirma a criação das parcelas?", ui::mrYes);
            script_.Message("Parcelas geradas com sucesso !");
            // The button is enabled by hand, so the test covers what the click does and not when
            // the editor offers it.
            ed.b_parcela->SetEnabled(true);
            d.Click("b_parcela");
            EXPECT_EQ(ed.gerou_parcela, 1);
            EXPECT_EQ(ed.MainTable->FieldByName("NUMERO_TITULO").AsString(), c.numeros.back());  // the last copy
            // the original due date now edits the due date
            d.SetText("RaruzoDBDateTimeEdit2", "20/05/2026");
            // Leaving the date field makes the typed date reach DATA_VENCIMENTO before it is read
            // on the next line.
            d.Focus("DBEdit4");
            EXPECT_EQ(rtl::DateToStr(ed.MainTable->FieldByName("DATA_VENCIMENTO").AsDateTime()), "20/05/2026");
            EXPECT_FALSE(ed.RaruzoDBDateTimeEdit3->Enabled());
            // The editor stands on the last copy by now. Dropping the edit keeps 20/05/2026 out of
            // the database, where the query below expects that copy's generated date, and lets the
            // editor close without a question.
            ed.MainTable->Cancel();
            d.Close();
        });
        // closing re-searches the open titles of every company
        EXPECT_TRUE(lista_->CheckBox1->Checked());
        EXPECT_FALSE(lista_->CheckBox2->Checked());
        EXPECT_EQ(lista_->Word_Search->Text(), "");
        // EditaTitulo had put the key 2 in this parameter. A 0 shows that the list has been
        // searched anew and no longer stands on that one title.
        EXPECT_DOUBLE_EQ(lista_->Q_Titulo_Receber->ParamByName("CHAVE").Value().AsFloat(), 0);
        for (size_t i = 0; i < c.numeros.size(); ++i) {
            SCOPED_TRACE(c.numeros[i]);
            auto st = banco_.Host().Prepare(
                "SELECT TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY'), VALOR, NUMERO_TITULO_BANCO, DATA_BAIXA, VALOR_RECEBIDO "
                "FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = :n AND SEQUENCIAL_TITULO_RECEBER <> 2");
            st->Bind(0, rtl::Variant(c.numeros[i]));
            ASSERT_TRUE(st->Step());
            EXPECT_EQ(st->Column(0).AsString(), c.vencimentos[i]);
            // The value is repeated, not divided: the three copies of 123-1 carry 2500.50 each,
            // 7501.50 in all.
            EXPECT_DOUBLE_EQ(st->Column(1).AsFloat(), 2500.5);  // the full value
            EXPECT_EQ(st->Column(2).AsString(), ".");            // no bank our number of the source
            // Nothing about a settlement comes with the copy: no settlement date, and a received
            // value of 0.
            EXPECT_TRUE(st->Column(3).IsNull());
            EXPECT_DOUBLE_EQ(st->Column(4).AsFloat(), 0);
        }
    }
}

// The copies are written one by one, not all or none, so a number that is already taken stops the
// run and leaves the earlier copies in place.
TEST_F(TituloReceberPaginasTest, InstalmentsStopAtAnExistingNumberAndAskFirst) {
    banco_.Host().Execute("UPDATE KORVA_FIN.PARAMETROS SET SEPARADOR_SUFIXO_PARCELA = '-' WHERE CODIGO_EMPRESA = 1");
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO = '900-1' WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    // Title 77 takes 900-3 beforehand. Two instalments of 900-1 need 900-2 and 900-3, so the first
    // succeeds and the second collides.
    banco_.Host().Execute(
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, "
        "CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) SELECT 77, CODIGO_EMPRESA, '900-3', SEQUENCIAL_ESPECIE_TITULO, "
        "CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    const std::string conta = "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO LIKE '900-%'";
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        ed.b_parcela->SetEnabled(true);
        // One dialog session covers both answers. The first B_OK is answered No and leaves the
        // dialog open, so the same entry can be confirmed by the second.
        script_.Modal("F_GerarParcelasContasReceber", [&](TFormDriver& p) {
            p.SetText("Edit1", "2");
            p.Click("B_OK");  // answered No: nothing
            p.Click("B_OK");
            p.Close();
        });
        script_.Message("Confirma a criação das parcelas?", ui::mrNo);
        script_.Message("Confirma a criação das parcelas?", ui::mrYes);
        script_.Message("Operação não permitida! Já existe um título a receber com este mesmo número");
        d.Click("b_parcela");
        d.Close();
    });
    // The count also covers the No: had the first B_OK already made 900-2, the second run would
    // have been stopped there, and this number alone would not tell, but the scripted messages
    // would still have to match.
    EXPECT_EQ(banco_.Valor(conta).AsInteger(), 3);  // the source, 900-2 made before the refusal, 900-3
}

// Starts from a new, empty title, so it goes through B_Novo instead of EditaTitulo and has to call
// Verify itself. The instalment dialog is not scripted, because the missing value is refused
// before it opens.
TEST_F(TituloReceberPaginasTest, InstalmentsNeedAValue) {
    // Sets the session's company before the new title is started.
    banco_.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    TF_Titulo_Receber_Novo& l = AbreLista();
    script_.Modal("F_Titulo_Receber_Novo_Detalhe", [&](TFormDriver& d) {
        d.Click("b_parcela");
        d.Close();
    });
    script_.Message("Valor deve ser digitado !");
    // A new title that was never filled in still counts as changed when the editor closes, so the
    // question comes and is answered No.
    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
    TFormDriver(l).Click("B_Novo");
    script_.Verify();
}

// Changing and deleting follow different rules. Only the creator changes a comment, whereas
// deleting another user's comment needs both a sales parameter and a place on the list of
// collection users.
TEST_F(TituloReceberPaginasTest, CommentsAreChangedByTheirCreatorAndDeletedByTheSalesParameters) {
    EditaTitulo(1, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        db::TQuery& c = *ed.Q_Comentario;
        d.Select("PageControl1", "Comentários");
        ASSERT_EQ(c.RecordCount(), 2);
        EXPECT_EQ(c.FieldByName("USUARIO").AsString(), "MARIA");  // newest first
        // MARIA's own comment opens, and it has a next follow-up, so the box is checked and its
        // date can be edited. The new comment further down starts the other way round.
        script_.Modal("F_Acompanhamento_Titulo_Receber", [&](TFormDriver& a) {
            EXPECT_TRUE(ed.F_Acompanhamento->cbProxAcompanhamento->Checked());
            EXPECT_TRUE(ed.F_Acompanhamento->DBEDATA_PROX_OCORRENCIA->Enabled());
            a.Close();
        });
        d.Click("b_Mod_Comentario");
        c.Last();  // JOAO's
        // A message and no dialog: the change is refused before the dialog opens.
        script_.Message("Apenas o usuário de criação poderá altera-lo!");
        d.Click("b_Mod_Comentario");
        script_.Message("Por favor, verifique os parametros de \"Crédito e Cobrança\" nos Parâmetros de Vendas!");
        d.Click("b_Del_comentario");
        // The parameter is changed while the editor stays open and the next click already gives a
        // new result, so these settings are looked up at the time of the deletion. On its own the
        // parameter is not enough.
        banco_.Host().Execute("UPDATE KORVA_VEN.PARAMETROS SET BO_PERMITE_OUTROS_EXCLUIR = 1 WHERE CODIGO_EMPRESA = 1");
        script_.Message("Por favor, verifique os parametros");  // not a listed collection user
        d.Click("b_Del_comentario");
        // With the parameter on and MARIA listed, the click now gets as far as the question, and
        // JOAO's comment goes.
        banco_.Host().Execute("INSERT INTO KORVA_VEN.PARAMETROS_USUARIO_COBRANCA (CODIGO_EMPRESA, USUARIO) VALUES (1, 'MARIA')");
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("b_Del_comentario");
        EXPECT_EQ(c.RecordCount(), 1);
        script_.Modal("F_Acompanhamento_Titulo_Receber", [&](TFormDriver& a) {
            EXPECT_FALSE(ed.F_Acompanhamento->cbProxAcompanhamento->Checked());
            EXPECT_FALSE(ed.F_Acompanhamento->DBEDATA_PROX_OCORRENCIA->Enabled());
            a.SetText("DBRichEdit1", "Ligar de novo na segunda.");
            a.Click("B_Grava");
        });
        d.Click("b_add_adiciona");
        d.Close();
    });
    // MARIA's two are her demo comment and the one just added; the other comment the title started
    // with was JOAO's and is gone.
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.COMENTARIO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1 "
                           "AND USUARIO = 'MARIA'").AsInteger(), 2);
    EXPECT_EQ(banco_.Valor("SELECT COUNT(*) FROM KORVA_FIN.COMENTARIO_TITULO_RECEBER WHERE USUARIO = 'JOAO'").AsInteger(), 0);
}

// A receipt paid by two cheques shows one line per cheque with the cheque's
// own amount as net and its share of the receipt's discount, so the two
// lines add up to the receipt once.
TEST_F(TituloReceberPaginasTest, AReceiptOfTwoChequesShowsEachChequesShare) {
    // The receipt is 287.40 gross less 41.17 discount, 246.23 net. The two cheques of 158.09 and
    // 88.14 add up to that net.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, "
                          "SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, DESCONTO1, VALOR_LIQUIDO) "
                          "VALUES (9401, 2, 2, SYSDATE, 287.40, 41.17, 246.23)");
    for (auto [cheque, numero, valor] : {std::tuple{9411, "000871", 158.09}, std::tuple{9412, "000872", 88.14}}) {
        banco_.Host().Execute("INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, CODIGO_BANCO, "
                              "CODIGO_AGENCIA, NUMERO_CONTA, NUMERO_CHEQUE, VALOR) VALUES (:c, 5, 237, '3456', '0098765', :n, :v)",
                              {rtl::Variant(cheque), rtl::Variant(numero), rtl::Variant(valor)});
        // The single bound value fills both :c places, so each link row has the same number as its
        // cheque.
        banco_.Host().Execute("INSERT INTO KORVA_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE, "
                              "ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_CHEQUE_PRE) VALUES (:c, 9401, :c)",
                              {rtl::Variant(cheque)});
    }
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        struct Linha {
            const char* documento;
            // Amounts are compared as whole cents to keep binary fractions out of the checks. The
            // discount is split by cheque amount: 41.17 * 158.09 / 246.23 gives 26.43, which
            // leaves 14.74 for the second cheque. Gross is net plus discount, 184.52 and 102.88,
            // and these add up to 287.40 again.
            int64_t bruto, descontos, liquido;  // cents
        } linhas[] = {{"000871", 18452, 2643, 15809}, {"000872", 10288, 1474, 8814}};
        db::TQuery& q = *ed.Q_Baixa;
        for (const Linha& l : linhas) {
            SCOPED_TRACE(l.documento);
            // Finds the line by cheque number, so the test does not depend on the order of the
            // rows. It must succeed before the fields are read, as they belong to whichever row is
            // current.
            ASSERT_TRUE(q.Locate("DOCUMENTO", rtl::Variant(l.documento)));
            EXPECT_EQ(q.FieldByName("ESPECIE").AsString(), "PRE");
            EXPECT_EQ(rtl::AmountToCents(q.FieldByName("VALOR").AsFloat()), l.bruto);
            EXPECT_EQ(rtl::AmountToCents(q.FieldByName("DESCONTOS").AsFloat()), l.descontos);
            EXPECT_EQ(rtl::AmountToCents(q.FieldByName("VALOR_LIQUIDO").AsFloat()), l.liquido);
        }
        d.Close();
    });
}

// Reopens the editor after each change to the data, to show how the pages and the settlement grid
// follow the title. Title 3 serves for settlements, title 2 for the observation rows.
TEST_F(TituloReceberPaginasTest, PagesFollowTheTitleAndTheSettings) {
    // Without receipt rows the settled title falls back to one line made from its own settlement.
    banco_.Host().Execute("DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 3");
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_COOPERATIVA = 1");
    EditaTitulo(3, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        // settled without receipt rows: its own settlement row
        ASSERT_EQ(ed.Q_Baixa->RecordCount(), 1);
        EXPECT_EQ(ed.Q_Baixa->FieldByName("ESPECIE").AsString(), "BAI");
        EXPECT_DOUBLE_EQ(ed.Q_Baixa->FieldByName("VALOR_LIQUIDO").AsFloat(), 750);
        EXPECT_FALSE(ed.TabSheet4->TabVisible());  // in no bordero
        EXPECT_FALSE(ed.cxRB_Banco->Checked());
        EXPECT_TRUE(ed.TabSheet3->TabVisible());   // cooperative mode
        EXPECT_FALSE(ed.TabSheet7->TabVisible());
        d.Select("PageControl1", "Boleto");
        EXPECT_FALSE(ed.btnNovoBoleto->Enabled());  // a "CA" species outside the "A" billing
        d.Close();
    });
    banco_.Host().Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                          "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (90, 3, 1, SYSDATE, 750, 750)");
    // The receipt awaiting approval is dated a day ahead, so it comes after the real receipt,
    // where Last() looks for it.
    banco_.Host().Execute("INSERT INTO KORVA_GER.RECEBIMENTO_FATURA_WF (ID_RECEBIMENTO_FATURA_WF, SEQUENCIAL_TITULO_RECEBER, "
                          "DATA_RECEBIMENTO, VALOR, VALOR_LIQUIDO, SITUACAO) VALUES (1, 3, SYSDATE + 1, 10, 10, 'P')");
    EditaTitulo(3, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        ASSERT_EQ(ed.Q_Baixa->RecordCount(), 2);  // the receipt and the one awaiting approval; no settlement row
        EXPECT_EQ(ed.Q_Baixa->FieldByName("ESPECIE").AsString(), "REC");
        ed.Q_Baixa->Last();
        EXPECT_EQ(ed.Q_Baixa->FieldByName("SITUACAO").AsString(), "Aguardando Aprovação");
        d.Close();
    });
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        d.Select("PageControl1", "Observações");
        d.Click("b_add_pagar");
        // A row with only a note number does not survive its Post. The second row has a day and a
        // value and stays.
        ed.Q_Observacao->FieldByName("N_NOTA").SetAsString("4410");
        ed.Q_Observacao->Post();  // no day nor value: gone
        EXPECT_TRUE(ed.Q_Observacao->IsEmpty());
        d.Click("b_add_pagar");
        ed.Q_Observacao->FieldByName("DIA").SetAsString("12");
        ed.Q_Observacao->FieldByName("VALOR").SetAsString("150,00");
        ed.Q_Observacao->Post();
        EXPECT_EQ(ed.Q_Observacao->RecordCount(), 1);
        d.Click("B_Grava");
    });
    // The observation row's day is stored in OBSERVACAO1, and it gets there only through the
    // editor's B_Grava.
    EXPECT_EQ(banco_.Valor("SELECT OBSERVACAO1 FROM KORVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE SEQUENCIAL_TITULO_RECEBER = 2").AsString(), "12");
}

// Titles 2 and 5 are put in the same bordero, so the page can be checked with and without a
// portfolio, and the bordero's title count must be 2.
TEST_F(TituloReceberPaginasTest, NegotiationPageShowsTheBorderoOfTheTitle) {
    auto& h = banco_.Host();
    h.Execute("INSERT INTO KORVA_FIN.FACTORING (CODIGO_FACTORING, RAZAO_SOCIAL) VALUES (8, 'Fomento Sul')");
    // The bordero names a factoring company and no bank; that decides which of the two radio
    // buttons is checked below.
    h.Execute("INSERT INTO KORVA_FIN.BORDERO (SEQUENCIAL_BORDERO, DATA, CODIGO_FACTORING, TAXA, VALOR_BRUTO, VALOR_LIQUIDO) "
              "VALUES (70, SYSDATE, 8, 2.5, 3250.75, 3169.48)");
    h.Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET SEQUENCIAL_BORDERO = 70, RETORNADO_CARTEIRA_COBRANCA = 1 "
              "WHERE SEQUENCIAL_TITULO_RECEBER IN (2, 5)");
    // the portfolio is the title's own (its collection species'); a title without one keeps the page
    struct Caso {
        double chave;
        const char* carteira;
    } casos[] = {{2, "3301 Simples BB"}, {5, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        EditaTitulo(c.chave, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            ASSERT_TRUE(ed.TabSheet4->TabVisible());
            // The space at the end belongs to the field name, here and in the other bordero fields
            // read below; without it the lookup is for a different name.
            EXPECT_EQ(ed.Q_Bordero->FieldByName("Carteira ").AsString(), c.carteira);
            d.Close();
        });
    }
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        db::TQuery& b = *ed.Q_Bordero;
        ASSERT_TRUE(ed.TabSheet4->TabVisible());
        EXPECT_EQ(b.FieldByName("Factoring ").AsString(), "8 Fomento Sul");
        EXPECT_EQ(b.FieldByName("Quantidade Títulos ").AsInteger(), 2);
        EXPECT_EQ(b.FieldByName("VALOR_BRUTO").DisplayText(), "3.250,75");
        EXPECT_TRUE(ed.cxRB_Factoring->Checked());
        EXPECT_FALSE(ed.cxRB_Banco->Checked());
        d.Select("PageControl1", "Negociação");
        EXPECT_TRUE(ed.dbckbTitRetornaCartCobranca->Checked());
        d.Close();
    });
}

// Checks the layout calculation alone with a table of cases, then the same panels in the editor
// for a title in a foreign and in the national currency.
TEST_F(TituloReceberPaginasTest, ReceiptSummaryRowsFollowTheCurrencies) {
    using L = TF_Titulo_Receber_Novo_Detalhe::LayoutResumo;
    // With conta 0 both foreign lines follow estrangeira1. With conta 1 the number in moedas
    // decides and estrangeira1 has no say: 2 shows both lines, 1 the first and 0 neither, even
    // where estrangeira1 is true. topo is the top of the open-amount panel and altura the height
    // of the whole panel.
    struct Caso {
        const char* nome;
        bool estrangeira1;
        int conta, moedas;
        bool linha1, linha2;
        int topo, altura;
    } casos[] = {
        {"no foreign currency", false, 0, 0, false, false, 58, 74},
        {"configured currencies", true, 0, 0, true, true, 76, 93},
        {"counted by receipts, two", true, 1, 2, true, true, 87, 104},
        {"counted by receipts, one", false, 1, 1, true, false, 73, 87},
        {"counted by receipts, none", true, 1, 0, false, false, 60, 80},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const L l = TF_Titulo_Receber_Novo_Detalhe::CalculaLayoutResumo(c.estrangeira1, c.conta, c.moedas);
        EXPECT_EQ(l.linha1, c.linha1);
        EXPECT_EQ(l.linha2, c.linha2);
        EXPECT_EQ(l.topoEmAberto, c.topo);
        EXPECT_EQ(l.altura, c.altura);
    }
    // a Euro title (foreign currency 1 is the dollar): its receipts count as the receipt currency I1
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 0");
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_INDICE = 3 WHERE SEQUENCIAL_TITULO_RECEBER = 1");
    EditaTitulo(1, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        ASSERT_FALSE(ed.Q_Resumo->IsEmpty());
        // The 400 received on title 1 falls entirely in the first foreign column, and the national
        // column stays at 0.
        EXPECT_DOUBLE_EQ(ed.Q_Resumo->FieldByName("VALOR_LIQUIDO_E1").AsFloat(), 400);
        EXPECT_DOUBLE_EQ(ed.Q_Resumo->FieldByName("VALOR_LIQUIDO_N").AsFloat(), 0);
        EXPECT_TRUE(ed.pnlLiquidado1->Visible());
        EXPECT_FALSE(ed.pnlLiquidado2->Visible());
        // The same height as the table's case with one counted currency.
        EXPECT_EQ(ed.Panel4->Height(), 87);
        EXPECT_TRUE(ed.pMoedaEstrangeira->Visible());
        EXPECT_EQ(ed.pMoedaNacional->Width(), 409);
        d.Close();
    });
    // The editor form lives on with the list and serves the next title, so a caption changed for
    // one title must not be left on it.
    EXPECT_EQ(lista_->F_Titulo_Receber_Novo_Detalhe->LbEstrangeira1->Caption(), "Liquidado");  // back after closing
    // Back to no foreign currency and a title in the national one: the same 400 moves to the
    // national column, the panel takes the table's first layout, 58 and 74, and the national part
    // widens from 409 to 608.
    banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = NULL");
    banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_INDICE = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 1");
    EditaTitulo(1, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        EXPECT_DOUBLE_EQ(ed.Q_Resumo->FieldByName("VALOR_LIQUIDO_N").AsFloat(), 400);
        EXPECT_FALSE(ed.pnlLiquidado1->Visible());
        EXPECT_FALSE(ed.pnlLiquidado2->Visible());
        EXPECT_EQ(ed.pnlEmAberto->Top(), 58);
        EXPECT_EQ(ed.Panel4->Height(), 74);
        EXPECT_EQ(ed.pMoedaNacional->Width(), 608);
        d.Close();
    });
}

// Tests both sides of the limit: exactly 500 characters show without a scroll bar, 501 with a
// vertical one.
TEST_F(TituloReceberPaginasTest, ObservationViewScrollsPast500Characters) {
    for (int tamanho : {500, 501}) {
        SCOPED_TRACE(tamanho);
        // The last character is a "ç", which takes two bytes in UTF-8. The text of 500 characters
        // is thus 501 bytes long, and a limit counted in bytes would show the scroll bar one
        // character too early.
        banco_.Host().Execute("UPDATE KORVA_FIN.INSTRUCAO_TITULO SET OBSERVACAO = :o WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 1",
                              {rtl::Variant(std::string(static_cast<size_t>(tamanho - 1), 'x') + "ç")});
        EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe&) {
            d.Select("PageControl1", "Instruções");
            script_.Modal("F_Titulo_Receber_Novo_Observacao_Instrucao", [&](TFormDriver& o) {
                auto* f = dynamic_cast<TF_Titulo_Receber_Novo_Observacao_Instrucao*>(F_Titulo_Receber_Novo_Observacao_Instrucao);
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->DBMemo1->ScrollBars(), tamanho > 500 ? ui::TScrollStyle::ssVertical : ui::TScrollStyle::ssNone);
                EXPECT_TRUE(f->DBMemo1->ReadOnly());
                o.Click("B_OK");
            });
            d.DblClick("DBGrid2");
            d.Close();
        });
    }
}

// The messages are written before the list stands on the title, and the dialog then shows them for
// the list's current row.
TEST_F(TituloReceberPaginasTest, InconsistencyListKeepsTheWritingOrder) {
    TF_Titulo_Receber_Novo& l = AbreLista();
    // The test clock does not move between the two writes, so a time read from it could not tell
    // the rows apart; their order has to come from something else.
    l.InsereInconsistencia(2, "Sacado sem CEP");
    l.InsereInconsistencia(2, "Conta sem convênio");
    PoeNoTitulo(l, 2);
    script_.Modal("F_Titulo_Receber_Inconsistencias", [&](TFormDriver& i) {
        db::TQuery& q = *F_Titulo_Receber_Inconsistencias->Q_Inconsistencias;
        ASSERT_EQ(q.RecordCount(), 2);
        EXPECT_EQ(q.FieldByName("MENSAGEM").AsString(), "Sacado sem CEP");
        q.Last();
        EXPECT_EQ(q.FieldByName("MENSAGEM").AsString(), "Conta sem convênio");
        i.Close();
    });
    TFormDriver(l).Click("btnInconsistencias");
    script_.Verify();
    EXPECT_EQ(F_Titulo_Receber_Inconsistencias, nullptr);  // released
}

// Sets title 2 in the middle of a chain of conversions, in a credit bureau notice and in a profit
// and loss calculation, then visits each page in a single editor session.
TEST_F(TituloReceberPaginasTest, ConversionCommissionBureauAndGainLossPages) {
    auto& h = banco_.Host();
    h.Execute("INSERT INTO KORVA_FIN.CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO) VALUES (1, SYSDATE, 'MARIA')");
    h.Execute("INSERT INTO KORVA_FIN.CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO) VALUES (2, SYSDATE, 'MARIA')");
    // title 2 came from title 1 (conversion 1) and went into title 5 (conversion 2, commission moved)
    h.Execute("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
              "SEQUENCIAL_TITULO_DESTINO, TIPO_BAIXA) VALUES (1, 1, 2, 3)");
    h.Execute("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
              "SEQUENCIAL_TITULO_DESTINO, TIPO_BAIXA) VALUES (2, 2, 5, 3)");
    // One bureau item for title 2 covers two documents, titles 2 and 4. The Serasa/PEFIN page
    // therefore lists two origins but a single slip.
    h.Execute("INSERT INTO KORVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER, INDICADOR_TIPO_COMUNICADO, "
              "CODIGO_EMPRESA, NUMERO_TITULO, VALOR_BOLETO) VALUES (1, 2, 'B', 1, '1002', 2500.5)");
    h.Execute("INSERT INTO KORVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER) VALUES (1, 2)");
    h.Execute("INSERT INTO KORVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER) VALUES (1, 4)");
    // Makes the profit and loss page visible; in the page test above, which leaves this setting
    // alone, that page is hidden.
    h.Execute("UPDATE KORVA.CONFIG_KORVA SET CONTROLA_LUCRO_PERDA = 1");
    h.Execute("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('04/01/2027', 'DD/MM/YYYY'), 2)");
    // Both conversions use settlement type 3, so this one column decides for them whether the
    // commission moved: 1 keeps it with the old title, 2 moves it to the new one.
    auto moveComissao = [&](int gerar) {
        h.Execute("UPDATE KORVA_FIN.TIPO_BAIXA SET GERAR_ESTORNO_COMISSAO = :g WHERE CODIGO_TIPO_BAIXA = 3", {rtl::Variant(gerar)});
    };
    moveComissao(1);
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        d.Select("PageControl1", "Boleto");
        EXPECT_TRUE(ed.btnNovoBoleto->Enabled());  // a "CO" species
        d.Select("PageControl1", "Conversão");
        // The chain is 1 to 2 to 5. The origins are collected over both conversions, while the
        // destination is that of the last one only.
        EXPECT_EQ(ed.Q_Origem->RecordCount(), 2);  // titles 1 and 2, origins of both conversions
        ASSERT_EQ(ed.Q_Destino->RecordCount(), 1);  // the destination of the last
        EXPECT_EQ(ed.Q_Destino->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger(), 5);
        d.Select("PageControl1", "Comissão");
        EXPECT_EQ(ed.Pnl_ComissaoConversao->Height(), 0);  // this conversion kept the commission
        moveComissao(2);
        // The page works out its content on being entered, so the test goes to another page and
        // back for the new setting to show.
        d.Select("PageControl1", "Documento");
        d.Select("PageControl1", "Comissão");
        // The caption gives the number and key of the title that took the commission over. The
        // closing "\r" is part of it.
        EXPECT_EQ(ed.Lbl_TituloConversao->Caption(), "2002, chave 5\r");
        EXPECT_EQ(ed.Pnl_ComissaoConversao->Align(), ui::TAlign::alClient);
        d.Select("PageControl1", "Serasa/PEFIN");
        EXPECT_EQ(ed.Q_OrigemSerasa->RecordCount(), 2);
        EXPECT_EQ(ed.Q_BoletoSerasa->RecordCount(), 1);
        EXPECT_EQ(ed.Q_BoletoSerasa->FieldByName("VALOR_BOLETO").DisplayText(), "2.500,50");
        EXPECT_TRUE(ed.btnVisualizaBoletoSerasa->Enabled());
        ASSERT_TRUE(ed.TabSheet7->TabVisible());
        d.Select("PageControl1", "Lucros e Perdas");
        ed.MainTable->FieldByName("CODIGO_INDICE_LUCRO_PERDA").SetAsFloat(2);
        // The currency was set on the field and not through the combo box, so its exit handler is
        // called by hand. The value is 2500.50 * 2 = 5001, with the rate of the due date and not
        // of the test's current day.
        ed.DBLookupComboBox3Exit();  // open 2.500,50 at the dollar's 2 on the due date
        EXPECT_DOUBLE_EQ(ed.MainTable->FieldByName("VALOR_LUCRO_PERDA").AsFloat(), 5001);
        // The last step changed the title itself, so this time closing asks, and No leaves the
        // database as it was.
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Close();
    });
}

// Calls the database packages directly, without any form, to check the rules the editor relies on.
TEST_F(TituloReceberPaginasTest, DatabaseSideOfInstructionsAndLiquidatedValueInAnotherIndex) {
    // a rebate of the whole open amount leaves nothing to receive
    banco_.Host().Execute(
        "BEGIN INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
        "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO, COMPLEMENTO) VALUES (60, 2, 2, SYSDATE, SYSDATE, '2.500,50'); "
        "KORVA_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO(60); END;");
    // 2500.50 less a rebate typed as 2.500,50 is 0. This also shows that the complement, stored as
    // text, is read with a point for thousands and a comma for decimals.
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(2) FROM DUAL").AsFloat(), 0);
    // The insert names no creating user, so the database has filled in the session's own.
    EXPECT_EQ(banco_.Valor("SELECT USUARIO_CRIACAO FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 60").AsString(),
              "MARIA");
    // Undoing takes the rebate off the title again, so the steps below start from a title without
    // one.
    banco_.Host().Execute("BEGIN KORVA_FIN.PKG_INSTRUCAO_COBRANCA.DESFAZ_INSTRUCAO(60); END;");
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT ABATIMENTO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2").AsFloat(), 0);
    // a complement that is no amount fails the instruction's write
    EXPECT_ANY_THROW(banco_.Host().Execute(
        "BEGIN INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
        "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO, COMPLEMENTO) VALUES (61, 2, 2, SYSDATE, SYSDATE, 'cem reais'); "
        "KORVA_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO(61); END;"));
    // The same answer the dialog gives: type 9 is refused to MARIA, type 1 is not.
    EXPECT_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(9) FROM DUAL").AsInteger(), 0);
    EXPECT_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(1) FROM DUAL").AsInteger(), 1);
    EXPECT_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(2) FROM DUAL").AsInteger(), 0);
    // A request for withdrawal, type 7, is what turns the answer from 0 to 1. The row alone is
    // enough; APLICA_INSTRUCAO is not called for it.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                          "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO, COMPLEMENTO) VALUES (62, 2, 7, SYSDATE, SYSDATE, '.')");
    EXPECT_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(2) FROM DUAL").AsInteger(), 1);
    EXPECT_TRUE(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(2, 'F') FROM DUAL").IsNull());
    // The transaction is reached in two steps: title 2 has invoice receipt 80, and the transaction
    // row for receipt 80 holds 4321. Before both rows exist the function gives null.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                          "DATA_RECEBIMENTO, VALOR) VALUES (80, 2, SYSDATE, 10)");
    banco_.Host().Execute("INSERT INTO KORVA_FIN.TRANSACAO_RECEBER_PAGAR (ID_TRANSACAO_RECEBER_PAGAR, SEQUENCIAL_RECEBIMENTO_FATURA, "
                          "ID_TRANSACAO_LIQUIDACAO) VALUES (1, 80, 4321)");
    EXPECT_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(2, 'F') FROM DUAL").AsInteger(), 4321);

    // title 1 received 400,00 in its own currency; asked in the Euro at a rate of 5 (the real at 1): 80,00
    const rtl::Variant dia = rtl::Variant::FromDate(rtl::EncodeDate(2026, 3, 15));
    // The rate is stored for the same day the function is asked about. Asked in index 1 the 400
    // stay as they are; asked in index 3 they become 400 * 1 / 5 = 80.
    banco_.Host().Execute("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (3, :d, 5)", {dia});
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(1, :d, 1) FROM DUAL", {dia}).AsFloat(), 400);
    EXPECT_DOUBLE_EQ(banco_.Valor("SELECT KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(1, :d, 3) FROM DUAL", {dia}).AsFloat(), 80);
}

// The editor is never shown here. Its commission and cancellation queries belong to a form the
// list already owns, and they must follow the list's current row all the same.
TEST_F(TituloReceberPaginasTest, CommissionAndCancelledSettlementsFollowTheListsRow) {
    // demo: title 1 has a commission of 50,00 on 1.000,00 and a reversal of 5,00, and a settlement of 200,00 cancelled
    struct Caso {
        double chave;
        int comissoes, cancelamentos;
    } casos[] = {{1, 2, 1}, {2, 0, 0}, {1, 2, 1}};
    TF_Titulo_Receber_Novo& l = AbreLista();
    TF_Titulo_Receber_Novo_Detalhe& ed = *l.F_Titulo_Receber_Novo_Detalhe;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        PoeNoTitulo(l, c.chave);
        ASSERT_TRUE(ed.Q_Comissao->Active());
        EXPECT_EQ(ed.Q_Comissao->RecordCount(), c.comissoes);
        EXPECT_EQ(ed.Q_HistCancelamentoBaixa->RecordCount(), c.cancelamentos);
    }
    // The loop ended on title 1, so the rows read from here on are that title's: first the
    // commission, then its reversal, which shows as a debit.
    db::TQuery& com = *ed.Q_Comissao;
    EXPECT_EQ(com.FieldByName("RAZAO_SOCIAL").AsString(), "Maria Aparecida Lima");
    EXPECT_EQ(com.FieldByName("DESCRICAO_ESPECIE_COMISSAO").AsString(), "Comissão sobre venda");
    EXPECT_EQ(com.FieldByName("STATUS").AsString(), "Liberado");
    EXPECT_EQ(com.FieldByName("VALOR_BASE").DisplayText(), "1.000,00");
    EXPECT_EQ(com.FieldByName("VALOR_COMISSAO").DisplayText(), "50,00");
    com.Next();
    EXPECT_EQ(com.FieldByName("OPERACAO").AsString(), "Débito");
    EXPECT_EQ(ed.Grd_Comissao->Columns(ed.Grd_Comissao->FindColumn("VALOR_COMISSAO")).Title(), "Comissão");
    db::TQuery& can = *ed.Q_HistCancelamentoBaixa;
    EXPECT_EQ(can.FieldByName("USUARIO").AsString(), "MARIA");
    EXPECT_EQ(can.FieldByName("VALOR").DisplayText(), "200,00");
    EXPECT_EQ(rtl::DateToStr(can.FieldByName("DATA_BAIXA").AsDateTime()), "10/03/2026");
    EXPECT_FALSE(ed.Grd_HistCancelamentoBaixa->Columns(0).Visible);  // "Título"

    // a wider search: moving along the list moves the details
    l.CheckBox1->SetChecked(true);
    l.CheckBox2->SetChecked(true);
    l.CheckBox3->SetChecked(true);
    // With no search text and all three boxes checked the list holds more than one title, so
    // moving along it can be tested.
    l.Word_Search->SetText("");
    l.B_Pesquisa->Click();
    db::TQuery& q = *l.Q_Titulo_Receber;
    // Moving the list by Next() alone must refresh the details: two commission rows on title 1 and
    // none on any other.
    for (q.First(); !q.Eof(); q.Next()) {
        SCOPED_TRACE(q.FieldByName("CHAVE").AsString());
        EXPECT_EQ(ed.Q_Comissao->RecordCount(), q.FieldByName("CHAVE").AsInteger() == 1 ? 2 : 0);
    }
}

// Title 4 came from an invoice and shows its document; for title 2 both the label and the text are
// hidden, and the text is empty as well, so nothing is left over from the title before.
TEST_F(TituloReceberPaginasTest, OriginDocumentShowsForInvoicedTitles) {
    struct Caso {
        double chave;
        bool visivel;
        const char* documento;
    } casos[] = {{4, true, "EXP-2001/1"}, {2, false, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        EditaTitulo(c.chave, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            EXPECT_EQ(ed.DBText26->Visible(), c.visivel);
            EXPECT_EQ(ed.lbDocumentoOrigem->Visible(), c.visivel);
            EXPECT_EQ(ed.DBText26->Caption(), c.documento);
            d.Close();
        });
    }
    // The database function behind the portfolio agrees with the negotiation page: 3301 for title
    // 2 and none for title 5.
    EXPECT_EQ(banco_.Valor("SELECT KORVA_FIN.CARTEIRA_ATUAL(2) FROM DUAL").AsInteger(), 3301);
    EXPECT_TRUE(banco_.Valor("SELECT KORVA_FIN.CARTEIRA_ATUAL(5) FROM DUAL").IsNull());
}

// Viewing a bureau slip makes a provisional title, links it to the bureau item, runs
// GeraBoletoSerasa on it and removes it again. The generator is replaced by a function that looks
// at the database while the title exists; the checks after each run show that it is gone, whether
// the slip was made or failed.
TEST_F(TituloReceberPaginasTest, BureauSlipIsMadeOnAProvisionalTitleThatNeverStays) {
    auto& h = banco_.Host();
    // The batch has no closing date yet, which is what the first attempt is refused for.
    h.Execute("INSERT INTO KORVA_FIN.SERASA_PEFIN (ID_SERASA_PEFIN, NUMERO_REMESSA) VALUES (1, 41)");
    h.Execute("INSERT INTO KORVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, ID_SERASA_PEFIN, SEQUENCIAL_TITULO_RECEBER, "
              "INDICADOR_TIPO_COMUNICADO, CODIGO_EMPRESA, NUMERO_TITULO, VALOR_BOLETO, DATA_VENCIMENTO, DATA_BASE) "
              "VALUES (1, 1, 2, 'B', 1, '1002-P', 2600.75, TO_DATE('30/12/2026', 'DD/MM/YYYY'), "
              "TO_DATE('20/12/2026', 'DD/MM/YYYY'))");
    // Gives the first column of the first row, or null when the query finds no row.
    auto numero = [&](const std::string& sql) {
        auto st = h.Prepare(sql);
        return st->Step() ? st->Column(0) : rtl::Variant::Null();
    };
    // Opens the editor on title 2 at the bureau page and hands it to the given check; each attempt
    // gets a session of its own.
    auto visualiza = [&](const std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>& confere) {
        EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            d.Select("PageControl1", "Serasa/PEFIN");
            confere(ed);
            d.Close();
        });
    };
    int execucoes = 0;
    auto roda = [&](bool falha) {
        return [&, falha](TF_eDocImpressaoBoleto& g, rtl::TDateTime base) {
            ++execucoes;
            EXPECT_EQ(g.ID_SERASA_PEFIN_ITEM, 1);
            EXPECT_EQ(g.Imprimir, 0);
            // The base date passed on is the item's DATA_BASE, 20/12/2026, not its due date.
            EXPECT_EQ(base, rtl::EncodeDate(2026, 12, 20));
            const rtl::Variant titulo =
                numero("SELECT SEQUENCIAL_TITULO_GERADO FROM KORVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 1");
            EXPECT_FALSE(titulo.IsNull());
            // The provisional title carries the item's number, slip value and due date, not those
            // of title 2.
            EXPECT_EQ(numero("SELECT NUMERO_TITULO || ' ' || TO_CHAR(VALOR) || ' ' || TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') "
                             "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = " + titulo.AsString())
                          .AsString(),
                      "1002-P 2600,75 30/12/2026");
            // Thrown after the checks, so the failing run also proves that the title was there at
            // that moment.
            if (falha) throw rtl::Exception("falha no boleto");
        };
    };
    // the batch is not closed yet: nothing is made
    visualiza([&](TF_Titulo_Receber_Novo_Detalhe& ed) {
        ed.GeraBoletoSerasa = roda(false);
        script_.Message("Atenção! Não é possivel visualizar o boleto pois a remessa 41 ainda não foi fechada.");
        EXPECT_THROW(ed.btnVisualizaBoletoSerasaClick(), rtl::EAbort);
    });
    // The refusal for the open batch comes before the generator is called.
    EXPECT_EQ(execucoes, 0);
    h.Execute("UPDATE KORVA_FIN.SERASA_PEFIN SET DATA_FECHAMENTO = SYSDATE, USUARIO_FECHAMENTO = 'MARIA'");
    // Counted before the runs, so a provisional title left behind would show as one title more.
    const int64_t titulos = numero("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER").AsInt64();
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "the slip fails" : "the slip is made");
        visualiza([&](TF_Titulo_Receber_Novo_Detalhe& ed) {
            ed.GeraBoletoSerasa = roda(falha);
            // The generator's exception has to reach the caller; it is neither swallowed nor
            // turned into another message, and the cleanup must have happened by then.
            if (falha)
                EXPECT_THROW(ed.btnVisualizaBoletoSerasaClick(), rtl::Exception);
            else
                ed.btnVisualizaBoletoSerasaClick();
        });
        EXPECT_EQ(numero("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER").AsInt64(), titulos);
        EXPECT_TRUE(numero("SELECT SEQUENCIAL_TITULO_GERADO FROM KORVA_FIN.SERASA_PEFIN_ITEM").IsNull());
    }
    // One call for each of the two runs after closing the batch, and none for the refused one.
    EXPECT_EQ(execucoes, 2);
}

// The list and its editor are the same in both rounds, while the follow-up dialog belongs to a
// showing of the editor. The editor's member and the global pointer must name the same dialog each
// time.
TEST_F(TituloReceberPaginasTest, FollowUpDialogIsMadeAnewOnEveryShow) {
    // The pointers are only compared, never followed, so an entry may outlast the dialog it came
    // from.
    std::vector<TF_Acompanhamento_Titulo_Receber*> dialogos;
    for (int vez = 0; vez < 2; ++vez)
        EditaTitulo(1, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            EXPECT_EQ(ed.F_Acompanhamento, F_Acompanhamento_Titulo_Receber);
            dialogos.push_back(ed.F_Acompanhamento);
            d.Select("PageControl1", "Comentários");
            script_.Modal("F_Acompanhamento_Titulo_Receber", [](TFormDriver& a) { a.Close(); });
            d.Click("b_Mod_Comentario");
            d.Close();
        });
    ASSERT_EQ(dialogos.size(), 2u);
    // After closing, the editor still refers to the dialog of its last showing.
    EXPECT_EQ(lista_->F_Titulo_Receber_Novo_Detalhe->F_Acompanhamento, dialogos[1]);
}

// The older slip is inserted first, so the order expected here, 10/12 before 01/12, is not the
// order of insertion. The origin codes are shown as words: "M" as Manual and "A" as Faturamento.
TEST_F(TituloReceberPaginasTest, SlipPageListsTheStoredSlipsNewestFirst) {
    auto& h = banco_.Host();
    h.Execute("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, "
              "ORIGEM, VALOR_BOLETO, USUARIO_CRIACAO) VALUES (1, 2, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'A', 2500.5, 'MARIA')");
    h.Execute("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, "
              "ORIGEM, VALOR_BOLETO, USUARIO_CRIACAO) VALUES (2, 2, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 'M', 2400.5, 'MARIA')");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        db::TQuery& b = *ed.qryTituloReceberBoleto;
        ASSERT_EQ(b.RecordCount(), 2);
        EXPECT_EQ(b.FieldByName("DESCRICAO_ORIGEM").AsString(), "Manual");
        EXPECT_EQ(b.FieldByName("VALOR_BOLETO").DisplayText(), "2.400,50");
        b.Next();
        EXPECT_EQ(b.FieldByName("DESCRICAO_ORIGEM").AsString(), "Faturamento");
        d.Close();
    });
    // A title without stored slips gives an empty list, with nothing left from title 2 shown just
    // before.
    EditaTitulo(5, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        EXPECT_TRUE(ed.qryTituloReceberBoleto->IsEmpty());
        d.Close();
    });
}

}  // namespace
