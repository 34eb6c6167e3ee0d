// Items kept outside memory during a run: every value back with its type,
// the lotes' items in the items' order after one walk, and a second walk of
// the run read again when another station committed in between.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/ItensDosLotes.h"
#include "paymentfiles/tests/AmbienteFalso.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"

namespace fs = std::filesystem;

namespace {

// Each value is chosen so that a loss in keeping it would show: the ends of the smallint and
// integer ranges, an int64 of -(2^53 + 1), which a double can't hold exactly, 0.1 in single
// precision, which differs from 0.1 in double, and a text beside a blob with bytes that aren't
// printable. Null and the unset value are separate cases, as are an unset value and an empty text.
TEST(ItensGuardados, EveryValueComesBackWithItsType) {
    const struct Caso {
        const char* nome;
        // The length 3 given for "a\0b" below matters: built from the pointer alone, the string
        // would stop at the zero byte and hold just "a".
        rtl::Variant valor;
    } casos[] = {
        {"vazio", rtl::Variant()},
        {"nulo", rtl::Variant::Null()},
        {"smallint", rtl::Variant::SmallInt(-32768)},
        {"integer", rtl::Variant(2147483647)},
        {"byte", rtl::Variant::Byte(255)},
        {"int64", rtl::Variant(int64_t{-9007199254740993})},
        {"booleano", rtl::Variant(true)},
        {"moeda", rtl::Variant::FromCurrency(rtl::Currency::FromRaw(-1234567891))},
        {"single", rtl::Variant::Single(0.1f)},
        {"double", rtl::Variant(1350.25)},
        {"data", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10) + rtl::EncodeTime(14, 30, 15))},
        {"texto", rtl::Variant(std::string("Agropecuária Boa Esperança\r\n\t"))},
        {"texto vazio", rtl::Variant(std::string())},
        {"texto com zero", rtl::Variant(std::string("a\0b", 3))},
        {"blob", rtl::Variant::FromBlob(rtl::Blob{0, 1, 0xFF, 0x80})},
    };
    LinhaDados linha;
    for (const Caso& c : casos) linha.Define(c.nome, c.valor);
    // A row with a column of its own gets a column table of its own.
    LinhaDados outra = linha;
    // Defined on the copy, so linha keeps its columns and the two rows differ by this one.
    outra.Define("EXTRA", rtl::Variant(std::string("só nesta")));

    ItensGuardados guardados;
    const int64_t a = guardados.Guarda(linha);
    const int64_t b = guardados.Guarda(outra);
    // Read in the reverse of the order of keeping, so a row must be found by the number Guarda
    // gave, not by its turn.
    for (const int64_t guardado : {b, a}) {
        const LinhaDados lida = guardados.Le(guardado);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Type and debug text are checked besides ==, so the test doesn't depend on how ==
            // treats values of two different types.
            EXPECT_EQ(lida.Valor(c.nome).Type(), c.valor.Type());
            EXPECT_EQ(lida.Valor(c.nome).ToDebugString(), c.valor.ToDebugString());
            EXPECT_TRUE(lida.Valor(c.nome) == c.valor);
        }
        // The row without EXTRA must not pick it up from the column table of the row kept after
        // it.
        EXPECT_EQ(lida.Tem("EXTRA"), guardado == b);
    }
    EXPECT_EQ(guardados.Le(b).Texto("EXTRA"), "só nesta");
}

TEST(ItensGuardados, ManyRowsComeBackInOrderAndByNumber) {
    // Past the reading window many times over.
    ItensGuardados guardados;
    // The numbers are used just as Guarda returns them; the test assumes nothing about their
    // values or spacing.
    std::vector<int64_t> numeros;
    // Text lengths run from 0 to 1999 and start over at row 2000, about 2.5 million characters in
    // all. The letter tells apart rows of equal length: rows 1 and 2001 both hold one character,
    // but 'b' and 'z'.
    for (int i = 0; i < 3000; ++i)
        numeros.push_back(guardados.Guarda(
            LinhaDados{{"N", i}, {"TEXTO", std::string(static_cast<size_t>(i % 2000), static_cast<char>('a' + i % 26))}}));
    int esperado = 0;
    guardados.ParaCada([&](const LinhaDados& item) {
        // A failing ASSERT leaves just this lambda, not the test. As esperado then stays behind,
        // the final count of 3000 fails too.
        ASSERT_EQ(item.Numero("N"), esperado);
        ASSERT_EQ(item.Texto("TEXTO").size(), static_cast<size_t>(esperado % 2000));
        ++esperado;
    });
    EXPECT_EQ(esperado, 3000);
    // Going back by sevens, from 2999 down to 3, makes each read land before the previous one,
    // against the direction of the walk above.
    for (int i = 2999; i >= 0; i -= 7) {
        const LinhaDados item = guardados.Le(numeros[static_cast<size_t>(i)]);
        ASSERT_EQ(item.Numero("N"), i);
        ASSERT_EQ(item.Texto("TEXTO"), std::string(static_cast<size_t>(i % 2000), static_cast<char>('a' + i % 26)));
    }
}

