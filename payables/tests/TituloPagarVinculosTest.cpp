// The payable-title editor's own save, payee, links, printed settlement
// history, grid colours and side pages on the demo database (18/12/2026).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "payables/tests/TelaTituloPagar.h"
#include "platform/print/Report.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// The tests share one pattern: EditaTitulo opens a title in edit state, the editor's own handlers
// run on that row, and the test cancels the edit at its end. Handlers are called directly with a
// null sender, so no click or focus change has to be simulated.
class VinculosTeste : public testes::TelaTituloPagar {
protected:
    TF_Titulo_Pagar_Detalhe& Editor() {
        TF_Titulo_Pagar_Detalhe& e = *Lista().F_Titulo_Pagar_Detalhe;
        // The editor has no row of its own: it works on the list's query, the same one EditaTitulo
        // puts in edit state. MainTable gets a bare pointer, so it is good only as long as the
        // list keeps that query. Setting it on each call lets a test take the editor before it
        // opens a title.
        e.MainTable = Lista().Q_TituloPagar.get();
        return e;
    }
    // Two enrolments of the academic register: 2026001 in a course of company 1, 2026002 of company 2.
    void RegistroAcademico() {
        // Parents go in before the rows that name them: course, series, person, enrolment.
        Sql("INSERT INTO KORVA_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'Zootecnia')");
        Sql("INSERT INTO KORVA_ACAD.CURSO (ID_CURSO, CODIGO_EMPRESA, DESCRICAO) VALUES (2, 2, 'Agronomia')");
        Sql("INSERT INTO KORVA_ACAD.SERIE (ID_SERIE, ID_CURSO, DESCRICAO) VALUES (1, 1, '1º ano')");
        Sql("INSERT INTO KORVA_ACAD.SERIE (ID_SERIE, ID_CURSO, DESCRICAO) VALUES (2, 2, '1º ano')");
        Sql("INSERT INTO KORVA_ACAD.PESSOA (ID_PESSOA, CODIGO, NOME) VALUES (1, 501, 'Ana Souza')");
        Sql("INSERT INTO KORVA_ACAD.PESSOA (ID_PESSOA, CODIGO, NOME) VALUES (2, 502, 'Bruno Lima')");
        // An enrolment carries no company itself. It is reached through the series and the course:
        // 2026001 has series 1, series 1 belongs to course 1, and course 1 to company 1. 2026002
        // leads to company 2 in the same way.
        Sql("INSERT INTO KORVA_ACAD.MATRICULA (NUMERO_MATRICULA, ID_PESSOA, ID_SERIE, ANO, SITUACAO) VALUES (2026001, 1, 1, 2026, 'Ativa')");
        Sql("INSERT INTO KORVA_ACAD.MATRICULA (NUMERO_MATRICULA, ID_PESSOA, ID_SERIE, ANO, SITUACAO) VALUES (2026002, 2, 2, 2026, 'Ativa')");
    }
    // Null reads as an empty string, so the result cannot tell the two apart. Where a test must
    // prove that a column was cleared, it asks IsNull instead.
    std::string Texto(db::TQuery& q, const char* campo) {
        const db::TField& f = q.FieldByName(campo);
        return f.IsNull() ? std::string() : f.AsString();
    }
};

