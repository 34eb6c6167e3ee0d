// The payable-title editor on the demo database under a fixed clock
// (18/12/2026): the settlement history and its summary, the close of a
// goods-return title, the origin's entry-note links, the local collection
// company, the charge exits and the currency rule.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <gtest/gtest.h>

#include "payables/U_Titulo_Pagar_Detalhe_Distribuicao.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"

#include <string>
#include <vector>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "database/testing/BancoTeste.h"
#include "payables/tests/TelaTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;

// Works the title editor through its field exits, buttons and modal openings, and reads the
// outcome from the query's fields, the controls and the database. Tests of a single rule put a
// title in edit state and call the editor's handlers directly; tests of what opening or closing
// does run the checks inside a scripted modal step. The list and the editor share one query, so an
// edit has to be cancelled or saved before the next case starts. Script steps are queued before
// the call that raises them, and Verify then settles the account.
class TituloPagarDetalheTeste : public testes::TelaTituloPagar {
protected:
    // The editor belongs to the list, so this creates the list if the test has not used it yet.
    // The query handed over is the list's own and not a copy: what a handler changes is seen on
    // both sides.
    TF_Titulo_Pagar_Detalhe& Editor() {
        TF_Titulo_Pagar_Detalhe& e = *Lista().F_Titulo_Pagar_Detalhe;
        e.MainTable = Lista().Q_TituloPagar.get();
        return e;
    }
};

