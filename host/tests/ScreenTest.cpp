// erphost screen: a screen export opened after the hand-over and driven by a script.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "database/testing/BancoModelo.h"
#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "platform/rtl/DateTime.h"

using namespace erphost;

namespace {

struct ScreenTest : testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("erphost-screen-" + std::to_string(::getpid()));
    std::string path = (dir / "erp.db").string();
    std::string out, err;

    void SetUp() override {
        // The test run's clock (KORVA_CLOCK, the day the demo is written
        // for) holds for this process, its plug-ins and the erphost it runs.
        std::filesystem::create_directories(dir);
        // "init --demo" once per build of this program; each test copies it
        const std::string modelo = testes::ArquivoModelo(
            "init-demo", std::filesystem::read_symlink("/proc/self/exe"), [this](const std::string& novo) {
                const std::string proprio = path;
                path = novo;
                const int rc = Erphost({"init", "--demo"});
                path = proprio;
                if (rc != 0) throw std::runtime_error("erphost init --demo: " + err);
            });
        std::filesystem::copy_file(modelo, path);
        // the demo accounts' remittance files go beside this test's database
        const std::string remessas = (dir / "remessas").string();
        std::filesystem::create_directories(remessas);
        OpenDatabase(path)->Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '" +
                                    remessas + "/'");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
    }

    int Erphost(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", path, "--plugins", KORVA_BINARY_DIR "/bin"});
        std::ostringstream o, e;
        int status = RunErphost(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
    std::string Script(const std::string& text) {
        const std::string file = (dir / "script.txt").string();
        std::ofstream(file) << text;
        return file;
    }
};

}  // namespace