// Counts the walks of the batch.
struct AmbienteContado : AmbienteFalso {
    int caminhadas = 0;
    // Counts at the virtual call, so a walk made through the base class reference counts as well.
    void ParaCadaItem(const VisitaItem& visita) override {
        ++caminhadas;
        AmbienteFalso::ParaCadaItem(visita);
    }
};

// Takes variants rather than strings so that a case can pass a null, which is distinct from the
// empty text of item 6.
LinhaDados Item(int n, const rtl::Variant& finalidade, const rtl::Variant& modalidade) {
    return LinhaDados{{"SEQUENCIAL_ITEM_PAGAMENTO", n}, {"FINALIDADE_DOC", finalidade}, {"MODALIDADE_PAGAMENTO", modalidade}};
}

TEST(ItensDosLotes, OneWalkGivesEachLoteItsItemsInTheItemsOrder) {
    AmbienteContado amb;
    // Items 4, 6 and 7 have a null or empty key and must end up in no lote, even though 6 and 7
    // give rise to lotes of their own.
    amb.itens = {Item(1, "1", "41"), Item(2, "2", "03"), Item(3, "1", "41"), Item(4, rtl::Variant::Null(), "41"),
                 Item(5, "2", "03"), Item(6, "1", ""),   Item(7, "2", rtl::Variant::Null())};
    const std::vector<LinhaDados> lotes = amb.Lotes();
    // ("1","41"), ("2","03"), ("1",""), ("2",null): the last two hold nothing.
    ASSERT_EQ(lotes.size(), 4u);
    // The walk happens while this object is built; the readings below must be served from what it
    // kept.
    const ItensDosLotes itens(amb, lotes);
    EXPECT_EQ(amb.caminhadas, 1);

    // Indexed like lotes, with the SEQUENCIAL_ITEM_PAGAMENTO values expected in each. Items 1 and
    // 3 share a lote though item 2 lies between them.
    const std::vector<std::vector<int>> esperados = {{1, 3}, {2, 5}, {}, {}};
    for (size_t lote = 0; lote < lotes.size(); ++lote) {
        SCOPED_TRACE("lote " + lotes[lote].Texto("NUMERO_LOTE"));
        EXPECT_EQ(itens.Quantidade(lote), static_cast<int64_t>(esperados[lote].size()));
        // Asked twice, the same items.
        for (int vez = 0; vez < 2; ++vez) {
            std::vector<int> lidos;
            itens.ParaCada(lote, [&](const LinhaDados& item) {
                lidos.push_back(static_cast<int>(item.Numero("SEQUENCIAL_ITEM_PAGAMENTO")));
            });
            EXPECT_EQ(lidos, esperados[lote]);
        }
    }
    // Still one walk after two readings of each of the four lotes.
    EXPECT_EQ(amb.caminhadas, 1);

    // With no lotes there is nothing to sort, so the batch must not be walked at all.
    const ItensDosLotes semLotes(amb, {});
    EXPECT_EQ(amb.caminhadas, 1);
}

// A batch on a database file that a second connection, another station, shares.
class ItensNoBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory carries the test's name, so tests of this fixture don't share a database
        // file, and it is emptied first in case an earlier run left one.
        dir_ = fs::path(KORVA_BINARY_DIR) / "tmp" /
               ("itens_lotes_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy_file(testes::BancoModelo(false, "KORVA"), dir_ / "erp.db");
        conn_ = db::Connection::Open((dir_ / "erp.db").string());
        // A separate connection to the same file, so what it commits reaches conn_ through the
        // database and not through shared objects.
        outra_ = db::Connection::Open((dir_ / "erp.db").string());
        base_.SetDatabaseName("Data_Base");
        base_.AdoptHandle(conn_->Handle());
        const rtl::Variant dia = rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10));
        conn_->Execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES (756, 'Banco Cooperativo', "
                       "'CNAB 240')");
        conn_->Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES "
                       "(1, 'Frigorífico Sertão Ltda', '11222333000181')");
        conn_->Execute("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, "
                       "AGENCIA, NUMERO_CONTA, DIGITO_CONTA) VALUES (10, 1, 756, '3003', '12345', '7')");
        conn_->Execute("INSERT INTO KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
                       "DIRETORIO_ARQUIVO_REMESSA) VALUES (10, :1)",
                       {dir_.string()});
        conn_->Execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, TIPO_PESSOA) "
                       "VALUES (40, 'Agropecuária Boa Esperança', '12345678000195', 'J')");
        conn_->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, "
                       "CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) "
                       "VALUES (500, 1, 1, 10, :1, 'A', 'E')",
                       {dia});
        // The modalidade values are 101, 102 and 103 while each title holds a flat 100, so an
        // amount taken from the title would show. Item 2 alone has modalidade "03", which gives
        // the batch two lotes.
        for (int i = 1; i <= 3; ++i) {
            conn_->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
                           "NUMERO_TITULO, TIPO_DOCUMENTO, DATA_VENCIMENTO, VALOR) VALUES (:1, 40, :2, '05', :3, 100)",
                           {i, "NF" + std::to_string(i), dia});
            conn_->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, "
                           "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR) "
                           "VALUES (:1, :1, :2, 1, :3)",
                           {i, i == 2 ? "03" : "41", 100.0 + i});
            conn_->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                           "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE) "
                           "VALUES (:1, 500, :1, :1)",
                           {i});
        }
    }
    // Runs before the fixture's members are destroyed, so the handle is dropped while conn_, where
    // it came from, still exists.
    void TearDown() override { base_.DropHandle(); }

    // Every column of every item as text with its type.
    static std::vector<std::string> Linhas(AmbienteRemessa& amb) {
        std::vector<std::string> linhas;
        amb.ParaCadaItem([&](const LinhaDados& item) {
            std::string linha;
            // The column table maps a name to the position of its value in Valores.
            for (const auto& [coluna, posicao] : *item.TabelaColunas())
                linha += coluna + "=" + item.Valores()[posicao].ToDebugString() + ";";
            linhas.push_back(linha);
        });
        return linhas;
    }

    fs::path dir_;
    std::unique_ptr<db::Connection> conn_, outra_;
    db::TDatabase base_;
};

