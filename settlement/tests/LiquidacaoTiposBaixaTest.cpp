// The settlement editor's settlement-type lines: a line posted and removed
// with its panel, the bank line's document, defaults, rights and checks, the
// currency rule of cancellations, the types a collection species excludes,
// the offset of returned goods, the receipt currency, grain and the OK rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "settlement/U_AdicionarTituloPagar.h"
#include "settlement/U_Identificacao_Credito_Detalhe.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe_Adiantamento.h"
#include "settlement/tests/EditorLiquidacaoFixture.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

class LiquidacaoTiposBaixaTest : public EditorLiquidacaoFixture {
protected:
    Variant LinhaTipo(Editor& e, int tipo, const char* coluna = "VALOR") {
        return Valor(std::string("SELECT ") + coluna +
                         " FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_LIQUIDACAO = :id AND "
                         "CODIGO_TIPO_BAIXA = :t",
                     {Variant(e.v_id_transacao_liquidacao), Variant(tipo)});
    }
    Variant LinhaBanco(Editor& e, const char* coluna) {
        return Valor(std::string("SELECT R.") + coluna +
                         " FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA L ON "
                         "L.ID_TRANSACAO_TIPO_BAIXA = R.ID_TRANSACAO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id",
                     {Variant(e.v_id_transacao_liquidacao)});
    }
};