TEST_F(VinculosTeste, SaveRequiresTheNumberAndTheSpecies) {
    struct Caso {
        const char* campo;
        const char* mensagem;
    } const casos[] = {
        {"NUMERO_TITULO", "Numero do Titulo Precisa Ser Preenchido !"},
        {"CODIGO_ESPECIE", "Espécie de Título não permitida para o usuário! Por favor, verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        db::TQuery& q = EditaTitulo(80001);
        // One field is cleared per round on a freshly opened title, so the message can come only
        // from the check on that field.
        q.FieldByName(c.campo).Clear();
        // The expected message is scripted before the click because it comes up during the call.
        // Verify then confirms that it did.
        script_.Message(c.mensagem);
        EXPECT_THROW(Editor().B_GravaClick(nullptr), rtl::EAbort);
        script_.Verify();
        // refused: the row stays in edit state and nothing was stored
        EXPECT_EQ(q.State(), db::dsEdit);
        // The table is read with its own SELECT, because the query in edit state still holds the
        // changed row and would not show what is stored.
        EXPECT_EQ(Valor("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsString(),
                  "AB-100");
        // Ends the refused edit, so the next round opens the title from its stored values and not
        // with this round's cleared field.
        q.Cancel();
    }
}

TEST_F(VinculosTeste, GravarStoresAndLeavesTheRowInEditState) {
    db::TQuery& q = EditaTitulo(80001);
    q.FieldByName("OBSERVACAO").SetValue(Variant(std::string("devolução de caixas")));
    // Gravar has to do two things at once: send the change to the table, so no update stays
    // pending, and keep the row open so the user can go on editing. The SELECT below proves the
    // first and the dsEdit state the second.
    Editor().Gravar();
    EXPECT_EQ(q.State(), db::dsEdit);
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Valor("SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsString(),
              "devolução de caixas");
    q.Cancel();
}

TEST_F(VinculosTeste, PayeeComesFromTheSuppliersAccounts) {
    // One edit runs through the whole test, and its steps build on one another: the account found
    // for code 2 fills the columns that the refusal of code 3 must then empty. Moving a step
    // changes what the next one starts from.
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // A marker no account would supply. If it is still there after the exit with code 0, the
    // handler left the payee columns untouched.
    q.FieldByName("RAZAO_FAVORECIDO").SetValue(Variant(std::string("antes")));

    // code 0 leaves the payee columns alone
    q.FieldByName("CODIGO_FAVORECIDO").SetValue(Variant(0));
    f.edtFavorecidoExit(nullptr);
    EXPECT_EQ(Texto(q, "RAZAO_FAVORECIDO"), "antes");

    // the supplier's own Caixa account names itself as payee
    q.FieldByName("CODIGO_FAVORECIDO").SetValue(Variant(2));
    f.edtFavorecidoExit(nullptr);
    EXPECT_EQ(Texto(q, "RAZAO_FAVORECIDO"), "Embalagens Cerrado Indústria e Comércio Ltda");
    EXPECT_EQ(Texto(q, "CGC_FAVORECIDO"), "23456789000195");
    // Just the bank number and the dash are compared; the text after them is left open.
    EXPECT_EQ(Texto(q, "BANCO_FAV").substr(0, 4), "104-");
    EXPECT_EQ(Texto(q, "CODIGO_AGENCIA_FAV"), "0435-0");
    EXPECT_EQ(Texto(q, "CONTA_CORRENTE_FAV"), "778899-1");
    // Bank and account are kept twice: as display text, such as 778899-1, and split for use as
    // data, here bank 104 as a number and the check digit 1 in a column of its own.
    EXPECT_EQ(q.FieldByName("CODIGO_BANCO_FAVORECIDO_CCE").AsInteger(), 104);
    EXPECT_EQ(Texto(q, "DIGITO_CONTA_FAVORECIDO_CCE"), "1");
    EXPECT_EQ(q.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").AsInteger(), 2601);
    EXPECT_EQ(f.L_CgcFavorecido->Caption(), "CNPJ");
    // The mask has 14 digit places, as many as 23456789000195. The 0 after its first semicolon
    // keeps the punctuation out of the stored value, which is why CGC_FAVORECIDO is compared above
    // as bare digits.
    EXPECT_EQ(q.FieldByName("CGC_FAVORECIDO").EditMask(), "00.000.000/0000-00;0;_");

    // a supplier that is no payee of this supplier's accounts clears them
    q.FieldByName("CODIGO_FAVORECIDO").SetValue(Variant(3));
    script_.Message("Favorecido inválido, ou não ativo no Sistema!");
    EXPECT_THROW(f.edtFavorecidoExit(nullptr), rtl::EAbort);
    script_.Verify();
    // These five columns were filled for code 2 just before, so finding them null shows that the
    // refusal empties them and does not leave the former payee beside the new code.
    for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(q.FieldByName(c).IsNull());
    }

    // an inactive account is no payee either
    Sql("UPDATE KORVA_FIN.CONTA_CORRENTE_ENTIDADE SET ATIVA = 0 WHERE ID_CONTA_CORRENTE_ENTIDADE = 2601");
    q.FieldByName("CODIGO_FAVORECIDO").SetValue(Variant(2));
    script_.Message("Favorecido inválido");
    EXPECT_THROW(f.edtFavorecidoExit(nullptr), rtl::EAbort);
    script_.Verify();

    // the search needs the supplier
    q.FieldByName("CODIGO_FORNECEDOR").Clear();
    script_.Message("Informe o Fornecedor!");
    // No search form is scripted here: without a supplier the click must abort before any form
    // opens.
    EXPECT_THROW(f.btnFavorecidoClick(nullptr), rtl::EAbort);
    script_.Verify();
    q.Cancel();
}

TEST_F(VinculosTeste, PayeeEditFollowsTheModalityRows) {
    EditaTitulo(80005);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // Abre reads the title's modality rows and then sets the payee controls. Title 80005 starts
    // with none, so the payee may be edited in the title itself.
    f.PaginaModalidade->Abre();
    EXPECT_TRUE(f.edtFavorecido->Enabled());
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR) "
        "VALUES (9901, 80005, 100)");
    // The new row takes effect only when the page is opened again. From then on the payee edit and
    // its search button are both closed.
    f.PaginaModalidade->Abre();
    EXPECT_FALSE(f.edtFavorecido->Enabled());
    EXPECT_FALSE(f.btnFavorecido->Enabled());
    Lista().Q_TituloPagar->Cancel();
}

