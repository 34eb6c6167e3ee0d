// The slip web service client against a local HTTPS server (test CA, waits
// 0): registration, query and download of one title, the batch print, and
// every failure the user must hear of. Nothing leaves the machine.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "platform/db/Query.h"
#include "platform/net/testing/ServidorHttpsTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"
#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "slips/U_PlugBoleto.h"
#include "slips/tests/ServicoPlugBoletoTeste.h"

namespace {

using net::testing::CertificadosTeste;
using net::testing::TCertificadoServidor;
using net::testing::TPedidoTeste;
using net::testing::TRespostaTeste;
using net::testing::TServidorHttpsTeste;

using testes::Ambiente;
using testes::Desktop;
using testes::LeArquivo;
using testes::Pdf;
const char* const kToken = testes::kTokenPlugBoleto;

// Each test gets a database, a local HTTPS server, the settings that point the client to it, and a
// script for the messages. The usual path is to prepare the server's answers and the expected
// messages, open a query over some titles, run the operation, and compare the stored rows with the
// requests the server recorded.
class PlugBoletoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed date ends up in stored file names such as pb_05-03-2025_AbC1.pdf, so the
        // expectations hold on whatever day the tests run.
        rtl::SetClock([] { return rtl::EncodeDate(2025, 3, 5) + rtl::EncodeTime(10, 0, 0); });
        Configura(*servidor_);
    }
    void TearDown() override { rtl::SetClock(nullptr); }

    void Configura(const TServidorHttpsTeste& s) {
        // The old settings are released before the new ones are built. A plain assignment would
        // build the new set first and destroy the old one last.
        ambiente_.clear();
        ambiente_ = testes::ConfiguraPlugBoleto(s);
    }

    void Exec(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { banco_.Host().Execute(sql, p); }
    rtl::Variant Valor(const std::string& sql, const std::vector<rtl::Variant>& p = {}) { return banco_.Valor(sql, p); }

    // The slip data of the titles as the complementary slip reads it, in key order.
    std::unique_ptr<db::TQuery> Parametros(const std::string& titulos) {
        // The statement reads one title, so its condition is swapped for a list: "=
        // :TITULO_RECEBER" becomes "IN (34901, 34902)". If the statement no longer held that exact
        // text, find would return npos and replace would throw. The title parameter is gone after
        // this, so just the other two are set.
        std::string sql = SqlParametrosBoleto(true);
        const size_t p = sql.find("= :TITULO_RECEBER");
        sql.replace(p, std::string("= :TITULO_RECEBER").size(), "IN (" + titulos + ")");
        // The key order matters because the server's prepared answers are used up in the order of
        // the requests: the first answer belongs to the lowest title number.
        auto q = ConsultaBoleto("Q_ParametrosPlugBoleto", sql + " ORDER BY t.SEQUENCIAL_TITULO_RECEBER");
        q->ParamByName("OPCAO_VALOR").SetAsInteger(0);
        q->ParamByName("DATA_BASE").SetValue(rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 5)));
        q->Open();
        return q;
    }
    std::unique_ptr<db::TQuery> Observacao(db::TQuery& parametros) {
        // The query keeps a plain pointer to the data source, so the source lives in the fixture
        // and not in this method. A further call replaces it, which leaves just the latest
        // observation query usable. The parameter query must outlive both.
        fonte_ = std::make_unique<db::TDataSource>(&parametros);
        auto q = ConsultaBoleto("Q_Obs_Banco", SqlObservacaoPlugBoleto());
        q->SetDataSource(fonte_.get());
        return q;
    }
    std::unique_ptr<db::TQuery> Solicita(const std::string& titulos) {
        auto q = ConsultaBoleto("Q_SolicitaPlugBoleto",
                                "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER "
                                "WHERE SEQUENCIAL_TITULO_RECEBER IN (" + titulos + ") ORDER BY SEQUENCIAL_TITULO_RECEBER");
        q->Open();
        return q;
    }
    // A third title on the registered account.
    void TerceiroTitulo() {
        // Copies title 34902 with its own key, numbers and a value of 99.9, so bank, account and
        // client are those of the original. If 34902 did not exist, the SELECT would return no row
        // and nothing would be inserted.
        Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
             "NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, "
             "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, "
             "MULTA, SITUACAO_APROVACAO) SELECT 34903, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, '34903/1', '00000034903', "
             "SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, "
             "DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, 99.9, MULTA, SITUACAO_APROVACAO "
             "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34902");
    }
    std::string Id(int titulo) {
        const rtl::Variant v = Valor("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KORVA_FIN.TITULO_RECEBER "
                                     "WHERE SEQUENCIAL_TITULO_RECEBER = :s", {rtl::Variant(titulo)});
        // A marker instead of an empty text keeps a title without an id apart from one whose id is
        // empty.
        return v.IsNull() ? "<null>" : v.AsString();
    }
    int64_t Slips(int titulo) {
        return Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :s",
                     {rtl::Variant(titulo)}).AsInt64();
    }
    // The error an operation raised (empty when none).
    template <class F>
    std::string Erro(F&& f) {
        // EAbort gets its own marker because it ends an operation whose user has already been
        // told; the text is then checked through the script. Other failures return their message
        // for the test to compare.
        try {
            f();
        } catch (const rtl::EAbort&) {
            return "<abort>";
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    static std::string Sucesso(const std::string& id) { return testes::SucessoPlugBoleto(id); }

    testes::BancoTeste banco_{"JOAO", true};
    std::unique_ptr<TServidorHttpsTeste> servidor_ = std::make_unique<TServidorHttpsTeste>();
    std::vector<std::unique_ptr<Ambiente>> ambiente_;
    std::unique_ptr<db::TDataSource> fonte_;
    ui::TScriptedInteraction script_;
    // Declared after script_, so that it is destroyed first and never refers to a script that is
    // gone.
    ui::TInteractionScope scope_{script_};
};

TEST_F(PlugBoletoTest, RegistrationSendsTheTitleAndStoresTheIdWithTheAccountsType) {
    // The answer must be waiting before the registration runs, since the call sends its request
    // and reads the reply at once.
    servidor_->Responde(200, Sucesso("AbC1"));
    auto p = Parametros("34901");
    auto obs = Observacao(*p);
    EXPECT_TRUE(RegistraBoletosPlugBoleto(*p, obs.get(), nullptr));
    EXPECT_EQ(Id(34901), "AbC1");
    // The remittance type is stored along with the id, so a registered title has both.
    EXPECT_EQ(Valor("SELECT TIPO_REMESSA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 34901").AsString(), "PM");

    const auto pedidos = servidor_->Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const TPedidoTeste& r = pedidos[0];
    EXPECT_EQ(r.Metodo, "POST");
    EXPECT_EQ(r.Alvo, "/api/v1/boletos/lote");
    // Just the three identifying headers are collected, in the order received. Comparing the list
    // checks names, values, order and the absence of duplicates in one go, while other headers may
    // vary.
    std::vector<std::string> ordem;
    for (const auto& [n, v] : r.Cabecalhos)
        if (n == "cnpj-sh" || n == "token-sh" || n == "cnpj-cedente") ordem.push_back(n + "=" + v);
    EXPECT_EQ(ordem, (std::vector<std::string>{"cnpj-sh=11222333000181", std::string("token-sh=") + kToken,
                                               "cnpj-cedente=44555666000172"}));
    const nlohmann::json corpo = nlohmann::json::parse(r.Corpo);
    ASSERT_TRUE(corpo.is_array());
    ASSERT_EQ(corpo.size(), 1u);
    EXPECT_EQ(corpo[0].size(), 58u + 3u);  // the mapped properties and three messages
    EXPECT_EQ(corpo[0]["TituloValor"], "1.234,56");

    // The whole request as it went on the wire.
    const std::string golden = std::string(KORVA_SOURCE_DIR) + "/slips/tests/golden/plugboleto_registro.txt";
    // With the variable set, the file is rewritten from this very request, so the comparison below
    // passes by construction in that run. The changed file has to be read before it is kept.
    if (std::getenv("KORVA_REGENERATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << r.ComoTexto();
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(r.ComoTexto(), LeArquivo(golden));
}

TEST_F(PlugBoletoTest, EveryUnregisteredTitleIsReported) {
    TerceiroTitulo();
    // 400 with its text, 403, and a 500 that the service gives no words for.
    servidor_->Responde(400, "x");
    servidor_->Responde(403, "negado");
    servidor_->Responde(500, "erro interno");
    // The messages are scripted in the order they appear. The 400 makes two: the service's own
    // text, then the fixed advice. Title 34901 shows up as a single point where the others show a
    // bank number such as 00000034902.
    script_.Message("x");
    script_.Message(" Boleto . não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou "
                    "Cedente Convenio Número. Campos Obrigatórios.");
    script_.Message(" Boleto 00000034902 não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
    script_.Message("Boleto 00000034903: HTTP 500");
    auto p = Parametros("34901, 34902, 34903");
    // The abort comes after the last title, when the failures have been told.
    EXPECT_EQ(Erro([&] { RegistraBoletosPlugBoleto(*p, nullptr, nullptr); }), "<abort>");
    script_.Verify();
    // The last message sums up the run: besides the line for title 34903 it also holds one for the
    // first title, whose 400 had been shown before.
    EXPECT_NE(script_.Shown().back().find("Boleto .: HTTP 400"), std::string::npos) << script_.Shown().back();
    for (int t : {34901, 34902, 34903}) EXPECT_EQ(Id(t), "<null>");

    // Answered 200 without a registered title: the service's reason, without braces.
    servidor_->Responde(200, "{\"_dados\":{\"_sucesso\":[],\"_falha\":[{\"_erro\":{\"erros\":"
                             "{\"CedenteContaNumero\":\"inv\\u00e1lido\"}}}]}}");
    script_.Message("Ocorreu um erro:\"CedenteContaNumero\":\"inválido\"");
    auto um = Parametros("34901");
    EXPECT_EQ(Erro([&] { RegistraBoletosPlugBoleto(*um, nullptr, nullptr); }), "<abort>");
    script_.Verify();

    // With a log editor the lines go there, errors in red and successes in green.
    servidor_->Responde(200, Sucesso("L1"));
    servidor_->Responde(403, "");
    ui::TRichEdit log;
    auto dois = Parametros("34901, 34902");
    // With a log the failure is returned as false; there is no abort and no message, which Verify
    // confirms as nothing was scripted.
    EXPECT_FALSE(RegistraBoletosPlugBoleto(*dois, nullptr, &log));
    script_.Verify();
    ASSERT_EQ(log.FormattedLines().size(), 2u);
    // The error line stands first although the failed title was the second one sent: errors are
    // written before successes.
    EXPECT_EQ(log.FormattedLines()[0].Color, ui::clRed);
    EXPECT_TRUE(log.FormattedLines()[0].Bold);
    EXPECT_NE(log.FormattedLines()[0].Text.find("Número do Banco, Conta e/ou Dígito Verificador Inválidos."),
              std::string::npos);
    EXPECT_EQ(log.FormattedLines()[1].Color, ui::clGreen);
    EXPECT_EQ(log.FormattedLines()[1].Text, "Boleto com título nosso número . foi incluído.");
    // A success is kept even though another title of the same run failed.
    EXPECT_EQ(Id(34901), "L1");
}

TEST_F(PlugBoletoTest, BrokenAnswerAndSilentServiceStopTheRun) {
    TerceiroTitulo();
    servidor_->Responde(200, Sucesso("A1"));
    servidor_->Responde(200, Sucesso("A2"));
    servidor_->Responde(200, "<html>");
    auto p = Parametros("34901, 34902, 34903");
    const std::string erro = Erro([&] { RegistraBoletosPlugBoleto(*p, nullptr, nullptr); });
    // rfind with position 0 tests for a prefix. The rest of the message is left out of the
    // comparison since it describes the broken content.
    EXPECT_EQ(erro.rfind("Resposta inválida do serviço de boletos (POST /api/v1/boletos/lote): ", 0), 0u) << erro;
    // Ids are stored title by title, so the two registered before the broken answer stay
    // registered and only the third is left without one.
    EXPECT_EQ(Id(34901), "A1");
    EXPECT_EQ(Id(34902), "A2");
    EXPECT_EQ(Id(34903), "<null>");

    // Lasts until the end of the test, so the silent answer costs one second of waiting.
    Ambiente curto("KORVA_PLUGBOLETO_TIMEOUT", "1");
    TRespostaTeste silencio;
    silencio.Silencio = true;
    servidor_->Responde(silencio);
    // The title that got no id above can be sent again.
    auto um = Parametros("34903");
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Erro([&] { RegistraBoletosPlugBoleto(*um, nullptr, nullptr); }),
              "O serviço de boletos não respondeu em 1 s (POST 127.0.0.1:" + std::to_string(servidor_->Porta()) +
                  "/api/v1/boletos/lote).");
    // A second attempt of one second would reach this limit, so the check also shows that a
    // timeout is not followed by another try.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2));
}

TEST_F(PlugBoletoTest, OnlyAVerifiedServiceIsCalledAndTheTokenIsNeverShown) {
    struct Caso {
        const char* nome;
        std::optional<TCertificadoServidor> certificado;  // none: the URL setting is plain http
        const char* esperado;
    } casos[] = {
        {"foreign CA", TCertificadoServidor::OutraAC, "Falha na conexão segura com 127.0.0.1:"},
        {"wrong host name", TCertificadoServidor::NomeErrado, "Falha na conexão segura com 127.0.0.1:"},
        {"plain http", std::nullopt, "A configuração KORVA_PLUGBOLETO_URL_BOLETOS_LOTE deve ser um endereço https://"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // For plain http the server still has a valid certificate, so the scheme of the address is
        // the one thing that can cause the refusal.
        TServidorHttpsTeste outro(c.certificado.value_or(TCertificadoServidor::Valido));
        Configura(outro);
        // Declared outside the if so that the http address stays set until the end of the round.
        // It is set after Configura, which would otherwise put the https address back.
        std::optional<Ambiente> http;
        if (!c.certificado) http.emplace("KORVA_PLUGBOLETO_URL_BOLETOS_LOTE", "http://127.0.0.1:" +
                                                                                  std::to_string(outro.Porta()) +
                                                                                  "/api/v1/boletos/lote");
        auto p = Parametros("34901");
        const std::string erro = Erro([&] { RegistraBoletosPlugBoleto(*p, nullptr, nullptr); });
        EXPECT_NE(erro.find(c.esperado), std::string::npos) << erro;
        EXPECT_EQ(erro.find(kToken), std::string::npos);
        // No request arrives in any of the cases: the client gives up before it sends headers, and
        // the token travels in those.
        EXPECT_TRUE(outro.Pedidos().empty());
        EXPECT_EQ(Id(34901), "<null>");
    }
}

TEST_F(PlugBoletoTest, MissingOrMalformedSettingsAreNamed) {
    struct Caso {
        const char* nome;
        const char* valor;  // nullptr: unset
        const char* esperado;
    } casos[] = {
        {"KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE", nullptr, "Configuração KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE não informada"},
        {"KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE_ARQUIVO", nullptr, "KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE_ARQUIVO não informada"},
        {"KORVA_PLUGBOLETO_CNPJ_CEDENTE", "123", "KORVA_PLUGBOLETO_CNPJ_CEDENTE deve ter os 14 dígitos"},
        {"KORVA_PLUGBOLETO_TIMEOUT", "0", "KORVA_PLUGBOLETO_TIMEOUT deve ser um número inteiro a partir de 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A null value removes the setting and another text replaces it, for the length of one
        // round. The last two cases are wrong in content: "123" has 3 of 14 digits, and "0" is
        // below the minimum of 1.
        Ambiente a(c.nome, c.valor ? std::optional<std::string>(c.valor) : std::nullopt);
        const std::string erro = Erro([] { ConfiguracaoPlugBoleto(); });
        EXPECT_NE(erro.find(c.esperado), std::string::npos) << erro;
    }
    // The token may come from a file only its owner reads.
    const std::string arquivo = (std::filesystem::temp_directory_path() / "korva_token_teste").string();
    // The file ends in a line feed, but the expected token has none, so the reader must cut it
    // off.
    std::ofstream(arquivo) << "ffeeddccbbaa99887766554433221100\n";
    // Set explicitly because the rights of a new file depend on the process's umask, which may let
    // others read it.
    std::filesystem::permissions(arquivo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The direct setting is removed so that the token can come from nowhere but the file.
    Ambiente semValor("KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE", std::nullopt);
    Ambiente comArquivo("KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE_FILE", arquivo);
    EXPECT_EQ(ConfiguracaoPlugBoleto().TokenSoftwareHouse, "ffeeddccbbaa99887766554433221100");
    std::filesystem::remove(arquivo);
}

// The service of the query-and-download steps, answering by path.
struct Servico {
    // The defaults describe a run that succeeds; a case changes just the field whose failure it is
    // about.
    std::string situacao = "SALVO";
    std::string impressao = "{\"_dados\":{\"protocolo\":\"P-1\"}}";
    std::string arquivo = Pdf("um");
    std::string dados;  // "" answers one element with the id asked
    // The question mark in the first prefix keeps the query apart from the print paths, which
    // begin with the same text. The print request is matched exactly and the download by the
    // trailing slash before its protocol. Another method or path gets a 404.
    TRespostaTeste operator()(const TPedidoTeste& p) const {
        if (p.Metodo == "GET" && p.Alvo.starts_with("/api/v1/boletos?")) {
            // A text given in dados is sent as it is. The default element has the fixed
            // idintegracao "x" and takes only its situation from the case; its motivo is the text
            // a failed title shows to the user.
            if (!dados.empty()) return {200, dados};
            return {200, "{\"_dados\":[{\"situacao\":\"" + situacao +
                             "\",\"idintegracao\":\"x\",\"motivo\":\"Conta do cedente inválida\"}]}"};
        }
        if (p.Metodo == "POST" && p.Alvo == "/api/v1/boletos/impressao/lote") return {200, impressao};
        if (p.Metodo == "GET" && p.Alvo.starts_with("/api/v1/boletos/impressao/lote/")) return {200, arquivo, "application/pdf"};
        return {404, "?"};
    }
};

TEST_F(PlugBoletoTest, QueryAndDownloadStoreTheSlipWithItsOrigin) {
    servidor_->Roteiro(Servico{});
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'AbC1' WHERE SEQUENCIAL_TITULO_RECEBER = 34901");
    // The origin is translated before it is stored: FINANCEIRO becomes M and GESTAO_VENDAS becomes
    // A. An unknown origin such as X is stored as null, and its justification is dropped although
    // one was passed.
    struct Caso {
        const char* origem;
        const char* gravada;  // "" stored as null
        const char* justificativa;
    } casos[] = {{"FINANCEIRO", "M", "pedido do cliente"}, {"GESTAO_VENDAS", "A", "pedido do cliente"}, {"X", "", ""}};
    int64_t linhas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.origem);
        auto s = Solicita("34901");
        ConsultaBoletoPlugBoleto(*s, c.origem, "pedido do cliente");
        ++linhas;  // two the same day: two rows
        ASSERT_EQ(Slips(34901), linhas);
        // Ordering by descending id puts the row just inserted first, so the checks read the slip
        // of this round and not an earlier one.
        const std::string ultima = " FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 34901 "
                                   "ORDER BY ID_TITULO_RECEBER_BOLETO DESC";
        EXPECT_EQ(Valor("SELECT NOME_ARQUIVO" + ultima).AsString(), "pb_05-03-2025_AbC1.pdf");
        EXPECT_EQ(Valor("SELECT NVL(ORIGEM, '')" + ultima).AsString(), c.gravada);
        EXPECT_EQ(Valor("SELECT NVL(JUSTIFICATIVA, '')" + ultima).AsString(), c.justificativa);
        EXPECT_DOUBLE_EQ(Valor("SELECT VALOR_BOLETO" + ultima).AsFloat(), 1234.56);
        const rtl::Blob pdf = Valor("SELECT BOLETO_IMPRESSO" + ultima).AsBlob();
        EXPECT_EQ(std::string(pdf.begin(), pdf.end()), Pdf("um"));
    }
    const auto pedidos = servidor_->Pedidos();
    // Three rounds of three requests: query, print order, download. Indexes 0 to 2 below are the
    // first round.
    ASSERT_EQ(pedidos.size(), 9u);
    EXPECT_EQ(pedidos[0].Alvo, "/api/v1/boletos?IdIntegracao=AbC1");
    EXPECT_EQ(pedidos[1].Corpo, "{\"TipoImpressao\":0,\"Boletos\":[\"AbC1\"]}");
    // The protocol from the print answer becomes the last part of the download path.
    EXPECT_EQ(pedidos[2].Alvo, "/api/v1/boletos/impressao/lote/P-1");

    // An id with reserved characters is encoded in the query and made a file name.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'a&b/c' WHERE SEQUENCIAL_TITULO_RECEBER = 34902");
    auto s = Solicita("34902");
    ConsultaBoletoPlugBoleto(*s, "FINANCEIRO", "");
    // Index 9 is the first request after the nine above. The ampersand and the slash are encoded
    // as %26 and %2F, so they can't end the parameter.
    EXPECT_EQ(servidor_->Pedidos()[9].Alvo, "/api/v1/boletos?IdIntegracao=a%26b%2Fc");
    // In the file name just the slash is replaced, by a hyphen; the ampersand is allowed there and
    // stays.
    EXPECT_EQ(Valor("SELECT NOME_ARQUIVO FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 34902")
                  .AsString(),
              "pb_05-03-2025_a&b-c.pdf");
}

TEST_F(PlugBoletoTest, QuerySkipsAndStopsWithoutStoringAnything) {
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = 'AbC1' WHERE SEQUENCIAL_TITULO_RECEBER = 34901");
    // The failed title goes furthest. The query answers FALHA and the first message appears, the
    // print order is still sent and also answers FALHA, and a second query fetches the reason for
    // the second message. That makes three requests before the abort. A rejected title stops after
    // its first query.
    struct Caso {
        const char* nome;
        Servico servico;
        const char* titulos;
        std::vector<std::string> mensagens;
        const char* erro;         // start of the error raised ("" none)
        size_t pedidos;
    } casos[] = {
        {"title without id", Servico{}, "34902", {}, "", 0},
        {"service knows no such title", Servico{.dados = "{\"_dados\":[]}"}, "34901", {}, "", 1},
        {"rejected title", Servico{.situacao = "REJEITADO"}, "34901", {"Boleto AbC1 rejeitado"}, "", 1},
        {"failed title",
         Servico{.situacao = "FALHA", .impressao = "{\"_dados\":{\"situacao\":\"FALHA\"}}"},
         "34901",
         {"Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.", "Conta do cedente inválida"},
         "<abort>",
         3},
        {"print answer without protocol", Servico{.impressao = "{\"_dados\":{}}"}, "34901", {},
         "Resposta inválida do serviço de boletos (POST /api/v1/boletos/impressao/lote): sem protocolo", 2},
        {"download that is not a PDF", Servico{.arquivo = "<html>erro</html>"}, "34901", {},
         "Resposta inválida do serviço de boletos (GET /api/v1/boletos/impressao/lote/P-1)", 3},
    };
    // The server's list of requests grows through the whole test, so a case is judged by the
    // difference from the count before it.
    size_t antes = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor_->Roteiro(c.servico);
        for (const std::string& m : c.mensagens) script_.Message(m);
        auto s = Solicita(c.titulos);
        const std::string erro = Erro([&] { ConsultaBoletoPlugBoleto(*s, "FINANCEIRO", ""); });
        EXPECT_EQ(erro.rfind(c.erro, 0), 0u) << erro;
        script_.Verify();
        const auto pedidos = servidor_->Pedidos();
        EXPECT_EQ(pedidos.size() - antes, c.pedidos);
        // The second query for the reason spells its parameter idIntegracao, with a small first
        // letter, while the first query uses IdIntegracao.
        if (std::string(c.nome) == "failed title") EXPECT_EQ(pedidos.back().Alvo, "/api/v1/boletos?idIntegracao=AbC1");
        antes = pedidos.size();
        // Both titles are counted, whichever one the case used, so a slip stored under the wrong
        // title would show as well.
        EXPECT_EQ(Slips(34901) + Slips(34902), 0);
    }
}

TEST_F(PlugBoletoTest, BatchPrintSavesOpensOrPrintsTheServicesPdf) {
    Desktop desktop;
    const std::string pasta = desktop.Pasta() + "/lote";
    std::filesystem::create_directories(pasta);
    // The batch has a fixed file name, so a later batch in the same folder replaces the earlier
    // one.
    const std::string arquivo = pasta + "/QUILTORAPlugBoleto.pdf";
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '1' WHERE SEQUENCIAL_TITULO_RECEBER = 34901");
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '2' WHERE SEQUENCIAL_TITULO_RECEBER = 34902");
    Servico servico;
    // One title is in failure, yet both ids appear in the print order checked below: the situation
    // does not take a title out of the batch.
    servico.dados = "{\"_dados\":[{\"situacao\":\"SALVO\",\"idintegracao\":\"1\"},{\"situacao\":\"FALHA\",\"idintegracao\":\"2\"}]}";
    servidor_->Roteiro(servico);
    struct Caso {
        const char* modo;
        const char* registro;  // what the desktop was asked
    } casos[] = {{"Open", "arquivo\n"}, {"Print", "-- arquivo\n"}, {"open", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        // The record is deleted first so that a round sees just its own requests.
        std::filesystem::remove(desktop.Pasta() + "/registro");
        auto s = Solicita("34901, 34902");
        SolicitaImpressaoLotePlugBoleto(*s, c.modo, pasta, nullptr);
        EXPECT_EQ(LeArquivo(arquivo), Pdf("um"));
        std::string esperado = c.registro;
        // The table can't know the temporary path, so the word "arquivo", 7 characters long, is
        // swapped for it. An empty expectation has no such word and stays empty.
        if (const size_t p = esperado.find("arquivo"); p != std::string::npos) esperado.replace(p, 7, arquivo);
        EXPECT_EQ(desktop.Registro(), esperado);
    }
    const auto pedidos = servidor_->Pedidos();
    ASSERT_EQ(pedidos.size(), 9u);
    // The ids go in one query, joined by a comma that is not encoded, so three rounds make nine
    // requests for two titles.
    EXPECT_EQ(pedidos[0].Alvo, "/api/v1/boletos?IdIntegracao=1,2");
    EXPECT_EQ(pedidos[1].Corpo, "{\"TipoImpressao\":0,\"Boletos\":[\"1\",\"2\"]}");
    for (const auto& entrada : std::filesystem::directory_iterator(pasta))
        EXPECT_EQ(entrada.path().filename(), "QUILTORAPlugBoleto.pdf");  // no partial file left

    // An error status stops the batch with the user told, whatever the status.
    servidor_->Roteiro([](const TPedidoTeste&) { return TRespostaTeste{401, "{}"}; });
    script_.Message("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. (HTTP 401)");
    auto s = Solicita("34901, 34902");
    EXPECT_EQ(Erro([&] { SolicitaImpressaoLotePlugBoleto(*s, "Open", pasta, nullptr); }), "<abort>");
    script_.Verify();

    // No registered title: nothing is asked of the service.
    Exec("UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL");
    const size_t antes = servidor_->Pedidos().size();
    script_.Message("Não foi possível solicitar os Boletos");
    auto vazio = Solicita("34901, 34902");
    // Unlike the error status above, an empty batch shows its message and returns without an
    // abort, so no Erro wrapper is needed.
    SolicitaImpressaoLotePlugBoleto(*vazio, "Open", pasta, nullptr);
    script_.Verify();
    EXPECT_EQ(servidor_->Pedidos().size(), antes);
}

TEST_F(PlugBoletoTest, ComplementarySlipOfAWebServiceAccountIsRegisteredAndPrinted) {
    Desktop desktop;
    auto* erro = &ui::Application().CreateForm<TF_Erro>("F_Erro");
    // The screen's code finds these two forms through global pointers, so they must be set before
    // it is created.
    F_Erro = erro;
    F_PesquisaGlobal = &ui::Application().CreateForm<TF_PesquisaGlobal>("F_PesquisaGlobal");
    // Title 34901 is the complementary title of 33004, with its slip issued.
    Exec("INSERT INTO KORVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO, ORIGEM_PROCESSO) "
         "VALUES (9400, SYSDATE, 'JOAO', 'C')");
    Exec("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
         "SEQUENCIAL_TITULO_DESTINO) VALUES (9400, 33004, NULL)");
    Exec("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
         "SEQUENCIAL_TITULO_DESTINO) VALUES (9400, NULL, 34901)");
    // The slip row has a file name but no PDF, and the title has no service id yet, so what gets
    // printed has to come from the service.
    Exec("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
         "DATA_CRIACAO) VALUES (9401, 34901, 'x.pdf', SYSDATE)");
    // Paths are tested from the registration on, and what matches none of the first three is taken
    // as the download and gets the PDF.
    servidor_->Roteiro([](const TPedidoTeste& p) -> TRespostaTeste {
        if (p.Alvo == "/api/v1/boletos/lote") return {200, Sucesso("C-34901")};
        if (p.Alvo.starts_with("/api/v1/boletos?")) return {200, "{\"_dados\":[{\"situacao\":\"SALVO\",\"idintegracao\":\"C-34901\"}]}"};
        if (p.Alvo == "/api/v1/boletos/impressao/lote") return {200, "{\"_dados\":{\"protocolo\":\"P9\"}}"};
        return {200, Pdf("lote"), "application/pdf"};
    });
    {
        auto tela = ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>(
            "F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar");
        // The screen receives the original title, 33004, and reaches 34901 through the conversion
        // rows.
        tela->SequencialTitulo = 33004;
        tela->CodigoEmpresaLista = 1;
        tela->Show();
        tela->b_imprimeClick();
    }
    EXPECT_EQ(Id(34901), "C-34901");
    const auto pedidos = servidor_->Pedidos();
    // One more request than a plain batch: the registration comes first, and the new id is used in
    // the query and in the print order that follow.
    ASSERT_EQ(pedidos.size(), 4u);
    EXPECT_EQ(pedidos[1].Alvo, "/api/v1/boletos?IdIntegracao=C-34901");
    EXPECT_EQ(pedidos[2].Corpo, "{\"TipoImpressao\":0,\"Boletos\":[\"C-34901\"]}");
    // The batch went to the printer from the private temporary folder.
    const std::string impresso = desktop.Registro();
    // The folder's name is not known here, so the print mark and the end of the path are looked
    // for separately.
    EXPECT_NE(impresso.find("-- "), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("/QUILTORAPlugBoleto.pdf"), std::string::npos) << impresso;
    // The forms are freed in reverse order of creation, and the pointers are reset so that a later
    // test can't reach a freed form.
    ui::Application().FreeComponent(*F_PesquisaGlobal);
    F_PesquisaGlobal = nullptr;
    ui::Application().FreeComponent(*erro);
    F_Erro = nullptr;
}

}  // namespace
