// Approval of manual receivable titles on the demo database: the button and
// the strip by the company's setting and the title's situation, sending with
// the stored report, taking back, and the list's reports.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "platform/rtl/DateTime.h"
#include "receivables/tests/TituloReceberFixture.h"

namespace {

using ui::TFormDriver;

// The text of a PDF as pdftotext lays it out.
std::string TextoPdf(const rtl::Blob& pdf) {
    const std::string arquivo = ArquivoTemporario("anexo", ".pdf");
    GravaArquivoCompleto(arquivo, std::vector<uint8_t>(pdf.begin(), pdf.end()));
    std::string saida;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("pdftotext -layout '" + arquivo + "' -").c_str(), "r"), pclose);
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p.get())) > 0;) saida.append(buf, n);
    p.reset();
    std::filesystem::remove(arquivo);
    return saida;
}

// The program's temporary folder's reports of title 2 ("TR2_...").
std::vector<std::string> RelatoriosNaPasta() {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(PastaTemporaria()))
        if (e.path().filename().string().rfind("TR2_", 0) == 0) r.push_back(e.path().string());
    return r;
}

const std::string kPendentes =
    "Existem Solicitações Pendentes de Aprovação para este Título! Aguarde passar pelo processo de Aprovação para "
    "Reabrir e realizar novas alterações!.";

class TituloReceberAprovacaoTest : public TituloReceberTest {
protected:
    void SetUp() override {
        TituloReceberTest::SetUp();
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 15) + 10.0 / 24; });
    }
    void TearDown() override {
        rtl::SetClock({});
        TituloReceberTest::TearDown();
    }
    void Executa(const std::string& sql) { banco_.Host().Execute(sql); }
    std::string Texto(const std::string& sql) {
        auto st = banco_.Host().Prepare(sql);
        return st->Step() && !st->Column(0).IsNull() ? st->Column(0).AsString() : std::string("<null>");
    }
    void ExigeAprovacao() { Executa("UPDATE KORVA_FIN.PARAMETROS SET OBRIG_APROV_RECEBER_MANUAIS = 1 WHERE CODIGO_EMPRESA = 1"); }
    // Title 2 (manual, "Diversos", company 1) in the given situation, approved by JOAO when "A".
    void Situacao(const std::string& s) {
        Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = '" + s +
                "', USUARIO_APROVACAO = 'JOAO', DATA_APROVACAO = TO_DATE('02/12/2026', 'DD/MM/YYYY') "
                "WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    }
    std::string SituacaoGravada() { return Texto("SELECT SITUACAO_APROVACAO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2"); }
    int Anexos() {
        return std::stoi(Texto("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 2"));
    }
    rtl::Blob Anexo() {
        auto st = banco_.Host().Prepare(
            "SELECT RELATORIO_APROVACAO FROM KORVA_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 2");
        return st->Step() ? st->Column(0).AsBlob() : rtl::Blob{};
    }
};

// Whether the button and the strip appear, with the caption and colour of the situation.
TEST_F(TituloReceberAprovacaoTest, ButtonAndStripFollowTheSettingAndTheSituation) {
    struct Caso {
        const char* nome;
        bool exige;
        const char* situacao;
        bool visivel;
        std::string legenda;
        ui::TColor cor;
        std::string rotulo;
    } casos[] = {
        {"no approval requirement", false, "P", false, "", 0, ""},
        {"pending", true, "P", true, "Enviar Aprovação", 0x00E4782B, "Aprovação"},
        {"awaiting approval", true, "N", true, "Retornar Edição", ui::clYellow, "Aprovação"},
        {"approved", true, "A", true, "Retornar Edição", 0x000F9E00, "Aprovação"},
        {"rejected", true, "R", true, "Retornar Edição", ui::clRed, "Reprovação"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa(std::string("UPDATE KORVA_FIN.PARAMETROS SET OBRIG_APROV_RECEBER_MANUAIS = ") + (c.exige ? "1" : "0") +
                " WHERE CODIGO_EMPRESA = 1");
        Situacao(c.situacao);
        Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET USUARIO_CRIACAO = 'ANA', DATA_CRIACAO = TO_DATE('01/12/2026', "
                "'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_RECEBER = 2");
        EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
            EXPECT_EQ(ed.B_EnviarAprovacao->Visible(), c.visivel);
            EXPECT_EQ(ed.pnlSituacaoAprovacao->Visible(), c.visivel);
            if (c.visivel) {
                EXPECT_EQ(ed.B_EnviarAprovacao->Caption(), c.legenda);
                EXPECT_EQ(ed.pnlSituacaoAprovacao->Color(), c.cor);
                EXPECT_EQ(ed.Label36->Caption(), c.rotulo);
            }
            // the "Usuários" box shows who made the title whatever the setting
            EXPECT_EQ(ed.DBText24->Caption(), "ANA");
            EXPECT_EQ(ed.DBText38->Caption(), "01/12/2026");
            // a title out of edition opens locked
            EXPECT_EQ(ed.perfil == PerfilTitulo::Bloqueado, std::string(c.situacao) != "P");
            d.Close();
        });
    }
}

