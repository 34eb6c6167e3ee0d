// Settlement by cancellation from the payment screen ("&Baixar" of kind "N"):
// the line in the national currency confirmed in the line dialog, then the
// request awaiting approval (with the settlement report as a PDF) or the
// direct settlement, and several workstations claiming one title at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "database/testing/VariosProcessos.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// The text of PDF bytes as pdftotext reads them.
std::string TextoPdf(const std::string& bytes) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's PDF. Within one process the name is the same for each call, so the file has to
    // be gone before the next one.
    const std::string arquivo = (std::filesystem::temp_directory_path() /
                                 ("cancelamento_" + std::to_string(::getpid()) + ".pdf"))
                                    .string();
    // The stream is a temporary that ends with this statement, so the bytes are flushed and the
    // file closed before pdftotext opens it.
    std::ofstream(arquivo, std::ios::binary) << bytes;
    std::string saida;
    // The final "-" sends the text to standard output, where the pipe reads it, and -layout keeps
    // the columns of the page. If the pipe cannot be opened the result is an empty text, and the
    // searches made by the caller then fail.
    if (FILE* p = popen(("pdftotext -layout '" + arquivo + "' -").c_str(), "r")) {
        char buf[4096];
        // fread does not end the buffer with a zero, so the count n decides how much is appended;
        // a count of 0 ends the loop.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) saida.append(buf, n);
        pclose(p);
    }
    std::filesystem::remove(arquivo);
    return saida;
}

// Files of the settlement report in a folder.
int Relatorios(const std::filesystem::path& pasta) {
    int n = 0;
    // Looks at the folder itself and not below it, and matches the name anywhere in the file name,
    // whatever number or extension surrounds it.
    for (const auto& f : std::filesystem::directory_iterator(pasta))
        if (f.path().filename().string().find("RELATORIO_LIQUIDACAO") != std::string::npos) ++n;
    return n;
}

// Fixture for settlements of kind 4505. A test chooses the route with Aprovacao, then Cancela or
// Grava selects the title, scripts the line dialog and presses "&Baixar"; the dialog's callback
// runs inside that press. Afterwards the test reads the tables: Pagamentos counts direct
// settlements, Pedidos the requests awaiting approval, and one title should end with a row in at
// most one of them.
class Cancelamento : public testes::TelaPagamentoTeste {
protected:
    Cancelamento() {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        // Takes the place of the payment dialog and merely records that it was asked for. The
        // tests expect the flag to stay false, because this kind goes through the line dialog
        // instead.
        AbreDialogoPagamento = [this](TF_Pagamento_Titulo_Novo&, const TEntregaPagamento&) { pagamento_ = true; };
    }
    // 1 makes the cancellation file a request, 0 makes it settle directly. Call it before Cancela,
    // and set it in each test that depends on the route.
    void Aprovacao(int valor) {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET APROVACAO_LIQ_CANCEL_PAGAR = :1 WHERE CODIGO_EMPRESA = 1", {Variant(valor)});
    }
    // "&Baixar" of kind "N" on one title; `dialogo` drives the line dialog.
    void Cancela(int titulo, std::function<void(TFormDriver&, TF_Pagamento_Titulo_Novo_Baixa_Detalhe&)> dialogo) {
        PorChave({titulo});
        Tipo(4505);
        // The dialog is scripted before Baixar, which opens it and returns after it has closed.
        // The callback is copied into the script, and the cast relies on the form name given here
        // belonging to that class.
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [dialogo](TFormDriver& d) {
            dialogo(d, static_cast<TF_Pagamento_Titulo_Novo_Baixa_Detalhe&>(d.Form()));
        });
        Baixar();
    }
    // Accepts the line dialog exactly as it was proposed, so the amounts and the date checked
    // afterwards are the dialog's own.
    void Grava(int titulo) {
        Cancela(titulo, [](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa_Detalhe&) { d.Click("B_Grava"); });
    }
    int Pagamentos(int titulo) {
        return Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = " +
                     std::to_string(titulo));
    }
    // Counts requests in whatever SITUACAO they are, so a decided request would count as well as a
    // pending one.
    int Pedidos(int titulo) {
        return Conta("SELECT COUNT(*) FROM KORVA_GER.PAGAMENTO_FATURA_WF WHERE SEQUENCIAL_TITULO_PAGAR = " +
                     std::to_string(titulo));
    }
    bool pagamento_ = false;
};

