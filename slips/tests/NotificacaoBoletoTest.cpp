// The e-mail of a slip on the demo database: the company switch, the
// client's financial addresses joined, the auto-text's tags replaced, the PDF
// attached (given, or the stored slip), and what queues nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "database/testing/BancoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_EdocImpressaoBoleto.h"

namespace {

// Each case runs the notification on the test database and then reads the queue tables back.
// Messages to the user go to the script, so an expected one has to be announced before the call
// that shows it.
class NotificacaoBoletoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder. TearDown removes the folder with all its files.
        pasta_ = std::filesystem::temp_directory_path() / ("korva-notif-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override {
        rtl::SetClock(nullptr);
        std::filesystem::remove_all(pasta_);
    }
    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return banco_.Valor(sql, p); }
    // Counts only notifications made for receivable titles, while Anexos below counts the
    // attachments of the whole table.
    int Notificacoes() {
        return static_cast<int>(Valor("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_FIN.TITULO_RECEBER'").AsInt64());
    }
    int Anexos() { return static_cast<int>(Valor("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO").AsInt64()); }
    std::string Pdf(const std::string& nome, const std::string& bytes) {
        const std::string caminho = (pasta_ / nome).string();
        // Binary mode keeps the bytes as they are on every platform. The stream is a temporary
        // that closes at the end of the statement, so the file is complete before its path is
        // returned.
        std::ofstream(caminho, std::ios::binary) << bytes;
        return caminho;
    }
    // The flag decides how missing notification data is reported: true raises an exception, false
    // shows a message and returns.
    std::unique_ptr<TF_eDocImpressaoBoleto> Novo(bool telaTitulo = true) {
        auto f = std::make_unique<TF_eDocImpressaoBoleto>();
        f->ImpressaoBoletoPelaTelaTituloReceber = telaTitulo;
        return f;
    }

    std::filesystem::path pasta_;
    testes::BancoTeste banco_{"JOAO", true};
    ui::TScriptedInteraction script_;
    // Must stay below script_: members are destroyed in reverse order, so the scope goes before
    // the script it refers to.
    ui::TInteractionScope scope_{script_};
};

// The explicit length of 12 keeps the zero byte and the two bytes after it; without it the literal
// would end at the zero. With the closing marker the sample has 18 bytes, so a text-like copy that
// stops at zero would be noticed.
const std::string kPdf = std::string("%PDF-1.4\n\0\x01\x02", 12) + "%%EOF\n";

TEST_F(NotificacaoBoletoTest, TwoFinancialAddressesMakeOneNotificationWithTagsAndThePdf) {
    const std::string caminho = Pdf("boleto_33002.pdf", kPdf);
    auto f = Novo();
    EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(33002, caminho, true));
    ASSERT_EQ(Notificacoes(), 1);
    const std::string sel = "SELECT {} FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_FIN.TITULO_RECEBER'";
    // Puts a column name in place of the braces. The count checked just before guarantees a single
    // matching row, so the value read belongs to the notification under test.
    auto campo = [&](const std::string& c) { return Valor(rtl::StringReplace(sel, "{}", c, false, false)).AsString(); };
    EXPECT_EQ(campo("DESTINATARIO"), "financeiro@frigomar.example.com.br;contas.receber@frigomar.example.com.br");
    EXPECT_EQ(campo("REMETENTE"), "cobranca@valedosertao.example.com.br");
    EXPECT_EQ(campo("ASSUNTO"), "Cobrança");
    EXPECT_EQ(campo("CHAVE"), "33002");
    EXPECT_EQ(campo("TIPO"), "E");
    EXPECT_EQ(campo("ENVIADO"), "0");
    const std::string mensagem = campo("MENSAGEM");
    EXPECT_NE(mensagem.find("Prezado cliente Frigomar Distribuidora de Alimentos S.A., segue o boleto com vencimento em "
                            "05/02/2027 (boleto_33002.pdf)."),
              std::string::npos)
        << mensagem;
    // An opening angle bracket left in the message would mean a tag that was not replaced.
    EXPECT_EQ(mensagem.find('<'), std::string::npos) << mensagem;
    ASSERT_EQ(Anexos(), 1);
    EXPECT_EQ(Valor("SELECT NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO").AsString(), "boleto_33002.pdf");
    const rtl::Blob anexo = Valor("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO").AsBlob();
    // The string is built from the blob's range, so the comparison covers the zero byte and what
    // follows it.
    EXPECT_EQ(std::string(anexo.begin(), anexo.end()), kPdf);
}

