// The large-form certificates and guides on the demo loads: order 59101
// (company 6, 20 edible lines), 59103 (same load, 10 edible lines to another
// client) and 59102 (company 2, 20 inedible lines). Pages are summed up per
// page as item, filler and observation row ranges and the lower block's
// first row; five runs are kept whole as golden call logs and text pages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "certificates/frame/CarimboLote.h"
#include "certificates/frame/FormularioGrande.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "certificates/plants/U_ImpressaoCertificadoSanitarioVastrupeWelbrun.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Belfrido.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Corvedo.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe_Dobrenta.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Vastrupe_Selvorim.h"
#include "guides/U_ImpressaoGuiaTransitoVastrupeWelbrun.h"
#include "guides/U_Impressao_Guia_Transito_Fenwaro.h"
#include "guides/U_Impressao_Guia_Transito_Vastrupe.h"
#include "guides/U_Impressao_Guia_Transito_Vastrupe_Dobrenta.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using namespace certificados;

// A text of n characters that shows where each band starts.
std::string Texto(int n) {
    // The alphabet repeats every 26 characters, which does not divide the 120 or 131 of a row. The
    // second row therefore starts with another letter than the first: "q" after 120 characters
    // (120 % 26 = 16), "b" after 131.
    std::string t;
    for (int i = 0; i < n; ++i) t += static_cast<char>('a' + i % 26);
    return t;
}

// Inside this namespace it hides the Junta declared with the fixture. Pages count from 1 and
// nothing is added after a page's text, so a change to the heading changes what is compared with
// the .txt golden files.
std::string Junta(const std::vector<std::string>& paginas) {
    std::string texto;
    for (size_t i = 0; i < paginas.size(); ++i)
        texto += "---- página " + std::to_string(i + 1) + "\n" + paginas[i];
    return texto;
}

