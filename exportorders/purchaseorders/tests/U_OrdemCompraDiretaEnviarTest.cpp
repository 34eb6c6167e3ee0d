// Sending approved purchase orders: the supplier grid over the marked
// orders, the e-mail run (one notification per order with its PDF), the
// printed preview of every year, and when an order counts as sent.
#include "exportorders/purchaseorders/U_OrdemCompraDiretaEnviar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/forms/U_Preview.h"
#include "database/testing/BancoTeste.h"
#include "exportorders/products/tests/TextosRelatorio.h"
#include "exportorders/purchaseorders/U_OrdemCompraDireta.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"
#include "salesplug/U_RotinasGlobaisXE.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// An order is identified by year and number together: the first test inserts 2025/7801 beside
// 2026/7801, so a number alone would not tell them apart.
struct Ordem {
    int ano, numero;
};

// SetUp prepares a private folder and the list, Abre then builds the dialog over chosen orders,
// and a test drives the dialog with the answers queued in script_. What was queued, stored or
// marked as sent is read back from the database through Linhas and Enviadas rather than from the
// dialog's own state.
class EnvioOrdemCompraTeste : public ::testing::Test {
protected:
    EnvioOrdemCompraTeste() : banco_("KORVA", true) {}
    void SetUp() override {
        // The process id in the folder name keeps test processes running side by side from
        // overwriting each other's ORDEM_COMPRA.PDF.
        pasta_ = std::filesystem::temp_directory_path() / ("korva_envio_oc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        lista_ = ui::MakeOwned<TF_OrdemCompraDireta>("F_OrdemCompraDireta", banco_.Path(), std::string("KORVA"),
                                                     std::string("segredo"), std::string("2"));
    }
    void TearDown() override {
        // The dialog goes before the list, the reverse of how they were made, and the folder is
        // removed after the forms that use it.
        dialogo_.reset();
        lista_.reset();
        std::filesystem::remove_all(pasta_);
    }
    // The orders as the list marks them, and the dialog over them.
    TF_OrdemCompraDiretaEnviar& Abre(std::initializer_list<Ordem> ordens) {
        // These lists are global to the program, so without the clearing a second Abre, as in the
        // loops below, would still carry the orders of the call before.
        for (int chave : {20, 21, TF_OrdemCompraDiretaEnviar::ChaveOrdens}) U_RotinasGlobaisXE::LimpaClausulaIn(chave);
        for (const Ordem& o : ordens) {
            // Numbers and years land in separate lists, which alone would also admit crossed
            // pairs: 2026/7801 with 2025/7804 would let 2025/7801 in. The combined id inserted
            // after them keeps the pairs exact.
            U_RotinasGlobaisXE::InsereClausulaIn(20, Variant(o.numero));
            U_RotinasGlobaisXE::InsereClausulaIn(21, Variant(o.ano));
            U_RotinasGlobaisXE::InsereClausulaIn(TF_OrdemCompraDiretaEnviar::ChaveOrdens,
                                                 Variant(TF_OrdemCompraDiretaEnviar::IdOrdemCompra(o.ano, o.numero)));
        }
        // This replaces the dialog of an earlier call, so a reference that Abre returned before
        // must not be used any more. The marks have to be in the global lists by now, because
        // AbreFornecedores reads the marked orders.
        dialogo_ = ui::MakeOwned<TF_OrdemCompraDiretaEnviar>("F_OrdemCompraDiretaEnviar");
        // The PDF of each e-mailed order is written here, which lets the e-mail test compare the
        // file with the stored attachment.
        dialogo_->PastaArquivo = pasta_.string();
        dialogo_->AbreFornecedores();
        dialogo_->Show();
        return *dialogo_;
    }
    // Returns the first column of the rows joined by "|", with a null written as "null"; a query
    // without rows gives an empty string.
    std::string Linhas(const std::string& sql) {
        std::string s;
        auto st = banco_.Host().Prepare(sql);
        while (st->Step()) s += (s.empty() ? "" : "|") + (st->Column(0).IsNull() ? std::string("null") : st->Column(0).AsString());
        return s;
    }
    // The limit of 7801 leaves out older demo orders such as 902, which is sent from the start.
    // The sort is by text, so 2025/7804 comes before 2026/7803.
    std::string Enviadas() {
        return Linhas("SELECT ANO_ORDEM_COMPRA || '/' || NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA "
                      "WHERE ENVIADA = 1 AND NUMERO_ORDEM_COMPRA >= 7801 ORDER BY 1");
    }
    // The grid row of a supplier: its "Formato Envio" or "Enviar" set as the user does.
    void Celula(int fornecedor, const std::string& coluna, const std::string& valor) {
        TFormDriver d(*dialogo_);
        // TypeInCell is told no supplier and types into the current row, so the row has to be
        // found first. The column may be given by field name or by title, as the tests do both.
        d.FindRow("grdFornecedor", "CODIGO_FORNECEDOR", std::to_string(fornecedor));
        d.TypeInCell("grdFornecedor", coluna, valor);
    }

