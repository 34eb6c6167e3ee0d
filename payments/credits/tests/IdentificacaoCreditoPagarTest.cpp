// The supplier credit list and its detail driven as a user would: a title
// settled by the credit identifies it when the nets meet it to the cent,
// removing the line clears the identification, a title of another currency
// is refused, and the detail stays open while the titles exceed the credit
// (the demo's credit 8390 of 100,00 to supplier 3).
#include <gtest/gtest.h>

#include <string>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalheTitulo.h"
#include "payments/credits/U_IdentificacaoCreditoPagar.h"
#include "payments/credits/U_IdentificacaoCreditoPagarDetalhe.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/print/Page.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Driver.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

class CreditoFornecedor : public testes::TelaPagamentoTeste {
public:
    CreditoFornecedor() {
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET MULTA = 0, MORA_DIARIA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        lista_ = ui::MakeOwned<TF_IdentificacaoCreditoPagar>("F_IdentificacaoCreditoPagar");
        lista_->Show();
        TFormDriver d(*lista_);
        d.SetText("EdFornecedor", "3");
        d.Focus("RaruzoDateTimeEdit1");
        d.Click("b_executa");
    }
    ~CreditoFornecedor() override { lista_.reset(); }
    void TituloVale(double valor) {
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 46001", {Variant(valor)});
    }
    // The detail of the credit, worked by drive; drive must close it.
    void Detalhe(std::function<void(TFormDriver&, TF_IdentificacaoCreditoPagarDetalhe&)> drive) {
        ASSERT_TRUE(lista_->Q_Credito->Locate("ID_CREDITO_PAGAR", Variant(8390)));
        script_.Modal("F_IdentificacaoCreditoPagarDetalhe", [drive](TFormDriver& d) {
            drive(d, static_cast<TF_IdentificacaoCreditoPagarDetalhe&>(d.Form()));
        });
        TFormDriver(*lista_).Click("B_Altera");
    }
    static void Baixa(TFormDriver& d, const std::string& chave) {
        d.Select("ComboBox1", "Chave");
        d.SetText("edPesquisa", chave);
        d.Click("b_baixar");
    }
    bool Identificado() {
        return !Valor("SELECT DATA_IDENTIFICACAO FROM KORVA_FIN.CREDITO_PAGAR WHERE ID_CREDITO_PAGAR = 8390").IsNull();
    }
    int Links() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.CREDITO_PAGAR_IDENTIFICADO WHERE ID_CREDITO_PAGAR = 8390"); }

    ui::TOwned<TF_IdentificacaoCreditoPagar> lista_;
};

TEST_F(CreditoFornecedor, TheCreditIsIdentifiedWhenTheNetsMeetItToTheCent) {
    struct Caso {
        double titulo;
        bool identificado;
    } casos[] = {{99.996, true}, {99.99, false}, {100.004, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.titulo));
        TituloVale(c.titulo);
        Detalhe([&](TFormDriver& d, TF_IdentificacaoCreditoPagarDetalhe& f) {
            Baixa(d, "46001");
            EXPECT_EQ(f.Q_Titulo->RecordCount(), 1);
            EXPECT_EQ(Identificado(), c.identificado);
            EXPECT_EQ(Links(), 1);
            // removing the line clears the identification and the link
            script_.Message("Deseja excluir registro?", ui::mrYes);
            d.Click("b_exclui");
            EXPECT_FALSE(Identificado());
            EXPECT_EQ(Links(), 0);
            d.Close();
        });
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 46001"), 0);
    }
}

