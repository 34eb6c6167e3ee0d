// The remittance run on the embedded database through the host's screens:
// the screen's queries over the schema, the validation log, the numbering of
// the day's files and the batch update.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "platform/db/Database.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

namespace fs = std::filesystem;
using hostscreens::TF_Enviar_Pagamento_Banco;
using hostscreens::TF_Enviar_Pagamento_Banco_Senha;

namespace {

// Wraps a date as a variant so it can be bound as a statement parameter.
rtl::Variant Dia(int a, int m, int d) { return rtl::Variant::FromDate(rtl::EncodeDate(a, m, d)); }

// Gives each test a fresh in-memory database holding one open batch, and a directory of its own
// for the files. The forms are created without a connection; base_ offers the one in conn_ under
// the name Data_Base.
class RemessaBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the directory after the test keeps tests apart, and clearing it first matters
        // because Arquivos lists whatever is there, including leftovers from an earlier run.
        dir_ = fs::path(KORVA_BINARY_DIR) / "tmp" /
               ("remessa_db_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        conn_ = testes::AbreBancoModeloEmMemoria(false);
        base_.SetDatabaseName("Data_Base");
        // base_ borrows the handle that conn_ owns, so conn_ has to outlive this link.
        base_.AdoptHandle(conn_->Handle());
        Fixture();
    }
    // Lets go of the borrowed handle while conn_ is still open; the connection itself closes
    // later, when the fixture's members are destroyed.
    void TearDown() override { base_.DropHandle(); }

    // Values bind by number, so a statement may repeat :1 to use the same value in several
    // columns, as Titulo does.
    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { conn_->Execute(sql, p); }
    // Reads the first column of the first row and gives null when there is no row, so a query
    // expected to match several rows needs an aggregate or an order.
    rtl::Variant Valor(const std::string& sql) {
        auto st = conn_->Prepare(sql);
        return st->Step() ? st->Column(0) : rtl::Variant::Null();
    }

