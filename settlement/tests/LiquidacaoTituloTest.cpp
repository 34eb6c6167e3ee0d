// The settlement screen driven as a user would: criteria, gathering titles
// by key, number, bar code and reference, the title picker, and the guards
// of "&Baixar".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "settlement/tests/LiquidacaoFixture.h"
#include "platform/print/Printers.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/ui/ScriptedInteraction.h"
#include "settlement/U_LiquidacaoTitulo_ImprimeRecibo.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/U_Liquidacao_Titulo_Seleciona_Titulo.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;
using ui::TFormDriver;

class LiquidacaoTituloTest : public LiquidacaoFixture {
protected:
    // The screen is owned by tela_, so the returned reference lasts only until tela_ is reset or
    // given another screen. Listados reads through the same pointer and needs this call first.
    TF_Liquidacao_Titulo& AbreTela() {
        tela_ = ui::MakeOwned<TF_Liquidacao_Titulo>("F_Liquidacao_Titulo");
        tela_->Show();
        return *tela_;
    }
    // An open title of company 1, local company 1.
    void NovoTitulo(int chave, const std::string& numero, int cliente, double valor, rtl::TDateTime vencimento,
                    int empresa = 1, int indice = 1) {
        // The due date fills both the current and the original due date, and the approval state
        // starts as 'A'. Tests that need a held title change that state afterwards. The local
        // company stays 1 even when another company is passed.
        Executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
            "VALOR, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (:c, :e, 1, :n, :cl, :i, :em, :v, :v2, :va, 1, "
            "'A')",
            {Variant(chave), Variant(empresa), Variant(numero), Variant(cliente), Variant(indice),
             Variant::FromDate(EncodeDate(2026, 11, 1)), Variant::FromDate(vencimento), Variant::FromDate(vencimento),
             Variant(valor)});
    }
    // Walks the screen's own query from the top and returns the keys in the order shown, which
    // leaves the cursor at the end. A closed query gives an empty vector, just as an open one
    // without rows does, so tests that care about the difference check Active() themselves.
    std::vector<double> Listados() {
        std::vector<double> r;
        db::TQuery& q = *tela_->Q_Titulo_Aberto;
        if (!q.Active()) return r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        return r;
    }
    // Reads the gathered keys from the database table and not from the screen. They come back in
    // ascending order, so the order of gathering can be checked only through Listados.
    std::vector<double> Chaves(int chave) {
        std::vector<double> r;
        auto st = banco_.Host().Prepare("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :c ORDER BY NUMERO");
        st->Bind(0, Variant(chave));
        while (st->Step()) r.push_back(st->Column(0).AsFloat());
        return r;
    }
};

TEST_F(LiquidacaoTituloTest, OpeningSetsCompaniesDateAndCriteria) {
    TF_Liquidacao_Titulo& t = AbreTela();
    EXPECT_EQ(t.Local(), 1);
    EXPECT_EQ(t.Empresa(), 0);
    EXPECT_EQ(t.ComboBox1->Text(), "Chave");
    EXPECT_TRUE(t.Edit1->Visible());
    EXPECT_FALSE(t.Edit4->Visible());
    EXPECT_FALSE(t.b_baixar->Enabled());
    // Maria may change the base date
    EXPECT_FALSE(t.DataBase->ReadOnly());
    EXPECT_FALSE(t.B_Caixa->Visible());
    EXPECT_EQ(t.v_impressora_padrao, "");
    EXPECT_EQ(t.LbNacional->Caption(), "Nacional (R$) ");
    script_.Verify();
}


