/*
 * Checks the notification composer at three levels: its text helpers on tables of cases, its
 * static validator and writer on hand-built lists, and the whole form driven through its controls.
 * The database tests share a fixture that seeds entities, their e-mail addresses and one
 * notification process, and they judge a send by querying the written rows. Where the code talks
 * to the user, a script holding the expected messages and their answers is filled first, put in
 * force by a scope around the action, and then verified. Attachments are real files made in a
 * temporary folder, because the writer reads their contents.
 */
#include "common/notify/U_Notify.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "common/routines/U_Arquivos.h"
#include "database/testing/BancoTeste.h"
#include "common/routines/tests/PastaDoTeste.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

using namespace ui;

// A unit is left only when its limit is exceeded: 1024 stays in bytes while 1025 becomes "1 Kb",
// since 1025 / 1024 is about 1.001 and rounds to 1. Fractions use a decimal comma, as in 1572864 /
// 1048576 = "1,5 Mb". The -1 that stands for a missing file gets no special text.
TEST(FormataTamanhoArquivo, UnitsByThreshold) {
    struct Caso {
        int64_t bytes;
        const char* esperado;
    } casos[] = {
        {-1, "-1 bytes"},           {1, "1 bytes"},           {1024, "1024 bytes"},
        {1025, "1 Kb"},             {1536, "1,5 Kb"},         {1048576, "1024 Kb"},
        {1048577, "1 Mb"},          {1572864, "1,5 Mb"},      {1073741824, "1024 Mb"},
        {1073741825, "1 Gb"},       {3221225472, "3 Gb"},
    };
    // The byte count is added to the failure text so that a failing row can be told from the
    // others.
    for (const Caso& c : casos) EXPECT_EQ(TF_Notify::FormataTamanhoArquivo(c.bytes), c.esperado) << c.bytes;
}

TEST(EmailValido, Addresses) {
    struct Caso {
        const char* email;
        bool valido;
    } casos[] = {
        {"ana@empresa.com.br", true},  {"a b@empresa.com", true},   {"ab@c.de", false},
        {"ana.empresa.com", false},    {"ana@@empresa.com", false}, {"ana@emp@resa.com", false},
        {"ana@empresacom", false},     {".ana@empresa.com", false}, {"ana@empresa.com.", false},
        {"@anaempresa.com", false},    {"anaempresa.com@", false},  {"ana@.empresa.com", false},
        {"ana.@empresa.com", false},   {"joão@empresa.com", false}, {"ana;bia@empresa.com", false},
        {"ana(x)@empresa.com", false}, {"ana+x@empresa.com", false},
    };
    for (const Caso& c : casos) EXPECT_EQ(TF_Notify::EmailValido(c.email), c.valido) << c.email;
}

TEST(SubstituiVariavelMensagem, EveryPlaceholderInAnyCase) {
    // The second value has angle brackets of its own: it must reach the text unchanged, as "Loja
    // <A>", and not be taken for one more placeholder.
    const std::vector<TTag> tags = {{rtl::Variant("<EMPRESA_CNPJ>"), rtl::Variant("12.345.678/0001-90")},
                                    {rtl::Variant("<CLIENTE>"), rtl::Variant("Loja <A>")}};
    struct Caso {
        const char* original;
        const char* esperado;
    } casos[] = {
        {"CNPJ <empresa_cnpj>", "CNPJ 12.345.678/0001-90"},
        {"<EMPRESA_CNPJ> e <Empresa_Cnpj>", "12.345.678/0001-90 e 12.345.678/0001-90"},
        {"Prezado <cliente>,", "Prezado Loja <A>,"},
        {"sem marcador", "sem marcador"},
    };
    for (const Caso& c : casos) EXPECT_EQ(TF_Notify::SubstituiVariavelMensagem(tags, c.original), c.esperado) << c.original;
}