    testes::BancoTeste banco_;
    std::filesystem::path pasta_;
    ui::TScriptedInteraction script_;
    // Members are built in this order and destroyed in reverse: the scope needs script_ to exist,
    // and the forms declared below it are gone before the scope ends.
    ui::TInteractionScope scope_{script_};
    ui::TOwned<TF_OrdemCompraDireta> lista_;
    ui::TOwned<TF_OrdemCompraDiretaEnviar> dialogo_;
};

// Two datasets are compared here: the grid has one row per supplier, the other one row per order,
// and a change typed in the grid must reach the orders of that supplier.
TEST_F(EnvioOrdemCompraTeste, GridHoldsTheMarkedPairsOnlyAndCopiesChangesToTheOrders) {
    // an approved order of supplier 3 whose number and year were both marked, but not together
    banco_.Host().Execute(
        "INSERT INTO KORVA_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ORDEM_COMPRA, CODIGO_EMPRESA, "
        "CODIGO_FORNECEDOR, APROVADO, ENVIADA) VALUES (2025, 7801, 78091, 2, 3, 'S', 0)");
    // Year 2025 and number 7801 are both among the marks, but in different pairs, so the inserted
    // 2025/7801 must stay out and supplier 3 comes in through 2025/7804 alone.
    auto& d = Abre({{2026, 7801}, {2026, 7802}, {2025, 7804}, {2026, 902}});
    std::string grade;
    for (d.Q_FornecedorGrid->First(); !d.Q_FornecedorGrid->Eof(); d.Q_FornecedorGrid->Next())
        grade += d.Q_FornecedorGrid->FieldByName("CODIGO_FORNECEDOR").AsString() + " " +
                 d.Q_FornecedorGrid->FieldByName("FORMA_ENVIO").AsString() + " " +
                 d.Q_FornecedorGrid->FieldByName("ENVIAR_ORDEM").AsString() + ";";
    // supplier 1: 7801 to send and 902 already sent; 2 by the web; 3 printed
    EXPECT_EQ(grade, "1 E-Mail 1;2 Web 1;3 Impresso 1;");
    std::string ordens;
    for (d.Q_Fornecedor->First(); !d.Q_Fornecedor->Eof(); d.Q_Fornecedor->Next())
        ordens += d.Q_Fornecedor->FieldByName("ORDEM_COMPRA_FORNECEDOR").AsString() + "=" +
                  d.Q_Fornecedor->FieldByName("ENVIAR_ORDEM").AsString() + ";";
    // Order 902 starts unticked because it was sent already, while its supplier's grid row still
    // shows 1 thanks to 7801.
    EXPECT_EQ(ordens, "2026/902=0;2026/7801=1;2026/7802=1;2025/7804=1;");

    // Supplier 1 has two orders, so one click has to clear both; the format typed for supplier 3
    // has to reach 2025/7804 and leave supplier 2 untouched.
    Celula(1, "ENVIAR_ORDEM", "off");
    Celula(3, "Formato Envio", "E-Mail");
    std::string depois;
    for (d.Q_Fornecedor->First(); !d.Q_Fornecedor->Eof(); d.Q_Fornecedor->Next())
        depois += d.Q_Fornecedor->FieldByName("FORMA_ENVIO").AsString() + "/" +
                  d.Q_Fornecedor->FieldByName("ENVIAR_ORDEM").AsString() + ";";
    EXPECT_EQ(depois, "E-Mail/0;E-Mail/0;Web/1;E-Mail/1;");
    TFormDriver(d).Click("btnSelecionarTodos");
    int marcadas = 0;
    for (d.Q_Fornecedor->First(); !d.Q_Fornecedor->Eof(); d.Q_Fornecedor->Next())
        marcadas += d.Q_Fornecedor->FieldByName("ENVIAR_ORDEM").AsInteger();
    // The flags are 0 or 1, so their sum counts the ticked orders. Four means that the button also
    // ticks 902, which the opening had left out.
    EXPECT_EQ(marcadas, 4);
    // Several addresses of one supplier are joined by semicolons, the form in which they later
    // appear as the recipient; a supplier with no address gives an empty string.
    EXPECT_EQ(d.EmailsEntidade(1), "compras@boaesperanca.example.com.br;carlos.souza@boaesperanca.example.com.br");
    EXPECT_EQ(d.EmailsEntidade(3), "");
}

