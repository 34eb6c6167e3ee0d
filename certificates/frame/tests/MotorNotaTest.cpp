// The short-page certificates and guides: golden call logs and pages of the
// demo load 5951 (invoices 101 and 102) and of typed items, then the page
// geometry of each profile as tables of item and memo counts over a query
// of made-up rows, the sender rule, the item queries and what the jobs leave
// on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificates/frame/MotorNota.h"
#include "certificates/frame/tests/CertificadoFixture.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Avulso_Morvenel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Morvenel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Ostravel.h"
#include "certificates/plants/U_Impressao_Certificado_Sanitario_OstravelNorte.h"
#include "guides/U_Impressao_Guia_Transito_Avulso_Morvenel.h"
#include "guides/U_Impressao_Guia_Transito_Morvenel.h"
#include "guides/U_Impressao_Guia_Transito_Ostravel.h"
#include "guides/U_Impressao_Guia_Transito_OstravelNorte.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using namespace certificados;

// Shortens long rows for the expected lists but keeps their length: 126 stars become twelve stars
// and "~126", so a row of the wrong width still fails. Texts of up to 15 bytes stay whole. The
// length counts bytes, not characters.
std::string Curto(const std::string& t) { return t.size() > 15 ? t.substr(0, 12) + "~" + std::to_string(t.size()) : t; }

// "page:row:column:text" of what closes the pages: "CONTINUA...", rows of
// "*" and "X", observation rows ("MEMO", "Obs:", "OBS:"); "page:bloco:N" for
// each lower block, N the invoice printed at (linha, coluna).
std::vector<std::string> Marcas(const print::TRDprint& rd, int linhaNota, int colunaNota) {
    // The marks follow the order of the calls, not of the rows, so the expected lists also fix
    // that a page's block is printed before its "CONTINUA..." on row 22.
    std::vector<std::string> r;
    for (const auto& c : rd.Chamadas()) {
        const std::string p = std::to_string(c.Pagina) + ":";
        // The invoice's position is tested before the prefixes, and with the continue a block
        // gives exactly one mark. On the stand-alone screen no invoice is typed and the mark ends
        // in an empty text.
        if (c.Linha == linhaNota && c.Coluna == colunaNota) {
            r.push_back(p + "bloco:" + c.Texto);
            continue;
        }
        // Only these starts are marked. "-" finds the later rows of a memo made by Memo, while
        // rows of "o" or "m" are left out and have to be checked in another way.
        for (const char* inicio : {"CONTINUA", "*", "X", "-", "MEMO", "Obs:", "OBS:", " MEMO", " X"})
            if (c.Texto.rfind(inicio, 0) == 0) {
                r.push_back(p + std::to_string(c.Linha) + ":" + std::to_string(c.Coluna) + ":" + Curto(c.Texto));
                break;
            }
    }
    return r;
}

// Rows from..to of column 9 (or another), each "page:row:column:text".
std::vector<std::string> Faixa(int pagina, int de, int ate, int coluna, const std::string& texto) {
    // Both ends are included, and a range with de above ate gives an empty list.
    std::vector<std::string> r;
    for (int l = de; l <= ate; ++l)
        r.push_back(std::to_string(pagina) + ":" + std::to_string(l) + ":" + std::to_string(coluna) + ":" + Curto(texto));
    return r;
}

// Joins expected lists, as in a list of text rows + Faixa(...) + the block's mark. A bare braced
// list cannot be an operand, so the tests write out the vector type at each such place. The left
// list is taken by value and extended, which leaves the caller's own untouched.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Returns the first call at the position, and "<nada>" when there is none, so an absent text
// cannot pass for an empty one.
std::string Texto(const print::TRDprint& rd, int pagina, int linha, int coluna) {
    for (const auto& c : rd.Chamadas())
        if (c.Pagina == pagina && c.Linha == linha && c.Coluna == coluna) return c.Texto;
    return "<nada>";
}

// The parentheses matter: with braces the string would hold two characters, the one with code 126
// and an X. 126 is the width of the padded rows in these forms.
const std::string kX(126, 'X');
const std::string kEstrelas126(126, '*');

