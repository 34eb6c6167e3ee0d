// The payable-title list on the demo database under a fixed clock (18/12/2026):
// the state matrix, searches, the caller's key, the user's titles, the defaults
// and checks of a new title, the emission window, the payee of an approved
// title, the deletion rules and a title created through the editor.
#include "payables/U_Titulo_Pagar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "payables/tests/TelaTituloPagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;

// The helpers share one list form and its query. Estado sets the boxes and searches, Chaves reads
// the result, NovoTitulo starts a record and Grava stores it. A test therefore has to keep track
// of the query's current row and edit state between calls.
class TituloPagarTeste : public testes::TelaTituloPagar {
protected:
    // The user is a parameter so that a derived fixture can run the same helpers under another
    // login.
    explicit TituloPagarTeste(const char* usuario = "KORVA") : TelaTituloPagar(usuario) {}
    std::vector<int> Chaves() {
        std::vector<int> r;
        db::TQuery& q = *Lista().Q_TituloPagar;
        // Walks the whole result and leaves the query at its end. A test that needs a certain row
        // as the current one must call Locate after this, not before.
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger());
        return r;
    }
    bool Tem(int chave) {
        // Reads the list anew on each call, so it reflects the latest search but also moves the
        // current row.
        const std::vector<int> c = Chaves();
        return std::find(c.begin(), c.end(), chave) != c.end();
    }
    void Estado(bool aberto, bool liquidado, bool vencido, bool pagfor = false) {
        TF_Titulo_Pagar& l = Lista();
        // CheckBox4 is cleared first and ticked last because ticking it changes the other boxes:
        // after the PagFor case the open and overdue boxes are on although false was passed for
        // both. Set earlier, its effect would be overwritten by the three lines between.
        l.CheckBox4->SetChecked(false);
        l.CheckBox1->SetChecked(aberto);
        l.CheckBox2->SetChecked(liquidado);
        l.CheckBox3->SetChecked(vencido);
        if (pagfor) l.CheckBox4->SetChecked(true);
        l.B_Pesquisa->Click();
    }
    // A new title posted and applied through the list's query.
    void NovoTitulo(const std::string& numero, double valor) {
        db::TQuery& q = *Lista().Q_TituloPagar;
        // The record is left in insert state. That lets a test change a field, read the defaults
        // or provoke a refusal before Grava posts it.
        q.Insert();
        q.FieldByName("NUMERO_TITULO").SetValue(Variant(numero));
        q.FieldByName("CODIGO_FORNECEDOR").SetValue(Variant(1));
        q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetValue(Variant(std::string("FORNECEDOR")));
        // The due date is three days after the fixed clock, so the new title counts as open and
        // not overdue, and the list's first filter shows it.
        q.FieldByName("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(rtl::EncodeDate(2026, 12, 21));
        q.FieldByName("DATA_VENCIMENTO").SetAsDateTime(rtl::EncodeDate(2026, 12, 21));
        q.FieldByName("VALOR").SetValue(Variant(valor));
    }
    void Grava() {
        db::TQuery& q = *Lista().Q_TituloPagar;
        // The order matters: Post closes the edited record, ApplyUpdates sends the pending changes
        // to the database, and CommitUpdates then clears them from the cache. A refused record
        // already stops at Post.
        q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
    }
};