TEST_F(EnvioOrdemCompraTeste, EmailRunQueuesOneNotificationPerOrderWithItsOwnPdf) {
    auto& d = Abre({{2026, 7801}, {2026, 7802}});
    // Answers are queued before the click, because the question opens and is answered while Click
    // is still running.
    script_.Message("Deseja enviar o E-Mail para todos os fornecedores selecionados ?", ui::mrYes);
    TFormDriver(d).Click("btnEnviar");
    script_.Verify();
    // The notification's key is the year followed by the number, 2026 and 7801 giving 20267801,
    // and sorting by id shows that the orders were queued in turn.
    EXPECT_EQ(Linhas("SELECT CHAVE || ' ' || DESTINATARIO || ' ' || REMETENTE || ' ' || ID_PROCESSO_NOTIFICACAO "
                     "FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_MAT.ORDEM_COMPRA' ORDER BY ID_NOTIFICACAO"),
              "20267801 compras@boaesperanca.example.com.br;carlos.souza@boaesperanca.example.com.br "
              "compras@valedosertao.example.com.br 2|"
              "20267802 vendas@embalagenscerrado.example.com.br compras@valedosertao.example.com.br 2");
    const std::string assunto = Linhas(
        "SELECT ASSUNTO FROM KORVA.NOTIFICACAO WHERE CHAVE = '20267801'");
    EXPECT_EQ(assunto, "Ordem de Compra 2026/7801 - Vale do Sertão Alimentos S.A.") << assunto;
    const std::string mensagem = Linhas("SELECT MENSAGEM FROM KORVA.NOTIFICACAO WHERE CHAVE = '20267801'");
    EXPECT_NE(mensagem.find("Carlos Henrique Souza"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("(ORDEM_COMPRA.PDF)"), std::string::npos) << mensagem;
    EXPECT_NE(mensagem.find("https://compras.valedosertao.example.com.br/cotacao"), std::string::npos) << mensagem;
    // each notification keeps the PDF of its own order
    auto anexos = banco_.Host().Prepare(
        "SELECT A.NOME_ARQUIVO, A.ANEXO FROM KORVA.NOTIFICACAO_ANEXO A JOIN KORVA.NOTIFICACAO N "
        "ON N.ID_NOTIFICACAO = A.ID_NOTIFICACAO ORDER BY N.ID_NOTIFICACAO");
    // The rows come in notification order, so pdfs[0] belongs to 7801 and pdfs[1] to 7802.
    std::vector<std::string> pdfs;
    while (anexos->Step()) {
        EXPECT_EQ(anexos->Column(0).AsString(), "ORDEM_COMPRA.PDF");
        const rtl::Blob b = anexos->Column(1).AsBlob();
        pdfs.emplace_back(b.begin(), b.end());
    }
    // An assertion that stops the test, since the lines below index both elements.
    ASSERT_EQ(pdfs.size(), 2u);
    EXPECT_EQ(pdfs[0].substr(0, 5), "%PDF-");
    // Both attachments have the same file name; different contents show that each was stored
    // before the next order overwrote the file.
    EXPECT_NE(pdfs[0], pdfs[1]);
    // The two orders share one file on disk, so after the run it holds the last order's PDF, the
    // same bytes as the second attachment.
    std::ifstream ultimo(pasta_ / "ORDEM_COMPRA.PDF", std::ios::binary);
    std::ostringstream bytes;
    bytes << ultimo.rdbuf();
    EXPECT_EQ(bytes.str(), pdfs[1]);
    EXPECT_EQ(Enviadas(), "2026/7801|2026/7802");
    // TRUNC drops the time of day, so the comparison holds only if the sending date was stored
    // without a time.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA WHERE NUMERO_ORDEM_COMPRA IN (7801, 7802) "
                     "AND DATA_ENVIO = TRUNC(SYSDATE)"),
              "2");
}