namespace {

// Returns the full path, which goes into caminhoArquivo. Using a name twice within the same folder
// overwrites the first file.
std::string CriaArquivo(const std::string& nome, const std::string& conteudo) {
    const std::string caminho = PastaTemporaria() + "/" + nome;
    // The temporary stream is closed at the end of this statement, so the contents are on disk
    // before the path is returned. Binary mode keeps the bytes exactly as given, which the later
    // comparison with the stored attachment relies on.
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
}

// Builds an entity with the two placeholders that the test messages use. No attachment name is
// given for <LISTA_ANEXO>, yet the sending tests expect the names in the message, so the code
// under test has to supply them.
TEntidade Entidade(double id, const std::string& nome) {
    TEntidade e;
    e.idEntidade = rtl::Variant(id);
    e.adicionarTag(rtl::Variant("<LISTA_ANEXO>"), rtl::Variant(""));
    e.adicionarTag(rtl::Variant("<CLIENTE>"), rtl::Variant(nome));
    return e;
}

class Notificacao : public ::testing::Test {
protected:
    // Process 1 works with e-mails of type "FI", and the addresses are chosen around that: entity
    // 7 has two of them plus a "CO" one that must be left out, entity 8 has two, and entity 9 has
    // just a "CP" one, so it ends up with no address for this process.
    void SetUp() override {
        for (const char* sql : {
                 "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (7, 70, 'Loja Sete')",
                 "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (8, 80, 'Loja Oito')",
                 "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (9, 90, 'Loja Nove')",
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (1, 7, 'FI', 'fin7@loja.com.br')",
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (2, 7, 'CO', 'com7@loja.com.br')",
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (3, 7, 'FI', 'Cobranca7@loja.com.br')",
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (4, 8, 'FI', 'fin8@loja.com.br')",
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (5, 8, 'FI', 'fin8b@loja.com.br')",
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (6, 9, 'CP', 'compras9@loja.com.br')",
                 "INSERT INTO KORVA.PROCESSO_NOTIFICACAO VALUES (1, 'Cobrança', 'cobranca@korva.com.br')",
             })
            banco.Host().Execute(sql);
    }
    // Runs before the fixture's members are destroyed, so forms created through the application,
    // with their datasets, are gone while the database still exists.
    void TearDown() override { Application().DestroyComponents(); }

    int64_t Conta(const std::string& sql) { return banco.Valor(sql).AsInteger(); }

