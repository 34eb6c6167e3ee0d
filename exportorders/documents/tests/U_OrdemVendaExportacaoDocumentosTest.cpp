// Documents from stored templates of an export order, driven as a user
// would: the invoices and documents marked for sending, the printer path
// (report preview, DOCX written and opened, log rows), the e-mail path (one
// dialog per document, from the invoice under the cursor, the message at the
// local SMTP server, the log row of what went out), and templates that try
// to write data or paths outside the temporary folder.
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors/U_Erro.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentosEmail.h"
#include "platform/net/BibliotecaEmail.h"
#include "platform/net/testing/ServidorSmtpTeste.h"
#include "platform/print/Docx.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using ui::TFormDriver;

// The SQL texts below repeat these two as the literals 5301 and 2, so a change here must be made
// there too.
constexpr double kOrdem = 5301, kEmpresa = 2;
// SetUp puts this in the environment, so a password encrypted by a test can be decrypted by the
// dialog under the same setting.
const char* kChave = "8f6e2c1a9b7d5e3f0a1c2b4d6e8f0a1b3c5d7e9f1a2b3c4d5e6f7a8b9c0d1e2f";

// Wraps paragraphs in the smallest document body. The text is inserted unescaped, so callers write
// the placeholder marks as &lt;&lt; and &gt;&gt;.
std::string Corpo(const std::string& paragrafos) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           paragrafos + "</w:body></w:document>";
}

