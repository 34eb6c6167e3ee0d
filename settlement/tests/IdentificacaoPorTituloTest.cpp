// The identification by title or cheque driven from the credit list: the
// available credits by account, adding and removing, the amount taken from
// a credit, the title's and the cheque's summary, the line dialogs and the
// confirmation.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rtl/Currency.h"
#include "settlement/U_Identificacao_Credito.h"
#include "settlement/U_Identificacao_Credito_Por_Titulo.h"
#include "settlement/tests/LiquidacaoFixture.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Each test prepares rows in the database, hands Abre a function that drives the modal screen, and
// checks the fields, labels and datasets from inside that function. What was written to the
// database is checked after Abre returns, with queries of its own. The list the screen is opened
// from belongs to the fixture, so it is still there during those later checks.
class IdentificacaoPorTituloTest : public LiquidacaoFixture {
protected:
    void TearDown() override {
        // The list goes before the base fixture is taken down. Left to the member's destructor it
        // would outlive LiquidacaoFixture::TearDown, because members are destroyed only with the
        // whole fixture object.
        lista_.reset();
        LiquidacaoFixture::TearDown();
    }
    // The December credits of the BB account on the list, the screen opened
    // from it and driven by the function.
    void Abre(const std::function<void(TFormDriver&, TF_Identificacao_Credito_Por_Titulo&)>& f,
              const char* conta = "56789") {
        // A test may call Abre more than once, as the loop over the search boxes does. Each call
        // puts a new list in lista_, so no filter or row position carries over from the call
        // before.
        lista_ = ui::MakeOwned<TF_Identificacao_Credito>("F_Identificacao_Credito");
        lista_->Show();
        TFormDriver l(*lista_);
        l.SetText("Edit2", conta);
        l.SetText("RaruzoDateTimeEdit1", "01/12/2026");
        l.SetText("RaruzoDateTimeEdit2", "31/12/2026");
        l.Click("b_executa");
        // The modal has to be announced before the click on btnPorTitulo, because the screen opens
        // and f runs while that click is still in progress. For the same reason f can be captured
        // by reference. The cast is to a reference, so a form of another type throws instead of
        // giving a null pointer.
        script_.Modal("F_Identificacao_Credito_Por_Titulo", [&](TFormDriver& d) {
            f(d, dynamic_cast<TF_Identificacao_Credito_Por_Titulo&>(d.Form()));
        });
        l.Click("btnPorTitulo");
        script_.Verify();
    }
    // Joins the keys in the dataset's own order, each followed by a semicolon, so a comparison
    // checks the sorting as well as the content. A closed dataset gives the same empty text as one
    // without rows. The cursor ends on the first row whatever it was before, so a test that needs
    // a certain row must find it again after this call.
    static std::string Chaves(db::TDataSet& q) {
        std::string r;
        if (!q.Active()) return r;
        for (q.First(); !q.Eof(); q.Next()) r += q.FieldByName("ID_CREDITO_INDEFINIDO").AsString() + ";";
        q.First();
        return r;
    }
    // Creates a pending credit of company 1 on account 100. The same number serves as key of the
    // bank movement and of the credit, which lets later queries look for either one with it. The
    // movement goes in first because the credit row refers to it. Parameters are given once per
    // distinct name, in order of first appearance: m, d, v and then i, v.
    void Credito(int id, double valor, const char* dia) {
        Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
                "DATA_MOVIMENTO, CODIGO_HISTORICO, ESPECIE, DOCUMENTO, ORIGEM, VALOR, CODIGO_EMPRESA) VALUES (:m, 100, "
                "TO_DATE(:d, 'DD/MM/YYYY'), 12, '1', 'T-' || :m, 'E', :v, 1)",
                {Variant(id), Variant(dia), Variant(valor)});
        Executa("INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
                "CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO, TIPO_CRIACAO) VALUES (:i, :i, 1, :v, 'E', 'I', 'I')",
                {Variant(id), Variant(valor)});
    }
    ui::TOwned<TF_Identificacao_Credito> lista_;
};

