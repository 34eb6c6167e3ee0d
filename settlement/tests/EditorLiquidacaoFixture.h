#pragma once
// The settlement editor opened from the settlement screen over titles of
// the test's own: a title inserted by key, the titles gathered by key and
// all settled, and the editor driven by the test while it is shown.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/rtl/DateTime.h"
#include "settlement/U_Liquidacao_Titulo_Detalhe.h"
#include "settlement/tests/LiquidacaoFixture.h"

class EditorLiquidacaoFixture : public LiquidacaoFixture {
protected:
    using Editor = TF_Liquidacao_Titulo_Detalhe;

    // The error form over a failure whose text holds the part, closed.
    void ErroEsperado(const std::string& parte) {
        script_.Modal("F_Erro", [parte](ui::TFormDriver& d) {
            const std::string texto = d.Component("Memo1").GetProperty("Text");
            EXPECT_NE(texto.find(parte), std::string::npos) << texto;
            d.Click("SpeedButton1");
        });
    }

    void NovoTitulo(int chave, int cliente, double valor, int indice = 1) {
        Executa(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, "
            "VALOR, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (:c, 1, 1, :n, :cl, :i, :em, :v, :v2, :va, 1, "
            "'A')",
            {rtl::Variant(chave), rtl::Variant("T" + std::to_string(chave)), rtl::Variant(cliente),
             rtl::Variant(indice), rtl::Variant::FromDate(rtl::EncodeDate(2026, 11, 1)),
             rtl::Variant::FromDate(rtl::EncodeDate(2099, 5, 10)), rtl::Variant::FromDate(rtl::EncodeDate(2099, 5, 10)),
             rtl::Variant(valor)});
    }
    // A settlement-type line found by its code takes the value typed.
    static void Digita(ui::TFormDriver& d, Editor& e, int tipo, const std::string& valor) {
        d.FindRow("DBGrid2", "Cód.", std::to_string(tipo));
        d.TypeInCell("DBGrid2", "Valor", valor);
        e.Q_Transacao_Tipo_Baixa->Post();
    }
    // The titles gathered by key and all settled: the editor opens and f drives it.
    void Liquida(std::initializer_list<int> chaves, std::function<void(ui::TFormDriver&, Editor&)> f) {
        tela_ = ui::MakeOwned<TF_Liquidacao_Titulo>("F_Liquidacao_Titulo");
        tela_->Show();
        ui::TFormDriver d(*tela_);
        for (int c : chaves) {
            d.SetText("Edit1", std::to_string(c));
            d.Focus("ComboBox1");
        }
        d.Click("b_todos");
        script_.Modal("F_Liquidacao_Titulo_Detalhe", [f](ui::TFormDriver& e) {
            f(e, dynamic_cast<Editor&>(e.Form()));
            if (e.Form().Visible()) e.Close();
        });
        d.Click("b_baixar");
    }
};
