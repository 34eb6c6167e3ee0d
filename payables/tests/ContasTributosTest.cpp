// The bills pages of the modality editor on the demo database: a collection
// bar code typed as the bar code or as its four blocks, the switch between
// the two, the clear buttons, the INSS payment codes and Unibanco's GPS list.
#include <gtest/gtest.h>

#include <string>

#include "common/forms/C_PesquisaGlobal.h"
#include "payables/tests/TelaModalidade.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using testes::T;
using F = TF_Titulo_Pagar_Detalhe_Modalidade;

// Identifier 8 (modulo 11), due 15/01/2027 in positions 20-27, and its four blocks.
const std::string Conta = "82870000001234500012027011512345678901234567";
// Each block is 11 digits of the code followed by a check digit of its own, so 44 digits become
// 48. Block 1 is 82870000001: with weights 2 to 9 from the right its modulo 11 sum is 119, the
// remainder is 9 and the digit 11 - 9 = 2, hence 828700000012.
const char* const BlocosConta[4] = {"828700000012", "234500012021", "701151234569", "789012345675"};
// Segment 6 with identifier 6 (modulo 10): the due date in positions 24-31.
const std::string Tributo = "86630000001234512345678202701151234567890123";
// Modulo 10 doubles every other digit from the right and adds the figures of each product:
// 86630000001 gives 2 + 3 + 3 + 6 + 7 = 21, and 30 - 21 = 9 closes block 1 as 866300000019.
const char* const BlocosTributo[4] = {"866300000019", "234512345674", "820270115125", "345678901231"};

// Works the bills pages through the fixture's title page: Modalidade() ties the editor to the row,
// NovaConta() starts a row for one bank and returns its page, and the small readers return what
// the row and the editor hold afterwards.
class ContasTributosTeste : public testes::ModalidadeTeste {
  protected:
    // The editor is pointed at the same Linhas() dataset the tests write to, so what a test sets
    // in the row is what the page handlers read, and what they write can be read back through
    // Coluna().
    F& Modalidade() {
        F& m = *Pagina().Editor;
        m.MainTable = &Linhas();
        return m;
    }
    // A new bills row ("11") of the bank on a title of 123,45, its page shown.
    F::PaginaBanco& NovaConta(int banco, const char* leiaute = "") {
        // A row still being inserted by an earlier call is dropped first, so a loop over several
        // banks starts each case on a new row without the columns the previous case filled.
        if (Linhas().State() == db::dsInsert) Linhas().Cancel();
        Linhas().Insert();
        Linhas().FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(banco));
        Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetAsString("11");
        // Bank, form and layout are set before MostraTabBanco(), which picks and prepares the page
        // from the row; PaginaConta() is asked after it so that it returns the page of the new
        // row.
        Modalidade().leiaute_pagfor = leiaute;
        Modalidade().MostraTabBanco();
        F::PaginaBanco* p = Modalidade().PaginaConta();
        EXPECT_TRUE(p != nullptr);
        return *p;
    }
    // Null and empty text both read as "" here; tests that need to tell them apart ask the field's
    // IsNull() instead.
    std::string Coluna(const char* c) {
        const db::TField& f = Linhas().FieldByName(c);
        return f.IsNull() ? std::string() : f.AsString();
    }
    static std::string Foco(F& m) { return m.ActiveControl() ? m.ActiveControl()->Name() : std::string(); }
    // Sets the emission date the due date of a bar code is compared with: a date earlier than it
    // is not taken over into the row.
    void Emissao(rtl::TDateTime data) { Pagina().T().FieldByName("DATA_EMISSAO").SetAsDateTime(data); }
    // A global search dialog for the test's searches.
    struct Pesquisa {
        // The search form is reached through the global F_PesquisaGlobal, so a test that opens a
        // search declares a Pesquisa first; its destructor frees the form and resets the pointer,
        // also when an ASSERT leaves the test early.
        Pesquisa() {
            F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
        }
        ~Pesquisa() {
            ui::Application().FreeComponent(*F_PesquisaGlobal);
            F_PesquisaGlobal = nullptr;
        }
    };
    // Builds the handler for a scripted search: it finds the row whose column holds the value and
    // confirms with B_OK. The value is captured by copy because the handler runs later, when the
    // search opens. If the row is not found, the ASSERT leaves the handler before the click.
    static std::function<void(ui::TFormDriver&)> Escolhe(const char* coluna, const Variant& valor) {
        return [coluna, valor](ui::TFormDriver& p) {
            auto& g = static_cast<TF_PesquisaGlobal&>(p.Form());
            ASSERT_TRUE(g.Query->Locate(coluna, valor));
            p.Click("B_OK");
        };
    }
};

