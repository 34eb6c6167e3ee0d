// The bank register driven as a user would on the demo database: new bank
// defaults, the homologation lock, code and ISPB edits, bar-code types with
// their single default, deletion with field rows, statement mappings,
// products, cheque positions, field layouts and their copy; and the demo
// layouts of Bradesco cut from a slip the slip engine makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/Scripts.h"
#include "database/testing/BancoTeste.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_Banco.h"
#include "slips/U_Config_Boleto.h"
#include "slips/U_Copia_Config_Boleto.h"
#include "slips/U_TipoCodBar.h"
#include "slips/engine/BolModulos.h"
#include "slips/engine/BolTitulo.h"

namespace {

using ui::TFormDriver;

// Drives the bank list, its editor and the dialogs under it by scripted clicks and typing, then
// reads the tables back to see what was stored. A test first queues the dialogs and messages it
// expects on script_, then clicks the button that raises them, and calls Verify once the outer
// dialog has closed. The fixture holds the database, the script and the list form, so cases within
// one test see the rows earlier cases left. Two tests at the end do without the forms: one cuts a
// generated slip by the stored layouts, the other upgrades a database built from the earlier
// scripts.
class BancoTest : public ::testing::Test {
protected:
    // Puts in place the global forms that the screens under test reach through F_Erro,
    // F_PesquisaGlobal and F_PesquisaGlobal5. An exception that reaches the application goes to
    // erro_, so a refusal can turn up as a message the script expects.
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
    }
    // Frees in the reverse order of use: the list goes first, while the search forms still exist.
    // OnException is cleared before erro_ is freed because its lambda captures this and calls
    // through erro_. The globals are set to null so that no pointer to a freed form stays behind.
    void TearDown() override {
        lista_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        ui::Application().FreeComponent(*F_PesquisaGlobal);
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    // Replaces the form held in lista_, so a reference returned by an earlier call dangles after a
    // second one.
    TF_Banco& AbreLista() {
        lista_ = ui::MakeOwned<TF_Banco>("F_Banco");
        lista_->Show();
        return *lista_;
    }
    // Opens the editor on a bank of the list; drive runs inside it.
    void AlteraBanco(int codigo, std::function<void(TFormDriver&)> drive) {
        // Reuses a list that is already open; a test that needs the list rebuilt from changed data
        // resets lista_ first.
        TF_Banco& lista = lista_ ? *lista_ : AbreLista();
        // A failed ASSERT leaves only this helper: the editor is not opened and the calling test
        // goes on to its next statement.
        ASSERT_TRUE(lista.Q_Banco->Locate("CODIGO_BANCO", rtl::Variant(codigo)));
        // The drive must be queued before the click, since the click opens the modal editor and
        // comes back only after it closes.
        script_.Modal("F_Banco_Detalhe", std::move(drive));
        TFormDriver(lista).Click("B_Altera");
    }
    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return banco_.Valor(sql, p); }
    // Serves any single integer, not just COUNT(*): the tests also read sequence values, the
    // highest key and plain columns through it.
    int Conta(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return Valor(sql, p).AsInteger(); }
    void Executa(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    // A type of bank 237 with n bar-code field rows.
    int TipoComCampos(const std::string& descricao, int n, int padrao = 0) {
        // The key is drawn from the sequence before the insert so that the same id can go into the
        // field rows and back to the caller.
        const int id = Conta("SELECT KORVA_FIN.SQ_TIPO_CODBAR.NEXTVAL FROM DUAL");
        Executa("INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) "
                "VALUES (:1, 237, :2, :3)",
                {rtl::Variant(id), rtl::Variant(descricao), rtl::Variant(padrao)});
        // Names and places are paired by index and describe a bar code of 44 positions: 1 to 3, 6
        // to 9, 10 to 19 and 20 to 44. Positions 4 and 5 are left uncovered.
        const char* campos[] = {"CODIGO_BANCO", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO", "CAMPO_LIVRE"};
        const int posicoes[][2] = {{1, 3}, {6, 4}, {10, 10}, {20, 25}};
        // Rows are written with TIPO 0 and ORDEM from 1 to n, so n = 3 leaves out CAMPO_LIVRE and
        // the next free order is 4. Above four the names and places repeat under new orders.
        // NOME_CAMPO and DESCRICAO share the bind :3.
        for (int i = 0; i < n; ++i)
            Executa("INSERT INTO KORVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, "
                    "ORDEM, NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO) VALUES (KORVA_FIN.SQ_CONFIG_BOLETO.NEXTVAL, :1, "
                    "237, 0, :2, :3, :3, :4, :5)",
                    {rtl::Variant(id), rtl::Variant(i + 1), rtl::Variant(std::string(campos[i % 4])),
                     rtl::Variant(posicoes[i % 4][0]), rtl::Variant(posicoes[i % 4][1])});
        return id;
    }
    // Moves the editor's own dataset to the type, because the type buttons act on the current row,
    // and then shows the tab that holds them.
    void EscolheTipo(TFormDriver& d, int id) {
        auto& editor = static_cast<TF_Banco_Detalhe&>(d.Form());
        ASSERT_TRUE(editor.Q_TipoCodBar->Locate("ID_TIPO_CODBAR", rtl::Variant(id)));
        d.Select("PageControl1", "Tipos de Códigos de Barra");
    }

    // The order of these members matters: they are destroyed from last to first, so the list goes
    // before the script and the database, and scope_, built on script_, ends before it.
    testes::BancoTeste banco_{"JOAO", true};
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_Banco> lista_;
};

// Follows a bank from the defaults of an untouched row, through the lookups made while typing, to
// the stored row, and then edits that row again.
TEST_F(BancoTest, NewBankGetsTheRegisterDefaultsAndAnInitialNumberOfAtLeastOne) {
    TF_Banco& lista = AbreLista();
    script_.Modal("F_Banco_Detalhe", [](TFormDriver& d) {
        auto& f = static_cast<TF_Banco_Detalhe&>(d.Form());
        EXPECT_FALSE(f.DBE_Codigo->ReadOnly());
        EXPECT_FALSE(f.DBE_Nome->ReadOnly());
        EXPECT_TRUE(f.DBC_BancoCorrespondente->Enabled());
        // Reads the editor's dataset rather than its edits, so the defaults are checked on the row
        // that will be posted.
        db::TDataSet& b = *f.MainTable;
        EXPECT_EQ(b.FieldByName("LEIAUTE_PAGFOR").AsString(), "CNAB 240");
        EXPECT_EQ(b.FieldByName("NUMERO_INICIAL_REMESSA_PAGFOR").AsInteger(), 1);
        EXPECT_EQ(b.FieldByName("ANO_QUANTIDADE_CASAS").AsInteger(), 4);
        EXPECT_EQ(b.FieldByName("TIPO_NUMERACAO_BOLETO").AsString(), "B");
        EXPECT_EQ(b.FieldByName("NUMERO_DOCUMENTO_BOLETO").AsString(), "T");
        EXPECT_EQ(b.FieldByName("DESCRICAO_VENCIMENTO").AsString(), "BOM PARA ");
        for (const char* c : {"LINHA_VALOR", "COLUNA_VALOR", "LINHA_ANO", "COLUNA_ANO_CHEQUE3", "QUANTIDADE_LINHAS"})
            EXPECT_EQ(b.FieldByName(c).AsInteger(), 0) << c;
        // a new code fills nothing; an existing one brings its name and page
        d.SetText("DBE_Codigo", "237");
        // Moving the focus away from the code is what sets off the lookup, so name and page are
        // read only after it. The same step with 999 must clear what 237 had filled in.
        d.Focus("DBE_HomePage");
        EXPECT_EQ(b.FieldByName("NOME").AsString(), "Banco Bradesco S.A.");
        EXPECT_EQ(b.FieldByName("HOME_PAGE").AsString(), "www.bradesco.com.br");
        d.SetText("DBE_Codigo", "999");
        d.Focus("DBE_HomePage");
        EXPECT_TRUE(b.FieldByName("NOME").IsNull());
        EXPECT_TRUE(b.FieldByName("HOME_PAGE").IsNull());
        d.SetText("DBE_Nome", "BANCO DE TESTE S.A.");
        // only digits reach the ISPB, eight at most
        d.Focus("DBE_CodigoISPB");
        // Without the letter nine digits remain, 124567890; the limit of eight drops the last one
        // and leaves 12456789.
        d.Type("12a4567890");
        d.Focus("DBE_Nome");
        EXPECT_EQ(b.FieldByName("CODIGO_ISPB").AsString(), "12456789");
        // The zero is typed over the default of 1, so the 1 read back below comes from a
        // correction on saving and not from the untouched default.
        d.SetText("DBE_NumeroInicialRemessa", "0");
        d.Click("B_Grava");
    });
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(Valor("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 999").AsString(), "BANCO DE TESTE S.A.");
    EXPECT_EQ(Conta("SELECT NUMERO_INICIAL_REMESSA_PAGFOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 999"), 1);
    EXPECT_EQ(Valor("SELECT LEIAUTE_PAGFOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 999").AsString(), "CNAB 240");

    // a negative number saved on an existing bank is stored as 1 as well
    AlteraBanco(999, [](TFormDriver& d) {
        // Covers the edit path as well as the insert path: -3 must be raised to 1, not stored or
        // refused.
        d.SetText("DBE_NumeroInicialRemessa", "-3");
        d.Click("B_Grava");
    });
    script_.Verify();
    EXPECT_EQ(Conta("SELECT NUMERO_INICIAL_REMESSA_PAGFOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 999"), 1);
}

// Adds a type while the bank's own row is still unsaved, which needs the bank in the table before
// the type can refer to it.
TEST_F(BancoTest, ABankJustCreatedTakesItsFirstBarCodeType) {
    TF_Banco& lista = AbreLista();
    script_.Modal("F_Banco_Detalhe", [&](TFormDriver& d) {
        d.SetText("DBE_Codigo", "998");
        d.Focus("DBE_HomePage");
        d.SetText("DBE_Nome", "BANCO NOVO S.A.");
        d.Select("PageControl1", "Tipos de Códigos de Barra");
        // the bank is stored first, then its type is typed on it
        script_.Modal("F_TipoCodBar", [](TFormDriver& t) {
            t.SetText("dbDescricaoTipo", "BOLETO BANCO NOVO");
            t.Click("B_Grava");
        });
        // The inner dialog is queued from within the outer drive, just ahead of the click that
        // opens it.
        d.Click("B_AdicionaTipo");
        // The editor is left by B_Sair, without B_Grava, so the bank found below was stored by the
        // click on B_AdicionaTipo.
        d.Click("B_Sair");
    });
    TFormDriver(lista).Click("B_Novo");
    script_.Verify();
    EXPECT_EQ(Valor("SELECT NOME FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 998").AsString(), "BANCO NOVO S.A.");
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 998").AsString(),
              "BOLETO BANCO NOVO");
}

// Checks that the lock follows the homologation rows, including those of another bank's account
// that names this bank's account as its correspondent.
TEST_F(BancoTest, SlipHomologationLocksCodeNameAndCorrespondentBox) {
    // The order of the cases is part of the test, since each statement stays in force for the
    // cases after it. Once all homologations are deleted, 341 is free; linking account 100 to 101
    // alone does not lock it; a homologation on account 100 then locks both 341 and bank 1. Bank
    // 237, locked at first, ends free because its own rows went with the delete.
    struct Caso {
        const char* preparo;
        int banco;
        bool travado;
    } casos[] = {
        // the demo's slip banks have homologation rows; Banrisul has none
        {"", 341, true},
        {"", 237, true},
        {"", 41, false},
        // a homologation on the Banco do Brasil account served by the Itau account
        {"DELETE FROM KORVA_FIN.HOMOLOGACAO_BOLETO", 341, false},
        {"UPDATE KORVA_FIN.CONTA_CORRENTE SET SEQ_CONTA_CORRESPONDENTE = 101 WHERE SEQUENCIAL_CONTA_CORRENTE = 100", 341,
         false},
        {"INSERT INTO KORVA_FIN.HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA) VALUES (100, 1)", 341,
         true},
        {"", 1, true},
        {"", 237, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.preparo) + " / " + std::to_string(c.banco));
        if (*c.preparo) Executa(c.preparo);
        // Drops the list so that AlteraBanco opens a new one after the statement has run, instead
        // of reusing a form loaded before it.
        lista_.reset();
        AlteraBanco(c.banco, [&](TFormDriver& d) {
            auto& f = static_cast<TF_Banco_Detalhe&>(d.Form());
            EXPECT_EQ(f.DBE_Codigo->ReadOnly(), c.travado);
            EXPECT_EQ(f.DBE_Nome->ReadOnly(), c.travado);
            EXPECT_EQ(f.DBC_BancoCorrespondente->ReadOnly(), c.travado);
            // The lock is partial: the home page can be edited whether or not the bank is locked.
            EXPECT_FALSE(f.DBE_HomePage->ReadOnly());
            d.Click("B_Sair");
        });
        script_.Verify();
    }
}