TEST_F(ScreenTest, RunsTheScriptAgainstWhatTheScreenShows) {
    struct Row {
        const char* caso;
        std::vector<std::string> args;  // after "screen"
        const char* script;
        int status;
        const char* out;
    } rows[] = {
        // The batch cheque printing opens on the demo's unprinted cheques.
        {"batch cheque printing", {"ex_impressao_cheque_tirvane", "--modal"}, "close OK\n", 0,
         "modal: F_Impressao_Cheque_Tirvane\nclosed: F_Impressao_Cheque_Tirvane OK\n"},
        // The payment screen: the open titles of a supplier.
        {"payment screen", {"ex_pagamento_titulo", "--modal"},
         "select ComboBox1 Fornecedor\nset Edit3 3\nfocus edtIndice\nprint\nclose OK\n", 0,
         "modal: F_Pagamento_Titulo_Novo\n"},
        // The payable-title list: a new title through the editor, then a search.
        {"payable-title list", {"ex_titulo_pagar", "--modal"}, nullptr, 0,
         "modal: F_Titulo_Pagar\nmodal: F_Titulo_Pagar_Detalhe\n"},
        // The export order list opens its advanced search; closed without a choice, nothing opens.
        {"sales library's order list", {"Ex_F_OrdemVendaExportacao", "--modal"},
         "click RdBtnAmbas\nclick B_LocalizaInvoice\nclose OK\nclose OK\n", 0,
         "modal: F_OrdemVendaExportacao\nmodal: F_OrdemVendaLocalizaInvoice\nclosed: F_OrdemVendaLocalizaInvoice OK\n"
         "closed: F_OrdemVendaExportacao OK\n"},
        {"script that does not fit", {"ex_impressao_cheque_tirvane", "--modal"}, "click B_Grava\n", 1,
         "modal: F_Impressao_Cheque_Tirvane\nerror: line 1: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caso);
        std::vector<std::string> args = {"screen"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        args.insert(args.end(), {"--script", r.script ? Script(r.script) : std::string(KORVA_SOURCE_DIR "/payables/demo/titulo_pagar.txt")});
        EXPECT_EQ(Erphost(args), r.status) << err;
        EXPECT_EQ(out.substr(0, std::string(r.out).size()), r.out);
        auto connection = OpenDatabase(path);
        EXPECT_EQ(CountSessionRows(*connection), 0);
        if (std::string(r.caso) == "payment screen") EXPECT_NE(out.find("NF-46001"), std::string::npos) << out;
        if (!r.script) {
            EXPECT_NE(out.find("NF-9001"), std::string::npos) << out;
            EXPECT_NE(out.find("Pendente"), std::string::npos) << out;
        }
    }
}

TEST_F(ScreenTest, RefusesWhatIsNoScreen) {
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* err;
    } rows[] = {
        {{"screen", "ex_processar_retorno_itau", "--script", "x"}, 2, "'ex_processar_retorno_itau' is not a screen export"},
        {{"screen", "ex_titulo_pagar"}, 2, "--script FILE is needed"},
        {{"screen", "--modal"}, 2, "no export given"},
        {{"screen", "ex_titulo_pagar", "--script", "/nonexistent/script"}, 1, "script /nonexistent/script does not exist"},
        // the host's own receipt screen takes no export name, and the same script options
        {{"receipt"}, 2, "--script FILE is needed"},
        {{"receipt", "ex_titulo_receber", "--script", "x"}, 2, "unexpected argument 'ex_titulo_receber'"},
        {{"receipt", "--user", "MARIA", "--script", "x"}, 2, "--user goes with --session"},
        {{"receipt", "--script", "/nonexistent/script"}, 1, "script /nonexistent/script does not exist"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.err);
        EXPECT_EQ(Erphost(r.args), r.status);
        EXPECT_NE(err.find(r.err), std::string::npos) << err;
    }
}

// The report library's statement: demo order 1001 printed to a PDF file
// named in the print dialog.
TEST_F(ScreenTest, StatementOfAnOrderPrintsToAFile) {
    const std::string pdf = (dir / "extrato.pdf").string();
    const std::string script = Script("row cmbEmpresa 1\nset edtOrdemVenda 1001\nclick B_Imprime\nanswer OK " + pdf +
                                      "\nclose OK\n");
    EXPECT_EQ(Erphost({"screen", "Ex_F_RExtratoOrdemVenda", "--plugin", "reportplug", "--modal", "--script", script}), 0)
        << err;
    EXPECT_EQ(out, "modal: F_RExtratoOrdemVenda\nprint: [print] Imprimir: Imprimir em (OK/Cancel)\nanswer: OK " + pdf +
                       "\nclosed: F_RExtratoOrdemVenda OK\n");
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

// The export order's invoices and containers through their demo script: an
// invoice, its container and the container's product all stored, the
// invoice's amount shown from the product.
TEST_F(ScreenTest, ExportOrderInvoiceContainerAndProductTypedOnTheirEditors) {
    ASSERT_EQ(Erphost({"screen", "Ex_F_OrdemVendaExportacao", "--plugin", "salesplug", "--modal", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/exportorders/orders/demo/invoice_container.txt"}),
              0)
        << err << out;
    for (const char* modal : {"modal: F_OrdemVendaExportacaoDetalheInvoice", "modal: F_OrdemVendaExportacaoDetalheContainer",
                              "modal: F_OrdemVendaExportacaoDetalheContainerProduto"})
        EXPECT_NE(out.find(modal), std::string::npos) << modal;
    EXPECT_NE(out.find("Current=\"VS-5311 | AWB-1 | Aéreo |  |  |  |  |  |  | 0,00 | 650,00 | 0,00\" "
                       "Footer=\"VALOR_MOEDA_VENDA = 15.650,00\""),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
    auto connection = OpenDatabase(path);
    auto st = connection->Prepare(
        "SELECT I.NUMERO_INVOICE || '/' || I.MODO_TRANSPORTE || '/' || C.NUMERO_CONTAINER || '/' || P.QUANTIDADE || '/' || "
        "P.VALOR FROM KORVA_VEN.INVOICE I JOIN KORVA_VEN.CONTAINER C ON C.ID_INVOICE = I.ID_INVOICE "
        "JOIN KORVA_VEN.CONTAINER_PRODUTO P ON P.ID_CONTAINER = C.ID_CONTAINER WHERE I.NUMERO_RESERVA = 'AWB-1'");
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(0).AsString(), "VS-5311/A/ABCU1234560/100/6,5");
    EXPECT_FALSE(st->Step());
}

// New export orders of every category and type through their demo scripts
// (a direct export from a proforma, then the other types and an order
// without contract): each saved with the category and type chosen.
TEST_F(ScreenTest, ExportOrdersOfEveryCategoryAndTypeAreSaved) {
    for (const char* script : {"nova_ordem.txt", "novas_ordens.txt"}) {
        SCOPED_TRACE(script);
        ASSERT_EQ(Erphost({"screen", "Ex_F_OrdemVendaExportacao", "--plugin", "salesplug", "--modal", "--script",
                           std::string(KORVA_SOURCE_DIR) + "/exportorders/orders/demo/" + script}),
                  0)
            << err << out;
        EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
        EXPECT_EQ(out.find("message: [Aviso]"), std::string::npos) << out;
    }
    // the demo's order keys end below 10000, where the sequence starts
    auto connection = OpenDatabase(path);
    auto st = connection->Prepare(
        "SELECT CODIGO_EMPRESA || '/' || CATEGORIA || '/' || TIPO || '/' || DESCRICAO FROM KORVA_VEN.ORDEM_VENDA "
        "WHERE DESCRICAO LIKE '% para Xangai' AND ID_ORDEM_VENDA >= 10000 ORDER BY ID_ORDEM_VENDA");
    std::string saved;
    while (st->Step()) saved += st->Column(0).AsString() + "\n";
    EXPECT_EQ(saved,
              "1/C/ED/Cortes para Xangai\n"
              "2/C/IE/Cortes do estoque para Xangai\n"
              "2/C/IC/Cortes comprados para Xangai\n"
              "2/C/FE/Venda a trading para Xangai\n"
              "2/S/IE/Amostras sem contrato para Xangai\n");
}

TEST_F(ScreenTest, ReceivableTitleListSearchesTheDemoTitles) {
    const std::string script = Script(
        "select ComboBox1 Favorecido\nselect ComboBox2 Contendo\nset Word_Search Litoral\nclick RadioIdentico\n"
        "click B_Pesquisa\nprint\nclose OK\n");
    ASSERT_EQ(Erphost({"screen", "ex_titulo_receber", "--script", script}), 0) << err << out;
    EXPECT_NE(out.find("form F_Titulo_Receber_Novo TF_Titulo_Receber_Novo Caption=\"Títulos a Receber\""), std::string::npos)
        << out;
    // open and not yet due: the title of 04/01/2027
    EXPECT_NE(out.find("view_TituloReceber TcxGridDBBandedTableView Rows=\"1\""), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
}

// "&Boleto" over a title of a species that is no collection: the batch makes
// no slip and says so with the title's reason once it ends, and the reason
// stays for the "Gerado" button.
TEST_F(ScreenTest, TheReceivableListsBoletoTellsWhatItDidNotMake) {
    const std::string script = Script(
        "click B_Pesquisa\nfind view_TituloReceber NUMERO_TITULO R-8302\ncell view_TituloReceber check on\n"
        "click b_Boleto\nanswer Yes\nanswer OK\nclose OK\n");
    ASSERT_EQ(Erphost({"screen", "ex_titulo_receber", "--script", script}), 0) << err << out;
    EXPECT_NE(out.find("message: [Warning] Aviso: Boleto não gerado:\nTítulo R-8302: Somente é permitido gerar boletos "
                       "para títulos de Espécie Cobrança do Tipo Cobrança!\n"),
              std::string::npos)
        << out;
    auto connection = OpenDatabase(path);
    auto q = connection->Prepare(
        "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA I JOIN KORVA_FIN.TITULO_RECEBER T "
        "ON T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_RECEBER WHERE T.NUMERO_TITULO = 'R-8302'");
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(q->Column(0).AsString(), "1");
}

// The demo script of the receivable title editor: a rebate instruction given
// on the "Instruções" tab shows the title's new rebate and updated value.
TEST_F(ScreenTest, ReceivableTitleEditorGivesARebateInstruction) {
    ASSERT_EQ(Erphost({"screen", "ex_titulo_receber", "--script", std::string(KORVA_SOURCE_DIR) + "/receivables/demo/instrucoes.txt"}), 0)
        << err << out;
    EXPECT_NE(out.find("modal: F_Titulo_Receber_Novo_Detalhe_Instrucao"), std::string::npos) << out;
    EXPECT_NE(out.find("DBText13 TDBText Caption=\"100,00\""), std::string::npos) << out;
    EXPECT_NE(out.find("DBText12 TDBText Caption=\"2.400,50\""), std::string::npos) << out;
    EXPECT_NE(out.find("DBGrid2 TDBGrid Rows=\"2\""), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
}

// The demo script of the approval: title 36001 of company 2 is sent, locked
// and shown awaiting approval, its report stored as the title's annex.
TEST_F(ScreenTest, ReceivableTitleSentForApproval) {
    ASSERT_EQ(Erphost({"screen", "ex_titulo_receber", "--script", std::string(KORVA_SOURCE_DIR) + "/receivables/demo/aprovacao.txt"}), 0)
        << err << out;
    EXPECT_NE(out.find("B_EnviarAprovacao TSpeedButton Caption=\"Enviar Aprovação\""), std::string::npos) << out;
    EXPECT_NE(out.find("answer: Yes"), std::string::npos) << out;
    EXPECT_NE(out.find("B_EnviarAprovacao TSpeedButton Caption=\"Retornar Edição\""), std::string::npos) << out;
    EXPECT_NE(out.find("DBText_DESCRICAO_SITUACAO TDBText Caption=\"Aguardando Aprovação\""), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
    auto connection = OpenDatabase(path);
    auto st = connection->Prepare("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_ANEXO WHERE SEQUENCIAL_TITULO_RECEBER = 36001");
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(0).AsInteger(), 1);
}

// The demo script of the pages "Ocorrências" and "Anexos" of AB-100: the
// title's number and bank number changed and given back last in, first out,
// the one refused deletion, the viewer and the attached file's bytes stored
// with its row.
TEST_F(ScreenTest, PayableTitleOccurrencesAndAttachmentsThroughTheirScript) {
    const std::string banco = [&] {
        auto connection = OpenDatabase(path);
        auto s = connection->Prepare(
            "SELECT NVL(NUMERO_TITULO_BANCO, '-') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
        return s->Step() ? s->Column(0).AsString() : std::string();
    }();
    const std::string nota = "Nota fiscal 4411 do fornecedor\n";
    std::ofstream(dir / "nota_4411.txt") << nota;
    const std::filesystem::path antes = std::filesystem::current_path();
    std::filesystem::current_path(dir);  // the script names the file in the working folder
    const int status = Erphost({"screen", "ex_titulo_pagar", "--modal", "--script",
                                std::string(KORVA_SOURCE_DIR) + "/payables/demo/ocorrencias_anexos.txt"});
    std::filesystem::current_path(antes);
    ASSERT_EQ(status, 0) << err << out;
    EXPECT_NE(out.find("Erro: Exclusão Não Permitida! As instruções"), std::string::npos) << out;
    EXPECT_NE(out.find("mObservacao TMemo Text=\"Fornecedor avisado da troca do número.\""), std::string::npos) << out;
    EXPECT_NE(out.find("DBEdit1 TDBEdit Text=\"AB-100A\" DataField=\"NUMERO_TITULO\""), std::string::npos) << out;
    EXPECT_NE(out.find("Current=\"1 | 80001 | DUP | AB-100 | "), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
    auto connection = OpenDatabase(path);
    auto t = connection->Prepare(
        "SELECT NUMERO_TITULO, NVL(NUMERO_TITULO_BANCO, '-') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001");
    ASSERT_TRUE(t->Step());
    EXPECT_EQ(t->Column(0).AsString(), "AB-100");
    EXPECT_EQ(t->Column(1).AsString(), banco);
    auto o = connection->Prepare(
        "SELECT ID_OCORRENCIA_PAGAR, COMPLEMENTO FROM KORVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 80001 "
        "ORDER BY ID_OCORRENCIA_PAGAR");
    std::vector<std::string> ocorrencias;
    while (o->Step()) ocorrencias.push_back(o->Column(0).AsString() + " " + o->Column(1).AsString());
    EXPECT_EQ(ocorrencias, (std::vector<std::string>{"2907 ."}));
    auto a = connection->Prepare(
        "SELECT DESCRICAO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 80001 "
        "AND NOME_ARQUIVO = 'nota_4411.txt'");
    ASSERT_TRUE(a->Step());
    EXPECT_EQ(a->Column(0).AsString(), "Nota fiscal 4411 do fornecedor");
    const rtl::Blob bytes = a->Column(1).AsBlob();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), nota);
}

// The demo scripts of the title editor's pages: a note given to a cost row of
// AB-100 through the cost-row editor is stored with the row; the settlement
// history of CT-33 is printed to the preview; the receipt of NF-9102 and the
// list are previewed; AB-100 gets one more instalment.
TEST_F(ScreenTest, PayableTitleEditorPagesThroughTheirScripts) {
    {
        auto connection = OpenDatabase(path);
        // the demo's user is given the distribution right and the cost objects the demo grants only Maria
        connection->Execute("UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 1 WHERE USERNAME = 'KORVA'");
        connection->Execute(
            "INSERT INTO KORVA_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, ID_FUNCIONARIO) "
            "SELECT O.CODIGO_OBJETO_CUSTO, F.ID_FUNCIONARIO FROM KORVA_GER.OBJETO_CUSTO O, KORVA_RH.FUNCIONARIO F "
            "WHERE O.CODIGO_OBJETO_CUSTO IN (10, 11, 12) AND F.USERNAME = 'KORVA'");
    }
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/payables/demo/distribuicao_custo.txt"}),
              0)
        << err << out;
    EXPECT_NE(out.find("modal: F_Titulo_Pagar_Detalhe_Custo"), std::string::npos) << out;
    EXPECT_NE(out.find("DBGrid2 TDBGrid Rows=\"2\""), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
    {
        auto connection = OpenDatabase(path);
        auto s = connection->Prepare(
            "SELECT OBSERVACAO, VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001 "
            "AND CODIGO_OBJETO_CUSTO = 11");
        ASSERT_TRUE(s->Step());
        EXPECT_EQ(s->Column(0).AsString(), "Caixas de papelão");
        EXPECT_DOUBLE_EQ(s->Column(1).AsFloat(), 180);
    }

    // the printed settlement history of a settled title, in the preview
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/payables/demo/historico_pagamento.txt"}),
              0)
        << err << out;
    EXPECT_NE(out.find("modal: F_Preview"), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;

    // the payment receipt of NF-9102 and the list's print, in the preview
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/payables/demo/recibo_pagar.txt"}),
              0)
        << err << out;
    EXPECT_NE(out.find("modal: F_Preview"), std::string::npos) << out;
    EXPECT_NE(out.find("modal: F_Preview", out.find("modal: F_Preview") + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;

    // one more instalment of AB-100, 30 days on, with its cost rows
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/payables/demo/gerar_parcelas.txt"}),
              0)
        << err << out;
    EXPECT_NE(out.find("DBGrid1 TDBGrid Rows=\"2\""), std::string::npos) << out;
    auto connection = OpenDatabase(path);
    auto p = connection->Prepare(
        "SELECT TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY'), T.VALOR, (SELECT SUM(C.VALOR) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C "
        "WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) FROM KORVA_FIN.TITULO_PAGAR T "
        "WHERE T.NUMERO_TITULO = 'AB-101'");
    ASSERT_TRUE(p->Step());
    EXPECT_EQ(p->Column(0).AsString(), "27/01/2027");
    EXPECT_DOUBLE_EQ(p->Column(1).AsFloat(), 480);
    EXPECT_DOUBLE_EQ(p->Column(2).AsFloat(), 480);
    // after the generation the editor goes on with the new instalment, on "Documento"
    const size_t depois = out.find("closed: F_GerarParcelasContasPagar");
    ASSERT_NE(depois, std::string::npos) << out;
    EXPECT_NE(out.find("DBEdit1 TDBEdit Text=\"AB-101\"", depois), std::string::npos) << out;
    EXPECT_NE(out.find("PageControl1 TPageControl ActivePage=\"TS_Documento\"", depois), std::string::npos) << out;

    // a title without a value generates nothing
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/payables/demo/gerar_parcelas_sem_valor.txt"}),
              0)
        << err << out;
    EXPECT_NE(out.find("message: [Erro] Erro: Valor deve ser digitado ! (OK)"), std::string::npos) << out;
    EXPECT_EQ(out.find("F_GerarParcelasContasPagar"), std::string::npos) << out;
    EXPECT_EQ(out.find("Parcelas geradas com sucesso"), std::string::npos) << out;
    auto n = connection->Prepare("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'NF-9002%'");
    ASSERT_TRUE(n->Step());
    EXPECT_EQ(n->Column(0).AsInt64(), 0);
}

// The editor left on the page of the title's origin ("Nota Entrada" of an
// entry note's title, "Compensação" of an advance): closing the list after it
// ends the program normally, and the search between them lists its rows.
TEST_F(ScreenTest, ClosingThePayableListAfterTheOriginsPagesEndsNormally) {
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/payables/demo/nota_entrada.txt"}),
              0)
        << err << out;
    EXPECT_NE(out.find("DBGrid1 TDBGrid Rows=\"2\" Row=\"1\" Current=\"1 | 83501 | NF | NF-83501 | "),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
    EXPECT_EQ(err.find("closed dataset"), std::string::npos) << err;
}

// A column title of the payable list sorts by its column, even one whose name
// several of the query's tables carry (VALOR, SEQUENCIAL_TITULO_PAGAR,
// CODIGO_EMPRESA): every title still listed, ascending on the first click and
// descending on the second, the least value first and then last.
TEST_F(ScreenTest, ThePayableListSortsByEachColumnTitle) {
    const struct {
        const char* coluna;
        size_t celula;  // its cell in a printed row
    } rows[] = {{"CODIGO_EMPRESA", 0}, {"SEQUENCIAL_TITULO_PAGAR", 1}, {"CODIGO_FORNECEDOR", 4}, {"VALOR", 8}};
    // the first and the last row's cell of the column, as numbers
    const auto extremos = [this](size_t celula) {
        std::vector<double> valores;
        for (size_t at = out.find("DBGrid1 TDBGrid Rows="); at != std::string::npos;
             at = out.find("DBGrid1 TDBGrid Rows=", at + 1)) {
            const size_t de = out.find("Current=\"", at) + 9;
            std::vector<std::string> celulas;
            std::stringstream linha(out.substr(de, out.find('"', de) - de));
            for (std::string c; std::getline(linha, c, '|');) celulas.push_back(c);
            std::string numero;
            for (char ch : celulas.at(celula))
                if (ch == ',') numero += '.';
                else if (ch != '.' && ch != ' ') numero += ch;
            valores.push_back(std::stod(numero));
        }
        return valores;
    };
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--modal", "--script", Script("print\nclose OK\n")}), 0) << err;
    const size_t at = out.find("DBGrid1 TDBGrid Rows=\"");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string todas = out.substr(at, out.find('"', at + 22) - at + 1);
    const std::string ultima = "row DBGrid1 " + todas.substr(22, todas.size() - 23) + "\nprint\n";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.coluna);
        const std::string titulo = std::string("title DBGrid1 ") + r.coluna + "\nprint\n";
        ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--modal", "--script",
                           Script(titulo + ultima + titulo + ultima + "close OK\n")}),
                  0)
            << err << out;
        EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
        EXPECT_EQ(out.find("ambiguous"), std::string::npos) << out;
        EXPECT_NE(out.find(todas), std::string::npos) << todas << "\n" << out;
        const std::vector<double> v = extremos(r.celula);  // ascending first, last; descending first, last
        ASSERT_EQ(v.size(), 4u) << out;
        EXPECT_LT(v[0], v[1]) << out;
        EXPECT_GT(v[2], v[3]) << out;
        EXPECT_EQ(v[0], v[3]);
        EXPECT_EQ(v[1], v[2]);
    }
}