TEST_F(VinculosTeste, ContractOfAnotherSupplierIsRefusedOnlyForContractTitles) {
    Sql("INSERT INTO KORVA_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, TIPO, DESCRICAO) VALUES (901, 'FO', 'Fornecimento')");
    Sql("INSERT INTO KORVA_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, TIPO, DESCRICAO) VALUES (902, 'XX', 'Outro')");
    Sql("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (71, 901, 1, 2)");
    Sql("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (72, 901, 1, 3)");
    Sql("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (73, 901, 1, NULL)");
    Sql("INSERT INTO KORVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (74, 902, 1, 2)");
    // Title 80001 belongs to supplier 2. Contract 71 matches in type and supplier; 72 belongs to
    // supplier 3 and is refused; 73 names no supplier and passes; 74 has the right supplier but
    // type XX, and is refused with the same message. With origin D the check does not apply, so
    // even 72 passes.
    struct Caso {
        const char* origem;
        int contrato;
        bool recusado;
    } const casos[] = {
        {"T", 71, false}, {"T", 72, true}, {"T", 73, false}, {"T", 74, true}, {"D", 72, false},
    };
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.origem) + " " + std::to_string(c.contrato));
        q.FieldByName("ORIGEM").SetValue(Variant(std::string(c.origem)));
        q.FieldByName("ID_CONTRATO").SetValue(Variant(c.contrato));
        if (c.recusado) {
            script_.Message("Este contrato não pertence a este fornecedor !");
            EXPECT_THROW(f.DBEdit18Exit(nullptr), rtl::EAbort);
        } else {
            EXPECT_NO_THROW(f.DBEdit18Exit(nullptr));
        }
        script_.Verify();
    }
    // the contract controls show for a contract title, the document controls for an academic one
    f.MostraVinculosOrigem("T");
    EXPECT_TRUE(f.DBEdit18->Visible());
    EXPECT_FALSE(f.dbdtDocumento->Visible());
    f.MostraVinculosOrigem("C");
    EXPECT_FALSE(f.DBEdit18->Visible());
    EXPECT_TRUE(f.dbdtDocumento->Visible());
    EXPECT_EQ(f.dbdtDocumento->Left(), 622);
    q.Cancel();
}

TEST_F(VinculosTeste, RegistrationAndSalesOrderSearchesFillTheirFields) {
    // The search buttons use this global form, so the test has to create it before the first
    // click.
    F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    // Frees the form when the test ends, also when a handler throws, and clears the global so
    // nothing later reaches a form that is gone.
    struct Libera {
        ~Libera() {
            ui::Application().FreeComponent(*F_PesquisaGlobal5);
            F_PesquisaGlobal5 = nullptr;
        }
    } libera;
    RegistroAcademico();
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // only the registrations of the title's company's courses
    script_.Modal("F_PesquisaGlobal5", [](ui::TFormDriver& p) {
        auto& g = static_cast<TF_PesquisaGlobal5&>(p.Form());
        // Two enrolments are registered, but 2026002 leads to a course of company 2, so a title of
        // company 1 is offered one row.
        EXPECT_EQ(g.Query->RecordCount(), 1);
        p.Click("B_OK");
    });
    f.b_MatriculaClick(nullptr);
    EXPECT_EQ(Texto(q, "DOCUMENTO"), "2026001");

    // The order is taken from the data and not fixed by number, so the test holds for whatever
    // sales orders the demo has, as long as there is one.
    const Variant ordem = Valor("SELECT MIN(ID_ORDEM_VENDA) FROM KORVA_VEN.ORDEM_VENDA");
    script_.Modal("F_PesquisaGlobal5", [&](ui::TFormDriver& p) {
        auto& g = static_cast<TF_PesquisaGlobal5&>(p.Form());
        // The search is located by the column heading its query gives, so this text must match
        // that heading letter by letter.
        ASSERT_TRUE(g.Query->Locate("Nº Orden de Venda", ordem));
        p.Click("B_OK");
    });
    f.btnOrdemVendaClick(nullptr);
    EXPECT_EQ(q.FieldByName("ID_ORDEM_VENDA").AsInteger(), ordem.AsInteger());
    EXPECT_EQ(f.L_OrdemVenda->Caption(),
              Valor("SELECT DESCRICAO FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = " + ordem.AsString()).AsString());
    // No order has this number. Leaving the field must empty the description, or the label would
    // go on naming the order chosen before.
    q.FieldByName("ID_ORDEM_VENDA").SetValue(Variant(999999));
    f.edtOrdemExpExit(nullptr);
    EXPECT_EQ(f.L_OrdemVenda->Caption(), "");
    q.Cancel();
    script_.Verify();
}

