// Payment receipts of payable titles: the layout the configuration chooses
// from the list, the payment checks, the reference and payment lines of the
// dated layouts, the closing sentence, the receipt of one payment
// transaction ("S") and the server routines they read. Previews are saved as
// PDF and read back with pdftotext.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/forms/U_Preview.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "payables/tests/TelaTituloPagar.h"

namespace {

using rtl::Variant;

// The text with every run of blanks and line breaks made one blank.
std::string Junta(const std::string& s) {
    // Blanks are held back in branco and written just before the next character that is kept, so
    // leading and trailing runs vanish as well. For example " a \n\n b " gives "a b".
    std::string out;
    bool branco = false;
    for (char c : s) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r') {
            branco = true;
            continue;
        }
        if (branco && !out.empty()) out += ' ';
        branco = false;
        out += c;
    }
    return out;
}

// Each test first scripts the windows it expects, then prints, either through the list's B_Recibo
// or straight through ImprimeRecibo. The preview handler fills texto_ while the print call is
// running, and Tem searches it afterwards. The order matters: a preview that opens before
// EsperaPreview was called has no handler to read it.
class ReciboTeste : public testes::TelaTituloPagar {
  protected:
    // The next preview saved and read back (blanks joined); "" when none came.
    void EsperaPreview() {
        // The process id keeps test programs running side by side from sharing a file, and the
        // serial number does the same for successive previews of one test.
        const std::string pdf =
            (std::filesystem::temp_directory_path() /
             ("recibo_" + std::to_string(::getpid()) + "_" + std::to_string(++serie_) + ".pdf"))
                .string();
        // The path is captured by value because the handler runs later, when the preview opens,
        // and by then this function has returned and its local string is gone.
        script_.Modal("F_Preview", [this, pdf](ui::TFormDriver& p) {
            auto& v = static_cast<TF_Preview&>(p.Form());
            // Page 1 to PageCount covers the whole document, so a text on a second page or second
            // copy is found too. Saving and reading come before the click on B_Sair because they
            // need the form still open.
            v.Model()->SaveRange(pdf, 1, v.PageCount());
            texto_ = Junta(testes::TextoPdf(pdf));
            std::filesystem::remove(pdf);
            p.Click("B_Sair");
        });
    }
    // An empty valor is stored as NULL, which stands for a configuration where no layout was
    // chosen. The UPDATE has no WHERE, so it applies to whatever rows the table holds, and the
    // value stays until the next call.
    void Layout(const std::string& valor) {
        Sql("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_RECIBO_PAGAR = :v",
            {valor.empty() ? Variant::Null() : Variant(valor)});
    }
    // The list with every state, the title current and the only one selected.
    TF_Titulo_Pagar& Seleciona(int chave) {
        // With the three state boxes ticked the search does not depend on whether the title is
        // open, liquidated or overdue. A title inserted by Titulo must exist before this call,
        // since the list is read here.
        TF_Titulo_Pagar& l = Lista();
        l.CheckBox1->SetChecked(true);
        l.CheckBox2->SetChecked(true);
        l.CheckBox3->SetChecked(true);
        l.B_Pesquisa->Click();
        // Old marks are cleared before the current row is marked; otherwise a second call in the
        // same test would print two titles together.
        l.DBGrid1->SelectedRows().Clear();
        // EXPECT is used because the ASSERT macros of GoogleTest return without a value and do not
        // compile in a function that returns a reference.
        EXPECT_TRUE(l.Q_TituloPagar->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(chave)));
        l.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        return l;
    }
    // The receipt unit on its own, as a payment screen uses it.
    TF_Titulo_Pagar_DataPagamento& Recibo(std::initializer_list<int> titulos, rtl::TDateTime dia = 0) {
        // The form is created on the first call and reused for the rest of the test, so values set
        // on it, such as v_lista_valor_liquidado, carry over to later receipts.
        if (!recibo_) recibo_ = ui::MakeOwned<TF_Titulo_Pagar_DataPagamento>("F_Titulo_Pagar_DataPagamento");
        // The titles to print are handed over through the rows with CHAVE 0. They are deleted
        // first so that a second call replaces the earlier selection instead of adding to it. Rows
        // under other keys are left alone.
        Sql("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0");
        for (int t : titulos)
            Sql("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :t)", {Variant(t)});
        recibo_->AbreEmpresa(Variant(1));
        // A dia of 0 means no date was given and leaves the date field as it is, which suits
        // layout F in these tests. The dated layouts C and D are given the payment day here.
        if (dia != 0) recibo_->data_pagamento->SetDate(dia);
        return *recibo_;
    }
    // A title of supplier 2 with its settlement rows: (day, type, value) each.
    struct Pagamento {
        // dia is a day of December 2026. tipo goes to CODIGO_TIPO_BAIXA, and valor is written as
        // gross value, net value and amount of the bank movement, so these payments carry no
        // discount or interest.
        int dia, tipo;
        double valor;
        const char* obs = nullptr;
    };
    // A diaBaixa of 0 stores a null DATA_BAIXA, which leaves the title open whatever the payments
    // add up to. The payments do not set that date themselves, so a test of a liquidated title
    // must pass it.
    void Titulo(int chave, double valor, int diaBaixa, std::initializer_list<Pagamento> pagamentos) {
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_LOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, "
            "DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, TIPO_DESCONTO, DATA_BAIXA) "
            "VALUES (:k, 1, 1, 2, :n, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('30/12/2026', "
            "'DD/MM/YYYY'), TO_DATE('30/12/2026', 'DD/MM/YYYY'), :v, 'D', 'A', 1, 'P', "
            ":b)",
            {Variant(chave), Variant("T-" + std::to_string(chave)), Variant(valor),
             diaBaixa ? Variant::FromDate(rtl::EncodeDate(2026, 12, diaBaixa)) : Variant::Null()});
        for (const Pagamento& p : pagamentos) {
            // One number serves as key of the movement, key of the payment and part of the
            // document name. The counter starts at 91000 and is raised before use, so the first
            // payment of a test is 91001 with document DOC91001.
            const int id = ++pagamento_;
            // The bank movement is inserted before the payment because the payment row refers to
            // it through SEQUENCIAL_MOVIMENTO.
            Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
                "ESPECIE, "
                "DOCUMENTO, DATA_MOVIMENTO, VALOR) VALUES (:id, 100, 'CHE', :doc, :d, :v)",
                {Variant(id), Variant("DOC" + std::to_string(id)),
                 Variant::FromDate(rtl::EncodeDate(2026, 12, p.dia)), Variant(p.valor)});
            Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, "
                "SEQUENCIAL_TITULO_PAGAR, "
                "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, "
                "OBSERVACAO) "
                "VALUES (:id, :t, :id2, :d, :tipo, :v, :v2, :obs)",
                {Variant(id), Variant(chave), Variant(id),
                 Variant::FromDate(rtl::EncodeDate(2026, 12, p.dia)), Variant(p.tipo), Variant(p.valor),
                 Variant(p.valor), p.obs ? Variant(std::string(p.obs)) : Variant::Null()});
        }
    }
    // The search runs on joined text, so an expected phrase must be written with single blanks.
    // Where the PDF breaks a line does not matter.
    bool Tem(const std::string& t) const { return texto_.find(t) != std::string::npos; }

    // Holds the text of the last preview until another one replaces it. A test that prints twice
    // can clear it in between, so that a stale text cannot satisfy the second check.
    std::string texto_;
    int serie_ = 0;
    // GoogleTest builds a new fixture for each test, so the numbering restarts at 91001 and tests
    // can name the documents they expect.
    int pagamento_ = 91000;
    ui::TOwned<TF_Titulo_Pagar_DataPagamento> recibo_;
};