TEST_F(LiquidacaoTituloTest, ClientAndPeriodCriteria) {
    // Each new title differs from the others in one respect that matters: 41001 is client 40001 in
    // May, 41002 the same client in July, and 41003 another client in May. A filter that ignored
    // the client or the month would let a wrong key through.
    NovoTitulo(41001, "41001", 40001, 100, EncodeDate(2027, 5, 10));
    NovoTitulo(41002, "41002", 40001, 200, EncodeDate(2027, 7, 10));
    NovoTitulo(41003, "41003", 4, 300, EncodeDate(2027, 5, 11));
    TF_Liquidacao_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.SetText("DataBase", "10/03/2027");
    d.ChooseRow("DBLookupComboBox3", 1);  // (0) <Todas>
    d.Select("ComboBox1", "Cliente");
    EXPECT_TRUE(t.Edit_Mes->Visible());
    EXPECT_FALSE(t.Edit1->Visible());
    d.SetText("Edit2", "40001");
    // Moving the focus away from Edit2 completes the entry, and the label then shows the name
    // found for the typed code.
    d.Focus("Edit_Mes");
    EXPECT_EQ(t.Label2->Caption(), "Churrascaria Dois Irmãos Ltda");
    struct Caso {
        int mes;
        std::vector<double> titulos;
    } casos[] = {{0, {40001, 40003, 41001, 41002}}, {5, {40001, 41001}}};  // 40002: company 2, not Maria's
    // Month 0 puts no limit on the due month, so 41002 of July is listed. Month 5 keeps only the
    // client's May titles, and 41003 stays out in both cases because it belongs to client 4.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mes);
        t.Edit_Mes->SetValue(c.mes);
        d.Click("b_executa");
        std::vector<double> l = Listados();
        // Sorting makes the comparison independent of the order in which the query returns the
        // rows.
        std::sort(l.begin(), l.end());
        EXPECT_EQ(l, c.titulos);
        EXPECT_TRUE(t.b_baixar->Enabled());
    }
    // another criterion closes the list; a period the wrong way round is refused
    d.Select("ComboBox1", "Período");
    // The old rows must not stay available for settlement under a new criterion, so both the query
    // and the button are checked.
    EXPECT_FALSE(t.Q_Titulo_Aberto->Active());
    EXPECT_FALSE(t.b_baixar->Enabled());
    d.SetText("DateEdit1", "01/06/2027");
    d.SetText("DateEdit2", "01/05/2027");
    // The expected message has to be scripted before the click that raises it. The refusal also
    // empties DateEdit1, which is why both dates are typed again below.
    script_.Message("Data Inicial não pode ser maior que Data Final !");
    d.Click("b_executa");
    EXPECT_TRUE(t.DateEdit1->IsEmpty());
    d.SetText("DateEdit1", "01/05/2027");
    d.SetText("DateEdit2", "31/05/2027");
    d.Click("b_executa");
    std::vector<double> l = Listados();
    std::sort(l.begin(), l.end());
    // The client typed earlier no longer filters: 41003 of client 4 is now listed beside the two
    // May titles of client 40001. 41002, due on 10 July, falls outside the period.
    EXPECT_EQ(l, (std::vector<double>{40001, 41001, 41003}));
    script_.Verify();
}