TEST_F(CreditoFornecedor, WhatIsPendingIsTheCreditLessTheNetsIdentified) {
    TituloVale(60);
    Detalhe([&](TFormDriver& d, TF_IdentificacaoCreditoPagarDetalhe& f) {
        Baixa(d, "46001");
        EXPECT_EQ(f.lbTotal->Caption(), "60,00");
        // the detail's header shows it at once
        EXPECT_DOUBLE_EQ(f.Credito().FieldByName("VALOR_PENDENTE").AsFloat(), 40);
        EXPECT_FALSE(f.Credito().UpdatesPending());
        d.Close();
    });
    EXPECT_FALSE(Identificado());
    // the list reads its row again from the database
    EXPECT_DOUBLE_EQ(lista_->Q_Credito->FieldByName("VALOR_PENDENTE").AsFloat(), 40);
    TFormDriver(*lista_).Click("b_executa");
    ASSERT_TRUE(lista_->Q_Credito->Locate("ID_CREDITO_PAGAR", Variant(8390)));
    EXPECT_DOUBLE_EQ(lista_->Q_Credito->FieldByName("VALOR_PENDENTE").AsFloat(), 40);
}

TEST_F(CreditoFornecedor, ATitleOfAnotherCurrencyIsRefused) {
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    Detalhe([&](TFormDriver& d, TF_IdentificacaoCreditoPagarDetalhe& f) {
        script_.Message("Título pagar de moeda diferente do crédito !");
        Baixa(d, "46001");
        EXPECT_TRUE(f.Q_Titulo->IsEmpty());
        EXPECT_EQ(f.edPesquisa->Text(), "");
        d.Close();
    });
    EXPECT_EQ(Links(), 0);
}

TEST_F(CreditoFornecedor, TheDetailStaysOpenWhileTheTitlesExceedTheCredit) {
    TituloVale(150);
    Detalhe([&](TFormDriver& d, TF_IdentificacaoCreditoPagarDetalhe& f) {
        Baixa(d, "46001");
        script_.Message("ATENÇÃO: O Total líquido dos títulos, ultrapassa o valor do crédito !");
        d.Close();
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        script_.Message("Deseja excluir registro?", ui::mrYes);
        d.Click("b_exclui");
        d.Close();
    });
    EXPECT_FALSE(Identificado());
}

// F3 in the supplier code and in the detail's search edit opens the global
// search: a supplier chosen names itself; a title chosen fills the search
// with the column of the criterion, and only the credit's open titles show.
TEST_F(CreditoFornecedor, SearchesFillTheSupplierAndTheTitle) {
    F_PesquisaGlobal2 = &ui::Application().CreateForm<TF_PesquisaGlobal2>("F_PesquisaGlobal2");
    const auto escolhe = [](const char* coluna, const Variant& valor, int linhas = -1) {
        return [coluna, valor, linhas](TFormDriver& p) {
            auto& g = static_cast<TF_PesquisaGlobal2&>(p.Form());
            if (linhas >= 0) EXPECT_EQ(g.Query->RecordCount(), linhas);
            ASSERT_TRUE(g.Query->Locate(coluna, valor));
            p.Click("B_OK");
        };
    };
    ui::Word f3 = ui::VK_F3;
    TFormDriver d(*lista_);
    script_.Modal("F_PesquisaGlobal2", escolhe("Código", Variant(1)));
    lista_->EdFornecedor->KeyDown(f3, 0);
    script_.Verify();
    EXPECT_EQ(lista_->EdFornecedor->Text(), "1");
    EXPECT_EQ(lista_->lbRazaoFornecedor->Caption(),
              Valor("SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 1").AsString());
    d.SetText("EdFornecedor", "3");
    d.Focus("RaruzoDateTimeEdit1");
    d.Click("b_executa");

    const int abertos = Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL AND "
                              "CODIGO_FORNECEDOR = 3 AND CODIGO_INDICE = 1 AND CODIGO_EMPRESA_LOCAL = 1");
    Detalhe([&](TFormDriver& e, TF_IdentificacaoCreditoPagarDetalhe& f) {
        struct Caso {
            const char* criterio;
            const char* esperado;
        } casos[] = {{"Chave", "46001"}, {"Número Título", "NF-46001"}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.criterio);
            e.Select("ComboBox1", c.criterio);
            script_.Modal("F_PesquisaGlobal2", escolhe("Chave", Variant(46001), abertos));
            f.edPesquisa->KeyDown(f3, 0);
            script_.Verify();
            EXPECT_EQ(rtl::Trim(f.edPesquisa->Text()), c.esperado);
        }
        // nothing chosen: the search is emptied
        script_.Modal("F_PesquisaGlobal2", [](TFormDriver& p) { p.Close(); });
        f.edPesquisa->KeyDown(f3, 0);
        script_.Verify();
        EXPECT_EQ(f.edPesquisa->Text(), "");
        e.Close();
    });
    ui::Application().FreeComponent(*F_PesquisaGlobal2);
    F_PesquisaGlobal2 = nullptr;
}