TEST_F(TituloPagarTeste, StateBoxesChooseTheTitles) {
    // 80001 open due 28/12; 80002 open due 10/12; 80003 liquidated 01/12; 80006 open forecast of company 2
    struct Caso {
        const char* nome;
        // The first four values are the boxes to set, the next four tell whether each sample title
        // must be listed. Today is 18/12, so 80001, due 28/12, is not overdue, while 80002, due
        // 10/12, is. With no box ticked the list is the same as with all three.
        bool a, l, v, pagfor;
        bool t80001, t80002, t80003, t80006;
    } const casos[] = {
        {"first show", true, false, false, false, true, false, false, true},
        {"all three", true, true, true, false, true, true, true, true},
        {"none", false, false, false, false, true, true, true, true},
        {"liquidated and overdue: due before today", false, true, true, false, false, true, true, false},
        {"liquidated", false, true, false, false, false, false, true, false},
        {"open and overdue", false, false, true, false, false, true, false, false},
        {"PagFor: open with an item without return", false, false, false, true, true, true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first case reads the list as it opens, without a search, and ignores the box values
        // of its row. It has to stay first, since the other cases change the boxes of the same
        // form.
        if (std::string(c.nome) == "first show") Lista();
        else Estado(c.a, c.l, c.v, c.pagfor);
        EXPECT_EQ(Tem(80001), c.t80001);
        EXPECT_EQ(Tem(80002), c.t80002);
        EXPECT_EQ(Tem(80003), c.t80003);
        EXPECT_EQ(Tem(80006), c.t80006);
    }
    // The last case passed false for these boxes and ticked PagFor alone, so the ticks on open and
    // overdue were made by the form itself.
    EXPECT_TRUE(Lista().CheckBox1->Checked());
    EXPECT_TRUE(Lista().CheckBox3->Checked());
    EXPECT_FALSE(Lista().CheckBox2->Checked());
    Lista().Q_TituloPagar->First();
    EXPECT_EQ(Lista().Q_TituloPagar->FieldByName("RETORNO").AsInteger(), 1);
    script_.Verify();
}

TEST_F(TituloPagarTeste, ListShowsComputedColumns) {
    // All states are requested because the rows read below include 80003, which is liquidated, and
    // 80002, which is overdue.
    Estado(true, true, true);
    db::TQuery& q = *Lista().Q_TituloPagar;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(80002)));
    EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "Pendente");
    EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE").AsString(), "NF");
    // From the due date 10/12 to 18/12 there are 8 days, so 1000 + 20 + 8 * 1.5 = 1032.
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_ATUALIZADO").AsFloat(), 1032);  // fine 20, 8 days of 1.5
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(80003)));
    EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "Aprovado");
    EXPECT_EQ(q.FieldByName("EXISTE_APROVACAO").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("USUARIO_APROVACAO").AsString(), "KORVA");
    EXPECT_EQ(q.FieldByName("DATA_APROVACAO").AsString(), "20/11/2026 00:00:00");
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(80004)));
    EXPECT_EQ(q.FieldByName("SITUACAO").AsString(), "Vistado");
    EXPECT_EQ(q.FieldByName("DESC_TIPO_DESCONTO").AsString(), "%");
    script_.Verify();
}