TEST_F(IdentificacaoPorTituloTest, AvailableCreditsByAccountOfTheChosenCompany) {
    // a pending credit of company 2 on the same days: never offered to company 1
    Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
            "CODIGO_HISTORICO, ESPECIE, ORIGEM, VALOR, CODIGO_EMPRESA) SELECT 72801, SEQUENCIAL_CONTA_CORRENTE, "
            "TO_DATE('15/12/2026', 'DD/MM/YYYY'), 12, '1', 'E', 90, 2 FROM KORVA_FIN.CONTA_CORRENTE WHERE "
            "CODIGO_EMPRESA = 2 AND ROWNUM = 1");
    // The credit differs from the offered ones in its company: its date lies inside the filtered
    // December, and its movement, 72801, sits on an account of company 2.
    Executa("INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
            "CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO) VALUES (72801, 72801, 1, 90, 'E', 'I')");
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        EXPECT_EQ(t.Caption(), "Identificação de Crédito por Título / Cheque");
        // the identified credit 72003 is not offered
        EXPECT_EQ(Chaves(*t.qryCreditoIndefinido), "72001;72002;72004;72005;");
        // An empty account stands for all accounts. This is the step where the credit of company 2
        // matters: with account 56789 filled in, the account alone would keep 72801 out, while
        // here only the company can. The same four keys must therefore come back.
        d.SetText("Edit1", "");
        d.Click("b_executa");
        EXPECT_EQ(t.Label21->Caption(), "< Todas >");
        EXPECT_EQ(Chaves(*t.qryCreditoIndefinido), "72001;72002;72004;72005;");
        // The message is announced first because the account is validated when the focus leaves
        // Edit1, which happens inside the Focus call. After the refusal the account key is -1 and
        // the confirmation button is disabled.
        script_.Message("Número de Conta Corrente Inválido !");
        d.SetText("Edit1", "13000456");
        d.Focus("RaruzoDateTimeEdit3");
        EXPECT_EQ(t.sequencial_conta_corrente, -1);
        EXPECT_FALSE(t.SpeedButton3->Enabled());
        d.Close();
    });
}

TEST_F(IdentificacaoPorTituloTest, AddingRemovingAndTheAmountTakenFromACredit) {
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        // no selection: the current row
        d.FindRow("DBGrid1", "ID_CREDITO_INDEFINIDO", "72002");
        // Nothing is marked in the grid, so the button falls back on the row the cursor is on. The
        // credit moves from the available list to the chosen one and the confirmation becomes
        // possible.
        d.Click("btnAdiciona");
        EXPECT_EQ(Chaves(*t.qryCredito), "72002;");
        EXPECT_EQ(Chaves(*t.qryCreditoIndefinido), "72001;72004;72005;");
        EXPECT_TRUE(t.SpeedButton3->Enabled());
        // a multi-selection: each row once
        d.MarkRow("DBGrid1", 1);
        // The available list is now 72001, 72004, 72005, so rows 1 and 3 are 72001 and 72005, and
        // 72004 stays behind.
        d.MarkRow("DBGrid1", 3);
        d.Click("btnAdiciona");
        EXPECT_EQ(Chaves(*t.qryCredito), "72002;72001;72005;");  // by open amount
        // 800,00 of 72002, 1.500,00 of 72001 and 2.000,00 of 72005 make 4.300,00.
        EXPECT_EQ(t.lblTotalCreditos->Caption(), "4.300,00");
        // Row 1 is 72004, the last one available. Adding it empties the upper list, which is the
        // state the removal below starts from.
        d.MarkRow("DBGrid1", 1);
        d.Click("btnAdiciona");
        EXPECT_EQ(Chaves(*t.qryCreditoIndefinido), "");
        // all chosen, one removed: the unfiltered list back
        d.FindRow("DBGrid2", "ID_CREDITO_INDEFINIDO", "72004");
        d.Click("btnRemove");
        EXPECT_EQ(Chaves(*t.qryCredito), "72002;72001;72005;");
        EXPECT_EQ(Chaves(*t.qryCreditoIndefinido), "72001;72002;72004;72005;");
        // lowered: accepted and totalled; raised above the open amount: refused
        d.FindRow("DBGrid2", "ID_CREDITO_INDEFINIDO", "72001");
        d.Focus("DBGrid2");
        // The typed amount counts once the focus leaves the grid, hence the move to Edit1 before
        // the total is read. Taking 1.000,00 instead of 1.500,00 from 72001 lowers the total by
        // 500,00, from 4.300,00 to 3.800,00.
        d.TypeInCell("DBGrid2", "VALOR_ABERTO", "1000");
        d.Focus("Edit1");
        EXPECT_EQ(t.lblTotalCreditos->Caption(), "3.800,00");
        script_.Message("O valor digitado é maior que o valor em aberto do crédito, favor corrigir.");
        d.FindRow("DBGrid2", "ID_CREDITO_INDEFINIDO", "72002");
        d.Focus("DBGrid2");
        // One cent above the 800,00 open in 72002, the smallest amount that must be refused. The
        // message comes up when the focus leaves the grid, so it is announced before the typing.
        d.TypeInCell("DBGrid2", "VALOR_ABERTO", "800,01");
        d.Focus("Edit1");
        // Drops the edit that still holds the refused 800,01. The total then has to be the one
        // from before the attempt.
        t.qryCredito->Cancel();
        EXPECT_EQ(t.lblTotalCreditos->Caption(), "3.800,00");
        d.Close();
    });
}

