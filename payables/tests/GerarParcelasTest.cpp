// Instalments of a payable title on the demo database (title AB-100 of 480,00,
// company 1, supplier 2) under a fixed clock (18/12/2026): numbering, the
// three due modes, the note's remainder, the cost copy, the forecast's checks,
// a duplicate number and a failure between an instalment and its cost rows.
#include "payables/U_GerarParcelasContasPagar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database/testing/BancoTeste.h"
#include "payables/tests/TelaTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;

TEST(NumeroParcela, SplitsTheTitleNumber) {
    // The instalment follows the last separator, or the first of two when a total is given:
    // 123-2/5 goes on to 123-3/5. The separator before it always comes out as a dash and the one
    // before the total as a slash. With no separator the whole number is the instalment and the
    // prefix is empty, so 7788 gives -7789. A part that is not numeric starts at 1, but an empty
    // one counts as instalment 1 and goes on to 2.
    struct Caso {
        const char* numero;
        const char* primeira;
        const char* segunda;
    } const casos[] = {
        {"500-1", "500-2", "500-3"}, {"123/2", "123-3", "123-4"}, {"123-2/5", "123-3/5", "123-4/5"},
        {"123-2-5", "123-3/5", "123-4/5"}, {"7788", "-7789", "-7790"}, {"123-A", "123-1", "123-2"},
        {"123-", "123-2", "123-3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const NumeroParcela p = DivideNumeroTitulo(c.numero);
        EXPECT_EQ(p.Numero(p.Primeira()), c.primeira);
        EXPECT_EQ(p.Numero(p.Primeira() + 1), c.segunda);
    }
}

// Fails the cost copy of the instalment numbered `falha` (1-based).
class GeradorComFalha : public TF_GerarParcelasContasPagar {
public:
    // Zero disables the failure, since the counter is already at least 1 when the two are
    // compared.
    int falha = 0;
    int chamadas = 0;
    void CopiaCustoParcela(double total, double novo, double origem) override {
        // The real copy runs first, so the failure comes when the instalment's cost rows have
        // already been written. That is what lets a test see whether they are undone.
        TF_GerarParcelasContasPagar::CopiaCustoParcela(total, novo, origem);
        if (++chamadas == falha) throw rtl::EDatabaseError("falha na cópia dos custos");
    }
};

class GerarParcelasTeste : public testes::TelaTituloPagar {
protected:
    // Taking a value from the sequence gives a lower bound that no existing key from it reaches,
    // and 69999 keeps the demo's rows out. The resulting condition both lists and deletes the
    // instalments a test creates.
    GerarParcelasTeste() {
        // keys the sequence gives from now on (the demo's fixed keys start at 70000)
        novas_ = "SEQUENCIAL_TITULO_PAGAR BETWEEN " +
                 Valor("SELECT KORVA_FIN.SQ_TITULO_PAGAR.NEXTVAL FROM DUAL").AsString() + " AND 69999";
    }
    // The generator points at the editor owned by the list, so it goes before the base fixture
    // releases the list.
    ~GerarParcelasTeste() override { gerador_.reset(); }
    // The list on title 80001 (browsing) and a generator set up as the editor sets it.
    TF_GerarParcelasContasPagar& Gerador(int falha = 0) {
        lista_ = ui::MakeOwned<TF_Titulo_Pagar>("F_Titulo_Pagar");
        lista_->Show();
        lista_->CheckBox1->SetChecked(true);
        lista_->CheckBox2->SetChecked(true);
        lista_->CheckBox3->SetChecked(true);
        lista_->B_Pesquisa->Click();
        // The generator works from the editor's current row, so the list must stand on title 80001
        // before the editor is given its dataset.
        EXPECT_TRUE(lista_->Q_TituloPagar->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(80001)));
        TF_Titulo_Pagar_Detalhe& e = *lista_->F_Titulo_Pagar_Detalhe;
        e.MainTable = lista_->Q_TituloPagar.get();
        gerador_ = ui::MakeOwned<GeradorComFalha>("F_GerarParcelasContasPagar");
        gerador_->falha = falha;
        gerador_->Editor = &e;
        // Defaults for the tests: one instalment, counted from the title's own due date, in mode 2
        // (thirty days on) and not as a forecast. Tests change only what they are about.
        gerador_->Edit1->SetText("1");
        gerador_->cxDateEdit1->SetDate(e.MainTable->FieldByName("DATA_VENCIMENTO").AsDateTime());
        gerador_->RaruzoRadioGroup1->SetItemIndex(2);
        gerador_->cxRadioGroup1->SetItemIndex(0);
        return *gerador_;
    }
    // Has to be called before Gerador, whose search reads the title into the list.
    void Titulo(const std::string& numero, const std::string& vencimento) {
        banco_.Host().Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = :n, DATA_VENCIMENTO = TO_DATE(:v, "
                              "'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_PAGAR = 80001",
                              {Variant(numero), Variant(vencimento)});
    }
    // The instalments written: number, due date and value, in number order.
    std::string Parcelas() {
        // Sorted by key, which is the order in which the sequence numbered the instalments.
        const Variant v = banco_.Valor(
            "SELECT LISTAGG(NUMERO_TITULO || ' ' || TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') || ' ' || VALOR, '; ') "
            "WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_PAGAR) FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA = 1 AND "
            "CODIGO_FORNECEDOR = 2 AND " + novas_);
        // LISTAGG over no rows gives null, which becomes "" so that a test can compare it with
        // "nothing written".
        return v.IsNull() ? std::string() : v.AsString();
    }
    ui::TOwned<GeradorComFalha> gerador_;
    std::string novas_;
};

