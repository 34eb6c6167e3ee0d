// The cost distribution of a payable title on the demo database under a
// fixed clock (18/12/2026): the rights, the save rules of both charts, the
// entry-note rule, the check of the close, the rows an entry note or an
// apportionment table gives, and the cost-row editor.
#include "payables/U_Titulo_Pagar_Detalhe_Distribuicao.h"

#include <gtest/gtest.h>

#include <string>

#include "common/forms/EditorHelpers.h"
#include "database/testing/BancoTeste.h"
#include "payables/tests/TelaTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;

// Each test gets its own fixture, so the rows the constructor adds are in place before any test
// body runs. PostaLinha works on the cost dataset of the editor's page, so a test calls
// EditaTitulo first: it hands the title to the editor and opens the cost rows. Expected dialogs
// are queued in script_ before the call that raises them, and are checked with Verify afterwards.
class DistribuicaoTeste : public testes::TelaTituloPagar {
protected:
    DistribuicaoTeste() {
        // the user may distribute and owns the demo's cost objects
        Sql("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1 WHERE USERNAME = 'KORVA'");
        // The join yields one ownership row per cost object 10, 11 and 12 for the session user. If
        // the employee row were absent, the statement would insert nothing and raise no error, and
        // the cases that expect a stored row would then be refused.
        Sql("INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, ID_FUNCIONARIO) "
            "SELECT O.CODIGO_OBJETO_CUSTO, F.ID_FUNCIONARIO FROM KORVA_GER.OBJETO_CUSTO O, KORVA_RH.FUNCIONARIO F "
            "WHERE O.CODIGO_OBJETO_CUSTO IN (10, 11, 12) AND F.USERNAME = 'KORVA'");
        // unified chart: account 4101 with two allowed cost objects, 4102 with one, 4103 without cost centre
        Sql("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, POSSUI_CENTRO_CUSTO) VALUES (4101, 4101, 1, NULL, 1)");
        // The last column is the cost centre flag. 4101 and 4102 carry 1, and 4103 below carries
        // 0, which is why a row on 4103 is expected to end up without a cost object.
        Sql("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, POSSUI_CENTRO_CUSTO) VALUES (4102, 4102, 1, NULL, 1)");
        Sql("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, POSSUI_CENTRO_CUSTO) VALUES (4103, 4103, 1, NULL, 0)");
        // These pairs decide the unified-chart cases: 4101 has 10 and 11, so the user must choose;
        // 4102 has only 12, so it is filled in. The other chart uses them too: 4101 with 12 is
        // refused there, although the user owns 12.
        Sql("INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (4101, 10)");
        Sql("INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (4101, 11)");
        Sql("INSERT INTO KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (4102, 12)");
    }
    TF_Titulo_Pagar_Detalhe& Editor() { return *Lista().F_Titulo_Pagar_Detalhe; }
    TPaginaDistribuicaoTitulo& Pagina() { return *Editor().PaginaDistribuicao; }
    // Every state listed, the row of `chave` current and in edit state, its cost rows open.
    db::TQuery& EditaTitulo(int chave) {
        // The base class is named because this method hides the one of the same name; an
        // unqualified call would recurse without end.
        db::TQuery& q = TelaTituloPagar::EditaTitulo(chave);
        // The editor receives the positioned query before the page opens, so the cost rows are
        // opened for the title just selected.
        Editor().MainTable = &q;
        Pagina().Abre();
        return q;
    }
    // A new cost row posted to the cache; true when refused with `mensagem` (empty: expected stored).
    bool PostaLinha(const Variant& empenho, const Variant& objeto, double valor, const std::string& mensagem) {
        db::TQuery& c = *Pagina().Q_Custo_Titulo_Pagar;
        c.Insert();
        c.FieldByName("CODIGO_EMPENHO").SetValue(empenho);
        // A missing cost object is written as null through Clear, not as 0, so the rules see an
        // empty field.
        if (objeto.IsNull()) c.FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        else c.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(objeto);
        c.FieldByName("VALOR").SetValue(Variant(valor));
        // The message has to be queued before Post, because the refusal dialog is raised inside
        // it. With an empty text nothing is queued and the row is expected to pass in silence.
        if (!mensagem.empty()) script_.Message(mensagem);
        bool recusada = false;
        try {
            // Only EAbort counts as a refusal. Any other exception leaves the helper and fails the
            // test.
            c.Post();
        } catch (const rtl::EAbort&) {
            // A refused row is still being inserted, so it is cancelled here and the next call can
            // start with a clean Insert.
            c.Cancel();
            recusada = true;
        }
        // Verifying on every call keeps a message that one case expected from being carried over
        // into the next.
        script_.Verify();
        return recusada;
    }
};