TEST_F(LiquidacaoTiposBaixaTest, ALineIsPostedWithItsBankLineAndRemovedWithIt) {
    NovoTitulo(71101, 40001, 100);
    NovoTitulo(71102, 40001, 50);
    struct Caso {
        const char* nome;
        std::initializer_list<int> titulos;
        int sequencial;  // gera_doc_sequencial_bancario
        const char* documento;  // nullptr: the bank movement's number
    } casos[] = {{"one title", {71101}, 0, "T71101"},
                 {"two titles", {71101, 71102}, 0, "DIVERSOS"},
                 {"sequential document", {71101}, 1, nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("UPDATE KORVA.CONFIG_KORVA SET GERA_DOC_SEQUENCIAL_BANCARIO = :g", {Variant(c.sequencial)});
        Liquida(c.titulos, [&](TFormDriver& d, Editor& e) {
            // the first line is of the bank: its panel shows, locked while the line has no value
            EXPECT_TRUE(e.Panel_Recebimento_Banco->Visible());
            EXPECT_TRUE(e.DBEdit5->ReadOnly());
            // each field of the bank's group stands beside its name
            const std::pair<const ui::TWinControl*, const char*> rotulos[] = {
                {e.DBEdit2, "Conta"}, {e.DBEdit3, "Histórico"}, {e.DBEdit4, "Espécie"},
                {e.DBEdit5, "Documento"}, {e.DBEdit6, "Crédito Indefinido"}};
            for (const auto& [campo, rotulo] : rotulos) {
                std::string achado;
                for (int i = 0; i < e.ComponentCount(); ++i)
                    if (auto* l = dynamic_cast<ui::TLabel*>(e.Components(i)); l && l->FocusControl() == campo)
                        achado = l->Caption();
                EXPECT_EQ(achado, rotulo) << campo->Name();
                EXPECT_EQ(campo->Parent(), e.Panel_Recebimento_Banco);
                EXPECT_GT(campo->LayoutLine(), 0) << campo->Name();
            }
            Digita(d, e, 1, "80,00");
            EXPECT_DOUBLE_EQ(LinhaTipo(e, 1).AsFloat(), 80);
            EXPECT_TRUE(e.Panel_Recebimento_Banco->Visible());
            EXPECT_FALSE(e.DBEdit5->ReadOnly());
            const std::string documento = LinhaBanco(e, "DOCUMENTO").AsString();
            if (c.documento) EXPECT_EQ(documento, c.documento);
            else EXPECT_EQ(documento, rtl::FormatFloat("0", LinhaBanco(e, "SEQUENCIAL_MOVIMENTO_BANCARIO").AsFloat()));
            // the type's default account and history for company 1; the history may not change
            EXPECT_EQ(LinhaBanco(e, "SEQUENCIAL_CONTA_CORRENTE").AsInt64(), 100);
            EXPECT_EQ(LinhaBanco(e, "CODIGO_HISTORICO_BANCARIO").AsInt64(), 11);
            EXPECT_DOUBLE_EQ(LinhaBanco(e, "VALOR").AsFloat(), 80);
            EXPECT_TRUE(e.DBEdit3->ReadOnly());
            EXPECT_FALSE(e.DBEdit2->ReadOnly());
            EXPECT_DOUBLE_EQ(e.Q_Total_Transacao_Tipo_Baixa->FieldByName("TOTAL").AsFloat(), 80);

            Digita(d, e, 1, "90,00");
            EXPECT_DOUBLE_EQ(LinhaBanco(e, "VALOR").AsFloat(), 90);

            Digita(d, e, 1, "0");
            EXPECT_TRUE(LinhaTipo(e, 1).IsNull());
            EXPECT_TRUE(LinhaBanco(e, "ID_TRANSACAO_RECEBIMENTO").IsNull());
            EXPECT_TRUE(e.Q_Transacao_Tipo_Baixa->FieldByName("ID_TRANSACAO_TIPO_BAIXA").IsNull());
            EXPECT_TRUE(e.DBEdit5->ReadOnly());
            EXPECT_FALSE(e.b_conta->Enabled());
        });
    }
    script_.Verify();
}

TEST_F(LiquidacaoTiposBaixaTest, BankLineRightsAccountHistoryAndSpecies) {
    NovoTitulo(71111, 40001, 100);
    // type 1 takes only account 100 and 104, this one in dollars
    Executa("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, AGENCIA, "
            "NUMERO_CONTA, NOME, CODIGO_INDICE) VALUES (71111, 1, 1, '1234', '71111', 'Conta dólar', 2)");
    Executa("INSERT INTO KORVA_FIN.TIPO_BAIXA_CONTA_CORRENTE (CODIGO_TIPO_BAIXA, SEQUENCIAL_CONTA_CORRENTE) VALUES (1, "
            "100)");
    Executa("INSERT INTO KORVA_FIN.TIPO_BAIXA_CONTA_CORRENTE (CODIGO_TIPO_BAIXA, SEQUENCIAL_CONTA_CORRENTE) VALUES (1, "
            "71111)");
    Liquida({71111}, [&](TFormDriver& d, Editor& e) {
        // the default account of type 7101 may not change; its history may
        Digita(d, e, 7101, "10,00");
        EXPECT_TRUE(e.DBEdit2->ReadOnly());
        EXPECT_FALSE(e.b_conta->Enabled());
        EXPECT_FALSE(e.DBEdit3->ReadOnly());
        EXPECT_TRUE(e.DBEdit4->ReadOnly());  // history 11 keeps its species
        EXPECT_EQ(e.Q_Transacao_Recebimento_Titulo->FieldByName("NUMERO_CONTA").AsString(), "56789");
        struct Caso {
            const char* historico;
            const char* mensagem;
        } historicos[] = {
            {"7101", "ATENÇÃO: Apenas é permitido informar histórico bancário que possua espécie de tipo 'Crédito'."},
            {"10", "ATENÇÃO: Não é permitido informar histórico bancário que gera crédito indefinido."},
            {"999", "ATENÇÃO: Apenas é permitido informar histórico bancário que possua espécie de tipo 'Crédito'."}};
        for (const Caso& c : historicos) {
            SCOPED_TRACE(c.historico);
            d.SetText("DBEdit3", c.historico);
            script_.Message(c.mensagem);
            EXPECT_THROW(e.ValidaHistorico(), rtl::EAbort);
        }
        d.SetText("DBEdit3", "12");  // a credit history, but it makes undefined credits
        script_.Message("ATENÇÃO: Não é permitido informar histórico bancário que gera crédito indefinido.");
        d.Focus("DBEdit5");
        EXPECT_EQ(e.ActiveControl(), e.DBEdit3);
        d.SetText("DBEdit3", "11");
        d.Focus("DBEdit5");
        EXPECT_EQ(e.Q_Transacao_Recebimento_Titulo->FieldByName("DESCRICAO_HISTORICO_BANCARIO").AsString(),
                  "CRÉDITO DE COBRANÇA");
        e.Q_Transacao_Recebimento_Titulo->FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsInteger(2);
        script_.Message("ATENÇÃO: Apenas é permitido informar Espécie de tipo 'Crédito'. Por favor verifique!");
        EXPECT_THROW(e.ValidaEspecie(), rtl::EAbort);
        e.Q_Transacao_Recebimento_Titulo->FieldByName("CODIGO_ESPECIE_MOVIMENTO").SetAsInteger(1);

        // type 1: the account may change, within the type's accounts and the receipt currency
        Digita(d, e, 7101, "0");
        Digita(d, e, 1, "10,00");
        ASSERT_TRUE(e.b_conta->Enabled());
        struct Conta {
            const char* numero;
            const char* mensagem;
        } contas[] = {{"12345", "A conta selecionada não está parametrizada para o Tipo de Baixa selecionado!"},
                      {"71111", "A moeda do recebimento não pode ser diferente da moeda da conta selecionada!"},
                      {"56789", nullptr}};
        for (const Conta& c : contas) {
            SCOPED_TRACE(c.numero);
            d.SetText("DBEdit2", c.numero);
            if (c.mensagem) script_.Message(c.mensagem);
            d.Focus("DBEdit5");
            EXPECT_EQ(e.ActiveControl() == e.DBEdit2, c.mensagem != nullptr);
        }
        EXPECT_EQ(e.Q_Transacao_Recebimento_Titulo->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsInteger(), 100);
        // the search offers the type's accounts in the receipt currency only
        script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
            auto& f = static_cast<TF_PesquisaGlobal&>(p.Form());
            std::set<std::string> contas;
            for (f.Query->First(); !f.Query->Eof(); f.Query->Next()) contas.insert(f.Query->Fields()[0].AsString());
            EXPECT_EQ(contas, std::set<std::string>{"56789"});
            ASSERT_TRUE(f.Query->Locate("Conta", Variant("56789")));
            p.Click("B_OK");
        });
        d.Click("b_conta");
        EXPECT_EQ(e.Q_Transacao_Recebimento_Titulo->FieldByName("NOME_CONTA").AsString(), "BB movimento");
    });
    script_.Verify();
}

