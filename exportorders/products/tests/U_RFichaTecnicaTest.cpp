// The technical sheet driven as a user would: its warnings, the layouts and
// their sections (nutrition in two columns, revisions, text blocks that
// vanish when empty, photos by their file type), the product chosen and the
// order's products under key 1 printed once each, and the PDF service.
#include "exportorders/products/U_RFichaTecnica.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/products/tests/TextosRelatorio.h"
#include "platform/print/Pictures.h"
#include "platform/print/tests/TestFiles.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

// An 8 by 8 raster at four bytes a pixel: a row takes 32 bytes and the eight rows 256, so Stride
// and the Pixels size must change together with the dimensions.
std::vector<uint8_t> Jpeg() {
    print::TRaster r;
    r.Width = r.Height = 8;
    r.Stride = 32;
    r.Pixels.assign(256, 0x80);
    return print::EncodeJpeg(r);
}

using testes_relatorio::Conta;
using testes_relatorio::Textos;

// Fixture shared by the tests: a database with two products, the error and search forms behind
// their globals, and the sheet shown as a user would find it. Dialogs are answered by the script,
// so a test must queue its answers before the action that opens them.
class FichaTecnicaTeste : public ::testing::Test {
protected:
    FichaTecnicaTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        // The handler reaches the error form through this fixture, so it may stay installed only
        // while erro_ is alive; TearDown clears it before freeing the form.
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) { erro_->Translate(s, e); };
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        // At 150 characters a line this text fills 2 + 0 + 1 = 3 lines, the blank line counting
        // nothing; the section heights checked further down depend on that 3.
        Produto(58001, "58001", "Picanha bovina resfriada", std::string(200, 'a') + "\n\n" + std::string(40, 'b'));
        // Key 58002 carries code 58000, so sorting by code and sorting by key give opposite
        // orders. Tests that type 58000 reach this product, which has no nutrition rows and no
        // photos.
        Produto(58002, "58000", "Alcatra bovina congelada", "");
        // An odd number of rows leaves the two columns uneven: 1 to 4 on the left, 5 to 7 on the
        // right, and nothing beside the fourth.
        for (int i = 1; i <= 7; ++i)
            Executa("INSERT INTO KORVA_VEN.TABELA_NUTRICIONAL VALUES (:1, 58001, :2, :3, :4)",
                    {rtl::Variant(58000 + i), rtl::Variant("Nutriente " + std::to_string(i)), rtl::Variant("1 g"),
                     rtl::Variant(std::to_string(i) + "%")});
        const auto jpeg = Jpeg();
        Executa("INSERT INTO KORVA_PCP.IMAGENS_FICHA_TECNICA VALUES (58001, 58001, 'PR', :1, 'Peça inteira', 'peca.jpeg')",
                {rtl::Variant::FromBlob(rtl::Blob(jpeg.begin(), jpeg.end()))});
        // Eight bytes hold no picture to draw; the row is there for the path a .tif name takes.
        Executa("INSERT INTO KORVA_PCP.IMAGENS_FICHA_TECNICA VALUES (58002, 58001, 'PR', :1, 'Digitalizada', 'scan.tif')",
                {rtl::Variant::FromBlob(rtl::Blob{'I', 'I', 42, 0, 8, 0, 0, 0})});
        ficha_ = ui::MakeOwned<TF_RFichaTecnica>("F_RFichaTecnica");
        ficha_->Show();
    }
    // Undoes SetUp backwards: the sheet goes while the search form and the error handler still
    // exist, and the handler goes before the form it calls.
    void TearDown() override {
        ficha_.reset();
        ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        ui::Application().OnException = nullptr;
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }
    void Executa(const std::string& sql, const std::vector<rtl::Variant>& params = {}) { banco_.Host().Execute(sql, params); }
    void Produto(int seq, const std::string& codigo, const std::string& descricao, const std::string& caracteristica) {
        // Parameter :3 appears twice, so four values fill the five bound columns and both
        // descriptions get the same text.
        Executa("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, DESCRICAO_MINISTERIO, "
                "CARACTERISTICA_PRODUTO, DIAS_VALIDADE) VALUES (:1, :2, :3, :3, :4, 90)",
                {rtl::Variant(seq), rtl::Variant(codigo), rtl::Variant(descricao), rtl::Variant(caracteristica)});
    }
    // "&Visualiza" with the layouts ticked: the laid-out pages of each preview, in order.
    std::vector<print::TDocument> Visualiza(const char* produto, std::initializer_list<const char*> caixas) {
        TFormDriver d(*ficha_);
        d.SetText("edtProduto", produto);
        // The form keeps its ticks between calls within a test, so the five layouts are cleared
        // before the wanted ones are set.
        for (const char* c : {"chkComercial", "chkExportacao", "chkFabrica", "chkPD", "chkFiscal"}) d.Check(c, false);
        for (const char* c : caixas) d.Check(c, true);
        std::vector<print::TDocument> docs;
        // One answer is queued per ticked layout before the click, because the previews open and
        // close inside it. Each answer stores the document before it leaves the preview.
        for (size_t i = 0; i < caixas.size(); ++i)
            script_.Modal("F_Preview", [&](TFormDriver& p) {
                docs.push_back(static_cast<TF_Preview&>(p.Form()).Model()->Document());
                p.Click("B_Sair");
            });
        d.Click("B_Visualiza");
        script_.Verify();
        return docs;
    }

    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    // Must stay declared after script_, which it binds on construction and needs until its own
    // destruction.
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    ui::TOwned<TF_RFichaTecnica> ficha_;
};