TEST_F(TituloPagarTeste, ListShowsEachTitlesApprovalsPaymentsModalitiesAndContracts) {
    // 80001 (open): two sights, the later one shown; two approvals, the one
    // without a date taken as the latest (descending order puts it first);
    // two modalities of its own; an exchange contract
    for (const char* sql :
         {"INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, "
          "USUARIO, DATA) VALUES (99001, 80001, 'V', 'ANA', TO_DATE('10/12/2026 10:00', 'DD/MM/YYYY HH24:MI'))",
          "INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, "
          "USUARIO, DATA) VALUES (99002, 80001, 'V', 'BETO', TO_DATE('12/12/2026 09:30', 'DD/MM/YYYY HH24:MI'))",
          "INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, "
          "USUARIO, DATA) VALUES (99003, 80001, 'A', 'CARLA', NULL)",
          "INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, "
          "USUARIO, DATA) VALUES (99004, 80001, 'A', 'DANI', TO_DATE('14/12/2026', 'DD/MM/YYYY'))",
          "INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
          "DESCRICAO_MODALIDADE) VALUES (99011, 80001, 'PIX')",
          "INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
          "DESCRICAO_MODALIDADE) VALUES (99012, 80001, 'Boleto')",
          "INSERT INTO KORVA_FIN.CONTRATO_CAMBIO (ID_CONTRATO_CAMBIO, SEQUENCIAL_TITULO_PAGAR, NUMERO_CONTRATO) "
          "VALUES (99021, 80001, 'CC-99021')"})
        banco_.Host().Execute(sql);
    // One row per title with the texts and counts the list must show. An empty string means that
    // the column is blank, as for a title without sight or approval. The user and date columns
    // show one entry, while aprovacoes and vistos count them all.
    struct Caso {
        int chave;
        const char *visto, *dataVisto, *aprovacao, *dataAprovacao;
        int aprovacoes, vistos;
        // These columns sum up several rows in one text. 80001 has two modalities and shows
        // "DIVERSAS", while 72022 shows its "DOC/TED". In the same way 8603 shows its document
        // "(DEB) 860200", and 29002, settled in several payments, shows "DIVERSOS".
        const char *banco, *agencia, *conta, *documento, *modalidade;
        int retorno, contratos;
    } const casos[] = {
        {80001, "BETO", "12/12/2026 09:30:00", "CARLA", "", 2, 2, "", "", "", "", "DIVERSAS", 1, 1},
        {80002, "", "", "", "", 0, 0, "", "", "", "", "", 1, 0},
        {80003, "", "", "KORVA", "20/11/2026 00:00:00", 1, 0, "", "", "", "", "", 0, 0},
        {80004, "KORVA", "15/12/2026 00:00:00", "", "", 0, 1, "", "", "", "", "", 0, 0},
        {72022, "", "", "KORVA", "15/12/2026 00:00:00", 1, 0, "", "", "", "", "DOC/TED", 1, 0},
        {8603, "", "", "", "", 0, 0, "237", "3456", "0098765", "(DEB) 860200", "", 0, 0},
        {29002, "", "", "", "", 0, 0, "1", "1234", "56789", "DIVERSOS", "", 0, 0},
    };
    // Compares the current row of the query, so the caller must have positioned it first. The same
    // check serves the different ways of opening the list, which must agree in each column.
    auto confere = [](db::TQuery& q, const Caso& c) {
        EXPECT_EQ(q.FieldByName("USUARIO_VISTO").AsString(), c.visto);
        EXPECT_EQ(q.FieldByName("DATA_VISTO").AsString(), c.dataVisto);
        EXPECT_EQ(q.FieldByName("USUARIO_APROVACAO").AsString(), c.aprovacao);
        EXPECT_EQ(q.FieldByName("DATA_APROVACAO").AsString(), c.dataAprovacao);
        EXPECT_EQ(q.FieldByName("EXISTE_APROVACAO").AsInteger(), c.aprovacoes);
        EXPECT_EQ(q.FieldByName("EXISTE_VISTO").AsInteger(), c.vistos);
        EXPECT_EQ(q.FieldByName("CODIGO_BANCO_PAGAMENTO").AsString(), c.banco);
        EXPECT_EQ(q.FieldByName("CODIGO_AGENCIA_PAGAMENTO").AsString(), c.agencia);
        EXPECT_EQ(q.FieldByName("NUMERO_CONTA_PAGAMENTO").AsString(), c.conta);
        EXPECT_EQ(q.FieldByName("DOCUMENTO_PAGAMENTO").AsString(), c.documento);
        EXPECT_EQ(q.FieldByName("DESCRICAO_MODALIDADE_PAGAMENTO").AsString(), c.modalidade);
        EXPECT_EQ(q.FieldByName("RETORNO").AsInteger(), c.retorno);
        EXPECT_EQ(q.FieldByName("CONTRATO_CAMBIO").AsInteger(), c.contratos);
    };
    // the first show lists the open titles due from today on
    db::TQuery& abertos = *Lista().Q_TituloPagar;
    ASSERT_TRUE(abertos.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(80001)));
    // The index refers to the order of the table above: 0 is 80001, and 6, used further down, is
    // 29002. A row inserted before them shifts these numbers.
    confere(abertos, casos[0]);
    db::TQuery& q = PesquisaTodos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(c.chave)));
        confere(q, c);
    }
    // one title by its key, and a search on the supplier's name, read the same
    Lista().Q_TituloPagar->Close();
    Lista().Q_TituloPagar->ParamByName("CHAVE").SetValue(Variant(29002));
    Lista().Q_TituloPagar->Open();
    ASSERT_EQ(q.RecordCount(), 1);
    confere(q, casos[6]);
    TF_Titulo_Pagar& l = Lista();
    l.ComboBox1->SetItemIndex(4);  // Favorecido
    // The handler is called directly because the index was set by code rather than chosen by a
    // user. The operator is picked afterwards, since the operators on offer depend on the field.
    l.ComboBox1Change(nullptr);
    l.ComboBox2->SetItemIndex(0);  // Contendo
    l.RadioIdentico->SetChecked(true);
    l.Word_Search->SetText("Batista");  // "João Batista Ferreira", the supplier of 29002
    l.B_Pesquisa->Click();
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(29002)));
    confere(q, casos[6]);
    script_.Verify();
}