// The title dialog's account search offers the credit company's last-level
// accounts, inactive ones too, and names the one chosen.
TEST_F(CreditoFornecedor, AccountSearchTakesAnInactiveAccountAndNamesIt) {
    // 3310199 of the demo is a closed (inactive) account of company 1
    Sql("UPDATE KORVA_FIN.PARAMETROS SET PAG_ACRESCIMO1_PERMITE_CONTA = 1, PAG_DESCONTO2_PERMITE_CONTA = 1 "
        "WHERE CODIGO_EMPRESA = 1");
    F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
    Detalhe([&](TFormDriver& d, TF_IdentificacaoCreditoPagarDetalhe& f) {
        d.Select("ComboBox1", "Chave");
        d.SetText("edPesquisa", "46001");
        script_.Modal("F_IdentificacaoCreditoPagarDetalheTitulo", [&](TFormDriver& t) {
            auto& g = static_cast<TF_IdentificacaoCreditoPagarDetalheTitulo&>(t.Form());
            for (ui::TDBEdit* conta : {g.DBEdit11, g.DBEdit14}) {
                SCOPED_TRACE(conta->Name());
                script_.Modal("F_PesquisaGlobal", [](TFormDriver& p) {
                    auto& s = static_cast<TF_PesquisaGlobal&>(p.Form());
                    ASSERT_TRUE(s.Query->Locate("Conta Contábil", Variant(3310199)));
                    p.Click("B_OK");
                });
                ui::Word f3 = ui::VK_F3;
                conta->KeyDown(f3, 0);
                script_.Verify();
                const std::string campo = conta->DataField();
                EXPECT_EQ(f.Q_Titulo->FieldByName(campo).AsString(), "3310199");
                EXPECT_EQ(f.Q_Titulo->FieldByName("DESCRICAO_" + campo).AsString(), "JUROS (ENCERRADA)");
            }
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
            t.Close();
        });
        d.Click("b_baixardetalhe");
        d.Close();
    });
    ui::Application().FreeComponent(*F_PesquisaGlobal);
    F_PesquisaGlobal = nullptr;
}

// The printed list: the period and situation of the filter, the supplier's
// group with its credit, the currency's sums and the summary per currency.
TEST_F(CreditoFornecedor, TheReportGroupsBySupplierAndCurrency) {
    lista_->AbreResumo();
    const print::TDocument doc = lista_->Relatorio().Generate();
    std::string texto;
    for (const print::TPage& p : doc.Pages) texto += print::PageText(p);
    for (const char* parte : {"Identificação Crédito Fornecedor", "Situação: Pendente", "Fornecedor:", "8390",
                              "Pendente", "Total", "Pag.:"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    EXPECT_NE(texto.find("Período: " + lista_->RaruzoDateTimeEdit1->Text() + " a "), std::string::npos) << texto;
    // the credit's line, its currency's sum and the summary line
    size_t vezes = 0;
    for (size_t i = texto.find("100,00"); i != std::string::npos; i = texto.find("100,00", i + 1)) ++vezes;
    EXPECT_GE(vezes, 3u) << texto;
}

TEST_F(CreditoFornecedor, TheSummaryKeepsTheListsBoundValues) {
    lista_->AbreResumo();
    db::TQuery& r = *lista_->Q_Resumo;
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(r.FieldByName("VALOR").AsFloat(), 100);
    // another supplier: nothing to sum
    TFormDriver d(*lista_);
    d.SetText("EdFornecedor", "1");
    d.Focus("RaruzoDateTimeEdit1");
    d.Click("b_executa");
    lista_->AbreResumo();
    EXPECT_TRUE(lista_->Q_Resumo->IsEmpty());
}

}  // namespace