// Each case spoils one parameter, sends order 7802, checks the warning and then puts the parameter
// back.
TEST_F(EnvioOrdemCompraTeste, EmailCasesThatQueueNothingOrNoFile) {
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* desfaz;
        const char* aviso;
        // Whether the notification is still queued. A maximum size of 0 loses just the attachment,
        // so the message goes out and the order counts as sent; a missing sender or auto-text
        // stops the order altogether.
        bool enfileira;
    } const casos[] = {
        {"no attachment size", "UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET TAMANHO_MAXIMO_ANEXO = 0 WHERE CODIGO_EMPRESA = 2",
         "UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET TAMANHO_MAXIMO_ANEXO = 5 WHERE CODIGO_EMPRESA = 2",
         "Os Arquivos abaixo não serão anexados.\rArquivo: ORDEM_COMPRA.PDF Ordem Compra: 2026/7802", true},
        {"no sender", "UPDATE KORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = NULL WHERE ID_PROCESSO_NOTIFICACAO = 2",
         "UPDATE KORVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = 'compras@valedosertao.example.com.br' "
         "WHERE ID_PROCESSO_NOTIFICACAO = 2",
         "ATENÇÃO! O Remetente não foi informado no cadastro de Processo notificação.", false},
        {"no auto-text", "UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET ID_AUTO_TEXTO_ORDEM_COMPRA = NULL WHERE CODIGO_EMPRESA = 2",
         "UPDATE KORVA_MAT.PARAMETRO_MATERIAIS SET ID_AUTO_TEXTO_ORDEM_COMPRA = 7851 WHERE CODIGO_EMPRESA = 2",
         "ATENÇÃO! Não foi informado o Auto Texto do grupo Ordem Compra, aba Compras", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco_.Host().Execute(c.preparo);
        auto& d = Abre({{2026, 7802}});
        // Part of the text is enough to match a message: the full question is longer. The question
        // must be queued ahead of the warning, the order in which they appear.
        script_.Message("Deseja enviar o E-Mail", ui::mrYes);
        script_.Message(c.aviso);
        TFormDriver(d).Click("btnEnviar");
        script_.Verify();
        EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE CHAVE = '20267802'"), c.enfileira ? "1" : "0");
        EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"), "0");
        EXPECT_EQ(Enviadas(), c.enfileira ? "2026/7802" : "");
        // The cases share one database. Without these three statements the row queued by the first
        // case and its sent flag would make the next cases, which expect 0 and an empty list,
        // fail.
        banco_.Host().Execute(c.desfaz);
        banco_.Host().Execute("DELETE FROM KORVA.NOTIFICACAO WHERE CHAVE = '20267802'");
        banco_.Host().Execute("UPDATE KORVA_MAT.ORDEM_COMPRA SET ENVIADA = 0 WHERE NUMERO_ORDEM_COMPRA = 7802");
    }
}

