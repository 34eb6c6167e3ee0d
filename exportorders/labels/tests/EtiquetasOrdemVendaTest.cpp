// The label list of an order, the transfer dialog's checks and criteria and
// the reading screen, driven over the demo orders 541 (origin: boxes of
// two lines, a pallet, a box without line) and 542 (destination); the
// reader is a pseudo-terminal.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/labels/U_ImpressaoEtiquetasMensagem.h"
#include "exportorders/labels/U_OrdemVendaExportacaoEtiquetas.h"
#include "exportorders/labels/U_OrdemVendaExportacaoTransferenciaEtq.h"
#include "exportorders/labels/U_OrdemVendaLeituraEtiquetas.h"
#include "platform/db/Query.h"
#include "platform/devices/testing/Pty.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Fixture for the label list and the transfer dialog, and base of the reading-screen tests. Each
// test gets its own database object and a host form whose tab shows order 541. Dialogs opened by a
// click are answered by script_, so a test has to register its answers before the click that opens
// them.
class EtiquetasTeste : public ::testing::Test {
protected:
    EtiquetasTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        // The error form comes first because the OnException handler set below calls Translate on
        // it. A failure raised by a later click therefore appears as an F_Erro dialog that a test
        // can script.
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        host_ = ui::MakeOwned<ui::TForm>("F_Host");
        host_->Show();
        aba_ = std::make_unique<TAbaEtiquetasOrdemVenda>();
        // The tab is built on the host form, which is why the tests reach its buttons by name
        // through a driver of host_ and not through the tab.
        aba_->Monta(*host_, *host_);
        aba_->Abre(541);
        // Stays 0 when no current company is set. The reading tests key their parameter rows with
        // this value.
        empresa_ = EmpresaAtual().IsNullOrEmpty() ? 0 : EmpresaAtual().AsInteger();
    }
    void TearDown() override {
        // The tab goes before the form it was built on. The two forms created by the application
        // are freed explicitly, and their global pointers are cleared so that none dangles into
        // the next test.
        aba_.reset();
        host_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        // Cleared before erro_ is freed, because the handler captures this fixture and uses that
        // pointer.
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    // Runs the statement through the same call that reads values and drops the result.
    void Executa(const std::string& sql) { banco_.Valor(sql); }
    // Straight to the database file: the temporary triggers that stand for another workstation.
    void Direto(const std::string& sql) {
        // Uses the test database's own connection, which matters for temporary triggers: SQLite
        // keeps them per connection. A failed ASSERT returns from this helper only; the calling
        // test is marked as failed but runs on.
        char* erro = nullptr;
        ASSERT_EQ(sqlite3_exec(banco_.Handle(), sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    }
    double Numero(const std::string& sql) {
        // NULL is read as 0, so a row whose column is empty compares equal to an expected 0.
        const Variant v = banco_.Valor(sql);
        return v.IsNull() ? 0 : v.AsFloat();
    }
    double NaOrdem(int ordem) {
        return Numero("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_ORDEM_VENDA = " + std::to_string(ordem));
    }
    // The transfer dialog: destination, product, criterion and its value, then "&Transferir".
    void Transfere(const std::string& destino, const std::string& produto, const std::string& criterio,
                   const std::string& valor, const std::function<void()>& mensagens) {
        // The script is registered before the button is clicked, since the click opens the dialog
        // and the lambda runs while it is open. The fields are filled in first and mensagens() is
        // called just before the transfer, so the expected message is in place when
        // "B_Transferencia" raises it.
        script_.Modal("F_OrdemVendaExportacaoTransferenciaEtq", [&](TFormDriver& d) {
            d.SetText("edtOrdemVenda", destino);
            d.SetText("edtProduto", produto);
            d.Select("rgCriterio", criterio);
            // Only the two criteria with a value fill in a field; for "Selecionadas" and "Ler
            // Etiqueta" valor is ignored.
            if (criterio == "Quantidade Etiquetas") d.SetText("edtQtdEtq", valor);
            if (criterio == "Peso Líquido") d.SetText("edtPesoEtq", valor);
            mensagens();
            d.Click("B_Transferencia");
            // A refused transfer can leave the dialog open without a result. It is closed here so
            // that the click on the host returns; a dialog that already ended is left alone.
            if (d.Form().Visible() && d.Form().ModalResult() == ui::mrNone) d.Close();
        });
        TFormDriver(*host_).Click("btnTransfEtqOV");
        script_.Verify();
    }

    // Declaration order matters, as members are destroyed in reverse: the scope ends before the
    // script it refers to, and the database outlives the forms and the tab declared after it.
    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    // Not owned here; TearDown hands it back to the application to free.
    TF_Erro* erro_ = nullptr;
    ui::TOwned<ui::TForm> host_;
    std::unique_ptr<TAbaEtiquetasOrdemVenda> aba_;
    int empresa_ = 0;
};

// Checks grouping, totals and gross weight over the eight labels of 541, then the reach of the
// tick button.
TEST_F(EtiquetasTeste, TheOrdersLabelsByLineAndDate) {
    ui::TcxGridDBTableView& g = *aba_->DbtvEtiquetas;
    EXPECT_EQ(aba_->Q_EtqOv->RecordCount(), 8);
    // lines: "0 - SEM LINHA PRODUCAO", "5401 - DESOSSA COLINAS", "5402 - CORTES COLINAS"
    g.FullExpand();
    // An ASSERT and not an EXPECT, because the next lines index group 0 and would read past the
    // end of an empty view.
    ASSERT_GE(g.GroupCount(), 3);
    EXPECT_EQ(g.FooterSummaryTextOf("PESO_LIQUIDO"), "215,700");
    EXPECT_EQ(g.Group(0).Caption, "Linha Produção : 0 - SEM LINHA PRODUCAO; Data Produção : 06/12/2026");
    EXPECT_EQ(g.GroupSummaryText(0, 0), "Etiquetas -> 1");
    // the box without line weighs its own tare; the others the packing's
    ASSERT_TRUE(aba_->Q_EtqOv->Locate("NUMERO_CAIXA", Variant("5400000008")));
    EXPECT_DOUBLE_EQ(aba_->Q_EtqOv->FieldByName("PESO_BRUTO").AsFloat(), 27.5);
    ASSERT_TRUE(aba_->Q_EtqOv->Locate("NUMERO_CAIXA", Variant("5400000001")));
    EXPECT_DOUBLE_EQ(aba_->Q_EtqOv->FieldByName("PESO_BRUTO").AsFloat(), 27.9);
    // the tick buttons act on the current row's line only
    TFormDriver(*host_).Click("b_SelecionarTodosEtqOV");
    int marcadas = 0;
    // Walks the whole data set, adding 1 for each row whose SELECIONADO is "1". This leaves the
    // cursor at the end, so a later step that needs a current row must locate it again.
    for (aba_->Q_EtqOv->First(); !aba_->Q_EtqOv->Eof(); aba_->Q_EtqOv->Next())
        marcadas += aba_->Q_EtqOv->FieldByName("SELECIONADO").AsString() == "1";
    // Four of the eight rows: the other line's labels and the box without line stay unticked.
    EXPECT_EQ(marcadas, 4);
}

// Each case expects one message. The first also lacks a product, yet the message is about the
// order, which shows that the comparison with the origin comes before the product check. The last
// four repeat one payment check under each criterion; the ticked one runs with nothing ticked.
TEST_F(EtiquetasTeste, TransferChecksComeFirst) {
    struct Caso {
        const char* nome;
        std::string destino, produto, criterio, valor, mensagem;
    } casos[] = {
        {"destination is the origin", "541", "", "Quantidade Etiquetas", "2",
         "A Ordem de Venda destino não deve ser a mesma de origem."},
        {"unknown destination", "999999", "1001", "Selecionadas", "", "A Ordem de Venda destino não existe."},
        {"product missing", "542", "", "Peso Líquido", "10", "Informe um produto válido!"},
        {"no quantity", "542", "1001", "Quantidade Etiquetas", "0", "Informe uma quantidade válida!"},
        {"pre-paid by production, number", "543", "1001", "Quantidade Etiquetas", "1",
         "não possui uma ordem de pagamento de adiantamento vinculada!"},
        {"pre-paid by production, weight", "543", "1001", "Peso Líquido", "10",
         "não possui uma ordem de pagamento de adiantamento vinculada!"},
        {"pre-paid by production, ticked", "543", "", "Selecionadas", "",
         "não possui uma ordem de pagamento de adiantamento vinculada!"},
        {"pre-paid by production, reading", "543", "1001", "Ler Etiqueta", "",
         "não possui uma ordem de pagamento de adiantamento vinculada!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The lambda runs inside the dialog's script, so the message is expected from the transfer
        // click and not from the opening of the dialog.
        Transfere(c.destino, c.produto, c.criterio, c.valor, [&] { script_.Message(c.mensagem); });
        EXPECT_EQ(NaOrdem(541), 5);
    }
}

// Both transfers run on the same data: the second starts from what the first left in the origin.
TEST_F(EtiquetasTeste, NumberAndWeightCriteria) {
    // seven labels of 1001 asked, five exist: all move
    Transfere("542", "1001", "Quantidade Etiquetas", "7",
              [&] { script_.Message("Foram transferidas 5 etiquetas do produto 1001-"); });
    // 5101 is the key under which product 1001 is stored in the box rows; 5102 below is that of
    // 1002.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_ORDEM_VENDA = 542 AND SEQUENCIAL_PRODUTO = 5101"), 5);
    // 60 kg of 27 kg labels (1002, line 5402): three labels move
    Transfere("542", "1002", "Peso Líquido", "60", [&] { script_.Message("Foram transferidos 81 Kg´s do produto 1002-"); });
    // Two labels give 54 kg, still short of 60, so a third is taken and the total becomes 81. The
    // weight asked is a minimum to reach, not a ceiling.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_ORDEM_VENDA = 542 AND SEQUENCIAL_PRODUTO = 5102"), 3);
}

TEST_F(EtiquetasTeste, LabelsOfACompanyNotAdmittedAreSkipped) {
    // Without production lines the destination admits none of the labels.
    Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO WHERE ID_ORDEM_VENDA = 542");
    // Two labels were asked but five are reported: a rejected label does not count towards the
    // quantity, so the run goes on through the candidates.
    Transfere("542", "1001", "Quantidade Etiquetas", "2", [&] { script_.Message("5 etiquetas foram rejeitadas."); });
    EXPECT_EQ(NaOrdem(542), 0);
}

TEST_F(EtiquetasTeste, TickedLabelOfAProductTheDestinationLacks) {
    // 1002 (line 5402) is not sold by 542: nothing moves, the run is undone
    ASSERT_TRUE(aba_->Q_EtqOv->Locate("NUMERO_CAIXA", Variant("5400000001")));
    // Each click ticks the line of the current row, so locating a box of each line and clicking
    // twice leaves the labels of both lines ticked, four and three.
    TFormDriver(*host_).Click("b_SelecionarTodosEtqOV");
    ASSERT_TRUE(aba_->Q_EtqOv->Locate("NUMERO_CAIXA", Variant("5400000005")));
    TFormDriver(*host_).Click("b_SelecionarTodosEtqOV");
    // The refusal arrives as an exception and is shown by F_Erro. The text for the user is read
    // from the memo, while the notice that the operation was not concluded is looked for in the
    // technical message.
    Transfere("542", "", "Selecionadas", "", [&] {
        script_.Modal("F_Erro", [](TFormDriver& d) {
            const std::string texto = d.Component("Memo1").GetProperty("Text");
            EXPECT_NE(texto.find("O Produto da Etiqueta selecionada não pertence à Ordem de Venda Destino!"),
                      std::string::npos) << texto;
            const std::string completa = static_cast<TF_Erro&>(d.Form()).sMensagemTecnica;
            EXPECT_NE(completa.find("Operação não concluída!"), std::string::npos) << completa;
            d.Click("SpeedButton1");
        });
    });
    EXPECT_EQ(NaOrdem(542), 0);
    // the list was reloaded: the ticks are gone
    EXPECT_EQ(aba_->Q_EtqOv->RecordCount(), 8);
}

// "Selecionadas" without a product: the advance due is checked for the
// product of each ticked label (1001, the labels of line 5401).
TEST_F(EtiquetasTeste, TickedLabelsWithoutAProductCheckTheAdvanceOfTheirProducts) {
    // Builds the case of an order paid 30% in advance: the payment form, its link to order 543,
    // 1000 kg still to produce of the product keyed 5101, and an advance payment item whose value
    // each case sets.
    Executa("INSERT INTO KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO (ID_FORMA_PAGAMENTO_EXPORTACAO, CODIGO_FORMA_PAGAMENTO, "
            "DESCRICAO, PERCENTUAL_ADIANTAMENTO) VALUES (5490, 'ADT30', '30% antecipado', 30)");
    Executa("UPDATE KORVA_VEN.ORDEM_VENDA SET ID_FORMA_PAGAMENTO_EXPORTACAO = 5490 WHERE ID_ORDEM_VENDA = 543");
    Executa("INSERT INTO KORVA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, "
            "QUANTIDADE, QUANTIDADE_PRODUZIR, QUANTIDADE_PRODUZIDA, SITUACAO) VALUES (5490, 5401, 543, 5101, 1000, 1000, 0, 'A')");
    // Starts at 0 and is overwritten by each case. Its presence is what takes the order past the
    // message about a missing advance payment order.
    Executa("INSERT INTO KORVA_FIN.ORDEM_PAGAMENTO_ITEM (ID_ORDEM_PAGAMENTO_ITEM, ID_ORDEM_PAGAMENTO, ID_ORDEM_VENDA, TIPO, "
            "VALOR_VINCULADO) VALUES (5490, 5490, 543, 'A', 0)");
    struct Caso {
        const char* nome;
        double pago;
        std::string mensagem;
        int movidas;
    } casos[] = {
        // 1000 kg to produce at 4,50 with 30% in advance: 1.350,00 due
        {"advance short", 1000,
         "o valor referente ao Adiantamento pago não corresponde aos 30% conforme condição de pagamento! Valor "
         "Adiantamento Calculado R$1.350,00 Valor Adiantamento Pago R$1.000,00",
         0},
        {"advance paid", 1350, "Foram transferidas 4 etiquetas", 4},
    };
    // The order of the cases matters. The short advance moves nothing and leaves the labels for
    // the second case, which does move them.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("UPDATE KORVA_FIN.ORDEM_PAGAMENTO_ITEM SET VALOR_VINCULADO = " + std::to_string(c.pago) +
                " WHERE ID_ORDEM_PAGAMENTO_ITEM = 5490");
        // Located and ticked anew in each case, because the ticks do not outlive a reload of the
        // list.
        ASSERT_TRUE(aba_->Q_EtqOv->Locate("NUMERO_CAIXA", Variant("5400000001")));
        TFormDriver(*host_).Click("b_SelecionarTodosEtqOV");
        Transfere("543", "", "Selecionadas", "", [&] { script_.Message(c.mensagem); });
        EXPECT_EQ(NaOrdem(543), c.movidas);
    }
}

// The reading screen over a pseudo-terminal: the workstation's reader on the pty's slave.
class LeituraTeste : public EtiquetasTeste {
protected:
    void SetUp() override {
        // The base set-up must run first: it opens the host and fills in empresa_, which the
        // inserts below use.
        EtiquetasTeste::SetUp();
        ASSERT_TRUE(pty_.Ok());
        // The existing parameters are removed so that the rows inserted here are the only ones the
        // screen can find.
        Executa("DELETE FROM KORVA_PCP.PARAMETRO_BALANCA");
        Executa("DELETE FROM KORVA_PCP.PARAMETROS");
        // The reader's settings are kept per company and workstation, the latter in upper case.
        // The port is the pty's slave end, so what a test writes to pty_ arrives at the screen as
        // serial input.
        banco_.Host().Execute("INSERT INTO KORVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, "
                              "BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, "
                              "CONTROLE_FLUXO_LEITOR) VALUES (:1, :2, :3, 9600, 8, '1', 'Nenhum', 'Nenhum')",
                              {Variant(empresa_), Variant(rtl::UpperCase(NomeEstacao())), Variant(pty_.Slave())});
        // With MENSAGEM_AUTOMATICA at 0 the tests close the message boxes by button; the
        // self-closing test switches it to 1.
        Executa("INSERT INTO KORVA_PCP.PARAMETROS (CODIGO_EMPRESA, MENSAGEM_AUTOMATICA) VALUES (" +
                std::to_string(empresa_) + ", 0)");
    }
    // Shows the reading screen of 541 -> 542 for product 1001; drive runs on it.
    void Leitura(const std::function<void(TFormDriver&, TF_OrdemVendaLeituraEtiquetas&)>& drive,
                 const std::string& produto = "1001") {
        auto& f = ui::Application().CreateForm<TF_OrdemVendaLeituraEtiquetas>("F_OrdemVendaLeituraEtiquetas");
        // Frees the form when Leitura is left, also when drive throws, so a failing test leaves no
        // screen behind for the next one.
        struct Libera {
            TF_OrdemVendaLeituraEtiquetas& f;
            ~Libera() { ui::Application().FreeComponent(f); }
        } libera{f};
        // Orders and product are set before ShowModal, so they are in place when the form's show
        // event runs.
        f.OrdemVendaOrigem = 541;
        f.OrdemVendaDestino = 542;
        // The screen takes the code from the text before the "-": "1001-CARNE" gives "1001".
        f.Produto = produto + "-CARNE";
        // drive runs while the screen is modal; the Close after it is what lets ShowModal return.
        script_.Modal("F_OrdemVendaLeituraEtiquetas", [&](TFormDriver& d) {
            drive(d, f);
            d.Close();
        });
        f.ShowModal();
        script_.Verify();
    }
    // A code sent by the reader and processed.
    void Le(TF_OrdemVendaLeituraEtiquetas& f, const std::string& codigo) {
        // CR LF ends a packet; without it the code would not count as complete.
        pty_.Write(codigo + "\r\n");
        // Reads directly, waiting up to 1000 ms, instead of relying on the polling timer, which
        // follows the application's clock. The code is thus processed by the time Le returns and
        // the caller can check the database at once.
        ui::Application().Guard(nullptr, [&] { f.LeLeitor(1000); });
    }
    void Erro(const std::string& texto) {
        // Only registers the expected box, so it must be called before Le. The text is captured by
        // copy because the lambda runs after this method has returned.
        script_.Modal("F_ImpressaoEtiquetasMensagem", [texto](TFormDriver& d) {
            auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(d.Form());
            EXPECT_EQ(m.Panel1->Caption(), texto);
            d.Click("btnOK");
        });
    }
    void Pergunta(const std::string& parte, bool sim) {
        script_.Modal("F_ImpressaoEtiquetasMensagem", [parte, sim](TFormDriver& d) {
            auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(d.Form());
            // Looks for a part of the question only, whereas Erro compares the whole text.
            EXPECT_NE(m.Label1->Caption().find(parte), std::string::npos) << m.Label1->Caption();
            d.Click(sim ? "btnSim" : "btnNao");
        });
    }
    testes::Pty pty_;
};

// The cases share one screen and one database, so movidas is a running total and the order counts:
// "box already moved" needs the move made by the case before it.
TEST_F(LeituraTeste, CodesReadOverTheSerialPort) {
    struct Caso {
        const char* nome;
        std::string codigo, erro;
        int movidas;  // boxes of 541 moved to 542 after the code
    } casos[] = {
        {"no layout for the length", "123456789", "Código de Barras não parametrizado!", 0},
        {"unknown box", "9999999999ABC", "Etiqueta não localizada!", 0},
        {"box of another product", "5400000005ABC", "O Produto informado não pertence a caixa lida!", 0},
        {"box of the origin", "5400000001ABC", "", 1},
        {"box already moved", "5400000001ABC", "Esta caixa não pertence a Ordem de Venda Origem !", 1},
        {"20-character layout", "X0015400000002XXXXXX", "", 2},
        {"pallet number that is no pallet", "P999", "Pallet não encontrado !", 2},
    };
    // In the 13-character codes the box number is the first ten characters. In the 20-character
    // one it follows four others: "X001", "5400000002", "XXXXXX".
    Leitura([&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
        // Without an open port the reads below could not arrive; the ASSERT leaves this lambda and
        // the screen is then closed as usual.
        ASSERT_TRUE(f.ComPortLeitor->Connected());
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // For a case without an error no box is registered, so the code has to be processed
            // without a dialog.
            if (!c.erro.empty()) Erro(c.erro);
            Le(f, c.codigo);
            script_.Verify();
            EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_ORDEM_VENDA = 542"), c.movidas);
        }
        EXPECT_EQ(f.Label4->Caption(), "Total de Caixas transferidas: 2");
    });
}