TEST_F(LiquidacaoTituloTest, GatheringByKeyNumberAndBarCode) {
    // Two titles share one number on purpose. Typing that exact number gathers both at once, with
    // no picker scripted for it.
    NovoTitulo(41011, "DUP", 40001, 10, EncodeDate(2027, 5, 10));
    NovoTitulo(41012, "DUP", 40001, 20, EncodeDate(2027, 5, 10));
    // The bank number of 41011 is the complete text typed later as a bar code, so that title can
    // be found only by comparing the whole text.
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :n WHERE SEQUENCIAL_TITULO_RECEBER = 41011",
            {Variant("99900000000000000001234567")});
    TF_Liquidacao_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.SetText("Edit1", "40001");
    d.Focus("ComboBox1");
    script_.Message("Título receber inexistente nesta empresa ou já liquidado!");
    d.SetText("Edit1", "999999");
    d.Focus("ComboBox1");
    // the company box follows the local company: 40002 is of company 2
    script_.Message("Título receber inexistente nesta empresa ou já liquidado!");
    d.SetText("Edit1", "40002");
    d.Focus("ComboBox1");
    d.SetText("Edit1", "");
    // Row 1 is the entry for all companies. With it chosen, title 40002 of company 2 can be
    // gathered once Maria has been given access to that company.
    d.ChooseRow("DBLookupComboBox3", 1);
    // company 0: every company Maria may see
    Executa("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('MARIA', 2)");
    d.SetText("Edit1", "40002");
    d.Focus("ComboBox1");
    // choosing the company started the gathering over
    EXPECT_EQ(Listados(), (std::vector<double>{40002}));
    d.SetText("Edit1", "40001");
    d.Focus("ComboBox1");
    EXPECT_EQ(Listados(), (std::vector<double>{40001, 40002}));  // latest entry on top
    d.Select("ComboBox1", "Número Título");
    // Changing the criterion discards the keys gathered so far, so the next assertion sees only
    // what the number search added.
    EXPECT_TRUE(Chaves(1).empty());
    d.SetText("Edit4", "DUP");
    d.Focus("ComboBox1");
    EXPECT_EQ(Chaves(1), (std::vector<double>{41011, 41012}));
    // bank 999 has no row and Bradesco's id finds no title: both searched whole
    d.Select("ComboBox1", "Código Barras");
    d.SetText("Edit4", "99900000000000000001234567");
    d.Focus("ComboBox1");
    d.SetText("Edit4", "00040000-1");
    script_.Message("Título receber inexistente nesta empresa ou já foi liquidado!");
    d.Focus("ComboBox1");
    // Gives 41012 the 11-digit id that stands at characters 26 to 36 of the 44-digit bar code
    // typed next. This time the id taken out of the code finds a title, and the search on the
    // whole text is not what matches.
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :n WHERE SEQUENCIAL_TITULO_RECEBER = 41012",
            {Variant("12345678901")});
    d.SetText("Edit4", "23791999900000020003456091234567890112345670");
    d.Focus("ComboBox1");
    // 41011 came from the first bar code and is still there; 41012 was gathered last and therefore
    // stands first.
    EXPECT_EQ(Listados(), (std::vector<double>{41012, 41011}));
    std::string id;
    // The two codes differ only in their leading digits. With 2379 in front the id is extracted,
    // and with 9999 the function returns false, so the bank at the start of the code decides
    // whether an id can be read.
    EXPECT_TRUE(IdTituloCodigoBarras("23791999900000020003456091234567890112345670", id));
    EXPECT_EQ(id, "12345678901");
    EXPECT_FALSE(IdTituloCodigoBarras("99991999900000020003456091234567890112345670", id));
    script_.Verify();
}

TEST_F(LiquidacaoTituloTest, TitlePickerTakesOnlyTheTickedTitles) {
    // All four numbers begin with "12", but none equals it. Typing "12" therefore cannot settle on
    // a title by exact number and has to offer a choice.
    for (auto [c, n] : {std::pair{41021, "120"}, {41022, "121"}, {41023, "1200"}, {41024, "1210"}})
        NovoTitulo(c, n, 40001, 10, EncodeDate(2027, 5, 10));
    TF_Liquidacao_Titulo& t = AbreTela();
    TFormDriver d(t);
    d.Select("ComboBox1", "Número Título");
    // 1210 is already in the settlement: not listed again
    d.SetText("Edit4", "1210");
    d.Focus("ComboBox1");
    // The handler runs while the dialog is open, so it must be scripted before the focus change
    // that opens it. Three rows are expected: 120, 121 and 1200, since 1210 has already been
    // gathered.
    script_.Modal("F_Liquidacao_Titulo_Seleciona_Titulo", [](TFormDriver& p) {
        auto& f = dynamic_cast<TF_Liquidacao_Titulo_Seleciona_Titulo&>(p.Form());
        EXPECT_EQ(f.Q_Pesquisa_titulo->RecordCount(), 3);
        // The tick goes into the current row, so the cursor is first placed on 121. Without this
        // step another title would be the one chosen.
        f.Q_Pesquisa_titulo->Locate("NUMERO_TITULO", Variant("121"));
        p.TypeInCell("DBTSelecionaTitulo", "CHECADO", "on");
        p.Click("B_Ok");
    });
    d.SetText("Edit4", "12");
    d.Focus("ComboBox1");
    // The picked 41022 joins 41024 and does not replace it, while the unticked 41021 and 41023
    // stay out.
    EXPECT_EQ(Chaves(1), (std::vector<double>{41022, 41024}));
    // The keys are also kept under a second group, 11, which has to agree with group 1 after the
    // picker closes.
    EXPECT_EQ(Chaves(11), (std::vector<double>{41022, 41024}));
    EXPECT_EQ(Listados(), (std::vector<double>{41022, 41024}));
    script_.Message("Título receber inexistente nesta empresa ou já foi liquidado!");
    d.SetText("Edit4", "77");
    d.Focus("ComboBox1");
    script_.Verify();
}