// Each layout is tried twice: with 29002, which has payments, and with 29001, which has none. The
// null and the unknown value LAYOUT_X must both fall back to the same layout, which prints without
// checking payments.
TEST_F(ReciboTeste, ConfigurationChoosesTheLayoutTheDateAndTheCheck) {
    struct Caso {
        const char* valor;
        const char* marca;  // a text only that layout prints
        // perguntaData means the date form opens before the preview; verificaPagamento means a
        // title without payment is refused. In this table the layouts that ask for a date also
        // check the payment.
        bool perguntaData, verificaPagamento;
    } const casos[] = {
        {"", "A Importância de :", false, false},
        {"LAYOUT_X", "A Importância de :", false, false},
        {"LAYOUT_B", "Emissão(ões):", false, true},
        {"LAYOUT_C", "Observações:", true, true},
        {"LAYOUT_D", "Através das formas de pagamento:", true, true},
        {"LAYOUT_E", "Vencimento(s):", false, true},
        {"LAYOUT_F", "Através das formas de Pagamento:", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        Layout(c.valor);
        TF_Titulo_Pagar& l = Seleciona(29002);
        // The date form is scripted ahead of the preview because that is the order in which the
        // two windows open for layouts C and D.
        if (c.perguntaData)
            script_.Modal("F_Titulo_Pagar_DataPagamento", [](ui::TFormDriver& d) {
                // the latest payment of the listed kinds (the one of 16/12 is of another kind)
                auto& f = static_cast<TF_Titulo_Pagar_DataPagamento&>(d.Form());
                EXPECT_EQ(f.data_pagamento->Date(), rtl::EncodeDate(2026, 12, 15));
                d.Click("B_OK");
            });
        EsperaPreview();
        l.B_Recibo->Click();
        script_.Verify();
        EXPECT_TRUE(Tem(c.marca)) << texto_;
        // a title never paid: refused by the layouts that check the payment
        Seleciona(29001);
        // No date form is scripted for this second click, so layouts C and D must refuse the title
        // before they ask for a day. Their message speaks of the date, while the other checking
        // layouts name the title.
        if (c.verificaPagamento && c.perguntaData) {
            script_.Message("Não existe Pagamento nesta data!");
        } else if (c.verificaPagamento) {
            script_.Message("Não existe pagamento para o título NF-9101!");
        } else {
            EsperaPreview();
        }
        // Without this the text of the receipt of 29002 would still be there, and the next check
        // could read the wrong receipt.
        texto_.clear();
        l.B_Recibo->Click();
        script_.Verify();
        // The layouts without the check still print the unpaid title, with its full value of
        // 1520.30 in words.
        if (!c.verificaPagamento) {
            EXPECT_TRUE(Tem("(mil quinhentos e vinte reais e trinta centavos)")) << texto_;
        }
    }
}

TEST_F(ReciboTeste, SelectionMustHoldTheCurrentRow) {
    TF_Titulo_Pagar& l = Seleciona(29002);
    // Locate moves the current row to 29001 while the mark stays on 29002. A selection that is not
    // empty is therefore still refused when the current row is outside it.
    ASSERT_TRUE(l.Q_TituloPagar->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(29001)));
    script_.Message("ATENÇÃO: É necessário selecionar o(s) Título(s) !");
    l.B_Recibo->Click();
    script_.Verify();
}