// Runs a profile over rows made up by the test, so the page geometry does not depend on the demo
// data. Prepara sets up the screen, Linhas then replaces the text of Q_Relatorio, and Imprime
// prints without letting the profile open its own query. The calls are read from RDprint2.
class NotasTest : public CertificadoFixture {
protected:
    // Q_Relatorio of made-up rows: for each invoice its number of rows; the
    // row of invoice k carries "DESTINO k" and the order's observation.
    void Linhas(const std::vector<std::pair<int, int>>& notas, const std::string& obsPedido = "",
                const std::string& remetente = "FRIGORIFICO VALE") {
        std::string sql;
        // k runs on across invoices: {{101, 3}, {102, 2}} gives ORDEM 0 to 4 and PRODUTO 1 to 5,
        // and the outer ORDER BY keeps the invoices in the order given. QTDE_ITEM_NOTA is the row
        // count of the row's own invoice. The observation and the sender go into quoted literals
        // as they are, so they must hold no apostrophe.
        int k = 0;
        for (const auto& [nota, n] : notas)
            for (int i = 0; i < n; ++i, ++k)
                sql += std::string(k ? "\nUNION ALL " : "") + "SELECT " + std::to_string(k) + " ORDEM, 'PRODUTO " +
                       std::to_string(k + 1) + "' DESCRICAO, 10.5 PESO, 2 QUANTIDADE, 'CX' NATUREZA_VOLUME, " +
                       "'CLIENTE " + std::to_string(nota) + "' CONSIGNATARIO, 'DESTINO " + std::to_string(nota) +
                       "' DESTINO, '" + remetente + "' REMETENTE, 'EMBARCADOR' EMBARCADOR, " + std::to_string(nota) +
                       " NOTAS, 'TRUCK' MEIO_TRANSPORTE, 'L" + std::to_string(nota) + "' NUMERO_LACRE, 2590 SIF, " +
                       "'ARAGUAINA - TO' PONTO_EMBARQUE, 'ORIGEM' ESTABELECIMENTO_ORIGEM, 'ARAGUAINA' CIDADE, '" +
                       obsPedido + "' OBSERVACAO_CERTIFICADO, " + std::to_string(n) + " QTDE_ITEM_NOTA FROM DUAL";
        if (sql.empty())
            sql = "SELECT 0 ORDEM, 'X' DESCRICAO, 0 PESO, 0 QUANTIDADE, 'X' NATUREZA_VOLUME, 'X' CONSIGNATARIO, "
                  "'X' DESTINO, 'X' REMETENTE, 'X' EMBARCADOR, 0 NOTAS, 'X' MEIO_TRANSPORTE, 'X' NUMERO_LACRE, 0 SIF, "
                  "'X' PONTO_EMBARQUE, 'X' ESTABELECIMENTO_ORIGEM, 'X' CIDADE, 'X' OBSERVACAO_CERTIFICADO, "
                  "0 QTDE_ITEM_NOTA FROM DUAL WHERE 1 = 0";
        db::TQuery& q = *tela_->Q_Relatorio;
        q.Close();
        q.SQL().SetText("SELECT * FROM (" + sql + ") ORDER BY ORDEM");
        q.Open();
    }

    // Prints a profile over the made-up rows (the host's query in place of its own).
    void Imprime(TPerfilNota perfil) {
        // The profile is a copy, so these two changes do not reach the one shared by the other
        // tests. Host keeps the made-up query in place, and RefazSelecao is off because the rows
        // do not come from the grid's selection.
        perfil.Consulta = TConsultaNotas::Host;
        perfil.RefazSelecao = false;
        ImprimeNotas(perfil, *tela_);
    }

    const print::TRDprint& Rd() const { return *tela_->RDprint2; }
};

// The memo "MEMO" followed by "-" up to n characters.
std::string Memo(size_t n) { return "MEMO" + std::string(n > 4 ? n - 4 : 0, '-'); }

// ---- the 12-line certificate page (Ostravel)