TEST_F(LiquidacaoTituloTest, SettleRefusesPendingCancellationsAndOpenLoadLists) {
    // Title 123 is approved but has a pending cancellation, so it can be gathered and is stopped
    // only at "&Baixar". Title 41031 is pending approval and is already refused when its key is
    // typed.
    NovoTitulo(123, "123", 40001, 10, EncodeDate(2027, 5, 10));
    NovoTitulo(41031, "N-41031", 40001, 10, EncodeDate(2027, 5, 10));
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 41031");
    Executa("INSERT INTO KORVA_GER.RECEBIMENTO_FATURA_WF (ID_RECEBIMENTO_FATURA_WF, SEQUENCIAL_TITULO_RECEBER, "
            "SITUACAO) VALUES (41031, 123, 'P')");
    TF_Liquidacao_Titulo& t = AbreTela();
    TFormDriver d(t);
    script_.Message("Não é permitdo realizar a Liquidação do Título N-41031 porque a Nota de Saída vinculada a ele "
                    "não está Autorizada!");
    d.SetText("Edit1", "41031");
    d.Focus("ComboBox1");
    // A refused title must leave no key behind, or a later settlement would pick it up.
    EXPECT_TRUE(Chaves(1).empty());
    // a manual title is held by its own approval, and the refusal says so
    struct Caso {
        const char* situacao;
        const char* motivo;
    } manuais[] = {
        {"P", "ele está Pendente de envio para Aprovação!"},
        {"N", "ele está Aguardando Aprovação!"},
        {"R", "ele foi Reprovado na Aprovação de Títulos Manuais!"},
    };
    // MANUAL = 1 with ORIGEM 'D' moves the reason from the linked invoice to the title's own
    // approval. Each of the states P, N and R then has its own wording.
    for (const Caso& c : manuais) {
        SCOPED_TRACE(c.situacao);
        Executa(std::string("UPDATE KORVA_FIN.TITULO_RECEBER SET MANUAL = 1, ORIGEM = 'D', SITUACAO_APROVACAO = '") +
                c.situacao + "' WHERE SEQUENCIAL_TITULO_RECEBER = 41031");
        script_.Message(std::string("Não é permitdo realizar a Liquidação do Título N-41031 porque ") + c.motivo);
        d.SetText("Edit1", "41031");
        d.Focus("ComboBox1");
        // Verifying inside the loop ties a message that did not appear to the state being tried.
        script_.Verify();
        EXPECT_TRUE(Chaves(1).empty());
    }
    d.SetText("Edit1", "123");
    d.Focus("ComboBox1");
    // Gathering a title does not select it. The first click finds no marked row, and only after
    // the row is marked does the cancellation guard get its turn.
    script_.Message("Selecione o registro !");
    d.Click("b_baixar");
    d.MarkRow("grdTitulosTableViewLiquidacao", 1);
    script_.Message(
        "Atenção! Operação não permitida! O  título com Chave \"123\" possui uma baixa por cancelamento pendente de "
        "aprovação.");
    d.Click("b_baixar");
    // the load list of 40001 is not closed
    Executa("DELETE FROM KORVA_GER.RECEBIMENTO_FATURA_WF");
    // The pending cancellation had to be deleted first, since it would stop the click before the
    // trip check. This setting then switches that check on.
    Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_FECHAMENTO_VIAGEM = 1");
    // These rows build the path from title to load list: title 123 is related to invoice 41041,
    // the invoice to order 41041, and the order to load list 41041. If one link were missing, the
    // title would count as having no trip to close.
    Executa("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, NUMERO_ROMANEIO, DATA_ROMANEIO) "
            "VALUES (41041, 1, 41041, :d)",
            {Variant::FromDate(EncodeDate(2026, 11, 2))});
    Executa("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO) VALUES (41041, 1, "
            "41041)");
    Executa("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) "
            "VALUES (41041, 1, 41041, 41041)");
    Executa("INSERT INTO KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
            "VALUES (123, 41041)");
    std::string romaneio;
    EXPECT_FALSE(FechamentoViagemConcluido(123, romaneio));
    EXPECT_EQ(romaneio, "41041");
    // 41031 is related to no invoice, so nothing holds it. The call also clears the load list
    // number left in the variable by the previous one.
    EXPECT_TRUE(FechamentoViagemConcluido(41031, romaneio));
    EXPECT_EQ(romaneio, "");
    script_.Message("Atenção! Não é permitido liquidar o título 123, pois o Fechamento da Viagem do Romaneio 41041 "
                    "não foi FECHADO!");
    d.Click("b_baixar");
    // A closing row with its date is enough for the same title to pass, with the rest of the path
    // unchanged.
    Executa("INSERT INTO KORVA_VEN.ROMANEIO_FECHAMENTO (SEQUENCIAL_ROMANEIO, DATA_BAIXA) VALUES (41041, :d)",
            {Variant::FromDate(EncodeDate(2026, 11, 3))});
    EXPECT_TRUE(FechamentoViagemConcluido(123, romaneio));
    script_.Verify();
}