TEST_F(LiquidacaoTiposBaixaTest, TypeListAndTheCancellationCurrency) {
    NovoTitulo(71121, 40001, 100);
    NovoTitulo(71122, 40001, 100, 2);
    // a type paired with the collection species of a title is not offered
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 4 WHERE SEQUENCIAL_TITULO_RECEBER = 71121");
    Executa("INSERT INTO KORVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA (CODIGO_TIPO_BAIXA, ID_ESPECIE_COBRANCA) VALUES (5, 4)");
    Liquida({71121, 71122}, [&](TFormDriver& d, Editor& e) {
        EXPECT_FALSE(e.Q_Transacao_Tipo_Baixa->Locate("CODIGO_TIPO_BAIXA", Variant(5)));
        EXPECT_TRUE(e.Q_Transacao_Tipo_Baixa->Locate("CODIGO_TIPO_BAIXA", Variant(6)));
        // a cancellation must be in the titles' one currency
        script_.Message("Atenção! A moeda do cancelamento deve ser igual a moeda do(s) título(s) selecionado(s)!");
        d.FindRow("DBGrid2", "Cód.", "4");
        d.TypeInCell("DBGrid2", "Valor", "100,00");
        if (e.Q_Transacao_Tipo_Baixa->State() == db::dsEdit)
            EXPECT_THROW(e.Q_Transacao_Tipo_Baixa->Post(), rtl::EAbort);
        EXPECT_DOUBLE_EQ(e.Q_Transacao_Tipo_Baixa->FieldByName("VALOR").AsFloat(), 0);
        EXPECT_TRUE(LinhaTipo(e, 4).IsNull());
        if (e.Q_Transacao_Tipo_Baixa->State() == db::dsEdit) e.Q_Transacao_Tipo_Baixa->Cancel();
        // a line that already holds a cancellation is refused at the first key pressed in the grid
        Executa("INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_TIPO_BAIXA, ID_TRANSACAO_LIQUIDACAO, "
                "CODIGO_TIPO_BAIXA, VALOR) VALUES (71121, :id, 4, 10)",
                {Variant(e.v_id_transacao_liquidacao)});
        e.Q_Transacao_Tipo_Baixa->Close();
        e.Q_Transacao_Tipo_Baixa->Open();
        d.FindRow("DBGrid2", "Cód.", "4");
        script_.Message("Atenção! A moeda do cancelamento deve ser igual a moeda do(s) título(s) selecionado(s)!");
        d.Type("5");
        EXPECT_DOUBLE_EQ(e.Q_Transacao_Tipo_Baixa->FieldByName("VALOR").AsFloat(), 0);
        if (e.Q_Transacao_Tipo_Baixa->State() == db::dsEdit) e.Q_Transacao_Tipo_Baixa->Cancel();
    });
    // titles of one currency: the cancellation is taken and its note written into its line
    Liquida({71121}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 4, "10,00");
        EXPECT_TRUE(e.Panel_Cancelamento->Visible());
        d.SetText("mmObservacao", "devolvido em espécie");
        d.Focus("DBGrid1");
        EXPECT_EQ(LinhaTipo(e, 4, "OBSERVACAO").AsString(), "DEVOLVIDO EM ESPÉCIE");
    });
    script_.Verify();
}

