// The slip pages' entry in the modality editor on the demo database: a
// published Itaú slip typed as its bar code or its typeable line, cut into
// the row by the demo's FEBRABAN layout of bank 341, the checks that refuse
// a wrong entry, and the field grid that shows and mends the pieces.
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

// Cut by position: 1-3 bank 341, 4 currency 9, 5 general digit 2, 6-9 due factor 1667, 10-19 value
// 0000152030 (1.520,30) and 20-44 the free field.
const std::string CodBar = "34192166700001520301091234567812345678901000";
// The same slip in 47 digits: three fields closed by their own check digits at positions 10, 21
// and 32 (3, 1 and 8), then the general digit 2, then factor and value.
const std::string Linha = "34191091233456781234156789010008216670000152030";

// Sets up one Itaú slip row and enters codes in its page, either by leaving the edit (CodBarExit)
// or by Enter (CodBarKeyDown). The results are read twice, from the row's columns and from the
// editor's grid of pieces.
class EntradaBoletoTeste : public testes::ModalidadeTeste {
protected:
    TF_Titulo_Pagar_Detalhe_Modalidade& Modalidade() {
        TF_Titulo_Pagar_Detalhe_Modalidade& m = *Pagina().Editor;
        m.MainTable = &Linhas();
        return m;
    }
    // The id is looked up by bank and description in the demo data instead of being fixed in the
    // tests.
    double TipoItau() {
        return Valor("SELECT ID_TIPO_CODBAR FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341 "
                     "AND DESCRICAO = 'BOLETO ITAÚ - PADRÃO FEBRABAN'").AsFloat();
    }
    // A new Itaú slip row of the title with the bar-code type given (none for 0).
    TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& Itau(double tipo, const char* forma = "31") {
        // The title has the value printed in the slip, 1.520,30.
        Abre(Titulo(1520.30));
        Linhas().Insert();
        Linhas().FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
        Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetAsString(forma);
        // With 0 the column stays null, the state in which no layout is found for the slip.
        if (tipo > 0) Linhas().FieldByName("ID_TIPO_CODBAR").SetAsFloat(tipo);
        Modalidade().leiaute_pagfor = "CNAB 240";
        Modalidade().MostraTabBanco();
        return Modalidade().PaginaDoBanco(341);
    }
    std::string Coluna(const char* c) {
        const db::TField& f = Linhas().FieldByName(c);
        return f.IsNull() ? std::string() : f.AsString();
    }
    // Hands the return key straight to the page's handler, which cuts the entry into the row in
    // either layout.
    void Enter(TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco& p) {
        ui::Word k = ui::VK_RETURN;
        Modalidade().CodBarKeyDown(p, k);
    }
    // The pieces of CodBar and of Linha alike, as both describe one slip; tests call it after
    // either entry.
    void EsperaSlip() {
        EXPECT_EQ(Linhas().FieldByName("CODIGO_BANCO").AsInteger(), 341);
        EXPECT_EQ(Coluna("MOEDA"), "9");
        EXPECT_EQ(Coluna("DIGITO_CODIGO_BARRA"), "2");
        EXPECT_EQ(Coluna("FATOR_VENCIMENTO"), "1667");
        EXPECT_DOUBLE_EQ(Linhas().FieldByName("VALOR_DOCUMENTO").AsFloat(), 1520.30);
        EXPECT_EQ(Coluna("CAMPO_LIVRE"), "1091234567812345678901000");
    }
    // The grid's rows as "NOME_CAMPO=VALOR_CAMPO".
    std::vector<std::string> Grade() {
        // An inactive grid gives an empty list. Reading walks the cursor to the end, so a test
        // that edits a row afterwards has to locate it first.
        std::vector<std::string> r;
        db::TDataSet& g = *Modalidade().Q_Grid;
        if (!g.Active()) return r;
        for (g.First(); !g.Eof(); g.Next())
            r.push_back(g.FieldByName("NOME_CAMPO").AsString() + "=" + g.FieldByName("VALOR_CAMPO").AsString());
        return r;
    }
};