// Prints one large-form profile on the prepared screen and sums up the job for comparison.
// GoogleTest sets up the first case and Proximo the following ones, so edits, item counts and
// switches have to be set again in each round, before Roda.
class FormularioGrandeTest : public CertificadoFixture {
protected:
    // Sets the switch of one company, so the number passed must be the company of the order being
    // printed: 6 for 59101, 2 for 59102. It has to be called before Roda.
    void ImprimeDados(int64_t empresa, int valor) {
        conn_->Execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = " +
                       std::to_string(valor) + " WHERE CODIGO_EMPRESA = " + std::to_string(empresa));
    }
    // Prepara opens the job with the profile's page. Tests that must act between preparation and
    // printing make the two calls themselves.
    void Roda(const TPerfilFormularioGrande& perfil, const std::vector<int64_t>& pedidos) {
        Prepara(pedidos, &perfil);
        ImprimeFormularioGrande(perfil, *tela_);
    }
    // One line a page: "I" item, "X" filler and "O" observation row ranges
    // of the item area (rows F to F+N-1), then "B" and the lower block's first row.
    std::vector<std::string> Mapa(const TLayoutGrande& l) const {
        std::map<int, std::map<int, char>> tipo;  // page -> row -> kind
        std::map<int, int> bloco;
        for (const auto& c : tela_->RDprint1->Chamadas()) {
            // Texts printed empty are left out, otherwise a blank field would count as the start
            // of the lower block or as an observation row.
            if (c.Operacao == "Novapagina" || c.Texto.empty()) continue;
            if (c.Linha >= l.PrimeiraLinha + l.Linhas) {
                // Calls need not come in row order, so the smallest row seen on the page is kept.
                if (!bloco.count(c.Pagina) || c.Linha < bloco[c.Pagina]) bloco[c.Pagina] = c.Linha;
                continue;
            }
            // The entry starts at 0 and stays so when a row has texts in neither of the two
            // columns; such rows are not shown in the map.
            char& t = tipo[c.Pagina][c.Linha];
            // The weight column decides for an item whichever of the two columns is printed first:
            // it overwrites an earlier mark, and an "I" already set is not touched by the
            // description.
            if (c.Coluna == l.ColunaPeso)
                t = 'I';
            else if (c.Coluna == l.ColunaDescricao && t != 'I')
                t = c.Texto.find_first_not_of('x') == std::string::npos ? 'X' : 'O';
        }
        std::vector<std::string> r;
        for (int p = 1; p <= tela_->RDprint1->QuantidadePaginas(); ++p) {
            std::string s = std::to_string(p) + ":";
            char atual = 0;
            int inicio = 0, fim = 0;
            // Writes out the run collected so far: "I16-31" for several rows, "I18" for a single
            // one, nothing when no kind is set.
            auto fecha = [&] {
                if (atual)
                    s += std::string(" ") + atual + std::to_string(inicio) +
                         (fim > inicio ? "-" + std::to_string(fim) : "");
            };
            for (const auto& [linha, t] : tipo[p]) {
                // The map yields the rows in ascending order. A run goes on while the kind is the
                // same and no row is skipped, so a gap between two item rows shows as two ranges.
                if (t == atual && linha == fim + 1) {
                    fim = linha;
                    continue;
                }
                fecha();
                atual = t;
                inicio = fim = linha;
            }
            // The last run has no following row to end it.
            fecha();
            // A page without a lower block would show as "B0", because the lookup creates a zero.
            s += " B" + std::to_string(bloco[p]);
            r.push_back(s);
        }
        return r;
    }
    void SemRecusas() const {
        for (const auto& c : tela_->RDprint1->Chamadas())
            EXPECT_EQ(c.Resultado, "") << c.Linha << ":" << c.Coluna << " " << c.Texto;
    }
    // Reads the log of the job still open, so it belongs before Proximo. Refusals are reported
    // first, with their position, ahead of a difference in the files.
    void Confere(const std::string& nome) {
        SemRecusas();
        ComparaComArquivo(nome + ".chamadas", Chamadas());
        ComparaComArquivo(nome + ".txt", Junta(Paginas()));
    }
    // 777 is the number the tests type in edCertificado; lots stamped with document type "G" are
    // not counted.
    int64_t Carimbados() {
        return Conta(
            "SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 777 AND TIPO_DOCUMENTO = "
            "'C'");
    }
    // Closes the job before its screen is torn down and leaves a fresh fixture, also after the
    // last case, where GoogleTest's own TearDown takes it away.
    void Proximo() {
        tela_->RDprint1->Fechar();
        TearDown();
        SetUp();
    }
};

// The sizes lie on both sides of a full row and of eight full rows: 120 and 960 = 8 * 120 on
// Selvorim, 131 and 1048 = 8 * 131 on Fenwaro. One character more changes the result at these
// limits.
TEST_F(FormularioGrandeTest, FaixasDaObservacaoPeloTamanho) {
    struct Caso {
        const TPerfilFormularioGrande* perfil;
        std::vector<int> tamanhos, b, E;
    } casos[] = {
        {&PerfilCertificadoSanitarioVastrupeSelvorim(),
         {0, 1, 120, 121, 960, 961},
         {0, 1, 1, 2, 8, 0},
         {35, 34, 34, 33, 27, 20}},
        // one character reserves no row on these forms
        {&PerfilCertificadoSanitarioVastrupe(), {0, 1, 2, 120, 121}, {0, 0, 1, 1, 2}, {33, 16, 32, 32, 31}},
        {&PerfilGuiaTransitoFenwaro(), {1, 131, 132, 1048, 1049}, {1, 1, 2, 8, 0}, {29, 29, 28, 22, 17}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.perfil->Export);
        // The three lists are read side by side by index, so b and E need as many numbers as
        // tamanhos.
        for (size_t i = 0; i < c.tamanhos.size(); ++i) {
            const TFaixas f = FaixasObservacao(*c.perfil, c.perfil->LayoutComestivel, c.tamanhos[i]);
            EXPECT_EQ(f.b, c.b[i]) << c.tamanhos[i];
            EXPECT_EQ(f.E, c.E[i]) << c.tamanhos[i];
        }
    }
}