// One title stays in edit state for the whole table, and each case changes only the employee row,
// the approval setting and two fields of the title. The approved forecast and the approved
// entry-note title run under the same settings and differ only in ORIGEM, so P against M alone
// turns the answer.
TEST_F(DistribuicaoTeste, RightsToTheDistribution) {
    struct Caso {
        const char* nome;
        const char* sql;
        const char* situacao;
        const char* origem;
        const char* mensagem;  // nullptr: allowed
    } const casos[] = {
        {"no employee row", "DELETE FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = 'KORVA'", "N", "D",
         "Usuário não possui permissão para adicionar a Distribuição Financeira !"},
        {"right withdrawn", "UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 0 WHERE USERNAME = 'KORVA'",
         "N", "D", "Usuário não possui permissão para adicionar a Distribuição Financeira !"},
        {"approved forecast", "UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1", "A", "P", nullptr},
        {"approved entry-note title", "UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1", "A", "M",
         "Usuário não possui permissão para adicionar a Distribuição Financeira de Títulos Aprovados ou Vistados !"},
        {"seen title, may change distributions",
         "UPDATE KORVA_RH.FUNCIONARIO SET ALTERAR_DISTRIBUICAO = 1 WHERE USERNAME = 'KORVA'", "V", "M", nullptr},
        {"pending title", "UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1", "N", "M", nullptr},
    };
    db::TQuery& t = EditaTitulo(80001);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The row is deleted and inserted again, not updated, because the first case removes it
        // and another raises ALTERAR_DISTRIBUICAO. Every case therefore starts from the right
        // given, no right to alter and approval off.
        Sql("DELETE FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = 'KORVA'");
        Sql("INSERT INTO KORVA_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, "
            "ALTERAR_DISTRIBUICAO) VALUES (KORVA_RH.SQ_FUNCIONARIO.NEXTVAL, 'Ricardo', 'KORVA', 1, 0)");
        Sql("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 0");
        // The case's own statement runs after the reset, otherwise the reset would undo it.
        Sql(c.sql);
        // Both values go into the row being edited and are not posted, so the stored title stays
        // as it was.
        t.FieldByName("SITUACAO_APROVACAO").SetValue(Variant(std::string(c.situacao)));
        t.FieldByName("ORIGEM").SetValue(Variant(std::string(c.origem)));
        if (c.mensagem) script_.Message(c.mensagem);
        EXPECT_EQ(Pagina().VerificaPermissaoDistribuicao(0), c.mensagem == nullptr);
        script_.Verify();
    }
}