TEST_F(IdentificacaoPorTituloTest, ACreditWithARefundShowsWhatIsLeft) {
    // 72001 (1.500,00) refunded 200,00 and 300,00 of it settling a title
    Executa("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, DATA_MOVIMENTO, "
            "CODIGO_HISTORICO, ESPECIE, ORIGEM, VALOR, CODIGO_EMPRESA) VALUES (72811, 100, TO_DATE('16/12/2026', "
            "'DD/MM/YYYY'), 72, '2', 'B', 200, 1)");
    // The link row carries no amount. The 200,00 refunded can only come from the bank movement
    // 72811 it points to.
    Executa("INSERT INTO KORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, "
            "ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO) VALUES (72811, 72001, 72811)");
    Executa("INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
            "SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (72812, 72001, "
            "72302, 1, TO_DATE('16/12/2026', 'DD/MM/YYYY'), 300, 300)");
    // Ties the receipt of 300,00 to the credit. The receipt itself also names the credit's
    // movement, 72001.
    Executa("INSERT INTO KORVA_FIN.CREDITO_IDENTIFICADO (ID_CREDITO_IDENTIFICADO, ID_CREDITO_INDEFINIDO, "
            "ID_RECEBIMENTO_TITULO) VALUES (72812, 72001, 72812)");
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        ASSERT_TRUE(t.qryCreditoIndefinido->Locate("ID_CREDITO_INDEFINIDO", Variant(72001)));
        // VALOR is the rest and not the original amount: 1.500,00 less 200,00 refunded less 300,00
        // received leaves 1.000,00. The comparison is made in cents so that binary fractions of
        // the double cannot disturb it.
        EXPECT_EQ(rtl::AmountToCents(t.qryCreditoIndefinido->FieldByName("VALOR").AsFloat()), 100000);
        d.Close();
    });
}

// The key typed, then a credit row chosen at once (the click that leaves the
// search box): the box's look-up runs and the row chosen is the row added.
TEST_F(IdentificacaoPorTituloTest, ARowChosenRightAfterTypingTheKeyIsTheRowAdded) {
    // The cases cross the two pages with the two ways of leaving the search box: through the
    // page's button, or straight to the credit grid. None of them confirms anything, so the same
    // title and the same cheque can serve twice.
    struct Caso {
        const char* pagina;
        const char* caixa;
        const char* chave;
        const char* baixar;  // "&Baixar" clicked first, or nothing
        const char* resumo;  // the number the page's summary shows
    } casos[] = {
        {"Título", "edPesquisa", "72302", "b_baixar", "NF-7231"},
        {"Título", "edPesquisa", "72302", "", "NF-7231"},
        {"Cheque", "ePesqCheque", "72401", "b_baixarCh", "000321"},
        {"Cheque", "ePesqCheque", "72401", "", "000321"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caixa) + " " + c.baixar);
        Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
            d.Select("PageControl1", c.pagina);
            d.SetText(c.caixa, c.chave);
            // An empty text means no button is clicked. The look-up is then set off by the choice
            // of the credit row itself, the case in which the row could get lost.
            if (*c.baixar) d.Click(c.baixar);
            // Row 2 of the available list is 72002, whose document is DEP-0457. It is not the
            // first row, so a look-up that sent the cursor back to the top would show up as
            // another document here and as another key after the adding.
            d.ChooseRow("DBGrid1", 2);
            EXPECT_EQ(t.DBGrid1->DataSource()->DataSet()->FieldByName("DOCUMENTO").AsString(), "DEP-0457");
            d.Click("btnAdiciona");
            EXPECT_EQ(Chaves(*t.qryCredito), "72002;");
            // The page name is turned into a string so that the text is compared and not the
            // pointers.
            const ui::TLabel* resumo = std::string(c.pagina) == "Cheque" ? t.lblNumeroCheque : t.lblTitulo;
            EXPECT_EQ(resumo->Caption(), c.resumo);
            d.Close();
        });
    }
}