TEST_F(LiquidacaoTiposBaixaTest, OffsetOfReturnedGoodsTakesTheSmallerTotal) {
    NovoTitulo(71131, 40001, 500);
    Executa("INSERT INTO KORVA_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (71131, "
            "'Compensação de devolução', 'CD', 1)");
    Executa("UPDATE KORVA_VEN.PARAMETROS SET TIPO_BAIXA_COMPEN_DEV_RECEBER = 71131 WHERE CODIGO_EMPRESA = 1");
    for (int p : {71131, 71132, 71133, 71134, 71135, 71136})
        Executa("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (:p, 1, 40001, :n, :e, :v, :va)",
                {Variant(p), Variant("P" + std::to_string(p)), Variant::FromDate(rtl::EncodeDate(2026, 11, p - 71130)),
                 Variant::FromDate(rtl::EncodeDate(2099, 1, 1)), Variant(p == 71131 ? 300.0 : 500.0)});
    Liquida({71131}, [&](TFormDriver& d, Editor& e) {
        InsereClausulaIn(99, Variant(71131));
        e.AtualizaCompensacao();
        EXPECT_DOUBLE_EQ(LinhaTipo(e, 71131).AsFloat(), 300);
        InsereClausulaIn(99, Variant(71132));
        e.AtualizaCompensacao();
        EXPECT_DOUBLE_EQ(LinhaTipo(e, 71131).AsFloat(), 500);
        EXPECT_TRUE(e.Panel_TitulosPagar->Visible());
        EXPECT_EQ(e.Q_TitulosPagar_Selecionados->RecordCount(), 2);
        EXPECT_DOUBLE_EQ(e.Q_TitulosPagar_Selecionados->FieldByName("TOTAL_TIT_PAGAR").AsFloat(), 800);
        // the latest-issued payable removed: the line falls back to the other's 300
        e.Q_TitulosPagar_Selecionados->Last();
        script_.Message("Confirmar Exclusão do Titulo Selecionado?", ui::mrYes);
        d.Click("B_ExcluiTitulo");
        EXPECT_DOUBLE_EQ(LinhaTipo(e, 71131).AsFloat(), 300);
        // the picker offers the supplier's other open payables, not the one already chosen
        script_.Modal("F_AdicionarTituloPagar", [this](TFormDriver& p) {
            auto& picker = dynamic_cast<TF_AdicionarTituloPagar&>(p.Form());
            EXPECT_EQ(picker.Q_TitulosPagar->RecordCount(), 5);
            EXPECT_FALSE(picker.Q_TitulosPagar->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(71131)));
            script_.Message("Não Existe Titulo selecionado, verifique");
            p.Click("B_OK");
            p.ChooseRow("CXGRID_AddTitulosPagar", 1);
            p.TypeInCell("CXGRID_AddTitulosPagar", "SELECIONA", "on");
            p.ChooseRow("CXGRID_AddTitulosPagar", 3);
            p.TypeInCell("CXGRID_AddTitulosPagar", "SELECIONA", "on");
            p.Click("B_InverterSelecao");
            p.Click("B_OK");
        });
        d.Click("B_AdicionaTitulo");
        std::string chaves;
        for (e.Q_TitulosPagar_Selecionados->First(); !e.Q_TitulosPagar_Selecionados->Eof();
             e.Q_TitulosPagar_Selecionados->Next())
            chaves += e.Q_TitulosPagar_Selecionados->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString() + ";";
        EXPECT_EQ(chaves, "71131;71133;71135;71136;");
    });
    script_.Verify();
}