// An academic title's document is an enrolment in a course of the title's
// company: one of company 1 stores title 80001 (company 1), one of company 2
// is refused, and a document that is no whole number aborts the store.
TEST_F(VinculosTeste, AnAcademicTitleNeedsAnEnrolmentOfItsCompany) {
    // Origin C exists only with this setting on, so it is switched on before a title is given that
    // origin.
    Sql("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_ACADEMICO = 1");
    RegistroAcademico();
    // The two refused documents come first because they are checked against the untouched row, D
    // without a document. The stored case changes that row and therefore has to be last.
    struct Caso {
        const char* documento;
        const char* mensagem;  // nullptr: stored
        bool conversao;        // the document is no number
    } const casos[] = {
        {"2026002", "A matrícula informada não pertence a mesma empresa do título!", false},
        {"2026-1", nullptr, true},
        {"2026001", nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        db::TQuery& q = EditaTitulo(80001);
        q.FieldByName("ORIGEM").SetValue(Variant(std::string("C")));
        q.FieldByName("DOCUMENTO").SetValue(Variant(std::string(c.documento)));
        if (c.mensagem) {
            script_.Message(c.mensagem);
            EXPECT_THROW(Editor().B_GravaClick(nullptr), rtl::EAbort);
        } else if (c.conversao) {
            // The document is turned into a number to look up the enrolment, and "2026-1" fails in
            // that conversion. No message is scripted, since the exception comes before any
            // company check.
            EXPECT_THROW(Editor().B_GravaClick(nullptr), rtl::EConvertError);
        } else {
            Editor().B_GravaClick(nullptr);
        }
        script_.Verify();
        const bool gravado = !c.mensagem && !c.conversao;
        // NVL writes a dash for null, so one string shows both columns: "D/-" is origin D with no
        // document, "C/2026001" the academic title after the save.
        EXPECT_EQ(Valor("SELECT NVL(ORIGEM, '-') || '/' || NVL(DOCUMENTO, '-') FROM KORVA_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 80001")
                      .AsString(),
                  gravado ? "C/2026001" : "D/-");
        // A refused save leaves the row in edit state. After the stored case it may be back in
        // browse state, where there is nothing to cancel.
        if (q.State() != db::dsBrowse) q.Cancel();
    }
}

// The origin items follow "utiliza_academico": "Acadêmico" only with it; with
// it "Folha Pagamento" is closed, without it "Conversão"; "Adiantamento" only
// for the advance screen.
TEST_F(VinculosTeste, OriginItemsFollowTheAcademicSetting) {
    // With the setting at 0 there are seven codes, of which A and O are closed. At 1, C comes in
    // between P and O, and L is closed as well. The codes are joined in list order, so a changed
    // order fails the test too.
    struct Caso {
        int academico;
        const char* codigos;
        const char* fechados;
    } const casos[] = {
        {0, "M,T,A,D,P,O,L", "A,O"},
        {1, "M,T,A,D,P,C,O,L", "A,O,L"},
    };
    TF_Titulo_Pagar_Detalhe& f = Editor();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.academico);
        Sql("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_ACADEMICO = " + std::to_string(c.academico));
        // The items are built from the setting, so this must follow the UPDATE. OpcoesOrigem then
        // closes items in the list built here.
        f.MontaItensOrigem();
        // Opens every item first, so those found closed below were closed by OpcoesOrigem in this
        // round and are not left over from the one before.
        for (int i = 0; i < f.RG_Origem->Items().Count(); ++i) f.RG_Origem->SetItemEnabled(i, true);
        EditaTitulo(80002);  // an entry note's title (of other expenses only that item stays open)
        f.OpcoesOrigem();
        std::string codigos, fechados;
        // Values and Items run side by side: code i belongs to caption i. The counts compared
        // below guard that pairing.
        for (int i = 0; i < f.RG_Origem->Values.Count(); ++i) {
            codigos += (i ? "," : "") + f.RG_Origem->Values[i];
            if (!f.RG_Origem->ItemEnabled(i)) fechados += (fechados.empty() ? "" : ",") + f.RG_Origem->Values[i];
        }
        EXPECT_EQ(codigos, c.codigos);
        EXPECT_EQ(fechados, c.fechados);
        EXPECT_EQ(f.RG_Origem->Items().Count(), f.RG_Origem->Values.Count());
        EXPECT_EQ(f.RG_Origem->Items()[0], "Notas de Entradas");
        Lista().Q_TituloPagar->Cancel();
    }
}