TEST_F(TituloPagarTeste, SearchFieldsOperatorsAndTheCallersKey) {
    TF_Titulo_Pagar& l = Lista();
    l.ComboBox1->SetItemIndex(0);
    l.ComboBox2->SetItemIndex(0);  // Contendo
    l.Word_Search->SetText("ab");
    l.B_Pesquisa->Click();
    // "Contendo" puts a percent sign on both sides and the typed text is raised to capitals: "ab"
    // becomes "%AB%". Of the listed titles 80001 alone matches.
    EXPECT_EQ(l.Q_TituloPagar->ParamByName("NUMERO_TITULO").Value().AsString(), "%AB%");
    EXPECT_EQ(Chaves(), std::vector<int>{80001});

    // "<" on the value stays when another company is chosen
    l.ComboBox1->SetItemIndex(9);
    l.ComboBox1Change(l.ComboBox1);
    // Field 9 is the value, which offers six comparison operators. Index 1 below is "<" in this
    // list, so the field must be changed before the operator is set.
    EXPECT_EQ(l.ComboBox2->Items().Count(), 6);
    l.ComboBox2->SetItemIndex(1);  // <
    l.Word_Search->SetText("500");
    Estado(true, true, true);
    EXPECT_TRUE(Tem(80001));
    EXPECT_FALSE(Tem(80002));
    // As with the field, the close-up handler is called by hand after the key is set. It must
    // refresh the list without dropping the criterion on the value, which the SQL text and the
    // rows below confirm.
    l.Combo_Empresa->SetKeyValue(Variant(2));
    l.Combo_EmpresaCloseUp(l.Combo_Empresa);
    EXPECT_NE(l.Q_TituloPagar->SQL().Text().find("T.VALOR < :VALOR"), std::string::npos);
    EXPECT_TRUE(Tem(80006));
    // Among the keys from 80000 on, 80006 alone may remain. The lower keys are other demo titles
    // that may also meet the criterion.
    for (int chave : Chaves()) EXPECT_TRUE(chave == 80006 || chave < 80000) << chave;
    EXPECT_FALSE(Tem(80003));  // company 2, but not under 500

    // an empty content applies no field criterion
    l.Word_Search->SetText("");
    l.Combo_Empresa->SetKeyValue(Variant(0));
    // With the content empty, 80002 is back although the "<" operator is still chosen: the search
    // before had left it out because its 1000 is not under 500.
    Estado(true, true, true);
    EXPECT_TRUE(Tem(80002));

    // a caller's key lists that title, liquidated or not
    l.Q_TituloPagar->Close();
    l.Q_TituloPagar->ParamByName("CHAVE").SetValue(Variant(80003));
    // The state parameters ask for open titles, which would leave out 80003 since it is
    // liquidated. It is listed all the same, so the key takes precedence over the state.
    for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"}) l.Q_TituloPagar->ParamByName(p).SetValue(Variant(std::string("N")));
    l.Q_TituloPagar->ParamByName("ABERTO").SetValue(Variant(std::string("S")));
    l.Q_TituloPagar->Open();
    EXPECT_EQ(Chaves(), std::vector<int>{80003});
    script_.Verify();
}

