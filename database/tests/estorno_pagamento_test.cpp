// The reversal of payments by a bank movement on the database side: a
// cheque's reversal takes every title it paid and its undo puts them back;
// a title paid again, or a conciliated reversal movement, keeps the
// reversal; several workstations reversing one cheque at once reverse it once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "database/testing/VariosProcessos.h"

namespace {

using rtl::Variant;

// Cheque 8690 "123" of 18/12/2026 paid NF-46001 (600,00) and NF-46002 (400,00).
class EstornoPagamentoTest : public ::testing::Test {
protected:
    void SetUp() override {
        caminho_ = (std::filesystem::temp_directory_path() /
                    ("estorno_pagamento_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                       .string();
        std::filesystem::remove(caminho_);
        db::OpenOptions o;
        o.copyOf = testes::BancoModelo(true, "KORVA");
        o.busyTimeoutMs = 20000;
        c_ = db::Connection::Open(caminho_, o);
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
            "DOCUMENTO, SITUACAO, DATA_MOVIMENTO, VALOR, CODIGO_EMPRESA) VALUES (8690, 102, 'CHE', '123', 'N', "
            "TO_DATE('18/12/2026', 'DD/MM/YYYY'), 1000, 1)");
        for (auto [pagamento, titulo, valor] : {std::tuple{8690, 46001, 600.0}, std::tuple{8691, 46002, 400.0}}) {
            Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
                "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, "
                "CONTA_ACRESCIMO1, NUMERO_RECIBO) VALUES (:1, :2, 8690, TO_DATE('18/12/2026', 'DD/MM/YYYY'), 4501, "
                ":3, :4, 1.5, 46001, 'R-1')",
                {Variant(pagamento), Variant(titulo), Variant(valor), Variant(valor)});
            Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('18/12/2026', 'DD/MM/YYYY'), VALOR_PAGO = :1, "
                "USUARIO_BAIXA = 'MARIA', CODIGO_TIPO_BAIXA = 4501 WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                {Variant(valor), Variant(titulo)});
        }
    }
    void TearDown() override {
        c_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(caminho_ + s);
    }
    void Sql(const std::string& sql, const std::vector<Variant>& params = {}) { c_->Execute(sql, params); }
    Variant Um(const std::string& sql) {
        auto st = c_->Prepare(sql);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    static void Estorna(db::Connection& c) {
        c.Execute("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.ESTORNAR_PAGAMENTO(8690, 46001, TO_DATE('19/12/2026', "
                  "'DD/MM/YYYY'), 11, 600, 8690, '1'); END;");
    }
    // What the two titles and their settlement rows hold.
    std::string Estado() {
        return Um("SELECT LISTAGG(T.SEQUENCIAL_TITULO_PAGAR || ':' || NVL(TO_CHAR(T.DATA_BAIXA, 'DD/MM'), '-') || ':' || "
                  "T.VALOR_PAGO || ':' || NVL(T.USUARIO_BAIXA, '-') || ':' || NVL((SELECT P.SEQUENCIAL_PAGAMENTO_TITULO "
                  "|| '/' || P.VALOR_LIQUIDO || '/' || P.ACRESCIMO1 || '/' || P.CONTA_ACRESCIMO1 || '/' || "
                  "P.NUMERO_RECIBO FROM KORVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = "
                  "T.SEQUENCIAL_TITULO_PAGAR), '-'), ' ') WITHIN GROUP (ORDER BY T.SEQUENCIAL_TITULO_PAGAR) "
                  "FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR IN (46001, 46002)")
            .AsString();
    }

    std::string caminho_;
    std::unique_ptr<db::Connection> c_;
};

TEST_F(EstornoPagamentoTest, AChequesReversalTakesEveryTitleAndTheUndoPutsThemBack) {
    const std::string pago = Estado();
    EXPECT_EQ(pago, "46001:18/12:600:MARIA:8690/600/1,5/46001/R-1 46002:18/12:400:MARIA:8691/400/1,5/46001/R-1");
    Estorna(*c_);
    EXPECT_EQ(Estado(), "46001:-:0:-:- 46002:-:0:-:-");
    EXPECT_EQ(Um("SELECT M.VALOR || '/' || M.ESPECIE || '/' || TO_CHAR(M.DATA_MOVIMENTO, 'DD/MM') || '/' || M.DOCUMENTO "
                 "FROM KORVA_FIN.ESTORNO_PAGAMENTO E JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = "
                 "E.ID_MOVIMENTO_GERADO WHERE E.ID_MOVIMENTO_ESTORNADO = 8690")
                  .AsString(),
              "1000/1/19/12/123");
    Sql("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.DESFAZER_ESTORNO_PAGAMENTO((SELECT ID_ESTORNO_PAGAMENTO FROM "
        "KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690)); END;");
    EXPECT_EQ(Estado(), pago);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsInt64(), 0);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'E' AND DOCUMENTO = '123'").AsInt64(),
              0);
}

TEST_F(EstornoPagamentoTest, AnUndoThatCannotBeDoneKeepsTheReversal) {
    Estorna(*c_);
    const std::string estornado = Estado();
    const std::string undo = "BEGIN KORVA_FIN.PKG_TITULO_PAGAR.DESFAZER_ESTORNO_PAGAMENTO((SELECT ID_ESTORNO_PAGAMENTO "
                             "FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690)); END;";
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* desfaz;
        const char* mensagem;
    } casos[] = {
        {"paid again", "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_PAGAR = 46002",
         "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46002",
         "NF-46002 foi pago novamente"},
        {"conciliated", "UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = SYSDATE WHERE ORIGEM = 'E'",
         "UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = NULL WHERE ORIGEM = 'E'",
         "O movimento do estorno está conciliado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.preparo);
        try {
            Sql(undo);
            ADD_FAILURE() << "undone";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
        Sql(c.desfaz);
        EXPECT_EQ(Estado(), estornado);
        EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsInt64(),
                  2);
    }
}

// Four workstations reversing the same cheque at once: it is reversed once.
TEST_F(EstornoPagamentoTest, ConcurrentReversalsOfAChequeReverseItOnce) {
    std::vector<std::string> resultados = testes::EmVariosProcessos(caminho_, 4, [](db::Connection& c, std::ostream& out) {
        try {
            Estorna(c);
            out << "estornado\n";
        } catch (const std::exception& e) {
            if (std::string(e.what()).find("Não há pagamento a estornar") == std::string::npos) throw;
            out << "recusado\n";
        }
    });
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados, (std::vector<std::string>{"estornado", "recusado", "recusado", "recusado"}));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690").AsInt64(), 1);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsInt64(), 2);
}

}  // namespace
