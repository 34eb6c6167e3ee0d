// The settlement editor and its title-line editor driven from the settlement
// screen: the provisional transaction, currency rules, the header's guards,
// the title lines' posting checks, totals and the line editor's amounts,
// accounts and added titles.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "database/testing/BancoTeste.h"
#include "settlement/tests/EditorLiquidacaoFixture.h"
#include "platform/print/Printers.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "settlement/PainelValores.h"
#include "settlement/U_Liquidacao_Titulo.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/U_Liquidacao_Titulo_Modifica.h"

namespace {

using rtl::EncodeDate;
using rtl::Variant;
using ui::TFormDriver;

// Tests run their checks inside the callback given to Liquida, while the editor is open on the
// listed titles. Messages and modal forms are scripted before the action that raises them, so a
// new step needs its script_ entry placed ahead of it.
class LiquidacaoDetalheTest : public EditorLiquidacaoFixture {
protected:
    // Counts the rows in state 'P' over the whole table, not just the current draft, so the
    // expected 1 and 0 hold only while no other draft is left behind.
    int64_t Provisorias() {
        return Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE SITUACAO = 'P'").AsInt64();
    }
};

TEST_F(LiquidacaoDetalheTest, OpeningBuildsTheDraftAndClosingDiscardsIt) {
    NovoTitulo(41101, 40001, 100);
    NovoTitulo(41102, 40001, 50.5);
    double chave = 0;
    Liquida({41101, 41102}, [&](TFormDriver&, Editor& e) {
        chave = e.v_id_transacao_liquidacao;
        EXPECT_GT(chave, 0);
        EXPECT_EQ(e.Q_Transacao_Titulo_Receber->RecordCount(), 2);
        // 100 + 50.5 is exact in binary, so plain equality is enough here; tests whose sums are
        // inexact need the DOUBLE_EQ form.
        EXPECT_EQ(e.Q_Total_Transacao_Titulo_Receber->FieldByName("TOTAL").AsFloat(), 150.5);
        EXPECT_EQ(e.DBTextTotalTitulos->Caption(), "150,50");
        EXPECT_FALSE(e.B_OK->Enabled());
        EXPECT_FALSE(e.B_Sair->Visible());
        // One row is expected under key 5 for each selected title, so the count has to follow the
        // size of the list passed to Liquida.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 5").AsInt64(), 2);
        EXPECT_EQ(Provisorias(), 1);
    });
    // The callback never saves, so leaving the editor has to remove the draft. The same count was
    // 1 while it was open.
    EXPECT_EQ(Provisorias(), 0);
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, CurrencyDecidesKindsAndRate) {
    Executa("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA, MASCARA) VALUES (41, 'Peso', '$', "
            "',0.00')");
    // The stored rate of 0.25 differs from the 1 expected below, so a draft that wrongly converted
    // through this table would show up in TC_VALOR.
    Executa("INSERT INTO KORVA_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (41, :d, 0.25)",
            {Variant::FromDate(EncodeDate(2026, 1, 1))});
    NovoTitulo(41111, 40001, 100);
    // The fourth argument puts the title in currency 41; the title above leaves it out and serves
    // as the national case.
    NovoTitulo(41112, 40001, 100, 41);
    struct Caso {
        const char* nome;
        bool semEstrangeira;
        int titulo;
        bool soBanco;
        int internacional;
        bool taxaVisivel;
    } casos[] = {{"national titles, no foreign currency", true, 41111, false, 0, false},
                 // the draft is in the titles' own currency: no conversion, rate 1
                 {"a currency neither national nor foreign", false, 41112, true, 1, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.semEstrangeira) Executa("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = NULL, MOEDA_ESTRANGEIRA2 = NULL");
        else Executa("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = 2, MOEDA_ESTRANGEIRA2 = 3");
        Liquida({c.titulo}, [&](TFormDriver&, Editor& e) {
            // The scan sets outro as soon as one kind other than "B" turns up. National titles
            // must offer such a kind, while titles in currency 41 must offer "B" alone.
            db::TQuery& tipos = *e.Q_Transacao_Tipo_Baixa;
            bool outro = false;
            for (tipos.First(); !tipos.Eof(); tipos.Next())
                if (tipos.FieldByName("TIPO").AsString() != "B") outro = true;
            // Without this check an empty list would leave outro false and the bank-only case
            // would pass with nothing to choose from.
            EXPECT_GT(tipos.RecordCount(), 0);
            EXPECT_EQ(outro, !c.soBanco);
            EXPECT_EQ(e.v_conta_moeda_internacional, c.internacional);
            EXPECT_EQ(e.DBEdit9->Visible(), c.taxaVisivel);
            EXPECT_DOUBLE_EQ(e.Q_Transacao_Liquidacao->FieldByName("TC_VALOR").AsFloat(), 1);
            // This return leaves only the callback, so the loop goes on. The rate steps below
            // apply just to the international case.
            if (c.internacional == 0) return;
            // a new rate is stored and the lines follow it (a title in the receipt currency keeps its amounts)
            e.Q_Transacao_Liquidacao->FieldByName("TC_VALOR").SetAsFloat(0.5);
            // The rate field is hidden in both cases, so its exit handler is called directly
            // instead of being reached by moving the focus.
            e.DBEdit9Exit();
            // Reading the table rather than the dataset proves that the exit handler wrote the
            // rate of 0.5 to the database.
            EXPECT_DOUBLE_EQ(Valor("SELECT TC_VALOR FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO "
                                   "= :id",
                                   {Variant(e.v_id_transacao_liquidacao)})
                                 .AsFloat(),
                             0.5);
            // Storing the rate must not end the editing of the header: the dataset has to be in
            // edit state again for later changes.
            EXPECT_EQ(e.Q_Transacao_Liquidacao->State(), db::dsEdit);
            // The total stays 100. Applying the new rate of 0.5 to the amount would have given 50
            // or 200.
            EXPECT_DOUBLE_EQ(e.Q_Total_Transacao_Titulo_Receber->FieldByName("TOTAL").AsFloat(), 100);
        });
    }
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, EscoAuthenticationAndLockedHeader) {
    NovoTitulo(41121, 40001, 100);
    // The ESCO activity and the authentication setting stay the same for both cases, so the
    // printer name alone decides the result.
    Executa("UPDATE KORVA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'ESCO' WHERE CODIGO_EMPRESA = 1");
    Executa("UPDATE KORVA.CONFIG_KORVA SET AUTENTICA_DOCUMENTO_LIQUIDACAO = 1");
    struct Caso {
        const char* impressora;
        bool autentica;
    } casos[] = {{"Bematech_Caixa", false}, {"bematech_Caixa", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.impressora);
        print::SetDefaultPrinterForTesting(std::string(c.impressora));
        // The same title can be opened in both rounds because nothing is settled in the first one
        // and its draft goes away on closing.
        Liquida({41121}, [&](TFormDriver&, Editor& e) {
            EXPECT_EQ(e.autentica_documento_liquidacao, c.autentica);
            EXPECT_TRUE(e.DBEdit1->ReadOnly());
            EXPECT_TRUE(e.DBEdit8->ReadOnly());
            EXPECT_TRUE(e.RaruzoDBDateTimeEdit3->ReadOnly());
            EXPECT_FALSE(e.b_caixa->Enabled());
            EXPECT_FALSE(e.b_indice->Enabled());
        });
    }
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, HeaderGuardsAccountAndSettlementDate) {
    NovoTitulo(41131, 40001, 100);
    Executa("UPDATE KORVA.CONFIG_KORVA SET UTILIZA_CAIXA_FINANCEIRA = 1, PERMITE_ALTERAR_DATA_BAIXA = 1");
    Liquida({41131}, [&](TFormDriver& d, Editor& e) {
        EXPECT_TRUE(e.PanelSaldo->Visible());
        // Typing alone does not settle the account; moving the focus to the grid does. Account
        // 56789 then resolves to the internal key 100, which is what the header keeps.
        d.SetText("DBEdit1", "56789");
        d.Focus("DBGrid1");
        EXPECT_EQ(e.Q_Transacao_Liquidacao->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsInteger(), 100);
        script_.Message("Número de Conta Corrente Inválido !");
        d.SetText("DBEdit1", "000");
        d.Focus("DBGrid1");
        // A refused account takes the focus back to its field, although the focus had been sent to
        // the grid.
        EXPECT_EQ(e.ActiveControl(), e.DBEdit1);
        // and again when the header is posted
        script_.Message("Número de Conta Corrente Inválido !");
        // Posting repeats the account check by itself, so a wrong number cannot get through by
        // skipping the field's exit. The refusal shows the message and then raises EAbort.
        EXPECT_THROW(e.Q_Transacao_Liquidacao->Post(), rtl::EAbort);
        // A valid account is put back so that the date steps below meet only the cheque rule and
        // not the account message again.
        d.SetText("DBEdit1", "56789");
        // a cheque dated on the settlement date holds the date
        const rtl::TDateTime dia = e.Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime();
        // The cheque needs two rows: a payment kind tied to the draft, and a receipt tied to that
        // kind. The receipt's issue date equals the settlement date, and this is what blocks the
        // change.
        Executa("INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_TIPO_BAIXA, ID_TRANSACAO_LIQUIDACAO, "
                "CODIGO_TIPO_BAIXA, VALOR) VALUES (41131, :id, 2, 10)",
                {Variant(e.v_id_transacao_liquidacao)});
        Executa("INSERT INTO KORVA_FIN.TRANSACAO_RECEBIMENTO (ID_TRANSACAO_RECEBIMENTO, ID_TRANSACAO_TIPO_BAIXA, "
                "VALOR, DATA_EMISSAO) VALUES (41131, 41131, 10, :d)",
                {Variant::FromDate(dia)});
        d.Focus("RaruzoDBDateTimeEdit3");
        // One day later is enough to trigger the refusal. After the message the header must show
        // the old date again, not the typed one.
        d.SetText("RaruzoDBDateTimeEdit3", rtl::DateToStr(dia + 1));
        script_.Message("ATENÇÃO: A \"Data Baixa\" não pode ser alterada pois já existe(m) cheque(s)");
        d.Focus("DBGrid1");
        EXPECT_EQ(e.Q_Transacao_Liquidacao->FieldByName("DATA_BAIXA").AsDateTime(), dia);
    });
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, OffsetOfferAskedOnceAndRefusedForTwoClients) {
    NovoTitulo(41141, 40001, 100);
    // The second title belongs to client 4, which is what makes the offset impossible later on.
    NovoTitulo(41142, 4, 100);
    Executa("UPDATE KORVA_FIN.PARAMETROS SET UTILIZA_COMPENSACAO_FINANCEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    // The payable's supplier code equals the code of client 40001, and this match is what leads to
    // the offer. It is due in 2099, so it does not depend on the day the test runs.
    Executa("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
            "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (41141, 1, 40001, 'P41141', :e, :v, 80)",
            {Variant::FromDate(EncodeDate(2026, 11, 1)), Variant::FromDate(EncodeDate(2099, 1, 1))});
    // The offer is scripted once although two titles are selected. Answering yes leads to the
    // check that all titles share a client, and that check refuses the offset.
    script_.Message("Identificamos que o Cliente 40001 - Churrascaria Dois Irmãos Ltda possui Títulos a Pagar "
                    "abertos. Deseja compensá-los?",
                    ui::mrYes);
    script_.Message("Operação não permitida! Os Títulos selecionados não são do mesmo Cliente!");
    // Refusing the offset does not stop the settlement: the editor still opens with both titles.
    Liquida({41141, 41142}, [&](TFormDriver&, Editor& e) { EXPECT_TRUE(e.Visible()); });
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, TitleLinePostingChecks) {
    NovoTitulo(41151, 40001, 10);
    // ID_PAIS is the row key and CODIGO_PAIS the country code. Row 41 therefore stands for code
    // 55, and the cases below use the row key.
    Executa("INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME, SIGLA) VALUES (41, 55, 'Brasil (DDI)', 'BR')");
    Executa("INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME, SIGLA) VALUES (42, 5860, 'Paraguai', 'PY')");
    Executa("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, "
            "DESCRICAO, ATIVA) VALUES (41151, 41151, 1, NULL, 'Inativa', 0)");
    Executa("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, "
            "DESCRICAO, ATIVA) VALUES (41152, 41152, 1, NULL, 'Pai', 1)");
    // This child exists only to make 41152 a parent. 41152 is active, so having a child is the one
    // reason for it to be refused.
    Executa("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, "
            "DESCRICAO, ATIVA) VALUES (41153, 41153, 1, 41152, 'Filha', 1)");
    // The title is worth 10. For codes 55 and 1058, or with no country, the gross amount is
    // compared unrounded, so 10.49 is refused. For another country it is rounded to whole units
    // first: 10.4 becomes 10 and passes, 10.6 becomes 11 and fails.
    struct Caso {
        const char* nome;
        int pais;  // ID_PAIS of company 1: 41 is "55", 1 is 1058, 42 Paraguay; 0 none (the installation's 1058)
        double bruto, acrescimo1;
        const char* conta;
        const char* mensagem;  // nullptr: posted
    } casos[] = {
        {"55, one cent over", 41, 10.01, 0, "", "Total de Valor Bruto maior que Valor do Título!"},
        {"1058, 49 cents over", 1, 10.49, 0, "", "Total de Valor Bruto maior que Valor do Título!"},
        {"no country, one cent over", 0, 10.01, 0, "", "Total de Valor Bruto maior que Valor do Título!"},
        {"other country, 10.4 rounds to 10", 42, 10.4, 0, "", nullptr},
        {"other country, 10.6 rounds to 11", 42, 10.6, 0, "", "Total de Valor Bruto maior que Valor do Título!"},
        {"partial", 41, 5, 0, "", nullptr},
        {"addition 0 without account", 41, 10, 0, "", nullptr},
        {"addition 0,01 without account", 41, 10, 0.01, "", "Falta Conta Acréscimo 1 !"},
        {"inactive account", 41, 10, 1, "41151", "ATENÇÃO: Conta Acréscimo 1 não está ativa. Por Favor, selecione outra."},
        {"account with children", 41, 10, 1, "41152", "ATENÇÃO: Conta Acréscimo 1 não está ativa. Por Favor, selecione outra."},
        {"leaf account", 41, 10, 1, "3101", nullptr},
    };
    // One editor serves all the cases, so the company's country has to be taken up while the
    // editor is open, not just when it is opened.
    Liquida({41151}, [&](TFormDriver&, Editor& e) {
        db::TQuery& l = *e.Q_Transacao_Titulo_Receber;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            Executa("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = :p WHERE CODIGO_EMPRESA = 1",
                    {c.pais ? Variant(c.pais) : Variant::Null()});
            l.Edit();
            // Each case sets the gross amount, the addition and its account, clearing the account
            // when it has none, so no value from the previous case can decide the result.
            l.FieldByName("VALOR_BRUTO").SetAsFloat(c.bruto);
            l.FieldByName("ACRESCIMO1").SetAsFloat(c.acrescimo1);
            if (*c.conta) l.FieldByName("CONTA_CA1").SetAsString(c.conta);
            else l.FieldByName("CONTA_CA1").Clear();
            if (c.mensagem) script_.Message(c.mensagem);
            bool gravou = true;
            try {
                l.Post();
            } catch (const rtl::EAbort&) {
                // Only EAbort counts as a refusal. Another exception type would escape the loop
                // and fail the test.
                gravou = false;
            }
            EXPECT_EQ(gravou, c.mensagem == nullptr);
            if (gravou) {
                EXPECT_DOUBLE_EQ(l.FieldByName("ACRESCIMOS").AsFloat(), c.acrescimo1);
                // CONTA_CA1 holds the typed account and CONTA_ACRESCIMO1 the key resolved from it.
                // After a post the key is null exactly when no account was typed.
                EXPECT_EQ(l.FieldByName("CONTA_ACRESCIMO1").IsNull(), *c.conta == '\0');
            }
            // Drops both a posted change and an edit left open by a refused post, so the next case
            // starts again from the draft's own line.
            l.CancelUpdates();
        }
    });
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, AccountOfACompanyUnrelatedToTheLocalOne) {
    // local company 51 is no branch of company 1, whose account 3101 is active and a leaf
    Executa("INSERT INTO KORVA.EMPRESA_USUARIO (USUARIO, CODIGO_EMPRESA) VALUES ('MARIA', 51)");
    // The title is inserted by hand because it needs company 51 both as its company and as its
    // local company.
    Executa("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, "
            "SEQUENCIAL_ESPECIE_TITULO) VALUES (41191, 51, 51, 'T41191', 40001, 1, :e, :v, 10, 1)",
            {Variant::FromDate(EncodeDate(2026, 11, 1)), Variant::FromDate(EncodeDate(2099, 5, 10))});
    tela_ = ui::MakeOwned<TF_Liquidacao_Titulo>("F_Liquidacao_Titulo");
    tela_->Show();
    TFormDriver d(*tela_);
    // Setting the lookup's key is followed by an explicit AtualizaEmpresa, so the screen works
    // with company 51 before the title is searched.
    tela_->DBLookupComboBox1->SetKeyValue(Variant(51));
    tela_->AtualizaEmpresa();
    d.SetText("Edit1", "41191");
    d.Focus("ComboBox1");
    d.Click("b_todos");
    // The modal script must be queued before b_baixar is clicked, as the click opens the editor
    // and returns only after it closes.
    script_.Modal("F_Liquidacao_Titulo_Detalhe", [&](TFormDriver& e) {
        db::TQuery& l = *dynamic_cast<Editor&>(e.Form()).Q_Transacao_Titulo_Receber;
        l.Edit();
        l.FieldByName("ACRESCIMO1").SetAsFloat(1);
        l.FieldByName("CONTA_CA1").SetAsString("3101");
        // The posting test accepts account 3101 for company 1, so here the local company makes the
        // difference. The post is refused and no key is stored in CONTA_ACRESCIMO1.
        script_.Message("Conta Acréscimo não é de último nível !");
        EXPECT_THROW(l.Post(), rtl::EAbort);
        EXPECT_TRUE(l.FieldByName("CONTA_ACRESCIMO1").IsNull());
        // The refused post leaves the line in edit state, so the edit is cancelled before the
        // editor closes.
        l.Cancel();
        e.Close();
    });
    d.Click("b_baixar");
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, RemovingALine) {
    NovoTitulo(41195, 40001, 100);
    NovoTitulo(41196, 40001, 30);
    Liquida({41195, 41196}, [&](TFormDriver&, Editor& e) {
        // The delete button acts on the current line, so the cursor is placed on the title of 30
        // first.
        e.Q_Transacao_Titulo_Receber->Locate("SEQUENCIAL_TITULO_RECEBER", Variant(41196));
        script_.Message("Deseja excluir registro?", ui::mrYes);
        e.b_excluiClick();
        // The line must be gone from the table at once, not only from the grid, and the total must
        // fall from 130 to 100.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                        {Variant(e.v_id_transacao_liquidacao)})
                      .AsInt64(),
                  1);
        EXPECT_DOUBLE_EQ(e.Q_Total_Transacao_Titulo_Receber->FieldByName("TOTAL").AsFloat(), 100);
    });
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, OkFollowsTheTotalsInCents) {
    NovoTitulo(41161, 40001, 10);
    NovoTitulo(41162, 40001, 10);
    struct Caso {
        double linha1, linha2, tipo;
        // As doubles, 0.10 + 0.20 is slightly more than 0.30, yet OK must be enabled because both
        // sides are 30 cents. With 600 + 400 against 999.99, one cent is missing and OK stays
        // disabled.
        bool ok;
    } casos[] = {{0.10, 0.20, 0.30, true}, {600, 400, 999.99, false}, {600, 400, 1000, true}};
    Liquida({41161, 41162}, [&](TFormDriver&, Editor& e) {
        const Variant id(e.v_id_transacao_liquidacao);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.tipo);
            // Amounts are written straight to the tables, past the line checks, so a title worth
            // 10 can carry a net amount of 600.
            Executa("UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET VALOR_LIQUIDO = :v WHERE ID_TRANSACAO_LIQUIDACAO = "
                    ":id AND SEQUENCIAL_TITULO_RECEBER = 41161",
                    {Variant(c.linha1), id});
            Executa("UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET VALOR_LIQUIDO = :v WHERE ID_TRANSACAO_LIQUIDACAO = "
                    ":id AND SEQUENCIAL_TITULO_RECEBER = 41162",
                    {Variant(c.linha2), id});
            // The row from the previous case has to go first: the insert below reuses the key
            // 41161, and a leftover amount would also add to the total.
            Executa("DELETE FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
            Executa("INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_TIPO_BAIXA, ID_TRANSACAO_LIQUIDACAO, "
                    "CODIGO_TIPO_BAIXA, VALOR) VALUES (41161, :id, 1, :v)",
                    {id, Variant(c.tipo)});
            // Direct SQL does not reach the open datasets, so both totals are refreshed before the
            // state of OK is read.
            e.AtualizaTotaisTipo();
            e.AtualizaTotais();
            EXPECT_EQ(e.B_OK->Enabled(), c.ok);
        }
        EXPECT_TRUE(e.TitulosMesmoCliente());
    });
    script_.Verify();
}