// Binary mode matters because a DOCX is a zip archive. A file that cannot be opened gives an empty
// string, which then fails the caller's comparison.
std::string Le(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own database, error form and scripted user, and replaces the opening of
// files by a list of paths. Templates must be added before the screen is shown, since the tests
// expect them in its document list.
class DocumentosOrdemVendaTeste : public ::testing::Test {
protected:
    // The user name matters beyond the login: the group membership in SetUp and the USUARIO column
    // of the log are checked against it.
    DocumentosOrdemVendaTeste() : banco_("MARIA", true) {}
    void SetUp() override {
        erro_ = &ui::Application().CreateForm<TF_Erro>("F_Erro");
        F_Erro = erro_;
        // Exceptions that leave an event handler reach the error form, which is how a test can
        // expect a modal F_Erro after a click.
        ui::Application().OnException = [this](ui::TObject* s, const std::exception& e) {
            erro_->Translate(s, e);
        };
        // The real opener is kept for TearDown; the substitute records the path and reports
        // success, so no program starts on the test machine.
        abridor_ = AbridorArquivoArmazenado;
        AbridorArquivoArmazenado = [this](const std::string& a) {
            abertos_.push_back(a);
            return true;
        };
        ::setenv("KORVA_SMTP_CA_FILE", net::testing::CertificadosTeste().CaFile.c_str(), 1);
        ::setenv("KORVA_CHAVE_EMAIL", kChave, 1);
        // the order's documents are the test's own
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 5301");
        // Modelo files its templates under this group 58001, to which the test user is given
        // access.
        Executa("INSERT INTO KORVA.GRUPO_DOCUMENTO VALUES (58001, 'Exportação')");
        Executa("INSERT INTO KORVA.GRUPO_DOCUMENTO_USUARIO VALUES (58001, 'MARIA')");
        Executa("INSERT INTO KORVA.GRUPO_DOCUMENTO_PASTA VALUES (58001, 'Comerciais', 58001)");
        // Entity 7 is the test user's employee record; the dialog takes the sender's address from
        // it.
        Executa("UPDATE KORVA_VEN.ENTIDADE SET E_MAIL = 'maria@valedosertao.example.com.br' WHERE ID_ENTIDADE = 7");
        // The defaults are a local server without SSL from the start and without login. A test
        // that sends also sets PORTA, because the port is known only once its server runs.
        Executa("UPDATE KORVA_FIS.EMPRESA SET SMTP = '127.0.0.1', POSSUI_CONEXAO_SEGURA_SSL = 0, "
                "UTILIZA_AUTENTICACAO_SERVIDOR = 0 WHERE CODIGO_EMPRESA = 2");
    }
    void TearDown() override {
        // The substitute captures this fixture, so it must not outlive it; the same holds for
        // OnException below.
        AbridorArquivoArmazenado = abridor_;
        ::unsetenv("KORVA_SMTP_CA_FILE");
        ::unsetenv("KORVA_CHAVE_EMAIL");
        ui::Application().OnException = nullptr;
        // The form is freed before the global pointer is cleared, and after the handler that uses
        // it has been removed.
        ui::Application().FreeComponent(*erro_);
        F_Erro = nullptr;
    }

    void Executa(const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
        banco_.Host().Execute(sql, params);
    }
    // A template of the order, with one stored query.
    void Modelo(int id, const char* tipo, const std::string& descricao, const std::string& arquivo,
                const std::string& modelo, const std::string& sql, const std::string& nomeQuery = "Invoice") {
        // The template goes in as a blob built from the bytes of the string, so a DOCX with zero
        // bytes is stored whole.
        Executa("INSERT INTO KORVA.MODELO_DOCUMENTO VALUES (:1, 58001, :2, :3, :4, :5)",
                {rtl::Variant(id), rtl::Variant(descricao), rtl::Variant(tipo), rtl::Variant(arquivo),
                 rtl::Variant::FromBlob(rtl::Blob(modelo.begin(), modelo.end()))});
        // One id serves as key of the template, its query and its link to the order, so each call
        // within a test needs a different id.
        Executa("INSERT INTO KORVA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, "
                "COMANDO_SQL, PESQUISA) VALUES (:1, :2, :3, :4, 0)",
                {rtl::Variant(id), rtl::Variant(id), rtl::Variant(nomeQuery), rtl::Variant(sql)});
        Executa("INSERT INTO KORVA_VEN.ORDEM_VENDA_DOCUMENTO VALUES (:1, 5301, :2)", {rtl::Variant(id), rtl::Variant(id)});
    }
    // A letter that covers three placeholder cases: NUMERO_INVOICE is split over two text runs and
    // must still be recognised, NAVIO is a column alias, and AUSENTE matches no column of the
    // query.
    void Carta(int id = 58010, const std::string& arquivo = "Carta Banco.docx") {
        Modelo(id, "D", "Carta ao banco do teste", arquivo,
               print::MinimalDocx(Corpo("<w:p><w:r><w:t>Invoice &lt;&lt;NUMERO</w:t></w:r><w:r><w:t>_INVOICE&gt;&gt; "
                                        "&lt;&lt;NAVIO&gt;&gt; &lt;&lt;AUSENTE&gt;&gt;</w:t></w:r></w:p>")),
               "SELECT NUMERO_INVOICE, NOME_NAVIO NAVIO FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :id_invoice");
    }
    double Numero(const std::string& sql) { return banco_.Valor(sql).AsFloat(); }
    // Builds the screen without showing it, so a test can still prepare data; the caller owns it
    // and it is freed at the end of the scope.
    ui::TOwned<TF_OrdemVendaExportacaoDocumentos> Tela() {
        return ui::MakeOwned<TF_OrdemVendaExportacaoDocumentos>("F_OrdemVendaExportacaoDocumentos", kOrdem, kEmpresa);
    }

    testes::BancoTeste banco_;
    ui::TScriptedInteraction script_;
    // Declared after script_ because it refers to it: members are destroyed in reverse order, so
    // the scope ends before the script it uses.
    ui::TInteractionScope scope_{script_};
    TF_Erro* erro_ = nullptr;
    std::function<bool(const std::string&)> abridor_;
    std::vector<std::string> abertos_;
};

// The counts come from two invoices times two templates: the report gives 2 previews, the letter 2
// opened files, and together they leave 4 log rows.
TEST_F(DocumentosOrdemVendaTeste, PrinterPathWritesOpensAndLogsEveryMarkedDocument) {
    Carta();
    Modelo(58011, "R", "Packing list do teste", "",
           "<report pipeline=\"Invoice\"><detail height=\"6\"><label caption=\"PACKING LIST\" width=\"60\" height=\"5\"/>"
           "<field field=\"NUMERO_INVOICE\" top=\"0\" left=\"70\" width=\"40\" height=\"5\"/></detail></report>",
           "SELECT NUMERO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :id_invoice");
    auto tela = Tela();
    tela->Show();
    EXPECT_TRUE(tela->B_Enviar->Enabled());
    EXPECT_EQ(tela->ComboBox1->Text(), "Impressora");
    EXPECT_EQ(tela->Q_Invoices->RecordCount(), 2);
    EXPECT_EQ(tela->Q_Documentos->RecordCount(), 2);
    std::vector<std::string> previews;
    // The answers are queued before the click, one per invoice, because each preview is modal and
    // B_Enviar does not return until it is closed.
    for (int i = 0; i < 2; ++i)
        script_.Modal("F_Preview", [&](TFormDriver& p) {
            // Collects the texts printed on the first page; other drawing operations are passed
            // over, and a report without pages would throw here.
            for (const auto& op : static_cast<TF_Preview&>(p.Form()).Model()->Document().Pages.at(0).Ops)
                if (const auto* t = std::get_if<print::TTextOp>(&op)) previews.push_back(t->Text);
            p.Click("B_Sair");
        });
    TFormDriver(*tela).Click("B_Enviar");
    script_.Verify();
    // Looks for the second invoice's number anywhere, so the order of the previews does not
    // matter.
    EXPECT_NE(std::find(previews.begin(), previews.end(), "5302/A"), previews.end());
    ASSERT_EQ(abertos_.size(), 2u);
    EXPECT_EQ(abertos_[1], PastaTemporaria() + "/Carta Banco.docx");
    // 5302/A comes from the split placeholder and ABC1D23 from the ship's name. AUSENTE keeps its
    // marks, so a misspelt name stays visible in the document instead of vanishing.
    EXPECT_EQ(print::DocxText(Le(abertos_[1])), "Invoice 5302/A ABC1D23 <<AUSENTE>>");
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE WHERE FORMA_ENVIO = 'I' AND USUARIO = 'MARIA'"), 4);
    // every invoice went out: nothing is marked any more, the form of sending shows
    EXPECT_EQ(tela->Q_Invoices->FieldByName("ENVIAR").AsString(), "0");
    // The list shows the form of sending read back from the log, and the document's mark is
    // cleared as well.
    EXPECT_EQ(tela->Q_Documentos->FieldByName("DESCRICAO_FORMA_ENVIO").AsString(), "Impresso");
    EXPECT_EQ(tela->Q_Documentos->FieldByName("ENVIAR").AsString(), "0");
}

// SetUp has removed the order's documents and no template is added, so the commands must be
// disabled.
TEST_F(DocumentosOrdemVendaTeste, NoDocumentsNoCommands) {
    auto tela = Tela();
    tela->Show();
    EXPECT_FALSE(tela->B_Enviar->Enabled());
    EXPECT_FALSE(tela->B_SelecionaTodos->Enabled());
}

// Each case stores one template whose query or content must be refused, and expects an error that
// names it, with no data changed, no file opened and no log row written.
TEST_F(DocumentosOrdemVendaTeste, TemplatesAreOutsideInput) {
    struct Caso {
        const char* nome;
        const char* tipo;
        // The last field, erro, is a fragment that the error text must contain, not the whole
        // message.
        std::string arquivo, modelo, sql, erro;
    } casos[] = {
        {"delete in a DOCX query", "D", "x.docx", print::MinimalDocx(Corpo("<w:p/>")),
         "DELETE FROM KORVA_VEN.INVOICE", "altera dados"},
        {"delete in a report query", "R", "", "<report/>", "DELETE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :id_invoice",
         "altera dados"},
        {"block in a report query", "R", "", "<report/>", "BEGIN DELETE FROM KORVA_VEN.INVOICE; END;", "altera dados"},
        {"sequence drawn by the engine's name in capitals", "R", "", "<report/>",
         "SELECT ORA_NEXTVAL('KORVA_FIN.SQ_MOVIMENTO_BANCARIO') N FROM DUAL", "altera dados"},
        {"routine name and parenthesis on two lines", "R", "", "<report/>",
         "SELECT KORVA.PKG_ERRO.MENSAGEM_ERRO\n('x') M FROM DUAL", "altera dados"},
        {"routine name, a tab and a comment before the parenthesis", "R", "", "<report/>",
         "SELECT KORVA.PKG_ERRO.MENSAGEM_ERRO\t/* x */('x') M FROM DUAL", "altera dados"},
        {"attach", "R", "", "<report/>", "ATTACH DATABASE '/tmp/korva-modelo.db' AS FORA", "altera dados"},
        {"binary .doc", "D", "carta.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0'),
         "SELECT 1 A FROM DUAL", ".doc"},
        {"report reading a file", "R", "", "<report><detail><image file=\"/etc/passwd\"/></detail></report>",
         "SELECT 1 A FROM DUAL", "não pôde ser lido"},
    };
    // Reading NEXTVAL draws a number itself, so this is the mark for the comparison after the
    // loop.
    const double sequencia = Numero("SELECT KORVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL");
    int id = 58020;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Unlinks the template of the previous case; otherwise it would be sent again and its
        // error would mix with the new one.
        Executa("DELETE FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA = 5301");
        // The case name is also the template's description, which lets the check below find it in
        // the error text.
        Modelo(++id, c.tipo, c.nome, c.arquivo, c.modelo, c.sql);
        auto tela = Tela();
        tela->Show();
        tela->Q_Invoices->Last();
        // Exactly one error dialog is queued, and it must be closed for the click on B_Enviar to
        // return.
        script_.Modal("F_Erro", [&](TFormDriver& d) {
            const std::string texto = d.Component("Memo1").GetProperty("Text");
            EXPECT_NE(texto.find(c.erro), std::string::npos) << texto;
            EXPECT_NE(texto.find(c.nome), std::string::npos) << "names the template: " << texto;
            d.Click("SpeedButton1");
        });
        TFormDriver(*tela).Click("B_Enviar");
        script_.Verify();
        // The order starts with two invoices, so 2 shows that none of the DELETE templates ran.
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.INVOICE WHERE ID_ORDEM_VENDA = 5301"), 2) << "nothing deleted";
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE"), 0);
    }
    EXPECT_TRUE(abertos_.empty());
    // the refused queries drew no number and attached no file
    EXPECT_EQ(Numero("SELECT KORVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL"), sequencia + 1);
    // This is the path named in the attach case.
    EXPECT_FALSE(std::filesystem::exists("/tmp/korva-modelo.db"));
}