TEST_F(EnvioOrdemCompraTeste, PrintedOrdersOfEveryYearAreSentOnlyWhenThePreviewPrints) {
    // The pass without printing comes first: once printed, the two orders stay marked as sent and
    // the empty result could no longer be met.
    for (bool imprime : {false, true}) {
        SCOPED_TRACE(imprime ? "printed to a file" : "closed without printing");
        auto& d = Abre({{2026, 7803}, {2025, 7804}, {2026, 7802}});
        // Order 7802 goes by the web; unticking its supplier leaves it out of the run, and its
        // absence from the preview is checked below.
        Celula(2, "ENVIAR_ORDEM", "off");
        std::string texto;
        // only printed orders: no e-mail question
        script_.Modal("F_Preview", [&](TFormDriver& p) {
            // The text is copied while the preview is open, because its model goes away with the
            // form.
            texto = testes_relatorio::Textos(static_cast<TF_Preview&>(p.Form()).Model()->Document());
            if (imprime) {
                // The print dialog's answer must be waiting before B_Imprime is clicked, as that
                // click opens it.
                script_.Print(true, (pasta_ / "impressas.pdf").string());
                p.Click("B_Imprime");
            }
            p.Click("B_Sair");
        });
        TFormDriver(d).Click("btnEnviar");
        script_.Verify();
        // Orders of two different years have to appear in the same preview.
        EXPECT_NE(texto.find("|2025/7804|"), std::string::npos) << texto;
        EXPECT_NE(texto.find("|2026/7803|"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("|2026/7802|"), std::string::npos);
        // Opening the preview alone marks nothing; the orders count as sent once the preview has
        // really printed.
        EXPECT_EQ(Enviadas(), imprime ? "2025/7804|2026/7803" : "");
        EXPECT_EQ(std::filesystem::exists(pasta_ / "impressas.pdf"), imprime);
    }
}

// The answer No concerns just the e-mailed order 7801; the printed order 7803 still gets its
// preview.
TEST_F(EnvioOrdemCompraTeste, AnsweringNoQueuesNothingAndPreviewsThePrintedOnes) {
    auto& d = Abre({{2026, 7801}, {2026, 7803}});
    script_.Message("Deseja enviar o E-Mail", ui::mrNo);
    int previews = 0;
    script_.Modal("F_Preview", [&](TFormDriver& p) {
        ++previews;
        p.Click("B_Sair");
    });
    TFormDriver(d).Click("btnEnviar");
    script_.Verify();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_MAT.ORDEM_COMPRA'"), "0");

    // With both suppliers unticked there is nothing to send, so a warning takes the place of the
    // question.
    Celula(1, "ENVIAR_ORDEM", "off");
    Celula(3, "ENVIAR_ORDEM", "off");
    script_.Message("É necessário informar o(s) fornecedor(es) que deseja enviar a ordem de compra !");
    TFormDriver(d).Click("btnEnviar");
    script_.Verify();
    // Neither the refused e-mail nor the preview closed without printing may leave a sent order
    // behind.
    EXPECT_EQ(Enviadas(), "");
}

TEST_F(EnvioOrdemCompraTeste, ReportOfAnOrder) {
    auto& d = Abre({{2026, 7801}});
    // Global list 1 is emptied first and then given the one order, before AbreRelatorio(1, 0)
    // opens the report; leftovers of an earlier use would add orders to it.
    U_RotinasGlobaisXE::LimpaClausulaIn(1);
    U_RotinasGlobaisXE::InsereClausulaIn(1, Variant(TF_OrdemCompraDiretaEnviar::IdOrdemCompra(2026, 7801)));
    d.AbreRelatorio(1, 0);
    ASSERT_FALSE(d.Q_Relatorio->IsEmpty());
    EXPECT_EQ(d.Q_Relatorio->FieldByName("CONDICAO_PAGAMENTO").AsString(), "30/60/90 dias");
    EXPECT_EQ(d.Q_Relatorio->FieldByName("PREVISAO").AsInteger(), 14);
    EXPECT_EQ(d.Q_Relatorio->FieldByName("MATERIAL").AsString(), "CX PAPELAO ONDULADO 30KG REF. BE-30");
    EXPECT_DOUBLE_EQ(d.Q_Relatorio->FieldByName("VALOR_TOTAL_ORDEM").AsFloat(), 1412.5);
    // Quantities in two different units cannot be added, so the total is null rather than a
    // misleading sum.
    EXPECT_TRUE(d.Q_Relatorio->FieldByName("TOTAL_QUANTIDADE").IsNull()) << "two units";
    // Textos separates the printed pieces by "|". The long material name is looked for up to
    // "REF." because it wraps, and each printed line is a piece of its own.
    const std::string texto = testes_relatorio::Textos(d.ppReport1->Generate());
    for (const char* parte : {"|Faturar para:|", "|CX PAPELAO ONDULADO 30KG REF.|", "|Filme plástico termoencolhível|",
                              "|13/01/2027|", "|14 Dia(s)|", "|470,79|", "|Sub Total:|", "|1.250,00|", "|1.412,50|", "|Total:|",
                              "|2026 / 118|", "|Embarque de janeiro|", "|57101 - Material de embalagem|",
                              "|LER COM ATENÇÃO AS CONDIÇÕES GERAIS DE FORNECIMENTO|", "|12.345.678/0001-95|"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    // the company's conditions print, so the approval block does not
    EXPECT_EQ(texto.find("|Aprovado eletronicamente por:|"), std::string::npos);
    // Generating the report is what records the order as printed, so this can be checked only
    // after Generate.
    EXPECT_EQ(d.OrdensImpressas().size(), 1u);
}

// "En&viar O.C." of the list: the marked orders reach the dialog as pairs.
TEST_F(EnvioOrdemCompraTeste, ListOpensTheDialogOverItsMarkedOrders) {
    // Origin and company are set before FormShow, which opens the list from them.
    lista_->OrigemOrdemCompra = "C";
    lista_->vCodEmpresa = 2;
    lista_->FormShow(lista_.get());
    // The period reaches back into December 2025 so that the list can hold orders of both years
    // marked below.
    lista_->edtDataInicial->SetDate(rtl::EncodeDate(2025, 12, 1));
    lista_->edtDataFinal->SetDate(rtl::EncodeDate(2026, 12, 31));
    lista_->btnLocalizaClick(nullptr);
    script_.Message("OPERAÇÃO NÃO PERMITIDA! É obrigatório é necessário Selecionar uma Ordem de Compra.");
    // With nothing marked the command warns and aborts before any dialog is opened.
    EXPECT_THROW(lista_->btnEnviarOCClick(nullptr), rtl::EAbort);
    script_.Verify();
    for (const Ordem& o : {Ordem{2026, 7801}, Ordem{2025, 7804}}) {
        // MarcaLinha marks the row the list stands on, so a failed Locate must stop the test
        // instead of marking another order.
        ASSERT_TRUE(lista_->MainTable->Locate("ANO_ORDEM_COMPRA;NUMERO_ORDEM_COMPRA", {Variant(o.ano), Variant(o.numero)}));
        lista_->MarcaLinha(true);
    }
    script_.Modal("F_OrdemCompraDiretaEnviar", [&](TFormDriver& d) {
        auto& e = static_cast<TF_OrdemCompraDiretaEnviar&>(d.Form());
        std::string ordens;
        for (e.Q_Fornecedor->First(); !e.Q_Fornecedor->Eof(); e.Q_Fornecedor->Next())
            ordens += e.Q_Fornecedor->FieldByName("ORDEM_COMPRA_FORNECEDOR").AsString() + ";";
        // Exactly the two marked pairs arrive, without a crossed one such as 2026/7804.
        EXPECT_EQ(ordens, "2026/7801;2025/7804;");
        EXPECT_EQ(e.cmbRemetente->KeyValue().AsString(), "compras@valedosertao.example.com.br");
        d.Click("B_Sair");
    });
    lista_->btnEnviarOCClick(nullptr);
    script_.Verify();
}

}  // namespace