// Tries to make a second type the default, then saves the real default again, which must not be
// taken for a clash with itself.
TEST_F(BancoTest, OnlyOneDefaultTypePerBank) {
    const int outro = TipoComCampos("BOLETO BRADESCO - TESTE", 0);
    AlteraBanco(237, [&](TFormDriver& d) {
        EscolheTipo(d, outro);
        script_.Modal("F_TipoCodBar", [](TFormDriver& t) {
            // The same dialog first meets the refusal and then saves with the box cleared. Without
            // the second save it would still be open at the end of the drive.
            t.Check("Chk_Padrao", true);
            t.Click("B_Grava");  // refused: the form stays open
            t.Check("Chk_Padrao", false);
            t.Click("B_Grava");
        });
        // Queued after the dialog's drive but before the click, because the message appears while
        // that drive is running.
        script_.Message("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.");
        d.Click("B_ModificaTipo");
        // the default type saved again
        EscolheTipo(d, 1);
        // No refusal is queued for this save: the check has to leave out the row being edited, or
        // type 1 could not even change its description.
        script_.Modal("F_TipoCodBar", [](TFormDriver& t) {
            t.SetText("dbDescricaoTipo", "BOLETO BRADESCO - FEBRABAN");
            t.Click("B_Grava");
        });
        d.Click("B_ModificaTipo");
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 237 AND CODIGO_BARRA_PADRAO = 1"), 1);
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 1").AsString(),
              "BOLETO BRADESCO - FEBRABAN");
    // The refused attempt must leave no trace: the second type is still stored as not being the
    // default.
    EXPECT_EQ(Conta("SELECT CODIGO_BARRA_PADRAO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :1", {outro}), 0);
}

// Answers the two deletion questions in different ways and counts both tables after each, so that
// a half-done deletion would show.
TEST_F(BancoTest, DeletingATypeTakesItsFieldsInTheSameTransaction) {
    const int tipo = TipoComCampos("BOLETO BRADESCO - TRES CAMPOS", 3);
    // These lambdas query anew at each call, so the same pair serves before and after the real
    // deletion.
    auto campos = [&] { return Conta("SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :1", {tipo}); };
    auto tipos = [&] { return Conta("SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :1", {tipo}); };
    // Yes to the fields, No to the type: nothing is lost
    AlteraBanco(237, [&](TFormDriver& d) {
        EscolheTipo(d, tipo);
        // The Yes to the first question comes before the No to the second. The three field rows
        // survive only if their deletion is undone together with that of the type.
        script_.Message("Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles", ui::mrYes)
            .Message("Deseja excluir registro?", ui::mrNo);
        d.Click("B_ExcluiTipo");
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(tipos(), 1);
    EXPECT_EQ(campos(), 3);
    // Yes and Yes: type and fields are gone
    AlteraBanco(237, [&](TFormDriver& d) {
        EscolheTipo(d, tipo);
        script_.Message("Existem registros de campos", ui::mrYes).Message("Deseja excluir registro?", ui::mrYes);
        d.Click("B_ExcluiTipo");
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(tipos(), 0);
    EXPECT_EQ(campos(), 0);
    // a bank without types
    AlteraBanco(33, [&](TFormDriver& d) {
        // With no type to delete, a single message takes the place of the two questions.
        script_.Message("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!");
        d.Select("PageControl1", "Tipos de Códigos de Barra");
        d.Click("B_ExcluiTipo");
        d.Click("B_Sair");
    });
    script_.Verify();
}

// Goes through the refusals of the mapping dialog in one sitting and then saves a valid row, so it
// also shows that a refusal leaves the dialog usable.
TEST_F(BancoTest, StatementMappingChecksDescriptionAndHistoryKinds) {
    struct Caso {
        const char* edit;
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"DBE_HistoricoCredito", "20", "Histórico Bancário não é do tipo 'Crédito'."},
        {"DBE_HistoricoDebito", "10", "Histórico Bancário não é do tipo 'Débito'."},
        {"DBE_HistoricoCredito", "777", "Histórico Bancário Inexistente."},
    };
    // Counted beforehand so that the check at the end does not depend on how many mappings the
    // demo data holds.
    const int antes = Conta("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 237");
    AlteraBanco(237, [&](TFormDriver& d) {
        script_.Modal("F_Banco_Detalhe_Extrato_Bancario", [&](TFormDriver& x) {
            EXPECT_EQ(x.Form().ActiveControl()->Name(), "DBE_Descricao");
            // Saving without a description must raise its message and keep the dialog open; the
            // rest of this drive works on the same form.
            x.Click("B_Grava");  // no description
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.codigo);
                x.SetText(c.edit, c.codigo);
                // Leaving the edit triggers the check of the code. On refusal the focus must be
                // back on the edit, not on the description that was asked for.
                x.Focus("DBE_Descricao");
                EXPECT_EQ(x.Form().ActiveControl()->Name(), c.edit);
                // Emptying the edit lets the focus leave it without another refusal, so the next
                // case starts from a clear field.
                x.SetText(c.edit, "");
            }
            x.SetText("DBE_Descricao", "pix recebido");
            x.SetText("DBE_HistoricoCredito", "12");
            // Leaves the credit edit before saving, so code 12 passes the same exit check that
            // refused the others, this time without a message.
            x.Focus("DBE_HistoricoDebito");
            x.Click("B_Grava");
        });
        // Queued in the order the drive provokes them: first the missing description, then one
        // message for each case.
        script_.Message("Campo descrição precisa ser preenchido.");
        for (const Caso& c : casos) script_.Message(c.mensagem);
        d.Select("PageControl1", "Extrato Bancário");
        d.Click("B_AdicionaExtrato");
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 237"), antes + 1);
    // Besides code 12, the condition checks the description turned to upper case and two columns
    // the drive never set, which must come from the dialog's defaults.
    EXPECT_EQ(Conta("SELECT CODIGO_HISTORICO_BANCARIO FROM KORVA_FIN.HISTORICO_CONCILIACAO_EXTRATO "
                    "WHERE HISTORICO_CORRESPONDENTE = 'PIX RECEBIDO' AND ATUALIZA_EXTRATO = 1 "
                    "AND FORMA_BUSCA_HIST_BANCARIO = 0"),
              12);
}

// Links one product and unlinks another, then reopens the editor to see that the stored links
// agree with what was done.
TEST_F(BancoTest, ProductsAreOfferedUnlinkedAndStoredAtOnce) {
    AlteraBanco(237, [&](TFormDriver& d) {
        script_.Modal("F_PesquisaGlobal5", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal5&>(p.Form());
            // products 1 and 3 are Bradesco's already
            std::vector<int> oferecidos;
            // Walks the whole result of the search, so a product wrongly offered fails as surely
            // as one left out.
            for (f.Query->First(); !f.Query->Eof(); f.Query->Next()) oferecidos.push_back(f.Query->Fields()[0].AsInteger());
            EXPECT_EQ(oferecidos, (std::vector<int>{2, 4, 5}));
            ASSERT_TRUE(f.Query->Locate("Código", rtl::Variant(4)));
            p.Click("B_OK");
        });
        d.Select("PageControl1", "Produtos Financeiros");
        // The click both opens the search and stores the choice. The editor is later left by
        // B_Sair, so the row for product 4 cannot come from a general save.
        d.Click("B_AdicionaProduto");
        auto& f = static_cast<TF_Banco_Detalhe&>(d.Form());
        ASSERT_TRUE(f.Q_ProdutoFinanceiro->Locate("ID_PRODUTO_FINANCEIRO", rtl::Variant(1)));
        script_.Message("Deseja excluir o registro ?", ui::mrYes);
        d.Click("B_ExcluiProduto");
        d.Click("B_Sair");
    });
    script_.Verify();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 237 "
                    "AND ID_PRODUTO_FINANCEIRO = 4"),
              1);
    AlteraBanco(237, [&](TFormDriver& d) {
        auto& f = static_cast<TF_Banco_Detalhe&>(d.Form());
        EXPECT_FALSE(f.Q_ProdutoFinanceiro->Locate("ID_PRODUTO_FINANCEIRO", rtl::Variant(1)));
        // Bradesco started with products 1 and 3; adding 4 and removing 1 leaves 3 and 4.
        EXPECT_EQ(f.Q_ProdutoFinanceiro->RecordCount(), 2);
        d.Click("B_Sair");
    });
    script_.Verify();
}

// Guards the last value typed, which is lost if the dialog closes without posting the edit that
// still has the focus.
TEST_F(BancoTest, ChequeDialogPostsTheValueBeingTyped) {
    AlteraBanco(33, [&](TFormDriver& d) {
        script_.Modal("F_Detalhe_Banco_Cheque_Valores", [](TFormDriver& c) {
            EXPECT_EQ(c.Form().Caption(), "Detalhes do Valor...");
            EXPECT_EQ(c.Form().ActiveControl()->Name(), "DBSE_Linha");
            c.Type("5");
            c.Focus("DBSE_Coluna");
            c.Type("40");
            c.Click("B_Sair");  // still typing in the column
        });
        d.Select("PageControl1", "Cheque");
        d.Click("B_ChequeValor");
        // The dialog works on the editor's row, so its values reach the table only once the editor
        // itself is saved.
        d.Click("B_Grava");
    });
    script_.Verify();
    EXPECT_EQ(Conta("SELECT LINHA_VALOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 33"), 5);
    EXPECT_EQ(Conta("SELECT COLUNA_VALOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 33"), 40);
}

// Runs three dialogs deep, from bank to type to field row, once for a type without rows and once
// for one that has three.
TEST_F(BancoTest, FieldRowsProposeTheOrderAndAcceptOnlyModalityColumns) {
    const int vazio = TipoComCampos("BOLETO BRADESCO - SEM CAMPOS", 0);
    const int tres = TipoComCampos("BOLETO BRADESCO - TRES CAMPOS", 3);
    struct Caso {
        // The proposed order is one past the highest in use: 1 for the empty type and 4 after
        // orders 1 to 3.
        int tipo;
        int ordem;
    } casos[] = {{vazio, 1}, {tres, 4}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        AlteraBanco(237, [&](TFormDriver& d) {
            EscolheTipo(d, c.tipo);
            script_.Modal("F_TipoCodBar", [&](TFormDriver& t) {
                script_.Modal("F_Config_Boleto", [&](TFormDriver& f) {
                    db::TDataSet& linha = *static_cast<TF_Config_Boleto&>(f.Form()).MainTable;
                    EXPECT_EQ(linha.FieldByName("ORDEM").AsInteger(), c.ordem);
                    EXPECT_EQ(linha.FieldByName("TIPO").AsInteger(), 0);
                    // The helper's rows all have TIPO 0, so an order worked out again for the new
                    // kind would fall back to 1. The 4 must stay as proposed when the dialog
                    // opened.
                    f.Select("DBRG_Tipo", "Linha Digitável");  // the order stays
                    EXPECT_EQ(linha.FieldByName("ORDEM").AsInteger(), c.ordem);
                    for (const char* nome : {"NAO_EXISTE", "VALOR; DROP TABLE X"}) {
                        f.SetText("DBE_Campo", nome);
                        f.Click("B_Grava");
                        // mrNone means the dialog has not been closed, so the refused name did not
                        // get through the save.
                        EXPECT_EQ(f.Form().ModalResult(), ui::mrNone) << nome;
                    }
                    f.SetText("DBE_Campo", "VALOR_DOCUMENTO");
                    // Leaving a valid name copies it into the description, which the drive has not
                    // filled in.
                    f.Focus("DBE_Posicao");
                    EXPECT_EQ(linha.FieldByName("DESCRICAO").AsString(), "VALOR_DOCUMENTO");
                    // Position 38 with length 10 covers 38 to 47, the last ten digits of a
                    // typeable line of 47.
                    f.SetText("DBE_Posicao", "38");
                    f.SetText("DBE_Tamanho", "10");
                    f.Click("B_Grava");
                });
                // the exit and the post each refuse the two names
                for (int i = 0; i < 2; ++i) script_.Message("Nome de Campo Inválido!").Message("Nome de Campo Inválido!");
                t.Click("B_Adiciona");
                t.Click("B_Sair");
            });
            d.Click("B_ModificaTipo");
            d.Click("B_Sair");
        });
        script_.Verify();
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :1 AND TIPO = 1 "
                        "AND ORDEM = :2 AND NOME_CAMPO = 'VALOR_DOCUMENTO' AND POSICAO = 38 AND CODIGO_BANCO = 237",
                        {c.tipo, c.ordem}),
                  1);
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'X'"), 0);
}