TEST_F(ReciboTeste, DatedLayoutNeedsAPaymentOfTheListedKinds) {
    Layout("LAYOUT_C");
    // The title does have a payment of 500 on 12/12, but of type 2954. The refusal shows that the
    // type counts, not the mere presence of a payment. The receipts of the tests below use types
    // 2951 and 2952.
    Titulo(91001, 500, 0, {{12, 2954, 500}});
    Seleciona(91001);
    script_.Message("Não existe Pagamento nesta data!");
    Lista().B_Recibo->Click();
    script_.Verify();
}

TEST_F(ReciboTeste, ReferenceOfTheDayPayments) {
    Layout("LAYOUT_C");
    // The wording depends on the number of payments and on the settlement date. 91030 received 100
    // and then 200, reaching its 300 on day 12 with DATA_BAIXA set, so it reads "final". 91040
    // received 100 twice, 200 of 300, and has no DATA_BAIXA, so it reads "parcial".
    Titulo(91010, 300, 10, {{10, 2952, 300}});                  // one payment liquidating that day
    Titulo(91020, 300, 0, {{10, 2952, 100}});                   // one partial payment
    Titulo(91030, 300, 12, {{5, 2952, 100}, {12, 2951, 200}});  // the last of several
    Titulo(91040, 300, 0, {{5, 2952, 100}, {12, 2951, 100}});   // several, still open
    struct Caso {
        int titulo, dia;
        const char* referencia;
    } const casos[] = {
        {91010, 10, "referente ao pagamento total do(s):"},
        {91020, 10, "referente ao pagamento parcial do(s):"},
        {91030, 12, "referente ao pagamento final do(s):"},
        {91040, 12, "referente ao pagamento parcial do(s):"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        TF_Titulo_Pagar_DataPagamento& r = Recibo({c.titulo}, rtl::EncodeDate(2026, 12, c.dia));
        EsperaPreview();
        EXPECT_TRUE(r.ImprimeRecibo('C', "T"));
        script_.Verify();
        EXPECT_TRUE(Tem(c.referencia)) << texto_;
        // Checks the opposite direction too: "parcial" must be missing from the total and final
        // receipts, so a layout that printed two wordings at once would fail.
        EXPECT_EQ(std::string(c.referencia).find("parcial") != std::string::npos, Tem("parcial"));
    }
}

TEST_F(ReciboTeste, LayoutCListsFourPaymentsAndTheirObservations) {
    Layout("LAYOUT_C");
    // The five payments of the day add up to 10 + 20 + 30 + 40 + 50 = 150. Layout C has room for
    // four of them, yet its total must include the fifth. Two payments carry no observation.
    Titulo(91050, 1000, 0,
           {{14, 2952, 10, "primeira"},
            {14, 2952, 20},
            {14, 2952, 30, "terceira"},
            {14, 2952, 40},
            {14, 2952, 50}});
    TF_Titulo_Pagar_DataPagamento& r = Recibo({91050}, rtl::EncodeDate(2026, 12, 14));
    EsperaPreview();
    EXPECT_TRUE(r.ImprimeRecibo('C', "T-91050"));
    script_.Verify();
    // The document numbers come from the counter in Titulo: the first payment is DOC91001 and the
    // fifth, which layout C leaves out, is DOC91005.
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(Tem("Nº DOC" + std::to_string(91000 + i))) << texto_;
    EXPECT_FALSE(Tem("Nº DOC91005")) << texto_;
    EXPECT_TRUE(Tem("Título No. T-91050: primeira")) << texto_;
    EXPECT_TRUE(Tem("terceira")) << texto_;
    // the running amount of the day in figures and words
    EXPECT_TRUE(Tem("(cento e cinquenta reais)")) << texto_;
    // layout D lists every payment
    EsperaPreview();
    EXPECT_TRUE(r.ImprimeRecibo('D', "T-91050"));
    script_.Verify();
    EXPECT_TRUE(Tem("Nº DOC91005")) << texto_;
}

TEST_F(ReciboTeste, LayoutFClosingSentenceAndPaymentLines) {
    struct Caso {
        int titulo;
        bool quitacao;
    } const casos[] = {{29002, true}, {91060, false}};
    // 400 paid of 900 with no settlement date leaves this title open, so the receipt must not
    // declare the debt discharged.
    Titulo(91060, 900, 0, {{11, 2951, 400}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        TF_Titulo_Pagar_DataPagamento& r = Recibo({c.titulo});
        EsperaPreview();
        EXPECT_TRUE(r.ImprimeRecibo('F', "x"));
        script_.Verify();
        // The two closing sentences exclude each other: the discharge belongs to the liquidated
        // title, the plain one to the title still open. Checking both for each title catches a
        // receipt that prints both or none.
        EXPECT_EQ(Tem("dando ampla, geral e irrevogável quitação"), c.quitacao) << texto_;
        EXPECT_EQ(Tem("Por ser verdade, firmo o presente recibo."), !c.quitacao) << texto_;
        EXPECT_TRUE(Tem("1ª Via")) << texto_;
        EXPECT_TRUE(Tem("2ª Via")) << texto_;
    }
    // the four settlements of the liquidated title, one line each
    Recibo({29002});
    EsperaPreview();
    EXPECT_TRUE(recibo_->ImprimeRecibo('F', "NF-9102"));
    script_.Verify();
    for (const char* t :
         {"(TED) 290001", "(CHE) 850123", "(NF) NF-9102", "Devolução de mercadoria", "Data: 15/12/2026"})
        EXPECT_TRUE(Tem(t)) << t << "\n" << texto_;
}

TEST_F(ReciboTeste, TransactionReceiptShowsOnlyItsPayments) {
    // a value-changing occurrence counts in the receipt of titles only
    Sql("INSERT INTO KORVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, "
        "TIPO_COMPLEMENTO, "
        "CAMPO_MODIFICACAO, ATUALIZA_TITULO) VALUES (2990, 'ACERTO DE VALOR', 1, 'N', 'A', 1)");
    // The complement is stored as the text '25'. It raises the 3000 of title 29002 to the 3.025,00
    // expected in the first receipt.
    Sql("INSERT INTO KORVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, "
        "SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO) VALUES (29901, 2990, 29002, "
        "TO_DATE('17/12/2026', 'DD/MM/YYYY'), 'KORVA', "
        "'25')");
    // transaction 7001 paid the title's first settlement only
    Sql("INSERT INTO KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_TITULO_PAGAR, "
        "ID_TRANSACAO_PAGAMENTO, "
        "SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, DATA) "
        "VALUES (7101, 7001, 29002, 2951, 1000, 1000, TO_DATE('01/12/2026', 'DD/MM/YYYY'))");
    // Ties the transaction's title row 7101 to bank movement 29001, from which the transaction
    // receipt takes its one payment line.
    Sql("INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, "
        "ID_TRANSACAO_PAGAMENTO, "
        "SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR) "
        "VALUES (7201, 7001, 29001, 29002, 7101)");

    TF_Titulo_Pagar_DataPagamento& r = Recibo({29002});
    EsperaPreview();
    EXPECT_TRUE(r.ImprimeRecibo('F', "NF-9102"));
    script_.Verify();
    EXPECT_TRUE(Tem("(OCOR.)")) << texto_;
    EXPECT_TRUE(Tem("3.025,00")) << texto_;

    // Key 99 carries the row of the title within the transaction, 7101, and key 12 the transaction
    // itself, 7001. Title 29002 remains under key 0 from the call to Recibo.
    Sql("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (99, 7101)");
    Sql("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (12, 7001)");
    // Set after the first receipt because it switches the form to the transaction mode, and the
    // form keeps the value from then on.
    r.v_lista_valor_liquidado = "S";
    EsperaPreview();
    EXPECT_TRUE(r.ImprimeRecibo('F', "NF-9102"));
    script_.Verify();
    EXPECT_TRUE(Tem("(TED) 290001")) << texto_;
    // The occurrence, the cheque, the invoice settlement and the full total belong to the title
    // but not to transaction 7001, so none of them may appear.
    for (const char* t : {"(OCOR.)", "850123", "(NF) NF-9102", "3.025,00"})
        EXPECT_FALSE(Tem(t)) << t << "\n" << texto_;
    EXPECT_TRUE(Tem("(mil reais)")) << texto_;
    // The title's value in the receipt query is the transaction's 1000 here, not the 3000 of the
    // whole title.
    EXPECT_EQ(r.Q_Recibo->FieldByName("VALOR_TITULO").AsFloat(), 1000);
    EXPECT_EQ(r.Q_Recibo->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger(), 29002);
}

TEST_F(ReciboTeste, ServerRoutinesOfTheReceipts) {
    // The cases include input that needs care: a CNPJ of 13 digits gets its lost leading zero
    // back, "ISENTO" is returned as it is, and a number that already has its punctuation is not
    // formatted twice.
    struct Caso {
        const char* sql;
        const char* esperado;
    } const casos[] = {
        {"SELECT KORVA.FORMATA_CNPJ('11222333000181') FROM DUAL", "11.222.333/0001-81"},
        {"SELECT KORVA.FORMATA_CNPJ('1222333000181') FROM DUAL", "01.222.333/0001-81"},
        {"SELECT KORVA.FORMATA_CPF('52998224725') FROM DUAL", "529.982.247-25"},
        {"SELECT KORVA.FORMATA_RG_INSCRICAO('110042490114', 'J', 'SP') FROM DUAL", "110.042.490.114"},
        {"SELECT KORVA.FORMATA_RG_INSCRICAO('ISENTO', 'J', 'SP') FROM DUAL", "ISENTO"},
        {"SELECT KORVA.FORMATA_RG_INSCRICAO('12.345.678-9', 'F', 'TO') FROM DUAL", "12.345.678-9"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Valor(c.sql).AsString(), c.esperado);
    }
    // A null document stays null instead of turning into an empty mask.
    EXPECT_TRUE(Valor("SELECT KORVA.FORMATA_CPF(NULL) FROM DUAL").IsNull());
    // lists of the supplier's selected titles; with a date, those paid that day
    Recibo({29001, 29002, 80001});
    EXPECT_EQ(
        Valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(3, NULL) FROM DUAL").AsString(),
        "NF-9101, NF-9102");
    EXPECT_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(3, TO_DATE('10/12/2026', "
                    "'DD/MM/YYYY')) FROM DUAL")
                  .AsString(),
              "NF-9102");
    // The expected order is not chronological: 01/12/2026 stands before 20/11/2026. The text is
    // compared as a whole, so a change of order in the routine fails here.
    EXPECT_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(3, NULL) FROM DUAL").AsString(),
              "01/12/2026, 20/11/2026");
    EXPECT_EQ(
        Valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(3, NULL) FROM DUAL").AsString(),
        "Compra de bezerros, lote 12");
    // the net of a late title carries its fine and daily interest (80002:
    // 1000 due 10/12, fine 20, 1.5 a day, today 18/12)
    EXPECT_DOUBLE_EQ(
        Valor("SELECT VALOR_LIQUIDO FROM KORVA_FIN.V_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80002")
            .AsFloat(),
        Valor("SELECT KORVA_FIN.VALOR_LIQUIDO_PAGAR(80002) FROM DUAL").AsFloat());
    // By the figures above, 8 days late give 1000 + 20 + 8 * 1.5 = 1032. Just the lower bound is
    // checked here; the comparison before it ties the view to the function.
    EXPECT_GT(Valor("SELECT KORVA_FIN.VALOR_LIQUIDO_PAGAR(80002) FROM DUAL").AsFloat(), 1000);
    // This is the net without the occurrence of 25 that the transaction test inserts, so the
    // figure relies on that row being absent.
    EXPECT_DOUBLE_EQ(Valor("SELECT KORVA_FIN.VALOR_LIQUIDO_PAGAR(29002) FROM DUAL").AsFloat(), 3000);
}

}  // namespace
