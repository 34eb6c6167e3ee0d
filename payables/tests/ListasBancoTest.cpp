// The list-driven banks' pages of the modality editor (Banrisul, Safra,
// Sofisa, Sicoob) on the demo database: the sub-page a form shows and what
// a new row is given and loses for the chosen form.
#include <gtest/gtest.h>

#include <string>

#include "payables/tests/TelaModalidade.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using testes::T;
using F = TF_Titulo_Pagar_Detalhe_Modalidade;

class ListasBancoTeste : public testes::ModalidadeTeste {
protected:
    F& Modalidade() {
        F& m = *Pagina().Editor;
        m.MainTable = &Linhas();
        return m;
    }
    // A new row of the bank with some columns already typed, then the form chosen.
    void NovaLinha(int banco, const char* forma) {
        db::TQuery& d = Linhas();
        d.Insert();
        d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(banco));
        Modalidade().MostraTabBanco();
        d.FieldByName("FINALIDADE_DOC").SetAsString("98");
        d.FieldByName("FINALIDADE_TED").SetAsString("9");
        d.FieldByName("COMP_TIPO_SERVICO").SetAsString("07");
        d.FieldByName("CODIGO_BARRA_BOLETO").SetAsString(std::string(44, '1'));
        Escolhe(forma);
    }
    void Escolhe(const char* forma) {
        Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetAsString(forma);
        Modalidade().ConfiguraTelaModalidade();
    }
    std::string Coluna(const char* c) {
        const db::TField& f = Linhas().FieldByName(c);
        return f.IsNull() ? std::string() : f.AsString();
    }
    std::string SubpaginaVisivel() {
        if (auto* p = Modalidade().PaginaVisivel())
            for (auto* s : p->Subpaginas)
                if (s->TabVisible()) return s->Name();
        return "";
    }
};

TEST_F(ListasBancoTeste, NewRowsTakeTheBanksDefaultsForTheForm) {
    Abre(Titulo(500.00));
    struct Caso {
        int banco;
        const char* forma;
        const char* subpagina;
        const char* ted;
        const char* doc;
        const char* servico;
        const char* camara;
        const char* indicativo;
        bool boletoLimpo;
    } casos[] = {
        // Banrisul keeps what was typed, Sofisa and Sicoob always put their defaults
        {41, "03", "tabBanrisulContaCorrente", "9", "98", "07", "700", "01", true},
        {41, "41", "tabBanrisulContaCorrente", "9", "98", "07", "018", "01", true},
        {41, "31", "tabBanrisulTT", "", "3", "", "", "", true},
        // 05 shows the credit page (its chamber) and is not reset: the new row's own "01" stays
        {41, "05", "tabBanrisulContaCorrente", "9", "98", "07", "700", "01", false},
        {637, "03", "tabSofisaContaCorrente", "5", "20", "01", "700", "01", true},
        {637, "44", "tabSofisaContaCorrente", "5", "20", "01", "018", "01", true},
        {637, "16", "tabSofisaTributo", "", "3", "", "", "", true},
        {756, "41", "TbSCreditoCCSicoob", "5", "20", "01", "018", "01", true},
        {756, "01", "TbSCreditoCCSicoob", "5", "20", "01", "", "01", true},
        {756, "30", "TbSDupBancariaSicoob", "", "3", "", "", "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.forma);
        NovaLinha(c.banco, c.forma);
        EXPECT_EQ(SubpaginaVisivel(), c.subpagina);
        EXPECT_EQ(Coluna("FINALIDADE_TED"), c.ted);
        EXPECT_EQ(Coluna("FINALIDADE_DOC"), c.doc);
        EXPECT_EQ(Coluna("COMP_TIPO_SERVICO"), c.servico);
        EXPECT_EQ(Coluna("CODIGO_COMPENSACAO"), c.camara);
        EXPECT_EQ(Coluna("INDICATIVO_FORMA_PAGAMENTO"), c.indicativo);
        EXPECT_EQ(Coluna("CODIGO_BARRA_BOLETO").empty(), c.boletoLimpo);
        Linhas().Cancel();
    }
    // Safra: every new row is an "Outros" document of movement "01"
    for (const char* forma : {"DOC", "COB"}) {
        SCOPED_TRACE(forma);
        NovaLinha(422, forma);
        EXPECT_EQ(Coluna("TIPO_DOCUMENTO"), "OUT");
        EXPECT_EQ(Coluna("INDICATIVO_FORMA_PAGAMENTO"), "01");
        Linhas().Cancel();
    }
    script_.Verify();
}

TEST_F(ListasBancoTeste, BanrisulPixKeepsTheAccountOnlyForBankData) {
    Sql("UPDATE KORVA_MAT.FORNECEDOR SET TIPO_CHAVE = '02', CHAVE_PIX = 'PIX@BOAESPERANCA.EXEMPLO' "
        "WHERE CODIGO_FORNECEDOR = 1");
    Abre(Titulo(500.00));
    F& m = Modalidade();
    struct Caso {
        int tipo;  // the key type's position
        bool contaMantida;
    } casos[] = {{4, true}, {0, false}, {3, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        db::TQuery& d = Linhas();
        d.Insert();
        d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(41));
        m.MostraTabBanco();
        d.FieldByName("CONTA_CORRENTE_FORNECEDOR").SetAsString("55555");
        m.ckb_Banrisul_tipo_chave_pix->SetItemIndex(c.tipo);
        Escolhe("45");
        EXPECT_EQ(Coluna("CODIGO_COMPENSACAO"), "009");
        EXPECT_EQ(Coluna("CONTA_CORRENTE_FORNECEDOR"), c.contaMantida ? "55555" : "");
        // the supplier's registered key is offered
        EXPECT_EQ(Coluna("CHAVE_PIX"), "PIX@BOAESPERANCA.EXEMPLO");
        // the account is typed only for bank data
        EXPECT_EQ(m.PaginaDoBanco(41).Conta->ReadOnly(), !c.contaMantida);
        d.Cancel();
    }
    script_.Verify();
}

}  // namespace