// With approval the request is filed, pending, with the report in its BLOB,
// and the title cannot be written off again until it is decided.
TEST_F(Cancelamento, ApprovalFilesAPendingRequestWithTheReport) {
    Aprovacao(1);
    // Turns the receipt question on; it is answered with No below, which must not keep the report
    // out of the request.
    Sql("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_RECIBO_LIQ_PAGAR = 1");
    const auto pastaTemp = std::filesystem::temp_directory_path();
    // The count is taken beforehand and compared at the end, so reports left in either folder by
    // something else do not disturb the test.
    const int antes = Relatorios(std::filesystem::current_path()) + Relatorios(pastaTemp);
    Cancela(46001, [this](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa_Detalhe& f) {
        EXPECT_FALSE(f.Pn_Criterio->Visible());
        // The date is locked here. LeavingTheDialogWritesNothingMore sets
        // PERMITE_ALTERAR_DATA_BAIXA to 1 and finds the same field enabled.
        EXPECT_FALSE(f.RaruzoDBDateTimeEdit1->Enabled());
        d.SetText("DBEdit1", "REC-77");
        d.SetText("DBMemo1", "Título emitido em duplicidade");
        // Queued before the click, because the question is raised while the click on B_Grava is
        // still being handled.
        script_.Message("Deseja Imprimir recibo?", ui::mrNo);
        d.Click("B_Grava");
    });
    EXPECT_FALSE(pagamento_);
    EXPECT_EQ(Pagamentos(46001), 0);
    // Stops the test unless the request exists. Several queries below read the table without a
    // WHERE and so depend on this being its one row.
    ASSERT_EQ(Pedidos(46001), 1);
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORVA_GER.PAGAMENTO_FATURA_WF WHERE SEQUENCIAL_TITULO_PAGAR = 46001").AsString(),
              "P");
    EXPECT_EQ(Valor("SELECT NUMERO_RECIBO FROM KORVA_GER.PAGAMENTO_FATURA_WF").AsString(), "REC-77");
    EXPECT_EQ(Valor("SELECT USUARIO_CRIACAO FROM KORVA_GER.PAGAMENTO_FATURA_WF").AsString(), "KORVA");
    EXPECT_FALSE(Valor("SELECT DATA FROM KORVA_GER.PAGAMENTO_FATURA_WF").IsNull());
    // 8 days late: arrears 16 to addition 1 and the fine 30 to addition 2; no discount, so no discount accounts
    EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_LIQUIDO FROM KORVA_GER.PAGAMENTO_FATURA_WF").AsFloat(), 1546);
    // The account of addition 1 is filled because there are arrears of 16. The net value of 1546
    // less 16 and the fine of 30 gives back 1500.
    EXPECT_EQ(Valor("SELECT CONTA_ACRESCIMO1 FROM KORVA_GER.PAGAMENTO_FATURA_WF").AsInt64(), 46001);
    EXPECT_TRUE(Valor("SELECT CONTA_DESCONTO1 FROM KORVA_GER.PAGAMENTO_FATURA_WF").IsNull());
    EXPECT_TRUE(Valor("SELECT CONTA_DESCONTO2 FROM KORVA_GER.PAGAMENTO_FATURA_WF").IsNull());
    // The variant is held in a local so that the blob reference taken from it on the next line has
    // something living to refer to.
    const Variant pdf = Valor("SELECT RELATORIO_LIQUIDACAO FROM KORVA_GER.PAGAMENTO_FATURA_WF");
    const rtl::Blob& b = pdf.AsBlob();
    const std::string texto = TextoPdf(std::string(b.begin(), b.end()));
    EXPECT_NE(texto.find("Liquidação por Cancelamento - Pagar"), std::string::npos) << texto;
    EXPECT_NE(texto.find("NF-46001"), std::string::npos) << texto;
    // The same 1546 as in VALOR_LIQUIDO, in the Brazilian form with a point for thousands and a
    // comma for cents. On failure the whole extracted text is printed.
    EXPECT_NE(texto.find("1.546,00"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Título emitido em duplicidade"), std::string::npos) << texto;
    // The report belongs in the BLOB alone: neither folder may hold one more file than before.
    EXPECT_EQ(Relatorios(std::filesystem::current_path()) + Relatorios(pastaTemp), antes);
    EXPECT_TRUE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001").IsNull());

    // pending: refused before any transaction is made
    const int transacoes = Transacoes();
    PorChave({46001});
    Tipo(4505);
    // No dialog is scripted for this attempt, just the message: the refusal has to come before the
    // line dialog opens.
    script_.Message(pagamento::kPendenteCancelamento);
    Baixar();
    EXPECT_EQ(Transacoes(), transacoes);
    EXPECT_EQ(Pedidos(46001), 1);
}

// Without approval: the settlement row, its effected payment, the final line,
// and the title settled; a foreign title in national amounts at rate 1.
TEST_F(Cancelamento, DirectSettlementWritesTheRowsAndSettlesTheTitle) {
    Aprovacao(0);
    struct Caso {
        int titulo;
        double bruto;
        const char* pago;  // the title's paid value, in its own currency
    } casos[] = {
        {46002, 2000, "1848.00"},        // in reais, not late: less its discounts
        {46003, 800 * 5.4321, "800.00"}, // in dollars: converted on the base date, paid as dollars
    };
    // The first title comes to 2000 less 152, of which the 5 % discount makes 100. The second is
    // 800 dollars at 5.4321, so 4345.68 in reais is written to the settlement while the title
    // itself is paid with 800.00.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        Grava(c.titulo);
        EXPECT_FALSE(pagamento_);
        // Stops here unless there is exactly one settlement, since the queries below each read a
        // single value for the title.
        ASSERT_EQ(Pagamentos(c.titulo), 1);
        const std::string t = std::to_string(c.titulo);
        // Half a cent of tolerance absorbs the binary fraction in 800 * 5.4321 and still tells
        // neighbouring cents apart.
        EXPECT_NEAR(Valor("SELECT VALOR_BRUTO FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = " + t)
                        .AsFloat(),
                    c.bruto, 0.005);
        EXPECT_EQ(Valor("SELECT CODIGO_TIPO_BAIXA FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = " + t)
                      .AsInt64(),
                  4505);
        // The joins walk from the effected payment to its settlement and to its final line, so a
        // count of 1 also proves that both keys were written correctly. The bank movement must be
        // null: a cancellation takes no money from an account.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E JOIN KORVA_FIN.PAGAMENTO_FATURA F "
                        "ON F.ID_PAGAMENTO_FATURA = E.ID_PAGAMENTO_FATURA JOIN KORVA_FIN.TRANSACAO_TITULO_PAGAR L "
                        "ON L.ID_TRANSACAO_TITULO_PAGAR = E.ID_TRANSACAO_TITULO_PAGAR "
                        "WHERE E.SEQUENCIAL_MOVIMENTO_BANCARIO IS NULL AND E.SEQUENCIAL_TITULO_PAGAR = " + t),
                  1);
        // Currency 1 and, below, rate 1 hold for the dollar title too, because its amounts were
        // converted before the line was written; another rate would convert them twice.
        EXPECT_DOUBLE_EQ(Valor("SELECT MOEDA_PAGAMENTO FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + t)
                             .AsFloat(),
                         1);
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_COTACAO FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + t)
                             .AsFloat(),
                         1);
        // Grava edits nothing, so this is the date the dialog proposed.
        EXPECT_EQ(rtl::DateToStr(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + t)
                                     .AsDateTime()),
                  "18/12/2026");
        // Compared as text with two decimals, so the paid value must match to the cent without a
        // tolerance. FM removes the padding that TO_CHAR would otherwise put in front.
        EXPECT_EQ(Valor("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') FROM KORVA_FIN.TITULO_PAGAR WHERE "
                        "SEQUENCIAL_TITULO_PAGAR = " + t)
                      .AsString(),
                  c.pago);
        EXPECT_EQ(Pedidos(c.titulo), 0);
    }
    // 46002: the discount 5 % until 20/12 and the daily discount are the only amounts: additions' accounts stay empty
    EXPECT_TRUE(Valor("SELECT CONTA_ACRESCIMO1 FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
    // The reverse of the late title 46001, where the addition's account was filled and the
    // discounts' accounts were null: an account goes with an amount that exists.
    EXPECT_EQ(Valor("SELECT CONTA_DESCONTO1 FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 46002").AsInt64(),
              46003);
}

// Left with "&Sair": nothing beyond the header and the work line, no receipt question.
TEST_F(Cancelamento, LeavingTheDialogWritesNothingMore) {
    Aprovacao(0);
    // The receipt question is turned on but no answer is scripted, as leaving the dialog must not
    // raise it.
    Sql("UPDATE KORVA.CONFIG_KORVA SET IMPRIME_RECIBO_LIQ_PAGAR = 1, PERMITE_ALTERAR_DATA_BAIXA = 1");
    Cancela(46002, [](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa_Detalhe& f) {
        EXPECT_TRUE(f.RaruzoDBDateTimeEdit1->Enabled());
        d.Click("B_Sair");
    });
    // The header is made before the dialog opens and "&Sair" leaves it there with its line in the
    // TEMP table. A refused settlement differs: the tests below expect no header at all.
    EXPECT_EQ(Transacoes(), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002"), 1);
    EXPECT_EQ(Pagamentos(46002), 0);
    EXPECT_EQ(Pedidos(46002), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002"), 0);
    EXPECT_TRUE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
}

// A title written off, or with a request filed, by another workstation while
// the dialog was open: either way of writing it off is refused whole, with
// the one message, and the transaction removed.
TEST_F(Cancelamento, ATitleSettledMeanwhileIsRefusedWhole) {
    // Two events crossed with two routes: the title settled or a request filed elsewhere, each met
    // by a direct settlement and by a request. meanwhile is the SQL standing in for the other
    // workstation.
    struct Caso {
        const char* nome;
        int aprovacao;
        const char* meanwhile;
        int pedidos;  // afterwards: only the other workstation's request
    } casos[] = {
        {"settled, direct", 0,
         "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('17/12/2026', 'DD/MM/YYYY') "
         "WHERE SEQUENCIAL_TITULO_PAGAR = 46002",
         0},
        {"settled, by request", 1,
         "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('17/12/2026', 'DD/MM/YYYY') "
         "WHERE SEQUENCIAL_TITULO_PAGAR = 46002",
         0},
        {"a request filed, direct", 0,
         "INSERT INTO KORVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, SITUACAO) "
         "VALUES (KORVA_GER.SQ_PAGAMENTO_FATURA_WF.NEXTVAL, 46002, 'P')",
         1},
        {"a request filed, by request", 1,
         "INSERT INTO KORVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, SITUACAO) "
         "VALUES (KORVA_GER.SQ_PAGAMENTO_FATURA_WF.NEXTVAL, 46002, 'P')",
         1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes what the previous case's other workstation did. Without this the title would
        // already be settled or pending when the screen is opened, and the refusal would come
        // before the dialog.
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
        Sql("DELETE FROM KORVA_GER.PAGAMENTO_FATURA_WF WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
        Aprovacao(c.aprovacao);
        Cancela(46002, [this, &c](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa_Detalhe&) {
            script_.Message("Atenção! Operação não permitida! Este título possui uma baixa por cancelamento pendente de "
                            "aprovação ou já está liquidado.");
            // Run while the dialog is open, after the screen has accepted the title. The refusal
            // can therefore come just from a check made again when B_Grava saves.
            Sql(c.meanwhile);
            d.Click("B_Grava");
        });
        EXPECT_EQ(Pagamentos(46002), 0);
        // With a request filed elsewhere 1 remains, which is that workstation's own; a 2 would
        // mean that this one was filed as well.
        EXPECT_EQ(Pedidos(46002), c.pedidos);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002"),
                  0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE SEQUENCIAL_TITULO_PAGAR = 46002"),
                  0);
        // The header made before the dialog must be gone again, which also lets the next case
        // start from zero.
        EXPECT_EQ(Transacoes(), 0);
    }
}

// A settlement date cleared in the dialog is refused: no title is settled on no day.
TEST_F(Cancelamento, AClearedDateIsRefused) {
    Aprovacao(0);
    // Needed for the test to reach the refusal: without it the date field is disabled and could
    // not be cleared.
    Sql("UPDATE KORVA.CONFIG_KORVA SET PERMITE_ALTERAR_DATA_BAIXA = 1");
    Cancela(46002, [this](TFormDriver& d, TF_Pagamento_Titulo_Novo_Baixa_Detalhe&) {
        d.SetText("RaruzoDBDateTimeEdit1", "");
        // Moves the focus away so that the emptied date is taken over from the editor before
        // B_Grava reads it.
        d.Focus("DBEdit6");
        script_.Message("Atenção! Informe a data da baixa!");
        d.Click("B_Grava");
    });
    EXPECT_EQ(Pagamentos(46002), 0);
    // Refusal removes the header as well, unlike leaving with "&Sair", after which it stays.
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_TRUE(Valor("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
}

// Four workstations writing off one title at once, two by request and two
// directly: one of them claims it.
TEST_F(Cancelamento, ConcurrentCancellationsClaimTheTitleOnce) {
    // The direct statement needs an existing header. No screen is driven in this test, so the row
    // is written here, and both direct processes name it.
    Sql("INSERT INTO KORVA_FIN.TRANSACAO_PAGAMENTO (ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_TIPO_BAIXA, DATA_BAIXA) VALUES (8501, 1, 1, 4505, TO_DATE('18/12/2026', 'DD/MM/YYYY'))");
    // Each process works on its own connection to the same database and reports its outcome as one
    // line, so four lines are expected back.
    const std::vector<std::string> resultados =
        testes::EmVariosProcessos(banco_.Path(), 4, [](int processo, db::Connection& c, std::ostream& out) {
            // Even numbers settle directly and odd ones file a request, so four consecutive
            // numbers give two of each.
            const bool direta = processo % 2 == 0;
            // The parameters both statements share. Net equals gross at 2000 with additions and
            // discounts at zero, because the amounts play no part in who gets the title.
            std::vector<std::pair<std::string, Variant>> p = {
                {"SEQUENCIAL_TITULO_PAGAR", Variant(46002)}, {"CONTA_ACRESCIMO1", Variant::Null()},
                {"CONTA_ACRESCIMO2", Variant::Null()},       {"CONTA_DESCONTO1", Variant::Null()},
                {"CONTA_DESCONTO2", Variant::Null()},        {"CODIGO_TIPO_BAIXA", Variant(4505)},
                {"VALOR_BRUTO", Variant(2000.0)},            {"VALOR_LIQUIDO", Variant(2000.0)},
                {"ACRESCIMO1", Variant(0.0)},                {"ACRESCIMO2", Variant(0.0)},
                {"DESCONTO1", Variant(0.0)},                 {"DESCONTO2", Variant(0.0)},
                {"DATA", Variant::FromDate(rtl::EncodeDate(2026, 12, 18))},
                {"NUMERO_RECIBO", Variant::Null()},          {"OBSERVACAO", Variant::Null()}};
            // Each route has parameters of its own: the direct one names the header and the final
            // line, the request carries the base date and the report, which is null here.
            if (direta) {
                p.push_back({"LIQUIDA", Variant(1)});
                p.push_back({"ID_TRANSACAO_PAGAMENTO", Variant(8501)});
                p.push_back({"TRANSACAO_TITULO_PAGAR", Variant(85010)});
            } else {
                p.push_back({"DATA_BASE", Variant::FromDate(rtl::EncodeDate(2026, 12, 18))});
                p.push_back({"RELATORIO_LIQUIDACAO", Variant::Null()});
            }
            try {
                c.StartTransaction();
                auto st = c.Prepare(direta ? pagamento::kLiquidaCancelamento : pagamento::kSolicitaCancelamento);
                for (const auto& [nome, valor] : p) st->Bind(nome, valor);
                // Steps until no row is left, so the statement has finished its work before the
                // commit.
                while (st->Step()) {
                }
                c.Commit();
                out << (direta ? "liquidado" : "pedido") << "\n";
            } catch (const std::exception& e) {
                // The losing process gives up its transaction first, then looks at the message.
                c.Rollback();
                const std::string m = e.what();
                // Just the two refusal texts count as losing the title. Another error, such as a
                // lock or a wrong parameter, is thrown on and not mistaken for a refusal.
                if (m.find("já está liquidado") == std::string::npos && m.find("pendente") == std::string::npos) throw;
                out << "recusado\n";
            }
        });
    ASSERT_EQ(resultados.size(), 4u);
    EXPECT_EQ(std::count(resultados.begin(), resultados.end(), "recusado"), 3);
    // Which route wins depends on timing, so the two counts are added: one settlement or one
    // request, but not both.
    EXPECT_EQ(Pagamentos(46002) + Pedidos(46002), 1);
}

}  // namespace