class TituloPagarMariaTeste : public TituloPagarTeste {
protected:
    // The login is all that differs from the parent fixture, so a different result comes from the
    // user's rights.
    TituloPagarMariaTeste() : TituloPagarTeste("MARIA") {}
};

TEST_F(TituloPagarMariaTeste, MariaSeesOnlyHerOwnTitles) {
    // With no box ticked the list is not narrowed by state, as the state matrix shows. What is
    // left out here is left out because of the user.
    Estado(false, false, false);
    EXPECT_EQ(Chaves(), std::vector<int>{80005});
    script_.Verify();
}

TEST_F(TituloPagarTeste, NewTitleTakesTheGrantedSpecies) {
    struct Caso {
        const char* nome;
        // The species the user may use, as keys: 1 is DUP, 2 is TIT and 9 the XYZ inserted below.
        // DUP is preferred when granted, TIT comes next, and without both the default is another
        // granted one.
        std::vector<int> especies;  // granted to KORVA
        const char* codigo;         // nullptr: store refused
    } const casos[] = {
        {"DUP and TIT", {1, 2}, "DUP"},
        {"only TIT", {2}, "TIT"},
        {"only XYZ", {9}, "XYZ"},
        {"none", {}, nullptr},
    };
    Sql("INSERT INTO KORVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (9, 'XYZ', 'Outra')");
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The grants are replaced before NovoTitulo is called because the species is already
        // filled in when the record is inserted; changing them later would not affect it.
        Sql("DELETE FROM KORVA_FIN.ESPECIE_TITULO_USUARIO WHERE USUARIO = 'KORVA'");
        for (int e : c.especies)
            Sql("INSERT INTO KORVA_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (" + std::to_string(e) +
                ", 'KORVA')");
        NovoTitulo("ESP-" + std::to_string(++n), 10);
        db::TQuery& q = *Lista().Q_TituloPagar;
        if (c.codigo) {
            EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE").AsString(), c.codigo);
            Grava();
        } else {
            EXPECT_TRUE(q.FieldByName("CODIGO_ESPECIE").IsNull());
            script_.Message("Espécie de título não permitida para o usuário! Por favor, verifique!");
            // The refusal shows its message and then raises EAbort, so the title is not stored.
            // Cancel drops the unfinished record, which would otherwise stay in the query at the
            // end of the loop.
            EXPECT_THROW(q.Post(), rtl::EAbort);
            q.Cancel();
        }
    }
    // Three of the four titles were stored; the one without a granted species left no row behind.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'ESP-%'").AsInteger(), 3);
    script_.Verify();
}

TEST_F(TituloPagarTeste, NewTitleDefaultsAndStoredColumns) {
    NovoTitulo("NF-9001", 1520.30);
    db::TQuery& q = *Lista().Q_TituloPagar;
    q.FieldByName("ABATIMENTO").SetValue(Variant(50));  // no value occurrence: stored 0
    // The key is known before the record is posted, so it can be kept here to find the stored row
    // later.
    const int chave = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger();
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), 1);  // "<Todas>": the session's company
    EXPECT_EQ(q.FieldByName("DATA_EMISSAO").AsDateTime(), rtl::EncodeDate(2026, 12, 18));
    Grava();
    // The checks below read the table itself rather than the list's query, so they see the values
    // that were stored and not those held by the record on screen.
    const std::string onde = " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + std::to_string(chave);
    EXPECT_EQ(Valor("SELECT ORIGEM" + onde).AsString(), "D");
    EXPECT_EQ(Valor("SELECT SITUACAO_APROVACAO" + onde).AsString(), "N");
    EXPECT_EQ(Valor("SELECT MODALIDADE_PAGAMENTO" + onde).AsString(), "00");
    // No bank number was entered; the column receives a dot instead of staying empty.
    EXPECT_EQ(Valor("SELECT NUMERO_TITULO_BANCO" + onde).AsString(), ".");
    EXPECT_EQ(Valor("SELECT ABATIMENTO" + onde).AsFloat(), 0);
    EXPECT_EQ(Valor("SELECT USUARIO_CRIACAO" + onde).AsString(), "KORVA");
    EXPECT_EQ(Valor("SELECT SEQUENCIAL_ESPECIE_TITULO" + onde).AsInteger(), 1);
    script_.Verify();
}