TEST_F(LiquidacaoTituloTest, Country5860RefusesTwoClientsOrCurrencies) {
    NovoTitulo(41051, "41051", 40001, 10, EncodeDate(2027, 5, 10));
    NovoTitulo(41052, "41052", 4, 10, EncodeDate(2027, 5, 10));
    NovoTitulo(41053, "41053", 40001, 10, EncodeDate(2027, 5, 10), 1, 2);
    // The first two cases break one rule each under 5860: two clients with one index, then one
    // client with two indices. The third repeats the two clients under 1058, which shows that the
    // refusal depends on the country.
    struct Caso {
        const char* pais;
        std::vector<int> titulos;
        const char* mensagem;  // nullptr: the editor opens
    } casos[] = {
        {"5860", {41051, 41052},
         "ATENÇÃO: Exístem títulos selecionados que pertencem a mais de um cliente. Por favor selecione apenas "
         "títulos do mesmo cliente!\""},
        {"5860", {41051, 41053},
         "ATENÇÃO: Exístem títulos selecionados que contém índices diferentes. Por favor selecione apenas títulos que "
         "contenham o mesmo indice!\""},
        {"1058", {41051, 41052}, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pais);
        // The country is written before the screen is opened, and each case gets a screen of its
        // own, so no gathered titles carry over.
        Executa("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = :p", {Variant(std::stoi(c.pais))});
        TF_Liquidacao_Titulo& t = AbreTela();
        TFormDriver d(t);
        for (int k : c.titulos) {
            d.SetText("Edit1", std::to_string(k));
            d.Focus("ComboBox1");
        }
        // Marks every gathered title; the checks look at the selected rows.
        d.Click("b_todos");
        if (c.mensagem) script_.Message(c.mensagem);
        else
            script_.Modal("F_Liquidacao_Titulo_Detalhe", [](TFormDriver& e) {
                // The cast to a reference throws if another form was opened, so the handler cannot
                // go on with the wrong editor. Both gathered titles must have reached it.
                auto& f = dynamic_cast<TF_Liquidacao_Titulo_Detalhe&>(e.Form());
                EXPECT_EQ(f.Q_Transacao_Titulo_Receber->RecordCount(), 2);
                e.Click("B_Cancela");
            });
        d.Click("b_baixar");
        tela_.reset();
    }
    // Cancelling the editor must leave no pending settlement behind, and neither must the refused
    // cases.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE SITUACAO = 'P'").AsInt64(), 0);
    script_.Verify();
}