TEST_F(VinculosTeste, PrintedHistoryClosesTheGapOfAnAbsentCurrency) {
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // AbreBaixa loads the settlements and ResumoMoedas totals them by currency. Both run again
    // after a change to the rows or to the currency setting, or the report would print the earlier
    // figures. With no settlement loaded, printing must abort before the preview opens.
    f.AbreBaixa();
    f.ResumoMoedas();
    script_.Message("Não há Dados para Imprimir! ");
    EXPECT_THROW(f.b_imprimirClick(nullptr), rtl::EAbort);
    script_.Verify();

    Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
        "VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, USUARIO, DATA_CRIACAO) "
        "VALUES (9001, 80001, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 100, 100, 1, 'KORVA', SYSDATE)");
    // The tops show the gap closing. The national line stays at 17.727. With the foreign line
    // printed, "Em Aberto" stands two steps below it, at 26.194; without it, one step of about
    // 4.233 below, at 21.96, so no empty line is left between them.
    struct Caso {
        const char* nome;
        const char* sql;
        bool estrangeira;  // the foreign line printed
        double aberto;     // top of "Em Aberto"
    } const casos[] = {
        {"a foreign currency configured", "UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = 2", true, 26.194},
        {"no foreign currency", "UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = NULL", false, 21.96},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.sql);
        f.AbreBaixa();
        f.ResumoMoedas();
        // The process id in the name keeps test processes running at the same time from writing to
        // one another's file.
        const std::string pdf = (std::filesystem::temp_directory_path() /
                                 ("historico_" + std::to_string(::getpid()) + ".pdf")).string();
        // The lambda runs while the preview is open, inside b_imprimirClick, and saves the page
        // before closing it. That is also why it may capture the local path by reference.
        script_.Modal("F_Preview", [&](ui::TFormDriver& p) {
            auto& v = static_cast<TF_Preview&>(p.Form());
            ASSERT_EQ(v.PageCount(), 1);
            v.Model()->SaveRange(pdf, 1, 1);
            p.Click("B_Sair");
        });
        f.b_imprimirClick(nullptr);
        script_.Verify();
        const std::string texto = testes::TextoPdf(pdf);
        std::filesystem::remove(pdf);
        for (const char* t : {"Histórico Pagamento", "N° Título: AB-100", "Original", "Em Aberto", "100,00", "480,00",
                              "Página 1 de 1"}) {
            SCOPED_TRACE(t);
            EXPECT_NE(texto.find(t), std::string::npos) << texto;
        }
        // The layout is read from the report after printing, since the lines are shown and moved
        // while the report is prepared.
        print::TReport& r = *f.RB_Relatorio;
        EXPECT_EQ(r.FindComponent("ppLEstrangeira")->Visible, c.estrangeira);
        EXPECT_DOUBLE_EQ(r.FindComponent("ppLEmAberto")->Top, c.aberto);
        EXPECT_DOUBLE_EQ(r.FindComponent("ppVEmAberto")->Top, c.aberto);
        EXPECT_DOUBLE_EQ(r.FindComponent("ppLNacional")->Top, 17.727);
    }
    q.Cancel();
}