// Each case puts a code in the bar-code edit and leaves it, then reads the row: the code, its four
// blocks, the 48-digit line, the value and the due date. The second part enters refused codes on a
// new row and expects the line and the value unchanged.
TEST_F(ContasTributosTeste, LeavingTheBarCodeFillsBlocksValueAndDueDate) {
    Abre(Titulo(123.45));
    // Differs from the 15/01/2027 carried by the valid codes, so a due date that was kept can be
    // told from one that was written.
    const rtl::TDateTime anterior = rtl::EncodeDate(2027, 2, 1);
    struct Caso {
        const char* nome;
        int banco;
        const char* leiaute;
        std::string codigo;
        // Null for the two codes without a usable date, whose blocks are not compared here.
        const char* const* blocos;
        rtl::TDateTime vencimento;  // 0: the column keeps its value
        bool valorDocumento;        // Santander also writes VALOR_DOCUMENTO
    } casos[] = {
        {"Santander, identifier 8", 33, "", Conta, BlocosConta, rtl::EncodeDate(2027, 1, 15), true},
        {"Sicoob, segment 6", 756, "", Tributo, BlocosTributo, rtl::EncodeDate(2027, 1, 15), false},
        {"Bradesco, dated before the emission", 237, "CNAB 240",
         "82810000001234500012020011512345678901234567", nullptr, 0, false},
        {"Sofisa, month 13", 637, "", "82820000001234500012027131512345678901234567", nullptr, 0, false},
    };
    // With this emission date 15/01/2027 is accepted, while the Bradesco code's 15/01/2020 comes
    // before it and is ignored.
    Emissao(rtl::EncodeDate(2026, 12, 1));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        F::PaginaBanco& p = NovaConta(c.banco, c.leiaute);
        // Filled before the edit is left; otherwise a case expecting no date could not show that
        // the old one stays.
        Linhas().FieldByName("DATA_VENCIMENTO_BOLETO").SetAsDateTime(anterior);
        p.CodBarConta->SetText(c.codigo);
        p.CodBarConta->DoExit();
        EXPECT_EQ(Coluna("CODIGO_BARRA_BOLETO"), c.codigo);
        // Positions 5 to 15 of the codes read 00000012345, in hundredths 123,45, which is also the
        // value of the title.
        EXPECT_DOUBLE_EQ(Linhas().FieldByName("VALOR").AsFloat(), 123.45);
        EXPECT_EQ(Linhas().FieldByName("VALOR_DOCUMENTO").IsNull(), !c.valorDocumento);
        if (c.blocos) {
            std::string linha;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(Coluna(("LINHA_DIGITAVEL_BLOCO" + std::to_string(i + 1)).c_str()), c.blocos[i]);
                linha += c.blocos[i];
            }
            // The line is the four blocks joined in order, with their check digits.
            EXPECT_EQ(Coluna("LINHA_DIGITAVEL_BOLETO"), linha);
        }
        EXPECT_EQ(Linhas().FieldByName("DATA_VENCIMENTO_BOLETO").AsDateTime(),
                  c.vencimento ? c.vencimento : anterior);
        // The due date edit is locked when the date came from the code and stays open for typing
        // when the code gave none.
        EXPECT_EQ(p.VencimentoConta->ReadOnly(), c.vencimento != 0);
    }
    // a wrong general digit or a code too long is refused before anything is written
    F::PaginaBanco& p = NovaConta(33);
    // The first refused code swaps the general digit in position 4, 7 for 6; the second has 45
    // digits instead of 44.
    struct Recusa {
        std::string codigo;
        const char* mensagem;
    } recusas[] = {{Conta.substr(0, 3) + "6" + Conta.substr(4), "Atenção! Dígito Verificador não confere!"},
                   {Conta + "1", "Atenção! Quantidade de dígitos do Código de Barra Incorreta!"}};
    // Taken from the new row before the refused entries, so the loop can show that neither of them
    // changed it.
    const std::string valor = Coluna("VALOR");
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.mensagem);
        p.CodBarConta->SetText(r.codigo);
        // The message is scripted before the edit is left, since DoExit() shows it and then
        // aborts.
        script_.Message(r.mensagem);
        EXPECT_THROW(p.CodBarConta->DoExit(), rtl::EAbort);
        script_.Verify();
        EXPECT_TRUE(Linhas().FieldByName("LINHA_DIGITAVEL_BOLETO").IsNull());
        EXPECT_EQ(Coluna("VALOR"), valor);
    }
    // an empty edit checks nothing
    p.CodBarConta->SetText("");
    // No message is scripted here, so one shown for an empty edit would be unexpected.
    p.CodBarConta->DoExit();
    script_.Verify();
}