TEST_F(LiquidacaoTituloTest, AgreementCriterionAndTheCashRegister) {
    // The setting is written before the screen opens, since the cash register button is already
    // expected to be visible at that point. The opening test, without this setting, expects it
    // hidden.
    Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1");
    TF_Liquidacao_Titulo& t = AbreTela();
    TFormDriver d(t);
    EXPECT_TRUE(t.B_Caixa->Visible());
    // the cashier opens; Maria has no cashier event yet
    script_.Message("Número de Conta Corrente Inválido !");
    script_.Modal("F_Liquidacao_Titulo_Caixa", [](TFormDriver& c) { c.Click("B_Cancela"); });
    d.Click("B_Caixa");
    d.SetText("DataBase", "10/03/2027");
    d.ChooseRow("DBLookupComboBox3", 1);  // (0) <Todas>: company 1 has agreement parameters
    // Runs the drop-down handler directly, because it rebuilds the criteria for the chosen company
    // and "Convênio" has to be in the list before it can be selected.
    t.ComboBox1DropDown();
    d.Select("ComboBox1", "Convênio");
    EXPECT_TRUE(t.DateEdit1->Visible());
    EXPECT_FALSE(t.Edit_Mes->Visible());
    d.SetText("Edit2", "40002");
    d.Focus("DateEdit1");
    EXPECT_EQ(t.Label2->Caption(), "Associação dos Servidores de Araguaína");
    d.SetText("DateEdit1", "01/06/2027");
    d.SetText("DateEdit2", "30/06/2027");
    d.Click("b_executa");
    // 40003 also appears under client 40001 in the client test, so here it is reached through the
    // agreement of 40002 and not through the title's own client.
    EXPECT_EQ(Listados(), std::vector<double>{40003});
    // a code that is no agreement's agent
    script_.Message("Convênio não cadastrado.");
    d.SetText("Edit2", "40001");
    d.Focus("DateEdit1");
    EXPECT_EQ(t.Edit2->Text(), "");
    // without agreement parameters the criterion is not offered
    Executa("DELETE FROM KORVA_PDV.PARAMETRO_EMPRESA");
    t.ComboBox1DropDown();
    // Nine criteria remain once "Convênio" is gone; adding a criterion to the screen means
    // changing this count.
    EXPECT_EQ(t.ComboBox1->Items().Count(), 9);
    script_.Verify();
}

TEST_F(LiquidacaoTituloTest, ReceiptPayerDialog) {
    auto f = ui::MakeOwned<TF_LiquidacaoTitulo_ImprimeRecibo>("F_LiquidacaoTitulo_ImprimeRecibo");
    script_.Modal("F_LiquidacaoTitulo_ImprimeRecibo", [](TFormDriver& d) {
        d.Click("adrckOutro");
        d.SetText("edtOutro", "João da Silva");
        d.Click("B_Cancela");
    });
    // The same form object is shown twice. After a cancel it must be back at its earlier choice
    // and empty name, so the edits of an abandoned dialog cannot reach a receipt; after OK the
    // same edits stay.
    EXPECT_EQ(f->ShowModal(), ui::mrCancel);
    EXPECT_TRUE(f->adrckCliente->Checked());
    EXPECT_FALSE(f->adrckOutro->Checked());
    EXPECT_EQ(f->edtOutro->Text(), "");
    script_.Modal("F_LiquidacaoTitulo_ImprimeRecibo", [](TFormDriver& d) {
        d.Click("adrckOutro");
        d.SetText("edtOutro", "João da Silva");
        d.Click("B_OK");
    });
    EXPECT_EQ(f->ShowModal(), ui::mrOk);
    EXPECT_TRUE(f->adrckOutro->Checked());
    EXPECT_EQ(f->edtOutro->Text(), "João da Silva");
    script_.Verify();
}

// "Bematech_Caixa" comes back as its first 8 characters, "  HP  " keeps the two leading spaces but
// not the trailing ones, and letter case is left alone.
TEST(NomeImpressoraPadrao, TrimmedCutOrRightAligned) {
    struct Caso {
        std::string impressora, esperado;
    } casos[] = {{"", ""}, {"Bematech_Caixa", "Bematech"}, {"  HP  ", "  HP"}, {"bematech", "bematech"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.impressora);
        print::SetDefaultPrinterForTesting(c.impressora);
        EXPECT_EQ(NomeImpressoraPadrao(), c.esperado);
    }
    // The override outlives the test, so it is removed here. The loop uses only EXPECT checks,
    // which do not leave the function, so a mismatch still reaches this line.
    print::SetDefaultPrinterForTesting(std::nullopt);
}

}  // namespace