// First checks the file name rule alone, then sends a template with such a name to see that the
// written path follows it.
TEST_F(DocumentosOrdemVendaTeste, DocxFileNameStaysInTheTemporaryFolder) {
    struct Caso {
        const char* nome;
        const char* arquivo;
        // Folder parts go, with either slash, so "/etc/cron.d/job" leaves "job" and gains .docx.
        // An extension already there keeps its case, as in Carta.DOCX, and a name with nothing
        // usable left becomes documento.docx.
        const char* esperado;
    } casos[] = {{"parent folder", "../x.docx", "x.docx"},
                 {"absolute", "/etc/cron.d/job", "job.docx"},
                 {"windows path", "C:\\Temp\\Carta.DOCX", "Carta.DOCX"},
                 {"dots only", "..", "documento.docx"},
                 {"empty", "", "documento.docx"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TF_OrdemVendaExportacaoDocumentos::NomeDocumento(c.arquivo), c.esperado);
    }
    // The stored name points to the parent folder; the file is expected as x.docx directly in the
    // temporary one.
    Carta(58010, "../x.docx");
    // an invoice without ship: its query row has an empty column; a second template whose query has no row
    Modelo(58012, "D", "Sem linha", "vazio.docx",
           print::MinimalDocx(Corpo("<w:p><w:r><w:t>[&lt;&lt;NUMERO_INVOICE&gt;&gt;]</w:t></w:r></w:p>")),
           "SELECT NUMERO_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :id_invoice AND 1 = 0");
    auto tela = Tela();
    tela->Show();
    // Item 0 is the printer, where written documents are opened and so appear in abertos_.
    tela->ComboBox1->UserSelect(0);
    TFormDriver(*tela).Click("B_Enviar");
    // Two invoices times two templates.
    ASSERT_EQ(abertos_.size(), 4u);
    EXPECT_EQ(abertos_[0], PastaTemporaria() + "/x.docx");
    // A known column without a row gives empty text, so only the brackets remain; this differs
    // from AUSENTE in the letter, which is no column at all and keeps its marks.
    EXPECT_EQ(print::DocxText(Le(PastaTemporaria() + "/vazio.docx")), "[]");
}