// Copies types with and without fields, within bank 237 and to another bank, and compares the copy
// with its source row by row.
TEST_F(BancoTest, CopyingATypeDuplicatesItsFieldsUnderNewKeys) {
    const int quatro = TipoComCampos("BOLETO BRADESCO - QUATRO CAMPOS", 4, 0);
    const int vazio = TipoComCampos("BOLETO BRADESCO - SEM CAMPOS", 0);
    struct Caso {
        int tipo;
        const char* destino;
        int campos;
    } casos[] = {{quatro, "1", 4}, {quatro, "237", 4}, {vazio, "237", 0}, {1, "1", 12}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + " -> " + c.destino);
        // The highest key before the copy shows which type is new: exactly one key must be added,
        // and it must be the next one.
        const int antes = Conta("SELECT MAX(ID_TIPO_CODBAR) FROM KORVA_FIN.TIPO_CODBAR");
        AlteraBanco(237, [&](TFormDriver& d) {
            EscolheTipo(d, c.tipo);
            script_.Modal("F_Copia_Config_Boleto", [&](TFormDriver& x) {
                auto& f = static_cast<TF_Copia_Config_Boleto&>(x.Form());
                EXPECT_EQ(f.codigoBancoOrigem, 237);
                EXPECT_EQ(f.idTipoCodBarOrigem, c.tipo);
                EXPECT_EQ(f.L_BancoOrigem->Caption(), "237 - Banco Bradesco S.A.");
                x.SetText("edtBanco", c.destino);
                x.Click("B_OK");
            });
            d.Click("B_CopiaTipo");
            // After the copy the editor must still stand on the source type and not on the new
            // one, or the next button would act on another row.
            EXPECT_EQ(static_cast<TF_Banco_Detalhe&>(d.Form()).Q_TipoCodBar->FieldByName("ID_TIPO_CODBAR").AsInteger(),
                      c.tipo);
            d.Click("B_Sair");
        });
        script_.Verify();
        const int novo = Conta("SELECT MAX(ID_TIPO_CODBAR) FROM KORVA_FIN.TIPO_CODBAR");
        // An ASSERT, since the queries below would otherwise examine some older type as if it were
        // the copy.
        ASSERT_EQ(novo, antes + 1);
        EXPECT_EQ(Conta("SELECT CODIGO_BANCO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :1", {novo}),
                  std::stoi(c.destino));
        // The mark of default is not copied. This matters for type 1, itself the default of its
        // bank.
        EXPECT_EQ(Conta("SELECT CODIGO_BARRA_PADRAO FROM KORVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :1", {novo}), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :1 AND CODIGO_BANCO = :2",
                        {novo, std::stoi(c.destino)}),
                  c.campos);
        // Pairs the rows of copy and source by kind and order and requires the same name, position
        // and length. The count reaches the expected number only when the rows find their twins;
        // with four fields, one wrong position would give 3.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.CONFIG_BOLETO A, KORVA_FIN.CONFIG_BOLETO B "
                        "WHERE A.ID_TIPO_CODBAR = :1 AND B.ID_TIPO_CODBAR = :2 AND A.TIPO = B.TIPO AND A.ORDEM = B.ORDEM "
                        "AND A.NOME_CAMPO = B.NOME_CAMPO AND A.POSICAO = B.POSICAO AND A.TAMANHO = B.TAMANHO",
                        {novo, c.tipo}),
                  c.campos);
    }
}