    // The amounts and dates below are the source of the expected values in the tests: 150.25 + 200
    // + 1000 make the batch total of 1350.25 over three items.
    void Fixture() {
        // Bank 756 pays the batch and is the one given a remittance routine and layout; bank 341,
        // added next, serves as destination.
        Exec("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, DIGITO, REMESSA_PAGAMENTO_ELETRONICO, LEIAUTE_PAGFOR, "
             "VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR, CODIGO_ISPB) VALUES "
             "(756, 'Banco Cooperativo', '0', 'ex_gera_pagamento_eletronico_cnab240', 'CNAB 240', '089', '01600', "
             "'02038232')");
        Exec("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, DIGITO, CODIGO_ISPB) VALUES (341, 'Itaú', '7', '60701190')");
        Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ, ENDERECO, CIDADE, UF, CEP) VALUES "
             "(1, 'Frigorífico Sertão Ltda', '11222333000181', 'Rodovia BR-153', 'Araguaína', 'TO', '77800123')");
        Exec("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, AGENCIA, "
             "DIGITO_AGENCIA, NUMERO_CONTA, DIGITO_CONTA) VALUES (10, 1, 756, '3003', '1', '12345', '7X')");
        // Account 11 is the target of the transfer, so its number 998877 and its company's name
        // are what the transfer row shows as the payee.
        Exec("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, AGENCIA, "
             "DIGITO_AGENCIA, NUMERO_CONTA, DIGITO_CONTA) VALUES (11, 1, 341, '0912', '0', '998877', '6')");
        // Files go to this test's directory. The sequence starts at 4 so that a sent batch is seen
        // to move it to 5 and a cancelled one to leave it alone.
        Exec("INSERT INTO KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, DIRETORIO_ARQUIVO_REMESSA, "
             "SEQUENCIAL_PAGA_ELETRONICO, CODIGO_CONVENIO_PAGFOR) VALUES (10, :1, 4, 'CONV123')",
             {dir_.string()});
        Exec("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CNPJ_CPF, TIPO_PESSOA, FORNECEDOR, "
             "ENDERECO, BAIRRO, CIDADE, UF, CEP) VALUES (1, 40, 'João Batista', '529.982.247-25', 'F', 1, "
             "'Fazenda Santa Luzia', 'Zona Rural', 'Araguaína', 'TO', '77800000')");
        Exec("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, TIPO_PESSOA) "
             "VALUES (40, 1, 'João Batista', '529.982.247-25', 'F')");
        // Batch 500 of 10/03/2025 (a Monday): two titles by credit in account and one transfer.
        Exec("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA, "
             "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) VALUES (500, 33, 1, 10, :1, 'A', 'E')",
             {Dia(2025, 3, 10)});
        // The two due dates straddle the weekend rule: Saturday the 8th rolls to Monday the 10th
        // and is not late, while Friday the 7th is three days late.
        Titulo(1000, Dia(2025, 3, 8), 150.25);   // due on a Saturday
        Titulo(1001, Dia(2025, 3, 7), 200);      // due on the Friday before
        // DOCUMENTO and COMPLEMENTO are read back joined as DOC9/A, and TIPO_DOCUMENTO is read
        // back as the CAMPO_LIVRE of the transfer row.
        Exec("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
             "SEQUENCIAL_CONTA_CORRENTE, VALOR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, TIPO_DOCUMENTO, DOCUMENTO, "
             "COMPLEMENTO, CODIGO_COMPENSACAO) VALUES (7, 500, 11, 1000, '41', 1, 'TED', 'DOC9', 'A', '018')");
    }

    // Inserts a title, its payment modality and its item in batch 500, all three under the same
    // key, so a test can reach any of them by the title's number. The daily interest is fixed at
    // 0.5.
    void Titulo(int sequencial, const rtl::Variant& vencimento, double valor) {
        Exec("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
             "NUMERO_TITULO, TIPO_DOCUMENTO, DATA_EMISSAO, DATA_VENCIMENTO, MORA_DIARIA, VALOR) "
             "VALUES (:1, 1, 40, :2, '05', :3, :4, 0.5, :5)",
             {sequencial, "NF" + std::to_string(sequencial), vencimento, vencimento, valor});
        // The payee's document is left null, which makes the item query fall back on the
        // supplier's own.
        Exec("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
             "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR, CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, "
             "DIGITO_CONTA_FORNECEDOR, TIPO_CONTA, CODIGO_COMPENSACAO, CNPJ_CPF_FAVORECIDO, CODIGO_BANCO_MODALIDADE) "
             "VALUES (:1, :1, '41', 1, :2, 341, '0321', '9', '55555', '1', '01', '018', NULL, 341)",
             {sequencial, valor});
        Exec("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
             "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO) VALUES (:1, 500, :1, :1, 'D')",
             {sequencial});
    }

    std::vector<std::string> Arquivos() {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before anyone compares
        // them.
        std::sort(v.begin(), v.end());
        return v;
    }

    fs::path dir_;
    std::unique_ptr<db::Connection> conn_;
    db::TDatabase base_;
};

// Runs the screen's item query on batch 500 and checks the columns it computes. Rows 0 and 1 are
// the titles and row 2 the transfer, which has no title and so reads 0 as title number, zeros as
// issue date and the payment date as due date.
TEST_F(RemessaBancoTest, ItemQueryDerivesItsColumns) {
    TF_Enviar_Pagamento_Banco tela;
    ASSERT_TRUE(tela.PosicionaPagamento(500));
    AmbienteTelasRemessa amb(tela, nullptr, "/*PRG #7863*/");
    std::vector<LinhaDados> itens;
    amb.ParaCadaItem([&](const LinhaDados& item) { itens.push_back(item); });
    // Stops here on a wrong count, since the cases index up to row 2.
    ASSERT_EQ(itens.size(), 3u);
    // Values are compared as text, with a decimal comma. Title 1001 is three days late at 0.5 a
    // day, hence 1,5. The CPF is spread over fifteen digits: the first nine, four zeros, then the
    // two check digits.
    const struct {
        size_t linha;
        const char* coluna;
        const char* valor;
    } casos[] = {
        {0, "TIPO", "D"},
        {0, "DIAS_ATRASO", "0"},          // Saturday before a Monday payment
        {1, "DIAS_ATRASO", "3"},
        {1, "VALOR_MORA", "1,5"},
        {0, "CPF_FORNECEDOR", "5299822470000" "25"},
        {0, "RAZAO_SOCIAL_FAVORECIDO", "João Batista"},   // paid through 341: the supplier's name stands in
        {0, "CNPJ_FAVORECIDO", "529.982.247-25"},
        {0, "TIPO_CONTA", "1"},
        {0, "DATA_VENCIMENTO", "20250308"},
        {0, "FINALIDADE_DOC", "1"},
        {0, "QTD_PAGAMENTOS", "3"},
        {0, "VALOR_TOTAL", "1350,25"},
        {2, "TIPO", "T"},
        {2, "SEQUENCIAL_TITULO_PAGAR", "0"},
        {2, "CODIGO_FORNECEDOR", "1"},
        {2, "NUMERO_TITULO", "DOC9/A"},
        {2, "DATA_EMISSAO", "00000000"},
        {2, "DATA_VENCIMENTO", "20250310"},
        {2, "CAMPO_LIVRE", "TED"},
        {2, "CODIGO_BANCO_FORNECEDOR", "341"},
        {2, "CONTA_CORRENTE", "998877"},
        {2, "RAZAO_SOCIAL_FAVORECIDO", "Frigorífico Sertão Ltda"},
        {2, "VALOR_BRUTO", "1000"},
        {2, "ORIGEM", "X"},
    };
    for (const auto& c : casos) EXPECT_EQ(itens[c.linha].Texto(c.coluna), c.valor) << c.linha << " " << c.coluna;
}