// The order of the cases matters, since their inserts stay in the database for the cases after
// them. Commitment 3101 is first refused as unknown and then, once its account row exists, for its
// group. The 30-day minimum inserted for 4101 is still in force in the last case, where the
// release for title AB-100 lets the row through: its due date, 28/12, is only 10 days after the
// clock's 18/12.
TEST_F(DistribuicaoTeste, SaveRulesOfTheOtherChart) {
    struct Caso {
        const char* nome;
        const char* sql;
        int empenho;
        int objeto;  // 0: none
        const char* mensagem;  // empty: stored
    } const casos[] = {
        {"commitment and cost object of the user", "", 4101, 10, ""},
        {"another expense commitment", "", 4103, 10, ""},
        {"no cost object", "", 4101, 0, "Empenho não cadastrado ou não permitido para o objeto de custo!"},
        {"cost object of another commitment", "", 4101, 12, "Objeto Custo Inexistente ou não permitido para o usuário!"},
        {"method C skips the user's rights", "UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_C'", 4101, 12,
         "Empenho não cadastrado ou não permitido para o objeto de custo!"},
        {"commitment of no account of the user", "", 3101, 10, "Empenho Inexistente ou não permitido para o usuário!"},
        {"revenue commitment", "INSERT INTO KORVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, "
                               "CODIGO_OBJETO_CUSTO) VALUES (3101, 1, 10)",
         3101, 10, "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
        {"term under the commitment's minimum",
         "INSERT INTO KORVA_FIN.PARAMETROS_EMPENHO (ID_PARAMETRO, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO) "
         "SELECT ID_PARAMETRO, 4101, 30 FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1",
         4101, 10, "O prazo de vencimento deve ser maior que 30 dias!"},
        {"term under the minimum, due date released",
         "INSERT INTO KORVA_FIN.LIBERACAO_VENCIMENTO_PAGAR (ID_LIBERACAO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
         "NUMERO_TITULO, USUARIO_LIBERADO, DATA_VENCIMENTO) VALUES (1, 1, 2, 'AB-100', 'KORVA', "
         "TO_DATE('28/12/2026', 'DD/MM/YYYY'))",
         4101, 10, ""},
    };
    EditaTitulo(80001);
    db::TQuery& c = *Pagina().Q_Custo_Titulo_Pagar;
    // Read before the loop so that the change made by the method C case can be taken back.
    const Variant calculo = Valor("SELECT CALCULO_FATURAMENTO FROM KORVA.CONFIG_KORVA");
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Rows accepted by an earlier case are still in the cache. Dropping them makes the
        // UpdatesPending check below speak of this case alone.
        c.CancelUpdates();
        // Without this the method C setting would reach the later cases. The pair 4101 and 12 is
        // tried under both settings and gets a different message each time, so the setting decides
        // which check answers first.
        banco_.Host().Execute("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = :c", {calculo});
        if (*k.sql) Sql(k.sql);
        // An object of 0 in the table is passed as null, and a refusal is expected exactly when
        // the case has a message.
        EXPECT_EQ(PostaLinha(Variant(k.empenho), k.objeto ? Variant(k.objeto) : Variant::Null(), 10, k.mensagem),
                  *k.mensagem != 0);
        if (!*k.mensagem) {
            EXPECT_TRUE(c.UpdatesPending());
        }
    }
}

// Here the account decides the cost object, so the test also looks at what the cached row holds
// after Post. For 4102 no object is given and 12 is expected; for 4103 object 10 is given and null
// is expected.
TEST_F(DistribuicaoTeste, SaveRulesOfTheUnifiedChart) {
    Sql("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    struct Caso {
        const char* nome;
        int empenho;
        int objeto;
        const char* mensagem;
        int objetoGravado;  // 0: none
    } const casos[] = {
        {"account with two cost objects", 4101, 11, "", 11},
        {"account with two cost objects, none chosen", 4101, 0,
         "Conta Contábil não cadastrada ou não permitida para o objeto de custo!", 0},
        {"account with one cost object fills it", 4102, 0, "", 12},
        {"account without cost centre clears the object", 4103, 10, "", 0},
        {"account of a revenue commitment", 3101, 10,
         "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !", 0},
    };
    EditaTitulo(80001);
    db::TQuery& c = *Pagina().Q_Custo_Titulo_Pagar;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        c.CancelUpdates();
        EXPECT_EQ(PostaLinha(Variant(k.empenho), k.objeto ? Variant(k.objeto) : Variant::Null(), 10, k.mensagem),
                  *k.mensagem != 0);
        // A refused row was cancelled, so there is nothing in the cache to look at.
        if (*k.mensagem) continue;
        // ASSERT ends the test when the row is not found; the checks below would otherwise read
        // whichever row happens to be current.
        ASSERT_TRUE(c.Locate("CODIGO_EMPENHO", Variant(k.empenho)));
        if (k.objetoGravado) EXPECT_EQ(c.FieldByName("CODIGO_OBJETO_CUSTO").AsInteger(), k.objetoGravado);
        else EXPECT_TRUE(c.FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
    }
}