// The refusals, taking an approved title back, and sending it again.
TEST_F(TituloReceberAprovacaoTest, SendAndTakeBackMoveTheTitleAndStoreItsReport) {
    ExigeAprovacao();
    // settled: refused
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = TO_DATE('10/12/2026', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe&) {
        script_.Message("Operação não permitida! O Título já foi baixado.");
        d.Click("B_EnviarAprovacao");
        script_.Verify();
        d.Close();
    });
    Executa("UPDATE KORVA_FIN.TITULO_RECEBER SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    // awaiting approval: neither sent again nor taken back
    Situacao("N");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe&) {
        script_.Message(kPendentes);
        d.Click("B_EnviarAprovacao");
        script_.Verify();
        d.Close();
    });
    EXPECT_EQ(SituacaoGravada(), "N");

    // approved: the question warns, Yes takes it back with its approval cleared
    Situacao("A");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        script_.Message("Título a Receber já Aprovado! Deseja Deseja remover a aprovação?", ui::mrYes);
        d.Click("B_EnviarAprovacao");
        script_.Verify();
        EXPECT_EQ(ed.B_EnviarAprovacao->Caption(), "Enviar Aprovação");
        EXPECT_EQ(ed.B_EnviarAprovacao->Hint(), "Enviar Título para Aprovação");
        EXPECT_EQ(ed.DBText_DESCRICAO_SITUACAO->Caption(), "Pendente");
        EXPECT_FALSE(ed.DBEdit4->ReadOnly());
        d.Close();
    });
    EXPECT_EQ(SituacaoGravada(), "P");
    EXPECT_EQ(Texto("SELECT USUARIO_APROVACAO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2"), "<null>");
    EXPECT_EQ(Texto("SELECT DATA_APROVACAO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 2"), "<null>");
    EXPECT_EQ(Anexos(), 0);

    // pending: sent, locked at once, yellow strip, the report stored and no file left
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        script_.Message("Deseja Enviar para Aprovação o Título à Receber?", ui::mrYes);
        d.Click("B_EnviarAprovacao");
        script_.Verify();
        EXPECT_EQ(ed.B_EnviarAprovacao->Caption(), "Retornar Edição");
        EXPECT_EQ(ed.B_EnviarAprovacao->Hint(), "Retornar Enviar Título Edição");
        EXPECT_EQ(ed.DBText_DESCRICAO_SITUACAO->Caption(), "Aguardando Aprovação");
        EXPECT_EQ(ed.pnlSituacaoAprovacao->Color(), ui::clYellow);
        EXPECT_EQ(ed.DBText_DESCRICAO_SITUACAO->Font().Color, ui::clBlack);
        EXPECT_TRUE(ed.DBEdit4->ReadOnly());
        EXPECT_TRUE(ed.DBEdit1->ReadOnly());
        // nothing left to save: closing asks nothing
        d.Close();
    });
    EXPECT_EQ(SituacaoGravada(), "N");
    ASSERT_EQ(Anexos(), 1);
    EXPECT_EQ(Texto("SELECT NOME_RELATORIO FROM KORVA_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 2")
                  .rfind("TR2_15122026_", 0),
              0u);
    const std::string texto = TextoPdf(Anexo());
    EXPECT_NE(texto.find("Título a Receber Manual"), std::string::npos) << texto;
    EXPECT_NE(texto.find("1002"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Distribuidora de Carnes Litoral"), std::string::npos) << texto;
    EXPECT_TRUE(RelatoriosNaPasta().empty());
}

// A report that cannot be stored leaves the title as it was, with the failure message.
TEST_F(TituloReceberAprovacaoTest, FailingReportLeavesTheTitleAsItWas) {
    ExigeAprovacao();
    Situacao("P");
    Executa("DROP TABLE KORVA_FIN.TITULO_RECEBER_ANEXO");
    EditaTitulo(2, [&](TFormDriver& d, TF_Titulo_Receber_Novo_Detalhe& ed) {
        script_.Message("Deseja Enviar para Aprovação o Título à Receber?", ui::mrYes);
        script_.Message("Falha ao enviar o Título à Receber para Aprovação. Erro: ");
        d.Click("B_EnviarAprovacao");
        script_.Verify();
        EXPECT_EQ(ed.B_EnviarAprovacao->Caption(), "Enviar Aprovação");
        EXPECT_EQ(ed.MainTable->FieldByName("SITUACAO_APROVACAO").AsString(), "P");
        EXPECT_NE(ed.perfil, PerfilTitulo::Bloqueado);
        d.Close();
    });
    EXPECT_EQ(SituacaoGravada(), "P");
    EXPECT_TRUE(RelatoriosNaPasta().empty());
}

// The one-title report called by itself: one annex row per title, rewritten;
// an unknown key says so on screen and stores nothing.
TEST_F(TituloReceberAprovacaoTest, TitleReportUpsertsTheAnnexRow) {
    TF_Titulo_Receber_Novo& l = AbreLista();
    const rtl::TDateTime hoje = rtl::EncodeDate(2026, 12, 15);
    l.GeraRelatorio(2, hoje, 1);
    l.GeraRelatorio(2, hoje, 1);
    EXPECT_EQ(Anexos(), 1);
    EXPECT_NE(TextoPdf(Anexo()).find("1002"), std::string::npos);
    EXPECT_TRUE(RelatoriosNaPasta().empty());

    l.GeraRelatorio(-1, hoje, 1);
    script_.Message("Não Existe dados para ser impresso.");
    l.GeraRelatorio(-1, hoje, 0);
    script_.Verify();
    EXPECT_EQ(std::stoi(Texto("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_ANEXO")), 1);

    script_.Modal("F_Preview", [&](TFormDriver& p) {
        auto& v = static_cast<TF_Preview&>(p.Form());
        EXPECT_EQ(v.Model()->FindPage("Distribuidora de Carnes Litoral"), 1);
        p.Click("B_Sair");
    });
    l.GeraRelatorio(2, hoje, 0);
    script_.Verify();
}

// Several workstations sending the same title at once leave one annex row.
TEST_F(TituloReceberAprovacaoTest, ConcurrentReportsOfATitleLeaveOneAnnexRow) {
    const std::string caminho = banco_.Path();
    std::vector<pid_t> filhos;
    for (int p = 0; p < 4; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                // a connection of its own: the parent's is never used here
                db::OpenOptions o;
                o.user = "MARIA";
                o.busyTimeoutMs = 20000;
                auto c = db::Connection::Open(caminho, o);
                banco_.Database1().AdoptHandle(c->Handle());
                for (int i = 0; i < 3; ++i)
                    GravaAnexoTitulo(2, "TR2_" + std::to_string(p) + "_" + std::to_string(i) + ".PDF",
                                     rtl::Blob{'%', 'P', 'D', 'F', static_cast<uint8_t>('0' + p)});
            } catch (...) {
                rc = 1;
            }
            ::_exit(rc);
        }
        filhos.push_back(pid);
    }
    for (pid_t pid : filhos) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Anexos(), 1);
    EXPECT_EQ(Texto("SELECT NOME_RELATORIO FROM KORVA_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 2").substr(5),
              "_2.PDF");
}