// The database computes only the columns the run asks for; each reads as the
// whole query gives it, on title and transfer rows alike.
TEST_F(RemessaBancoTest, ItemsReadWithTheColumnsAskedForAreTheItemsReadWhole) {
    TF_Enviar_Pagamento_Banco tela;
    ASSERT_TRUE(tela.PosicionaPagamento(500));
    // Each reading uses a new environment, so the columns asked for in one call cannot carry over
    // to the next. An empty list stands for the whole query and gives the reference rows.
    const auto le = [&](const std::vector<std::string>& colunas) {
        AmbienteTelasRemessa amb(tela, nullptr, "/*PRG #7863*/");
        amb.ColunasDosItens(colunas);
        std::vector<LinhaDados> itens;
        amb.ParaCadaItem([&](const LinhaDados& item) { itens.push_back(item); });
        return itens;
    };
    const std::vector<LinhaDados> inteiros = le({});
    ASSERT_EQ(inteiros.size(), 3u);
    const struct {
        const char* nome;
        std::vector<std::string> colunas;
    } casos[] = {
        {"the CNAB 240 layout's", cnab240::LeiauteCNAB240().ColunasItem},
        {"a column computed over the rows", {"VALOR_MORA"}},
        {"the batch's count and total", {"QTD_PAGAMENTOS", "VALOR_TOTAL", "TIPO"}},
        {"formatted in the query", {"CPF_FAVORECIDO", "INFORMACAO_PIX", "REMESSA_PIX", "DATA_VENCIMENTO",
                                    "CONTA_CORRENTE_HSBC", "DATA_PAGAMENTO_SEM_FORMATO"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<LinhaDados> itens = le(c.colunas);
        ASSERT_EQ(itens.size(), inteiros.size());
        for (size_t i = 0; i < itens.size(); ++i)
            for (const std::string& coluna : c.colunas) {
                SCOPED_TRACE(coluna + " of row " + std::to_string(i));
                // The type is compared besides the text because a number and a string can read
                // alike, yet be formatted differently in a record.
                EXPECT_EQ(itens[i].Valor(coluna).Type(), inteiros[i].Valor(coluna).Type());
                EXPECT_EQ(itens[i].Texto(coluna), inteiros[i].Texto(coluna));
            }
        // A column left out is a fault of the layout, never a blank field.
        if (std::find(c.colunas.begin(), c.colunas.end(), "NOME_BANCO_FORNECEDOR") == c.colunas.end())
            EXPECT_THROW(itens[0].Texto("NOME_BANCO_FORNECEDOR"), rtl::Exception);
    }
    // A column the query does not have fails when the items are read, before any row is returned.
    EXPECT_THROW(le({"TIPO", "COLUNA_QUE_NAO_HA"}), rtl::Exception);
    // A text changed since the form made it is read whole.
    tela.SQLArquivo += " ";
    // TIPO alone was asked for, yet VALOR_MORA of title 1001 is there, which shows that the
    // narrowed query was set aside once the text differed.
    EXPECT_EQ(le({"TIPO"})[1].Texto("VALOR_MORA"), "1,5");
}

// The result is the number for the next file of the day, starting at 0. PG010100 and PG010101 lead
// to 2, while MANUAL, PG0101AB and PG0101A7 add nothing, the last because just one digit ends it.
TEST_F(RemessaBancoTest, FileNumberCountsOnlyNamesEndingInTwoDigits) {
    const struct {
        std::vector<std::string> nomes;
        int64_t numero;
    } casos[] = {
        {{}, 0},
        {{"PG010100"}, 1},
        {{"PG010100", "PG010101", "MANUAL", "PG0101AB", "PG0101A7"}, 2},
        {{"MEUARQ"}, 0},
    };
    // Keys keep growing across the cases; the delete removes the previous case's rows and spares
    // batch 500 of the fixture.
    int chave = 600;
    for (const auto& c : casos) {
        Exec("DELETE FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO >= 600");
        for (const auto& n : c.nomes)
            Exec("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, CODIGO_EMPRESA, "
                 "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, NOME_ARQUIVO) VALUES (:1, 1, 10, :2, 'E', :3)",
                 {chave++, Dia(2025, 4, 1), n});
        TF_Enviar_Pagamento_Banco tela;
        AmbienteTelasRemessa amb(tela, nullptr, "");
        EXPECT_EQ(amb.NumeroArquivoDoDia(rtl::EncodeDate(2025, 4, 1)), c.numero) << c.nomes.size() << " names";
    }
}

// Follows a successful run from the message on screen to the rows and the file. The batch must
// become E with its file name stored, and the account's sequence must go from 4 to 5.
TEST_F(RemessaBancoTest, SentBatchIsUpdatedInOneGo) {
    TF_Enviar_Pagamento_Banco tela;
    TF_Enviar_Pagamento_Banco_Senha senha;
    ASSERT_TRUE(tela.PosicionaPagamento(500));
    // The name carries the day of the run, not the payment date, and ends in 00 because no file
    // has been recorded for today.
    const std::string nome = "PG" + rtl::FormatDateTime("ddmm", rtl::Now()) + "00";
    const std::string caminho = (dir_ / (nome + ".REM")).string();
    ui::TScriptedInteraction script;
    script.Message("Arquivo " + caminho + " gerado !");
    {
        // Messages reach the script while this scope lives; Verify, called after it, fails if the
        // expected one was not shown.
        ui::TInteractionScope escopo(script);
        GeraPagamentoEletronicoCNAB240(tela, &senha);
    }
    script.Verify();
    // Comparing the whole listing also proves that no temporary file stays behind.
    EXPECT_EQ(Arquivos(), std::vector<std::string>{nome + ".REM"});
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 500").AsString(), "E");
    EXPECT_EQ(Valor("SELECT NOME_ARQUIVO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 500").AsString(),
              nome);
    EXPECT_EQ(Valor("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO").AsInteger(), 5);
    EXPECT_EQ(senha.ErroRemessa, 0);
    // Three items give 6 here, which matches the six detail lines of the file, an A and a B for
    // each item.
    EXPECT_EQ(senha.QtdeTitulos, 6);
    // Exact comparison of doubles holds because quarters have an exact binary form.
    EXPECT_EQ(senha.ValorTotalPagar, 1350.25);
    EXPECT_EQ(senha.SomaValorPagamento, 1350.25);
    const auto linhas = LeLinhasArquivo(caminho);
    // Ten lines are the file header, the lote header, three pairs of A and B, the lote trailer and
    // the file trailer.
    ASSERT_EQ(linhas.size(), 10u);
    // Index 6 is the third item's segment A: bank 756, lote 0001, record type 3, sequence 00005
    // and the letter A.
    EXPECT_EQ(linhas[6].substr(0, 14), "75600013000" "05A");
    // From column 18 the lote trailer holds six digits of record count and eighteen of amount in
    // cents. The count is 8, as the lote's own header and trailer are included with the six
    // details.
    EXPECT_EQ(linhas[8].substr(17, 24), "000008000000000000135025");
}

// Spoils both titles in different ways and leaves the transfer valid, so two log rows are
// expected. A refused batch must change nothing else: no file, status still A and sequence still
// 4.
TEST_F(RemessaBancoTest, FailedValidationLeavesTheBatchAndLogsRows) {
    Exec("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 1001", {Dia(2025, 3, 9)});
    Exec("UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1000");
    TF_Enviar_Pagamento_Banco tela;
    TF_Enviar_Pagamento_Banco_Senha senha;
    ASSERT_TRUE(tela.PosicionaPagamento(500));
    ui::TScriptedInteraction script;
    script.Message("Envio do arquivo cancelado !");
    int relatorios = 0;
    {
        ui::TInteractionScope escopo(script);
        AmbienteTelasRemessa amb(tela, &senha, "/*PRG #7863*/");
        // Replacing the log display with a counter keeps the report from opening and shows that it
        // is asked for once.
        amb.MostraLog = [&](AmbienteTelasRemessa&) { ++relatorios; };
        cnab240::GeradorCNAB240 gerador;
        EXPECT_EQ(ExecutaRemessa(amb, cnab240::LeiauteCNAB240(), gerador).situacao, ResultadoRemessa::Cancelada);
    }
    script.Verify();
    EXPECT_EQ(relatorios, 1);
    EXPECT_TRUE(Arquivos().empty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.LOG_REMESSA_PAGFOR").AsInteger(), 2);
    EXPECT_EQ(Valor("SELECT OBSERVACAO FROM KORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_TITULO_PAGAR = 1001")
                  .AsString(),
              "Título já está liquidado!");
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 500").AsString(), "A");
    EXPECT_EQ(Valor("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO").AsInteger(), 4);
}

// Tries the same text in both validators, so a valid CNPJ must also fail as a CPF. Empty text and
// bare punctuation pass, meaning that a required document has to be checked elsewhere. For
// 529982247 the weighted sums are 295 and 347, whose remainders by 11 are 9 and 6, giving digits 2
// and 5; an ending of 24 therefore fails.
TEST_F(RemessaBancoTest, CheckDigitValidators) {
    TF_Enviar_Pagamento_Banco_Senha senha;
    const struct {
        const char* texto;
        bool cnpj;
        bool cpf;
    } casos[] = {
        {"11.222.333/0001-81", true, false},
        {"11222333000182", false, false},
        {"529.982.247-25", false, true},
        {"52998224724", false, false},
        {"", true, true},
        {" - . ", true, true},
        {"529/982/247-25", false, false},
        {"1122233300018", false, false},
        {"ABC", false, false},
    };
    for (const auto& c : casos) {
        senha.CheckCGC1.Text = c.texto;
        senha.CheckCPF1.Text = c.texto;
        EXPECT_EQ(senha.CheckCGC1.Valid(), c.cnpj) << c.texto;
        EXPECT_EQ(senha.CheckCPF1.Valid(), c.cpf) << c.texto;
    }
}

}  // namespace

namespace {

// The demo batches of the generic layout: one is sent, the other stopped in validation.
TEST(RemessaDemo, GenericLayoutBatches) {
    const fs::path dir = fs::path(KORVA_BINARY_DIR) / "tmp" / "remessa_demo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // the demo's triggers call server routines: registered before the connection opens
    database::RegisterRoutines();
    auto conn = db::Connection::Open(":memory:");
    // The schema has to exist before the demo rows are loaded into it.
    database::CreateOrUpgrade(*conn);
    database::LoadDemo(*conn);
    // Without a WHERE, every account's output is sent to the test directory, whatever path the
    // demo data brought.
    conn->Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1", {dir.string()});
    db::TDatabase base;
    base.SetDatabaseName("Data_Base");
    base.AdoptHandle(conn->Handle());

    const struct {
        double lote;
        bool enviado;
        size_t linhas;
    } casos[] = {{7001, true, 18}, {7002, false, 0}, {7003, true, 12}};
    for (const auto& c : casos) {
        // Emptied for each batch, so the log text attached to a failure belongs to the batch that
        // failed.
        conn->Execute("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        TF_Enviar_Pagamento_Banco tela;
        TF_Enviar_Pagamento_Banco_Senha senha;
        senha.SubstituiArquivoExistente = true;
        ASSERT_TRUE(tela.PosicionaPagamento(c.lote)) << c.lote;
        ui::TScriptedInteraction script;
        // A fragment of the message is enough here, because the full text contains a path that
        // changes with the day.
        script.Message(c.enviado ? " gerado !" : "Envio do arquivo cancelado !");
        AmbienteTelasRemessa amb(tela, &senha, cnab240::LeiauteCNAB240().Programa);
        std::string log;
        // Collects the log rows as text instead of showing the report, so a failed expectation can
        // say why validation stopped the batch.
        amb.MostraLog = [&](AmbienteTelasRemessa&) {
            auto st = conn->Prepare("SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
            while (st->Step()) log += st->Column(0).AsString() + " " + st->Column(1).AsString() + "\n";
        };
        cnab240::GeradorCNAB240 gerador;
        // Declared outside the try because the checks below read it even after an exception, when
        // it keeps its initial state.
        ResultadoRemessa r;
        {
            ui::TInteractionScope escopo(script);
            // An exception is recorded as a failure with the log, and the loop goes on to the
            // remaining batches.
            try {
                r = ExecutaRemessa(amb, cnab240::LeiauteCNAB240(), gerador);
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.lote << ": " << e.what() << "\n" << log;
            }
        }
        script.Verify();
        EXPECT_EQ(r.situacao == ResultadoRemessa::Enviada, c.enviado) << c.lote << "\n" << log;
        if (c.enviado) {
            EXPECT_EQ(LeLinhasArquivo(r.caminho).size(), c.linhas) << c.lote;
        }
    }
    base.DropHandle();
}

}  // namespace

#include "paymentfiles/U_Relatorio_Log_Remessa_Pagfor.h"
#include "platform/print/Preview.h"

namespace {

// Covers three kinds of log row: one tied to title 1000, one with title 0 that must be listed
// although no title matches, and one of batch 501 that must be left out.
TEST_F(RemessaBancoTest, LogReportListsTheBatchsRowsWithTheirTitle) {
    Exec("INSERT INTO KORVA_FIN.LOG_REMESSA_PAGFOR VALUES (1000, 40, 'Título já está liquidado!', 500)");
    Exec("INSERT INTO KORVA_FIN.LOG_REMESSA_PAGFOR VALUES (0, 1, 'Código banco fornecedor incorreto!', 500)");
    Exec("INSERT INTO KORVA_FIN.LOG_REMESSA_PAGFOR VALUES (0, 1, 'Linha de outro pagamento', 501)");
    TF_Relatorio_Log_Remessa_Pagfor relatorio;
    relatorio.SequencialPagamento = 500;
    relatorio.QRLabel2.Caption = "Empresa: Frigorífico Sertão Ltda";
    relatorio.QRLabel11.Caption = "Número Pagamento: 500";
    relatorio.QRLabel3.Caption = "Data Pagamento: 10/03/2025";
    print::TDocument vista;
    // The preview hook is static and therefore shared by all reports of this type. It is pointed
    // at a local document here and must be reset after Preview, or a later call would write to a
    // variable that no longer exists.
    TF_Relatorio_Log_Remessa_Pagfor::MostraPreview() = [&](const print::TDocument& d) { vista = d; };
    relatorio.Preview();
    TF_Relatorio_Log_Remessa_Pagfor::MostraPreview() = nullptr;
    const print::TPreviewModel modelo(vista);
    // With a single page, finding a text on page 1 means it was printed; FindPage gives 0 for a
    // text that is nowhere.
    ASSERT_EQ(modelo.PageCount(), 1);
    for (const char* texto : {"Inconsistências Arquivo Remessa Pag-For", "Empresa: Frigorífico Sertão Ltda",
                              "Número Pagamento: 500", "Data Pagamento: 10/03/2025", "Observação", "NF1000",
                              "João Batista", "Título já está liquidado!", "Código banco fornecedor incorreto!",
                              "KORVA - Sistemas Corporativos"})
        EXPECT_EQ(modelo.FindPage(texto), 1) << texto;
    EXPECT_EQ(modelo.FindPage("Linha de outro pagamento"), 0);
    const fs::path pdf = dir_ / "log.pdf";
    relatorio.SalvaPdf(pdf.string());
    // The size is a rough floor showing that the PDF has content; its text is checked through the
    // preview above.
    EXPECT_GT(fs::file_size(pdf), 1000u);
}

}  // namespace