// Order 501 of company 1 lacks the proforma its company requires: the
// "Produtos" page says so once and still lists the item the order holds, on
// this visit and the next; the order itself is not saved.
TEST_F(ScreenTest, AStoredOrderRefusedByItsHeaderRulesStillShowsItsProducts) {
    const std::string produto = "DTVProduto TcxGridDBTableView Rows=\"1\" Row=\"1\" Current=\"2001 | MIUDO BOVINO";
    const std::string aviso = "Atenção! É Obrigatório informar a Proforma.";
    ASSERT_EQ(Erphost({"screen", "Ex_F_OrdemVendaExportacao", "--modal", "--script",
                       Script("row DBLookupComboBox1 1\nclick RdBtnAmbas\nclick B_Localiza\n"
                              "find grdOV ID_ORDEM_VENDA 501\nclick B_Altera\nselect PageControl1 Produtos\n"
                              "answer OK\nprint\nselect PageControl1 Invoices\nselect PageControl1 Produtos\nprint\n"
                              "click B_Sair\nclose OK\n")}),
              0)
        << err << out;
    const size_t primeiro = out.find(produto);
    ASSERT_NE(primeiro, std::string::npos) << out;
    EXPECT_NE(out.find(produto, primeiro + 1), std::string::npos) << out;
    const size_t a = out.find(aviso);
    ASSERT_NE(a, std::string::npos) << out;
    EXPECT_EQ(out.find(aviso, a + 1), std::string::npos) << out;
    auto connection = OpenDatabase(path);
    auto q = connection->Prepare("SELECT ID_PROFORMA FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = 501");
    ASSERT_TRUE(q->Step());
    EXPECT_TRUE(q->Column(0).IsNull());
}