// Three kinds of change are tried on a title linked to an entry note: a new amount passes, while
// another cost object, an added row and a deletion each meet the same refusal.
TEST_F(DistribuicaoTeste, EntryNoteTitleChangesOnlyItsAmounts) {
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_NOTA, DATA_ENTRADA, "
        "VALOR_TOTAL, ORIGEM) VALUES (900, 1, '4455', TO_DATE('05/12/2026', 'DD/MM/YYYY'), 480, 'M')");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET ORIGEM = 'M', SEQUENCIAL_NOTA_ENTRADA = 900 WHERE SEQUENCIAL_TITULO_PAGAR = "
        "80001");
    // The start date 01/12 lies before the note's entry on 05/12, which brings the note under the
    // entry-note costing.
    Sql("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('01/12/2026', 'DD/MM/YYYY')");
    const std::string recusa = "Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada";
    EditaTitulo(80001);
    db::TQuery& c = *Pagina().Q_Custo_Titulo_Pagar;
    ASSERT_TRUE(c.Locate("CODIGO_OBJETO_CUSTO", Variant(11)));
    c.Edit();
    c.FieldByName("VALOR").SetValue(Variant(170.0));
    c.Post();
    EXPECT_TRUE(c.UpdatesPending());
    // The accepted amount is dropped so that the next attempt starts from the stored row and
    // differs from it only in the cost object.
    c.CancelUpdates();

    ASSERT_TRUE(c.Locate("CODIGO_OBJETO_CUSTO", Variant(11)));
    c.Edit();
    c.FieldByName("CODIGO_OBJETO_CUSTO").SetValue(Variant(10));
    script_.Message(recusa);
    EXPECT_THROW(c.Post(), rtl::EAbort);
    // The failed Post leaves the row in edit state; it is cancelled before PostaLinha inserts
    // another.
    c.Cancel();
    EXPECT_TRUE(PostaLinha(Variant(4101), Variant(10), 5, recusa));
    script_.Message(recusa);
    EXPECT_THROW(c.Delete(), rtl::EAbort);
    script_.Verify();
    // This counts the rows in the table, not in the dataset: both demo rows must have outlived the
    // refused deletion.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsInteger(), 2);
}

// The sum may differ from the title by less than a cent: against 1000, 999.999 passes with a gap
// of 0.001, while 999.99 and 1000.01 are refused with a gap of 0.01 on either side.
TEST_F(DistribuicaoTeste, CloseChecksTheDistributionOfASpeciesThatRequiresIt) {
    Sql("UPDATE KORVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE CODIGO_ESPECIE = 'DUP'");
    Sql("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    // The value is changed before EditaTitulo so that the loaded title already carries 1000.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 1000 WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    struct Caso {
        double soma;
        const char* mensagem;
    } const casos[] = {
        {999.999, nullptr},
        {1000, nullptr},
        {1000.01, "O total do rateio custo ( 1.000,01 ) não confere com o \nvalor do título ( 1.000,00 ) !"},
        {999.99, "O total do rateio custo ( 999,99 ) não confere com o \nvalor do título ( 1.000,00 ) !"},
        {990, "O total do rateio custo ( 990,00 ) não confere com o \nvalor do título ( 1.000,00 ) !"},
        {0, "O total do rateio custo ( 0,00 ) não confere"},
    };
    EditaTitulo(80001);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.soma);
        // The cost rows are replaced directly in the table while the title stays open, so the
        // expected results hold only if the check reads the rows afresh on each call.
        Sql("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
        // A sum of 0 inserts no row at all, so the last case covers an empty distribution, whose
        // total must be shown as 0,00 and refused.
        if (c.soma > 0)
            banco_.Host().Execute(
                "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, "
                "CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 80001, 4101, 10, :valor)",
                {Variant(c.soma)});
        if (c.mensagem) {
            script_.Message(c.mensagem);
            EXPECT_THROW(Editor().Verifica_Rateio(), rtl::EAbort);
        } else {
            EXPECT_NO_THROW(Editor().Verifica_Rateio());
        }
        script_.Verify();
    }
}

