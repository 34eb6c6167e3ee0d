// The occurrence history of a payable title on the demo database (18/12/2026):
// the entry form, the title changes of title-changing types and the rules
// that refuse a deletion.
#include <gtest/gtest.h>

#include <string>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/U_Titulo_Pagar_Ocorrencia.h"
#include "payables/tests/TelaTituloPagar.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// The helpers reach the history in two ways: Adiciona goes through the entry form, so the title
// changes with it, while Historico writes the row straight into the table and leaves the title
// alone. A test puts the title in edit state and calls AbreOcorrencias before it adds, selects or
// deletes an occurrence.
class OcorrenciasTeste : public testes::TelaTituloPagar {
protected:
    TF_Titulo_Pagar_Detalhe& Editor() {
        TF_Titulo_Pagar_Detalhe& e = *Lista().F_Titulo_Pagar_Detalhe;
        // Set again on every call, so the editor works on the list's query whichever helper is
        // used first. The list keeps ownership; the editor only gets the raw pointer.
        e.MainTable = Lista().Q_TituloPagar.get();
        return e;
    }
    // The employee row of the session user with the delete right given.
    void PermiteExcluir(int permite) {
        // Deleting first lets the helper be called again and again with the same fixed id, whether
        // or not a row is there.
        Sql("DELETE FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = 'KORVA'");
        Sql("INSERT INTO KORVA_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_OCORRENCIA) "
            "VALUES (29001, 'Operador', 'KORVA', :1)",
            {Variant(permite)});
    }
    // Adds an occurrence of the type through the entry form; Complemento empty keeps the form's.
    void Adiciona(int tipo, const std::string& complemento) {
        script_.Modal("F_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::TFormDriver& d) {
            auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(d.Form());
            f.MainTable->FieldByName("ID_OCORRENCIA_PAGAR").SetValue(Variant(tipo));
            // The exit handler is called by hand and gives the complement its starting value, so a
            // complement typed before it could be overwritten.
            f.DBEdit1Exit(f.DBEdit1);
            if (!complemento.empty()) d.SetText("RaruzoMaskEdit1", complemento);
            d.Click("B_Grava");
        });
        Editor().b_add_ocorrenciaClick(nullptr);
        script_.Verify();
    }
    // The history row of the type made current.
    void Seleciona(int tipo) {
        // ASSERT_TRUE returns without a value, which is why this helper has to stay void.
        ASSERT_TRUE(Editor().Q_HistoricoOcorrencia->Locate("ID_OCORRENCIA_PAGAR", Variant(tipo)));
    }
    // Reads the stored title, not the open dataset. A null column comes back as an empty text, so
    // values taken before and after a change can be compared even when the column is empty.
    std::string Titulo(const char* coluna) {
        const Variant v = Valor(std::string("SELECT ") + coluna +
                                " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
        return v.IsNull() ? std::string() : v.AsString();
    }
    // A stored history row of title 80001.
    void Historico(int id, int tipo, const std::string& extra_colunas = "", const std::string& extra_valores = "") {
        // Both extra texts begin with a comma and must name as many columns as values, for example
        // ", ORIGEM" with ", 'A'".
        Sql("INSERT INTO KORVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, "
            "SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO, DATA_CRIACAO" + extra_colunas +
            ") VALUES (" + std::to_string(id) + ", " + std::to_string(tipo) +
            ", 80001, SYSDATE, 'KORVA', 'x', SYSDATE" + extra_valores + ")");
    }
};