// Checks that e-mail takes only the invoice under the cursor, unlike the printer path, which takes
// every marked one.
TEST_F(DocumentosOrdemVendaTeste, EmailFromTheInvoiceUnderTheCursor) {
    net::testing::TServidorSmtpTeste smtp(net::testing::TModoSmtpTeste::StartTls);
    // The test server picks its port when it starts, so the company's row is set afterwards.
    Executa("UPDATE KORVA_FIS.EMPRESA SET PORTA = :1 WHERE CODIGO_EMPRESA = 2", {rtl::Variant(smtp.Porta())});
    // A remembered password is stored first so that its erasure can be seen. The dialog decrypts
    // it even when the server wants no login, so this value must not stop the sending.
    Executa("UPDATE KORVA_VEN.ENTIDADE SET SENHA_AUTENTICACAO_MAIL = 'v1:old', GRAVAR_SENHA_AUTENTICACAO_MAIL = 1 "
            "WHERE ID_ENTIDADE = 7");
    Carta();
    auto tela = Tela();
    tela->Show();
    // Item 1 is e-mail.
    tela->ComboBox1->UserSelect(1);
    // The second invoice is chosen on purpose: a screen that ignored the cursor and took the first
    // one would fail the checks on 5301 and 5302.
    ASSERT_TRUE(tela->Q_Invoices->Locate("ID_INVOICE", rtl::Variant(5302)));
    // first document: sent; the same run's next e-mail would be the next document
    script_
        .Modal("F_OrdemVendaExportacaoDocumentosEmail",
               [&](TFormDriver& d) {
                   // Mixed case on purpose; the server must receive the address in lower case.
                   d.SetText("Edit1", "Importer@Buyer.Example");
                   // Far longer than an ordinary header line, so the subject must survive any
                   // folding and come back whole. No password prompt is queued, because the
                   // company's row asks for no login.
                   d.SetText("Edit2", std::string(300, 's'));
                   d.SetText("Memo1", "Dear customer");
                   d.Click("SpeedButton2");
               })
        .Message("E-mail enviado com sucesso...");
    TFormDriver(*tela).Click("B_Enviar");
    script_.Verify();
    const auto emails = smtp.Emails();
    ASSERT_EQ(emails.size(), 1u);
    const auto& m = emails[0];
    EXPECT_EQ(m.Destinatarios, std::vector<std::string>{"importer@buyer.example"});
    EXPECT_EQ(m.Assunto(), std::string(300, 's'));
    ASSERT_EQ(m.Anexos().size(), 1u);
    // The attachment carries the template's file name without the temporary folder.
    EXPECT_EQ(m.Anexos()[0].first, "Carta Banco.docx");
    EXPECT_EQ(print::DocxText(m.Anexos()[0].second), "Invoice 5302/A ABC1D23 <<AUSENTE>>") << "the second invoice only";
    // E marks a sending by e-mail in the log, where the printer path writes I.
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE WHERE ID_INVOICE = 5302 AND FORMA_ENVIO = 'E'"), 1);
    EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE WHERE ID_INVOICE = 5301"), 0);
    // no authentication: the stored password is erased
    EXPECT_EQ(banco_.Valor("SELECT NVL(SENHA_AUTENTICACAO_MAIL, '-') FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = 7").AsString(), "-");
    // The flag is cleared along with the password, so the next prompt would start unticked and
    // empty.
    EXPECT_EQ(Numero("SELECT GRAVAR_SENHA_AUTENTICACAO_MAIL FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = 7"), 0);
    EXPECT_TRUE(abertos_.empty()) << "an e-mailed document is not opened";
}