TEST(PainelValores, SuggestionInCents) {
    struct Caso {
        double aberto, liquido;
        const char* rotulo;
        const char* valor;
    } casos[] = {{500, 480, "Desconto Sugerido", "20,00"},
                 {500, 520, "Acréscimo Sugerido", "20,00"},
                 {500, 500, "", ""},
                 {0.3, 0.1 + 0.2, "", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.liquido);
        const auto s = painel_valores::Sugestao(c.aberto, c.liquido);
        EXPECT_EQ(s.Rotulo, c.rotulo);
        EXPECT_EQ(s.Valor, c.valor);
    }
}

TEST_F(LiquidacaoDetalheTest, LineEditorAmountsAccountsAndSuggestion) {
    NovoTitulo(41171, 40001, 500);
    Executa("UPDATE KORVA_FIN.PARAMETROS SET REC_ACRESCIMO2_PERMITE_VALOR = 1, REC_ACRESCIMO2_PERMITE_CONTA = 1, "
            "REC_DESCONTO2_PERMITE_VALOR = 1, REC_DESCONTO2_PERMITE_CONTA = 1, REC_ACRESCIMO1_PERMITE_VALOR = 1, "
            "REC_ACRESCIMO1_PERMITE_CONTA = 1, REC_DESCONTO1_PERMITE_VALOR = 1, REC_DESCONTO1_PERMITE_CONTA = 1, "
            "REC_DESCONTO2 = 2 WHERE CODIGO_EMPRESA = 1");
    // a leaf account hidden from finance
    Executa("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, CONTA_PAI, "
            "DESCRICAO, ATIVA, VISIVEL_FINANCEIRO) VALUES (41171, 41171, 1, NULL, 'Oculta', 1, 0)");
    Liquida({41171}, [&](TFormDriver&, Editor& e) {
        script_.Modal("F_Liquidacao_Titulo_Modifica", [&](TFormDriver& m) {
            auto& f = dynamic_cast<TF_Liquidacao_Titulo_Modifica&>(m.Form());
            db::TQuery& l = *e.Q_Transacao_Titulo_Receber;
            // The search panel is hidden when an existing line is changed; it shows only when a
            // title is being added.
            EXPECT_FALSE(f.panelCriterio->Visible());
            EXPECT_FALSE(f.Label3->Visible());  // same currency: no quotation
            m.SetText("DBEdit1", "100");
            m.SetText("DBEdit7", "2,50");
            m.SetText("DBEdit10", "1");
            // Moving the focus makes the last amount count. Net is 100 gross plus 2.50 of addition
            // 1 less 1 of discount 2, which gives 101.5.
            m.Focus("DBEdit1");
            EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_LIQUIDO").AsFloat(), 101.5);
            // the additions' default accounts and their descriptions
            EXPECT_EQ(l.FieldByName("CONTA_CA1").AsString(), "3101");
            EXPECT_EQ(l.FieldByName("DESCRICAO_CONTA_CA1").AsString(), "Juros e multas recebidos");
            EXPECT_EQ(l.FieldByName("CONTA_CD2").AsString(), "3102");
            // From here the net amount is the one typed and the gross is worked back from it: 90 -
            // 2.50 + 1 = 88.5. The suggestion still compares the net with the title's 500, hence
            // 410,00.
            m.Click("Radio_Liquido");
            m.SetText("DBEdit6", "90");
            m.Focus("DBEdit7");
            EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_BRUTO").AsFloat(), 88.5);
            EXPECT_EQ(f.Label1->Caption(), "Desconto Sugerido");
            EXPECT_EQ(f.Label2->Caption(), "410,00");
            // An addition of zero needs no account, so the default account and its description are
            // both cleared.
            m.SetText("DBEdit7", "0");
            m.Focus("DBEdit8");
            EXPECT_TRUE(l.FieldByName("CONTA_CA1").IsNull());
            EXPECT_EQ(l.FieldByName("DESCRICAO_CONTA_CA1").AsString(), "");
            // hidden from finance: addition 2 takes it, addition 1 does not
            m.SetText("DBEdit12", "41171");
            m.Focus("DBEdit9");
            script_.Message("Conta Acréscimo não é de último nível ou não é visível no módulo financeiro!");
            m.SetText("DBEdit11", "41171");
            m.Focus("DBEdit9");
            // The refused account is emptied so that leaving the form raises only the question
            // about unsaved changes.
            m.SetText("DBEdit11", "");
            m.SetText("DBEdit8", "0");
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            m.Click("B_Sair");
        });
        e.b_modificaClick();
        // Answering no discards everything typed in the line editor, so the gross amount is back
        // at the title's 500.
        EXPECT_DOUBLE_EQ(e.Q_Transacao_Titulo_Receber->FieldByName("VALOR_BRUTO").AsFloat(), 500);
    });
    script_.Verify();
}