TEST_F(NotificacaoBoletoTest, CasesThatQueueNothing) {
    // Each case breaks one condition and leaves the others in place, so its result has a single
    // cause. The sender of two spaces shows that blanks count as empty.
    struct Caso {
        const char* nome;
        const char* preparo;  // SQL run first ("" for none)
        const char* desfaz;   // and undone after
        bool enviar;
    } casos[] = {
        {"not asked", "", "", false},
        {"company flag off", "UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 0 WHERE CODIGO_EMPRESA = 1",
         "UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1", true},
        {"empty sender", "UPDATE KORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = '  ' WHERE ID_PROCESSO_NOTIFICACAO = 1",
         "UPDATE KORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = 'cobranca@valedosertao.example.com.br' "
         "WHERE ID_PROCESSO_NOTIFICACAO = 1",
         true},
        {"no financial address", "UPDATE KORVA_VEN.ENTIDADE_EMAIL SET TIPO_MAIL = 'CP' WHERE ID_ENTIDADE = 3302",
         "UPDATE KORVA_VEN.ENTIDADE_EMAIL SET TIPO_MAIL = 'FI' WHERE ID_ENTIDADE = 3302", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (*caso.preparo) Exec(caso.preparo);
        // The call returns true although nothing is queued, so the result alone does not tell a
        // caller that an e-mail is on its way.
        EXPECT_TRUE(Novo()->GerarNotificacaoEnvioBoleto(33002, Pdf("b.pdf", kPdf), caso.enviar));
        EXPECT_EQ(Notificacoes(), 0);
        if (*caso.desfaz) Exec(caso.desfaz);
    }
    // Each case undone: the same call queues one.
    EXPECT_TRUE(Novo()->GerarNotificacaoEnvioBoleto(33002, Pdf("b.pdf", kPdf), true));
    // This also proves that the undo statements worked: with a condition still broken the count
    // would have stayed at 0.
    EXPECT_EQ(Notificacoes(), 1);
}

TEST_F(NotificacaoBoletoTest, WithoutPathTheStoredSlipGoesOrNothing) {
    auto f = Novo();
    // No stored slip: queued without attachment.
    EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(33002, true));
    EXPECT_EQ(Notificacoes(), 1);
    EXPECT_EQ(Anexos(), 0);
    // A stored slip: its PDF is attached.
    Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, "
         "NOME_ARQUIVO, BOLETO_IMPRESSO) VALUES (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, 33002, SYSDATE, "
         "'guardado.pdf', :1)",
         {rtl::Variant::FromBlob(rtl::Blob(kPdf.begin(), kPdf.end()))});
    // A second call for the same title queues a second notification; the earlier one does not
    // block it.
    EXPECT_TRUE(f->GerarNotificacaoEnvioBoleto(33002, true));
    EXPECT_EQ(Notificacoes(), 2);
    // One attachment for two notifications: the first was queued before a slip was stored and gets
    // none afterwards.
    ASSERT_EQ(Anexos(), 1);
    EXPECT_EQ(Valor("SELECT NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO").AsString(), "guardado.pdf");
    const rtl::Blob anexo = Valor("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO").AsBlob();
    EXPECT_EQ(std::string(anexo.begin(), anexo.end()), kPdf);
}

TEST_F(NotificacaoBoletoTest, ATitleWithoutClientHasNoNotificationData) {
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 33002");
    const std::string msg = "ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.";
    try {
        Novo(true)->GerarNotificacaoEnvioBoleto(33002, true);
        // Reached only when the call returns normally, and makes the test fail instead of passing
        // without an exception.
        ADD_FAILURE() << "not raised";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), msg);
    }
    script_.Message(msg);
    // With the flag false the same text is shown as a message, the call still returns true, and as
    // the count below confirms neither way queues anything.
    EXPECT_TRUE(Novo(false)->GerarNotificacaoEnvioBoleto(33002, true));
    script_.Verify();
    EXPECT_EQ(Notificacoes(), 0);
}

}  // namespace