// The whole entry runs inside the modal editor that SpeedButton1Click opens. The blocks are typed
// out of order, too short and with a wrong digit, each answered by a message and a focus move, and
// then correctly, when leaving the fourth block builds the bar code.
TEST_F(ContasTributosTeste, FourTypedBlocksMakeTheBarCodeAndARefusalMovesTheFocusByPage) {
    Abre(Titulo(123.45));
    struct Caso {
        int banco;
        // where the focus goes when block 1 is missing, and after a wrong check digit
        const char* focoSemBloco1;
        // The pages differ. Sofisa sends a missing block 1 to the bar-code edit and a wrong digit
        // in block 3 to block 1; Santander stays on the block being left, 2 and then 3.
        const char* focoDigito;
        const char* codBar;
        const char* blocos[4];
    } casos[] = {
        {637,
         "EdtCodBarraSofisaCtaTriComCodigoBarra",
         "EdtLinDig1SofisaCtaTriComCodigoBarra",
         "EdtCodBarraSofisaCtaTriComCodigoBarra",
         {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
          "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"}},
        {33,
         "edtLinDig2SantanderCtaTriComCodigoBarra",
         "edtLinDig3SantanderCtaTriComCodigoBarra",
         "edtCodBarraSantanderCtaTriComCodigoBarra",
         {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
          "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"}},
    };
    db::TQuery& d = Linhas();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        // The handler is registered here and runs during SpeedButton1Click below; it may use the
        // loop's locals by reference because that call returns before they end.
        script_.Modal("F_Titulo_Pagar_Detalhe_Modalidade", [&](ui::TFormDriver& f) {
            auto& m = static_cast<F&>(f.Form());
            d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(c.banco));
            d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("11");
            m.MostraTabBanco();
            F::PaginaBanco& p = *m.PaginaConta();
            // on the bar code the blocks are read-only and never checked
            EXPECT_TRUE(p.BlocosConta[0]->ReadOnly());
            // The digit of this block 3 is wrong (0 for 9), yet leaving it shows nothing while the
            // bar code is the chosen layout. It is emptied again so that the typed entry starts
            // from blank blocks.
            p.BlocosConta[2]->SetText("701151234560");
            p.BlocosConta[2]->DoExit();
            p.BlocosConta[2]->SetText("");
            f.Select(p.TipoLayoutConta->Name(), "Linha Digitável");
            EXPECT_FALSE(p.BlocosConta[0]->ReadOnly());
            EXPECT_TRUE(p.CodBarConta->ReadOnly());
            // block 2 before block 1
            f.SetText(c.blocos[1], BlocosConta[1]);
            // Focusing block 3 makes block 2 lose the focus, and that exit runs the check.
            f.Focus(c.blocos[2]);
            EXPECT_EQ(Foco(m), c.focoSemBloco1);
            // Emptied so that the next step meets block 1 alone.
            p.BlocosConta[1]->SetText("");
            // a block of 11 characters
            f.SetText(c.blocos[0], std::string(BlocosConta[0]).substr(0, 11));
            // A block of the wrong length takes the focus back to itself on both pages, unlike the
            // two refusals that depend on the page.
            f.Focus(c.blocos[1]);
            EXPECT_EQ(Foco(m), c.blocos[0]);
            f.SetText(c.blocos[0], BlocosConta[0]);
            f.SetText(c.blocos[1], BlocosConta[1]);
            // block 3 with a wrong check digit
            f.SetText(c.blocos[2], "701151234560");
            f.Focus(c.blocos[3]);
            EXPECT_EQ(Foco(m), c.focoDigito);
            f.SetText(c.blocos[2], BlocosConta[2]);
            f.Focus(c.blocos[3]);
            EXPECT_TRUE(d.FieldByName("CODIGO_BARRA_BOLETO").IsNull());  // three blocks only
            f.SetText(c.blocos[3], BlocosConta[3]);
            // Leaving block 4 completes the line: the check digit of each block is dropped and 4 x
            // 11 digits make the 44 of the bar code, from which value and due date are read.
            f.Focus(c.blocos[0]);
            EXPECT_EQ(Coluna("CODIGO_BARRA_BOLETO"), Conta);
            EXPECT_EQ(m.C<ui::TDBEdit>(c.codBar).Text(), Conta);
            EXPECT_DOUBLE_EQ(d.FieldByName("VALOR").AsFloat(), 123.45);
            EXPECT_EQ(d.FieldByName("DATA_VENCIMENTO_BOLETO").AsDateTime(), rtl::EncodeDate(2027, 1, 15));
            EXPECT_EQ(Coluna("LINHA_DIGITAVEL_BOLETO"),
                      std::string(BlocosConta[0]) + BlocosConta[1] + BlocosConta[2] + BlocosConta[3]);
            // Closing with changed data asks whether to save; the last scripted answer is No.
            f.Close();
        });
        // The messages are listed in the order the handler provokes them: block 2 without block 1,
        // the 11-character block, the wrong digit in block 3, and the question on closing.
        script_.Message("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos.")
            .Message("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos.")
            .Message("Atenção! Dígito Verificardo não confere!")
            .Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        Pagina().SpeedButton1Click(nullptr);
        script_.Verify();
    }
}