// 130 characters need two rows, 120 and 10, at the foot of the item area. That leaves rows 16 to
// 31 for 16 items; the other four go to page 2, filler closes the gap and the observation is
// printed again.
TEST_F(FormularioGrandeTest, VastrupeComestivelVinteItensConfereComOsArquivos) {
    tela_->Memo1->SetText(Texto(130));
    tela_->edCertificado->SetText("777");
    tela_->edVias->SetText("3");
    tela_->RaruzoDateTimeEdit3->SetText("21:15");
    tela_->edGrau1->SetText("-18");
    Roda(PerfilCertificadoSanitarioVastrupe(), {59101});
    Confere("vastrupe_comestivel_20");
    EXPECT_EQ(Mapa(PerfilCertificadoSanitarioVastrupe().LayoutComestivel),
              (std::vector<std::string>{"1: I16-31 O32-33 B35", "2: I16-19 X20-31 O32-33 B35"}));
    // One lot stamped for each of the 20 lines.
    EXPECT_EQ(Carimbados(), 20);
    EXPECT_EQ(tela_->Memo1->Text(), Texto(130));
}

// Five items are followed by filler down to the observation; sixteen fill the page exactly, with
// no filler and no second page.
TEST_F(FormularioGrandeTest, VastrupePaginasPelaQuantidadeDeItens) {
    struct Caso {
        int itens;
        std::vector<std::string> esperado;
    } casos[] = {
        {5, {"1: I16-20 X21-31 O32-33 B35"}},
        {16, {"1: I16-31 O32-33 B35"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens);
        Itens(59101, c.itens);
        tela_->Memo1->SetText(Texto(130));
        Roda(PerfilCertificadoSanitarioVastrupe(), {59101});
        EXPECT_EQ(Mapa(PerfilCertificadoSanitarioVastrupe().LayoutComestivel), c.esperado);
        Proximo();
    }
}

TEST_F(FormularioGrandeTest, VastrupeTemperaturaViasEDiversos) {
    Itens(59101, 3);
    tela_->edGrau1->SetText("0");
    tela_->edVias->SetText("0");
    tela_->ImprimeDiversos = true;
    tela_->DiversosVerificado = true;
    Prepara({59101}, &PerfilCertificadoSanitarioVastrupe());
    // Set again after Prepara, directly ahead of the print, so the values hold whatever the
    // preparation does to them.
    tela_->ImprimeDiversos = true;
    tela_->DiversosVerificado = true;
    ImprimeFormularioGrande(PerfilCertificadoSanitarioVastrupe(), *tela_);
    // The expected text is empty, not "-": a zero in the edit still leads to a print call at the
    // position, with nothing in it.
    EXPECT_EQ(Em(1, 35, 122), "");
    EXPECT_EQ(Em(1, 47, 99), "");
    EXPECT_EQ(Em(1, 43, 106), "DIVERSOS");
    EXPECT_EQ(Em(1, 39, 106), "DIVERSOS");
}

// Two orders give 20 + 10 items. Page 1 takes 14 above the observation and page 2 the other 16,
// which fill its whole item area. The closing observation finds no room there and gets a third
// page of filler.
TEST_F(FormularioGrandeTest, SelvorimTrintaItensConfereComOsArquivos) {
    tela_->Memo1->SetText(Texto(130));
    tela_->edCertificado->SetText("777");
    Roda(PerfilCertificadoSanitarioVastrupeSelvorim(), {59101, 59103});
    Confere("selvorim_30");
    EXPECT_EQ(Mapa(PerfilCertificadoSanitarioVastrupeSelvorim().LayoutComestivel),
              (std::vector<std::string>{"1: I20-33 O34-35 B38", "2: I20-35 B38", "3: X20-33 O34-35 B38"}));
    // the last page holds no item: its totals are zero
    EXPECT_EQ(Em(3, 38, 77), "          0,000");
    EXPECT_EQ(Em(3, 38, 100), "      0,00");
    EXPECT_EQ(Carimbados(), 30);
}

// Fourteen items fit exactly above the two observation rows. With twenty, the six left over leave
// room for filler and the observation on page 2, so no third page is needed.
TEST_F(FormularioGrandeTest, SelvorimPaginasPelaQuantidadeDeItens) {
    struct Caso {
        int itens;
        std::vector<std::string> esperado;
    } casos[] = {
        {14, {"1: I20-33 O34-35 B38"}},
        {20, {"1: I20-33 O34-35 B38", "2: I20-25 X26-33 O34-35 B38"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens);
        Itens(59101, c.itens);
        tela_->Memo1->SetText(Texto(130));
        Roda(PerfilCertificadoSanitarioVastrupeSelvorim(), {59101});
        EXPECT_EQ(Mapa(PerfilCertificadoSanitarioVastrupeSelvorim().LayoutComestivel), c.esperado);
        Proximo();
    }
}

// Selvorim cuts the consignee at 36 characters, while Welbrun prints all 40.
TEST_F(FormularioGrandeTest, SelvorimEWelbrunLacreConsignatarioERemetente) {
    const std::string quarenta = "CONSIGNATARIO COM QUARENTA CARACTERES XX";
    struct Caso {
        const TPerfilFormularioGrande* perfil;
        int linhaLacre, linhaConsignatario, colunaConsignatario, linhaRemetente, colunaRemetente;
        // In this table "-" for the seal means that an empty text is printed, unlike the "-" of
        // Em, which means that nothing was.
        std::string lacre, consignatario;
    } casos[] = {
        {&PerfilCertificadoSanitarioVastrupeSelvorim(), 48, 42, 112, 40, 110, "XXXXXX",
         quarenta.substr(0, 36)},
        {&PerfilCertificadoSanitarioVastrupeWelbrun(), 45, 39, 106, 37, 106, "-", quarenta},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.perfil->Export);
        Itens(59101, 3);
        tela_->edit_consignatario->SetText(quarenta);
        // Blanks in the sender edit count as empty, so the sender of the data is printed. The
        // consignee edit below treats the same blanks as a typed value.
        tela_->edit_remetente->SetText("   ");
        Roda(*c.perfil, {59101});
        // a seal time of 0: the Selvorim mark, nothing on Welbrun
        EXPECT_EQ(Em(1, c.linhaLacre, 49), c.lacre == "-" ? "" : c.lacre);
        EXPECT_EQ(Em(1, c.linhaConsignatario, c.colunaConsignatario), c.consignatario);
        EXPECT_EQ(Em(1, c.linhaRemetente, c.colunaRemetente), "Frigorifico Vale do Formoso Ltda");
        Proximo();

        // a consignee edit of blanks counts as typed in the lower block
        Itens(59101, 3);
        tela_->edit_consignatario->SetText("   ");
        Roda(*c.perfil, {59101});
        EXPECT_EQ(Em(1, c.linhaConsignatario, c.colunaConsignatario), "   ");
        Proximo();
    }
}

// For company 2 on the inedible layout the typed shipper is ignored and only the ticked split
// replaces the name. For company 6 on the edible layout the typed shipper wins, and an empty edit
// falls back to the name in the data.
TEST_F(FormularioGrandeTest, CorvedoEmbarcadorPorEmpresaELayout) {
    struct Caso {
        const char* nome;
        int64_t pedido;
        std::string editEmbarcador;
        bool dividido;
        int linha, coluna;
        std::string esperado;
    } casos[] = {
        {"inedible, company 2, edit filled", 59102, "DIGITADO", false, 40, 110, "FRIGORIFICO SORBANTO S/A"},
        {"inedible, company 2, split ticked", 59102, "DIGITADO", true, 40, 110, "DO DESDOBRAMENTO"},
        {"edible, company 6, edit filled", 59101, "DIGITADO", false, 41, 110, "DIGITADO"},
        {"edible, company 6, edit empty", 59101, "", false, 41, 110, "Frigorifico Vale do Formoso Ltda"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela_->edit_embarcador->SetText(c.editEmbarcador);
        tela_->CheckBox2->SetChecked(c.dividido);
        // Filled in all cases, so the ones without the tick show that the box decides and not the
        // edit.
        tela_->edtEmbarcador->SetText("DO DESDOBRAMENTO");
        Roda(PerfilCertificadoSanitarioCorvedo(), {c.pedido});
        // All lines of the order are printed here, so the check looks at the closing block, on
        // whatever page it falls.
        EXPECT_EQ(Em(tela_->RDprint1->QuantidadePaginas(), c.linha, c.coluna), c.esperado);
        SemRecusas();
        Proximo();
    }
}

TEST_F(FormularioGrandeTest, CorvedoUmaOuDuasPaginasSemObservacao) {
    // With no observation no row is reserved: rows 18 to 33 hold 16 items and the seventeenth
    // opens a page of its own, filled up below.
    for (int itens : {16, 17}) {
        SCOPED_TRACE(itens);
        Itens(59101, itens);
        Roda(PerfilCertificadoSanitarioCorvedo(), {59101});
        const std::vector<std::string> umaPagina{"1: I18-33 B35"}, duasPaginas{"1: I18-33 B35", "2: I18 X19-33 B35"};
        EXPECT_EQ(Mapa(PerfilCertificadoSanitarioCorvedo().LayoutComestivel), itens == 16 ? umaPagina : duasPaginas);
        Proximo();
    }
}

TEST_F(FormularioGrandeTest, BelfridoNaoComestivelDozeItensConfereComOsArquivos) {
    Itens(59102, 12);
    tela_->Memo1->SetText(Texto(150));
    tela_->edCertificado->SetText("777");
    tela_->edit_remetente->SetText("OUTRO REMETENTE");
    Roda(PerfilCertificadoSanitarioBelfrido(), {59102});
    Confere("belfrido_nao_comestivel_12");
    // 150 characters take two rows, so the inedible area keeps rows 24 to 32 for nine items and
    // the other three go to page 2.
    EXPECT_EQ(Mapa(PerfilCertificadoSanitarioBelfrido().LayoutNaoComestivel),
              (std::vector<std::string>{"1: I24-32 O33-34 B36", "2: I24-26 X27-32 O33-34 B36"}));
    // The name at this position is not the one typed in edit_remetente.
    EXPECT_EQ(Em(1, 39, 106), "FRIGORIFICO BELFRIDO LTDA");
    const print::TRDprint& rd = *tela_->RDprint1;
    // The profile's page settings stay on the component after printing, so they can be read here.
    EXPECT_EQ(rd.TamanhoQteLinhas, 57);
    EXPECT_EQ(rd.TamanhoQteColunas, 155);
    EXPECT_EQ(rd.TamanhoQteLPP, print::Oito);
    EXPECT_EQ(rd.FonteTamanhoPadrao, print::S20cpp);
}

TEST_F(FormularioGrandeTest, BelfridoComestivelDataDosBlocosPeloImprimeDados) {
    // page 1's block (a page break) is dated today without the switch; the
    // closing block carries the certificate's date, the note's 16/12/2026
    ImprimeDados(6, 0);
    Roda(PerfilCertificadoSanitarioBelfrido(), {59101});
    // Without an observation the whole area of 16 rows takes items, so 20 of them give 16 + 4.
    EXPECT_EQ(Mapa(PerfilCertificadoSanitarioBelfrido().LayoutComestivel),
              (std::vector<std::string>{"1: I20-35 B37", "2: I20-23 X24-35 B37"}));
    EXPECT_EQ(Em(1, 53, 101), "18");
    EXPECT_EQ(Em(2, 53, 101), "16");
    Proximo();
    ImprimeDados(6, 1);
    Roda(PerfilCertificadoSanitarioBelfrido(), {59101});
    // With the switch on, the block at the page break takes the note's date as well.
    EXPECT_EQ(Em(1, 53, 101), "16");
    EXPECT_EQ(Em(2, 53, 101), "16");
}

// An order without lines ends in one error box and an EAbort, before any print call and before any
// lot is stamped.
TEST_F(FormularioGrandeTest, SemProdutosNadaSaiNemMudaAPagina) {
    Mensagens mensagens;
    // The box is answered by mensagens for as long as this scope lives, so it must exist before
    // the first print.
    ui::TInteractionScope escopo(mensagens);
    struct Caso {
        const TPerfilFormularioGrande* perfil;
        // The page settings expected after the abort: for Belfrido those Prepara left, for Fenwaro
        // its own 48 rows at eight lines an inch.
        int linhas, colunas;
        print::TLinhasPorPolegada lpp;
        print::TTamanhoFonte fonte;
    } casos[] = {
        {&PerfilCertificadoSanitarioBelfrido(), 44, 136, print::Seis, print::S17cpp},
        // Fenwaro sets its page before the check
        {&PerfilGuiaTransitoFenwaro(), 48, 136, print::Oito, print::S17cpp},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.perfil->Export);
        // The list outlives the cases, so without clearing it the second would find two messages.
        mensagens.vistas.clear();
        Itens(59101, 0);
        // No profile is passed, so a page that differs afterwards was set by the print itself.
        Prepara({59101});  // the screen's design page
        EXPECT_THROW(ImprimeFormularioGrande(*c.perfil, *tela_), rtl::EAbort);
        EXPECT_EQ(mensagens.vistas, std::vector<std::string>{"Error: Não há produtos para imprimir!"});
        const print::TRDprint& rd = *tela_->RDprint1;
        EXPECT_TRUE(rd.Chamadas().empty());
        EXPECT_EQ(rd.TamanhoQteLinhas, c.linhas);
        EXPECT_EQ(rd.TamanhoQteColunas, c.colunas);
        EXPECT_EQ(rd.TamanhoQteLPP, c.lpp);
        EXPECT_EQ(rd.FonteTamanhoPadrao, c.fonte);
        // Looks at all lots, not just those numbered 777: none may carry a document type.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"), 0);
        Proximo();
    }
}

// The limit of two lines touches the invoice of 59101 alone, so 2 + 10 = 12 lots are expected.
// This test leaves RaruzoRadioGroup1 as it is and finds document type "C"; the next one sets index
// 0 and finds "G".
TEST_F(FormularioGrandeTest, GuiaCarimbaCadaParUmaVezAntesDosItens) {
    Itens(59101, 2);
    tela_->edCertificado->SetText("777");
    Roda(PerfilGuiaTransitoVastrupe(), {59101, 59103});
    // both products of the first order and the ten of the second
    EXPECT_EQ(Carimbados(), 12);
    // Counting any document number as well shows that no other lot was stamped.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL"), 12);
}

TEST_F(FormularioGrandeTest, GuiaVastrupeComestivelImprimeDadosConfereComOsArquivos) {
    ImprimeDados(6, 1);
    tela_->Memo1->SetText(Texto(130));
    tela_->edCertificado->SetText("777");
    tela_->RaruzoRadioGroup1->SetItemIndex(0);
    Roda(PerfilGuiaTransitoVastrupe(), {59101});
    Confere("guia_vastrupe_comestivel_20");
    // The two observation rows leave 17 to 32 for items, 16 on page 1 and four on page 2.
    EXPECT_EQ(Mapa(PerfilGuiaTransitoVastrupe().LayoutComestivel),
              (std::vector<std::string>{"1: I17-32 O33-34 B36", "2: I17-20 X21-32 O33-34 B36"}));
    // the year of the closing block moves to 148 under the switch
    EXPECT_EQ(Em(1, 51, 150), "2026");
    EXPECT_EQ(Em(2, 51, 148), "2026");
    EXPECT_EQ(Em(2, 51, 150), "-");
    // Carimbados would give 0 here, because it counts type "C" and this guide stamps "G".
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'G' AND "
                    "NUMERO_DOCUMENTO = 777"),
              20);
}