// The invoice editor opens on "Geral"; a message box answered on another
// page leaves the clerk on that page, and the next opening is on "Geral" again.
TEST_F(ScreenTest, TheInvoiceEditorStaysOnItsPageAfterAMessageBox) {
    ASSERT_EQ(Erphost({"screen", "Ex_F_OrdemVendaExportacao", "--modal", "--script",
                       Script("row DBLookupComboBox1 2\nclick RdBtnAmbas\nclick B_Localiza\n"
                              "find grdOV ID_ORDEM_VENDA 5550\nclick B_Altera\nselect PageControl1 Invoices\n"
                              "click b_modifica\nprint\nselect PageControl1 \"Envio de Documentos\"\nclick b_exclui\n"
                              "answer No\nprint\nclick B_Sair\nclick b_modifica\nprint\nclick B_Sair\nclick B_Sair\n"
                              "close OK\n")}),
              0)
        << err << out;
    std::vector<std::string> paginas;
    const std::string marca = "  PageControl1 TPageControl ActivePage=\"";
    for (size_t at = out.find(marca); at != std::string::npos; at = out.find(marca, at + 1))
        paginas.push_back(out.substr(at + marca.size(), out.find('"', at + marca.size()) - at - marca.size()));
    EXPECT_EQ(paginas, (std::vector<std::string>{"TabSheet1", "TS_EnvioDocumentos", "TabSheet1"})) << out;
    EXPECT_NE(out.find("Deseja excluir registro?"), std::string::npos) << out;
}

