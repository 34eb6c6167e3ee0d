// The instruction screen driven as a user would: several titles through one
// dialog, the complement rules, a change of collection species with its
// account and the fine and interest it brings, a failing confirmation; and
// return mode over the host's goods-return form.
#include <gtest/gtest.h>

#include <string>

#include "database/testing/BancoTeste.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/ui/ScriptedInteraction.h"
#include "receivables/tests/DialogosGlobais.h"
#include "receivables/U_Instrucao_Titulo.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;
using ui::TFormDriver;

constexpr int kNumerica = 4101;  // complement typed as a number
constexpr int kPedido = 40001;   // the returned order

// tela_ is declared last and devolucao_ just before it, so the screen is gone before the return
// form, the dialogs, the script and the database it works with.
class InstrucaoTituloTest : public ::testing::Test {
protected:
    // Adds the instructions the tests tell apart: 4101 takes a number ('N'), 4102 to 4104 take
    // text ('C'). Codes from 4101 up stay clear of the model's own instructions, such as 1, 5, 6
    // and 7, which the tests use as they are.
    void SetUp() override {
        Executa("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                "TIPO_COMPLEMENTO) VALUES (4101, 'CONCEDER DESCONTO EM VALOR', 1, 'N')");
        Executa("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                "TIPO_COMPLEMENTO, CAMPO_MODIFICACAO) VALUES (4102, 'ABATIMENTO DEVOLUCAO INTEGRAL', 1, 'C', 'V')");
        Executa("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                "TIPO_COMPLEMENTO, CAMPO_MODIFICACAO) VALUES (4103, 'ABATIMENTO DEVOLUCAO PARCIAL', 1, 'C', 'V')");
        Executa("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                "TIPO_COMPLEMENTO) VALUES (4104, 'CLASSIFICACAO SEM ENVIO', 1, 'C')");
        // Maps each kind of return to an instruction. 4103 serves both a partial return and a full
        // one settled by deposit, so in a full return it shows that the deposit rule was taken,
        // while 4102 shows the electronic one.
        Executa("UPDATE KORVA_FIN.PARAMETROS SET CODIGO_INSTRUCAO_INTEGRAL = 4102, CODIGO_INSTRUCAO_PARCIAL = 4103, "
                "INSTRUCAO_INTEGRAL_DEPOSITO = 4103, CLASSIFICACAO_SEM_ENVIO = 4104, CLASSIFICACAO_COM_ENVIO = 4101, "
                "CODIGO_INSTRUCAO_COBRANCA = NULL");
        // Leaves species 3 as the only electronic one, so typing species 3 or 2 decides the branch
        // in return mode.
        Executa("UPDATE KORVA_FIN.ESPECIE_COBRANCA SET COBRANCA_ELETRONICA = "
                "CASE WHEN ID_ESPECIE_COBRANCA = 3 THEN 1 ELSE 0 END");
        Executa("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
    }
    // The screen goes first, as in return mode it works on the form the global points to; then the
    // pointer is cleared, since devolucao_ ends with the fixture.
    void TearDown() override {
        tela_.reset();
        hostscreens::F_DevolucaoMercadoria = nullptr;
    }
    void Executa(const std::string& sql, const std::vector<Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    Variant Valor(const std::string& sql, const std::vector<Variant>& p = {}) { return banco_.Valor(sql, p); }
    int64_t Conta(const std::string& sql) { return Valor(sql).AsInt64(); }

    // An open title of company 1 (origin "D", bank 341), related to the returned order.
    void NovoTitulo(int chave, double valor) {
        // Values follow the order in which the placeholders first appear: :c, :n, :e, :v2, :v. The
        // number is the key after a T, T40101 for 40101, and the due date in 2099 keeps the title
        // from falling overdue.
        Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, ID_ESPECIE_COBRANCA, CODIGO_BANCO, "
                "ORIGEM, SEQUENCIAL_ESPECIE_TITULO) VALUES (:c, 1, 1, :n, 4, :e, :v2, :v, 3, 341, 'D', 1)",
                {Variant(chave), Variant("T" + std::to_string(chave)), Variant::FromDate(EncodeDate(2026, 11, 1)),
                 Variant::FromDate(EncodeDate(2099, 2, 1)), Variant(valor)});
        // Ties the title to the order, the key by which return mode's list is queried. The row
        // refers to the title, so code that deletes a title deletes this row first.
        Executa("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) "
                "VALUES (:c, :p)",
                {Variant(chave), Variant(kPedido)});
    }
    // What return mode depends on is in place before Show: the global pointer, the flag and the
    // opened list. The screen belongs to tela_; a second call replaces it, so references to the
    // earlier one end there.
    TF_Instrucao_Titulo& AbreTela(bool devolucao = false) {
        tela_ = ui::MakeOwned<TF_Instrucao_Titulo>("F_Instrucao_Titulo");
        F_Instrucao_Titulo = tela_.get();
        tela_->devolucao = devolucao;
        if (devolucao) {
            // what the wizard does before showing the screen
            db::TQuery& q = *tela_->Q_Titulo;
            q.SQL().SetText(devolucao_.Q_InstrucaoTitulo.SQL().Text());
            q.ParamByName("SEQUENCIAL_PEDIDO").SetValue(Variant(kPedido));
            q.Open();
            for (ui::TControl* c : {static_cast<ui::TControl*>(tela_->ComboBox1),
                                    static_cast<ui::TControl*>(tela_->ComboBox2),
                                    static_cast<ui::TControl*>(tela_->B_Pesquisa)})
                c->SetEnabled(false);
        }
        tela_->Show();
        return *tela_;
    }
    // The titles of the list whose keys are given, marked in the grid.
    void Marca(TFormDriver& d, std::initializer_list<int> chaves) {
        // Locate moves the cursor to the key, and RecNo then gives the row number MarkRow wants. A
        // failed ASSERT_TRUE returns from this helper only; the calling test goes on with fewer
        // rows marked.
        db::TDataSet& q = *tela_->Q_Titulo;
        for (int c : chaves) {
            ASSERT_TRUE(q.Locate("Chave", Variant(c))) << c;
            d.MarkRow("DBGrid1", q.RecNo());
        }
    }
    // The goods-return form of the host with the return's totals.
    void Devolucao(int tipo, int extensao, double totalDesconto2, double icmsSt, double totalDesconto) {
        // Fills the fixture's return form: type and extent, one item with the totals, the
        // parameters of company 1 and the return's row. It appends the item and inserts under the
        // fixed key 40001, so a second call in one test needs the item rows, Q_Parametros and
        // DEVOLUCAO_PEDIDO cleared first.
        hostscreens::F_DevolucaoMercadoria = &devolucao_;
        devolucao_.RaruzoRadioGroup1.ItemIndex = tipo;
        devolucao_.RaruzoRadioGroup2.ItemIndex = extensao;
        devolucao_.pedido_devolvido = kPedido;
        db::TDataSet& w = devolucao_.Q_WorkItemPedido;
        w.Append();
        w.FieldByName("SEQUENCIAL_PRODUTO").SetAsFloat(1);
        w.FieldByName("TOTAL_DESCONTO_2").SetAsFloat(totalDesconto2);
        w.FieldByName("TOTAL_VALOR_ICMS_ST").SetAsFloat(icmsSt);
        w.FieldByName("TOTAL_DESCONTO").SetAsFloat(totalDesconto);
        w.FieldByName("TOTAL_GERAL").SetAsFloat(totalDesconto);
        w.Post();
        devolucao_.Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(Variant(1));
        devolucao_.Q_Parametros.Open();
        Executa("INSERT INTO KORVA_VEN.DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (40001, :p)",
                {Variant(kPedido)});
        devolucao_.id_devolucao = 40001;
    }

    testes::BancoTeste banco_{"MARIA", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    testes::DialogosGlobais dialogos_;
    hostscreens::TF_DevolucaoMercadoria devolucao_;
    ui::TOwned<TF_Instrucao_Titulo> tela_;
};

TEST_F(InstrucaoTituloTest, ThreeTitlesTakeOneDialogAndConfirmTogether) {
    // The values come to 100 + 200.5 + 200.5 = 501, the figure Label6 must show.
    for (int c : {40101, 40102, 40103}) NovoTitulo(c, c == 40101 ? 100 : 200.5);
    TF_Instrucao_Titulo& t = AbreTela();
    TFormDriver d(t);
    EXPECT_EQ(t.Lb_Instrucao->Caption(), "< Nenhum >");
    EXPECT_FALSE(t.b_confirmar->Enabled());
    d.SetText("Edit_Instrucao", std::to_string(kNumerica));
    d.Focus("ComboBox1");
    EXPECT_EQ(t.Lb_Instrucao->Caption(), "CONCEDER DESCONTO EM VALOR");
    Marca(d, {40101, 40102, 40103});
    // One dialog is scripted for the three marked titles; what is typed once must be copied to
    // each line.
    script_.Modal("F_Instrucao_Titulo_Detalhe", [](TFormDriver& e) {
        e.SetText("DBEdit1", "15");
        e.SetText("DBMemo1", "Acordo comercial");
        e.Click("B_OK");
    });
    d.Click("b_adiciona");
    script_.Verify();
    db::TDataSet& l = *t.Q_Instrucao;
    ASSERT_EQ(l.RecordCount(), 3);
    for (l.First(); !l.Eof(); l.Next()) {
        EXPECT_EQ(l.FieldByName("COMPLEMENTO").AsString(), "15");
        EXPECT_EQ(l.FieldByName("OBSERVACAO").AsString(), "Acordo comercial");
        EXPECT_DOUBLE_EQ(l.FieldByName("DATA").AsDateTime(), rtl::Date());
    }
    EXPECT_EQ(t.Label6->Caption(), rtl::FormatFloat("0.00", 501));
    // the pending titles leave the list
    t.Q_Titulo->First();
    EXPECT_FALSE(t.Q_Titulo->Locate("Chave", Variant(40102)));
    EXPECT_TRUE(t.b_confirmar->Enabled());

    script_.Message("Operação confirmada !");
    d.Click("b_confirmar");
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE CODIGO_INSTRUCAO_COBRANCA = 4101 "
                    "AND COMPLEMENTO = '15' AND SEQ_CONTA_CORRENTE IS NULL"),
              3);
    EXPECT_EQ(t.Label6->Caption(), rtl::FormatFloat("0.00", 0));
    EXPECT_DOUBLE_EQ(t.valor_total, 0);
    EXPECT_FALSE(t.b_confirmar->Enabled());
    EXPECT_EQ(t.Edit_Instrucao->Text(), "");
}