// The counts probe the item areas without an observation. The inedible Vastrupe area has 17 rows,
// so item 18 opens page 2, while five edible items are filled up to row 34. Dobrenta's twelve
// items end on row 28 with the block directly below.
TEST_F(FormularioGrandeTest, GuiasPaginasEPlacas) {
    struct Caso {
        const char* nome;
        const TPerfilFormularioGrande* perfil;
        int64_t pedido, nota;
        int itens;
        bool comestivel;
        std::vector<std::string> esperado;
    } casos[] = {
        {"Vastrupe edible, 5 items",
         &PerfilGuiaTransitoVastrupe(),
         59101,
         59101,
         5,
         true,
         {"1: I17-21 X22-34 B36"}},
        {"Vastrupe inedible, 17 items",
         &PerfilGuiaTransitoVastrupe(),
         59102,
         59102,
         17,
         false,
         {"1: I17-33 B35"}},
        {"Vastrupe inedible, 18 items",
         &PerfilGuiaTransitoVastrupe(),
         59102,
         59102,
         18,
         false,
         {"1: I17-33 B35", "2: I17 X18-33 B35"}},
        {"Dobrenta edible, 12 items",
         &PerfilGuiaTransitoVastrupeDobrenta(),
         59101,
         59101,
         12,
         true,
         {"1: I17-28 B29"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Itens(c.nota, c.itens);
        Roda(*c.perfil, {c.pedido});
        // Mapa tells the rows apart by the columns and limits of a layout, so it has to be given
        // the one the order was printed with.
        EXPECT_EQ(Mapa(c.comestivel ? c.perfil->LayoutComestivel : c.perfil->LayoutNaoComestivel),
                  c.esperado);
        Proximo();
    }
    // Dobrenta's plates: the vehicle's alone, the column by the layout
    Roda(PerfilGuiaTransitoVastrupeDobrenta(), {59101});
    EXPECT_EQ(Em(1, 39, 34), "ROD: GUR6A01");
    Proximo();
    Roda(PerfilGuiaTransitoVastrupeDobrenta(), {59102});
    EXPECT_EQ(Em(1, 39, 37), "ROD: GOI2D44");
    Proximo();
    Roda(PerfilGuiaTransitoVastrupe(), {59101});
    // The Vastrupe guide joins three plates with slashes, where Dobrenta prints one.
    EXPECT_EQ(Em(1, 44, 37), "ROD: GUR6A01/GUR6B02/GUR6C03");
}

TEST_F(FormularioGrandeTest, FenwaroQuatorzeItensConfereComOsArquivos) {
    Itens(59101, 14);
    tela_->Memo1->SetText(Texto(100));
    tela_->edCertificado->SetText("777");
    tela_->RaruzoRadioGroup1->SetItemIndex(0);
    Roda(PerfilGuiaTransitoFenwaro(), {59101});
    Confere("fenwaro_14");
    // 100 characters fit one row of 131, which leaves 17 to 29 for 13 items; the fourteenth goes
    // to page 2 and the observation is repeated there.
    EXPECT_EQ(Mapa(PerfilGuiaTransitoFenwaro().LayoutComestivel),
              (std::vector<std::string>{"1: I17-29 O30 B33", "2: I17 X18-29 O30 B33"}));
    // no typed date: the note's
    EXPECT_EQ(Em(2, 49, 73), "16");
}

// The area has 14 rows, 17 to 30. Thirteen items and one observation row fill it exactly. 1100
// characters are more than eight full rows (1048) and follow directly on the fifth item, taking
// the nine rows 22 to 30.
TEST_F(FormularioGrandeTest, FenwaroPaginasPelaQuantidadeDeItens) {
    struct Caso {
        int itens;
        int memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {5, 0, {"1: I17-21 X22-30 B33"}},
        {15, 0, {"1: I17-30 B33", "2: I17 X18-30 B33"}},
        {13, 100, {"1: I17-29 O30 B33"}},
        {5, 1100, {"1: I17-21 O22-30 B33"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens);
        // More than 14 items are spread over two orders: 15 becomes 14 lines of 59101 and one of
        // 59103.
        if (c.itens > 14) {
            Itens(59103, c.itens - 14);
            Itens(59101, 14);
        } else {
            Itens(59101, c.itens);
        }
        tela_->Memo1->SetText(Texto(c.memo));
        Roda(PerfilGuiaTransitoFenwaro(),
             c.itens > 14 ? std::vector<int64_t>{59101, 59103} : std::vector<int64_t>{59101});
        EXPECT_EQ(Mapa(PerfilGuiaTransitoFenwaro().LayoutComestivel), c.esperado);
        Proximo();
    }
}

// The four combinations of edible flag and switch must give the same pages, character for
// character.
TEST_F(FormularioGrandeTest, FenwaroImprimeOMesmoComOuSemComestivelEDados) {
    std::vector<std::string> paginas;
    struct Caso {
        int comestivel, dados;
    } casos[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.comestivel) + "/" + std::to_string(c.dados));
        Itens(59101, 4);
        // The range covers the products of all 20 lines of the order, so no line keeps another
        // setting.
        conn_->Execute("UPDATE KORVA_VEN.PRODUTO SET COMESTIVEL = " + std::to_string(c.comestivel) +
                       " WHERE SEQUENCIAL_PRODUTO BETWEEN 59101 AND 59120");
        ImprimeDados(6, c.dados);
        Roda(PerfilGuiaTransitoFenwaro(), {59101});
        const std::string texto = Junta(Paginas());
        // The first combination becomes the reference, and the later ones are compared with it.
        if (paginas.empty()) paginas.push_back(texto);
        EXPECT_EQ(texto, paginas.front());
        Proximo();
    }
}

// The first row's order has no observation, the last row's has 200
// characters: no row was reserved, so the closing loop adds a page and puts
// the text below one filler row; it ends.
TEST_F(FormularioGrandeTest, ObservacaoSoDaUltimaLinhaVaiParaUmaPaginaNova) {
    Itens(59101, 3);
    Itens(59103, 2);
    // The text goes to the second order alone, so it is the last row that brings it and not the
    // first. Set before Roda, so that the queries see it.
    conn_->Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = '" + Texto(200) +
                   "' WHERE SEQUENCIAL_PEDIDO = 59103");
    Roda(PerfilCertificadoSanitarioVastrupe(), {59101, 59103});
    // The 3 + 2 items stand on rows 16 to 20 and filler runs down to 33, the last row of the area.
    // On page 2 the 200 characters take two rows, 17 and 18.
    EXPECT_EQ(Mapa(PerfilCertificadoSanitarioVastrupe().LayoutComestivel),
              (std::vector<std::string>{"1: I16-20 X21-33 B35", "2: X16 O17-18 B35"}));
    EXPECT_EQ(Em(2, 17, 8), Texto(120));
    // The second row continues at character 120 with the remaining 80.
    EXPECT_EQ(Em(2, 18, 8), Texto(200).substr(120));
}

TEST_F(FormularioGrandeTest, MarcaDoProgramaNaSelecaoENaAtualizacao) {
    // The third argument asks for the mark in the UPDATE too. Left out, as in the last check, the
    // mark stays out of the UPDATE.
    const std::string texto = TextoCarimbo(TFormaCarimbo::PorLinha, "/*PRG# 8273*/", true);
    EXPECT_NE(texto.find("FOR REG IN (SELECT /*PRG# 8273*/ LE.ID_LOTE_ENTRADA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("    UPDATE /*PRG# 8273*/ KORVA_PCP.LOTE_ENTRADA"), std::string::npos) << texto;
    EXPECT_EQ(TextoCarimbo(TFormaCarimbo::PorLinha, "/*PRG# 6111*/").find("UPDATE /*"), std::string::npos);
    // the Welbrun guide runs with its tag in the edible check too
    Itens(59101, 2);
    tela_->edCertificado->SetText("777");
    Roda(PerfilGuiaTransitoVastrupeWelbrun(), {59101});
    // Two lots stamped show that the statement with its tag also runs against the database, not
    // just that its text looks right.
    EXPECT_EQ(Carimbados(), 2);
}

}  // namespace