TEST_F(VinculosTeste, ReversalRowsAreRedUnlessSelectedInTheFocusedGrid) {
    // A reversal is one stored row but two lines in the settlement grid: the payment of 09/12 and
    // its reversal of 14/12.
    Sql("INSERT INTO KORVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
        "DATA_PAGAMENTO, DATA_ESTORNO, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, USUARIO, DATA_CRIACAO) "
        "VALUES (9005, 80001, TO_DATE('09/12/2026', 'DD/MM/YYYY'), TO_DATE('14/12/2026', 'DD/MM/YYYY'), 40, 40, 1, "
        "'KORVA', SYSDATE)");
    EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    f.AbreBaixa();
    db::TQuery& b = *f.Q_Baixa;
    ui::TDBGrid& g = *f.DBGrid_Baixa;
    struct Caso {
        int linha;
        ui::TGridDrawState estado;
        ui::TColor cor;
    } const casos[] = {
        {1, 0, ui::clBlack},               // the reversed payment
        {2, 0, ui::clRed},                 // its reversal
        {2, ui::gdSelected, ui::clRed},    // selected, grid without focus
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        // The draw handler is given a cell and a state but no record, so the query must stand on
        // the line being drawn. Record numbers start at 1.
        b.SetRecNo(c.linha);
        ui::TColumn& col = g.Columns(0);
        f.DBGrid1DrawColumnCell(&g, ui::TRect{0, 0, 60, 18}, 0, col, c.estado);
        EXPECT_EQ(g.Canvas().PaintedFont().Color, c.cor);
    }
    Lista().Q_TituloPagar->Cancel();
}

TEST_F(VinculosTeste, SidePagesShowConversionApprovalsAndCancellations) {
    // Conversion 61 turns titles 80002 (300) and 80003 (180) into title 80001, worth 480. The
    // origin grid therefore lists two rows, while the destination grid lists 80001 once, although
    // two items name it.
    Sql("INSERT INTO KORVA_FIN.CONVERSAO_TITULO_PAGAR (SEQUENCIAL_CONVERSAO, DATA, USUARIO) "
        "VALUES (61, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'KORVA')");
    Sql("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, "
        "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (1, 61, 80002, 80001, 300)");
    Sql("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, "
        "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (2, 61, 80003, 80001, 180)");
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, "
        "USUARIO, DATA) VALUES (5001, 80001, 'V', 'MARIA', TO_DATE('11/12/2026', 'DD/MM/YYYY'))");
    Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, "
        "USUARIO, DATA) VALUES (5002, 80001, 'X', 'MARIA', TO_DATE('12/12/2026', 'DD/MM/YYYY'))");
    Sql("INSERT INTO KORVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, "
        "DATA_CRIACAO, DATA, USUARIO, VALOR) VALUES (1, 'P', 80001, TO_DATE('13/12/2026', 'DD/MM/YYYY'), "
        "TO_DATE('12/12/2026', 'DD/MM/YYYY'), 'KORVA', 50)");
    // Same document number but TIPO R: it must stay out of the title's cancellations, so one row
    // is expected below and not two.
    Sql("INSERT INTO KORVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, "
        "DATA_CRIACAO, DATA, USUARIO, VALOR) VALUES (2, 'R', 80001, SYSDATE, SYSDATE, 'KORVA', 70)");
    EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    f.AbrePaginasLaterais();
    EXPECT_TRUE(f.TS_Conversao->TabVisible());
    EXPECT_EQ(f.Q_ConversaoOrigem->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(f.Q_ConversaoOrigem->FieldByName("Valor").AsFloat(), 300);
    EXPECT_EQ(f.Q_ConversaoDestino->RecordCount(), 1);
    // the title itself, in the destination grid, in bold navy unless selected in the focused grid
    f.Q_ConversaoDestino->First();
    f.dbg_ConversaoDrawColumnCell(*f.dbg_Destino, *f.Q_ConversaoDestino, ui::TRect{0, 0, 60, 18}, 0,
                                  f.dbg_Destino->Columns(0), 0);
    EXPECT_EQ(f.dbg_Destino->Canvas().PaintedFont().Color, ui::clNavy);
    EXPECT_EQ(f.dbg_Destino->Canvas().PaintedFont().Style, ui::fsBold);

    db::TQuery& a = *f.Q_HistoricoAprovacao;
    std::vector<std::string> situacoes;
    for (a.First(); !a.Eof(); a.Next()) situacoes.push_back(a.FieldByName("Situação").AsString());
    // The comparison is ordered, so the history must begin with the title's creation, ahead of the
    // approvals inserted above.
    EXPECT_EQ(situacoes, (std::vector<std::string>{"Criação", "Visto", "Pendente"}));
    EXPECT_EQ(f.Q_HistoricoCancelamento->RecordCount(), 1);
    EXPECT_EQ(f.Q_Parametros->Fields()[0].AsInteger() >= 1, true);

    // an advance that paid 200 of another title: compensated 200 of its 480
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET ORIGEM = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_ADIANTAMENTO, "
        "SEQUENCIAL_TITULO_ADIANTAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_BAIXA, VALOR_PAGO) "
        "VALUES (1, 80001, 80002, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 200)");
    // The pages are read again because the title is now an advance and has an offset stored. Of
    // its 480, 200 went to title 80002, which leaves 280.
    f.AbrePaginasLaterais();
    ASSERT_EQ(f.Q_Total->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(f.Q_Total->FieldByName("VALOR_ADIANTAMENTO").AsFloat(), 480);
    EXPECT_DOUBLE_EQ(f.Q_Total->FieldByName("T_COMPENSADO").AsFloat(), 200);
    EXPECT_DOUBLE_EQ(f.Q_Total->FieldByName("SALDO").AsFloat(), 280);
    ASSERT_EQ(f.Q_TipoBaixa->RecordCount(), 1);
    // The settlement list names the title that the advance paid, 80002, and not the advance
    // itself.
    EXPECT_EQ(f.Q_TipoBaixa->FieldByName("Número").AsString(), "NF-7002");
    // a travel advance has no totals here
    Sql("INSERT INTO KORVA_VEN.ADIANTAMENTO_VIAGEM (ID_ADIANTAMENTO_VIAGEM, SEQUENCIAL_TITULO_PAGAR) VALUES (1, 80001)");
    // The travel link alone does not empty the totals: while the offset of 200 is stored, the line
    // still shows 200 and 280.
    f.AbreTotal(Variant(80001));
    EXPECT_DOUBLE_EQ(f.Q_Total->FieldByName("T_COMPENSADO").AsFloat(), 200);
    EXPECT_DOUBLE_EQ(f.Q_Total->FieldByName("SALDO").AsFloat(), 280);
    // With no offset left, a travel advance gives no totals line at all. The DELETE has no WHERE
    // and empties the whole table.
    Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO");
    f.AbreTotal(Variant(80001));
    EXPECT_TRUE(f.Q_Total->IsEmpty());

    // a title outside any conversion hides the page
    Lista().Q_TituloPagar->Cancel();
    EditaTitulo(80005);
    f.AbrePaginasLaterais();
    // The same editor showed this page for 80001, so this also proves that opening the pages for
    // another title hides it again.
    EXPECT_FALSE(f.TS_Conversao->TabVisible());
    Lista().Q_TituloPagar->Cancel();
}