// Has the copy fail twice, before anything is written and halfway through, and expects the number
// of types to stay the same.
TEST_F(BancoTest, CopyRefusesAnUnknownBankAndRollsBackAFailedBlock) {
    const int quatro = TipoComCampos("BOLETO BRADESCO - QUATRO CAMPOS", 4);
    const int tiposAntes = Conta("SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR");
    AlteraBanco(237, [&](TFormDriver& d) {
        EscolheTipo(d, quatro);
        script_.Modal("F_Copia_Config_Boleto", [](TFormDriver& x) {
            x.SetText("edtBanco", "999");
            x.Click("B_OK");
        });
        script_.Message("Banco Destino informado (999) não encontrado !\nInforme um Banco válido!");
        d.Click("B_CopiaTipo");
        // the field rows cannot be written: the type written before them goes back too
        Executa("ALTER TABLE KORVA_FIN.CONFIG_BOLETO RENAME COLUMN POSICAO TO POSICAO_INICIAL");
        script_.Modal("F_Copia_Config_Boleto", [](TFormDriver& x) {
            x.SetText("edtBanco", "1");
            x.Click("B_OK");
        });
        script_.Message("Problemas ao Copiar Tipo. Processo Cancelado!\n\n");
        d.Click("B_CopiaTipo");
        d.Click("B_Sair");
    });
    script_.Verify();
    // One count covers both attempts: neither the unknown bank nor the failed block may leave a
    // type behind.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TIPO_CODBAR"), tiposAntes);
}