TEST_F(TituloPagarTeste, EmissionWindowOfANewTitle) {
    // With 5 days and today 18/12 the window runs from 13/12 to 18/12, both ends included: five
    // days ago passes, six days ago and tomorrow do not.
    Sql("UPDATE KORVA_FIS.PARAMETRO_CONTABIL SET VALOR_N = 5 WHERE NOME = 'p$dias_emissao_titulo_avulso'");
    struct Caso {
        const char* nome;
        int dias;  // emission = today + dias
        bool aceito;
    } const casos[] = {{"today", 0, true}, {"five days ago", -5, true}, {"six days ago", -6, false}, {"tomorrow", 1, false}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        NovoTitulo("JAN-" + std::to_string(++n), 10);
        db::TQuery& q = *Lista().Q_TituloPagar;
        // Adding a whole number to a date moves it by that many days, so -6 gives 12/12, one day
        // before the window opens.
        q.FieldByName("DATA_EMISSAO").SetAsDateTime(rtl::EncodeDate(2026, 12, 18) + c.dias);
        if (c.aceito) {
            Grava();
            EXPECT_FALSE(Lista().F_Titulo_Pagar_Detalhe->DBDateEdit1->Enabled());
        } else {
            script_.Message("Data de Emissão não permitida!\n Informe uma data entre 13/12/2026 e 18/12/2026");
            EXPECT_THROW(q.Post(), rtl::EAbort);
            // The refused record is still being inserted; it is cancelled so that the next case
            // starts from a new one.
            q.Cancel();
        }
    }
    script_.Verify();
}

TEST_F(TituloPagarTeste, PayeeOfAnApprovedTitle) {
    // 70001: a remittance title of origin "D", approved
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FAVORECIDO = 7 WHERE SEQUENCIAL_TITULO_PAGAR = 70001");
    Estado(true, true, true);
    db::TQuery& q = *Lista().Q_TituloPagar;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(70001)));
    q.Edit();
    q.FieldByName("CODIGO_FAVORECIDO").SetValue(Variant(9));
    script_.Message("Atenção! O Favorecido não pode ser alterado com o Título Aprovado");
    // Changing payee 7 to 9 is refused since the title is approved. Cancel then restores the
    // record before the second half of the test.
    EXPECT_THROW(q.Post(), rtl::EAbort);
    q.Cancel();
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FAVORECIDO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 70001");
    Estado(true, true, true);
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(70001)));
    q.Edit();
    // Going from null to 0 is accepted on the same approved title, so these two values count as
    // the same absence of a payee. The 0 is then stored as such.
    q.FieldByName("CODIGO_FAVORECIDO").SetValue(Variant(0));
    Grava();
    EXPECT_EQ(Valor("SELECT CODIGO_FAVORECIDO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 70001").AsInteger(), 0);
    script_.Verify();
}

// Each title breaks a different rule: 80002 by its origin, 80001 by an approval, 80004 by a sight
// and 80006 by having been refused. The null message of 80001 stands for the approval text given
// further down.
TEST_F(TituloPagarTeste, DeletionRulesRefuseInOrder) {
    struct Caso {
        int chave;
        const char* mensagem;
    } const casos[] = {
        {80002, "Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e Conversão por suas respectivas Telas!"},
        {80001, nullptr},
        {80004, "Atenção! Não é permitido excluir um título já vistado!"},
        {80006, "Atenção! Não é permitido excluir um título reprovado!"},
    };
    // Title 80001 needs this approval to fall under the approval rule. It goes in before the
    // search so that the list reads it along with the title.
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO) "
        "VALUES (99001, 80001, 'A', 'KORVA')");
    Estado(true, true, true);
    db::TQuery& q = *Lista().Q_TituloPagar;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(c.chave)));
        script_.Message(c.mensagem ? c.mensagem : "Atenção! Não é permitido excluir um título já aprovado!");
        // EAbort stops the deletion after the message. The rows stay in the list, so the following
        // cases can still be located in the same result.
        EXPECT_THROW(q.Delete(), rtl::EAbort);
    }
    script_.Verify();
}