TEST_F(LiquidacaoTiposBaixaTest, PayablesPickerWithoutPayablesAndAcrossCompanies) {
    struct Caso {
        const char* nome;
        int fornecedor, empresa, moeda, linhas;
    } casos[] = {{"a client who supplies nothing", 99999, 1, 1, 0},
                 {"company 1 and currency 1", 40001, 1, 1, 1},
                 {"every company", 40001, 0, 1, 2},
                 {"every company and currency", 40001, 0, 0, 3}};
    for (auto [p, empresa, moeda] : {std::tuple{71151, 1, 1}, std::tuple{71152, 2, 1}, std::tuple{71153, 2, 2}})
        Executa("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE) VALUES (:p, :e, 40001, 'P', "
                "SYSDATE, SYSDATE + 30, 100, :m)",
                {Variant(p), Variant(empresa), Variant(moeda)});
    Executa("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_FORNECEDOR = 40001 AND SEQUENCIAL_TITULO_PAGAR NOT IN "
            "(71151, 71152, 71153)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto picker = ui::MakeOwned<TF_AdicionarTituloPagar>("F_AdicionarTituloPagar");
        picker->CodigoCliente = Variant(c.fornecedor);
        picker->Empresa = c.empresa;
        picker->Moeda = c.moeda;
        picker->dataBase = rtl::EncodeDate(2026, 12, 19);
        if (c.linhas == 0) script_.Message("Cliente não possui nenhum titulo a pagar em aberto.");
        script_.Modal("F_AdicionarTituloPagar", [&](TFormDriver& p) {
            EXPECT_EQ(picker->Q_TitulosPagar->RecordCount(), c.linhas);
            EXPECT_EQ(picker->B_OK->Enabled(), c.linhas > 0);
            p.Close();
        });
        picker->ShowModal();
        script_.Verify();
    }
}