// Each case sets either mensagem or gravado, and the one that is null tells the loop which path to
// check. No line is confirmed, so title 40101 is offered again by the next case's screen.
TEST_F(InstrucaoTituloTest, ComplementRulesOfTheDialog) {
    NovoTitulo(40101, 100);
    struct Caso {
        const char* instrucao;
        const char* digitado;
        const char* mensagem;  // refused with it, the dialog stays
        const char* gravado;   // else the line's complement
    } casos[] = {
        {"7", "qualquer", nullptr, "."},  // "V": no complement, locked
        {"4101", "-3", "Não são permitidos valores negativos!", nullptr},
        {"4101", "12,5", nullptr, "12,5"},
        {"6", "31/02/2026", "Data inválida. Por favor, verifique!", nullptr},
        {"6", "10/01/2027", nullptr, "10/01/2027"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.instrucao) + " " + c.digitado);
        TF_Instrucao_Titulo& t = AbreTela();
        TFormDriver d(t);
        d.SetText("Edit_Instrucao", c.instrucao);
        d.Focus("ComboBox1");
        ASSERT_TRUE(t.Q_Titulo->Locate("Chave", Variant(40101)));
        script_.Modal("F_Instrucao_Titulo_Detalhe", [&](TFormDriver& e) {
            auto& f = static_cast<TF_Instrucao_Titulo_Detalhe&>(e.Form());
            // For instruction 7 the field is locked, so digitado is not typed and the line must
            // hold the dot the screen supplies.
            if (std::string(c.instrucao) == "7") {
                EXPECT_TRUE(f.DBEdit1->ReadOnly());
            } else {
                e.SetText("DBEdit1", c.digitado);
            }
            if (c.mensagem) script_.Message(c.mensagem);
            e.Click("B_OK");
            if (c.mensagem) {
                // mrNone means the refusal left the dialog open; the cancel then ends it without
                // adding a line.
                EXPECT_EQ(e.Form().ModalResult(), ui::mrNone);
                e.Click("B_Cancela");
            }
        });
        d.Click("b_adiciona");
        script_.Verify();
        if (c.gravado) {
            ASSERT_EQ(t.Q_Instrucao->RecordCount(), 1);
            EXPECT_EQ(t.Q_Instrucao->FieldByName("COMPLEMENTO").AsString(), c.gravado);
        } else {
            EXPECT_EQ(t.Q_Instrucao->RecordCount(), 0);
            EXPECT_FALSE(t.b_confirmar->Enabled());
        }
        tela_.reset();
    }
}