TEST_F(FichaTecnicaTeste, WarningsBeforeAnyReport) {
    TFormDriver d(*ficha_);
    d.Check("chkComercial", true);
    script_.Message("Atenção! É necessário informar um produto. Por favor verifique!");
    d.Click("B_Visualiza");
    script_.Message("ATENÇÃO! Produto não localizado.");
    d.SetText("edtProduto", "999999");
    // Leaving the product edit is what triggers the lookup, so the message is queued before the
    // focus moves. The box is only focused, not ticked.
    d.Focus("chkFiscal");
    d.SetText("edtProduto", "58001");
    d.Focus("chkFiscal");
    EXPECT_EQ(ficha_->lblDescricaoProduto->Caption(), "Picanha bovina resfriada");
    // The valid product stays in the edit, so the missing layout is the sole reason left for a
    // warning.
    d.Check("chkComercial", false);
    script_.Message("Atenção! É necessário selecionar ao menos uma opção de Relatório. Por favor verifique!");
    d.Click("B_Visualiza");
    script_.Verify();
}

TEST_F(FichaTecnicaTeste, TextHeightByLines) {
    // Expected line counts at 150 characters a line. In the CR LF case the text gives 1 + 2 = 3;
    // were the CR counted, the first line would reach 151 characters and the total 4.
    struct Caso {
        const char* nome;
        std::string texto;
        double linhas;
    } casos[] = {{"200, 0 and 40 characters", std::string(200, 'x') + "\n\n" + std::string(40, 'y'), 3},
                 {"CR LF line breaks", std::string(150, 'x') + "\r\n" + std::string(151, 'y'), 3},
                 {"empty", "", 0},
                 {"accents count as one", [] {
                      // In UTF-8 this letter takes two bytes: 150 of them are 300 bytes, which
                      // would make two lines if bytes were counted instead of characters.
                      std::string s;
                      for (int i = 0; i < 150; ++i) s += "ç";
                      return s;
                  }(), 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_NEAR(TF_RFichaTecnica::retornaTamanhoMemo(c.texto, 150, 0.1667), c.linhas * 0.1667, 1e-9);
    }
}

TEST_F(FichaTecnicaTeste, LayoutsAndTheirSections) {
    // P&D: nutrition in two columns, a revision line without revisions, the characteristics block
    auto docs = Visualiza("58001", {"chkPD"});
    ASSERT_EQ(docs.size(), 1u);
    const std::string texto = Textos(docs[0]);
    // Seven nutrients fold into four rows, the left column being filled first: row 1 pairs
    // nutrient 1 with 5, and row 4 holds nutrient 4 alone.
    EXPECT_EQ(ficha_->NutricionalColunas->RecordCount(), 4);
    ficha_->NutricionalColunas->First();
    for (int i = 0; i < 3; ++i) ficha_->NutricionalColunas->Next();
    EXPECT_EQ(ficha_->NutricionalColunas->FieldValue("DESCRICAO_1").AsString(), "Nutriente 4");
    EXPECT_TRUE(ficha_->NutricionalColunas->FieldValue("DESCRICAO_2").IsNullOrEmpty());
    ficha_->NutricionalColunas->First();
    EXPECT_EQ(ficha_->NutricionalColunas->FieldValue("DESCRICAO_2").AsString(), "Nutriente 5");
    EXPECT_EQ(ficha_->RevisaoLinhas->RecordCount(), 1);
    EXPECT_NE(texto.find("000|INCLUSÃO|"), std::string::npos) << texto;
    EXPECT_NE(texto.find("FICHA TÉCNICA DE CORTES \"IN NATURA\""), std::string::npos);
    EXPECT_TRUE(ficha_->Secoes.caracteristicas->Visible);
    // Heights are worked out in inches and kept in millimetres: three lines give 0.5001 in, about
    // 12.70 mm, and the frame adds 0.0937 in, about 15.08 mm together.
    EXPECT_NEAR(ficha_->Secoes.memoCaracteristicas->Height, 3 * 0.1667 * 25.4, 1e-9);
    EXPECT_NEAR(ficha_->Secoes.frameCaracteristicas->Height, (3 * 0.1667 + 0.0937) * 25.4, 1e-9);
    // the photos: the JPEG drawn, the TIFF an empty frame
    int imagens = 0;
    for (const auto& op : docs[0].Pages.at(0).Ops) imagens += std::holds_alternative<print::TImageOp>(op);
    EXPECT_EQ(imagens, 1);
    // Drawing the page proves that the frame without a picture does not stop the rendering either.
    EXPECT_NO_THROW(print::RenderPage(docs[0].Pages.at(0), 0.3));

    // Comercial and Fiscal: two previews, the commercial first; an empty text leaves no frame
    docs = Visualiza("58000", {"chkComercial", "chkFiscal"});
    // Stops here on a wrong count, since the checks below index both documents.
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_NE(Textos(docs[0]).find("FICHA TÉCNICA DE CORTES"), std::string::npos);
    EXPECT_NE(Textos(docs[0]).find("INFORMAÇÃO NUTRICIONAL"), std::string::npos) << "title and notes without rows";
    EXPECT_EQ(Textos(docs[0]).find("|REVISÃO|"), std::string::npos);
    EXPECT_FALSE(ficha_->Secoes.caracteristicas->Visible);
    EXPECT_NE(Textos(docs[1]).find("Produtos - Fiscal"), std::string::npos);
    EXPECT_NE(Textos(docs[1]).find("58000 - Alcatra bovina congelada"), std::string::npos);

    // Exportação: descriptions per language instead of the type description, no nutrition
    docs = Visualiza("58000", {"chkExportacao"});
    EXPECT_EQ(Textos(docs[0]).find("INFORMAÇÃO NUTRICIONAL"), std::string::npos);
    EXPECT_EQ(Textos(docs[0]).find("Descrição de Tipo:"), std::string::npos);
}

TEST_F(FichaTecnicaTeste, ChosenProductAlsoUnderKeyOnePrintsOnce) {
    // The key's list is emptied first so that values left by other code cannot add sheets.
    LimpaClausulaIn(1);
    InsereClausulaIn(1, rtl::Variant(58001.0));
    InsereClausulaIn(1, rtl::Variant(58002.0));
    // 58001 is now named twice, once in the edit and once under the key, yet two sheets are
    // expected, not three.
    auto docs = Visualiza("58001", {"chkComercial"});
    const std::string texto = Textos(docs[0]);
    EXPECT_EQ(Conta(texto, "FICHA TÉCNICA DE CORTES"), 2);
    // product-code order, each on its own page
    EXPECT_LT(texto.find("Alcatra"), texto.find("Picanha"));
    EXPECT_GE(docs[0].Pages.size(), 2u);
}

TEST_F(FichaTecnicaTeste, PdfOfOneProduct) {
    // No answer is queued, as this route must write the file without opening a preview.
    const std::string arquivo = ficha_->gerarPDF(rtl::Variant(58001), TLayoutType::ltComercial);
    EXPECT_EQ(arquivo, PastaTemporaria() + "/Produto58001.pdf");
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    // The trailing dash sends the extracted text to standard output, so what is checked is text
    // stored in the PDF.
    const std::string texto = print::testing::RunCommand("pdftotext " + arquivo + " -");
    EXPECT_NE(texto.find("FICHA TÉCNICA DE CORTES"), std::string::npos) << texto.substr(0, 300);
    std::filesystem::remove(arquivo);
}

}  // namespace