// The conversion is checked on the real slip and then on letters, which show where each character
// of the line ends up; digits that repeat could hide a swap. It only reorders, as letters pass
// through it.
TEST_F(EntradaBoletoTeste, TypeableLineRebuildsTheBarCodeInTheStandardsOrder) {
    EXPECT_EQ(TF_Titulo_Pagar_Detalhe_Modalidade::LinhaDigitavelParaCodBarra(Linha), CodBar);
    std::string l;
    // Position 1 gives B, 25 gives Z, 26 gives A and 27 B again. Positions 10, 21 and 32, the
    // field check digits, are left out of the expected text, so 47 characters become 44.
    for (int i = 1; i <= 47; ++i) l += static_cast<char>('A' + (i % 26));
    // L1-L3, L4, L33, L34-L47, L5-L9, L11-L20, L22-L31
    const std::string esperado = l.substr(0, 3) + l.substr(3, 1) + l.substr(32, 1) + l.substr(33, 14) + l.substr(4, 5) +
                                 l.substr(10, 10) + l.substr(21, 10);
    EXPECT_EQ(TF_Titulo_Pagar_Detalhe_Modalidade::LinhaDigitavelParaCodBarra(l), esperado);
}

// One slip goes through both entries. The bar code is cut by Enter, the typeable line already on
// leaving the edit. After that the way back is tested: values changed in the grid are copied to
// the row.
TEST_F(EntradaBoletoTeste, BarCodeOrLineCutsTheSlipIntoTheRowAndTheGrid) {
    auto& p = Itau(TipoItau());
    // nothing cut yet: every piece shows one blank, also a column holding an empty text
    Linhas().FieldByName("CAMPO_LIVRE").SetAsString("");
    Modalidade().MontaCamposBoleto();
    EXPECT_EQ(Grade(), (std::vector<std::string>{"CODIGO_BANCO= ", "MOEDA= ", "DIGITO_CODIGO_BARRA= ",
                                                 "FATOR_VENCIMENTO= ", "VALOR_DOCUMENTO= ", "CAMPO_LIVRE= "}));
    // bar code and Enter
    p.CodBar->SetText(CodBar);
    Modalidade().CodBarExit(p);  // bar-code mode: checked, not cut
    EXPECT_TRUE(Linhas().FieldByName("CAMPO_LIVRE").IsNull());
    // Enter performs the cut that leaving the edit did not: the row gets the pieces and the grid
    // shows them.
    Enter(p);
    EsperaSlip();
    // The grid shows the value as a number with a decimal comma and no closing zero, 1520,3, not
    // as the ten digits of the bar code.
    EXPECT_EQ(Grade(), (std::vector<std::string>{"CODIGO_BANCO=341", "MOEDA=9", "DIGITO_CODIGO_BARRA=2",
                                                 "FATOR_VENCIMENTO=1667", "VALOR_DOCUMENTO=1520,3",
                                                 "CAMPO_LIVRE=1091234567812345678901000"}));
    // switching to the typeable line rebuilds the grid from the line's layout and relabels the edit
    p.TipoLayout->SetItemIndex(1);
    EXPECT_EQ(p.lblCodBar->Caption(), "Linha Digitável");
    // The line's layout has eight rows where the bar code's has six.
    EXPECT_EQ(Grade().size(), 8u);
    // the typeable line, cut when the edit is left
    for (const char* c : {"CODIGO_BANCO", "MOEDA", "DIGITO_CODIGO_BARRA", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO",
                          "CAMPO_LIVRE"})
        Linhas().FieldByName(c).Clear();
    // The columns were cleared just before, so the values found after the exit can come from the
    // line alone.
    p.CodBar->SetText(Linha);
    Modalidade().CodBarExit(p);
    EsperaSlip();
    // a value mended in the grid goes back to the row
    db::TDataSet& g = *Modalidade().Q_Grid;
    // ASSERT, because the edit below would otherwise change whichever row the cursor stands on.
    ASSERT_TRUE(g.Locate("NOME_CAMPO", T("FATOR_VENCIMENTO")));
    g.Edit();
    g.FieldByName("VALOR_CAMPO").SetAsString("1668");
    g.Post();
    // Copies the pieces held by the grid into the row's columns; posting the grid row is not
    // relied on for that here.
    Modalidade().SetaValorCampoBoleto(false);
    EXPECT_EQ(Coluna("FATOR_VENCIMENTO"), "1668");
    // leaving a grid row copies it too; the grid takes no new row
    g.Edit();
    g.FieldByName("VALOR_CAMPO").SetAsString("1669");
    g.Post();
    // Moving to another grid row is enough to copy the posted value, without calling
    // SetaValorCampoBoleto().
    g.Next();
    EXPECT_EQ(Coluna("FATOR_VENCIMENTO"), "1669");
    EXPECT_THROW(g.Append(), rtl::EAbort);
    script_.Verify();
}