TEST_F(ItensNoBancoTest, AWalkInsideTheRunReadsAgainWhatAnotherStationCommitted) {
    hostscreens::TF_Enviar_Pagamento_Banco tela;
    ASSERT_TRUE(tela.PosicionaPagamento(500));
    AmbienteTelasRemessa amb(tela, nullptr, "/*PRG #7863*/");
    // This first walk does the reading that the later claims are compared with.
    const std::vector<std::string> antes = Linhas(amb);
    ASSERT_EQ(antes.size(), 3u);

    // Nothing committed since: the walk inside the claim gives the rows as they were read.
    ASSERT_TRUE(amb.ReservaPagamento(500));
    // Equal rows alone can't tell kept items from a new reading; the check of ItensJaLidos below
    // does that.
    EXPECT_EQ(Linhas(amb), antes);
    amb.DesfazRemessa();

    // Sorted into the lotes from the kept items: the same rows, lote by lote.
    ASSERT_TRUE(amb.ReservaPagamento(500));
    // Not null means the items of the earlier walk still stand for the claimed batch.
    ASSERT_NE(amb.ItensJaLidos(), nullptr);
    const std::vector<LinhaDados> lotes = amb.Lotes();
    ASSERT_EQ(lotes.size(), 2u);
    const ItensDosLotes itens(amb, lotes);
    // These are positions in antes, counted from zero: the lote of "03" holds item 2, at position
    // 1.
    const std::vector<std::vector<size_t>> esperados = {{1}, {0, 2}};  // ("1","03"), ("1","41")
    for (size_t lote = 0; lote < lotes.size(); ++lote) {
        SCOPED_TRACE("lote " + lotes[lote].Texto("MODALIDADE_PAGAMENTO"));
        EXPECT_EQ(itens.Quantidade(lote), static_cast<int64_t>(esperados[lote].size()));
        size_t n = 0;
        itens.ParaCada(lote, [&](const LinhaDados& item) {
            std::string linha;
            for (const auto& [coluna, posicao] : *item.TabelaColunas())
                linha += coluna + "=" + item.Valores()[posicao].ToDebugString() + ";";
            // Guards the index on the next line: a surplus item fails here instead of reading past
            // the expected list.
            ASSERT_LT(n, esperados[lote].size());
            EXPECT_EQ(linha, antes[esperados[lote][n++]]);
        });
        EXPECT_EQ(n, esperados[lote].size());
    }
    amb.DesfazRemessa();

    // Another station changes an item between the validation and the claim.
    outra_->Execute("UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR = 999.99 WHERE ID_TITULO_PAGAR_MODALIDADE = 2");
    ASSERT_TRUE(amb.ReservaPagamento(500));
    // Null after the other station's commit: the kept items no longer count, and the next walk has
    // to read the database.
    EXPECT_EQ(amb.ItensJaLidos(), nullptr);
    std::vector<double> valores;
    amb.ParaCadaItem([&](const LinhaDados& item) { valores.push_back(item.Numero("VALOR_BRUTO")); });
    // Item 2 shows the new 999.99 instead of 102, and the items keep their order.
    EXPECT_EQ(valores, (std::vector<double>{101, 999.99, 103}));
    amb.DesfazRemessa();

    // A fresh reading of the same rows, type by type, as the kept ones give them.
    AmbienteTelasRemessa nova(tela, nullptr, "/*PRG #7863*/");
    // Compared with its own first walk, since antes still holds the old amount of item 2.
    const std::vector<std::string> lidas = Linhas(nova);
    ASSERT_TRUE(nova.ReservaPagamento(500));
    EXPECT_EQ(Linhas(nova), lidas);
    nova.DesfazRemessa();
}

}  // namespace