TEST_F(IdentificacaoPorTituloTest, TitleSummaryAndTwoCreditsPayIt) {
    // a title of 150,00, 10 days late on the base date (the list's credit of 20/12),
    // fine in addition 1 and interest in addition 2
    Executa("UPDATE KORVA_FIN.PARAMETROS SET REC_ACRESCIMO1_MULTA = 1, REC_ACRESCIMO1_MORA = 0, REC_ACRESCIMO2_MULTA = "
            "0, REC_ACRESCIMO2_MORA = 1 WHERE CODIGO_EMPRESA = 1");
    // Due on 10/12 with a fine of 2 per cent and interest of 0,50 a day. The parameters set above
    // send the fine to acrescimo1 and the interest to acrescimo2, so each addition can be checked
    // apart from the other.
    Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
            "VALOR, MULTA, MORA_DIARIA, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (72821, 1, "
            "1, 'NF-7282', 4, 1, TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('10/12/2026', 'DD/MM/YYYY'), "
            "TO_DATE('10/12/2026', 'DD/MM/YYYY'), 150, 2, 0.5, 3, 'A')");
    Credito(72822, 60, "20/12/2026");
    Credito(72823, 100, "21/12/2026");
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        // The base date decides the days late: 20/12 less the due date 10/12 is 10. It is set
        // before the search because the title's summary is calculated from it.
        t.SetData_Base(rtl::EncodeDate(2026, 12, 20));
        d.SetText("edPesquisa", "72821");
        // Leaving the search box is what looks the title up; no button is needed.
        d.Focus("ComboBox1");
        EXPECT_EQ(t.titulo_selecionado, 72821);
        // fine 2% of 150,00 and 10 days of 0,50
        EXPECT_EQ(rtl::AmountToCents(t.acrescimo1), 300);
        EXPECT_EQ(rtl::AmountToCents(t.acrescimo2), 500);
        // The net value is the gross 150,00 plus the fine of 3,00 and the interest of 5,00.
        EXPECT_EQ(t.lblValorLiquido->Caption(), "158,00");
        EXPECT_EQ(t.lblValorBruto->Caption(), "150,00");
        d.MarkRow("DBGrid1", 1);
        d.MarkRow("DBGrid1", 2);
        ASSERT_TRUE(t.qryCreditoIndefinido->Locate("ID_CREDITO_INDEFINIDO", Variant(72822)));
        // Drops the two rows marked by position just before. From here the selection is built by
        // key, so that exactly 72822 and 72823 are added wherever they stand in the list.
        // SetCurrentRowSelected acts on the dataset's current row, hence the Locate before each
        // call.
        t.DBGrid1->SelectedRows().Clear();
        t.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        ASSERT_TRUE(t.qryCreditoIndefinido->Locate("ID_CREDITO_INDEFINIDO", Variant(72823)));
        t.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        d.Click("btnAdiciona");
        // 160,00 against 158,00: refused, nothing written
        script_.Message("A soma dos créditos excede ou é inferior ao valor líquido do título. Verifique!");
        d.Click("SpeedButton3");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 72821")
                      .AsFloat(),
                  0);
        d.FindRow("DBGrid2", "ID_CREDITO_INDEFINIDO", "72823");
        d.Focus("DBGrid2");
        // Taking 98,00 of the 100,00 makes the sum 60,00 + 98,00 = 158,00, equal to the net value
        // of the title. The confirmation demands that equality, and less would be refused just
        // like more.
        d.TypeInCell("DBGrid2", "VALOR_ABERTO", "98");
        d.Focus("Edit1");
        d.Click("SpeedButton3");
        // A successful confirmation leaves the screen open but without a title, so the same title
        // cannot be confirmed again by a second click.
        EXPECT_FALSE(t.SpeedButton3->Enabled());
        EXPECT_EQ(t.titulo_selecionado, 0);
        // the partly used credit stays available with its rest
        ASSERT_TRUE(t.qryCreditoIndefinido->Locate("ID_CREDITO_INDEFINIDO", Variant(72823)));
        // 100,00 less the 98,00 taken leaves 2,00. Credit 72822 was used up and must be gone from
        // the list.
        EXPECT_EQ(rtl::AmountToCents(t.qryCreditoIndefinido->FieldByName("VALOR").AsFloat()), 200);
        EXPECT_FALSE(t.qryCreditoIndefinido->Locate("ID_CREDITO_INDEFINIDO", Variant(72822)));
        d.Close();
    });
    // shares of 3,00 and 5,00 split over the credits in the order of their amounts
    EXPECT_EQ(Valor("SELECT LISTAGG(TO_CHAR(DATA, 'DD/MM') || ' ' || VALOR_BRUTO || ' ' || ACRESCIMO1 || ' ' || "
                    "ACRESCIMO2 || ' ' || VALOR_LIQUIDO, ';') WITHIN GROUP (ORDER BY SEQUENCIAL_MOVIMENTO_BANCARIO) FROM "
                    "KORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 72821")
                  .AsString(),
              "20/12 56 1,5 2,5 60;21/12 94 1,5 2,5 98");
    // The identification date marks a credit as used up. 72822 has it, while 72823 still has 2,00
    // to give and must stay without it.
    EXPECT_FALSE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 72822")
                     .IsNull());
    EXPECT_TRUE(Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 72823")
                    .IsNull());
}