TEST_F(LiquidacaoTiposBaixaTest, OkRuleAndTheReceiptCurrency) {
    NovoTitulo(71141, 40001, 1000);
    Liquida({71141}, [&](TFormDriver& d, Editor& e) {
        EXPECT_TRUE(e.DBEdit8->Enabled());
        Digita(d, e, 5, "999,99");
        EXPECT_FALSE(e.B_OK->Enabled());
        EXPECT_FALSE(e.DBEdit8->Enabled());
        EXPECT_FALSE(e.b_indice->Enabled());
        Digita(d, e, 6, "0,01");
        EXPECT_TRUE(e.B_OK->Enabled());
        Digita(d, e, 5, "0");
        Digita(d, e, 6, "0");
        EXPECT_TRUE(e.DBEdit8->Enabled());
        // a column title sorts the grid by it
        d.ClickTitle("DBGrid2", "Descrição");
        db::TQuery& tipos = *e.Q_Transacao_Tipo_Baixa;
        std::vector<std::string> descricoes;
        for (tipos.First(); !tipos.Eof(); tipos.Next()) descricoes.push_back(tipos.FieldByName("DESCRICAO").AsString());
        EXPECT_TRUE(std::is_sorted(descricoes.begin(), descricoes.end())) << descricoes.front();
        EXPECT_GT(descricoes.size(), 5u);
        d.ClickTitle("DBGrid1", "Título");
        EXPECT_EQ(e.Q_Transacao_Titulo_Receber->RecordCount(), 1);

        db::TQuery& h = *e.Q_Transacao_Liquidacao;
        auto gravado = [&](const char* coluna) {
            return Valor(std::string("SELECT ") + coluna +
                             " FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                         {Variant(e.v_id_transacao_liquidacao)});
        };
        // a foreign currency: its rate at the settlement date, shown
        h.FieldByName("CODIGO_INDICE").SetAsInteger(2);
        e.DBEdit8Exit();
        EXPECT_EQ(gravado("CODIGO_INDICE").AsInt64(), 2);
        EXPECT_DOUBLE_EQ(h.FieldByName("TC_VALOR").AsFloat(),
                         Valor("SELECT KORVA_FIN.VALOR_INDICE(2, :d) FROM DUAL", {h.FieldByName("DATA_BAIXA").Value()})
                             .AsFloat());
        EXPECT_TRUE(e.DBEdit9->Visible());
        EXPECT_EQ(h.State(), db::dsEdit);
        // the one applied: nothing written
        Executa("UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET TC_VALOR = 7 WHERE ID_TRANSACAO_LIQUIDACAO = :id",
                {Variant(e.v_id_transacao_liquidacao)});
        e.DBEdit8Exit();
        EXPECT_DOUBLE_EQ(gravado("TC_VALOR").AsFloat(), 7);
        // national: rate 1, hidden
        h.FieldByName("CODIGO_INDICE").SetAsInteger(1);
        e.DBEdit8Exit();
        EXPECT_DOUBLE_EQ(h.FieldByName("TC_VALOR").AsFloat(), 1);
        EXPECT_FALSE(e.DBEdit9->Visible());
        EXPECT_EQ(gravado("CODIGO_INDICE").AsInt64(), 1);
        // unknown, and not one of the configured three
        h.FieldByName("CODIGO_INDICE").SetAsInteger(9999);
        script_.Message("A moeda selecionada não existe !");
        EXPECT_THROW(e.DBEdit8Exit(), rtl::EAbort);
        h.FieldByName("CODIGO_INDICE").SetAsInteger(3);
        Executa("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA2 = NULL");
        script_.Message("A moeda selecionada não pode ser utilizada para recebimento !");
        EXPECT_THROW(e.DBEdit8Exit(), rtl::EAbort);
    });
    script_.Verify();
}

TEST_F(LiquidacaoTiposBaixaTest, RetentionVoucherGoesWithItsLine) {
    NovoTitulo(71171, 40001, 100);
    Liquida({71171}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 3908, "100,00");
        ASSERT_TRUE(e.Panel_Retencao->Visible());
        EXPECT_FALSE(e.DBEdit10->ReadOnly());
        d.SetText("DBEdit10", "CR-7117");
        d.SetText("DBEdit11", "FAT-71");
        d.FindRow("DBGrid2", "Cód.", "1");
        EXPECT_EQ(LinhaTipo(e, 3908, "NUMERO_COMPROVANTE_RETENCAO").AsString(), "CR-7117");
        EXPECT_EQ(LinhaTipo(e, 3908, "NUMERO_FATURA").AsString(), "FAT-71");
        EXPECT_FALSE(e.Panel_Retencao->Visible());
    });
    script_.Verify();
}

TEST_F(LiquidacaoTiposBaixaTest, GrainLineSupplierAndWarehouse) {
    NovoTitulo(71151, 40001, 100);
    Executa("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (71151, 'Outro fornecedor')");
    Executa("INSERT INTO KORVA_MAT.ARMAZEM (ID_ARMAZEM, NOME, CODIGO_FORNECEDOR) VALUES (71151, 'Alheio', 71151)");
    Liquida({71151}, [&](TFormDriver& d, Editor& e) {
        Digita(d, e, 3909, "100,00");
        ASSERT_TRUE(e.Panel_Recebimento_Graos->Visible());
        EXPECT_FALSE(e.Edit1->ReadOnly());
        struct Caso {
            const char* fornecedor;
            const char* mensagem;
        } fornecedores[] = {{"0", "É Necessário Informar um Fornecedor !"},
                            {"7102", "Fornecedor Inexistente ou Fornecedor sem Armazém Cadastrado !"},
                            {"7101", nullptr}};
        for (const Caso& c : fornecedores) {
            SCOPED_TRACE(c.fornecedor);
            d.SetText("e_Fornecedor", c.fornecedor);
            if (c.mensagem) script_.Message(c.mensagem);
            d.Focus("Edit1");
            EXPECT_EQ(e.Label25->Caption().empty(), c.mensagem != nullptr);
        }
        EXPECT_EQ(e.Label25->Caption(), "Cerealista Vale do Araguaia Ltda");
        d.SetText("Edit1", "71151");
        script_.Message("Armazem Inválido ou Não Cadastrado para o Fornecedor Selecionado !");
        d.Focus("e_Fornecedor");
        EXPECT_EQ(e.Edit1->Text(), "");
        EXPECT_TRUE(LinhaTipo(e, 3909, "ID_ARMAZEM").IsNull());
        d.SetText("Edit1", "7102");
        d.Focus("e_Fornecedor");
        EXPECT_EQ(LinhaTipo(e, 3909, "ID_ARMAZEM").AsInt64(), 7102);
        EXPECT_EQ(e.Q_Recebimento_Graos->FieldByName("NOME").AsString(), "Armazém Colinas");
        EXPECT_EQ(e.DBTextCapacidade->Caption(), "4.800,500");
    });
    script_.Verify();
}

}  // namespace