// The side pages show when they have something to show: a PagFor
// cancellation, an advance that paid the title, approval in more than one
// step for the title's company (company 2 of the demo takes two).
TEST_F(VinculosTeste, SidePagesAreShownByWhatTheyHold) {
    // The cancellation names a modality row and not a title: 90001 is the row through which it
    // reaches title 80001.
    Sql("INSERT INTO KORVA_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO, ID_TITULO_PAGAR_MODALIDADE, "
        "RETORNO, USUARIO_CANCELAMENTO, DATA_CANCELAMENTO) VALUES (1, 90001, 'R', 'KORVA', "
        "TO_DATE('12/12/2026', 'DD/MM/YYYY'))");
    // The page belongs to the title that was paid, 80002, and not to the advance 46005 that paid
    // it.
    Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_ADIANTAMENTO, "
        "SEQUENCIAL_TITULO_ADIANTAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_BAIXA, VALOR_PAGO) "
        "VALUES (1, 46005, 80002, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 200)");
    struct Caso {
        int titulo;
        bool pagFor, adiantamento, aprovacao;
    } casos[] = {
        {80001, true, false, false},
        {80002, false, true, false},
        {80003, false, false, true},
        {80005, false, false, false},
    };
    // One editor goes through the four titles in turn, so a page shown for one title must be
    // hidden again for the next. The last, 80005, has nothing to show and must hide all three.
    TF_Titulo_Pagar_Detalhe& f = Editor();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        EditaTitulo(c.titulo);
        f.AbrePaginasLaterais();
        EXPECT_EQ(f.TS_HistoricoCancelamentoPagFor->TabVisible(), c.pagFor);
        EXPECT_EQ(f.TS_TitulosAdiantamento->TabVisible(), c.adiantamento);
        EXPECT_EQ(f.TS_HistoricoAprovacao->TabVisible(), c.aprovacao);
        Lista().Q_TituloPagar->Cancel();
    }
}