// "&Imprime": the listing of the titles found, with the search's marks and the totals.
TEST_F(TituloReceberAprovacaoTest, ListingPreviewsTheTitlesFound) {
    TF_Titulo_Receber_Novo& l = AbreLista();
    l.CheckBox2->SetChecked(true);
    l.B_Pesquisa->Click();
    script_.Modal("F_Preview", [&](TFormDriver& p) {
        auto& v = static_cast<TF_Preview&>(p.Form());
        EXPECT_EQ(v.Caption(), "Listagem de Títulos a Receber");
        const print::TPreviewModel& m = *v.Model();
        EXPECT_EQ(m.FindPage("Listagem de Títulos a Receber"), 1);
        EXPECT_EQ(m.FindPage("[X] Abertos"), 1);
        EXPECT_EQ(m.FindPage("[X] Liquidados"), 1);
        EXPECT_EQ(m.FindPage("[ ] Vencidos"), 1);
        EXPECT_EQ(m.FindPage("Distribuidora de Carnes Litoral"), 1);
        EXPECT_EQ(m.FindPage("2.500,50"), 1);
        EXPECT_EQ(m.FindPage("Total"), m.PageCount());  // the totals close the listing
        EXPECT_EQ(m.FindPage("MARIA"), 1);
        p.Click("B_Sair");
    });
    TFormDriver(l).Click("B_Print");
    script_.Verify();
}

// "&Boleto" over several marked titles asks in the plural; "Não" stops there.
TEST_F(TituloReceberAprovacaoTest, SlipCommandAsksInThePluralForSeveralTitles) {
    TF_Titulo_Receber_Novo& l = AbreLista();
    l.B_Pesquisa->Click();
    ASSERT_GT(l.Q_Titulo_Receber->RecordCount(), 1);
    l.MarcaSelecao(1);
    script_.Message("Confirma a geração dos boletos dos Títulos selecionados?", ui::mrNo);
    TFormDriver(l).Click("b_Boleto");
    script_.Verify();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA"), "0");
}

}  // namespace