// The demo layouts of Bradesco cut a slip made by the slip engine into the
// modality's columns: a field named several times takes its pieces in order.
std::map<std::string, std::string> Corta(testes::BancoTeste& banco, int tipoCodBar, int tipo, const std::string& codigo) {
    // Pieces are added to the entry of their name, so a field split by check digits comes out
    // whole. In the typeable line the free field stands in pieces of 5, 10 and 10 digits, which is
    // why the query's ORDER BY matters.
    std::map<std::string, std::string> colunas;
    auto st = banco.Host().Prepare(
        "SELECT NOME_CAMPO, POSICAO, TAMANHO FROM KORVA_FIN.V_CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :1 AND TIPO = :2 "
        "ORDER BY ORDEM");
    // Binds count from 0 while the SQL names them from 1, so index 0 fills :1.
    st->Bind(0, rtl::Variant(tipoCodBar));
    st->Bind(1, rtl::Variant(tipo));
    // POSICAO counts from 1 and substr from 0, hence the minus one: position 20 with length 25
    // takes indexes 19 to 43. A start beyond the end of the text would throw.
    while (st->Step())
        colunas[st->Column(0).AsString()] +=
            codigo.substr(static_cast<size_t>(st->Column(1).AsInteger() - 1), static_cast<size_t>(st->Column(2).AsInteger()));
    return colunas;
}