// Three ways of not sending: refusal by the server, prompt cancelled and dialog cancelled. None of
// them may deliver a message, add a log row or touch the stored password.
TEST_F(DocumentosOrdemVendaTeste, EmailFailuresLeaveThePasswordAndTheLog) {
    net::testing::TServidorSmtpTeste smtp(net::testing::TModoSmtpTeste::StartTls);
    // The login is accepted only with this password, so the refusal comes later, at the recipient.
    smtp.ExigeLogin("maria@valedosertao.example.com.br", "correta");
    smtp.Recusa("RCPT TO", "550 5.1.1 unknown user");
    Executa("UPDATE KORVA_FIS.EMPRESA SET PORTA = :1, UTILIZA_AUTENTICACAO_SERVIDOR = 1 WHERE CODIGO_EMPRESA = 2",
            {rtl::Variant(smtp.Porta())});
    // Encrypted through the library under the key set in SetUp, so that the prompt can show the
    // clear text again. The result is kept to compare with the column afterwards.
    const std::string guardada = net::Encrypt("correta");
    Executa("UPDATE KORVA_VEN.ENTIDADE SET SENHA_AUTENTICACAO_MAIL = :1, GRAVAR_SENHA_AUTENTICACAO_MAIL = 1 "
            "WHERE ID_ENTIDADE = 7",
            {rtl::Variant(guardada)});
    Carta();
    // Shared by the two cases that press send; subject and body stay empty.
    auto destinatario = [](TFormDriver& d) {
        d.SetText("Edit1", "importer@buyer.example");
        d.Click("SpeedButton2");
    };
    struct Caso {
        const char* nome;
        std::function<void(TFormDriver&)> dialogo;
        std::function<void(TFormDriver&)> senha;  // the password prompt, when it opens
        // False only where the user cancels the dialog itself: Envia never runs then, so no
        // failure message may appear.
        bool mensagem;
    } casos[] = {
        {"server answers 550", destinatario,
         [](TFormDriver& p) {
             // the remembered password comes filled in
             EXPECT_TRUE(static_cast<TF_AutenticaSenha&>(p.Form()).cbGravaSenha->Checked());
             // Shows the round trip from the encrypted column to the filled prompt; confirming
             // without typing must be enough.
             EXPECT_EQ(static_cast<TF_AutenticaSenha&>(p.Form()).edtSenha->Text(), "correta");
             p.Click("B_Confirma");
         },
         true},
        {"password prompt cancelled", destinatario, [](TFormDriver& p) { p.Click("B_Sair"); }, true},
        {"Cancela", [](TFormDriver& d) { d.Click("SpeedButton1"); }, nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case gets a new screen, so marks and cursor left by the previous one have no
        // influence.
        auto tela = Tela();
        tela->Show();
        tela->ComboBox1->UserSelect(1);
        ASSERT_TRUE(tela->Q_Invoices->Locate("ID_INVOICE", rtl::Variant(5302)));
        script_.Modal("F_OrdemVendaExportacaoDocumentosEmail", c.dialogo);
        // Queued in the order in which the windows open: e-mail dialog, password prompt, then
        // message. The prompt is left out for the case that cancels before it.
        if (c.senha) script_.Modal("F_AutenticaSenha", c.senha);
        if (c.mensagem) script_.Message("Problemas no envio do e-mail...");
        TFormDriver(*tela).Click("B_Enviar");
        script_.Verify();
        EXPECT_TRUE(smtp.Emails().empty());
        // Holds even after the prompt was confirmed, because the update runs only once the library
        // has reported the message as sent.
        EXPECT_EQ(banco_.Valor("SELECT SENHA_AUTENTICACAO_MAIL FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = 7").AsString(), guardada);
        EXPECT_EQ(Numero("SELECT COUNT(*) FROM KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE"), 0);
    }
}

}  // namespace