// Each wrong entry must show its message, abort and leave the row unchanged. The steps after the
// loop are entries that pass without a message: some cut nothing, and the last cuts a code whose
// digit is wrong.
TEST_F(EntradaBoletoTeste, WrongEntriesAreRefusedAndLeaveTheRowAsItWas) {
    auto& p = Itau(TipoItau());
    // A marker no slip would produce: if any part of a refused entry were cut, the free field
    // would no longer hold it.
    Linhas().FieldByName("CAMPO_LIVRE").SetAsString("ANTES");
    std::string linhaErrada = Linha;
    // Index 20 is position 21 of the line, the digit closing field 2; here 1 becomes 0.
    linhaErrada[20] = linhaErrada[20] == '0' ? '1' : '0';  // field 2's check digit
    struct Caso {
        const char* nome;
        int layout;
        // Letters are refused before the length is looked at: ABCDEFGHI has nine characters, yet
        // the message asks for numbers. Dots and blanks are removed before counting, so the
        // printed form with one digit too many counts as 48 and is refused for its length.
        std::string entrada;
        bool saida;  // the exit check, else Enter
        const char* mensagem;
    } casos[] = {
        {"43 characters", 0, CodBar.substr(0, 43), false,
         "Existem campos parametrizados que vão até a posição 44 e o código de barras informado possui apenas 43 posições."},
        {"line with a wrong field digit", 1, linhaErrada, true,
         "Atenção! Linha Digitável Incorreta!\r\nDac´s da Linha Digitável não conferem!"},
        {"48 characters as a line", 1, Linha + "0", true, "Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"},
        {"45 characters as a bar code", 0, CodBar + "0", true,
         "Atenção! Quantidade de dígitos do Código de Barra Incorreta!"},
        {"bar code with a wrong general digit", 0, CodBar.substr(0, 4) + "3" + CodBar.substr(5), true,
         "Atenção! Código de Barra Incorreto!\r\nDígito verificador do Código de Barras não confere!"},
        {"letters as a line", 1, "ABCDEFGHI", true, "Atenção! A Linha Digitável deve conter somente números!"},
        {"letters as a bar code", 0, "3419X166700001520301091234567812345678901000", true,
         "Atenção! O Código de Barra deve conter somente números!"},
        {"48 digits printed with dots and blanks", 1,
         "34191.09123 34567.812341 56789.010008 2 166700001520300", true,
         "Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The layout is chosen before the text is entered, because the same text is checked by
        // different rules as a bar code and as a line.
        p.TipoLayout->SetItemIndex(c.layout);
        p.CodBar->SetText(c.entrada);
        script_.Message(c.mensagem);
        // The 43-character code goes through Enter, where the layout's last position, 44, is
        // compared with the length; the other cases are stopped by the exit check.
        if (c.saida)
            EXPECT_THROW(Modalidade().CodBarExit(p), rtl::EAbort);
        else
            EXPECT_THROW(Enter(p), rtl::EAbort);
        script_.Verify();
        EXPECT_EQ(Coluna("CAMPO_LIVRE"), "ANTES");
        EXPECT_TRUE(Linhas().FieldByName("VALOR_DOCUMENTO").IsNull());
    }
    // "!" is never cut; a row without a bar-code type finds no layout
    p.TipoLayout->SetItemIndex(0);
    p.CodBar->SetText("!");
    Enter(p);
    // Without a type there are no positions to cut by, so Enter leaves the row alone and shows
    // nothing.
    Linhas().FieldByName("ID_TIPO_CODBAR").Clear();
    p.CodBar->SetText(CodBar);
    Enter(p);
    EXPECT_EQ(Coluna("CAMPO_LIVRE"), "ANTES");
    // a form of launch that is not a slip's skips the checks; Enter still cuts
    Linhas().FieldByName("MODALIDADE_PAGAMENTO").SetAsString("01");
    // The type is put back so that Enter finds its layout again; the form 01 stays and keeps the
    // exit check from running.
    Linhas().FieldByName("ID_TIPO_CODBAR").SetAsFloat(TipoItau());
    p.CodBar->SetText(CodBar.substr(0, 4) + "3" + CodBar.substr(5));
    Modalidade().CodBarExit(p);
    Enter(p);
    // The digit is copied as typed: position 5 was changed from 2 to 3, and the cut does not check
    // it.
    EXPECT_EQ(Coluna("DIGITO_CODIGO_BARRA"), "3");
    script_.Verify();
}

// The line as the slip prints it, with dots and blanks between its groups.
TEST_F(EntradaBoletoTeste, ThePrintedFormOfTheLineIsItsDigits) {
    auto& p = Itau(TipoItau());
    p.TipoLayout->SetItemIndex(1);
    p.CodBar->SetText("34191.09123 34567.812341 56789.010008 2 16670000152030");
    // Leaving the edit takes out the dots and blanks, writes the 47 digits back into the edit and
    // cuts them into the row.
    Modalidade().CodBarExit(p);
    EsperaSlip();
    EXPECT_EQ(p.CodBar->Text(), Linha);
    EXPECT_EQ(Coluna("CAMPO_LIVRE"), "1091234567812345678901000");
    EXPECT_EQ(Coluna("FATOR_VENCIMENTO"), "1667");
    script_.Verify();
}

// Two types of bank 341 are added with layouts of their own. The first has the free field in two
// rows, which must be joined in their order; the second names a column the row does not have, and
// the cut is refused.
TEST_F(EntradaBoletoTeste, LayoutRowsJoinTheirPiecesAndAnUnknownColumnIsRefused) {
    // a type of bank 341 whose free field comes in two rows, and one that names no column of the row
    Sql("INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) "
        "VALUES (27901, 341, 'DUAS PARTES', 0)");
    Sql("INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) "
        "VALUES (27902, 341, 'CAMPO INEXISTENTE', 0)");
    // Inside this test the name stands for a layout row and hides the typeable line declared
    // above. Positions count from 1.
    struct Linha {
        int tipo, ordem;
        const char* campo;
        int posicao, tamanho;
    } linhas[] = {{27901, 1, "CAMPO_LIVRE", 20, 5}, {27901, 2, "CAMPO_LIVRE", 25, 20},
                  {27901, 3, "VALOR_DOCUMENTO", 10, 10}, {27902, 1, "CAMPO_LIVRE", 20, 25},
                  {27902, 2, "NAO_EXISTE; DROP", 1, 3}};
    for (const Linha& l : linhas)
        Sql("INSERT INTO KORVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM, "
            "NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO) VALUES (KORVA_FIN.SQ_CONFIG_BOLETO.NEXTVAL, :1, 341, 0, :2, :3, :3, "
            ":4, :5)",
            {Variant(l.tipo), Variant(l.ordem), T(l.campo), Variant(l.posicao), Variant(l.tamanho)});
    auto& p = Itau(27901);
    p.CodBar->SetText(CodBar);
    Enter(p);
    // Positions 20-24 give 10912 and 25-44 give 34567812345678901000; the second piece is appended
    // to the first instead of replacing it.
    EXPECT_EQ(Coluna("CAMPO_LIVRE"), "1091234567812345678901000");
    // Position 10 with length 10 reads 0000152030, in hundredths 1.520,30.
    EXPECT_DOUBLE_EQ(Linhas().FieldByName("VALOR_DOCUMENTO").AsFloat(), 1520.30);
    Linhas().FieldByName("ID_TIPO_CODBAR").SetAsFloat(27902);
    Linhas().FieldByName("CAMPO_LIVRE").SetAsString("ANTES");
    // The message is the unknown column's name as the layout holds it.
    script_.Message("NAO_EXISTE; DROP");
    EXPECT_THROW(Enter(p), rtl::EAbort);
    // The valid free-field row comes first in this layout, and still nothing of it was written.
    EXPECT_EQ(Coluna("CAMPO_LIVRE"), "ANTES");
    script_.Verify();
}

// A reading is put into the edit that bank, form and layout of the row point to. The second half
// checks the name shown beside the bar-code type, which is looked up under the supplier's bank.
TEST_F(EntradaBoletoTeste, ReadingsGoToTheEntryOfThePayingBankAndTheTypeShowsItsName) {
    auto& p = Itau(TipoItau());
    db::TQuery& d = Linhas();
    F& m = Modalidade();
    // A collection code is fed even to the slip edits: the reader delivers the text and leaves the
    // checks to the edit's exit.
    const std::string conta = "82870000001234500012027011512345678901234567";
    struct Caso {
        int banco;  // 0: none
        // Decides for Bradesco's form 11: with CNAB 240 the reading goes to the page's own
        // bar-code edit, with PAGFOR to ed_Codigo_Barra.
        const char* leiaute;
        const char* forma;
        const char* edicao;
    } casos[] = {
        {33, "", "11", "edtCodBarraSantanderCtaTriComCodigoBarra"},
        {33, "", "31", "edtCodBarSantander"},
        {422, "", "COB", "edtSafraCodBarraTT"},
        {237, "CNAB 240", "31", "edtCodBarBradesco"},
        {237, "CNAB 240", "11", "edtCodBarraBradescoCtaTriComCodigoBarra"},
        {237, "PAGFOR", "11", "ed_Codigo_Barra"},
        {341, "", "31", "edtCodBarItau"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " " + c.forma);
        d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(c.banco));
        d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString(c.forma);
        m.leiaute_pagfor = c.leiaute;
        m.ComDataPacketLeitor->Feed("  " + conta + "\r\n");
        EXPECT_EQ(m.C<ui::TCustomEdit>(c.edicao).Text(), conta);
        // Emptied so that no reading is left in an edit while the next case runs.
        m.C<ui::TCustomEdit>(c.edicao).Clear();
    }
    // Without a bank there is no edit to choose; the reader shows the message and, unlike the exit
    // checks, does not abort.
    d.FieldByName("CODIGO_BANCO_MODALIDADE").Clear();
    script_.Message("Informe o Banco da Modalidade para Ler o Codbar!");
    m.ComDataPacketLeitor->Feed(conta + "\r\n");
    script_.Verify();
    // the type's name among the slip bank's types; no bank, no type
    d.FieldByName("CODIGO_BANCO_MODALIDADE").SetValue(Variant(341));
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(341));
    m.TipoCodBarExit(p);
    EXPECT_EQ(p.lblTipoCodBar->Caption(), "BOLETO ITAÚ - PADRÃO FEBRABAN");
    EXPECT_EQ(Grade().size(), 6u);
    // The type belongs to bank 341, so under 237 it is not found and the label is emptied without
    // a message. A missing bank, below, is refused instead.
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(237));
    m.TipoCodBarExit(p);
    EXPECT_EQ(p.lblTipoCodBar->Caption(), "");
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").Clear();
    script_.Message("Informe o banco do fornecedor/pagamento para continuar!");
    EXPECT_THROW(m.TipoCodBarExit(p), rtl::EAbort);
    script_.Verify();
}