namespace {

// The payables an offset lists are valued in the national currency when no
// foreign currency is configured: the open value at the day's rate.
TEST_F(LiquidacaoTiposBaixaTest, PayableOpenValueInTheNationalCurrency) {
    for (auto [p, indice] : {std::pair{71161, 1}, std::pair{71162, 2}})
        Executa("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_INDICE) VALUES (:p, 1, 40001, :n, :e, :v, "
                "100, :i)",
                {Variant(p), Variant("P" + std::to_string(p)), Variant::FromDate(rtl::EncodeDate(2026, 11, 1)),
                 Variant::FromDate(rtl::EncodeDate(2099, 1, 1)), Variant(indice)});
    struct Caso {
        int titulo;
        Variant nacional;
        double esperado;
    } casos[] = {{71161, Variant(1), 100},        {71162, Variant(0), 100},
                 {71162, Variant::Null(), 100},   {71162, Variant(1), 543.21}};  // 5,4321 from 01/12/2026
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.titulo) + " " + c.nacional.AsString());
        EXPECT_DOUBLE_EQ(Valor("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:t, :d, :n) FROM DUAL",
                               {Variant(c.titulo), Variant::FromDate(rtl::EncodeDate(2026, 12, 10)), c.nacional})
                             .AsFloat(),
                         c.esperado);
    }
}

}  // namespace

TEST_F(LiquidacaoTiposBaixaTest, AdvanceNoticeListsTheClientsPendingAdvances) {
    // client 3301 holds the advance 72005 of the demo
    NovoTitulo(71161, 3301, 300);
    Executa("INSERT INTO KORVA_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER, EXIBIR_ALERTA_ADIANTAMENTO) "
            "VALUES (71161, 'Depósito com aviso', 'B', 1, 1)");
    Liquida({71161}, [&](TFormDriver& d, Editor& e) {
        EXPECT_FALSE(e.GroupAdiantamento->Visible());
        Digita(d, e, 71161, "100,00");
        ASSERT_TRUE(e.GroupAdiantamento->Visible());
        script_.Modal("F_Liquidacao_Titulo_Detalhe_Adiantamento", [this](TFormDriver& a) {
            auto& dialogo = dynamic_cast<TF_Liquidacao_Titulo_Detalhe_Adiantamento&>(a.Form());
            EXPECT_EQ(dialogo.Q_Adiantamento->RecordCount(), 1);
            EXPECT_EQ(dialogo.Q_Adiantamento->FieldByName("ID_CREDITO_INDEFINIDO").AsInteger(), 72005);
            // the credit in its editor, read-only
            script_.Modal("F_Identificacao_Credito_Detalhe", [](TFormDriver& c) {
                auto& editor = dynamic_cast<TF_Identificacao_Credito_Detalhe&>(c.Form());
                EXPECT_EQ(editor.MainTable->FieldByName("ID_CREDITO_INDEFINIDO").AsInteger(), 72005);
                EXPECT_TRUE(editor.B_Sair->Enabled());
                EXPECT_FALSE(editor.Grava1->Visible());
                EXPECT_FALSE(editor.Grava1->Enabled());
                c.Click("B_Sair");
            });
            a.Click("b_detalhes");
            a.Close();
        });
        d.Click("lbExistemAdiantamento");
        // reversed meanwhile: gone after the reload
        Executa("UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET DATA_ESTORNO = SYSDATE, USUARIO_ESTORNO = 'KORVA' WHERE "
                "ID_CREDITO_INDEFINIDO = 72005");
        Digita(d, e, 71161, "150,00");
        EXPECT_FALSE(e.GroupAdiantamento->Visible());
    });
    script_.Verify();
}
