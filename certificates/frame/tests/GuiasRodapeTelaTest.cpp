// The guides whose lower block is a method of the host's screen (Vinquesa,
// Resquino, Welbrun) on the demo loads: order 59101 (company 6, 20 lines,
// its own lower block) and 59102 (company 2, 20 lines, which prints its data
// without the freight: the simplified block). The billing date of a company.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificates/frame/DataFaturamento.h"
#include "certificates/frame/MotorPagina.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "guides/U_ImpressaoGuiaTransitoVinquesa.h"
#include "guides/U_Impressao_Guia_Transito_Resquino.h"
#include "guides/U_Impressao_Guia_Transito_Welbrun.h"
#include "guides/U_ImpressaoGuiaTransitoVinquesaPemburo.h"
#include "guides/U_Impressao_Guia_Transito_Dremalto.h"
#include "guides/U_Impressao_Guia_Transito_Antrevo.h"
#include "guides/U_Impressao_Guia_Transito_Antrevo_Para.h"
#include "guides/U_Impressao_Guia_Transito_Yostrela.h"
#include "certificates/frame/BlocoInferior.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "salesplug/RotinasVendas.h"

namespace {

using certificados::TPerfilCertificado;

// A test that loops over cases calls SetUp and Fecha by hand for each one, on top of the SetUp and
// TearDown that gtest runs around the body. Both must therefore bear being run twice in a row: at
// the start of the first case and after the last one.
class GuiasRodapeTela : public CertificadoFixture {
protected:
    void Roda(const TPerfilCertificado& perfil, const std::vector<int64_t>& pedidos) {
        // The prepared orders and the printing must use the same profile, so it is passed on here
        // and again to ImprimePaginas.
        Prepara(pedidos, &perfil);
        certificados::ImprimePaginas(perfil, *tela_);
        // A call is good when its Resultado is empty. EXPECT rather than ASSERT lets one run
        // report each bad call with the text it was printing.
        for (const auto& c : tela_->RDprint1->Chamadas()) EXPECT_EQ(c.Resultado, "") << c.Texto;
    }
    // Closes the print job before the screen goes away in TearDown. Nothing read from tela_ may be
    // used after this, so the checks of a case come before it.
    void Fecha() {
        tela_->RDprint1->Fechar();
        TearDown();
    }
};

// The case name does three jobs: it is the trace, the stem of the .chamadas and .txt files, and
// the switch for MetodoC. Renaming a case can therefore change what is printed as well as the file
// it is compared with.
TEST_F(GuiasRodapeTela, ConfereComOsArquivos) {
    struct Caso {
        const char* nome;
        const TPerfilCertificado* perfil;
        int64_t pedido;
        int itens;
        const char* memo;
    } casos[] = {
        {"guia_vinquesa_13", &certificados::PerfilGuiaTransitoVinquesa(), 59101, 13, ""},
        {"guia_vinquesa_simplificado_13", &certificados::PerfilGuiaTransitoVinquesa(), 59102, 13, ""},
        {"guia_welbrun_20", &certificados::PerfilGuiaTransitoWelbrun(), 59101, 20,
         "Produtos mantidos sob refrigeração.\r\nTransporte em veículo isotérmico lacrado."},
        {"guia_pemburo_metodo_c_12", &certificados::PerfilGuiaTransitoVinquesaPemburo(), 59101, 12,
         "Produtos mantidos sob refrigeração.\r\nTransporte em veículo isotérmico lacrado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        // "guia_pemburo_metodo_c_12" contains "metodo_c" and turns the setting on; the other three
        // names do not and turn it off.
        MetodoC(std::string(c.nome).find("metodo_c") != std::string::npos);
        Itens(c.pedido, c.itens);
        tela_->edVias->SetText("2");
        tela_->Memo1->SetText(c.memo);
        Roda(*c.perfil, {c.pedido});
        ComparaComArquivo(std::string(c.nome) + ".chamadas", Chamadas());
        ComparaComArquivo(std::string(c.nome) + ".txt", Junta(Paginas()));
        Fecha();
    }
}

// The cases sit on both sides of a full page. Vinquesa prints items from row 11, so 12 items fill
// rows 11 to 22 with no separator, while the 13th goes to row 11 of page 2 and leaves the
// asterisks on row 12. Welbrun starts at row 15 and holds ten: 8 items end on row 22 with the
// asterisks on 23, and 20 items make two full pages without any.
TEST_F(GuiasRodapeTela, PaginasSeparadorEObservacoes) {
    struct Caso {
        const char* nome;
        const TPerfilCertificado* perfil;
        int64_t pedido;
        int itens;
        const char* memo;
        int paginas;
        // Each entry is "page:row:column:text", the text cut to 20 characters with "~" marking the
        // cut. An empty list means that no such text may appear on any page.
        std::vector<std::string> asteriscos;
        std::vector<std::string> rotulos;
    } casos[] = {
        {"Vinquesa 12, memo vazio", &certificados::PerfilGuiaTransitoVinquesa(), 59101, 12, "", 1, {}, {}},
        {"Vinquesa 13", &certificados::PerfilGuiaTransitoVinquesa(), 59101, 13, "", 2, {"2:12:8:********************~"}, {}},
        {"Vinquesa 5, duas linhas", &certificados::PerfilGuiaTransitoVinquesa(), 59101, 5, "um\r\ndois", 1,
         {"1:16:8:********************~"}, {"1:17:6:OBS : "}},
        {"Resquino 9, duas linhas", &certificados::PerfilGuiaTransitoResquino(), 59101, 9, "um\r\ndois", 2, {},
         {"2:13:6:OBS : "}},
        {"Welbrun 10, memo vazio", &certificados::PerfilGuiaTransitoWelbrun(), 59101, 10, "", 1, {}, {}},
        {"Welbrun 8, memo vazio", &certificados::PerfilGuiaTransitoWelbrun(), 59101, 8, "", 1,
         {"1:23:6:********************~"}, {}},
        {"Welbrun 20", &certificados::PerfilGuiaTransitoWelbrun(), 59101, 20, "", 2, {}, {}},
        {"Pemburo 12, duas linhas", &certificados::PerfilGuiaTransitoVinquesaPemburo(), 59101, 12, "um\r\ndois", 2, {},
         {"2:11:6:OBS : "}},
        {"Pemburo 5, tres linhas", &certificados::PerfilGuiaTransitoVinquesaPemburo(), 59101, 5, "um\r\ndois\r\ntres", 1,
         {"1:16:2:********************~"}, {"1:17:6:OBS : "}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(c.pedido, c.itens);
        tela_->Memo1->SetText(c.memo);
        Roda(*c.perfil, {c.pedido});
        EXPECT_EQ(tela_->RDprint1->QuantidadePaginas(), c.paginas);
        // The whole list is compared, so a separator that is missing, misplaced or printed twice
        // fails the case. The same holds for the labels below.
        EXPECT_EQ(Onde("*****"), c.asteriscos);
        EXPECT_EQ(Onde("OBS : "), c.rotulos);
        Fecha();
    }
}

// Nine items leave no room for the memo on page 1, so both lines open page 2 on rows 13 and 14.
// The totals on the screen after printing belong to that last page, which has no items, and so are
// zero.
TEST_F(GuiasRodapeTela, ResquinoPaginaSoDeObservacaoMostraTotaisZerados) {
    MetodoC(true);
    Itens(59101, 9);
    tela_->Memo1->SetText("primeira linha\r\nsegunda linha");
    Roda(certificados::PerfilGuiaTransitoResquino(), {59101});
    // The memo text carries six leading blanks, the width of "OBS : ", because the label is
    // printed at the same column 6 and needs that space.
    EXPECT_EQ(Onde("      primeira"), (std::vector<std::string>{"2:13:6:      primeira linha"}));
    EXPECT_EQ(Onde("      segunda"), (std::vector<std::string>{"2:14:6:      segunda linha"}));
    EXPECT_EQ(tela_->PesoCalculado, 0);
    EXPECT_EQ(tela_->QuantidadeCalculada, 0);
    EXPECT_EQ(tela_->TotalPeso, 0);
}

// Totals are per page, not running sums. Twelve items fill page 1 and the two memo lines go to
// page 2, whose block on row 24 must show formatted zeros while that of page 1 must not.
TEST_F(GuiasRodapeTela, PemburoTotaisPorPaginaNasDuasConfiguracoes) {
    for (bool metodoC : {false, true}) {
        SCOPED_TRACE(metodoC);
        SetUp();
        MetodoC(metodoC);
        Itens(59101, 12);
        tela_->Memo1->SetText("um\r\ndois");
        Roda(certificados::PerfilGuiaTransitoVinquesaPemburo(), {59101});
        EXPECT_EQ(Em(2, 11, 6), "      um");
        EXPECT_EQ(Em(2, 12, 6), "      dois");
        EXPECT_EQ(Em(2, 24, 68), certificados::FormataPeso(0, 15));
        EXPECT_EQ(Em(2, 24, 91), certificados::FormataQuantidade(0, 9));
        EXPECT_NE(Em(1, 24, 68), certificados::FormataPeso(0, 15));
        Fecha();
    }
    // 13 items: the first block holds the first twelve only
    SetUp();
    Itens(59101, 12);
    // Guards the sum below: it stands for the first twelve items only if Itens really left twelve
    // rows for the order.
    const int64_t doze = Conta("SELECT COUNT(*) FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 59101");
    Prepara({59101}, &certificados::PerfilGuiaTransitoVinquesaPemburo());
    // The expected weight is summed from the query of the twelve item load, without printing. The
    // order is then loaded again with 13 items, and the block of page 1 must still show this sum,
    // which needs both loads to begin with the same twelve items.
    double peso = 0;
    for (tela_->Q_Relatorio->First(); !tela_->Q_Relatorio->Eof(); tela_->Q_Relatorio->Next())
        peso += tela_->Q_Relatorio->FieldByName("PESO").AsFloat();
    tela_->RDprint1->Fechar();
    TearDown();
    SetUp();
    Itens(59101, 13);
    Roda(certificados::PerfilGuiaTransitoVinquesaPemburo(), {59101});
    EXPECT_EQ(doze, 12);
    EXPECT_EQ(Em(1, 24, 68), certificados::FormataPeso(peso, 15));
    // The tests read "-" from Em as nothing printed at that position, and "" as an empty text
    // printed there. Here it shows that the 13th item is on the first item row of page 2.
    EXPECT_NE(Em(2, 11, 2), "-");
}

// The setting changes both the content and the columns. With it on, the S.I.F. list starts at
// column 28 and the number of copies is at 55; with it off, the list is at 47 and the copies at
// 59. Each number with its blank or comma takes five characters, hence 33 then 38, and 47 then 52.
TEST_F(GuiasRodapeTela, PemburoListaDeSifVisObservacaoPelaConfiguracao) {
    const std::string cem(100, 'x');
    struct Caso {
        bool metodoC;
        int vias;
        // The number is a packed position: 55 and 59 are columns of row 31, from 320 up it is the
        // row times ten and the column is 10, and the rest are columns of row 28. So 320 is row 32
        // and 330 is row 33. The hundred x's split there as 82 and 18.
        std::vector<std::pair<int, std::string>> esperado;  // column of row 28 or 31..33 -> text
    } casos[] = {
        {true, 3, {{28, "S.I.F."}, {33, " 2590"}, {38, " 3581"}, {22, ""}, {55, "03"}, {59, "-"}, {320, std::string(82, 'x')},
                   {330, std::string(18, 'x')}}},
        {false, 3, {{28, "-"}, {47, ",2590"}, {52, ",3581"}, {55, "-"}, {59, "03"}, {320, "-"}}},
        {false, 0, {{59, ""}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.metodoC) + " " + std::to_string(c.vias));
        SetUp();
        MetodoC(c.metodoC);
        // No WHERE clause, so whichever of the three orders the guide takes the note from, the
        // text is the same.
        conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = '" + cem + "'");
        tela_->edVias->SetText(std::to_string(c.vias));
        Roda(certificados::PerfilGuiaTransitoVinquesaPemburo(), {5901, 5902, 5903});
        for (const auto& [coluna, texto] : c.esperado) {
            // The branch for 320 and up must stay first, as those values are not columns and would
            // otherwise be looked up on row 28.
            if (coluna >= 320) EXPECT_EQ(Em(1, coluna / 10, 10), texto);
            else if (coluna == 55 || coluna == 59) EXPECT_EQ(Em(1, 31, coluna), texto) << coluna;
            else EXPECT_EQ(Em(1, 28, coluna), texto) << coluna;
        }
        if (!c.metodoC) {
            EXPECT_NE(Em(1, 28, 22), "");
        }
        Fecha();
    }
}

// The order's note joins the last memo line instead of taking a row of its own. Three items fill
// rows 15 to 17, the separator takes 18 and the memo starts on 19. The third entry is six blanks
// plus "linha tres Car", which makes the 20 characters where the listing is cut.
TEST_F(GuiasRodapeTela, WelbrunJuntaAObservacaoDoPedidoNumaCopia) {
    conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = ' Carga inspecionada. ' WHERE SEQUENCIAL_PEDIDO = 59101");
    Itens(59101, 3);
    const std::string memo = "linha um\r\nlinha dois\r\nlinha tres";
    tela_->Memo1->SetText(memo);
    Roda(certificados::PerfilGuiaTransitoWelbrun(), {59101});
    EXPECT_EQ(Onde("      linha"), (std::vector<std::string>{"1:19:6:      linha um", "1:20:6:      linha dois",
                                                        "1:21:6:      linha tres Car~"}));
    EXPECT_EQ(Onde("OBS : "), (std::vector<std::string>{"1:19:6:OBS : "}));
    // The joining must not reach the memo on the screen, or a second printing would add the note
    // again.
    EXPECT_EQ(tela_->Memo1->Text(), memo);
}

// A memo line of 100 characters prints as the memo shows it, 72 and 28 on
// two rows at the same column: nothing typed is cut.
TEST_F(GuiasRodapeTela, LinhaDeCemCaracteresSaiEm72E28) {
    std::string linha = "Lacres:";
    // Starts from 7 characters and adds 8 a turn, so the twelfth turn reaches 103 and resize cuts
    // it to 100. The text has no blanks, so it can only break by width, and the running numbers
    // make each half findable on its own.
    for (int n = 1; linha.size() < 100; ++n) linha += "SIF" + std::to_string(4400 + n) + "/";
    linha.resize(100);
    const std::string primeira = linha.substr(0, 72), segunda = linha.substr(72);
    struct Caso {
        const char* nome;
        const TPerfilCertificado* perfil;
    } casos[] = {
        {"Vinquesa", &certificados::PerfilGuiaTransitoVinquesa()},
        {"Resquino", &certificados::PerfilGuiaTransitoResquino()},
        {"Welbrun", &certificados::PerfilGuiaTransitoWelbrun()},
        {"Pemburo", &certificados::PerfilGuiaTransitoVinquesaPemburo()},
    };
    // The call that printed a text holding `parte`, with its text trimmed.
    const auto onde = [&](const std::string& parte) {
        std::vector<print::TRDprintChamada> r;
        // Taken by value, because the text is trimmed below and the log must keep what was
        // printed.
        for (auto c : Log().Chamadas())
            if (c.Operacao != "Novapagina" && c.Texto.find(parte) != std::string::npos) {
                // Drops the blanks that a guide puts before the memo text, so that the four
                // layouts can be compared with the same two halves.
                c.Texto = rtl::Trim(c.Texto);
                r.push_back(c);
            }
        return r;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, 5);
        tela_->Memo1->SetText(linha);
        Roda(*c.perfil, {59101});
        const auto a = onde(primeira.substr(0, 20)), b = onde(segunda);
        // ASSERT is needed here, as the lines below index the first element and an empty result
        // would be read out of bounds.
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a[0].Texto, primeira);
        EXPECT_EQ(b[0].Texto, segunda);
        EXPECT_EQ(b[0].Pagina, a[0].Pagina);
        EXPECT_EQ(b[0].Linha, a[0].Linha + 1);
        EXPECT_EQ(b[0].Coluna, a[0].Coluna);
        EXPECT_EQ(tela_->Memo1->Text(), linha);
        Fecha();
    }
}

// The typed name has blanks at both ends, and the stored one must come without them.
TEST_F(GuiasRodapeTela, ConsignatarioDigitadoEhOGuardado) {
    tela_->edit_consignatario->SetText("  CLIENTE DIGITADO  ");
    Itens(59101, 2);
    Roda(certificados::PerfilGuiaTransitoResquino(), {59101});
    EXPECT_EQ(tela_->PrimeiroConsignatario, "CLIENTE DIGITADO");
}

TEST_F(GuiasRodapeTela, DataDeFaturamentoDaEmpresa) {
    // The date set for company 2, the 15th, differs from the fixture's today, the 18th, so a
    // fallback cannot pass for the set date.
    EXPECT_EQ(certificados::DataFaturamento(2), rtl::EncodeDate(2026, 12, 15));
    // none set, or no parameters at all: today
    EXPECT_EQ(certificados::DataFaturamento(6), rtl::EncodeDate(2026, 12, 18));
    EXPECT_EQ(certificados::DataFaturamento(999), rtl::EncodeDate(2026, 12, 18));
    // A company without parameters still counts as answered: the query ran and found nothing,
    // which is different from a query that failed.
    EXPECT_TRUE(certificados::DataFaturamentoResponde(999));
    // a failing query is not taken for "none set"
    conn_->Execute("DROP TABLE KORVA_VEN.PARAMETROS");
    // Company 2 was answered a few lines above, so the throw also shows that the earlier answer is
    // not kept and reused.
    EXPECT_ANY_THROW(certificados::DataFaturamento(2));
}

// ---- Dremalto: RDprint2, the place through RDprint1, the invoice date

class Dremalto : public GuiasRodapeTela {
protected:
    // Hides the Roda of the base class, since this guide has its own entry point instead of
    // ImprimePaginas. That function takes the address of a screen pointer, hence the local
    // variable: the result of get() is a temporary and has no address to pass.
    void Roda(const std::vector<int64_t>& pedidos) {
        Prepara(pedidos, &certificados::PerfilGuiaTransitoDremalto());
        hostscreens::TF_CertificadoInspecao* variavel = tela_.get();
        ImprimeGuiaTransitoDremalto(&variavel);
        for (const auto& c : tela_->RDprint1->Chamadas()) EXPECT_EQ(c.Resultado, "") << c.Texto;
    }
};

// Items take rows 14 to 23, ten a page. Nine items end on 22 and put the separator on 23, the last
// row, so the memo opens page 2 on row 14. The 11th item takes that row itself and the separator
// follows on 15.
TEST_F(Dremalto, PaginasSeparadorEObservacoes) {
    struct Caso {
        const char* nome;
        int itens;
        const char* memo;
        std::vector<std::string> esperado;  // "page:row:column:text" of asterisks, "OBS:" and memo lines
    } casos[] = {
        {"10 itens", 10, "", {}},
        {"11 itens", 11, "", {"2:15:6:********************~"}},
        {"9 itens, duas linhas", 9, "um\r\ndois",
         {"1:23:6:********************~", "2:14:6:OBS:", "2:14:12: um", "2:15:12: dois"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, c.itens);
        tela_->Memo1->SetText(c.memo);
        Roda({59101});
        // The blank in " um" and " dois" is part of what is printed before each memo line. The
        // lists are joined in a fixed order, asterisks, label, then lines, which the expected list
        // must follow.
        std::vector<std::string> r = Onde("*****"), obs = Onde("OBS:"), um = Onde(" um"), dois = Onde(" dois");
        r.insert(r.end(), obs.begin(), obs.end());
        r.insert(r.end(), um.begin(), um.end());
        r.insert(r.end(), dois.begin(), dois.end());
        EXPECT_EQ(r, c.esperado);
        // True only for ten items, the one case that fits on a single page.
        EXPECT_EQ(tela_->RDprint1->QuantidadePaginas(), c.itens > 9 && c.itens < 11 ? 1 : 2);
        if (c.itens == 11) {
            EXPECT_NE(Em(2, 14, 6), "-");
            // Page 2 holds just the 11th item, so its total equals that item's quantity. This
            // relies on the query standing on the last row once printing is over.
            EXPECT_EQ(Em(2, 24, 90), certificados::FormataQuantidade(tela_->Q_Relatorio->FieldByName("QUANTIDADE").AsFloat(), 9));
        }
        EXPECT_EQ(tela_->Memo1->Text(), c.memo);
        Fecha();
    }
}

TEST_F(Dremalto, NoveItensEDuasLinhasConfereComOsArquivos) {
    Itens(59101, 9);
    tela_->Memo1->SetText("Produtos mantidos sob refrigeração.\r\nTransporte em veículo isotérmico lacrado.");
    tela_->edVias->SetText("2");
    Roda({59101});
    ComparaComArquivo("guia_dremalto_9.chamadas", Chamadas());
    ComparaComArquivo("guia_dremalto_9.txt", Junta(Paginas()));
}

// The typed brand replaces the default text only in the case where the box is checked and the
// field is filled; a checked box with an empty field still prints the default.
TEST_F(Dremalto, BlocoMarcaLugarEData) {
    struct Caso {
        bool dividido;
        const char* marca;
        const char* esperado;
    } casos[] = {{false, "", "DREMALTO - S.I.F.: 1896"}, {true, "", "DREMALTO - S.I.F.: 1896"},
                 {true, "MARCA DIGITADA", "MARCA DIGITADA"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca);
        SetUp();
        Itens(59101, 3);
        tela_->CheckBox2->SetChecked(c.dividido);
        tela_->edtMarca->SetText(c.marca);
        // A day different from the invoice's, so that the "16" expected below cannot come from
        // this field. The year is the same in both and tells nothing apart.
        tela_->edit_data_emissao->SetDate(rtl::EncodeDate(2026, 12, 1));
        Roda({59101});
        EXPECT_EQ(Em(1, 28, 25), c.esperado);
        // the first row's invoice date, not the typed one
        EXPECT_EQ(Em(1, 35, 88), "16");
        EXPECT_EQ(Em(1, 35, 126), "26");
        bool lugar = false;
        // The log names the component behind each call, so this finds the call at row 35, column
        // 33 and requires that it went through RDprint1.
        for (const auto& ch : tela_->RDprint1->Chamadas())
            if (ch.Linha == 35 && ch.Coluna == 33) lugar = ch.Componente == "RDprint1";
        EXPECT_TRUE(lugar);
        Fecha();
    }
}

// The table is dropped after Prepara, so the failure arises inside the guide. It must come before
// the first print call and leave the memo as typed.
TEST_F(Dremalto, DataQueFalhaParaAntesDeImprimir) {
    tela_->Memo1->SetText("um");
    Prepara({59101}, &certificados::PerfilGuiaTransitoDremalto());
    conn_->Execute("DROP TABLE KORVA_VEN.PARAMETROS");
    hostscreens::TF_CertificadoInspecao* variavel = tela_.get();
    EXPECT_ANY_THROW(ImprimeGuiaTransitoDremalto(&variavel));
    EXPECT_TRUE(tela_->RDprint1->Chamadas().empty());
    EXPECT_EQ(tela_->Memo1->Text(), "um");
    tela_->RDprint1->Fechar();
}

// ---- Antrevo guides: RDprint2, justified memo lines, the invoice date

class AntrevoGuia : public GuiasRodapeTela {
protected:
    // One function prints both Antrevo guides, told apart by the profile. Roda is not virtual, so
    // it is the test's own fixture class that selects this version.
    void Roda(const TPerfilCertificado& perfil, const std::vector<int64_t>& pedidos) {
        Prepara(pedidos, &perfil);
        certificados::ImprimeGuiaAntrevo(perfil, *tela_);
        for (const auto& c : tela_->RDprint1->Chamadas()) EXPECT_EQ(c.Resultado, "") << c.Texto;
    }
};

TEST_F(AntrevoGuia, PaginasTotaisEObservacoes) {
    struct Caso {
        const char* nome;
        bool para;
        int itens;
        const char* memo;
        int paginas;
        std::vector<std::string> obs;  // "OBS:" labels
        std::vector<std::string> asteriscos;
    } casos[] = {
        {"10 itens", false, 10, "", 1, {}, {}},
        {"11 itens", false, 11, "", 2, {}, {"2:16:6:********************~"}},
        {"8 itens e tres linhas", false, 8, "um\r\ndois\r\ntres", 2, {"1:24:6:OBS:", "2:15:6:OBS:"},
         {"1:23:6:********************~"}},
        {"Para 15 itens", true, 15, "", 2, {}, {"2:16:4:********************~"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, c.itens);
        tela_->Memo1->SetText(c.memo);
        Roda(c.para ? certificados::PerfilGuiaTransitoAntrevoPara() : certificados::PerfilGuiaTransitoAntrevo(),
             {59101});
        EXPECT_EQ(tela_->RDprint1->QuantidadePaginas(), c.paginas);
        EXPECT_EQ(Onde("OBS:"), c.obs);
        EXPECT_EQ(Onde("*****"), c.asteriscos);
        // every page's block carries that page's totals: the last page's are its own
        const int linha = c.para ? 30 : 25, coluna = c.para ? 66 : 70;
        EXPECT_NE(Em(1, linha, coluna), "-");
        // Holds for 11 and 15 items only, where page 2 has a single item and its weight is the
        // page total. In the case with three memo lines page 2 has no item to compare with.
        if (c.paginas == 2 && c.itens > (c.para ? 14 : 10)) {
            EXPECT_EQ(Em(2, linha, coluna), certificados::FormataPeso(tela_->Q_Relatorio->FieldByName("PESO").AsFloat(), 15));
        }
        EXPECT_EQ(tela_->Memo1->Text(), c.memo);
        Fecha();
    }
}

TEST_F(AntrevoGuia, ConfereComOsArquivos) {
    struct Caso {
        const char* nome;
        bool para;
        int itens;
    } casos[] = {
        {"guia_antrevo_8", false, 8},
        // a page break among the memo lines
        {"guia_antrevo_para_12", true, 12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, c.itens);
        tela_->Memo1->SetText("Produtos mantidos sob refrigeração.\r\nTransporte em veículo isotérmico lacrado.\r\n"
                              "Temperatura conferida na expedição.");
        tela_->edSerie->SetText("1");
        tela_->edGrau1->SetText("-18");
        tela_->edGrau2->SetText("°C");
        Roda(c.para ? certificados::PerfilGuiaTransitoAntrevoPara() : certificados::PerfilGuiaTransitoAntrevo(), {59101});
        ComparaComArquivo(std::string(c.nome) + ".chamadas", Chamadas());
        ComparaComArquivo(std::string(c.nome) + ".txt", Junta(Paginas()));
        Fecha();
    }
}

TEST_F(AntrevoGuia, ParaQuebraNasLinhasDoMemoMoveNotasESerie) {
    // 12 items, the asterisks on 27, the first line on 28: the second starts page 2
    Itens(59101, 12);
    tela_->Memo1->SetText("um\r\ndois");
    tela_->edSerie->SetText("7");
    Roda(certificados::PerfilGuiaTransitoAntrevoPara(), {59101});
    // Read while the screen still exists, as Fecha tears it down further on and the cases need the
    // value.
    const std::string notas = tela_->Q_Relatorio->FieldByName("NOTAS").AsString();
    struct Caso {
        int pagina, coluna;
        std::string esperado;
    } casos[] = {
        {1, 27, notas}, {1, 50, "7"}, {1, 23, "-"}, {1, 53, "-"},  // the block of the break among the lines
        {2, 23, notas}, {2, 53, "7"}, {2, 27, "-"}, {2, 50, "-"},  // the closing block
    };
    // Each value is checked at the column where it belongs and at the one it must have left, so a
    // text printed in both places fails too.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.pagina) + ":" + std::to_string(c.coluna));
        EXPECT_EQ(Em(c.pagina, 30, c.coluna), c.esperado);
    }
    EXPECT_EQ(Onde("OBS:"), (std::vector<std::string>{"1:28:4:OBS:", "2:15:4:OBS:"}));
    // a break among the items keeps the block as it is
    Fecha();
    // A fresh screen with no memo: fourteen items fill rows 15 to 28 and the 15th causes the
    // break, so page 1 has its notes at column 23 and nothing at 27.
    SetUp();
    Itens(59101, 15);
    Roda(certificados::PerfilGuiaTransitoAntrevoPara(), {59101});
    EXPECT_NE(Em(1, 30, 23), "-");
    EXPECT_EQ(Em(1, 30, 27), "-");
}

// With an empty memo the order's note is the whole observation, label included. It prints on row
// 19, after three items and the separator, with one blank before the text justified to 72, and the
// memo stays empty.
TEST_F(AntrevoGuia, ObservacaoDoPedidoComMemoVazioEDataDaNota) {
    conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'Carga inspecionada' WHERE SEQUENCIAL_PEDIDO = 59101");
    Itens(59101, 3);
    tela_->edit_consignatario->SetText("CONSIGNATARIO DIGITADO");
    Roda(certificados::PerfilGuiaTransitoAntrevo(), {59101});
    EXPECT_EQ(Onde("OBS:"), (std::vector<std::string>{"1:19:6:OBS:"}));
    EXPECT_EQ(Em(1, 19, 12), " " + JustificaTexto("Carga inspecionada", 72));
    EXPECT_EQ(tela_->Memo1->Text(), "");
    EXPECT_EQ(Em(1, 28, 90), "CONSIGNATARIO DIGITADO");
    // no date typed: the first row's invoice date
    EXPECT_EQ(Em(1, 35, 91), "16");
    EXPECT_EQ(Em(1, 35, 132), "26");
}

// ---- Yostrela: RDprint2 at eight lines an inch, volumes and packing, the billing date

class Yostrela : public GuiasRodapeTela {
protected:
    // The job opened on RDprint2 with the page the profile declares, as the host does.
    void Roda(const std::vector<int64_t>& pedidos) {
        const TPerfilCertificado& perfil = certificados::PerfilGuiaTransitoYostrela();
        hostscreens::PreparaCertificado(*tela_, pedidos, perfil.Desenho);
        // The page settings go in before Abrir, so the job opens with them already in place.
        certificados::PreparaPagina(perfil, *tela_);
        tela_->RDprint2->Abrir();
        hostscreens::TF_CertificadoInspecao* variavel = tela_.get();
        ImprimeGuiaTransitoYostrela(&variavel);
        for (const auto& c : tela_->RDprint2->Chamadas()) EXPECT_EQ(c.Resultado, "") << c.Texto;
    }
    // Sends the inherited helpers that read through Log to RDprint2, the component this job is
    // opened on.
    const print::TRDprint& Log() const override { return *tela_->RDprint2; }
    // Hides the base version, which would close RDprint1 while the job opened by Roda is on
    // RDprint2.
    void Fecha() {
        tela_->RDprint2->Fechar();
        TearDown();
    }
};

TEST_F(Yostrela, VinteItensConfereComOsArquivos) {
    Itens(59101, 20);
    Roda({59101});
    ComparaComArquivo("guia_yostrela_20.chamadas", TextoChamadas(*tela_->RDprint2));
    ComparaComArquivo("guia_yostrela_20.txt", Junta(tela_->RDprint2->TextoPaginas()));
    tela_->RDprint2->Fechar();
}

TEST_F(Yostrela, PaginasSeparadorEObservacoes) {
    struct Caso {
        const char* nome;
        int itens;
        const char* memo;
        std::vector<std::string> esperado;  // asterisks, then "OBS:" labels
    } casos[] = {
        {"19 itens", 19, "", {}},
        {"20 itens", 20, "", {"2:20:2:********************~"}},
        {"17 itens, tres linhas", 17, "um\r\ndois\r\ntres",
         {"1:36:2:********************~", "1:37:4:OBS:", "2:19:4:OBS:"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Itens(59101, c.itens);
        tela_->Memo1->SetText(c.memo);
        Roda({59101});
        std::vector<std::string> r = Onde("*****"), obs = Onde("OBS:");
        r.insert(r.end(), obs.begin(), obs.end());
        EXPECT_EQ(r, c.esperado);
        EXPECT_EQ(tela_->RDprint2->QuantidadePaginas(), c.itens == 19 ? 1 : 2);
        if (c.itens == 17) {
            EXPECT_EQ(Em(2, 19, 8), " " + JustificaTexto("dois", 74));
            EXPECT_EQ(Em(2, 20, 8), " " + JustificaTexto("tres", 74));
        }
        Fecha();
    }
}

// Zero copies print as "00" here, whereas the Pemburo guide prints an empty text for them. A null
// seal number leaves its position without any text.
TEST_F(Yostrela, ViasLacreDataEFlagsDepoisDaImpressao) {
    conn_->Execute("UPDATE KORVA_VEN.ROMANEIO SET NUMERO_LACRE = NULL");
    Itens(59102, 3);
    tela_->edVias->SetText("0");
    // Both flags start as true so that finding them false afterwards proves that the printing
    // cleared them.
    tela_->DiversosVerificado = true;
    tela_->ImprimeDiversos = true;
    Roda({59102});
    EXPECT_EQ(Em(1, 51, 71), "00");
    EXPECT_EQ(Em(1, 50, 84), "-");
    // company 2 bills on the 15th
    EXPECT_EQ(Em(1, 54, 97), "15");
    EXPECT_FALSE(tela_->DiversosVerificado);
    EXPECT_FALSE(tela_->ImprimeDiversos);
    EXPECT_EQ(tela_->RDprint2->FonteTamanhoPadrao, print::S17cpp);
    EXPECT_EQ(tela_->RDprint2->TamanhoQteLPP, print::Oito);
    // At eight lines an inch, 68 lines make a page of 8.5 inches, so this value and the one above
    // must change together.
    EXPECT_EQ(tela_->RDprint2->TamanhoQteLinhas, 68);
    Fecha();
}

}  // namespace