TEST_F(TituloPagarDetalheTeste, SettlementHistoryUnitesItsFiveKindsAndSumsByCurrency) {
    // The bank movements below need an account, and any existing one will do, so the lowest in the
    // demo data is taken.
    const int conta = Valor("SELECT MIN(SEQUENCIAL_CONTA_CORRENTE) FROM KORVA_FIN.CONTA_CORRENTE").AsInteger();
    const std::string c = std::to_string(conta);
    Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, "
        "SITUACAO) VALUES (9101, " + c + ", 'CHQ', '000123', 'C')");
    Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, "
        "SITUACAO) VALUES (9102, " + c + ", 'EST', 'EST-1', 'N')");
    // The amounts tell the sources apart in the sums further down: 100 through a bank movement, 50
    // through a modality, 30 from an invoice settlement, 20 awaiting approval and 40 paid and
    // later reversed.
    const std::string pagamento =
        "INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
        "SEQUENCIAL_MOVIMENTO, ID_TITULO_PAGAR_MODALIDADE, DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, "
        "USUARIO, DATA_CRIACAO) VALUES ";
    Sql(pagamento + "(9001, 80001, 9101, NULL, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 100, 100, 1, 'KORVA', SYSDATE)");
    Sql(pagamento + "(9002, 80001, NULL, 5, TO_DATE('11/12/2026', 'DD/MM/YYYY'), 50, 50, 1, 'KORVA', SYSDATE)");
    Sql("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
        "VALOR_BRUTO, VALOR_LIQUIDO, ORIGEM_LANCAMENTO, NUMERO_NOTA_DEVOLUCAO, USUARIO, DATA_CRIACAO) "
        "VALUES (9003, 80001, TO_DATE('12/12/2026', 'DD/MM/YYYY'), 30, 30, 'LTR', '777', 'KORVA', SYSDATE)");
    Sql("INSERT INTO KORVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, DATA, "
        "VALOR_BRUTO, VALOR_LIQUIDO, SITUACAO, USUARIO_CRIACAO, DATA_CRIACAO) "
        "VALUES (9004, 80001, TO_DATE('13/12/2026', 'DD/MM/YYYY'), 20, 20, 'P', 'KORVA', SYSDATE)");
    Sql("INSERT INTO KORVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
        "SEQUENCIAL_MOVIMENTO, SEQUENCIAL_MOVIMENTO_ESTORNO, DATA_PAGAMENTO, DATA_ESTORNO, VALOR_BRUTO, VALOR_LIQUIDO, "
        "CODIGO_INDICE, USUARIO, DATA_CRIACAO) VALUES (9005, 80001, 9101, 9102, TO_DATE('09/12/2026', 'DD/MM/YYYY'), "
        "TO_DATE('14/12/2026', 'DD/MM/YYYY'), 40, 40, 1, 'KORVA', SYSDATE)");

    TF_Titulo_Pagar& l = Lista();
    EditaTitulo(80001);
    // EditaTitulo serves only to list every title and stop on this one; its edit state is dropped
    // so that the editor is opened from a row at rest.
    l.Q_TituloPagar->Cancel();
    script_.Modal("F_Titulo_Pagar_Detalhe", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe&>(d.Form());
        db::TQuery& b = *f.Q_Baixa;
        struct Linha {
            int estorno;
            const char* situacao;
            const char* documento;
            double liquido;
        } const esperadas[] = {
            {0, "Aprovado", "000123", 40},  // 09/12: the reversed payment
            {0, "Aprovado", "(CHQ) 000123", 100},
            {0, "Aprovado", "", 50},
            {0, "Aprovado", "(DEV-NF: 777)", 30},
            {0, "Aguardando Aprovação", "", 20},
            {1, "Aprovado", "EST-1", 40},
        };
        // Five inserted rows give six lines, in date order from 09/12 to 14/12, because the
        // reversal record yields two: the payment it undoes, on its payment date, and the reversal
        // itself.
        ASSERT_EQ(b.RecordCount(), 6);
        b.First();
        for (const Linha& e : esperadas) {
            SCOPED_TRACE(e.documento);
            EXPECT_EQ(b.FieldByName("ESTORNO").AsInteger(), e.estorno);
            EXPECT_EQ(b.FieldByName("SITUACAO").AsString(), e.situacao);
            // An empty expected document means that the column is not compared for that line.
            if (*e.documento) EXPECT_EQ(b.FieldByName("DOCUMENTO").AsString(), e.documento);
            EXPECT_DOUBLE_EQ(b.FieldByName("VALOR_LIQUIDO").AsFloat(), e.liquido);
            b.Next();
        }
        // Record numbers start at 1. Number 2 is the payment of 10/12, starred because its
        // movement 9101 has SITUACAO 'C'; number 4 is the invoice settlement stored with origin
        // 'LTR'. The last line hangs on movement 9102, with 'N', and has no star.
        b.SetRecNo(2);
        EXPECT_EQ(b.FieldByName("CONCILIADO").AsString(), "*");
        EXPECT_EQ(b.FieldByName("ORIGEM_LANCAMENTO").AsString(), "Pagar");
        b.SetRecNo(4);
        EXPECT_EQ(b.FieldByName("ORIGEM_LANCAMENTO").AsString(), "Receber");
        b.Last();
        EXPECT_EQ(b.FieldByName("CONCILIADO").AsString(), "");
        // the approved rows, reversal entries included, as the history sums them
        EXPECT_DOUBLE_EQ(b.FieldByName("VALOR_LIQUIDADO").AsFloat(), 260);
        EXPECT_TRUE(f.b_imprimir->Enabled());
        // the modality's payment left out, the reversal cancelling its payment
        EXPECT_DOUBLE_EQ(f.TotalBaixadoSemModalidade(), 150);
        // national: both payments and the invoice settlement of a national title
        EXPECT_EQ(f.L_ValorLiquidadoN->Caption(), rtl::FormatFloat(",0.00", 180));
        EXPECT_FALSE(f.P_Estrangeira->Visible());
        d.Click("B_Sair");
    });
    // The modal step queued above runs inside this click, which returns once the editor is closed.
    ui::TFormDriver(l).Click("B_Altera");
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, ForeignTitleShowsItsPaymentCurrencies) {
    // The title and its payment are both put in currency 2, so the settled 70 needs no conversion
    // before it is compared with the title's value.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
        "VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE) VALUES (9001, 80001, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 70, 70, 2)");
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // The settlements are loaded first because ResumoMoedas builds its summary from them.
    f.AbreBaixa();
    f.ResumoMoedas();
    EXPECT_TRUE(f.P_Estrangeira->Visible());
    EXPECT_TRUE(f.P_Cotacao->Visible());
    EXPECT_EQ(f.L_MoedaEstrangeira->Caption(), "US$ (US$)");
    EXPECT_TRUE(f.L_Liquidado1->Visible());
    EXPECT_EQ(f.L_Liquidado1->Caption(), "Liquidado (US$)");
    EXPECT_EQ(f.L_ValorLiquidado1->Caption(), rtl::FormatFloat(",0.00", 70));
    // All payments are in one foreign currency, so the second pair of labels has nothing to show.
    EXPECT_FALSE(f.L_Liquidado2->Visible());
    // open in the national currency: (value - settled) at today's rate
    const double valor = q.FieldByName("VALOR").AsFloat();
    EXPECT_NEAR(f.Q_Baixa->FieldByName("VALOR_ABERTO").AsFloat(), (valor - 70) * 5.4321, 0.01);
    q.Cancel();
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, ShowAppliesTheAccessRulesOfTheTitle) {
    // One condition is set for each title, so a failing case points at one rule.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET ORIGEM = 'T' WHERE SEQUENCIAL_TITULO_PAGAR = 80002");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET ORIGEM = 'L' WHERE SEQUENCIAL_TITULO_PAGAR = 80005");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_TRIBUTACAO_ENTRADA = 77 WHERE SEQUENCIAL_TITULO_PAGAR = 80006");
    // This parameter is what the last case, title 80003, depends on to open in browse state.
    Sql("UPDATE KORVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0 WHERE CODIGO_EMPRESA = 2");
    struct Caso {
        int chave;
        const char* nome;
        const char* mensagem;  // shown on opening
        bool novo, valor, observacao, observacaoPagFor, parcelas;
        const char* custo;  // cost "A&diciona", "M&odifica", "E&xclui" enabled (1) or not (0)
    } const casos[] = {
        {80001, "cheque requested: told on every opening", "Já foi efetuado um pedido de cheque", true, false, true,
         true, true, "111"},
        {80002, "contract title: no \"&Novo\"", nullptr, false, false, true, true, true, "111"},
        {80005, "payroll title: only the electronic-payment memo", nullptr, true, false, false, true, true, "111"},
        {80006, "tax title: memos, cost rows changed only, no instalments", nullptr, true, false, true, true, false,
         "010"},
        // the demo's user may not change an approved title's distribution (ALTERAR_DISTRIBUICAO 0)
        {80003, "approved title, company without changes: browse", nullptr, false, false, false, false, true, "000"},
    };
    TF_Titulo_Pagar& l = Lista();
    EditaTitulo(80001);
    l.Q_TituloPagar->Cancel();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(l.Q_TituloPagar->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(c.chave)));
        // Queued ahead of the modal step, in the order in which opening the title raises the two.
        if (c.mensagem) script_.Message(c.mensagem);
        script_.Modal("F_Titulo_Pagar_Detalhe", [&](ui::TFormDriver& d) {
            auto& f = static_cast<TF_Titulo_Pagar_Detalhe&>(d.Form());
            EXPECT_EQ(f.B_Novo->Visible() && f.B_Novo->Enabled(), c.novo);
            EXPECT_EQ(f.DBEdit7->Enabled(), c.valor);
            // A memo counts as open only when it is enabled and not read-only, since either
            // property alone can keep the user from typing.
            EXPECT_EQ(f.edmObservacao->Enabled() && !f.edmObservacao->ReadOnly(), c.observacao);
            EXPECT_EQ(f.edmObservacaoPagEletronico->Enabled() && !f.edmObservacaoPagEletronico->ReadOnly(),
                      c.observacaoPagFor);
            EXPECT_EQ(f.b_parcela->Enabled(), c.parcelas);
            const TPaginaDistribuicaoTitulo& custo = *f.PaginaDistribuicao;
            std::string botoes;
            // One digit for each button, in the order add, change, delete, so "010" means that
            // only changing is allowed. A single string shows all three states in a failure
            // message.
            for (const ui::TSpeedButton* b : {custo.b_adiciona, custo.b_modifica, custo.b_exclui})
                botoes += b->Enabled() ? "1" : "0";
            EXPECT_EQ(botoes, c.custo);
            if (c.chave == 80006) {
                // modality rows of a tax title: changed and deleted, none added; occurrences recorded
                EXPECT_FALSE(f.PaginaModalidade->SpeedButton1->Enabled());
                EXPECT_TRUE(f.PaginaModalidade->SpeedButton2->Enabled());
                EXPECT_TRUE(f.PaginaModalidade->SpeedButton3->Enabled());
                EXPECT_TRUE(f.b_add_ocorrencia->Enabled());
            }
            if (c.chave == 80003) EXPECT_EQ(f.MainTable->State(), db::dsBrowse);
            // showing changes nothing: closing asks no question
            d.Click("B_Sair");
        });
        ui::TFormDriver(l).Click("B_Altera");
        script_.Verify();
    }
}