    // The user given here is the one expected in USUARIO_CRIACAO. The test framework builds a new
    // fixture object for each test, so every test opens its own database object and the row counts
    // need not allow for other tests.
    testes::BancoTeste banco{"JOAO"};
};

// Both notifications carry the same attachment list, so it is the writer that must sort out which
// file goes with which entity, both in the attachment rows and in the names put in the message.
TEST_F(Notificacao, EachNotificationIsWrittenWithItsOwnAttachments) {
    const std::string todos = CriaArquivo("boletos.pdf", "%PDF todos");
    const std::string sete = CriaArquivo("extrato7.pdf", "%PDF da loja 7");
    std::vector<TNotificacoes> lista(2);
    for (int i = 0; i < 2; ++i) {
        TNotificacoes& n = lista[i];
        n.Entidade = Entidade(i == 0 ? 7 : 8, i == 0 ? "Loja Sete" : "Loja Oito");
        n.chave = n.Entidade.idEntidade;
        n.tabela = "KORVA_VEN.ENTIDADE";
        n.remetente = "cobranca@korva.com.br";
        n.destinatario = i == 0 ? "fin7@loja.com.br" : "fin8@loja.com.br";
        n.assunto = "Aviso a <cliente>";
        n.mensagem = "Segue: <LISTA_ANEXO>";
        n.idProcesso = 1;
        n.codigoEmpresa = 1;
        // The id 0 sends boletos.pdf with both notifications, while extrato7.pdf belongs to entity
        // 7 and must be skipped for entity 8.
        n.ListaAnexos = {{"boletos.pdf", todos, "", 0}, {"extrato7.pdf", sete, "", 7}};
    }
    EXPECT_TRUE(TF_Notify::notificar(lista));

    struct Linha {
        const char* chave;
        const char* assunto;
        const char* mensagem;
        const char* anexos;
    } esperado[] = {
        {"7", "Aviso a Loja Sete", "Segue: boletos.pdf; extrato7.pdf", "boletos.pdf;extrato7.pdf"},
        {"8", "Aviso a Loja Oito", "Segue: boletos.pdf", "boletos.pdf"},
    };
    for (const Linha& l : esperado) {
        const std::string onde = std::string(" FROM KORVA.NOTIFICACAO WHERE CHAVE = '") + l.chave + "'";
        EXPECT_EQ(banco.Valor("SELECT ASSUNTO" + onde).AsString(), l.assunto) << l.chave;
        EXPECT_EQ(banco.Valor("SELECT MENSAGEM" + onde).AsString(), l.mensagem) << l.chave;
        // Four columns are checked in one string: type "E", sent flag 0, user "JOAO" and the table
        // name.
        EXPECT_EQ(banco.Valor("SELECT TIPO || ENVIADO || USUARIO_CRIACAO || TABELA" + onde).AsString(),
                  "E0JOAOKORVA_VEN.ENTIDADE")
            << l.chave;
        EXPECT_EQ(banco.Valor("SELECT GROUP_CONCAT(A.NOME_ARQUIVO, ';') FROM KORVA.NOTIFICACAO_ANEXO A JOIN "
                              "KORVA.NOTIFICACAO N ON N.ID_NOTIFICACAO = A.ID_NOTIFICACAO WHERE N.CHAVE = '" +
                              std::string(l.chave) + "' ORDER BY A.ID_NOTIFICACAO_ANEXO")
                      .AsString(),
                  l.anexos)
            << l.chave;
    }
    // The name identifies a single row, because this file was written for entity 7 alone.
    const rtl::Variant bytes = banco.Valor("SELECT ANEXO FROM KORVA.NOTIFICACAO_ANEXO WHERE NOME_ARQUIVO = 'extrato7.pdf'");
    const rtl::Blob& b = bytes.AsBlob();
    EXPECT_EQ(std::string(b.begin(), b.end()), "%PDF da loja 7");
}

// Makes an attachment fail in two ways, by a file that cannot be read and by an insert the
// database refuses. Either way the notification's own row and its other attachments must go too,
// while a later notification in the list is still written.
TEST_F(Notificacao, AFailingAttachmentLeavesNoNotificationRow) {
    const std::string bom = CriaArquivo("bom.pdf", "conteudo");
    std::vector<TNotificacoes> lista(2);
    lista[0].Entidade = Entidade(7, "Loja Sete");
    lista[0].chave = rtl::Variant(7.0);
    // The readable file stands before the missing one, so that there can already be an attachment
    // row to undo when the failure comes.
    lista[0].ListaAnexos = {{"bom.pdf", bom, "", 0}, {"sumido.pdf", PastaTemporaria() + "/nao-existe.pdf", "", 0}};
    lista[1].Entidade = Entidade(8, "Loja Oito");
    lista[1].chave = rtl::Variant(8.0);
    lista[1].ListaAnexos = {{"bom.pdf", bom, "", 0}};

    char* erro = nullptr;
    // The quoted name with a dot is one SQLite table name. A temporary trigger belongs to this
    // connection, so it acts on the writer only if that uses the same one. RAISE(ABORT) undoes
    // just the refused statement and leaves the transaction open, so the notification's row
    // disappears only if the writer itself undoes it.
    ASSERT_EQ(sqlite3_exec(banco.Handle(),
                           "CREATE TEMP TRIGGER recusa_anexo BEFORE INSERT ON \"KORVA.NOTIFICACAO_ANEXO\" "
                           "WHEN NEW.NOME_ARQUIVO = 'recusado.pdf' BEGIN SELECT RAISE(ABORT, 'anexo recusado'); END",
                           nullptr, nullptr, &erro),
              SQLITE_OK)
        << (erro ? erro : "");

    // notificar fails, telling the user once with the message given.
    auto falha = [](std::vector<TNotificacoes>& notificacoes, const std::string& mensagem) {
        TScriptedInteraction script;
        script.Message(mensagem);
        TInteractionScope scope(script);
        EXPECT_FALSE(TF_Notify::notificar(notificacoes)) << mensagem;
        script.Verify();
    };
    falha(lista, "Erro ao gerar Anexo Notificação. Erro: Não foi possível ler o arquivo");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '7'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '8'"), 1);
    // The one row left is the attachment of entity 8; bom.pdf of entity 7 was undone together with
    // its notification.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), 1);

    // The database refusing the insert itself undoes the notification too.
    std::vector<TNotificacoes> recusada(1);
    recusada[0].Entidade = Entidade(9, "Loja Nove");
    recusada[0].chave = rtl::Variant(9.0);
    recusada[0].ListaAnexos = {{"bom.pdf", bom, "", 0}, {"recusado.pdf", bom, "", 0}};
    falha(recusada, "Erro ao gerar Anexo Notificação. Erro: anexo recusado");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '9'"), 0);
    // Still the single row from the first round: the bom.pdf listed before the refused file has
    // not stayed behind.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), 1);
}

TEST_F(Notificacao, ValidationStopsAtTheFirstFaultyNotification) {
    auto nova = [](const char* mensagem, const char* remetente, const char* assunto, const char* destinatario) {
        TNotificacoes n;
        n.chave = rtl::Variant(7.0);
        n.nome = "Loja Sete";
        n.mensagem = mensagem;
        n.remetente = remetente;
        n.assunto = assunto;
        n.destinatario = destinatario;
        return n;
    };
    // Each refused case spoils one field of an otherwise valid notification. Blanks alone count as
    // empty, for the message and for the addresses. The addresses are checked one by one between
    // the ";" signs, so a trailing ";" leaves an empty piece and makes the whole field invalid.
    struct Caso {
        TNotificacoes n;
        const char* aviso;  // null: accepted
    } casos[] = {
        {nova(" ", "r@korva.com.br", "A", "d@loja.com.br"), "É Necessário Informar uma Mensagem para a Entidade: 7 - Loja Sete!"},
        {nova("M", "", "A", "d@loja.com.br"), "É Necessário Informar o Remetente para a Entidade: 7 - Loja Sete!"},
        {nova("M", "r@korva.com.br", "", "d@loja.com.br"), "É Necessário Informar o Assunto para a Entidade: 7 - Loja Sete!"},
        {nova("M", "r@korva.com.br", "A", "  "), "É Necessário informar o Email para a Entidade: 7 - Loja Sete!"},
        {nova("M", "r@korva.com.br", "A", "d@loja.com.br;"), "Email Inválido para a Entidade: 7 - Loja Sete!"},
        {nova("M", "r@korva.com.br", "A", "d@loja.com.br;xx"), "Email Inválido para a Entidade: 7 - Loja Sete!"},
        {nova("M", "r@korva.com.br", "A", "d@loja.com.br;e@loja.com.br"), nullptr},
    };
    for (const Caso& c : casos) {
        TScriptedInteraction script;
        if (c.aviso) script.Message(c.aviso);
        TInteractionScope scope(script);
        EXPECT_EQ(TF_Notify::validarListaDeEmail({c.n}), c.aviso == nullptr) << c.n.destinatario;
        script.Verify();
    }
}

// Follows one use of the form from start to end: prepare it, attach a file, check the recipient
// rows, try a send that validation stops, correct the rows, and send again. The steps build on
// each other, so their order matters.
TEST_F(Notificacao, TheComposerListsRecipientsAndSendsToTheMarkedOnes) {
    auto& form = Application().CreateForm<TF_Notify>("F_Notify");
    form.gerenciarNotificacoes(1, "KORVA_FIN.TITULO_RECEBER", {Entidade(7, "Loja Sete"), Entidade(8, "Loja Oito"),
                                                              Entidade(9, "Loja Nove")},
                               1, true);
    const std::string boleto = CriaArquivo("boleto.pdf", "%PDF");
    EXPECT_TRUE(form.adicionarAnexo({"boleto.pdf", boleto, TF_Notify::getTamanhoArquivoFormatado(boleto), 0}, 0));
    {
        TScriptedInteraction script;
        script.Message("ATENÇÃO: O Arquivo \" BOLETO.pdf\" já foi anexado. Por favor verifique.");
        TInteractionScope scope(script);
        // The duplicate check ignores letter case and the entity: "BOLETO.pdf" for entity 7
        // clashes with the "boleto.pdf" that goes to everyone.
        EXPECT_FALSE(form.adicionarAnexo({"BOLETO.pdf", boleto, "", 0}, 7));
        script.Verify();
    }
    EXPECT_EQ(form.Anexos().size(), 1u);
    // The sender is already chosen when the form is prepared, taken from the seeded row of process
    // 1.
    EXPECT_EQ(form.cmbRemetente->KeyValue().AsString(), "cobranca@korva.com.br");

    db::TDataSet& d = form.qryDestinatario;
    struct Linha {
        const char* codigo;
        const char* nome;
        const char* email;
    } linhas[] = {
        {"70", "Loja Sete", "fin7@loja.com.br;Cobranca7@loja.com.br"},
        {"80", "Loja Oito", "fin8@loja.com.br;fin8b@loja.com.br"},
        {"90", "Loja Nove", ""},
    };
    ASSERT_EQ(d.RecordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        d.SetRecNo(i + 1);
        EXPECT_EQ(d.FieldByName("CODIGO_CLIENTE").AsString(), linhas[i].codigo);
        EXPECT_EQ(d.FieldByName("RAZAO_SOCIAL").AsString(), linhas[i].nome);
        EXPECT_EQ(d.FieldByName("EMAIL").AsString(), linhas[i].email) << linhas[i].nome;
        EXPECT_EQ(d.FieldByName("SELECIONADO").AsInteger(), 1);
    }
    form.Show();
    EXPECT_EQ(form.lvAnexos->Items.size(), 1u);
    form.edtAssunto->SetText("Boleto de <CLIENTE>");
    form.meMensagens->SetText("Anexos: <lista_anexo>");

    // Loja Nove has no address of the process: sending stops there.
    {
        TScriptedInteraction script;
        script.Message("Deseja Enviar as Notificações?", mrYes)
            .Message("É Necessário informar o Email para a Entidade: 9 - Loja Nove!");
        TInteractionScope scope(script);
        form.btnEnviar->Click();
        script.Verify();
    }
    // Entities 7 and 8 were valid, yet nothing was written for them: the whole list must pass
    // validation before the first row is inserted.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 0);

    // Unmark Loja Nove, give Loja Oito a new address besides one it has in another case.
    d.SetRecNo(3);
    d.Edit();
    d.FieldByName("SELECIONADO").SetAsInteger(0);
    d.Post();
    // Inverting twice takes the marks from 1,1,0 to 0,0,1 and back to 1,1,0, so the send below
    // also shows that the buttons keep the user's choice.
    form.b_InverterSelecaoClick();
    form.b_InverterSelecaoClick();
    // Edit works on the current record, so the row is chosen again instead of relying on where the
    // inversions left the cursor.
    d.SetRecNo(2);
    d.Edit();
    d.FieldByName("EMAIL").SetAsString("FIN8@loja.com.br; Novo8@Loja.com.br");
    d.Post();
    {
        TScriptedInteraction script;
        script.Message("Deseja Enviar as Notificações?", mrYes).Message("Notificações Geradas com Sucesso!");
        TInteractionScope scope(script);
        form.btnEnviar->Click();
        script.Verify();
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO"), 2);
    EXPECT_EQ(banco.Valor("SELECT ASSUNTO FROM KORVA.NOTIFICACAO WHERE CHAVE = '8'").AsString(), "Boleto de Loja Oito");
    EXPECT_EQ(banco.Valor("SELECT MENSAGEM FROM KORVA.NOTIFICACAO WHERE CHAVE = '8'").AsString(), "Anexos: boleto.pdf");
    EXPECT_EQ(banco.Valor("SELECT REMETENTE FROM KORVA.NOTIFICACAO WHERE CHAVE = '7'").AsString(),
              "cobranca@korva.com.br");
    // One file with id 0 and two marked recipients give two rows, one for each notification.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), 2);
    // The three are fin8, fin8b and novo8: taking fin8b out of the recipient field does not delete
    // it from the entity.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 8"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 8 AND EMAIL = "
                    "'novo8@loja.com.br' AND TIPO_MAIL = 'FI'"),
              1);
    // A successful send also closes the form.
    EXPECT_FALSE(form.Visible());
}