TEST_F(DistribuicaoTeste, DeletingTheLastRowWarnsOfTheWholeValue) {
    db::TQuery& t = EditaTitulo(80002);
    // The title leaves edit state here; only its cost rows are worked on from now on.
    t.Cancel();
    db::TQuery& c = *Pagina().Q_Custo_Titulo_Pagar;
    EXPECT_FALSE(PostaLinha(Variant(4101), Variant(10), 1000, ""));
    // ApplyUpdates writes the cached row to the table and CommitUpdates then clears the cache.
    // Reopening the page afterwards makes the deletion work on a stored row.
    c.ApplyUpdates();
    c.CommitUpdates();
    Pagina().Abre();
    ASSERT_EQ(c.RecordCount(), 1);
    // The two dialogs are queued in the order they appear: the question, answered yes, and then
    // the warning. With the only row of 1000 gone, the whole 1000 is left to distribute.
    script_.Message("Deseja excluir registro?", ui::mrYes);
    script_.Message("Atenção! Faltam 1000 a serem distribuídos na apuração dos custos!!!");
    Pagina().b_exclui->Click();
    script_.Verify();
    // The test applies no updates after the click, so the button itself must have removed the row
    // from the table.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80002").AsInteger(), 0);
}

TEST_F(DistribuicaoTeste, RowsFromTheEntryNoteAndFromAnApportionmentTable) {
    // the note's costs 60 and 40 over the title's 480: 288 and the rest
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_NOTA, DATA_ENTRADA, "
        "VALOR_TOTAL, ORIGEM) VALUES (900, 1, '4455', TO_DATE('05/12/2026', 'DD/MM/YYYY'), 100, 'M')");
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL, VALOR) VALUES (900, 4101, 60)");
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL, VALOR) VALUES (900, 4102, 40)");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 900 WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    Sql("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    // Gives one text per title, such as 4101:288:A, made of commitment, amount and origin, with a
    // dash for a null origin. LISTAGG over no rows yields null, which is how an empty distribution
    // shows.
    const std::string linhas =
        "SELECT LISTAGG(CODIGO_EMPENHO || ':' || VALOR || ':' || NVL(ORIGEM, '-'), ' ') WITHIN GROUP (ORDER BY "
        "CODIGO_EMPENHO) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001";
    db::TQuery& t = EditaTitulo(80001);
    t.Cancel();
    // before the configured date the note dictates nothing
    Editor().GeraCustoTituloPagar();
    EXPECT_TRUE(Valor(linhas).IsNullOrEmpty());
    Sql("UPDATE KORVA.CONFIG_KORVA SET DATA_SISTEMA_CUSTO_NE = TO_DATE('01/12/2026', 'DD/MM/YYYY')");
    Editor().GeraCustoTituloPagar();
    // The first row is 480 * 60 / 100 = 288 and the second takes what is left, 480 - 288 = 192.
    // Rows taken from the note carry origin A.
    EXPECT_EQ(Valor(linhas).AsString(), "4101:288:A 4102:192:A");
    EXPECT_EQ(Pagina().Q_Custo_Titulo_Pagar->RecordCount(), 2);

    Sql("INSERT INTO KORVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (2807, 'Energia')");
    Sql("INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, PERCENTUAL) VALUES (2801, 2807, 4101, 10, 33.3333)");
    Sql("INSERT INTO KORVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, PERCENTUAL) VALUES (2802, 2807, 4103, 10, 66.6667)");
    // The caption is set by hand along with the code because the question below quotes the table's
    // name from it.
    Pagina().Edit2->SetText("2807");
    Pagina().L_TabelaRateio->SetCaption("Energia");
    script_.Message("Deseja incluir a Distribuição Financeira com base na Tabela Energia?", ui::mrYes);
    Pagina().SpeedButton5->Click();
    script_.Verify();
    // The table's rows replace those of the note and have no origin. The percentages add up to
    // 100: 480 * 33.3333% is 159.99984, stored as 160, and 480 * 66.6667% is 320.00016, stored as
    // 320.
    EXPECT_EQ(Valor(linhas).AsString(), "4101:160:- 4103:320:-");
    EXPECT_EQ(Pagina().Q_Custo_Titulo_Pagar->RecordCount(), 2);
}