// A script that ends with the payable editor open over a title being typed:
// the run says so and ends, the editor and the list freed without a word
// about their datasets.
TEST_F(ScreenTest, AScriptEndingWithThePayableEditorOpenEndsWithoutADatasetError) {
    for (const char* passos : {"click B_Novo\nset DBEdit1 NF-9399\n", "click B_Altera\n"}) {
        SCOPED_TRACE(passos);
        EXPECT_EQ(Erphost({"screen", "ex_titulo_pagar", "--script", Script(passos)}), 1) << err << out;
        EXPECT_NE(out.find("error: the script ended while the form F_Titulo_Pagar_Detalhe was open"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("F_Erro"), std::string::npos) << out;
        EXPECT_EQ((out + err).find("closed dataset"), std::string::npos) << out << err;
    }
}

// The host's own process loads and unloads the plug-ins several times and goes
// on: a cheque printed through the driver's stand-in leaves nothing of the
// plug-in to run at the program's exit (its driver tables once did, in the
// unloaded code, and the host crashed as it ended).
TEST_F(ScreenTest, AChequePrintedInTheHostsProcessLeavesNothingToRunAtItsExit) {
    const std::string script =
        Script("select ComboBox1 Chave\nset Edit1 46002\nfocus edtIndice\nset Edit2 4501\nfocus edtIndice\n"
               "click SpeedButton3\nclick btnProsseguir\nset dbNumeroConta 0098765\nfocus dbHistBanc\n"
               "set dbHistBanc 23\nfocus dbDocumento\nset dbDocumento 850200\nfocus dbNominal\nclick B_OK\n"
               "answer Yes\nanswer Yes\nclose OK\n");
    const std::string log = (dir / "cheque.log").string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("KORVA_CHEQUE_DRIVER_LOG", log.c_str(), 1);
        int status = Erphost({"sync"});
        if (status == 0) status = Erphost({"screen", "ex_pagamento_titulo", "--modal", "--script", script});
        if (status != 0) std::fputs((out + err).c_str(), stderr);
        // the exit handlers run as the host's would
        std::exit(status == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the host's process ended on signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream driver(log);
    std::stringstream calls;
    calls << driver.rdbuf();
    EXPECT_NE(calls.str().find("Bematech_DP_ImprimeCheque(\"237\""), std::string::npos) << calls.str();
}