TEST_F(LeituraTeste, AShortReadIsIgnoredAndSharedNumbersMoveOnlyTheOrigins) {
    // another order's box carries the same number
    Executa("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, CODIGO_EMPRESA, ID_ORDEM_VENDA, SEQUENCIAL_PRODUTO, PESO, "
            "NUMERO_CAIXA, EXPEDIDO, CANCELADO) VALUES (5490, 1, 501, 5101, 27, '5400000001', 0, 0)");
    // 11 characters: the box number from position 3 takes ten, but only nine are there
    Executa("INSERT INTO KORVA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, DESCRICAO, CAMPO_CHAVE) "
            "VALUES (5490, 'CURTA', 11)");
    // Position 3 plus ten digits needs a code of at least 12 characters, while this layout is
    // chosen for a length of 11.
    Executa("INSERT INTO KORVA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, ID_PARAMETRO_CODIGO_BARRAS, "
            "COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES (5490, 5490, 'NUMERO_CAIXA', 3, 10)");
    Leitura([&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
        // No error box is registered: a cut-off number is dropped silently and not looked up as if
        // it were a box.
        Le(f, "XX540000000");
        script_.Verify();
        Le(f, "5400000001ABC");
        script_.Verify();
    });
    // Row 5401 is the origin's box and row 5490 the one added above with the same number. Only the
    // first may change, so the move must depend on the order as well as on the number.
    EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 5401"), 542);
    EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 5490"), 501);
}