// Three attempts on the same title: no account, an account of the wrong bank, and the right one.
// The first two are refused and add no line.
TEST_F(InstrucaoTituloTest, SpeciesChangeNeedsTheAccountAndBringsTheSpeciesCharges) {
    NovoTitulo(40101, 1000);
    Executa("UPDATE KORVA.CONFIG_KORVA SET CALCULO_MORA = 'METODO_C', CALCULO_MULTA = NULL");
    TF_Instrucao_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.SetText("Edit_Instrucao", "5");  // "ALTERAR ESPÉCIE DE COBRANÇA"
    d.Focus("ComboBox1");
    EXPECT_TRUE(t.Edit_Especie->Enabled());
    d.SetText("Edit_Especie", "2");  // Banco do Brasil, type CO
    d.Focus("ComboBox1");
    EXPECT_TRUE(t.pnlContaCorrente->Visible());
    EXPECT_EQ(t.Lb_Especie->Caption(), "Cobrança Banco do Brasil");
    t.EdtEmpresaLocal->SetText("1");
    ASSERT_TRUE(t.Q_Titulo->Locate("Chave", Variant(40101)));
    script_.Message("Conta Corrente não Informada!\rPreenchimento obrigatório para Instruções de alteração de Espécie "
                    "de Cobrança.");
    d.Click("b_adiciona");
    script_.Verify();
    EXPECT_EQ(t.Q_Instrucao->RecordCount(), 0);
    // an account of another bank is not the species' one
    t.EdtContaCorrente->SetText("12345");
    script_.Message("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!");
    d.Click("b_adiciona");
    script_.Verify();
    t.EdtContaCorrente->SetText("56789");
    d.Click("b_adiciona");  // no dialog for a species change
    script_.Verify();
    ASSERT_EQ(t.Q_Instrucao->RecordCount(), 1);
    // For a change of species the complement is the new species' code, and the line carries the
    // account's key, 100, not the number 56789.
    EXPECT_EQ(t.Q_Instrucao->FieldByName("COMPLEMENTO").AsString(), "2");
    EXPECT_EQ(t.Q_Instrucao->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsInteger(), 100);
    EXPECT_EQ(t.lblDescricaoBanco->Caption(), "1 - Banco do Brasil S.A.");
    script_.Message("Operação confirmada !");
    d.Click("b_confirmar");
    script_.Verify();
    EXPECT_EQ(Conta("SELECT SEQ_CONTA_CORRENTE FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 40101"), 100);
    // METODO_C: the species' daily percentage as it is; the fine, not METODO_C, the species' value as it is
    EXPECT_DOUBLE_EQ(Valor("SELECT MORA_DIARIA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40101").AsFloat(),
                     0.033);
    // The title is worth 1000, so a fine turned from percentage into money would be 20 and not 2,
    // and the daily charge above 0.33 and not 0.033.
    EXPECT_DOUBLE_EQ(Valor("SELECT MULTA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40101").AsFloat(), 2);
    EXPECT_FALSE(t.pnlContaCorrente->Visible());
}