TEST_F(OcorrenciasTeste, TitleChangingOccurrencesChangeTheTitleAndLeaveLastInFirstOut) {
    PermiteExcluir(1);
    // Kept so that the deletion of the 2903 occurrence can be checked against the bank number the
    // title had before.
    const std::string banco = Titulo("NUMERO_TITULO_BANCO");
    db::TQuery& t = EditaTitulo(80001);
    Editor().AbreOcorrencias();
    // type "C" changing "U": the complement starts as the title number
    script_.Modal("F_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(d.Form());
        f.MainTable->FieldByName("ID_OCORRENCIA_PAGAR").SetValue(Variant(2902));
        f.DBEdit1Exit(f.DBEdit1);
        EXPECT_EQ(f.RaruzoMaskEdit1->Text(), "AB-100");
        EXPECT_EQ(f.MainTable->FieldByName("COMPLEMENTO").AsString(), "AB-100");
        EXPECT_EQ(f.MainTable->FieldByName("DESCRICAO_OCORRENCIA").AsString(), "ALTERACAO NUMERO TITULO");
        EXPECT_EQ(f.MainTable->FieldByName("USUARIO").AsString(), "KORVA");
        d.SetText("RaruzoMaskEdit1", "AB-200");
        d.Click("B_Grava");
    });
    Editor().b_add_ocorrenciaClick(nullptr);
    script_.Verify();
    // The new number has to show in the table and in the open query alike, and the title must
    // still be in edit state afterwards.
    EXPECT_EQ(Titulo("NUMERO_TITULO"), "AB-200");
    EXPECT_EQ(t.FieldByName("NUMERO_TITULO").AsString(), "AB-200");
    EXPECT_EQ(t.State(), db::dsEdit);
    Adiciona(2903, "BCO-9");
    EXPECT_EQ(Titulo("NUMERO_TITULO_BANCO"), "BCO-9");
    EXPECT_EQ(Editor().Q_HistoricoOcorrencia->RecordCount(), 2);

    // the older one waits for the newer (the rules run after the question, before anything is removed)
    Seleciona(2902);
    script_.Message("Deseja excluir registro?", ui::mrYes);
    script_.Message("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo");
    EXPECT_THROW(Editor().b_del_ocorrenciaClick(nullptr), rtl::EAbort);
    script_.Verify();
    EXPECT_EQ(Titulo("NUMERO_TITULO"), "AB-200");

    Seleciona(2903);
    script_.Message("Deseja excluir registro?", ui::mrYes);
    Editor().b_del_ocorrenciaClick(nullptr);
    script_.Verify();
    // Removing the newest occurrence puts back the value it replaced. That makes 2902 the newest,
    // so it can go next and return the number from AB-200 to AB-100.
    EXPECT_EQ(Titulo("NUMERO_TITULO_BANCO"), banco);
    Seleciona(2902);
    script_.Message("Deseja excluir registro?", ui::mrYes);
    Editor().b_del_ocorrenciaClick(nullptr);
    script_.Verify();
    EXPECT_EQ(Titulo("NUMERO_TITULO"), "AB-100");
    EXPECT_EQ(t.FieldByName("NUMERO_TITULO").AsString(), "AB-100");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsInteger(), 0);
}

// Four of the cases are refused before the user is asked anything; the fixed-day rule answers only
// after the question. In each case the exception is expected and the history row must still be
// there.
TEST_F(OcorrenciasTeste, DeletionRefusals) {
    struct Caso {
        const char* nome;
        int permite;  // -1: no employee row
        int tipo;
        const char* colunas;
        const char* valores;
        const char* mensagem;
        bool pergunta = false;  // refused by the delete rules, after the question
    } const casos[] = {
        {"no employee row", -1, 2907, "", "", "Usuário não possui permissão para excluir a Ocorrência !"},
        {"right 0", 0, 2907, "", "", "Usuário não possui permissão para excluir a Ocorrência !"},
        {"type not allowed", 1, 2908, "", "", "não tem permissão na Ocorrência à pagar.  Por favor, verifique!"},
        {"fixed-day rule", 1, 2907, ", SEQUENCIAL_NOTA_ENTRADA, ORIGEM, OBSERVACAO", ", 1, 'A', '(CVF) dia 10'",
         "Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo.",
         true},
        {"logistics", 1, 2907, "", "", "Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (12)."},
    };
    int id = 29100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.permite < 0) Sql("DELETE FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = 'KORVA'");
        else PermiteExcluir(c.permite);
        // With the old history gone, the row inserted below is the only one of the title, so it is
        // the current row once the history opens and needs no Seleciona.
        Sql("DELETE FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
        Sql("DELETE FROM KORVA_FIN.OCORRENCIA_LOGISTICA");
        // The id is raised before use, so the first case stores 29101 and the fifth 29105.
        Historico(++id, c.tipo, c.colunas, c.valores);
        // This link needs the id just given to the history row, so it can't be written in the
        // table of cases. The 12 stored here is the number the refusal quotes.
        if (std::string(c.nome) == "logistics")
            Sql("INSERT INTO KORVA_FIN.OCORRENCIA_LOGISTICA (ID_OCORRENCIA_LOGISTICA, ID_HISTORICO_OCORRENCIA) "
                "VALUES (12, " + std::to_string(id) + ")");
        EditaTitulo(80001);
        Editor().AbreOcorrencias();
        if (c.pergunta) script_.Message("Deseja excluir registro?", ui::mrYes);
        script_.Message(c.mensagem);
        EXPECT_THROW(Editor().b_del_ocorrenciaClick(nullptr), rtl::EAbort);
        script_.Verify();
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsInteger(), 1);
        // Leaves edit state so that the next case can select and edit the title again from the
        // start.
        Lista().Q_TituloPagar->Cancel();
    }
    // a type that changes nothing goes any time
    PermiteExcluir(1);
    Sql("DELETE FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    // Stored directly, so the 2902 row exists without the title number having been changed.
    Historico(29200, 2902);
    Historico(29201, 2907);
    EditaTitulo(80001);
    Editor().AbreOcorrencias();
    // Two rows are open now, so the one to delete has to be made current.
    Seleciona(2907);
    script_.Message("Deseja excluir registro?", ui::mrYes);
    Editor().b_del_ocorrenciaClick(nullptr);
    script_.Verify();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = 29201").AsInteger(), 0);
}