TEST_F(LeituraTeste, ABoxOnAPalletMovesThePallet) {
    Leitura([&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
        // Answering no has to leave the pallet where it is, and the single box must not move
        // without it.
        Pergunta("Esta caixa pertence a um pallet que possui 2 caixas.", false);
        Le(f, "5400000003ABC");
        script_.Verify();
        EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.PALLET WHERE ID_PALLET = 5401"), 541);
        Pergunta("Esta caixa pertence a um pallet que possui 2 caixas.", true);
        Le(f, "5400000003ABC");
        script_.Verify();
        EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.PALLET WHERE ID_PALLET = 5401"), 542);
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_PALLET = 5401 AND ID_ORDEM_VENDA = 542"), 2);
        // The boxes of the pallet are counted, not the pallet; the refused first reading added
        // nothing.
        EXPECT_EQ(f.Label4->Caption(), "Total de Caixas transferidas: 2");
    });
}

// A box that does not move at the last moment (shipped by another
// workstation between the look-up and the update, or the update failing) is
// reported, stays in the origin and is not counted.
TEST_F(LeituraTeste, ABoxThatDoesNotMoveIsReportedAndStaysInTheOrigin) {
    // RAISE(IGNORE) skips the row, so the update succeeds with no row changed; RAISE(ABORT) makes
    // the statement itself fail. Both must end in the same message, which means the number of
    // updated rows has to be looked at and not just the absence of an error.
    struct Caso {
        const char* nome;
        const char* acao;
    } casos[] = {
        {"no row updated", "RAISE(IGNORE)"},
        {"the update fails", "RAISE(ABORT, 'caixa presa')"},
    };
    Leitura([&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // The quoted name, dot included, is a single table name in SQLite. The trigger fires
            // only when the order of row 5401 is changed, so the look-up before it works normally.
            Direto(std::string("CREATE TEMP TRIGGER prende_caixa BEFORE UPDATE OF ID_ORDEM_VENDA ON \"KORVA_PCP.LOTE_ENTRADA\" "
                               "WHEN OLD.ID_LOTE_ENTRADA = 5401 BEGIN SELECT ") +
                   c.acao + "; END");
            Erro("Erro na transferência da caixa para a nova ordem de venda !");
            Le(f, "5400000001ABC");
            script_.Verify();
            // Dropped within the loop because the next case creates a trigger of the same name.
            Direto("DROP TRIGGER prende_caixa");
            EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 5401"), 541);
            EXPECT_EQ(NaOrdem(542), 0);
            EXPECT_EQ(f.Label4->Caption(), "Total de Caixas transferidas: 0");
        }
    });
}