TEST_F(InstrucaoTituloTest, AFailingInsertKeepsNoneOfTheConfirmation) {
    NovoTitulo(40101, 100);
    NovoTitulo(40102, 100);
    TF_Instrucao_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.SetText("Edit_Instrucao", "1");  // "PROTESTAR", no complement
    d.Focus("ComboBox1");
    Marca(d, {40101, 40102});
    script_.Modal("F_Instrucao_Titulo_Detalhe", [](TFormDriver& e) { e.Click("B_OK"); });
    d.Click("b_adiciona");
    script_.Verify();
    ASSERT_EQ(t.Q_Instrucao->RecordCount(), 2);
    // the second title disappears meanwhile
    Executa("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40102");
    // The relationship row went first because it refers to the title. The pending line stays on
    // the screen, so confirming now tries to insert an instruction for a title that is gone.
    Executa("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40102");
    // Called directly, not by a click, so that the exception reaches this check instead of the
    // application's OnException handler.
    EXPECT_ANY_THROW(t.b_confirmarClick());
    // Title 40101 still exists and could be instructed by itself; its count of 0 shows that the
    // two lines stand or fall together. Both stay in the list for another attempt, and no
    // transaction is left open.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 40101"), 0);
    EXPECT_EQ(t.Q_Instrucao->RecordCount(), 2);
    EXPECT_FALSE(banco_.Database1().InTransaction());
}