TEST_F(TituloPagarDetalheTeste, SearchesOfferTheirRowsAndRunTheFieldExit) {
    F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
    F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    // Frees the two search forms and clears their global pointers even when a failed ASSERT leaves
    // the test early; code run later in the same process would otherwise find pointers to freed or
    // stale forms.
    struct Libera {
        ~Libera() {
            ui::Application().FreeComponent(*F_PesquisaGlobal5);
            ui::Application().FreeComponent(*F_PesquisaGlobal);
            F_PesquisaGlobal5 = nullptr;
            F_PesquisaGlobal = nullptr;
        }
    } libera;
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();

    // the species granted to the user, by description; the choice runs the species exit
    script_.Modal("F_PesquisaGlobal", [](ui::TFormDriver& p) {
        auto& g = static_cast<TF_PesquisaGlobal&>(p.Form());
        std::vector<std::string> codigos;
        // Fields() counts from 0, so [1] is the second column, the one holding the species code.
        for (g.Query->First(); !g.Query->Eof(); g.Query->Next()) codigos.push_back(g.Query->Fields()[1].AsString());
        EXPECT_EQ(codigos, (std::vector<std::string>{"DARF", "DUP", "NF", "TIT"}));
        ASSERT_TRUE(g.Query->Locate("Código", Variant(std::string("TIT"))));
        p.Click("B_OK");
    });
    f.B_EspecieClick(nullptr);
    EXPECT_EQ(q.FieldByName("CODIGO_ESPECIE").AsString(), "TIT");
    EXPECT_EQ(q.FieldByName("DESCRICAO_ESPECIE_TITULO").AsString(), "Título");

    // F3 in the supplier edit: the chosen supplier's name comes with it
    script_.Modal("F_PesquisaGlobal5", [](ui::TFormDriver& p) {
        auto& g = static_cast<TF_PesquisaGlobal5&>(p.Form());
        ASSERT_TRUE(g.Query->Locate("Código", Variant(3)));
        p.Click("B_OK");
    });
    ui::Word f3 = ui::VK_F3;
    // The key handler is called as the control would call it, so the search is started from the
    // edit itself and not from a button.
    f.DBEdit2->OnKeyDown(f.DBEdit2, f3, 0);
    EXPECT_EQ(q.FieldByName("CODIGO_FORNECEDOR").AsInteger(), 3);
    EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString(),
              Valor("SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 3").AsString());

    // a cancelled search leaves the field alone
    const Variant empresa = q.FieldByName("CODIGO_EMPRESA").Value();
    script_.Modal("F_PesquisaGlobal5", [](ui::TFormDriver& p) { p.Click("B_Cancela"); });
    f.b_EmpresaClick(nullptr);
    EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA").AsInteger(), empresa.AsInteger());
    q.Cancel();
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, SupplierExitFillsTheNameThenChecksEntityAndBlock) {
    Sql("UPDATE KORVA_MAT.FORNECEDOR SET BLOQUEADO = 1 WHERE CODIGO_FORNECEDOR = 2");
    // The inactive mark belongs to the entity and not to the supplier, so it is reached through
    // the supplier's ID_ENTIDADE.
    Sql("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = (SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR "
        "WHERE CODIGO_FORNECEDOR = 3)");
    struct Caso {
        int fornecedor;
        const char* mensagem;  // nullptr: the exit goes on
        bool nome;
    } const casos[] = {
        {1, nullptr, true},
        {2, "Não é possível realizar esta operação com um fornecedor bloqueado", true},
        {3, "Esse Fornecedor encontra-se inativado no Sistema", true},
        {999, nullptr, false},
    };
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fornecedor);
        q.FieldByName("CODIGO_FORNECEDOR").SetValue(Variant(c.fornecedor));
        // The "x" marks a name the exit did not write. The check below treats an empty name and a
        // leftover "x" alike as no name, which is what case 999 expects.
        q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetValue(Variant(std::string("x")));
        if (c.mensagem) {
            script_.Message(c.mensagem);
            // EAbort is the silent exception: the user has already read the message, and the throw
            // only keeps the rest of the exit and its caller from going on.
            EXPECT_THROW(f.DBEdit2Exit(nullptr), rtl::EAbort);
        } else {
            f.DBEdit2Exit(nullptr);
        }
        // the name is set before the checks refuse
        const std::string nome = q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString();
        EXPECT_EQ(!nome.empty() && nome != "x", c.nome);
    }
    q.Cancel();
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, WithoutTheUpdateRightClosingAsksNothingAndKeepsTheTitle) {
    // The user's other permission rows go first, so that the '*' row inserted next is the only one
    // left to decide.
    Sql("DELETE FROM KORVA.PERMISSAO_FORMULARIO WHERE USUARIO = 'KORVA'");
    Sql("INSERT INTO KORVA.PERMISSAO_FORMULARIO (USUARIO, FORMULARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
        "VALUES ('KORVA', '*', 0, 1, 0)");
    const double antes = Valor("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsFloat();
    TF_Titulo_Pagar& l = Lista();
    EditaTitulo(80001);
    l.Q_TituloPagar->Cancel();
    script_.Modal("F_Titulo_Pagar_Detalhe", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe&>(d.Form());
        // The test enters edit state by itself and raises the value by 1, which makes a real
        // change for the closing to drop. With no message queued, a question about saving would
        // find no answer in the script.
        forms::PoeEmEdicao(*f.MainTable);
        f.MainTable->FieldByName("VALOR").SetValue(Variant(antes + 1));
        d.Click("B_Sair");
    });
    ui::TFormDriver(l).Click("B_Altera");
    script_.Verify();
    // The raised value could survive in three places: the row being edited, the pending updates
    // and the table. Each is checked on its own.
    EXPECT_NE(l.Q_TituloPagar->State(), db::dsEdit);
    EXPECT_FALSE(l.Q_TituloPagar->UpdatesPending());
    EXPECT_DOUBLE_EQ(l.Q_TituloPagar->FieldByName("VALOR").AsFloat(), antes);
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001").AsFloat(),
                     antes);
}