TEST_F(TituloPagarTeste, TitleNumberIsNormalised) {
    // Accents are dropped from vowels but the cedilla stays: "Açúcar" becomes "Açucar". The
    // ordinal signs º and ª turn into dots, so "Nº 10ª" gives "N. 10.". The degree sign in "10°"
    // is a different character and is kept, as is the slash.
    struct Caso {
        const char* digitado;
        const char* gravado;
    } const casos[] = {{"São José/12", "Sao Jose/12"}, {"Nº 10ª", "N. 10."}, {"Açúcar", "Açucar"}, {"10°", "10°"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(NormalizaNumeroTitulo(c.digitado), c.gravado);
    }
}

TEST_F(TituloPagarTeste, ScriptCreatesATitleThroughTheEditor) {
    TF_Titulo_Pagar& l = Lista();
    // The editor's script is registered before the click on B_Novo, because the editor opens
    // during that click and the click does not return until it is closed.
    script_.Modal("F_Titulo_Pagar_Detalhe", [](ui::TFormDriver& d) {
        d.SetText("DBEdit1", "NF-9001");
        d.SetText("DBEdit2", "1");
        d.SetText("DBDateEdit2", "21/12/2026");
        d.SetText("DBDateEdit3", "21/12/2026");
        // The value is typed with a decimal comma, as a user would, and must be stored as 1520.30.
        d.SetText("DBEdit7", "1520,30");
        d.Click("B_Grava");
    });
    ui::TFormDriver(l).Click("B_Novo");
    script_.Verify();
    // The new title's key is not known here, so the row is found by the number typed in the
    // editor.
    const std::string onde = " FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-9001'";
    EXPECT_EQ(Valor("SELECT ORIGEM" + onde).AsString(), "D");
    EXPECT_EQ(Valor("SELECT VALOR" + onde).AsFloat(), 1520.30);
    EXPECT_EQ(Valor("SELECT CODIGO_FORNECEDOR" + onde).AsInteger(), 1);
    // The search uses the state the list opened with, open titles due from today on. The due date
    // 21/12 falls within it, so the new title must appear.
    l.B_Pesquisa->Click();
    ASSERT_TRUE(l.Q_TituloPagar->Locate("NUMERO_TITULO", Variant(std::string("NF-9001"))));
    EXPECT_EQ(l.Q_TituloPagar->FieldByName("SITUACAO").AsString(), "Pendente");
}

}  // namespace

namespace {

TEST_F(TituloPagarTeste, CalculationMethodsAndReceiptLayoutAreTexts) {
    // The four settings are stored as names and must come back unchanged, so a column that
    // accepted just a number or a shorter text would fail. LAYOUT_B is one of the values by which
    // the receipt button picks its layout.
    Sql("UPDATE KORVA.CONFIG_KORVA SET CALCULO_FATURAMENTO = 'METODO_C', CALCULO_MORA = 'METODO_C', "
        "CALCULO_MULTA = 'METODO_C', IMPRIME_RECIBO_PAGAR = 'LAYOUT_B'");
    for (const char* c : {"CALCULO_FATURAMENTO", "CALCULO_MORA", "CALCULO_MULTA"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Valor(std::string("SELECT ") + c + " FROM KORVA.CONFIG_KORVA").AsString(), "METODO_C");
    }
    EXPECT_EQ(Valor("SELECT IMPRIME_RECIBO_PAGAR FROM KORVA.CONFIG_KORVA").AsString(), "LAYOUT_B");
}

}  // namespace