// Each case describes a return and gives the instruction and complement the screen must work out
// from it. In the cases with composicao O the amount is the overprice discount rounded to cents;
// in the others it is the two totals added, 250 + 50 = 300, written 300,00. A smaller title caps
// it: 120 against 300 gives 120. A full return gives 4102 with species 3 and 4103 with species 2;
// a classification gives 4101 and 4104.
TEST_F(InstrucaoTituloTest, ReturnModeDerivesInstructionAndComplement) {
    struct Caso {
        const char* nome;
        int tipo, extensao;
        bool quebra;
        const char* especie;
        const char* composicao;
        double desconto2, icms, sobrepreco;
        double valorTitulo;
        const char* instrucao;
        const char* complemento;
    } casos[] = {
        {"integral, electronic", 0, 1, false, "3", "", 250, 50, 0, 2000, "4102", "300,00"},
        {"integral, smaller open value", 0, 1, false, "3", "", 250, 50, 0, 120, "4102", "120"},
        {"integral, deposit", 0, 1, false, "2", "", 1000.5, 0, 0, 2000, "4103", "1.000,50"},
        {"classification without sending", 6, 0, false, "2", "", 10, 0, 0, 2000, "4104", "10,00"},
        {"weight break as classification", 0, 0, true, "3", "", 0, 0, 0, 2000, "4101", "0"},
        {"premium composition half up", 0, 1, false, "3", "O", 0, 0, 10.005, 2000, "4102", "10,01"},
        {"premium composition down", 0, 1, false, "3", "O", 0, 0, 10.004, 2000, "4102", "10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The title is inserted afresh with the case's value, and the item rows, parameters and
        // return row are cleared because Devolucao adds them again. In the first round there is no
        // such title to remove.
        Executa("DELETE FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40101");
        Executa("DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 40101");
        NovoTitulo(40101, c.valorTitulo);
        devolucao_.Q_WorkItemPedido.EmptyDataSet();
        devolucao_.Q_Parametros.Close();
        Executa("DELETE FROM KORVA_VEN.DEVOLUCAO_PEDIDO");
        Devolucao(c.tipo, c.extensao, c.desconto2, c.icms, 0);
        devolucao_.CheckBox1.Checked = c.quebra;
        devolucao_.Q_WorkItemPedido.Edit();
        devolucao_.Q_WorkItemPedido.FieldByName("DESCONTO_SOBREPRECO").SetAsFloat(c.sobrepreco);
        devolucao_.Q_WorkItemPedido.Post();
        devolucao_.Q_Representante.Close();
        // A one-row query feeds the composition to the screen in place of a stored representative;
        // it is closed before its text changes and opened before the screen is.
        devolucao_.Q_Representante.SQL().SetText(std::string("SELECT '") + c.composicao + "' COMPOSICAO FROM DUAL");
        devolucao_.Q_Representante.Open();
        TF_Instrucao_Titulo& t = AbreTela(true);
        TFormDriver d(t);
        // Starts from instruction 5, the change of species. Once the species has been typed and
        // its field left, the screen must have replaced 5 with the derived instruction.
        d.SetText("Edit_Instrucao", "5");
        d.Focus("DBGrid1");
        d.SetText("Edit_Especie", c.especie);
        d.Focus("DBGrid1");
        EXPECT_EQ(t.Edit_Instrucao->Text(), c.instrucao);
        // the derived instruction is no species change: the line takes the dialog
        t.Edit_Especie->SetEnabled(false);
        t.pnlContaCorrente->SetVisible(false);
        ASSERT_TRUE(t.Q_Titulo->Locate("Chave", Variant(40101)));
        // The complement is read from the dialog as proposed, before any typing, and cancelling
        // keeps the line out.
        std::string proposto;
        script_.Modal("F_Instrucao_Titulo_Detalhe", [&](TFormDriver& e) {
            proposto = static_cast<TF_Instrucao_Titulo_Detalhe&>(e.Form()).DBEdit1->Text();
            e.Click("B_Cancela");
        });
        d.Click("b_adiciona");
        script_.Verify();
        EXPECT_EQ(proposto, c.complemento);
        tela_.reset();
    }
}

TEST_F(InstrucaoTituloTest, ReturnModeLinksInstructionsAndChecksTheFullRebateOnClosing) {
    NovoTitulo(40101, 600);
    NovoTitulo(40102, 600);
    // an instruction of the order already sent to the bank stays whatever the answer
    Executa("INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
            "CODIGO_INSTRUCAO_COBRANCA, COMPLEMENTO, SEQUENCIAL_REMESSA) VALUES (40001, 40102, 4102, '0', 1)");
    Devolucao(0, 1, 1000, 0, 1000);
    TF_Instrucao_Titulo& t = AbreTela(true);
    TFormDriver d(t);
    // Presets the instruction from outside the screen; FormShow run again must leave it and its
    // caption as they are.
    t.Edit_Instrucao->SetText("4102");
    t.Lb_Instrucao->SetCaption("ABATIMENTO DEVOLUCAO INTEGRAL");
    t.FormShow(nullptr);
    EXPECT_EQ(t.Lb_Instrucao->Caption(), "ABATIMENTO DEVOLUCAO INTEGRAL");
    // searching does nothing: the list is the wizard's
    const int antes = t.Q_Titulo->RecordCount();
    t.B_PesquisaClick();
    EXPECT_EQ(t.Q_Titulo->RecordCount(), antes);
    ASSERT_TRUE(t.Q_Titulo->Locate("Chave", Variant(40101)));
    script_.Modal("F_Instrucao_Titulo_Detalhe", [](TFormDriver& e) {
        e.SetText("DBEdit1", "900,00");
        e.Click("B_OK");
    });
    d.Click("b_adiciona");
    script_.Verify();
    script_.Message("Operação confirmada !");
    d.Click("b_confirmar");
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO L JOIN KORVA_FIN.INSTRUCAO_TITULO I "
                    "ON I.SEQUENCIAL_INSTRUCAO_RECEBER = L.SEQUENCIAL_INSTRUCAO_RECEBER "
                    "WHERE L.ID_DEVOLUCAO_PEDIDO = 40001 AND I.SEQUENCIAL_TITULO_RECEBER = 40101"),
              1);
    EXPECT_FALSE(t.Q_Titulo->Locate("Chave", Variant(40101)));
    EXPECT_TRUE(t.Q_Titulo->Locate("Chave", Variant(40102)));
    EXPECT_EQ(t.Edit_Instrucao->Text(), "4102");  // the preset instruction stays

    // 900 against 1.000: "No" removes this screen's instruction and keeps the screen open
    const std::string pergunta = "Valor da Instrução (R$ " + rtl::FormatFloat("###,###,##0.00", 900) +
                                 ") não confere com o Valor Total da Devolução (R$ " +
                                 rtl::FormatFloat("###,###,##0.00", 1000) + "). Deseja Continuar!";
    // The sent instruction has complement 0, so the sum is 900 + 0 = 900 against the return's
    // 1000.
    script_.Message(pergunta, ui::mrNo);
    // FormClose gets the action by reference: caHide goes in, and caNone coming out is what keeps
    // the screen open.
    ui::TCloseAction acao = ui::TCloseAction::caHide;
    t.FormClose(acao);
    script_.Verify();
    EXPECT_EQ(acao, ui::TCloseAction::caNone);
    // The link row goes with the instruction it names; the row already in a remittance,
    // SEQUENCIAL_REMESSA 1, remains.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 40101"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 40001"), 1);
    // a matching total closes without a question
    Executa("UPDATE KORVA_FIN.INSTRUCAO_TITULO SET COMPLEMENTO = '1.000,00' WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 40001");
    // Instruction 40001 is now the only one left for the order and reads 1.000,00, that is 1000,
    // equal to the return. No answer is scripted, as no question may come.
    acao = ui::TCloseAction::caHide;
    t.FormClose(acao);
    script_.Verify();
    EXPECT_EQ(acao, ui::TCloseAction::caHide);
}

