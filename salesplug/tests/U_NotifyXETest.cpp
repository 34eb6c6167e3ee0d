/*
 * Checks that TF_NotifyXE writes notifications and their attached files through the second
 * connection, and what remains when a file cannot be read. The fixture opens that connection, puts
 * three small files on disk and builds notifications whose attachment list mixes shared files with
 * files of one entity. Results are read back through the host's connection, which sees only what
 * the second one has committed. The failure tests script the expected error box, with and without
 * a transaction already open in the caller.
 */
#include "salesplug/U_NotifyXE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

class NotifyXETeste : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = std::filesystem::temp_directory_path() / ("korva_notifyxe_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        // The contents matter as well: \"conteudo de a.txt\" has 17 bytes, the length the first
        // test expects in the ANEXO column.
        for (const char* nome : {"a.txt", "b.txt", "c.txt"}) std::ofstream(pasta_ / nome) << "conteudo de " << nome;
        banco_.Abre();
        writer_ = ui::MakeOwned<TF_NotifyXE>("F_NotifyXE");
    }
    void TearDown() override {
        // The writer goes before banco_, which owns the connection it writes through and is
        // destroyed only after TearDown.
        writer_.reset();
        std::filesystem::remove_all(pasta_);
    }
    TAnexo Anexo(const std::string& nome, double entidade) {
        return TAnexo{nome, (pasta_ / nome).string(), "", entidade};
    }
    TNotificacoes Notificacao(double entidade, const std::string& assunto) {
        TNotificacoes n;
        n.chave = rtl::Variant(entidade);
        n.tabela = "KORVA_MAT.ORDEM_COMPRA";
        n.remetente = "compras@acme.com.br";
        n.destinatario = "fornecedor@x.com.br";
        n.assunto = assunto;
        n.mensagem = "Anexos: <LISTA_ANEXO>";
        n.codigoEmpresa = 3;
        n.idProcesso = 2;
        n.Entidade.idEntidade = rtl::Variant(entidade);
        // The tag is in capitals while the first test's subject has <empresa>, so the replacement
        // has to ignore case to give \"Pedido da ACME\".
        n.Entidade.adicionarTag(rtl::Variant("<EMPRESA>"), rtl::Variant("ACME"));
        n.Entidade.adicionarTag(rtl::Variant("<LISTA_ANEXO>"), rtl::Variant(""));
        // Entity 0 marks a file that goes with every notification, any other number one that goes
        // only with that entity. Entity 7 therefore gets a.txt and b.txt, entity 8 gets a.txt and
        // c.txt.
        n.ListaAnexos = {Anexo("a.txt", 0), Anexo("b.txt", 7), Anexo("c.txt", 8)};
        return n;
    }
    std::string Linhas(const std::string& sql) {
        std::string s;
        auto st = banco_.Host().Prepare(sql);
        while (st->Step()) s += (s.empty() ? "" : "|") + st->Column(0).AsString();
        return s;
    }
    BancoVendas banco_;
    std::filesystem::path pasta_;
    ui::TOwned<TF_NotifyXE> writer_;
};