// Three things are followed on the row: which edits are read-only as the layout group changes,
// what each clear button empties, and that a reading from the bar-code reader fills the blocks
// again once the edit is left.
TEST_F(ContasTributosTeste, TheLayoutGroupSwitchesTheEditsAndTheButtonsClearThem) {
    Abre(Titulo(123.45));
    Emissao(rtl::EncodeDate(2026, 12, 1));
    F& m = Modalidade();
    F::PaginaBanco& sicoob = NovaConta(756);
    F::PaginaBanco& bradesco = m.PaginaDoBanco(237, true);
    // Kept from before the Sicoob page is switched, to compare with afterwards.
    const bool bradescoLeitura = bradesco.CodBarConta->ReadOnly();
    // Item 0 is the bar code and item 1 the typeable line. The due date is locked when the code in
    // the row holds a valid date, whichever item is chosen, so the empty code and the one with
    // month 13 leave it open.
    struct Caso {
        int item;
        std::string codigo;
        bool vencimentoLeitura;
    } casos[] = {{1, "", false},
                 {0, "", false},
                 {1, Conta, true},
                 {0, Conta, true},
                 {1, "82820000001234500012027131512345678901234567", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.codigo);
        // The column is set before the item because the switch reads the row's code to decide on
        // the due date edit.
        if (c.codigo.empty())
            Linhas().FieldByName("CODIGO_BARRA_BOLETO").Clear();
        else
            Linhas().FieldByName("CODIGO_BARRA_BOLETO").SetAsString(c.codigo);
        sicoob.TipoLayoutConta->SetItemIndex(c.item);  // its click switches the page
        EXPECT_EQ(sicoob.CodBarConta->ReadOnly(), c.item == 1);
        // Bar code and blocks exclude each other: one side is open for typing while the other is
        // read-only.
        for (ui::TDBEdit* b : sicoob.BlocosConta) EXPECT_EQ(b->ReadOnly(), c.item == 0);
        EXPECT_EQ(sicoob.VencimentoConta->ReadOnly(), c.vencimentoLeitura);
        EXPECT_TRUE(sicoob.ValorConta->ReadOnly());
    }
    // another bank's page is never touched
    EXPECT_EQ(bradesco.CodBarConta->ReadOnly(), bradescoLeitura);
    // the clear buttons: the bar code with its column, the blocks with the line
    F::PaginaBanco& santander = NovaConta(33);
    santander.TipoLayoutConta->SetItemIndex(0);
    santander.CodBarConta->SetText(Conta);
    // Leaving the edit fills both the bar-code column and the line, so each button below can be
    // seen to empty its own and leave the other's.
    santander.CodBarConta->DoExit();
    m.C<ui::TSpeedButton>("SpeedButton24").Click();
    EXPECT_EQ(santander.CodBarConta->Text(), "");
    EXPECT_TRUE(Linhas().FieldByName("CODIGO_BARRA_BOLETO").IsNull());
    EXPECT_FALSE(Linhas().FieldByName("LINHA_DIGITAVEL_BOLETO").IsNull());
    m.C<ui::TSpeedButton>("SpeedButton28").Click();
    for (ui::TDBEdit* b : santander.BlocosConta) EXPECT_EQ(b->Text(), "");
    EXPECT_TRUE(Linhas().FieldByName("LINHA_DIGITAVEL_BOLETO").IsNull());
    // a reading of the bar-code reader lands in the row's bar code
    m.ComDataPacketLeitor->Feed("  " + Conta + "\r\n");
    // The reading came with blanks before it and a line end after it; the row holds the 44 digits
    // alone, and leaving the edit cuts the blocks anew.
    santander.CodBarConta->DoExit();
    EXPECT_EQ(Coluna("CODIGO_BARRA_BOLETO"), Conta);
    EXPECT_EQ(Coluna("LINHA_DIGITAVEL_BLOCO4"), BlocosConta[3]);
    Linhas().Cancel();
}