TEST_F(InstrucaoTituloTest, ClosedFoldersSearchAndColumnOrder) {
    NovoTitulo(40101, 100);
    NovoTitulo(40102, 300);
    Executa("UPDATE KORVA_FIN.ESPECIE_TITULO SET REMESSA_BANCARIA = 1 WHERE SEQUENCIAL_ESPECIE_TITULO = 1");
    Executa("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, NUMERO_ROMANEIO, DATA_ROMANEIO, "
            "DATA_BAIXA) VALUES (40001, 1, 40001, SYSDATE, SYSDATE)");
    // Ties the order, and through it both titles, to a loading list whose DATA_BAIXA is filled in,
    // which marks it as closed.
    Executa("INSERT INTO KORVA_VEN.ITEM_ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO) VALUES (40001, :p)",
            {Variant(kPedido)});
    // a title of the order already instructed to the bank is done
    Executa("INSERT INTO KORVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, GERA_REMESSA) "
            "VALUES (4105, 'ENVIAR AO BANCO', 1)");
    Executa("INSERT INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
            "CODIGO_INSTRUCAO_COBRANCA) VALUES (40001, 40102, 4105)");
    TF_Instrucao_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.Check("CheckBox2", true);
    EXPECT_TRUE(t.cbEspecie->Visible());
    d.Select("ComboBox1", "Numero");
    // T401 matches both T40101 and T40102, so the single row found comes from leaving out the
    // instructed title, not from the text.
    d.SetText("Word_Search", "T401");
    d.Click("B_Pesquisa");
    ASSERT_EQ(t.Q_Titulo->RecordCount(), 1);
    EXPECT_EQ(t.Q_Titulo->FieldByName("Chave").AsInteger(), 40101);
    // the period search by due date, then two title clicks: the second order stands alone
    d.Check("CheckBox2", false);
    d.Check("CheckBox1", true);
    // NovoTitulo's due date, 1 February 2099, falls inside this year; with CheckBox2 off the
    // instructed title is listed again, hence two rows.
    t.RaruzoDateTimeEdit1->SetDate(rtl::EncodeDate(2099, 1, 1));
    t.RaruzoDateTimeEdit2->SetDate(rtl::EncodeDate(2099, 12, 31));
    d.SetText("Word_Search", "T4010");
    d.Click("B_Pesquisa");
    ASSERT_EQ(t.Q_Titulo->RecordCount(), 2);
    EXPECT_NE(t.Q_Titulo->SQL().Text().find("DATA_VENCIMENTO BETWEEN"), std::string::npos);
    // Clicks go by the column's heading, Número, while the SQL sorts by the field name, Numero.
    // The second click must replace the first order, not extend it.
    d.ClickTitle("DBGrid1", "Número");
    d.ClickTitle("DBGrid1", "Valor");
    const std::string sql = t.Q_Titulo->SQL().Text();
    EXPECT_EQ(sql.find("ORDER BY \"Numero\""), std::string::npos) << sql;
    EXPECT_NE(sql.find("ORDER BY \"Valor\""), std::string::npos) << sql;
    t.Q_Titulo->First();
    EXPECT_EQ(t.Q_Titulo->FieldByName("Chave").AsInteger(), 40101);
}

// Despite its name the function rounds to two places, halves upward. 2.675 is held in binary as
// slightly less than that, so rounding the raw double would give 2.67; 2.68 is expected, as for
// the decimal figure. 1.15 and 0 need no rounding and come back unchanged.
TEST(Truncar, RoundsHalfUpOnTheDecimalValue) {
    struct Caso {
        double valor, esperado;
    } casos[] = {{10.005, 10.01}, {10.004, 10.00}, {1.15, 1.15}, {2.675, 2.68}, {0, 0}, {1234.565, 1234.57}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_DOUBLE_EQ(Truncar(c.valor), c.esperado);
    }
}

}  // namespace