// Sets the stored layouts against the engine's own output: the values given to the title must come
// back out of both the bar code and the typeable line.
TEST(BancoDemoLayouts, BradescoLayoutsCutWhatTheSlipEngineWrote) {
    testes::BancoTeste banco("JOAO", true, false);
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("237");
    t.Cedente.ContaBancaria.CodigoAgencia = "3456";
    t.Cedente.ContaBancaria.NumeroConta = "0098765";
    t.Carteira = "09";
    t.NossoNumero = "12345678901";
    t.DataVencimento = rtl::EncodeDate(2026, 3, 16);
    // The raw value carries four decimal places. The slip writes the amount in cents over ten
    // digits, so it is expected below as 0012345678.
    t.ValorDocumento = rtl::Currency::FromRaw(1'234'567'800);  // 123.456,78
    const std::string codigo = t.CodigoBarra().Codigo;
    std::string linha;
    // Drops the dots and spaces of the printed form, since the layout positions count digits only.
    for (char ch : t.CodigoBarra().LinhaDigitavel())
        if (ch >= '0' && ch <= '9') linha += ch;
    // Both lengths are settled before cutting, because Corta takes its positions from the layout
    // without looking at the size of the text.
    ASSERT_EQ(codigo.size(), 44u);
    ASSERT_EQ(linha.size(), 47u);
    const std::string fator = CalcularFatorVencimento(t.DataVencimento);
    // Adjacent literals join into one text of 25 digits: agency (4), portfolio (2), slip number
    // (11), account (7) and a closing zero.
    const std::string livre = "3456" "09" "12345678901" "0098765" "0";
    for (int tipoCodBar : {1, 2})
        for (int tipo : {0, 1}) {
            SCOPED_TRACE(std::to_string(tipoCodBar) + "/" + std::to_string(tipo));
            std::map<std::string, std::string> c = Corta(banco, tipoCodBar, tipo, tipo == 0 ? codigo : linha);
            // A column absent from the layout gives an empty text through operator[], so these
            // four checks also require the layout to name it.
            EXPECT_EQ(c["CODIGO_BANCO"], "237");
            EXPECT_EQ(c["FATOR_VENCIMENTO"], fator);
            EXPECT_EQ(c["VALOR_DOCUMENTO"], "0012345678");
            EXPECT_EQ(c["CAMPO_LIVRE"], livre);
            // These columns are optional in a layout. count is asked first because operator[]
            // would create the entry. The expected digit is the fifth of the bar code, also when
            // the typeable line was cut.
            if (c.count("DIGITO_CODIGO_BARRA")) EXPECT_EQ(c["DIGITO_CODIGO_BARRA"], codigo.substr(4, 1));
            if (c.count("CARTEIRA")) EXPECT_EQ(c["CARTEIRA"], "09");
            if (c.count("NOSSO_NUMERO")) EXPECT_EQ(c["NOSSO_NUMERO"], "12345678901");
        }
}

// A database of the earlier schema keeps its banks and accounts: the layout
// text moves into LEIAUTE_PAGFOR and every account gets its agency.
TEST(BancoUpgrade, LayoutTextAndAgenciesOfAnEarlierDatabase) {
    // Needed only for its path, which gives the old database a file name of its own beside it; a
    // file left by an earlier run is removed first.
    testes::BancoTeste banco("JOAO", false, false);
    std::filesystem::path path = banco.Path() + ".old.db";
    std::filesystem::remove(path);
    {
        // Lives in a block of its own so that this connection is closed before the upgrade opens
        // the file again.
        auto c = db::Connection::Open(path.string(), db::OpenOptions{});
        std::vector<database::Script> antigos;
        // Compares names as text, so the leading digits decide which scripts belong to the earlier
        // schema.
        for (const database::Script& s : database::SchemaScripts())
            if (std::string(s.name) < "2400") antigos.push_back(s);
        database::ApplyScripts(*c, antigos, "");
        c->Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO')");
        // LEIAUTE_PAGFOR holds the number 1 and LEIAUTE_REMESSA the text. The upgrade must put the
        // text in the place of the number.
        c->Execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR, LEIAUTE_REMESSA) "
                   "VALUES (422, 'Banco Safra S.A.', 1, 'CNAB 400')");
        // Two accounts share agency 0150 and a third uses 0200 with a NULL digit, so two agencies
        // are due for three accounts, and a missing digit must not lose one.
        for (const char* conta : {"(1, 1, 422, '0150', '0', '99887')", "(2, 1, 422, '0150', '0', '55443')",
                                  "(3, 1, 422, '0200', NULL, '11223')"})
            c->Execute(std::string("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
                                   "CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA) VALUES ") + conta);
    }
    auto c = db::Connection::Open(path.string(), db::OpenOptions{});
    database::CreateOrUpgrade(*c);
    // Gives Null when the query finds no row, so a lost bank fails the comparison instead of
    // reading a column that is not there.
    auto valor = [&](const std::string& sql) {
        auto st = c->Prepare(sql);
        return st->Step() ? st->Column(0) : rtl::Variant::Null();
    };
    EXPECT_EQ(valor("SELECT LEIAUTE_PAGFOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 422").AsString(), "CNAB 400");
    EXPECT_EQ(valor("SELECT ANO_QUANTIDADE_CASAS FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 422").AsInteger(), 4);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_FIN.AGENCIA WHERE CODIGO_BANCO = 422").AsInteger(), 2);
    // The join demands the link by key and also the same bank and agency code, so an account tied
    // to the wrong agency is not counted among the three.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.AGENCIA A "
                    "WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND A.CODIGO_BANCO = C.CODIGO_BANCO "
                    "AND A.CODIGO_AGENCIA = C.AGENCIA")
                  .AsInteger(),
              3);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'BANCO' "
                    "AND COLUMN_NAME = 'LEIAUTE_REMESSA'")
                  .AsInteger(),
              0);
    // The connection is closed before its files are removed, among them the write-ahead log and
    // shared-memory files SQLite may keep beside the database.
    c.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

}  // namespace
