// The batch document stamp on the demo load's batches (ten under the plant's
// own number 2590, two under company 2's 3581) and the edible-products check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificates/frame/CarimboLote.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/ProdutosComestiveis.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Resquino.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using namespace certificados;

// Reads the stamps from the table through the fixture's own connection, so the expectations do not
// depend on the screen's queries.
class CarimboTest : public CertificadoFixture {
protected:
    // "id:kind:number" of every batch of the load, by id.
    std::vector<std::string> Lotes() {
        std::vector<std::string> r;
        // A batch without a stamp shows as "-" and 0, for example "5907:-:0", so an untouched
        // batch can be compared like a stamped one.
        auto st = conn_->Prepare(
            "SELECT ID_LOTE_ENTRADA, NVL(TIPO_DOCUMENTO, '-'), NVL(NUMERO_DOCUMENTO, 0) FROM KORVA_PCP.LOTE_ENTRADA "
            "WHERE ID_LOTE_ENTRADA BETWEEN 5901 AND 5913 ORDER BY 1");
        while (st->Step())
            r.push_back(st->Column(0).AsString() + ":" + st->Column(1).AsString() + ":" + st->Column(2).AsString());
        return r;
    }
    // Counts over the whole table, not just the ids of Lotes, so a stamp on an unexpected batch
    // shows up too.
    int64_t Carimbados() {
        return Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL");
    }
};

TEST_F(CarimboTest, TipoPeloRadioEOutraPlantaIntocada) {
    struct Caso {
        int radio;
        const char* tipo;
    } casos[] = {{0, "G"}, {1, "C"}, {2, "C"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.radio);
        Prepara({5901, 5902, 5903});
        tela_->RaruzoRadioGroup1->SetItemIndex(c.radio);
        // Each round has its own number, 4471 to 4473, so stamps left by the round before cannot
        // satisfy the expectation. This matters for the last two rounds, which both expect "C".
        tela_->NumeroDocumento = 4471 + c.radio;
        CarimbaLotes(*tela_, TFormaCarimbo::Selecao, "/*PRG# 6111*/");
        const std::string t = c.tipo, n = std::to_string(4471 + c.radio);
        // 5907 and 5908 were produced under company 2's number: left as they were.
        EXPECT_EQ(Lotes(), (std::vector<std::string>{
                               "5901:" + t + ":" + n, "5902:" + t + ":" + n, "5903:" + t + ":" + n,
                               "5904:" + t + ":" + n, "5905:" + t + ":" + n, "5906:" + t + ":" + n, "5907:-:0",
                               "5908:-:0", "5909:" + t + ":" + n, "5910:" + t + ":" + n, "5911:" + t + ":" + n,
                               "5912:" + t + ":" + n, "5913:" + t + ":" + n}));
        // Prepara opens the printer again in the next round, so the job is closed first.
        tela_->RDprint1->Fechar();
    }
}

// The count of 1 shows that no other batch was touched, and the second query shows which batch was
// stamped and with which type.
TEST_F(CarimboTest, PorLinhaSoOPedidoEProdutoDaLinhaESemLotesNadaMuda) {
    Prepara({5901});
    // first row: order 5901, product 5904 (batch 5904)
    CarimbaLotes(*tela_, TFormaCarimbo::PorLinha, "");
    EXPECT_EQ(Carimbados(), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 5904 AND TIPO_DOCUMENTO = 'C'"), 1);
    // Without these links the selection of order 5902 leads to no batch.
    conn_->Execute("DELETE FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN "
                   "(SELECT SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5902)");
    tela_->RDprint1->Fechar();
    Prepara({5902});
    EXPECT_NO_THROW(CarimbaLotes(*tela_, TFormaCarimbo::Selecao, ""));
    // The one stamp is that of batch 5904 from the first half; the second call added none.
    EXPECT_EQ(Carimbados(), 1);
}

TEST_F(CarimboTest, FalhaDepoisDoCarimboDesfazOsCarimbos) {
    Prepara({5901, 5902, 5903}, &PerfilCertificadoSanitarioResquino());
    // the lower block misses a field once the batches are stamped
    tela_->Q_Empresa->Close();
    // The reduced query still opens and has its rows, so the error comes when a missing field is
    // read and not when the query is opened.
    tela_->Q_Empresa->SQL().SetText("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA");
    tela_->Q_Empresa->Open();
    EXPECT_ANY_THROW(ImprimePaginas(PerfilCertificadoSanitarioResquino(), *tela_));
    // No stamp and no open transaction together show that the failure undid the work and ended the
    // transaction.
    EXPECT_EQ(Carimbados(), 0);
    EXPECT_FALSE(conn_->InTransaction());
    tela_->RDprint1->Fechar();

    // A new screen brings back the normal Q_Empresa and leaves behind the state of the failed run;
    // the database stays the same.
    tela_ = ui::MakeOwned<hostscreens::TF_CertificadoInspecao>("F_CertificadoInspecao");
    Prepara({5901, 5902, 5903}, &PerfilCertificadoSanitarioResquino());
    ImprimePaginas(PerfilCertificadoSanitarioResquino(), *tela_);
    // The load's 13 batches less 5907 and 5908, which belong to the other plant, give 11.
    EXPECT_EQ(Carimbados(), 11);
    EXPECT_FALSE(conn_->InTransaction());
}

TEST_F(CarimboTest, ComestiveisPrimeiroESemProdutosNadaSaiNemECarimbado) {
    Mensagens mensagens;
    ui::TInteractionScope escopo(mensagens);
    struct Caso {
        std::vector<int64_t> pedidos;
        int esperado;
    } casos[] = {{{5903}, 1}, {{5901, 5902, 5903}, 1}};
    for (const Caso& c : casos) {
        Prepara(c.pedidos);
        EXPECT_EQ(VerificaComestivel(*tela_, TEscopoComestivel::Selecao), c.esperado);
        tela_->RDprint1->Fechar();
    }
    // Order 5903 gave 1 in the loop above; with these two products set to 0 the same order must
    // give 0, this time through the current row's order.
    conn_->Execute("UPDATE KORVA_VEN.PRODUTO SET COMESTIVEL = 0 WHERE SEQUENCIAL_PRODUTO IN (5901, 5906)");
    Prepara({5903});
    EXPECT_EQ(VerificaComestivel(*tela_, TEscopoComestivel::PedidoAtual), 0);
    tela_->RDprint1->Fechar();

    // The invoice remains but has no items, so the join in the check returns no row.
    conn_->Execute("DELETE FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 5902");
    // A copy, because the function hands out a shared profile and the changed Comestivel must not
    // reach other tests.
    TPerfilCertificado perfil = PerfilCertificadoSanitarioResquino();
    perfil.Comestivel = TEscopoComestivel::Selecao;
    Prepara({5902}, &perfil);
    EXPECT_THROW(ImprimePaginas(perfil, *tela_), rtl::EAbort);
    EXPECT_EQ(mensagens.vistas, std::vector<std::string>{"Error: Não há produtos para imprimir!"});
    // An empty call list shows that the check stops the job before the first print call, not
    // merely before the stamps.
    EXPECT_TRUE(tela_->RDprint1->Chamadas().empty());
    EXPECT_EQ(Carimbados(), 0);
}

}  // namespace