// The search lists the bar-code types of the supplier's bank; choosing one stores its id in the
// row, shows its name and builds the grid without a further step.
TEST_F(EntradaBoletoTeste, TheTypeSearchOffersTheSlipBanksTypes) {
    F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
    // Frees the search form when the test ends, also by a failed ASSERT, and resets the global
    // pointer.
    struct Libera {
        ~Libera() {
            ui::Application().FreeComponent(*F_PesquisaGlobal);
            F_PesquisaGlobal = nullptr;
        }
    } libera;
    // The row starts without a type, so the id read at the end can come from the search alone.
    auto& p = Itau(0);
    db::TQuery& d = Linhas();
    d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(Variant(341));
    const double tipo = TipoItau();
    script_.Modal("F_PesquisaGlobal", [tipo](ui::TFormDriver& g) {
        auto& f = static_cast<TF_PesquisaGlobal&>(g.Form());
        // only bank 341's types
        EXPECT_EQ(f.Query->RecordCount(), 1);
        ASSERT_TRUE(f.Query->Locate("Código", Variant(tipo)));
        g.Click("B_OK");
    });
    Modalidade().PesquisaTipoCodBarClick(p);
    EXPECT_EQ(d.FieldByName("ID_TIPO_CODBAR").AsFloat(), tipo);
    EXPECT_EQ(p.lblTipoCodBar->Caption(), "BOLETO ITAÚ - PADRÃO FEBRABAN");
    EXPECT_EQ(Grade().size(), 6u);
    script_.Verify();
}