// A typed code is looked up on exit and fills the id and the description of its INSS parameter. An
// unknown code empties those two but stays in its own column. The F3 search ends in the same
// look-up.
TEST_F(ContasTributosTeste, PaymentCodesLookUpTheirInssParameter) {
    Pesquisa pesquisa;
    Abre(Titulo(900.00));
    F& m = Modalidade();
    db::TQuery& d = Linhas();
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(756));
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("16");
    m.MostraTabBanco();
    // The order matters: "0" looks nothing up and expects the parameter 2631 left behind, so it
    // must follow that case, and 1406 shows that a valid code fills the columns again after a
    // refusal.
    struct Caso {
        const char* codigo;
        const char* mensagem;  // empty: none
        const char* id;        // expected afterwards ("" null)
        const char* descricao;
    } casos[] = {
        {"2631", "", "2712", "Contribuição Retida sobre Nota Fiscal/Fatura da Prestadora de Serviço - CNPJ"},
        {"0", "", "2712", "Contribuição Retida sobre Nota Fiscal/Fatura da Prestadora de Serviço - CNPJ"},
        {"9999", "Código de Pagamento não localizado!", "", ""},
        {"1406", "", "2715", "Facultativo - Recolhimento Mensal - NIT/PIS/PASEP"},
        {"ABC", "Código de Pagamento não localizado!", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        d.FieldByName("CODIGO_PARAMETRO_PAG_INSS").SetAsString(c.codigo);
        if (*c.mensagem) script_.Message(c.mensagem);
        m.CodigoPagamentoExit();
        script_.Verify();
        EXPECT_EQ(Coluna("CODIGO_PARAMETRO_PAG_INSS"), c.codigo);
        EXPECT_EQ(Coluna("ID_PARAMETRO_PAGAMENTO_INSS"), c.id);
        EXPECT_EQ(Coluna("DESCRICAO_PARAMETRO_PAG_INSS"), c.descricao);
    }
    // F3 in Sicoob's code edit: the chosen code, then its look-up
    script_.Modal("F_PesquisaGlobal", Escolhe("Código", T("2100")));
    ui::Word f3 = ui::VK_F3;
    // Choosing 2100 writes the code and its parameter id at once, without the edit being left.
    m.C<ui::TDBEdit>("Edt_CodigoPagamentoSicoob").KeyDown(f3, 0);
    script_.Verify();
    EXPECT_EQ(Coluna("CODIGO_PARAMETRO_PAG_INSS"), "2100");
    EXPECT_EQ(Coluna("ID_PARAMETRO_PAGAMENTO_INSS"), "1");
    // a cancelled search changes nothing
    script_.Modal("F_PesquisaGlobal", [](ui::TFormDriver& p) { p.Close(); });
    // The button belongs to Itaú's page while the row is Sicoob's; both pages work on the same
    // column, which keeps 2100 when the search is closed.
    m.C<ui::TSpeedButton>("psqCodigoPagamentoItau").Click();
    script_.Verify();
    EXPECT_EQ(Coluna("CODIGO_PARAMETRO_PAG_INSS"), "2100");
    d.Cancel();
}