TEST_F(NotifyXETeste, WritesEachNotificationWithItsEntitysFiles) {
    std::vector<TNotificacoes> lista = {Notificacao(7, "Pedido da <empresa>"), Notificacao(8, "Outro")};
    // The <LISTA_ANEXO> tag was registered with an empty value, so the file names in the stored
    // messages can only come from notificar itself.
    EXPECT_TRUE(writer_->notificar(lista));
    EXPECT_EQ(Linhas("SELECT CHAVE || ';' || ASSUNTO || ';' || MENSAGEM || ';' || TIPO || ';' || ENVIADO || ';' || "
                     "USUARIO_CRIACAO || ';' || CODIGO_EMPRESA FROM KORVA.NOTIFICACAO ORDER BY ID_NOTIFICACAO"),
              "7;Pedido da ACME;Anexos: a.txt; b.txt;E;0;JOAO;3|8;Outro;Anexos: a.txt; c.txt;E;0;JOAO;3");
    EXPECT_EQ(Linhas("SELECT N.CHAVE || ':' || A.NOME_ARQUIVO FROM KORVA.NOTIFICACAO_ANEXO A JOIN KORVA.NOTIFICACAO N "
                     "ON N.ID_NOTIFICACAO = A.ID_NOTIFICACAO ORDER BY A.ID_NOTIFICACAO_ANEXO"),
              "7:a.txt|7:b.txt|8:a.txt|8:c.txt");
    EXPECT_EQ(Linhas("SELECT DISTINCT LENGTH(ANEXO) FROM KORVA.NOTIFICACAO_ANEXO WHERE NOME_ARQUIVO = 'a.txt'"),
              "17");
    // Dated at midnight of the server's day.
    auto st = banco_.Host().Prepare("SELECT DATA_CRIACAO FROM KORVA.NOTIFICACAO");
    while (st->Step()) {
        const double data = st->Column(0).AsFloat();
        EXPECT_EQ(data, std::floor(data)) << "creation date keeps a time";
        // The day of margin covers a run that passes midnight between the insert and this check.
        EXPECT_NEAR(data, std::floor(rtl::Now()), 1.0);
    }
}

TEST_F(NotifyXETeste, AFailedAttachmentUndoesItsNotificationOnly) {
    std::vector<TNotificacoes> lista = {Notificacao(7, "Primeira"), Notificacao(8, "Segunda")};
    // This file was never created, and entity 0 attaches it to the first notification. It is last
    // in the list, after the valid a.txt and b.txt, so rows already written have to be undone too.
    lista[0].ListaAnexos.push_back(Anexo("sumiu.pdf", 0));
    ui::TScriptedInteraction script;
    ui::TInteractionScope scope(script);
    // The script expects this one box and answers OK; Verify then fails if it was not shown.
    script.Message("Erro ao gerar Anexo Notificação. Erro: ", ui::mrOk);
    EXPECT_FALSE(writer_->notificar(lista)) << "a failure told as success";
    script.Verify();
    EXPECT_EQ(Linhas("SELECT ASSUNTO FROM KORVA.NOTIFICACAO"), "Segunda");
    // The two rows left are a.txt and c.txt of entity 8; any more would be remains of the first
    // notification.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), "2");
}

// A notification without its files must not stay in the caller's transaction.
TEST_F(NotifyXETeste, InsideTheCallersTransactionOnlyTheFailedNotificationIsUndone) {
    std::vector<TNotificacoes> lista = {Notificacao(7, "Primeira"), Notificacao(8, "Segunda")};
    lista[0].ListaAnexos.push_back(Anexo("sumiu.pdf", 0));
    db::TFDConnection& conexao = *Global_Library->DBXConnection;
    conexao.StartTransaction();
    // The caller's own work, done before the failure: rolling back the whole transaction would
    // lose this row along with the failed notification.
    conexao.ExecSQL("INSERT INTO KORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (77, 'OC')");
    ui::TScriptedInteraction script;
    {
        ui::TInteractionScope scope(script);
        script.Message("Erro ao gerar Anexo Notificação. Erro: ", ui::mrOk);
        EXPECT_FALSE(writer_->notificar(lista));
    }
    script.Verify();
    // The writer may neither commit nor roll back a transaction it did not start, so it must still
    // be open for the caller's commit.
    ASSERT_TRUE(conexao.InTransaction()) << "the caller's transaction was ended";
    conexao.Commit();
    EXPECT_EQ(Linhas("SELECT ASSUNTO FROM KORVA.NOTIFICACAO"), "Segunda");
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), "2");
    EXPECT_EQ(Linhas("SELECT DESCRICAO FROM KORVA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = 77"), "OC");
}

TEST(NotifyXE, NeedsTheSecondConnection) {
    auto writer = ui::MakeOwned<TF_NotifyXE>("F_NotifyXE");
    std::vector<TNotificacoes> lista(1);
    // No BancoVendas exists in this test, so there is no second connection, and the call must
    // raise an exception rather than return false.
    EXPECT_THROW(writer->notificar(lista), rtl::Exception);
}

}  // namespace
