/*
 * Registers receivable titles with the slip web service and later fetches their PDFs. Registration
 * posts one title at a time and saves the id the service returns on the title's row; the two
 * printing routines skip rows that lack this id, so registration has to come first. Printing asks
 * for the state of the ids, posts a print request, waits a configured time and downloads the PDF
 * under the protocol received, then stores it in the database or writes it to a file. Each
 * operation reads the settings again and builds its own client before its first request.
 */
#include "slips/U_PlugBoleto.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/routines/U_Arquivos.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Settings.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/RespostaPlugBoleto.h"
#include "slips/U_MapeamentoDadosPlugBoleto.h"


namespace {

const char* const kAtencao = "Atenção";
const char* const kErro = "Erro";

std::string Obrigatoria(const std::string& nome) {
    // A setting holding nothing but blanks counts as missing. The value is returned trimmed, so a
    // stray space or line end does not reach a header or an address.
    const std::optional<std::string> v = rtl::Setting(nome);
    if (!v || rtl::Trim(*v).empty())
        throw rtl::Exception("Configuração " + nome + " não informada (serviço de boletos).");
    return rtl::Trim(*v);
}

std::string Url(const std::string& nome) {
    const std::string url = Obrigatoria(nome);
    if (rtl::LowerCase(url.substr(0, 8)) != "https://")
        throw rtl::Exception("A configuração " + nome +
                             " deve ser um endereço https:// (o serviço de boletos só é chamado com o certificado "
                             "verificado).");
    return url;
}

std::string Cnpj(const std::string& nome) {
    const std::string v = Obrigatoria(nome);
    // Bare digits are required because the value goes into a header as it is: "12.345.678/0001-90"
    // has 18 characters and is refused.
    if (v.size() != 14 || v.find_first_not_of("0123456789") != std::string::npos)
        throw rtl::Exception("A configuração " + nome + " deve ter os 14 dígitos do CNPJ.");
    return v;
}

// An absent or blank setting gives the default, but a value that is present and unusable raises an
// error instead of falling back to it.
int Numero(const std::string& nome, int padrao, int minimo) {
    const std::optional<std::string> v = rtl::Setting(nome);
    if (!v || rtl::Trim(*v).empty()) return padrao;
    int64_t n = 0;
    // The range is tested once the text has parsed. The upper bound also keeps the value within an
    // int, so the cast below loses nothing.
    if (!rtl::TryStrToInt(rtl::Trim(*v), n) || n < minimo || n > 86400000)
        throw rtl::Exception("A configuração " + nome + " deve ser um número inteiro a partir de " +
                             std::to_string(minimo) + ".");
    return static_cast<int>(n);
}

// Runs one exchange; a timeout comes back in the service's words.
template <class F>
auto Troca(F&& chamada) -> decltype(chamada()) {
    try {
        return chamada();
    } catch (const net::ENetError& e) {
        // Other network errors go on unchanged, because the batch routine catches ENetError and
        // looks at its kind and status. A timeout leaves here as a plain rtl::Exception and so
        // passes that handler by.
        if (e.Kind() != net::TNetErrorKind::Timeout) throw;
        throw rtl::Exception("O serviço de boletos não respondeu em " + std::to_string(e.TimeoutSeconds()) + " s (" +
                             e.Method() + " " + e.Host() + e.Path() + ").");
    }
}

TOrigemResposta OrigemDe(const std::string& metodo, const std::string& url) {
    return {metodo, net::TUrl::Parse(url).Path};
}

// A column the dataset does not have and a null value both give "", so callers need a single
// empty() test.
std::string TextoCampo(db::TDataSet& d, const char* nome) {
    const db::TField* f = d.FindField(nome);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

// As with TextoCampo, a missing column and a null are not told apart: both give 0.
double NumeroCampo(db::TDataSet& d, const char* nome) {
    const db::TField* f = d.FindField(nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

void Espera(int ms) {
    // A wait configured as 0 skips the sleep altogether.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The ids the service gave the titles, as a query value each.
std::string ListaIds(const std::vector<std::string>& ids) {
    std::string s;
    // Each id is encoded by itself and the comma is added outside the encoding, so it stays a
    // separator: A1 and B2 give "A1,B2".
    for (const std::string& id : ids) s += (s.empty() ? "" : ",") + net::PercentEncode(id);
    return s;
}

// The rendered batch; only a PDF is taken.
std::string BaixaPdf(net::THttpClient& http, const TConfiguracaoPlugBoleto& c, const std::string& protocolo) {
    // The protocol is appended with no separator, so the configured address has to end in "/".
    const std::string url = c.UrlImpressaoLoteArquivo + net::PercentEncode(protocolo);
    std::string pdf = Troca([&] { return http.Get(url); });
    // The body's first bytes decide, so an error text delivered as a normal answer is not stored
    // or opened as a slip.
    if (!pdf.starts_with("%PDF-")) RespostaInvalida(OrigemDe("GET", url), "o arquivo devolvido não é um PDF");
    return pdf;
}

}  // namespace

// Reading stops at the first bad setting, whose name is in the error. Callers do this before any
// request, so a bad configuration leaves nothing half sent.
TConfiguracaoPlugBoleto ConfiguracaoPlugBoleto() {
    TConfiguracaoPlugBoleto c;
    c.CnpjSoftwareHouse = Cnpj("KORVA_PLUGBOLETO_CNPJ_SOFTWARE_HOUSE");
    c.TokenSoftwareHouse = Obrigatoria("KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE");
    c.CnpjCedente = Cnpj("KORVA_PLUGBOLETO_CNPJ_CEDENTE");
    c.UrlBoletos = Url("KORVA_PLUGBOLETO_URL_BOLETOS");
    c.UrlBoletosLote = Url("KORVA_PLUGBOLETO_URL_BOLETOS_LOTE");
    c.UrlImpressaoLote = Url("KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE");
    c.UrlImpressaoLoteArquivo = Url("KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE_ARQUIVO");
    c.CaFile = rtl::Trim(rtl::Setting("KORVA_PLUGBOLETO_CA_FILE").value_or(""));
    c.TimeoutConexao = Numero("KORVA_PLUGBOLETO_TIMEOUT_CONEXAO", 10, 1);
    c.Timeout = Numero("KORVA_PLUGBOLETO_TIMEOUT", 60, 1);
    // The two waits accept 0, which turns them off; the timeouts above need at least 1 second.
    c.EsperaImpressao = Numero("KORVA_PLUGBOLETO_ESPERA_IMPRESSAO", 5000, 0);
    c.EsperaLote = Numero("KORVA_PLUGBOLETO_ESPERA_LOTE", 6000, 0);
    return c;
}

namespace {

std::unique_ptr<net::THttpClient> Cliente(const TConfiguracaoPlugBoleto& c) {
    net::THttpSettings s;
    s.CaFile = c.CaFile;
    s.ConnectTimeout = std::chrono::seconds(c.TimeoutConexao);
    s.Timeout = std::chrono::seconds(c.Timeout);
    auto http = std::make_unique<net::THttpClient>(s);
    // Cleared before anything is set, so that the request carries just the headers added below.
    http->Request.Clear();
    http->Request.ContentType = "application/json; charset=utf-8";
    http->Request.BasicAuthentication = true;
    http->Request.AddCustomHeader("cnpj-sh", c.CnpjSoftwareHouse);
    http->Request.AddCustomHeader("token-sh", c.TokenSoftwareHouse);
    http->Request.AddCustomHeader("cnpj-cedente", c.CnpjCedente);
    return http;
}

}  // namespace

// The operations below call Cliente directly, since they also need the addresses and waits of the
// configuration they have read.
std::unique_ptr<net::THttpClient> CriaClienteHttpPlugBoleto() { return Cliente(ConfiguracaoPlugBoleto()); }

bool RegistraBoletosPlugBoleto(db::TDataSet& Titulos, db::TDataSet* Observacao, ui::TRichEdit* Log) {
    const TConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto();
    std::unique_ptr<net::THttpClient> http = Cliente(c);
    // The whole array is built before the first request, so an error while mapping any title
    // leaves none registered. The ordered type keeps the properties in the order of the mapping
    // list through parsing and dumping.
    const nlohmann::ordered_json titulos = nlohmann::ordered_json::parse(MontaJsonBoletos(&Titulos, ListaMapeamentoBoleto(), Observacao));
    // The lines in erros and sucessos are for the log editor. naoRegistrados is filled with or
    // without a log and decides the result, so every branch that fails a title must add to it.
    std::vector<std::string> erros, sucessos, naoRegistrados;
    const std::string url = c.UrlBoletosLote;
    // Building the JSON moved the cursor. From here the array and the dataset advance together,
    // element 0 with the first row, element 1 with the second.
    Titulos.First();
    for (const nlohmann::ordered_json& titulo : titulos) {
        const std::string nn = TextoCampo(Titulos, "NUMERO_TITULO_BANCO");
        // The service takes an array, so each title travels as an array of one; the status and
        // answer then belong to that title alone.
        const net::THttpResponse r = Troca([&] { return http->Execute("POST", url, nlohmann::ordered_json::array({titulo}).dump()); });
        if (r.Status == 200) {
            const TRespostaRegistro resposta = LeRespostaRegistro(r.Body, OrigemDe("POST", url));
            // Status 200 means the request was handled, not that the title was accepted; the body
            // tells which.
            if (resposta.Registrado) {
                sucessos.push_back("Boleto com título nosso número " + nn + " foi incluído.");
                const std::string tipo = TipoRemessaConta(NumeroCampo(Titulos, "SEQ_CONTA_CORRENTE_DEFAULT"));
                // Saved right after each acceptance, so the ids of earlier titles are already on
                // their rows if a later exchange raises an error.
                GravaIntegracaoPlugBoleto(resposta.IdIntegracao,
                                          static_cast<int>(NumeroCampo(Titulos, "SEQUENCIAL_TITULO_RECEBER")), tipo);
            } else {
                erros.push_back("Ocorreu um erro:" + resposta.Falha);
                naoRegistrados.push_back("Boleto " + nn + ": Ocorreu um erro:" + resposta.Falha);
            }
        } else if (r.Status == 400) {
            const std::string w400 = " Boleto " + nn +
                                     " não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou "
                                     "Cedente Convenio Número. Campos Obrigatórios.";
            // The log gets two lines; without a log the service's answer is shown instead. The
            // warning box after this block appears in both cases.
            if (Log) {
                erros.push_back("Boleto com o título nosso número " + nn + " não foi incluído. ");
                erros.push_back("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio "
                                "Número. Campos Obrigatórios. ");
            } else {
                ui::ShowMessage(r.Body);
            }
            ui::MessageBox(w400, kAtencao, ui::MB_OK | ui::MB_ICONWARNING);
            naoRegistrados.push_back("Boleto " + nn + ": HTTP 400, campos obrigatórios do cedente.");
        } else if (r.Status == 403) {
            if (Log) {
                erros.push_back("Boleto com título nosso número " + nn + " não foi incluído. ");
                erros.push_back("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
            } else {
                ui::MessageBox(" Boleto " + nn + " não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ",
                               kAtencao, ui::MB_OK | ui::MB_ICONWARNING);
            }
            naoRegistrados.push_back("Boleto " + nn + ": HTTP 403, banco, conta ou dígito inválidos.");
        } else {
            // Any other status ends here and the loop goes on: a 500 for title 123 gives "Boleto
            // 123: HTTP 500, não registrado."
            const std::string linha = "Boleto " + nn + ": HTTP " + std::to_string(r.Status) + ", não registrado.";
            if (Log) erros.push_back(linha);
            naoRegistrados.push_back(linha);
        }
        // Reached from every branch, accepted or not. Skipping it for one title would store the
        // following ids on the wrong rows.
        Titulos.Next();
    }
    auto junta = [](const std::vector<std::string>& linhas) {
        std::string t;
        for (const std::string& l : linhas) t += (t.empty() ? "" : "\n") + l;
        return t;
    };
    // With a log the outcome is the return value. Of three titles, one accepted, one refused and
    // one answered 500, the log shows the failures in red, then the success in green, and the
    // result is false.
    if (Log) {
        if (!erros.empty()) EscreveLogPlugBoleto(Log, junta(erros), ui::clRed);
        if (!sucessos.empty()) EscreveLogPlugBoleto(Log, junta(sucessos), ui::clGreen);
        return naoRegistrados.empty();
    }
    if (!naoRegistrados.empty()) {
        ui::MessageBox("Boletos não registrados no serviço de boletos:\n" + junta(naoRegistrados), kErro,
                       ui::MB_OK | ui::MB_ICONERROR);
        // Ends the call by exception, so without a log the caller does not see false. Titles
        // accepted before this keep their stored ids.
        rtl::Abort();
    }
    // Also the result for an empty dataset, which sends no request.
    return true;
}

// Takes each title through the full cycle before moving on. The row stays current throughout,
// because the print request, the key and the amount are all read from it.
void ConsultaBoletoPlugBoleto(db::TDataSet& Titulos, const std::string& Origem, const std::string& Justificativa) {
    const TConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto();
    std::unique_ptr<net::THttpClient> http = Cliente(c);
    for (Titulos.First(); !Titulos.Eof(); Titulos.Next()) {
        const std::string id = TextoCampo(Titulos, "ID_INTEGRACAO_PLUGBOLETO");
        if (id.empty()) continue;
        const std::string consulta = c.UrlBoletos + "?IdIntegracao=" + net::PercentEncode(id);
        const std::vector<TSituacaoBoleto> dados =
            LeRespostaConsulta(Troca([&] { return http->Get(consulta); }), OrigemDe("GET", consulta));
        // The service knows nothing of this id, so the title is passed over without a message.
        if (dados.empty()) continue;
        // One id was asked for, so the first item is the one that counts. A rejected title is
        // reported and the loop continues.
        if (!SituacaoPermiteImpressao(dados.front().Situacao)) {
            ui::MessageBox("Boleto " + id + " rejeitado pelo serviço de boletos: não será impresso.", kAtencao,
                           ui::MB_OK | ui::MB_ICONWARNING);
            continue;
        }
        const std::string pedido = MontaJsonImpressao(&Titulos, ListaMapeamentoImpressao(), {id});
        const std::string resposta = Troca([&] { return http->Post(c.UrlImpressaoLote, pedido); });
        // The raw answer is searched before a protocol is read from it. On a failure a second
        // query fetches the reason to show, and the abort ends the whole run: later titles are not
        // processed, while slips already stored remain.
        if (resposta.find("FALHA") != std::string::npos) {
            const std::string falha = c.UrlBoletos + "?idIntegracao=" + net::PercentEncode(id);
            const std::vector<TSituacaoBoleto> motivo =
                LeRespostaConsulta(Troca([&] { return http->Get(falha); }), OrigemDe("GET", falha));
            ui::MessageBox("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.", kAtencao,
                           ui::MB_OK | ui::MB_ICONWARNING);
            ui::MessageBox(motivo.empty() ? std::string() : motivo.front().Motivo, kErro, ui::MB_OK | ui::MB_ICONERROR);
            rtl::Abort();
        }
        const std::string protocolo = LeProtocoloImpressao(resposta, OrigemDe("POST", c.UrlImpressaoLote));
        // Rendering goes on at the service after the protocol is given. There is one fixed wait
        // and one download, with no repeated attempts, so the setting must cover the usual
        // rendering time.
        Espera(c.EsperaImpressao);
        TDadosBoleto dadosBoleto;
        dadosBoleto.arquivoBoleto = BaixaPdf(*http, c, protocolo);
        dadosBoleto.sequencialTitulo = NumeroCampo(Titulos, "SEQUENCIAL_TITULO_RECEBER");
        dadosBoleto.valorBoleto = NumeroCampo(Titulos, "VALOR");
        dadosBoleto.nomeArquivo = "pb_" + rtl::FormatDateTime("dd-mm-yyyy", rtl::Date()) + "_" + id + ".pdf";
        // A database error is shown inside this call and does not come back, so the next title is
        // still processed.
        GravaBoletoPlugBoleto(dadosBoleto, Origem, Justificativa);
    }
}

void SolicitaImpressaoLotePlugBoleto(db::TDataSet& Titulos, const std::string& Modo, const std::string& Pasta,
                                     ui::TRichEdit* Log) {
    const std::string arquivo =
        (std::filesystem::path(Pasta.empty() ? PastaTemporaria() : Pasta) / "QUILTORAPlugBoleto.pdf").string();
    // Reopened to read the rows again, so that ids stored by a registration after the dataset was
    // opened are seen.
    Titulos.Close();
    Titulos.Open();
    const TConfiguracaoPlugBoleto c = ConfiguracaoPlugBoleto();
    std::unique_ptr<net::THttpClient> http = Cliente(c);
    std::vector<std::string> ids;
    for (Titulos.First(); !Titulos.Eof(); Titulos.Next()) {
        const std::string id = TextoCampo(Titulos, "ID_INTEGRACAO_PLUGBOLETO");
        if (!id.empty()) ids.push_back(id);
    }
    // Shared by the two early exits, no registered title and no printable one. Both return
    // normally, with no file written or opened.
    auto semBoletos = [&] {
        if (Log)
            EscreveLogPlugBoleto(Log, "Não foi possível solicitar os Boletos", ui::clRed);
        else
            ui::MessageBox("Não foi possível solicitar os Boletos", kAtencao, ui::MB_OK | ui::MB_ICONWARNING);
    };
    // Nothing registered: nothing to ask the service.
    if (ids.empty()) return semBoletos();
    try {
        const std::string consulta = c.UrlBoletos + "?IdIntegracao=" + ListaIds(ids);
        const std::vector<TSituacaoBoleto> dados =
            LeRespostaConsulta(Troca([&] { return http->Get(consulta); }), OrigemDe("GET", consulta));
        std::vector<std::string> impressao;
        std::string rejeitados;
        // The print list is built from the ids in the answer. With A, B and C returned and B
        // "REJEITADO", the box names B and the request carries A and C.
        for (const TSituacaoBoleto& d : dados) {
            if (SituacaoPermiteImpressao(d.Situacao))
                impressao.push_back(d.IdIntegracao);
            else
                rejeitados += "\nBoleto " + d.IdIntegracao + " rejeitado pelo serviço de boletos.";
        }
        if (!rejeitados.empty())
            ui::MessageBox("Boletos que não serão impressos:" + rejeitados, kAtencao, ui::MB_OK | ui::MB_ICONWARNING);
        if (impressao.empty()) return semBoletos();
        // The loop over the ids left the cursor past the last row. The request takes its
        // properties from the current row, so the first title's values serve the whole batch.
        Titulos.First();
        const std::string pedido = MontaJsonImpressao(&Titulos, ListaMapeamentoImpressao(), impressao);
        const std::string protocolo = LeProtocoloImpressao(
            Troca([&] { return http->Post(c.UrlImpressaoLote, pedido); }), OrigemDe("POST", c.UrlImpressaoLote));
        Espera(c.EsperaLote);
        const std::string pdf = BaixaPdf(*http, c, protocolo);
        // Written after the PDF check in BaixaPdf, so a refused download does not replace the file
        // of an earlier batch.
        GravaArquivoCompleto(arquivo, rtl::Blob(pdf.begin(), pdf.end()));
    } catch (const net::ENetError& e) {
        // Errors carrying an HTTP status are turned into a message and a silent abort; the rest go
        // on to the caller.
        if (e.Kind() != net::TNetErrorKind::Protocol || e.Status() == 0) throw;
        ui::MessageBox("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. (HTTP " +
                           std::to_string(e.Status()) + ")",
                       kAtencao, ui::MB_OK | ui::MB_ICONWARNING);
        rtl::Abort();
    }
    // The comparison is exact. With any other mode the file is saved and neither printed nor
    // opened.
    if (Modo == "Print") {
        if (!ImprimeArquivo(arquivo)) throw rtl::Exception("Não foi possível imprimir o arquivo " + arquivo);
    } else if (Modo == "Open") {
        if (!AbreArquivo(arquivo)) throw rtl::Exception("Não foi possível abrir o arquivo " + arquivo);
    }
}

void GravaIntegracaoPlugBoleto(const std::string& IdIntegracao, int SequencialTitulo, const std::string& TipoRemessa) {
    std::unique_ptr<db::TQuery> q = ConsultaBoleto(
        "Q_GravaIntegracao",
        "UPDATE KORVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID_INTEGRACAO, TIPO_REMESSA = :TIPO_REMESSA "
        "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
    q->ParamByName("ID_INTEGRACAO").SetValue(rtl::Variant(IdIntegracao));
    // An account without a remittance type arrives here as "" and is stored as null.
    q->ParamByName("TIPO_REMESSA").SetValue(TipoRemessa.empty() ? rtl::Variant::Null() : rtl::Variant(TipoRemessa));
    q->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsInteger(SequencialTitulo);
    ExecutaEmTransacao(*q);
    // The service has already accepted the title by now, so an update that matches no row must
    // raise an error; otherwise its id would be lost unnoticed.
    if (q->RowsAffected() != 1)
        throw rtl::Exception("Título " + std::to_string(SequencialTitulo) + " não encontrado para gravar o registro do boleto.");
}

std::string TipoRemessaConta(double SequencialContaCorrente) {
    std::unique_ptr<db::TQuery> q = ConsultaBoleto(
        "Q_TipoRemessa", "SELECT TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :SQ");
    q->ParamByName("SQ").SetValue(rtl::Variant(SequencialContaCorrente));
    q->Open();
    // No such account and a null type give the same "", which GravaIntegracaoPlugBoleto writes as
    // null.
    return q->IsEmpty() || q->FieldByName("TIPO_REMESSA").IsNull() ? std::string()
                                                                    : q->FieldByName("TIPO_REMESSA").AsString();
}

void GravaBoletoPlugBoleto(const TDadosBoleto& Dados, const std::string& Origem, const std::string& Justificativa) {
    std::string origem, justificativa;
    // The origin becomes a one-letter code: "FINANCEIRO" gives "M", "GESTAO_VENDAS" gives "A". For
    // any other origin both columns stay null, and a justification passed in is not stored.
    if (Origem == "FINANCEIRO" || Origem == "GESTAO_VENDAS") {
        origem = Origem == "FINANCEIRO" ? "M" : "A";
        justificativa = Justificativa;
    }
    try {
        // The key, the user and the creation time come from the database itself, through the
        // sequence, USER and SYSDATE.
        std::unique_ptr<db::TQuery> q = ConsultaBoleto(
            "Q_GravaBoletoPlugBoleto",
            "INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
            "NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA) "
            "VALUES (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO, "
            ":BOLETO_IMPRESSO, USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, :JUSTIFICATIVA)");
        q->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(rtl::Variant(Dados.sequencialTitulo));
        q->ParamByName("NOME_ARQUIVO").SetValue(rtl::Variant(NomeArquivoValido(Dados.nomeArquivo)));
        // Copied by iterators over the full length, since a PDF may contain zero bytes.
        q->ParamByName("BOLETO_IMPRESSO").SetAsBlob(rtl::Blob(Dados.arquivoBoleto.begin(), Dados.arquivoBoleto.end()));
        q->ParamByName("ORIGEM").SetValue(origem.empty() ? rtl::Variant::Null() : rtl::Variant(origem));
        q->ParamByName("VALOR_BOLETO").SetValue(rtl::Variant(Dados.valorBoleto));
        q->ParamByName("JUSTIFICATIVA").SetValue(justificativa.empty() ? rtl::Variant::Null() : rtl::Variant(justificativa));
        ExecutaEmTransacao(*q);
    } catch (const rtl::Exception& e) {
        // The operation goes on without this row, as the user is told.
        ui::ShowMessage(e.Message());
    }
}

bool SituacaoPermiteImpressao(const std::string& Situacao) {
    // Case and outer blanks are ignored, so " rejeitado " is refused too. An empty or unknown
    // state is let through.
    return rtl::UpperCase(rtl::Trim(Situacao)) != "REJEITADO";
}

void EscreveLogPlugBoleto(ui::TRichEdit* Log, const std::string& Texto, ui::TColor Cor) {
    if (!Log) return;
    // Colour and weight are set before the line is appended so that they apply to the new text.
    // Every colour but black is also bold.
    Log->SelAttributes.Color = Cor;
    Log->SelAttributes.Bold = Cor != ui::clBlack;
    Log->AppendLine(Texto);
    // Focus is requested just when the editor can take it, so logging also works while it is
    // hidden or disabled.
    if (Log->CanFocus()) Log->SetFocus();
}