TEST_F(Notificacao, SelectionButtons) {
    auto& form = Application().CreateForm<TF_Notify>("F_Notify");
    form.gerenciarNotificacoes(1, "T", {Entidade(7, "a"), Entidade(8, "b"), Entidade(9, "c")}, 1, false);
    db::TDataSet& d = form.qryDestinatario;
    // Reads the marks by row index, counted from 0, without moving the current record, whereas
    // SetRecNo counts from 1. The result has one digit per row, in row order.
    auto marcas = [&] {
        std::string s;
        for (int i = 0; i < d.RecordCount(); ++i) s += d.ValueAt(i, d.FieldByName("SELECIONADO")).AsString();
        return s;
    };
    // The last argument of gerenciarNotificacoes was false, so the attachment panel is hidden and
    // the message box has the height that goes with that layout.
    EXPECT_FALSE(form.pnlAnexo->Visible());
    EXPECT_EQ(form.meMensagens->Height(), 378);
    d.SetRecNo(2);
    d.Edit();
    d.FieldByName("SELECIONADO").SetAsInteger(0);
    d.Post();
    form.b_InverterSelecaoClick();
    // Row 2 was unmarked by hand, so 1,0,1 becomes 0,1,0.
    EXPECT_EQ(marcas(), "010");
    form.b_SelecionarTodosClick();
    EXPECT_EQ(marcas(), "111");
    form.b_DesmarcarTodosClick();
    EXPECT_EQ(marcas(), "000");
    TScriptedInteraction script;
    // The question comes before the check for marked recipients, so the user confirms first and is
    // then told that nobody is selected.
    script.Message("Deseja Enviar as Notificações?", mrYes)
        .Message("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.");
    TInteractionScope scope(script);
    form.btnEnviar->Click();
    script.Verify();
}

}  // namespace