// The bank and the form of payment decide the caption and length of the period edit and whether
// the payment code is shown. In these cases form 16 shows it and 17, 18 and 22 do not.
TEST_F(ContasTributosTeste, ListDrivenTaxPagesShowReferenceAndCodeForDarfOnly) {
    Abre(Titulo(900.00));
    F& m = Modalidade();
    struct Caso {
        int banco;
        const char* forma;
        const char* exercicio;
        const char* rotulo;
        const char* codigo;
        bool referencia;
        const char* texto;
        // Follows the format in the caption: 8 characters for DDMMAAAA, 6 for MMAAAA.
        int tamanho;
    } casos[] = {
        {41, "16", "edtExercicioBanrisul", "LblExercicioBanrisul", "edtBanrisulTributoCodPagamento", true,
         "Exercício (DDMMAAAA)", 8},
        {41, "17", "edtExercicioBanrisul", "LblExercicioBanrisul", "edtBanrisulTributoCodPagamento", false,
         "Exercício (MMAAAA)", 6},
        {637, "18", "edtExercicioSofisa", "LblExercicioSofisa", "edtSofisaTributoCodPagamento", false,
         "Exercício (DDMMAAAA)", 8},
        {637, "22", "edtExercicioSofisa", "LblExercicioSofisa", "edtSofisaTributoCodPagamento", false,
         "Exercício (MMAAAA)", 6},
        {756, "16", "DBEditExercicioSicoob", "LblExercicioSicoob", "Edt_CodigoPagamentoSicoob", true,
         "Exercício (DDMMAAAA)", 8},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.forma);
        if (Linhas().State() == db::dsInsert) Linhas().Cancel();
        Linhas().Insert();
        Linhas().FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(c.banco));
        Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetAsString(c.forma);
        // Called after bank and form are in the row, since the labels, lengths and visibility come
        // from both.
        m.MostraTabBanco();
        EXPECT_EQ(m.C<ui::TLabel>(c.rotulo).Caption(), c.texto);
        EXPECT_EQ(m.C<ui::TDBEdit>(c.exercicio).MaxLength(), c.tamanho);
        EXPECT_EQ(m.C<ui::TDBEdit>(c.codigo).Visible(), c.referencia);
    }
    Linhas().Cancel();
}

// Two searches over the GPS list on a Unibanco row: F3 in the revenue code edit stores the chosen
// code, and the document type button stores the type of the chosen entry.
TEST_F(ContasTributosTeste, UnibancoGpsSearchesFillRevenueCodeAndDocumentType) {
    Pesquisa pesquisa;
    Abre(Titulo(900.00));
    F& m = Modalidade();
    db::TQuery& d = Linhas();
    d.Insert();
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(409));
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("07");
    m.MostraTabBanco();
    script_.Modal("F_PesquisaGlobal", [](ui::TFormDriver& p) {
        auto& g = static_cast<TF_PesquisaGlobal&>(p.Form());
        EXPECT_EQ(g.Query->RecordCount(), 76);
        // ordered by document type
        std::string anterior;
        // The types are compared as text; the empty starting value sorts before each of them, so
        // the first row passes.
        for (g.Query->First(); !g.Query->Eof(); g.Query->Next()) {
            const std::string tipo = g.Query->Fields()[2].AsString();
            EXPECT_LE(anterior, tipo);
            anterior = tipo;
        }
        // The loop ends past the last row, so the wanted entry is located before it is confirmed.
        ASSERT_TRUE(g.Query->Locate("Código", Variant(2100)));
        EXPECT_EQ(g.Query->Fields()[1].AsString(), "Empresas em Geral CNPJ");
        p.Click("B_OK");
    });
    ui::Word f3 = ui::VK_F3;
    m.C<ui::TDBEdit>("dbeCodReceitaUnb").KeyDown(f3, 0);
    script_.Verify();
    EXPECT_EQ(Coluna("CODIGO_RECEITA_TRIBUTO"), "2100");
    script_.Modal("F_PesquisaGlobal", Escolhe("Código", Variant(2208)));
    // The entry is found by its code 2208, but this button stores the entry's document type, 6.
    m.C<ui::TSpeedButton>("psqTipoDocUnb").Click();
    script_.Verify();
    EXPECT_EQ(Coluna("TIPO_DOCUMENTO"), "6");
    d.Cancel();
}

}  // namespace