TEST_F(GerarParcelasTeste, DueModesNumbersAndValues) {
    // Thirty days after 10/01/2027 is 09/02/2027. In the fixed day mode, day 31 becomes 29 in
    // February 2028 but is 31 again in March, so a short month does not shift the ones after it.
    // Each instalment repeats the full 480 and does not divide it.
    struct Caso {
        const char* nome;
        const char* numero;
        const char* vencimento;
        int modo;
        const char* contagem;
        const char* esperado;
    } const casos[] = {
        {"thirty days on", "500-1", "10/01/2027", 2, "1", "500-2 09/02/2027 480"},
        {"fixed day at the month's end", "500-1", "31/01/2028", 1, "3",
         "500-2 29/02/2028 480; 500-3 31/03/2028 480; 500-4 30/04/2028 480"},
        {"fixed date", "7788", "05/03/2027", 0, "2", "-7789 05/03/2027 480; -7790 05/03/2027 480"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database: without the delete, the second would find 500-2 already
        // taken by the first.
        Sql("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE " + novas_);
        Titulo(c.numero, c.vencimento);
        TF_GerarParcelasContasPagar& g = Gerador();
        g.RaruzoRadioGroup1->SetItemIndex(c.modo);
        g.Edit1->SetText(c.contagem);
        script_.Message("Confirma a criação das parcelas?", ui::mrYes);
        script_.Message("Parcelas geradas com sucesso !");
        g.B_OK->Click();
        script_.Verify();
        EXPECT_EQ(Parcelas(), c.esperado);
        EXPECT_NE(g.v_new_sequencial, 0);
    }
}

TEST_F(GerarParcelasTeste, LastInstalmentOfANoteTakesTheRemainder) {
    // The note is worth 1000 and the title 300. The first new instalment repeats the 300, and the
    // last takes what is left: 1000 - 300 - 300 = 400.
    Sql("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NUMERO_NOTA, VALOR_TOTAL) "
        "VALUES (900, 1, '4455', 1000)");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 300, SEQUENCIAL_NOTA_ENTRADA = 900, NUMERO_TITULO = '4455-1' "
        "WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    TF_GerarParcelasContasPagar& g = Gerador();
    g.Edit1->SetText("2");
    script_.Message("Confirma a criação das parcelas?", ui::mrYes);
    script_.Message("Parcelas geradas com sucesso !");
    g.B_OK->Click();
    script_.Verify();
    EXPECT_EQ(Parcelas(), "4455-2 27/01/2027 300; 4455-3 26/02/2027 400");
    EXPECT_EQ(g.Label7->Caption(), "400,00");
}

TEST_F(GerarParcelasTeste, CostCopyAddsUpToTheInstalment) {
    // The demo's own cost rows go first, so that 60 and 40 are the only ones to copy.
    Sql("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    Sql("INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 80001, 4101, 10, 60)");
    Sql("INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (2, 80001, 4101, 11, 40)");
    // The copy is not proportional, which for 90 would give 54 and 36. The first row keeps its 60
    // and the last takes the rest: 30 of 90, 60 of 120 and 40 of 100. Each case writes under its
    // own title key, so the results do not mix.
    struct Caso {
        double total;
        int novo;
        const char* esperado;
    } const casos[] = {{90, 91001, "10:60 11:30"}, {120, 91002, "10:60 11:60"}, {100, 91003, "10:60 11:40"}};
    TF_GerarParcelasContasPagar& g = Gerador();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        g.CopiaCustoParcela(c.total, c.novo, 80001);
        EXPECT_EQ(Valor("SELECT LISTAGG(CODIGO_OBJETO_CUSTO || ':' || VALOR, ' ') WITHIN GROUP (ORDER BY "
                        "CODIGO_OBJETO_CUSTO) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                        std::to_string(c.novo))
                      .AsString(),
                  c.esperado);
    }
}

TEST_F(GerarParcelasTeste, StopsWriteNothingOrKeepTheInstalmentsBefore) {
    Titulo("500-1", "10/01/2027");
    {
        // a forecast without local company
        TF_GerarParcelasContasPagar& g = Gerador();
        // Index 1 makes it a forecast, which needs a local company. The question is still asked
        // first; the check comes after the yes.
        g.cxRadioGroup1->SetItemIndex(1);
        g.Panel2->SetVisible(true);
        g.EditEmpresaLocal->SetText("");
        script_.Message("Confirma a criação das parcelas?", ui::mrYes);
        script_.Message("É necessário informar a Empresa Local!  ");
        g.B_OK->Click();
        script_.Verify();
        EXPECT_EQ(Parcelas(), "");
        EXPECT_EQ(g.v_new_sequencial, 0);
    }
    {
        // the second number already taken: the first instalment stays
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
            "NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_VENCIMENTO, VALOR, USUARIO_CRIACAO) "
            "VALUES (89999, 1, 2, '500-3', 1, TO_DATE('01/01/2027', 'DD/MM/YYYY'), 1, 'OUTRO')");
        // Key 89999 lies outside the range of new keys, so the row that holds the number 500-3
        // does not show up in Parcelas.
        TF_GerarParcelasContasPagar& g = Gerador();
        g.Edit1->SetText("2");
        script_.Message("Confirma a criação das parcelas?", ui::mrYes);
        script_.Message("Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!");
        g.B_OK->Click();
        script_.Verify();
        EXPECT_EQ(Parcelas(), "500-2 09/02/2027 480");
        // Stays zero although 500-2 was written: a value here means that the whole run succeeded.
        EXPECT_EQ(g.v_new_sequencial, 0);
        // The next block generates 500-2 and 500-3 again, so both numbers are freed.
        Sql("DELETE FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 89999 OR " + novas_);
        // Cost rows of the deleted titles are removed as well; otherwise the final count of rows
        // without a title would include them.
        Sql("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR NOT IN "
            "(SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR)");
    }
    {
        // the second instalment's cost copy fails: neither it nor its rows stay
        TF_GerarParcelasContasPagar& g = Gerador(2);
        g.Edit1->SetText("2");
        script_.Message("Confirma a criação das parcelas?", ui::mrYes);
        // The error leaves through the click itself, and no success message is scripted because
        // none may appear.
        EXPECT_THROW(g.B_OK->Click(), rtl::EDatabaseError);
        script_.Verify();
        EXPECT_EQ(Parcelas(), "500-2 09/02/2027 480");
        EXPECT_EQ(g.v_new_sequencial, 0);
        // The first instalment keeps its complete cost copy, two rows, untouched by the failure of
        // the second.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C JOIN KORVA_FIN.TITULO_PAGAR T ON "
                        "T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR WHERE T.NUMERO_TITULO = '500-2'")
                      .AsInteger(),
                  2);
        // The second instalment's cost rows had been written before the error, so a zero here
        // shows that they were undone together with their title.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR NOT IN "
                        "(SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR)")
                      .AsInteger(),
                  0);
    }
}

}  // namespace