namespace {

// Here the caller already has a transaction open. A failed notification must be undone without
// rolling back the caller's own work or the notifications that succeed.
TEST_F(Notificacao, InsideTheCallersTransactionOnlyTheFailedNotificationIsUndone) {
    const std::string bom = CriaArquivo("bom.pdf", "conteudo");
    std::vector<TNotificacoes> lista(2);
    lista[0].Entidade = Entidade(7, "Loja Sete");
    lista[0].chave = rtl::Variant(7.0);
    lista[0].ListaAnexos = {{"sumido.pdf", PastaTemporaria() + "/nao-existe.pdf", "", 0}};
    lista[1].Entidade = Entidade(8, "Loja Oito");
    lista[1].chave = rtl::Variant(8.0);
    lista[1].ListaAnexos = {{"bom.pdf", bom, "", 0}};

    banco.Database1().StartTransaction();
    // This row is the caller's own work: it would be lost if the failure below rolled back the
    // whole transaction.
    banco.Database1().ExecSQL("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (10, 100, 'Do chamador')");
    TScriptedInteraction script;
    script.Message("Erro ao gerar Anexo Notificação. Erro: Não foi possível ler o arquivo");
    {
        TInteractionScope scope(script);
        EXPECT_FALSE(TF_Notify::notificar(lista));
    }
    script.Verify();
    // The writer must not end a transaction it did not start. The test stops here if it did, since
    // the commit that follows would have nothing to act on.
    ASSERT_TRUE(banco.Database1().InTransaction());
    banco.Database1().Commit();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '7'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '8'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = 10"), 1);
}

}  // namespace