TEST_F(DistribuicaoTeste, CostRowEditorLooksTheAccountUp) {
    Sql("UPDATE KORVA.CONFIG_KORVA SET PLANO_CONTAS_UNIFICADO = 1");
    EditaTitulo(80001);
    db::TQuery& c = *Pagina().Q_Custo_Titulo_Pagar;
    // The steps are only registered here; they run while the modal form is open, that is, inside
    // the click on b_adiciona further down.
    script_.Modal("F_Titulo_Pagar_Detalhe_Custo", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Custo&>(d.Form());
        EXPECT_EQ(c.State(), db::dsInsert);
        EXPECT_DOUBLE_EQ(c.FieldByName("VALOR").AsFloat(), 0);  // the demo rows cover the title
        EXPECT_FALSE(f.Panelhistorico->Visible());
        EXPECT_EQ(f.L_Empenho->Caption(), "Conta Contábil");
        // one allowed cost object: filled and locked
        c.FieldByName("CODIGO_EMPENHO").SetValue(Variant(4102));
        f.verifica_conta_contabil(Variant(4102));
        EXPECT_EQ(c.FieldByName("CODIGO_OBJETO_CUSTO").AsInteger(), 12);
        EXPECT_EQ(c.FieldByName("DESCRICAO_OBJETO_CUSTO").AsString(), "(12) Expedição");
        EXPECT_FALSE(f.b_objeto->Enabled());
        // no cost centre: the chosen object is cleared
        c.FieldByName("CODIGO_EMPENHO").SetValue(Variant(4103));
        // Object 12, filled in by the step before, is what this call has to remove.
        f.verifica_conta_contabil(Variant(4103));
        EXPECT_TRUE(c.FieldByName("CODIGO_OBJETO_CUSTO").IsNull());
        // two: free
        f.verifica_conta_contabil(Variant(4101));
        EXPECT_TRUE(f.b_objeto->Enabled());
        c.FieldByName("CODIGO_EMPENHO").Clear();
        script_.Message("Cadastre um empenho válido!");
        d.Click("B_Grava");
        // A refused save must leave the form open, so the same row can be corrected and saved
        // below.
        EXPECT_TRUE(f.Visible());
        // Account 4103 needs no cost object, so the row can be saved with that field still null.
        d.SetText("DBEdit3", "4103");
        d.SetText("DBEdit1", "25");
        d.Click("B_Grava");
    });
    Pagina().b_adiciona->Click();
    script_.Verify();
    // The amount is read from the table: saving in the form has to store the row without the test
    // applying any updates.
    EXPECT_DOUBLE_EQ(
        Valor("SELECT VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001 AND CODIGO_EMPENHO = 4103")
            .AsFloat(),
        25);
}

}  // namespace
