// Pix keys in the modality editor: what a telephone or CPF/CNPJ key takes as
// it is typed, the key field's limit per type and the check on leaving it.
#include <gtest/gtest.h>

#include <string>

#include "payables/tests/TelaModalidade.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using testes::T;
using F = TF_Titulo_Pagar_Detalhe_Modalidade;

// The text a key field holds after the characters are typed one by one.
std::string Digita(const std::string& tipo, const std::string& teclas) {
    std::string texto;
    for (char c : teclas) {
        char32_t k = static_cast<unsigned char>(c);
        F::FiltraChavePix(tipo, texto, k);
        if (k && static_cast<int>(texto.size()) < F::LimiteChavePix(tipo)) texto += static_cast<char>(k);
    }
    return texto;
}

TEST(ChavePix, TypingFollowsTheKeyType) {
    struct Caso {
        const char* tipo;
        const char* teclas;
        const char* texto;
    } casos[] = {
        {"01", "11987654321", "+5511987654321"},
        {"01", "1a-1", "+5511"},
        {"03", "123.456.789-09", "12345678909"},
        {"03", "ABC12345678000195", "12345678000195"},
        {"02", "a@b.com", "a@b.com"},
        {"04", "chave-aleatoria", "chave-aleatoria"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.teclas);
        EXPECT_EQ(Digita(c.tipo, c.teclas), c.texto);
    }
    struct Limite {
        const char* tipo;
        int limite;
    } limites[] = {{"01", 14}, {"02", 77}, {"03", 14}, {"04", 40}, {"05", 40}, {"", 40}};
    for (const Limite& l : limites) EXPECT_EQ(F::LimiteChavePix(l.tipo), l.limite) << l.tipo;
}

class ChavePixTeste : public testes::ModalidadeTeste {
protected:
    F& Modalidade() {
        F& m = *Pagina().Editor;
        m.MainTable = &Linhas();
        return m;
    }
};

TEST_F(ChavePixTeste, LeavingTheKeyChecksItAndItauEmptiesItOnANewType) {
    Abre(Titulo(100.00));
    db::TQuery& d = Linhas();
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
    F& m = Modalidade();
    struct Caso {
        const char* tipo;
        const char* chave;
        const char* mensagem;  // none: accepted
        const char* guardada;
    } casos[] = {
        {"02", "fornecedor.exemplo.com", "O padrão do Tipo Chave E-mail está incorreto", nullptr},
        {"02", "a@b.com", nullptr, "A@B.COM"},
        {"03", "123456789012", "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!", nullptr},
        {"03", "12345678909", nullptr, "12345678909"},
        {"03", "12345678000195", nullptr, "12345678000195"},
        {"03", "", nullptr, ""},
        {"04", "abc-123", nullptr, "ABC-123"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + c.chave);
        d.FieldByName("TIPO_CHAVE").SetAsString(c.tipo);
        d.FieldByName("CHAVE_PIX").SetAsString(c.chave);
        if (c.mensagem) {
            script_.Message(c.mensagem);
            EXPECT_THROW(m.DBM_chave_pixExit(nullptr), rtl::EAbort);
            EXPECT_EQ(d.FieldByName("CHAVE_PIX").AsString(), c.chave);
        } else {
            m.DBM_chave_pixExit(nullptr);
            EXPECT_EQ(d.FieldByName("CHAVE_PIX").IsNull() ? "" : d.FieldByName("CHAVE_PIX").AsString(), c.guardada);
        }
        script_.Verify();
    }
    // a new key type: Itaú's page empties the key, Bradesco's keeps it; both limit it
    auto& memoItau = m.C<ui::TDBMemo>("memoChave");
    auto& memoBradesco = m.C<ui::TDBMemo>("DBM_chave_pix");
    d.FieldByName("CHAVE_PIX").SetAsString("A@B.COM");
    m.TipoChavePixChange(memoBradesco, "03", false);
    EXPECT_EQ(d.FieldByName("CHAVE_PIX").AsString(), "A@B.COM");
    EXPECT_EQ(memoBradesco.MaxLength(), 14);
    m.TipoChavePixChange(memoItau, "03", true);
    EXPECT_TRUE(d.FieldByName("CHAVE_PIX").IsNull());
    EXPECT_EQ(memoItau.MaxLength(), 14);
    d.Cancel();
    // the key type is chosen from its list on both pages, each entry storing its code
    for (const char* nome : {"cxTipoChave", "cxDBRG_tipo_chave_pix"}) {
        SCOPED_TRACE(nome);
        auto& tipo = m.C<ui::TDBRadioGroup>(nome);
        EXPECT_EQ(tipo.Items().CommaText(), "Telefone,E-mail,CPF/CNPJ,\"Chave Aleatória\"");
        EXPECT_EQ(tipo.Values.CommaText(), "01,02,03,04");
        EXPECT_EQ(tipo.DataField(), "TIPO_CHAVE");
    }
}

}  // namespace