TEST_F(IdentificacaoPorTituloTest, ChequeTabPaysTheOpenValueWithMovementsOfTypeOne) {
    Credito(72831, 1000, "20/12/2026");
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        t.SetData_Base(rtl::EncodeDate(2026, 12, 1));
        d.Select("PageControl1", "Cheque");
        d.SetText("ePesqCheque", "72401");
        // The click leaves the search box and so looks the cheque up as well. With the base date
        // on 01/12 the cheque has no addition, and the net value is the 1.000,00 of the credit
        // created above.
        d.Click("b_baixarCh");
        EXPECT_EQ(t.cheque_selecionado, 72401);
        EXPECT_EQ(t.lblVrAcrescimoCh->Caption(), "0,00");
        EXPECT_EQ(t.lblVrLiquidoCh->Caption(), "1.000,00");
        ASSERT_TRUE(t.qryCreditoIndefinido->Locate("ID_CREDITO_INDEFINIDO", Variant(72831)));
        d.Click("btnAdiciona");
        d.Click("SpeedButton3");
        d.Close();
    });
    // The movement takes the date of the credit, 20/12, although the base date of the screen is
    // 01/12.
    EXPECT_EQ(Valor("SELECT TIPO || ' ' || TO_CHAR(DATA, 'DD/MM/YYYY') || ' ' || VALOR_LIQUIDO FROM "
                    "KORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 72401 AND "
                    "SEQUENCIAL_MOVIMENTO_BANCARIO = 72831")
                  .AsString(),
              "1 20/12/2026 1000");
    // One credit used for one cheque gives one link row, in a table separate from the one used for
    // titles.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE WHERE ID_CREDITO_INDEFINIDO = 72831")
                  .AsFloat(),
              1);
}