TEST_F(TituloPagarDetalheTeste, GoodsReturnCloseKeepsTheMinimumTerm) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 5 WHERE CODIGO_EMPRESA = 1");
    TF_Titulo_Pagar& l = Lista();
    // The list carries the data of the return to the editor in these fields. NovoRegistro starts
    // the title from them, so the 300 must already stand in VALOR when the editor opens.
    l.utiliza_devolucao = 1;
    l.v_EmpresaDevolucao = 1;
    l.v_ClienteDevolucao = 1;
    l.v_ValorDevolucao = 300;
    TF_Titulo_Pagar_Detalhe& editor = *l.F_Titulo_Pagar_Detalhe;
    script_.Modal("F_Titulo_Pagar_Detalhe", [&](ui::TFormDriver& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe&>(d.Form());
        db::TDataSet& q = *f.MainTable;
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 300);
        EXPECT_FALSE(f.B_Novo->Enabled());
        d.SetText("DBEdit1", "DEV-1");
        d.SetText("DBEdit13", "1");
        // From the fixed day 18/12 to 21/12 are 3 days, under the minimum of 5 set at the start.
        d.SetText("DBDateEdit2", "21/12/2026");
        d.SetText("DBDateEdit3", "21/12/2026");
        // Yes applies the row; three days are refused and the editor stays open
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrYes);
        script_.Message("O prazo de vencimento deve ser maior que 5 dias!");
        d.Click("B_Sair");
        EXPECT_TRUE(f.Visible());
        // The row has reached the table and yet the query still holds it as pending: the refusal
        // comes after the row is applied and before the pending change is cleared. The second exit
        // has to cope with exactly this state.
        EXPECT_TRUE(q.UpdatesPending());
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'DEV-1'").AsInteger(), 1);
        // stored and unchanged: no question, no second insert, the editor closes
        d.Click("B_Sair");
    });
    editor.AtivaOuDesativa = true;
    // Opens the editor and returns after it closes, so the list's fields, the flag and the script
    // all have to be set before this call.
    editor.NovoRegistro(*l.Q_TituloPagar);
    script_.Verify();
    EXPECT_FALSE(editor.Visible());
    // Still one row, so the second exit did not insert the title again.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'DEV-1'").AsInteger(), 1);
}