// A single opening of the form goes through three types in turn: 2908 is refused on leaving the
// code, 2901 on saving, and 2907 is finally stored. The form has to survive both refusals and
// adjust its complement field to each type.
TEST_F(OcorrenciasTeste, EntryFormComplementAndPermission) {
    EditaTitulo(80001);
    Editor().AbreOcorrencias();
    script_.Modal("F_Titulo_Pagar_Detalhe_Ocorrencia", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(d.Form());
        db::TDataSet& o = *f.MainTable;
        EXPECT_FALSE(f.DBDateEdit1->Enabled());
        // DateOf cuts off the time, so only the day is compared with the fixed clock.
        EXPECT_EQ(rtl::DateOf(o.FieldByName("DATA").AsDateTime()), rtl::EncodeDate(2026, 12, 18));
        // a type the user may not use, typed: refused on leaving the code
        o.FieldByName("ID_OCORRENCIA_PAGAR").SetValue(Variant(2908));
        script_.Message("Operação não permitida! Usuário: \"KORVA\", não tem permissão na oocorrencia a pagar: "
                        "\"SUSPENSAO PAGAMENTO\".  Por favor, verifique!");
        // The handler is called directly, so its exception reaches the test here.
        EXPECT_THROW(f.DBEdit1Exit(f.DBEdit1), rtl::EAbort);
        // a date complement gets its mask; saved without a complement it is refused
        o.FieldByName("ID_OCORRENCIA_PAGAR").SetValue(Variant(2901));
        f.DBEdit1Exit(f.DBEdit1);
        EXPECT_EQ(f.RaruzoMaskEdit1->EditMask(), "!99/99/0000;0;");
        EXPECT_TRUE(f.RaruzoMaskEdit1->Enabled());
        script_.Message("Por Favor informe o Complemento!");
        d.Click("B_Grava");
        EXPECT_TRUE(f.Visible());
        // a type without complement stores "."
        o.FieldByName("ID_OCORRENCIA_PAGAR").SetValue(Variant(2907));
        f.DBEdit1Exit(f.DBEdit1);
        EXPECT_FALSE(f.RaruzoMaskEdit1->Enabled());
        d.Click("B_Grava");
    });
    Editor().b_add_ocorrenciaClick(nullptr);
    script_.Verify();
    // Nothing was typed for 2907, yet the stored complement must be the dot and not null.
    EXPECT_EQ(Valor("SELECT COMPLEMENTO FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 80001 "
                    "AND ID_OCORRENCIA_PAGAR = 2907").AsString(),
              ".");
}

TEST_F(OcorrenciasTeste, ObservationViewerOnlyInTheFifthColumn) {
    EditaTitulo(80002);
    TF_Titulo_Pagar_Detalhe& e = Editor();
    e.AbreOcorrencias();
    // Without a history row the clicks below would prove nothing, so the test stops here if the
    // demo title has none.
    ASSERT_FALSE(e.Q_HistoricoOcorrencia->IsEmpty());
    // Columns count from 0, so this is the second column and Columns(4) below is the fifth. No
    // form has been scripted yet, so none may open.
    e.DBGrid4CellClick(e.DBGrid4->Columns(1));  // nothing
    script_.Modal("F_Titulo_Pagar_Ocorrencia", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Ocorrencia&>(d.Form());
        EXPECT_EQ(f.mObservacao->Text(), "Fornecedor pediu a prorrogação do vencimento para o fim do mês.");
        d.Close();
    });
    e.DBGrid4CellClick(e.DBGrid4->Columns(4));
    script_.Verify();
    // a row without observation opens nothing
    e.Q_HistoricoOcorrencia->FieldByName("OBSERVACAO_MOSTRAR").SetValue(Variant(""));
    e.DBGrid4CellClick(e.DBGrid4->Columns(4));
    script_.Verify();
}

}  // namespace