TEST_F(IdentificacaoPorTituloTest, TitleDialogGrossNetAndItsRefusals) {
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        t.SetData_Base(rtl::EncodeDate(2026, 12, 10));
        d.SetText("edPesquisa", "72304");
        // "&Bruto": 1.000,00 + 20,00 - 5,00; then the same in "&Líquido" gives the gross back
        script_.Modal("F_Identificacao_Credito_Por_Titulo_Detalhe", [](TFormDriver& e) {
            e.SetText("DBEdit1", "1000");
            e.SetText("DBEdit7", "20");
            e.SetText("DBEdit10", "5");
            e.Focus("DBEdit1");
            // Changing to the net mode turns the calculation round: the net is typed and the gross
            // is derived, 1.015,00 + 5,00 - 20,00 = 1.000,00. Getting the first gross back shows
            // that the two directions agree.
            e.Click("Radio_Liquido");
            e.SetText("DBEdit6", "1015");
            e.Focus("DBEdit7");
            e.Click("B_Grava");
        });
        d.Click("b_baixardetalhe");
        // Saving in the dialog copies its values to the fields and labels of the screen. They are
        // the reference for the two refused attempts that follow.
        EXPECT_EQ(rtl::AmountToCents(t.valor_liquido_titulo), 101500);
        EXPECT_EQ(rtl::AmountToCents(t.valor_bruto), 100000);
        EXPECT_EQ(t.lblAcrescimo->Caption(), "20,00");
        EXPECT_EQ(t.lblDesconto->Caption(), "5,00");
        // a gross above today's open value; then "&Sair" leaves the summary as it was
        script_.Modal("F_Identificacao_Credito_Por_Titulo_Detalhe", [this](TFormDriver& e) {
            e.Click("Radio_Bruto");
            script_.Message("O valor bruto não pode ser maior que o valor em aberto do título.");
            // One cent above the open 1.000,00. The check runs when the focus leaves the field,
            // before any attempt to save. The 900,00 typed next is acceptable, so what keeps it
            // out of the summary is leaving through B_Sair.
            e.SetText("DBEdit1", "1000,01");
            e.Focus("DBEdit7");
            e.SetText("DBEdit1", "900");
            e.Focus("DBEdit7");
            e.Click("B_Sair");
        });
        d.Click("b_baixardetalhe");
        EXPECT_EQ(rtl::AmountToCents(t.valor_liquido_titulo), 101500);
        EXPECT_EQ(t.lblValorBruto->Caption(), "1.000,00");
        // an account with sub-accounts is refused on "&Grava"; the summary stays
        const std::string pai = Valor("SELECT MIN(c.CONTA) FROM KORVA_FIS.CONTA_CONTABIL c WHERE c.CODIGO_EMPRESA = 1 "
                                      "AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(c.CODIGO_CONTA_CONTABIL) > 0")
                                    .AsString();
        // MIN over no rows gives null, read here as an empty text. Without an account that has
        // sub-accounts the dialog step would test something else, so the test stops here.
        ASSERT_FALSE(pai.empty());
        script_.Modal("F_Identificacao_Credito_Por_Titulo_Detalhe", [this, pai](TFormDriver& e) {
            // The addition is changed to 30,00 so that a save that went through in spite of the
            // account would be seen in the summary, which must keep 20,00 and 1.015,00.
            e.SetText("DBEdit7", "30");
            e.Focus("DBEdit8");
            e.SetText("DBEdit11", pai);
            e.Focus("DBEdit8");
            script_.Message("A conta acréscimo 1 não é do último nível !");
            e.Click("B_Grava");
            // The refused save leaves the dialog open, so it has to be closed explicitly before
            // the driving function ends.
            e.Click("B_Sair");
        });
        d.Click("b_baixardetalhe");
        EXPECT_EQ(rtl::AmountToCents(t.valor_liquido_titulo), 101500);
        EXPECT_EQ(t.lblAcrescimo->Caption(), "20,00");
        d.Close();
    });
}

TEST_F(IdentificacaoPorTituloTest, ChequeDialogWantsAccountsOfTheLastLevel) {
    Abre([&](TFormDriver& d, TF_Identificacao_Credito_Por_Titulo& t) {
        t.SetData_Base(rtl::EncodeDate(2026, 12, 1));
        d.Select("PageControl1", "Cheque");
        d.SetText("ePesqCheque", "72401");
        script_.Modal("F_Identificacao_Credito_Por_Cheque_Detalhe", [this](TFormDriver& e) {
            e.SetText("DBEdit7", "10");
            e.Focus("DBEdit1");
            // An addition of 10,00 with its account emptied is refused on saving. After B_Sair the
            // label must still read 0,00, which shows that the 10,00 never reached the screen.
            e.SetText("DBEdit11", "");
            script_.Message("Falta Conta Acréscimo 1 !");
            e.Click("B_Grava");
            e.Click("B_Sair");
        });
        d.Click("b_baixardetalheCh");
        EXPECT_EQ(t.lblVrAcrescimoCh->Caption(), "0,00");
        d.Close();
    });
}

}  // namespace