TEST_F(NotasTest, CertificadoOstravelLinhasEMemo) {
    // The twelve item rows are 11 to 22. A full page sends the memo to row 11 of page 2. After 5
    // items comes a row of 73 stars on 16, then the 300 characters as 126, 126 and 48. A memo of a
    // single character counts as none and leaves just the stars.
    struct Caso {
        const char* nome;
        int linhas;
        size_t memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {"12 linhas sem memo", 12, 0, {"1:bloco:101"}},
        {"12 linhas e memo", 12, 40,
         {"1:bloco:101", "1:22:124:CONTINUA...", "2:11:9:MEMO--------~40", "2:bloco:101"}},
        {"5 linhas e memo de 300", 5, 300,
         {"1:16:9:************~73", "1:17:9:MEMO--------~126", "1:18:9:------------~126", "1:19:9:------------~48",
          "1:bloco:101"}},
        {"memo de 1 caractere", 5, 1, {"1:16:9:************~73", "1:bloco:101"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // gtest has already run SetUp once and will run TearDown once more at the end, so this
        // loop asks the fixture to bear a SetUp on top of another and a TearDown after another.
        // The other tests that call SetUp inside a loop do the same.
        SetUp();
        // Prepara goes before Linhas, which takes the query that belongs to the prepared screen
        // and gives it new text.
        Prepara({5951}, &PerfilCertificadoSanitarioOstravel());
        Linhas({{101, c.linhas}});
        // Memo never gives fewer than the four letters "MEMO", so the one-character case needs its
        // own text.
        tela_->Memo1->SetText(c.memo == 1 ? "M" : c.memo ? Memo(c.memo) : "");
        Imprime(PerfilCertificadoSanitarioOstravel());
        EXPECT_EQ(Marcas(Rd(), 24, 22), c.esperado);
        if (c.linhas == 12) {
            EXPECT_EQ(Texto(Rd(), 1, 22, 9), "PRODUTO 12");
        }
        // Page 1 has the whole weight, 12 rows of 10.5 = 126.
        if (c.linhas == 12 && c.memo) {
            // the last page's block holds that page's totals: none
            EXPECT_EQ(Texto(Rd(), 2, 24, 76), "          0,000");
            EXPECT_EQ(Texto(Rd(), 1, 24, 76), "        126,000");
        }
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(NotasTest, RemetenteLestovarEDesdobramento) {
    // Only the exact text "LESTOVAR" replaces both the sender on row 26 and the shipper on row 28;
    // with other capitals the query's own texts are printed. When the load is split (CheckBox2),
    // the typed names win even over "LESTOVAR".
    struct Caso {
        const char* nome;
        const char* remetente;
        bool dividido;
        const char* linha26;
        const char* linha28;
    } casos[] = {
        {"LESTOVAR", "LESTOVAR", false, "Frigo Norte Carnes Ltda", "FRIGORIFICO OSTRAVEL LTDA"},
        {"caixa diferente", "Lestovar", false, "Lestovar", "EMBARCADOR"},
        {"desdobramento", "LESTOVAR", true, "REMETENTE TAB", "EMBARCADOR TAB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilCertificadoSanitarioOstravel());
        Linhas({{101, 2}}, "", c.remetente);
        // The typed names are filled in for all three cases, so the first two also show that they
        // are ignored while the box is off.
        tela_->CheckBox2->SetChecked(c.dividido);
        tela_->edtRemetente->SetText("REMETENTE TAB");
        tela_->edtEmbarcador->SetText("EMBARCADOR TAB");
        Imprime(PerfilCertificadoSanitarioOstravel());
        EXPECT_EQ(Texto(Rd(), 1, 26, 86), c.linha26);
        EXPECT_EQ(Texto(Rd(), 1, 28, 86), c.linha28);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

// Without company 3 a "LESTOVAR" job prints nothing: the form would carry a blank sender.
TEST_F(NotasTest, LestovarSemEmpresa3NadaImprime) {
    struct Caso {
        const char* nome;
        const TPerfilNota* perfil;
    } casos[] = {{"certificado", &PerfilCertificadoSanitarioOstravel()}, {"guia", &PerfilGuiaTransitoOstravel()}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Mensagens mensagens;
        ui::TInteractionScope escopo(mensagens);
        // Lets company 3 be deleted even while other rows still refer to it.
        conn_->Execute("PRAGMA foreign_keys = OFF");
        conn_->Execute("DELETE FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3");
        Prepara({5951}, c.perfil);
        Linhas({{101, 2}}, "", "LESTOVAR");
        // The job must stop before its first print call: the message is shown, EAbort is thrown
        // and RDprint2 has no call at all.
        EXPECT_THROW(Imprime(*c.perfil), rtl::EAbort);
        EXPECT_EQ(mensagens.vistas, std::vector<std::string>{"Error: Empresa 3 não cadastrada!"});
        EXPECT_TRUE(Rd().Chamadas().empty());
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

// ---- a document per invoice

TEST_F(NotasTest, CertificadoOstravelNorteUmaPaginaPorNota) {
    // A change of invoice starts a new page even with rows to spare: 101 ends after 3 rows and 102
    // opens page 2. The closing row of 73 stars is expected only after the last row of the job, on
    // 13 after two items and on 12 after one. A thirteenth line of the same invoice carries on
    // under "CONTINUA...".
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> notas;
        std::vector<std::string> esperado;
    } casos[] = {
        {"notas 101 e 102", {{101, 3}, {102, 2}}, {"1:bloco:101", "2:13:9:************~73", "2:bloco:102"}},
        {"13 linhas de uma nota", {{101, 13}},
         {"1:bloco:101", "1:22:124:CONTINUA...", "2:12:9:************~73", "2:bloco:101"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilCertificadoSanitarioOstravelNorte());
        Linhas(c.notas);
        Imprime(PerfilCertificadoSanitarioOstravelNorte());
        EXPECT_EQ(Marcas(Rd(), 24, 22), c.esperado);
        // the finished invoice's block shows its own destination and seal
        EXPECT_EQ(Texto(Rd(), 1, 29, 86), "DESTINO 101");
        // A block filled from the next invoice's first row would show DESTINO 102 and L102 here.
        EXPECT_EQ(Texto(Rd(), 1, 30, 86), "L101");
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(NotasTest, CertificadoMorvenelBlocoDeObservacao) {
    const std::string obs(46, 'o');  // with "Obs:" and the stars: 176 characters, N = 2
    // The 176 characters take two rows of 126, the second completed to full width. After 3 items
    // they go on rows 14 and 15 and rows of X fill 16 to 22; after 10 items they end exactly on 22
    // and no X row is needed. Without an observation one row of stars follows the items, and there
    // are no X rows. Each invoice gets its own observation.
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> notas;
        std::string obs;
        std::vector<std::string> esperado;
    } casos[] = {
        {"3 linhas, N = 2", {{101, 3}, {102, 1}}, obs,
         std::vector<std::string>{"1:14:9:" + Curto(kEstrelas126), "1:15:9:Obs:oooooooo~126"} +
             Faixa(1, 16, 22, 9, kX) +
             std::vector<std::string>{"1:bloco:101", "2:12:9:" + Curto(kEstrelas126), "2:13:9:Obs:oooooooo~126"} +
             Faixa(2, 14, 22, 9, kX) + std::vector<std::string>{"2:bloco:102"}},
        {"10 linhas, N = 2", {{101, 10}}, obs,
         {"1:21:9:" + Curto(kEstrelas126), "1:22:9:Obs:oooooooo~126", "1:bloco:101"}},
        {"sem observação", {{101, 3}}, "", {"1:14:9:" + Curto(kEstrelas126), "1:bloco:101"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilCertificadoSanitarioMorvenel());
        Linhas(c.notas, c.obs);
        Imprime(PerfilCertificadoSanitarioMorvenel());
        EXPECT_EQ(Marcas(Rd(), 24, 22), c.esperado);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

// An observation longer than the rows left goes on after a page break, never into the lower block.
TEST_F(NotasTest, CertificadoMorvenelObservacaoLongaQuebraAPagina) {
    Prepara({5951}, &PerfilCertificadoSanitarioMorvenel());
    // 126 stars, "Obs:" and 300 letters are 430 characters, which need four rows of 126. Eight
    // items end on row 18, so the four rows take 19 to 22, the last ones above the lower block.
    Linhas({{101, 10}}, std::string(300, 'o'));  // 430 characters: N = 4, printed after the 8th line
    Imprime(PerfilCertificadoSanitarioMorvenel());
    // Column 9 carries both items and observation, so neither may pass row 22 on page 1.
    for (const auto& c : Rd().Chamadas())
        if (c.Coluna == 9 && c.Pagina == 1) {
            EXPECT_LE(c.Linha, 22) << c.Texto;
        }
    // The first of the four rows is all stars and the last holds the final 52 letters.
    EXPECT_EQ(Texto(Rd(), 1, 19, 9).substr(0, 4), "****");
    EXPECT_EQ(Texto(Rd(), 1, 22, 9).substr(0, 4), "oooo");
}

TEST_F(NotasTest, CertificadoMorvenelConsignatarioEData) {
    // A consignee of blanks counts as not typed and gives way to the query's client. The typed
    // date is read day first, so "05/11/2026" prints "05"; an empty date prints the same "18" that
    // the demo forms show.
    struct Caso {
        const char* nome;
        const char* consignatario;
        const char* data;
        const char* esperado27;
        const char* dia;
    } casos[] = {
        {"consignatário em branco, sem data", "   ", "", "CLIENTE 101", "18"},
        {"digitados", "OUTRO CLIENTE", "05/11/2026", "OUTRO CLIENTE", "05"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilCertificadoSanitarioMorvenel());
        Linhas({{101, 2}});
        tela_->edit_consignatario->SetText(c.consignatario);
        tela_->edit_data_emissao->SetText(c.data);
        Imprime(PerfilCertificadoSanitarioMorvenel());
        EXPECT_EQ(Texto(Rd(), 1, 27, 86), c.esperado27);
        EXPECT_EQ(Texto(Rd(), 1, 34, 76), c.dia);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

// ---- the guides on the certificate screen

TEST_F(NotasTest, GuiaOstravelObservacaoEmolduradaPorEstrelas) {
    const std::string memo = Memo(200);  // with the stars and "Obs:": 330 characters, 3 rows
    // Items start on row 12, and the 330 characters take three rows that are repeated on each
    // page. With 20 items, page 1 holds 12 of them (12 to 23) and the text on 24 to 26; page 2
    // holds the other 8 (12 to 19), the text on 20 to 22 and X down to 26. An empty memo leaves
    // one row of 74 stars.
    struct Caso {
        const char* nome;
        int linhas;
        std::string memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {"10 itens", 10, memo,
         std::vector<std::string>{"1:22:5:" + Curto(kEstrelas126), "1:23:5:Obs:MEMO----~126", "1:24:5:------------~126"} +
             Faixa(1, 25, 26, 5, kX) + std::vector<std::string>{"1:bloco:101"}},
        {"20 itens", 20, memo,
         std::vector<std::string>{"1:24:5:" + Curto(kEstrelas126), "1:25:5:Obs:MEMO----~126", "1:26:5:------------~126",
                                  "1:bloco:101", "2:20:5:" + Curto(kEstrelas126), "2:21:5:Obs:MEMO----~126",
                                  "2:22:5:------------~126"} +
             Faixa(2, 23, 26, 5, kX) + std::vector<std::string>{"2:bloco:101"}},
        {"memo vazio, 4 itens", 4, "", {"1:16:5:************~74", "1:bloco:101"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilGuiaTransitoOstravel());
        Linhas({{101, c.linhas}});
        tela_->Memo1->SetText(c.memo);
        Imprime(PerfilGuiaTransitoOstravel());
        EXPECT_EQ(Marcas(Rd(), 27, 18), c.esperado);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(NotasTest, GuiaOstravelNorteObservacaoJustificadaNumaCopia) {
    // "page:row" of the justified rows (a blank and 74 characters) and of the labels
    auto linhas = [](const print::TRDprint& rd) {
        // The label shares its row with the first line of text, so it is tested first and listed
        // on its own. The width is counted in characters through ToUtf32, because accented letters
        // take more than one byte.
        std::vector<std::string> r;
        for (const auto& c : rd.Chamadas()) {
            const std::string onde = std::to_string(c.Pagina) + ":" + std::to_string(c.Linha);
            if (c.Texto == "OBS:") r.push_back(onde + ":OBS:");
            else if (c.Coluna == 9 && rtl::ToUtf32(c.Texto).size() == 75 && c.Texto[0] == ' ') r.push_back(onde);
        }
        return r;
    };
    // The observation takes eight rows wherever it starts: 15 to 22 after 3 items, or 11 to 18 on
    // a new page after 12. An empty memo still prints them, filled with X.
    struct Caso {
        const char* nome;
        int linhas;
        const char* memo;
        std::vector<std::string> esperado;
        const char* primeira;  // the first justified row, from its start
    } casos[] = {
        {"memo vazio", 3, "", {"1:15:OBS:", "1:15", "1:16", "1:17", "1:18", "1:19", "1:20", "1:21", "1:22"}, "   X X"},
        {"12 itens", 12, "MEMO", {"2:11:OBS:", "2:11", "2:12", "2:13", "2:14", "2:15", "2:16", "2:17", "2:18"}, " MEMO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilGuiaTransitoOstravelNorte());
        Linhas({{101, c.linhas}});
        tela_->Memo1->SetText(c.memo);
        Imprime(PerfilGuiaTransitoOstravelNorte());
        EXPECT_EQ(linhas(Rd()), c.esperado);
        // Reads the place back from the first expected mark, "1:15:OBS:" giving page 1 and row 15.
        // This works only with a page of one digit and a row of two.
        const int pagina = c.esperado.front()[0] - '0', linha = std::stoi(c.esperado.front().substr(2, 2));
        for (const auto& chamada : Rd().Chamadas())
            if (chamada.Pagina == pagina && chamada.Linha == linha && chamada.Texto != "OBS:") {
                EXPECT_EQ(chamada.Texto.rfind(c.primeira, 0), 0u) << chamada.Texto;
            }
        EXPECT_EQ(tela_->Memo1->Text(), c.memo);  // the user's memo as it was
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(NotasTest, GuiaMorvenelPorNotaEObservacaoDeCincoLinhas) {
    // The item rows are 12 to 26, so 17 items leave two for page 2 and its stars on row 14. With
    // an empty memo only the stars close the job. A memo of blanks is not an empty one: it brings
    // the "OBS:" label and five rows of text, here on 14 to 18.
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, int>> notas;
        std::string memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {"notas de 3 e 4", {{101, 3}, {102, 4}}, "",
         {"1:bloco:101", "2:16:5:************~74", "2:bloco:102"}},
        {"17 itens", {{101, 17}}, "", {"1:bloco:101", "2:14:5:************~74", "2:bloco:101"}},
        // five rows of text (read positions 1 to 505), the other memo lines only move the counter
        {"14 linhas e memo de 3 linhas", {{101, 14}}, std::string(3 * 72 - 4, 'm'),
         std::vector<std::string>{"1:26:5:************~74", "1:bloco:101", "2:12:5:OBS:"} +
             Faixa(2, 14, 16, 9, std::string("X X X X X X ") + std::string(113, ' ')) +
             std::vector<std::string>{"2:bloco:101"}},
        {"memo só de brancos", {{101, 1}}, "   ",
         std::vector<std::string>{"1:13:5:************~74", "1:14:5:OBS:"} +
             Faixa(1, 14, 18, 9, std::string("X X X X X X ") + std::string(113, ' ')) +
             std::vector<std::string>{"1:bloco:101"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Prepara({5951}, &PerfilGuiaTransitoMorvenel());
        Linhas(c.notas);
        tela_->Memo1->SetText(c.memo);
        Imprime(PerfilGuiaTransitoMorvenel());
        std::vector<std::string> marcas = Marcas(Rd(), 27, 18);
        EXPECT_EQ(marcas, c.esperado);
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(NotasTest, GuiaMorvenelMemoLongoImprimeNoMaximo630Caracteres) {
    Prepara({5951}, &PerfilGuiaTransitoMorvenel());
    Linhas({{101, 1}});
    std::string memo;
    // 120 words of 9 characters, blank included, make 1080, well above the 630 that five rows of
    // 126 can hold.
    for (int i = 0; i < 120; ++i) memo += "palavra" + std::to_string(i % 10) + " ";
    tela_->Memo1->SetText(memo);
    Imprime(PerfilGuiaTransitoMorvenel());
    size_t impressos = 0, linhas = 0;
    for (const auto& c : Rd().Chamadas())
        if (c.Coluna == 9 && c.Linha >= 12 && c.Linha <= 26) {
            impressos += c.Texto.size();
            ++linhas;
        }
    EXPECT_EQ(linhas, 5u);
    EXPECT_LE(impressos, 630u);
    // The text is cut for printing only; the memo on the screen keeps its full length.
    EXPECT_EQ(tela_->Memo1->Text(), memo);
}

// ---- the demo load through the exports' own queries

TEST_F(NotasTest, CargaDemoConfereComOsArquivos) {
    // Here the profiles are used unchanged, with their own query and selection, so the files also
    // depend on the demo rows of the three orders.
    struct Caso {
        const char* nome;
        const TPerfilNota* perfil;
        const char* memo;
    } casos[] = {
        {"ostravelnorte_notas", &PerfilCertificadoSanitarioOstravelNorte(), ""},
        {"guia_morvenel_notas", &PerfilGuiaTransitoMorvenel(), "Carga lacrada na presença do agente de inspeção."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        tela_->edVias->SetText("3");
        tela_->RaruzoDateTimeEdit3->SetText("06:45");
        tela_->Memo1->SetText(c.memo);
        Prepara({5951, 5952, 5953}, c.perfil);
        // Called directly, since the fixture's Imprime would switch off the query under test.
        ImprimeNotas(*c.perfil, *tela_);
        for (const auto& chamada : Rd().Chamadas()) EXPECT_EQ(chamada.Resultado, "") << chamada.Texto;
        ComparaComArquivo(std::string(c.nome) + ".chamadas", TextoChamadas(Rd()));
        ComparaComArquivo(std::string(c.nome) + ".txt", Junta(Rd().TextoPaginas()));
        tela_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(NotasTest, CertificadoOstravelDozeLinhasComMemoConfereComOsArquivos) {
    // Twelve lines fill rows 11 to 22, so the files fix a second page that holds only the memo and
    // the block.
    tela_->edVias->SetText("2");
    tela_->Memo1->SetText("Produtos mantidos sob refrigeração durante todo o transporte.");
    Prepara({5951}, &PerfilCertificadoSanitarioOstravel());
    Linhas({{101, 12}});
    ImprimeNotas(PerfilCertificadoSanitarioOstravel(), *tela_);
    ComparaComArquivo("ostravel_12_linhas.chamadas", TextoChamadas(Rd()));
    ComparaComArquivo("ostravel_12_linhas.txt", Junta(Rd().TextoPaginas()));
}

// The refilled selection holds the grid's rows only, and the grid's query stays on its row.
TEST_F(NotasTest, SelecaoRefeitaDaGrade) {
    Prepara({5951, 5952}, &PerfilGuiaTransitoMorvenel());
    db::TQuery& pedidos = *tela_->Q_Pedidos;
    // Prepara has selected two orders; the test leaves only 5952 selected and then moves the query
    // to 5953. The current row and the selected row therefore differ, and a job that used the
    // current row would be caught.
    tela_->DBGrid2->SelectedRows().Clear();
    pedidos.Locate("SEQUENCIAL_PEDIDO", rtl::Variant(5952.0));
    tela_->DBGrid2->SelectedRows().SetCurrentRowSelected(true);
    pedidos.Locate("SEQUENCIAL_PEDIDO", rtl::Variant(5953.0));
    ImprimeNotas(PerfilGuiaTransitoMorvenel(), *tela_);
    // Key 0 must hold exactly the selected order, with nothing left from the earlier selection.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0"), 1);
    EXPECT_EQ(Conta("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0"), 5952);
    // Walking the selection moves the query, so the job has to put it back on the row where the
    // user was.
    EXPECT_EQ(pedidos.FieldByName("SEQUENCIAL_PEDIDO").AsInteger(), 5953);
    EXPECT_EQ(Texto(Rd(), 1, 27, 18), "102");

    // With nothing selected the old rows must still be removed, or the job would print the orders
    // of the previous selection.
    tela_->DBGrid2->SelectedRows().Clear();
    ImprimeNotas(PerfilGuiaTransitoMorvenel(), *tela_);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0"), 0);
}

TEST_F(NotasTest, ConsultasDasNotas) {
    // a vehicle described at length: the forms take 100 characters of it
    conn_->Execute("UPDATE KORVA_FRO.VEICULO SET DESCRICAO = RPAD('CAMINHAO', 150, '.') WHERE CODIGO_VEICULO = 5951");
    Prepara({5951, 5952, 5953});
    db::TQuery& q = *tela_->Q_Relatorio;
    // The plain guide query covers all the orders at once, so NOTAS is the range from the first
    // invoice to the last.
    AbreConsultaNotas(q, TConsultaNotas::Guia);
    EXPECT_EQ(q.FieldByName("NOTAS").AsString(), "101 a 102");
    // invoices of two orders to clients 4 and 5: a row for each order, each with its own client
    std::string r001;
    // Builds one text from all rows of R001, so an extra row, a missing one or a client under the
    // wrong order shows in a single comparison.
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("CODIGO_PRODUTO").AsString() == "R001")
            r001 += q.FieldByName("SEQUENCIAL_PEDIDO").AsString() + " " + q.FieldByName("CONSIGNATARIO").AsString() + " " +
                    q.FieldByName("QUANTIDADE").AsString() + "; ";
    EXPECT_EQ(r001, "5951 Supermercados Planalto Ltda 20; 5952 Distribuidora de Carnes Litoral S.A. 10; ");
    // ASSERT, because the checks below read the row that Locate stops on.
    ASSERT_TRUE(q.Locate("CODIGO_PRODUTO", rtl::Variant(std::string("R009"))));
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "LINGUA BOVINA CONGELADA - PORCIONADA");
    EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE").AsFloat(), 24);  // 12 boxes, twice
    EXPECT_DOUBLE_EQ(q.FieldByName("PESO").AsFloat(), 120.3);     // half of 240.6
    EXPECT_EQ(q.FieldByName("CONSIGNATARIO").AsString(), "Supermercados Planalto Ltda");
    // The description of 150 characters is cut to 100 before the plate is added, so the plate is
    // never lost.
    EXPECT_EQ(q.FieldByName("MEIO_TRANSPORTE").AsString().size(), 100u + std::string(" PLACA: ASD5F67").size());

    AbreConsultaNotas(q, TConsultaNotas::CertificadoObservacao);
    // Three rows of invoice 101 and four of 102. The first and last rows show that the invoices
    // come in order, and that QTDE_ITEM_NOTA counts the rows of each invoice, not of the whole
    // load.
    EXPECT_EQ(q.RecordCount(), 7);
    EXPECT_EQ(q.FieldByName("NOTAS").AsString(), "101");
    EXPECT_EQ(q.FieldByName("QTDE_ITEM_NOTA").AsInteger(), 3);
    q.Last();
    EXPECT_EQ(q.FieldByName("NOTAS").AsString(), "102");
    EXPECT_EQ(q.FieldByName("QTDE_ITEM_NOTA").AsInteger(), 4);

    AbreConsultaNotas(q, TConsultaNotas::GuiaPorNota);
    EXPECT_EQ(q.FieldByName("SIF").AsInteger(), 2590);

    // a weight sum of zero prints zero, whatever the composition's share
    conn_->Execute("UPDATE KORVA_VEN.ITEM_SAIDA_PRODUTO SET PESO = 0 WHERE SEQUENCIAL_PRODUTO = 5909");
    // Opened again so that the rows reflect the weights just set to zero; the share is then taken
    // of a total of zero and must still give a number.
    AbreConsultaNotas(q, TConsultaNotas::Guia);
    ASSERT_TRUE(q.Locate("CODIGO_PRODUTO", rtl::Variant(std::string("R009"))));
    EXPECT_DOUBLE_EQ(q.FieldByName("PESO").AsFloat(), 0);
}

// ---- the stand-alone screen

class AvulsaTest : public CertificadoFixture {
protected:
    void SetUp() override {
        CertificadoFixture::SetUp();
        avulsa_ = ui::MakeOwned<hostscreens::TF_CertificadoInspecaoAvulsa>("F_CertificadoInspecaoAvulsa");
    }
    void TearDown() override {
        // The screen goes first, while everything the base fixture set up is still there: the
        // reverse of the order in SetUp.
        avulsa_.reset();
        CertificadoFixture::TearDown();
    }
    void Imprime(const TPerfilNota& perfil, int itens, const std::string& memo) {
        std::vector<hostscreens::TItemAvulso> v;
        // Product codes run from 5901 to 5909 and start over, so item 10 is 5901 again. The weight
        // rises by one per item, from 100.5, which keeps repeated products apart.
        for (int i = 0; i < itens; ++i) v.push_back({5901 + i % 9, 100.5 + i, 4, "CAIXA"});
        hostscreens::PreparaCertificadoAvulso(*avulsa_, v, 1);
        avulsa_->Memo1->SetText(memo);
        // The column count is taken from the profile and set before Abrir, so the page is opened
        // at the width of the form.
        avulsa_->RDprint1->TamanhoQteColunas = perfil.Pagina.Colunas;
        avulsa_->RDprint1->Abrir();
        ImprimeNotas(perfil, *avulsa_);
    }
    ui::TOwned<hostscreens::TF_CertificadoInspecaoAvulsa> avulsa_;
};

TEST_F(AvulsaTest, CertificadoAvulsoPreencheAUltimaPagina) {
    // The item area, rows 11 to 22, is always filled to its end. Twelve items leave no free row,
    // and even an empty memo then gives a second page of X rows. After 3 items come 73 stars on
    // 14, the 150 characters on 15 and 16, the second completed to 126, and X from 17 on.
    struct Caso {
        const char* nome;
        int itens;
        size_t memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {"12 itens, memo vazio", 12, 0,
         std::vector<std::string>{"1:bloco:", "1:22:124:CONTINUA..."} + Faixa(2, 11, 22, 9, kX) +
             std::vector<std::string>{"2:bloco:"}},
        {"3 itens, memo de 150", 3, 150,
         std::vector<std::string>{"1:14:9:************~73", "1:15:9:MEMO--------~126", "1:16:9:------------~126"} +
             Faixa(1, 17, 22, 9, kX) + std::vector<std::string>{"1:bloco:"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Imprime(PerfilCertificadoSanitarioAvulsoMorvenel(), c.itens, c.memo ? Memo(c.memo) : "");
        EXPECT_EQ(Marcas(*avulsa_->RDprint1, 24, 22), c.esperado);
        avulsa_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(AvulsaTest, GuiaAvulsaAreaDeQuatorzeLinhas) {
    // The area is rows 12 to 25. Without items or memo all fourteen are X. After 3 items the stars
    // take 15, the memo 16 and X the rest. Thirteen items leave only row 25, which the stars take.
    struct Caso {
        const char* nome;
        int itens;
        const char* memo;
        std::vector<std::string> esperado;
    } casos[] = {
        {"sem itens, memo vazio", 0, "", Faixa(1, 12, 25, 5, kX) + std::vector<std::string>{"1:bloco:"}},
        {"3 itens, uma palavra", 3, "MEMO",
         std::vector<std::string>{"1:15:5:************~74", "1:16:5:OBS:MEMOXXXX~126"} + Faixa(1, 17, 25, 5, kX) +
             std::vector<std::string>{"1:bloco:"}},
        {"13 itens", 13, "MEMO", {"1:25:5:************~74", "1:bloco:"}},
        {"15 itens", 15, "MEMO",
         std::vector<std::string>{"1:bloco:", "2:12:5:OBS:MEMOXXXX~126"} + Faixa(2, 13, 25, 5, kX) +
             std::vector<std::string>{"2:bloco:"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Imprime(PerfilGuiaTransitoAvulsoMorvenel(), c.itens, c.memo);
        EXPECT_EQ(Marcas(*avulsa_->RDprint1, 27, 18), c.esperado);
        avulsa_->RDprint1->Fechar();
        TearDown();
    }
}

TEST_F(AvulsaTest, GuiaAvulsaTresItensConfereComOsArquivos) {
    avulsa_->Edit8->SetText("4521");
    avulsa_->Edit13->SetText("FRIGORIFICO VALE DO SERTAO LTDA");
    avulsa_->Edit2->SetText("SUPERMERCADOS PLANALTO LTDA");
    avulsa_->Edit14->SetText("ARAGUAINA/TO");
    avulsa_->Edit6->SetText("0054321");
    // The memo has a line break in it, so the files also fix how a memo of two lines is printed.
    Imprime(PerfilGuiaTransitoAvulsoMorvenel(), 3, "Carga\r\nlacrada.");
    for (const auto& chamada : avulsa_->RDprint1->Chamadas()) EXPECT_EQ(chamada.Resultado, "") << chamada.Texto;
    ComparaComArquivo("guia_avulsa_3_itens.chamadas", TextoChamadas(*avulsa_->RDprint1));
    ComparaComArquivo("guia_avulsa_3_itens.txt", Junta(avulsa_->RDprint1->TextoPaginas()));
}

// The host's preparation: typed items of existing products only, the company's place.
TEST_F(AvulsaTest, ItensDigitadosEEmpresa) {
    hostscreens::PreparaCertificadoAvulso(*avulsa_, {{5901, 10, 1, "CX"}, {5902, 20, 2, "CX"}}, 1);
    EXPECT_EQ(avulsa_->Q_Certificado_Avulsa->RecordCount(), 2);
    EXPECT_EQ(avulsa_->Q_Empresa->FieldByName("DESCRICAO_CIDADE").AsString().empty(), false);
    // A code without a product must be refused with an exception, not dropped from the list.
    const std::vector<hostscreens::TItemAvulso> inexistente = {{999999, 1, 1, "CX"}};
    EXPECT_THROW(hostscreens::PreparaCertificadoAvulso(*avulsa_, inexistente, 1), rtl::Exception);
}

}  // namespace