TEST_F(LiquidacaoDetalheTest, AddingATitleRebuildsTheDraft) {
    NovoTitulo(41181, 40001, 100);
    NovoTitulo(41182, 40001, 70);
    Liquida({41181}, [&](TFormDriver&, Editor& e) {
        // The draft's key is copied now because adding a title replaces it, and the old key is
        // needed to check that its row is gone.
        const double antes = e.v_id_transacao_liquidacao;
        script_.Modal("F_Liquidacao_Titulo_Modifica", [&](TFormDriver& m) {
            auto& f = dynamic_cast<TF_Liquidacao_Titulo_Modifica&>(m.Form());
            EXPECT_TRUE(f.panelCriterio->Visible());
            script_.Message("Este Título já existe nesta Liquidação! ");
            // Entering a title already in the draft only gives the message. The form stays open,
            // so another number can be typed.
            m.SetText("Edit1", "41181");
            m.Focus("DBEdit1");
            m.SetText("Edit1", "41182");
            m.Focus("DBEdit1");
            // Accepting 41182 builds a new draft under another key with both titles in it. The
            // cursor must stand on the added title, already in edit state, or the amount typed
            // next would go to the wrong line.
            EXPECT_NE(e.v_id_transacao_liquidacao, antes);
            EXPECT_EQ(e.Q_Transacao_Titulo_Receber->RecordCount(), 2);
            EXPECT_EQ(e.Q_Transacao_Titulo_Receber->FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger(), 41182);
            EXPECT_EQ(e.Q_Transacao_Titulo_Receber->State(), db::dsEdit);
            m.SetText("DBEdit1", "60");
            m.Click("B_Grava");
        });
        e.b_adicionaClick();
        // The replaced draft must be deleted, otherwise each added title would leave a provisional
        // transaction behind.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                        {Variant(antes)})
                      .AsInt64(),
                  0);
        // Looks under the new key for the partial amount of 60, saved by B_Grava for a title worth
        // 70.
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_BRUTO FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE "
                               "SEQUENCIAL_TITULO_RECEBER = 41182 AND ID_TRANSACAO_LIQUIDACAO = :id",
                               {Variant(e.v_id_transacao_liquidacao)})
                             .AsFloat(),
                         60);
        // The title screen's own list has to take in the added title too, although only 41181 was
        // selected there.
        EXPECT_EQ(tela_->Q_Titulo_Aberto->RecordCount(), 2);
    });
    script_.Verify();
}

}  // namespace