TEST_F(TituloPagarDetalheTeste, AnotherOriginDropsTheEntryNotesOnlyWithTheSave) {
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_NOTA, VALOR_TOTAL) "
        "VALUES (900, 1, '4455', 1000)");
    Sql("INSERT INTO KORVA_MAT.VENCIMENTOS_NOTA (ID_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, "
        "VALOR, VALOR_PAGO) VALUES (1, 900, 80001, 1000, 0)");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET ORIGEM = 'M', SEQUENCIAL_NOTA_ENTRADA = 900 WHERE SEQUENCIAL_TITULO_PAGAR = "
        "80001");
    // Adds the two places that tie the title to a note: its due-date rows and its own
    // SEQUENCIAL_NOTA_ENTRADA. That makes 1 + 1 = 2 while the tie stands and 0 once it is dropped.
    const std::string vinculos =
        "SELECT (SELECT COUNT(*) FROM KORVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 80001) + "
        "(SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001 AND "
        "SEQUENCIAL_NOTA_ENTRADA IS NOT NULL) FROM DUAL";
    // The order matters: the saving case removes the links for good, so it has to come after the
    // two that expect to find both of them.
    struct Caso {
        const char* nome;
        ui::TModalResult resposta;
        bool grava;
        const char* origem;
        int vinculos;
    } const casos[] = {
        {"No brings the entry-note origin back", ui::mrNo, false, "M", 2},
        {"Yes, then the changes cancelled", ui::mrYes, false, "P", 2},
        {"Yes, then saved", ui::mrYes, true, "P", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::TQuery& q = EditaTitulo(80001);
        TF_Titulo_Pagar_Detalhe& f = Editor();
        // Enter, choice, click and exit are played in the order a user would cause them, with the
        // question queued just before the click that asks it.
        f.RG_OrigemEnter(nullptr);
        f.RG_Origem->UserSelect(4);  // "Previsões"
        script_.Message("As notas relacionadas ao título serão excluidas!", c.resposta);
        f.RG_OrigemClick(nullptr);
        f.RG_Origem->DoExit();
        EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), c.origem);
        // The links are removed through the OnCommit passed to the save. That is why, after Yes
        // without a save, the edited row already says "P" while both links are still in the table.
        if (c.grava) forms::GravaEmTransacao(q, f.OnCommit);
        else forms::DescartaAlteracoes(q);
        EXPECT_EQ(Valor(vinculos).AsInteger(), c.vinculos);
    }
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, LocalCollectionCompanyOfAnEntryNoteTitle) {
    // The user is stored in lower case while the session is KORVA, so the first case is filled
    // only if the lookup ignores case.
    Sql("INSERT INTO KORVA_FIN.PARAMETRO_LOCAL_COBRANCA (CODIGO_EMPRESA, USUARIO, CODIGO_EMPRESA_LOCAL) "
        "VALUES (1, 'korva', 2)");
    struct Caso {
        const char* nome;
        bool novo;
        const char* origem;
        int empresa, localAntes, localDepois;
        bool travado;
    } const casos[] = {
        {"new entry-note title: filled and locked", true, "M", 1, 0, 2, true},
        {"stored local company kept, still locked", false, "M", 1, 1, 1, true},
        {"company without a row: free", false, "M", 2, 1, 1, false},
        {"other origin: untouched", true, "D", 1, 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The origin and companies set below exist only in the edited row; the Cancel at the end
        // of each round keeps a case from leaking into the next.
        db::TQuery& q = c.novo ? *Lista().Q_TituloPagar : EditaTitulo(80001);
        if (c.novo) q.Insert();
        TF_Titulo_Pagar_Detalhe& f = Editor();
        // The editor is the same object in every round, so a lock left by the round before is
        // lifted first. Without this the third case would start locked and could not show that the
        // field is left free.
        f.DBEdit13->SetEnabled(true);
        q.FieldByName("ORIGEM").SetValue(Variant(std::string(c.origem)));
        q.FieldByName("CODIGO_EMPRESA").SetValue(Variant(c.empresa));
        // In the table of cases 0 stands for an empty field: it is cleared here, and a null field
        // reads back as 0, which is what the last case compares with.
        if (c.localAntes) q.FieldByName("CODIGO_EMPRESA_LOCAL").SetValue(Variant(c.localAntes));
        else q.FieldByName("CODIGO_EMPRESA_LOCAL").Clear();
        f.VerificaLocalCobranca();
        EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA_LOCAL").AsInteger(), c.localDepois);
        EXPECT_EQ(f.DBEdit13->Enabled(), !c.travado);
        // Only in the first case does the method choose the company itself, and then the company's
        // name has to arrive together with the code.
        if (c.localDepois == 2) EXPECT_FALSE(q.FieldByName("RAZAO_SOCIAL_LOCAL").AsString().empty());
        q.Cancel();
    }
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, ChargeExitsKeepTheTermsExclusiveAndRefreshTheNet) {
    db::TQuery& q = EditaTitulo(80001);
    TF_Titulo_Pagar_Detalhe& f = Editor();
    // Setting a field does not run the exit of its control, so the test calls the matching exit
    // after typing a value.
    auto poe = [&](const char* campo, double v) { q.FieldByName(campo).SetValue(Variant(v)); };
    auto num = [&](const char* campo) { return q.FieldByName(campo).AsFloat(); };
    poe("VALOR", 1000);
    // The other charges start at zero, so every step away from 1000 in the net comes from the
    // charge just typed.
    for (const char* c : {"MULTA", "MORA_DIARIA", "VALOR_JUROS", "DESCONTO", "DESCONTO_DIARIO", "ABATIMENTO", "TAXA_BOLETO"})
        poe(c, 0);
    q.FieldByName("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(rtl::EncodeDate(2026, 12, 15));
    // Due on 15/12 with the clock at 18/12, the title is three days late, which is the 3 in the
    // interest below.
    q.FieldByName("DATA_VENCIMENTO").SetAsDateTime(rtl::EncodeDate(2026, 12, 15));
    // With "%" the DESCONTO field is a percentage of the value and not an amount.
    q.FieldByName("DESC_TIPO_DESCONTO").SetValue(Variant(std::string("%")));

    // 2% of 1000 is a fine of 20, charged once however late the title is.
    poe("JUROS_MULTA", 2);
    f.dbMultaPercExit(nullptr);
    EXPECT_DOUBLE_EQ(num("MULTA"), 20);
    EXPECT_DOUBLE_EQ(num("VALOR_LIQUIDO"), 1020);

    // daily interest and a fixed interest exclude each other: the last typed wins
    poe("VALOR_JUROS", 7);
    // 0.15% of 1000 is 1.5 a day, so three days add 4.5 and the net is 1024.5. The fixed interest
    // of 7 set just before must be gone, or the net would be 1031.5.
    poe("JUROS_MORA", 0.15);
    f.dbMoraPercExit(nullptr);
    EXPECT_DOUBLE_EQ(num("MORA_DIARIA"), 1.5);
    EXPECT_DOUBLE_EQ(num("VALOR_JUROS"), 0);
    EXPECT_DOUBLE_EQ(num("VALOR_LIQUIDO"), 1000 + 20 + 3 * 1.5);
    // The other way round: the fixed 7 clears the daily amount and its percentage as well, leaving
    // 1000 + 20 + 7 = 1027. A percentage left behind could bring the daily interest back at the
    // next exit.
    poe("VALOR_JUROS", 7);
    f.DBEdit12Exit(nullptr);
    EXPECT_DOUBLE_EQ(num("MORA_DIARIA"), 0);
    EXPECT_DOUBLE_EQ(num("JUROS_MORA"), 0);
    EXPECT_DOUBLE_EQ(num("VALOR_LIQUIDO"), 1027);

    // a discount and a daily discount exclude each other
    poe("DESCONTO", 10);
    // The discount date is the fixed day itself and the discount still counts, so the last day is
    // included: 10% of 1000 takes 100 off 1027.
    q.FieldByName("DATA_DESCONTO").SetAsDateTime(rtl::EncodeDate(2026, 12, 18));
    poe("DESCONTO_DIARIO", 2);
    f.RaruzoDBCalcEdit4Exit(nullptr);
    EXPECT_DOUBLE_EQ(num("DESCONTO_DIARIO"), 0);
    EXPECT_TRUE(f.DBDateEdit4->Enabled());
    EXPECT_DOUBLE_EQ(num("VALOR_LIQUIDO"), 1027 - 100);
    // Now the daily discount is the last one typed, and the plain discount goes together with its
    // date.
    poe("DESCONTO_DIARIO", 2);
    f.DBEdit16Exit(nullptr);
    EXPECT_DOUBLE_EQ(num("DESCONTO"), 0);
    EXPECT_TRUE(q.FieldByName("DATA_DESCONTO").IsNull());
    // Compared with the editor's own calculation and not with a figure, so this shows that the
    // stored net was refreshed, not that the amount is right.
    EXPECT_DOUBLE_EQ(num("VALOR_LIQUIDO"), f.CalculaEncargos());
    q.Cancel();
    script_.Verify();
}

TEST_F(TituloPagarDetalheTeste, CurrencyRuleShowsTheDayRateAndTheExchangeClosing) {
    Sql("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (4, 'Peso', 'ARS')");
    Sql("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (4, TO_DATE('18/12/2026', "
        "'DD/MM/YYYY'), 6.25)");
    // Currency 1 shows neither the rate nor the exchange closing, 2 the closing alone and 4 both,
    // so neither panel can simply follow the other.
    struct Caso {
        int moeda;
        const char* descricao;
        bool cotacao, fechamento;
    } const casos[] = {{1, "Real", false, false}, {2, "Dólar Americano", false, true}, {4, "Peso", true, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.moeda);
        db::TQuery& q = EditaTitulo(80001);
        TF_Titulo_Pagar_Detalhe& f = Editor();
        q.FieldByName("CODIGO_INDICE").SetValue(Variant(c.moeda));
        // The closing's date and value are filled in every case before the exit runs, so the
        // national currency has something to clear and the foreign ones something to keep.
        q.FieldByName("DATA_FECHAMENTO_CAMBIO").SetAsDateTime(rtl::EncodeDate(2026, 12, 1));
        q.FieldByName("VALOR_FECHAMENTO_CAMBIO").SetValue(Variant(5.1));
        f.DBEdit4Exit(nullptr);
        EXPECT_EQ(q.FieldByName("DESCRICAO_INDICE").AsString(), c.descricao);
        EXPECT_EQ(f.L_CotacaoDia->Visible(), c.cotacao);
        // 6.25 written with three or more decimals holds the digits 250 whether the separator is a
        // comma or a point, so the check does not depend on the number format.
        if (c.cotacao) EXPECT_NE(q.FieldByName("COTACAO_DIA").AsString().find("250"), std::string::npos);
        EXPECT_EQ(f.P_FechamentoCambio->Visible(), c.fechamento);
        EXPECT_EQ(q.FieldByName("DATA_FECHAMENTO_CAMBIO").IsNull(), !c.fechamento);
        // A cleared field reads as 0, so one comparison serves both the kept 5.1 and the emptied
        // value.
        EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_FECHAMENTO_CAMBIO").AsFloat(), c.fechamento ? 5.1 : 0);
        q.Cancel();
    }
    script_.Verify();
}

}  // namespace