// A pallet whose row does not move takes its boxes back: pallet and boxes
// stay in the origin, also when the reading runs inside a caller's transaction
// that goes on and commits.
TEST_F(LeituraTeste, APalletThatDoesNotMoveKeepsItsBoxesInTheOrigin) {
    // The trigger blocks the pallet's row but not its boxes, so boxes found in the origin
    // afterwards show that their move was undone or never made.
    struct Caso {
        const char* nome;
        const char* acao;
        bool transacaoAberta;
    } casos[] = {
        {"pallet row not updated", "RAISE(IGNORE)", false},
        {"pallet update fails", "RAISE(ABORT, 'pallet preso')", false},
        {"inside the caller's transaction", "RAISE(ABORT, 'pallet preso')", true},
    };
    db::TDatabase& banco = banco_.Database1();
    const auto naOrigem = [&] {
        EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.PALLET WHERE ID_PALLET = 5401"), 541);
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_PALLET = 5401 AND ID_ORDEM_VENDA = 541"), 2);
    };
    Leitura([&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            Direto(std::string("CREATE TEMP TRIGGER prende_pallet BEFORE UPDATE OF ID_ORDEM_VENDA ON \"KORVA_PCP.PALLET\" "
                               "BEGIN SELECT ") +
                   c.acao + "; END");
            // The screen then works inside a transaction it did not start. SQLite's ABORT undoes
            // only the failing statement, so box updates made earlier would remain unless the
            // screen takes them back itself.
            if (c.transacaoAberta) banco.StartTransaction();
            Pergunta("Este Pallet possui: 2 caixas. ", true);
            Erro("Erro na transferência do pallet para a nova ordem de venda !");
            Le(f, "p5401");
            script_.Verify();
            naOrigem();
            if (c.transacaoAberta) {
                // The failure must not end the caller's transaction. The check is repeated after
                // Commit because a box move left pending would only become permanent there.
                EXPECT_TRUE(banco.InTransaction());
                banco.Commit();
                naOrigem();
            }
            Direto("DROP TRIGGER prende_pallet");
            EXPECT_EQ(f.Label4->Caption(), "Total de Caixas transferidas: 0");
        }
    });
}