// The entry-note page of an advance is its "Compensação": the settlement
// types and the totals under its notes; other titles show their notes alone.
TEST_F(VinculosTeste, AnAdvanceShowsWhatOffsetItUnderItsNotes) {
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // Finds a control by its component name. The cast to a reference throws if the component is no
    // control, so a wrong type fails the test at once.
    auto visivel = [&](const char* nome) { return dynamic_cast<ui::TControl&>(*f.FindComponent(nome)).Visible(); };
    // The switch is called directly, with no title open, since it changes just the layout. On, the
    // notes grid is docked at the top with a fixed height of 132, which leaves room below for the
    // two other grids. Off, it fills the page again, so no height is checked there.
    f.MostraPainelAdiantamento(true);
    EXPECT_EQ(f.TS_NotaEntrada->Caption(), "Compensação");
    EXPECT_TRUE(visivel("dbg_TipoBaixa"));
    EXPECT_TRUE(visivel("dbg_Total"));
    EXPECT_EQ(f.DBGrid_NotaEntrada->Align(), ui::TAlign::alTop);
    EXPECT_EQ(f.DBGrid_NotaEntrada->Height(), 132);
    f.MostraPainelAdiantamento(false);
    EXPECT_EQ(f.TS_NotaEntrada->Caption(), "Nota Entrada");
    EXPECT_FALSE(visivel("dbg_TipoBaixa"));
    EXPECT_FALSE(visivel("dbg_Total"));
    EXPECT_EQ(f.DBGrid_NotaEntrada->Align(), ui::TAlign::alClient);
}

TEST_F(VinculosTeste, NotesOfAPaidCattleSettlementReplaceTheTitlesOwnNote) {
    // Two notes are set up: 9501 with category 7, which the settlement will bring in, and 9502
    // without a category, which becomes the title's own. The second also shows that a note lacking
    // a category is still listed, with that column null.
    Sql("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (CODIGO_CATEGORIA, DESCRICAO) VALUES (7, 'Gado')");
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA, "
        "ESPECIE, SERIE, CODIGO_CATEGORIA, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL) VALUES (9501, 1, 2, '4455', 'NFE', "
        "'1', 7, TO_DATE('04/12/2026', 'DD/MM/YYYY'), TO_DATE('05/12/2026', 'DD/MM/YYYY'), 900)");
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA, "
        "VALOR_TOTAL) VALUES (9502, 1, 2, '4456', 480)");
    // Done before the title is opened, so the row being edited already carries the note's number.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 9502 WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    db::TQuery& n = *f.Q_NotaEntrada;
    f.AbreNotaEntrada();
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_EQ(n.FieldByName("Nota Entrada").AsString(), "4456");
    EXPECT_TRUE(n.FieldByName("DESC_CATEGORIA").IsNull());

    Sql("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, NUMERO_ORDEM_COMPRA, DATA_ACERTO, VALOR_ADIANTAMENTO) "
        "VALUES (1, 321, TO_DATE('05/12/2026', 'DD/MM/YYYY'), 150)");
    Sql("INSERT INTO KORVA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 9501)");
    // This row completes the path from the title to the other note: title 80001 is a payment of
    // settlement 1, and settlement 1 holds note 9501. From here on, that note is listed in place
    // of 9502.
    Sql("INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) "
        "VALUES (1, 1, 80001)");
    f.AbreNotaEntrada();
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_EQ(n.FieldByName("Nota Entrada").AsString(), "4455");
    EXPECT_EQ(n.FieldByName("Espécie").AsString(), "NFE");
    EXPECT_EQ(n.FieldByName("DESC_CATEGORIA").AsString(), "7 - Gado");
    EXPECT_EQ(n.FieldByName("DESC_CATEGORIA").DisplayLabel(), "Categoria");
    // The amount is the note's total of 900, not the title's 480; the 150 beside it comes from the
    // settlement's advance.
    EXPECT_DOUBLE_EQ(n.FieldByName("Valor Pago").AsFloat(), 900);
    EXPECT_DOUBLE_EQ(n.FieldByName("Valor Adiantamento").AsFloat(), 150);
    EXPECT_EQ(n.FieldByName("Ordem Compra").AsString(), "321 - 05/12/2026");
    Lista().Q_TituloPagar->Cancel();
}

}  // namespace