// Calls the static decoder directly, without a page. The cases cover both check digit rules,
// modulo 11 for identifier 8 and modulo 10 for 6, both places of the date, and dates that are not
// taken.
TEST_F(EntradaBoletoTeste, CollectionBarCodesGiveTheirBlocksValueAndDueDate) {
    struct Caso {
        const char* nome;
        const char* codigo;
        // 0 stands for no emission date, and then the date in the code is not compared with one.
        rtl::TDateTime emissao;
        const char* blocos[4];
        double valor;
        // 0 when the code gives no usable date. Positions 20-27 read 20200115 in the third case,
        // before its emission, and 20271315 in the fourth, which is no date; blocks and value are
        // still returned.
        rtl::TDateTime vencimento;
    } casos[] = {
        {"identifier 8, modulo 11", "82870000001234500012027011512345678901234567", 0,
         {"828700000012", "234500012021", "701151234569", "789012345675"}, 123.45, rtl::EncodeDate(2027, 1, 15)},
        {"segment 6, identifier 6, modulo 10", "86630000001234512345678202701151234567890123", 0,
         {"866300000019", "234512345674", "820270115125", "345678901231"}, 123.45, rtl::EncodeDate(2027, 1, 15)},
        {"dated before the emission", "82810000001234500012020011512345678901234567", rtl::EncodeDate(2026, 12, 1),
         {"828100000011", "234500012021", "001151234564", "789012345675"}, 123.45, 0},
        {"month 13", "82820000001234500012027131512345678901234567", 0,
         {"828200000013", "234500012021", "713151234562", "789012345675"}, 123.45, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TCodBarFEBRABAN r;
        F::DecodificaCodBarraArrecadacao(c.codigo, r, c.emissao);
        EXPECT_EQ(r.linhaDigitavelBloco1, c.blocos[0]);
        EXPECT_EQ(r.linhaDigitavelBloco2, c.blocos[1]);
        EXPECT_EQ(r.linhaDigitavelBloco3, c.blocos[2]);
        EXPECT_EQ(r.linhaDigitavelBloco4, c.blocos[3]);
        EXPECT_DOUBLE_EQ(r.Valor, c.valor);
        EXPECT_EQ(r.DataVencimento, c.vencimento);
        // The separate test for a date must agree with the decoder: true exactly where a due date
        // was returned.
        EXPECT_EQ(F::DataVencimentoCodBarra(c.codigo, c.emissao), c.vencimento != 0);
    }
    // a wrong general digit or a code too long is refused
    TCodBarFEBRABAN r;
    // The fourth digit is 6 where the rest of the code requires 7.
    script_.Message("Atenção! Dígito Verificador não confere!");
    EXPECT_THROW(F::DecodificaCodBarraArrecadacao("82860000001234500012027011512345678901234567", r, 0), rtl::EAbort);
    script_.Message("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    // One digit is added at the end, making 45.
    EXPECT_THROW(F::DecodificaCodBarraArrecadacao("828700000012345000120270115123456789012345670", r, 0), rtl::EAbort);
    script_.Verify();
}

}  // namespace