namespace {

TEST_F(ListasBancoTeste, ChambersAndPixControlsFollowTheFormOfLaunch) {
    Abre(Titulo(500.00));
    F& m = Modalidade();
    db::TQuery& d = Linhas();
    auto chave = [&] {
        d.FieldByName("TIPO_CHAVE").SetAsString("02");
        d.FieldByName("CHAVE_PIX").SetAsString("A@B.COM");
    };
    // Banrisul: "PIX" needs the Pix form; the refused choice goes back and the key goes
    NovaLinha(41, "01");
    EXPECT_EQ(Coluna("CODIGO_COMPENSACAO"), "");
    chave();
    script_.Message("Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");
    m.rgpBanrisulCamaraCompensacao->SetItemIndex(2);
    script_.Verify();
    EXPECT_EQ(m.rgpBanrisulCamaraCompensacao->ItemIndex(), -1);
    EXPECT_EQ(Coluna("CODIGO_COMPENSACAO"), "");
    EXPECT_EQ(Coluna("CHAVE_PIX"), "");
    EXPECT_FALSE(m.pnlBanrisulPix->Enabled());
    m.rgpBanrisulCamaraCompensacao->SetItemIndex(1);
    EXPECT_EQ(Coluna("CODIGO_COMPENSACAO"), "018");
    Linhas().Cancel();
    // with "45" the Pix panel, key type and account kind are open and the key stays
    NovaLinha(41, "45");
    EXPECT_TRUE(m.pnlBanrisulPix->Enabled());
    EXPECT_TRUE(m.ckb_Banrisul_tipo_conta_pix->Enabled());
    EXPECT_FALSE(m.edt_Banrisul_chave_pix->ReadOnly());
    Linhas().Cancel();
    // Safra: the chamber follows the form and is fixed; its click drops a Pix key
    struct Safra {
        const char* forma;
        int camara;
        bool painel;
    } safras[] = {{"DOC", 0, true}, {"TED", 1, true}, {"CC", 2, true}, {"CHQ", -1, false}};
    for (const Safra& c : safras) {
        SCOPED_TRACE(c.forma);
        NovaLinha(422, c.forma);
        EXPECT_EQ(m.C<ui::TPanel>("pnlSafraCamaraCompensacao").Visible(), c.painel);
        if (c.camara >= 0) {
            EXPECT_EQ(m.rgpSafraCamaraCompensacao->ItemIndex(), c.camara);
            EXPECT_FALSE(m.rgpSafraCamaraCompensacao->Enabled());
        }
        EXPECT_EQ(m.rgSafraTipoDocumento->Value(), "OUT");
        EXPECT_EQ(m.rgSafraCodigoOcorrencia->Value(), "01");
        chave();
        m.rgpSafraCamaraCompensacao->SetItemIndex(c.camara == 1 ? 0 : 1);
        EXPECT_EQ(Coluna("CHAVE_PIX"), "");
        Linhas().Cancel();
    }
    // Sofisa's and Sicoob's chambers are fixed for the transfers
    struct Camara {
        int banco;
        const char* forma;
        const char* grupo;
        bool habilitado;
    } camaras[] = {{637, "01", "rgpSofisaCamaraCompensacao", true}, {637, "44", "rgpSofisaCamaraCompensacao", false},
                   {756, "05", "cxDBRadioGroup28", true}, {756, "03", "cxDBRadioGroup28", false}};
    for (const Camara& c : camaras) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.forma);
        NovaLinha(c.banco, c.forma);
        EXPECT_EQ(m.C<ui::TDBRadioGroup>(c.grupo).Enabled(), c.habilitado);
        Linhas().Cancel();
    }
    // Sofisa's Pix page: the key for "45", the QR code for "47"; the key type limits the key
    NovaLinha(637, "45");
    EXPECT_EQ(SubpaginaVisivel(), "tabSofisaPIX");
    EXPECT_TRUE(m.edt_Sofisa_chave_pix->Enabled());
    EXPECT_FALSE(m.edt_sofisa_pix_qrcode->Enabled());
    EXPECT_EQ(Coluna("FINALIDADE_DOC"), "1");
    EXPECT_EQ(m.ckb_sofisa_tipo_do_pagamento->ItemIndex(), 0);
    m.ckb_Sofisa_tipo_chave_pix->UserSelect(2);
    EXPECT_EQ(m.edt_Sofisa_chave_pix->MaxLength(), 14);
    m.ckb_Sofisa_tipo_chave_pix->DoExit();
    EXPECT_EQ(Coluna("TIPO_CHAVE"), "03");
    d.FieldByName("CHAVE_PIX").SetAsString("123456789012");
    script_.Message("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!");
    EXPECT_THROW(m.edt_Sofisa_chave_pix->OnExit(m.edt_Sofisa_chave_pix), rtl::EAbort);
    script_.Verify();
    Escolhe("47");
    EXPECT_FALSE(m.edt_Sofisa_chave_pix->Enabled());
    EXPECT_TRUE(m.edt_sofisa_pix_qrcode->Enabled());
    Linhas().Cancel();
}

}  // namespace