TEST_F(LeituraTeste, ProductsCompareAsNumbersAndPalletCodes) {
    // "p" starts a pallet code whatever its length; the product "0001001" is 1001
    Leitura(
        [&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
            // Compared as text, "0001001" and "1001" would differ and the pallet would be refused;
            // reaching this question shows they were taken as equal.
            Pergunta("Este Pallet possui: 2 caixas. ", true);
            Le(f, "p5401");
            script_.Verify();
            EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.PALLET WHERE ID_PALLET = 5401"), 542);
        },
        "0001001");
}

TEST_F(LeituraTeste, SelfClosingBoxesAndManualTyping) {
    // without a port: the notice, closed by the timer 3000 ms after the screen was created
    Executa("DELETE FROM KORVA_PCP.PARAMETRO_BALANCA");
    Executa("UPDATE KORVA_PCP.PARAMETROS SET MENSAGEM_AUTOMATICA = 1");
    // The counter belongs to the application, so the test compares the difference and not the
    // absolute value.
    const int toques = ui::Application().BeepCount();
    // Registered before Leitura registers the screen itself, because the notice appears while the
    // screen is being shown.
    script_.Modal("F_ImpressaoEtiquetasMensagem", [](TFormDriver& d) {
        auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(d.Form());
        EXPECT_NE(m.Label1->Caption().find("É necessário configurar a porta do Leitor"), std::string::npos);
        // One millisecond short of the limit the box must still be open; the next step reaches
        // exactly 3000.
        ui::Application().AdvanceTime(2999);
        EXPECT_EQ(d.Form().ModalResult(), ui::mrNone);
        ui::Application().AdvanceTime(1);
    });
    Leitura([&](TFormDriver& d, TF_OrdemVendaLeituraEtiquetas& f) {
        EXPECT_FALSE(f.ComPortLeitor->Connected());
        // Typing is locked until the manual box is ticked, even when there is no reader to read
        // from.
        EXPECT_FALSE(f.EdtCodBar->Enabled());
        d.Check("checkManual", true);
        EXPECT_TRUE(f.EdtCodBar->Enabled());
        // an error box closes itself after 3000 ms
        script_.Modal("F_ImpressaoEtiquetasMensagem", [](TFormDriver& m) {
            // The clock is advanced while the box is open, so the timer and not a button closes
            // it, with the result of an OK.
            ui::Application().AdvanceTime(3000);
            EXPECT_EQ(m.Form().ModalResult(), ui::mrOk);
        });
        d.SetText("EdtCodBar", "9999999999ABC");
        d.Key("Enter");
        script_.Verify();
        d.SetText("EdtCodBar", "5400000002ABC");
        d.Key("Enter");
        // The field is emptied after a code is processed, ready for the next one.
        EXPECT_EQ(f.EdtCodBar->Text(), "");
        EXPECT_EQ(Numero("SELECT ID_ORDEM_VENDA FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 5402"), 542);
    });
    // Two beeps in the whole session, in which two boxes opened: the notice and the error.
    EXPECT_EQ(ui::Application().BeepCount() - toques, 2);
}

TEST_F(LeituraTeste, TheCounterGroupsThousands) {
    Leitura([&](TFormDriver&, TF_OrdemVendaLeituraEtiquetas& f) {
        // Adds to the counter directly, as no demo transfer is large enough to reach a thousands
        // separator.
        f.AcumulaCaixas(1234);
        EXPECT_EQ(f.Label4->Caption(), "Total de Caixas transferidas: 1.234");
    });
}

}  // namespace
