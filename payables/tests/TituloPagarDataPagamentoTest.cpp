// The payment-date prompt of the payable receipts: the date rule of the
// receipt queries, the refusal of a missing date and the amount in words.
#include <gtest/gtest.h>

#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

// Tries the date prompt by itself, with no database and no title list behind it. The tests create
// the form, set its date edit and read the outcome through DataRecibo or the modal result of the
// OK button. DataRecibo answers an unacceptable date with a null value and not with an exception,
// so callers have to test for null. The interaction scope is a fixture member, which puts the
// script in force before any form can raise a message.
class DataPagamentoTeste : public ::testing::Test {
protected:
    DataPagamentoTeste() {
    }
    ~DataPagamentoTeste() override { rtl::SetClock(nullptr); }
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

TEST_F(DataPagamentoTeste, ReceiptDateOnlyInsideItsRange) {
    auto f = ui::MakeOwned<TF_Titulo_Pagar_DataPagamento>("F_Titulo_Pagar_DataPagamento");
    EXPECT_EQ(f->v_lista_valor_liquidado, "N");
    // Each limit is tried with the last day inside and the first day outside it: 01/01/1970
    // against 31/12/1969, and 3650 against 3651 days after 18/12/2026.
    struct Caso {
        rtl::TDateTime dia;
        bool vale;
    } const casos[] = {
        {rtl::EncodeDate(1969, 12, 31), false}, {rtl::EncodeDate(1970, 1, 1), true},
        {rtl::EncodeDate(2026, 12, 18), true},  {rtl::EncodeDate(2026, 12, 18) + 3650, true},
        {rtl::EncodeDate(2026, 12, 18) + 3651, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(rtl::DateToStr(c.dia));
        f->data_pagamento->SetDate(c.dia);
        const rtl::Variant v = f->DataRecibo();
        EXPECT_EQ(!v.IsNull(), c.vale);
        // An accepted day must also come back unchanged, so a result that is merely not null is
        // not enough.
        if (c.vale) EXPECT_EQ(v.AsDateTime(), c.dia);
    }
    f->data_pagamento->SetText("");
    EXPECT_TRUE(f->DataRecibo().IsNull());
}

TEST_F(DataPagamentoTeste, OkNeedsADate) {
    auto f = ui::MakeOwned<TF_Titulo_Pagar_DataPagamento>("F_Titulo_Pagar_DataPagamento");
    script_.Message("Informe uma data válida !");
    f->B_OK->Click();
    script_.Verify();
    // mrNone is the value that keeps a modal form open, so the refused click leaves the user in
    // the prompt. The same form then accepts a date, which shows that the refusal leaves nothing
    // behind.
    EXPECT_EQ(f->ModalResult(), ui::mrNone);
    f->data_pagamento->SetDate(rtl::EncodeDate(2026, 12, 10));
    f->B_OK->Click();
    EXPECT_EQ(f->ModalResult(), ui::mrOk);
}

TEST_F(DataPagamentoTeste, AmountInWords) {
    TF_Titulo_Pagar_DataPagamento f;
    // 1520.30 covers a thousand written without "um" and plural units; 1.01 covers the singular of
    // both, "real" and "centavo".
    EXPECT_EQ(f.ValorExtenso(1520.30), "(mil quinhentos e vinte reais e trinta centavos)");
    EXPECT_EQ(f.ValorExtenso(1.01), "(um real e um centavo)");
}

}  // namespace

// "&Imprime" of the list: the grid's rows in its order, the marks as on screen.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <variant>

#include "common/forms/U_Preview.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/tests/TelaTituloPagar.h"
#include "platform/print/Report.h"
#include "platform/print/Render.h"

namespace {

class ListagemTeste : public testes::TelaTituloPagar {};

// Checks one printout twice: as drawing operations, for texts that leave their box or run into
// each other, and as text extracted from the PDF, for the headings and the order of the rows.
TEST_F(ListagemTeste, ListPrintsTheGridRowsWithTheMarksOnScreen) {
    db::TQuery& q = PesquisaTodos();
    TF_Titulo_Pagar& l = Lista();
    // With fewer than two rows the order check at the end would prove nothing.
    ASSERT_GE(q.RecordCount(), 2);
    std::vector<std::string> numeros;
    for (q.First(); !q.Eof(); q.Next()) numeros.push_back(q.FieldByName("NUMERO_TITULO").AsString());
    // changed after the search: the print shows the screen as it is now
    l.CheckBox2->SetChecked(false);
    const std::string pdf =
        (std::filesystem::temp_directory_path() / ("listagem_" + std::to_string(::getpid()) + ".pdf")).string();
    print::TDocument documento;
    script_.Modal("F_Preview", [&](ui::TFormDriver& p) {
        auto& v = static_cast<TF_Preview&>(p.Form());
        v.Model()->SaveRange(pdf, 1, v.PageCount());
        // The pages are kept in a local because the preview is closed by the time they are
        // measured.
        documento = v.Model()->Document();
        p.Click("B_Sair");
    });
    l.B_PrintClick(l.B_Print);
    script_.Verify();
    // every text stands inside its box, and two texts of a line keep half a
    // millimetre apart (a long supplier name stops short of "Emissão")
    ASSERT_FALSE(documento.Pages.empty());
    for (size_t n = 0; n < documento.Pages.size(); ++n) {
        struct Tinta {
            double x0, x1, y0, y1;
            std::string texto;
        };
        std::vector<Tinta> tintas;
        for (const auto& op : documento.Pages[n].Ops) {
            const auto* t = std::get_if<print::TTextOp>(&op);
            if (!t || t->Text.empty() || t->Text.find('\x01') != std::string::npos) continue;
            const double largura = print::TextWidth(t->Text, t->Font);
            double x0 = t->Left;
            // Left is the edge of the box, not of the ink. A text 10 wide in a box at 20 that is
            // 30 wide starts at 20 + 30 - 10 = 40 when aligned right, and at 20 + 20 / 2 = 30 when
            // centred. Without a box width the text starts at Left.
            if (t->Width > 0 && t->Alignment == print::TAlignment::Right) x0 = t->Left + t->Width - largura;
            if (t->Width > 0 && t->Alignment == print::TAlignment::Center) x0 = t->Left + (t->Width - largura) / 2;
            if (t->Width > 0) EXPECT_LE(largura, t->Width + 0.01) << "page " << n + 1 << ": " << t->Text;
            tintas.push_back({x0, x0 + largura, t->Top, t->Top + print::LineHeight(t->Font), t->Text});
        }
        for (size_t i = 0; i < tintas.size(); ++i)
            for (size_t j = i + 1; j < tintas.size(); ++j) {
                const Tinta& a = tintas[i];
                const Tinta& b = tintas[j];
                // Vertically 0.01 is taken off, so lines that merely touch do not count as one
                // line. Horizontally 0.5 is added, so on one line a gap of 0.3 already counts as a
                // collision.
                const bool mesmaLinha = a.y0 < b.y1 - 0.01 && b.y0 < a.y1 - 0.01;
                const bool cruzam = a.x0 < b.x1 + 0.5 && b.x0 < a.x1 + 0.5;
                EXPECT_FALSE(mesmaLinha && cruzam) << "page " << n + 1 << ": \"" << a.texto << "\" over \"" << b.texto << "\"";
            }
    }
    const std::string texto = testes::TextoPdf(pdf);
    std::filesystem::remove(pdf);
    for (const char* t : {"Listagem de Títulos a Pagar", "[X] Abertos", "[ ] Liquidados", "[X] Vencidos", "Total",
                          "Usuário: KORVA", "Emp.", "Favorecido", "Emissão", "Vencimento", "Vr. Original", "Vr. Atualizado"}) {
        SCOPED_TRACE(t);
        EXPECT_NE(texto.find(t), std::string::npos) << texto;
    }
    size_t onde = 0;
    for (const std::string& n : numeros) {
        SCOPED_TRACE(n);
        // The search starts where the previous number was found, so a number printed ahead of its
        // predecessor is not found and the test fails.
        const size_t achado = texto.find(n, onde);
        ASSERT_NE(achado, std::string::npos) << texto;
        onde = achado;
    }
    // another sender (the menu's own) prints nothing
    l.B_PrintClick(nullptr);
    script_.Verify();
}

}  // namespace
