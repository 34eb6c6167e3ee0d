#pragma once
// The slip-registration web API client: registers receivable titles as bank
// slips with the slip service, asks it to render them as PDF, downloads and
// stores them with the title, and opens or prints a batch. Procedural
// routines that keep nothing between calls; each makes its own HTTP clients.
// HTTPS only, the service's certificate always verified; the token travels
// only as its header and is never logged or shown.
#include <memory>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Graphics.h"

// The client's settings, each read from the environment variable of its
// name or the file named by <NAME>_FILE. A missing or malformed setting
// raises an error naming it.
struct TConfiguracaoPlugBoleto {
    std::string CnpjSoftwareHouse;   // KORVA_PLUGBOLETO_CNPJ_SOFTWARE_HOUSE
    std::string TokenSoftwareHouse;  // KORVA_PLUGBOLETO_TOKEN_SOFTWARE_HOUSE
    std::string CnpjCedente;         // KORVA_PLUGBOLETO_CNPJ_CEDENTE
    std::string UrlBoletos;               // KORVA_PLUGBOLETO_URL_BOLETOS (".../api/v1/boletos")
    std::string UrlBoletosLote;           // KORVA_PLUGBOLETO_URL_BOLETOS_LOTE
    std::string UrlImpressaoLote;         // KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE
    std::string UrlImpressaoLoteArquivo;  // KORVA_PLUGBOLETO_URL_IMPRESSAO_LOTE_ARQUIVO (ends in "/")
    std::string CaFile;                   // KORVA_PLUGBOLETO_CA_FILE (empty: the system's store)
    int TimeoutConexao = 10;              // KORVA_PLUGBOLETO_TIMEOUT_CONEXAO, seconds
    int Timeout = 60;                     // KORVA_PLUGBOLETO_TIMEOUT, seconds for a whole exchange
    int EsperaImpressao = 5000;           // KORVA_PLUGBOLETO_ESPERA_IMPRESSAO, ms before one title's download
    int EsperaLote = 6000;                // KORVA_PLUGBOLETO_ESPERA_LOTE, ms before a batch's download
};
TConfiguracaoPlugBoleto ConfiguracaoPlugBoleto();

// One downloaded slip being stored.
struct TDadosBoleto {
    double sequencialTitulo = 0;
    double valorBoleto = 0;
    std::string nomeArquivo;  // "pb_<dd-mm-yyyy>_<id>.pdf", made a valid file name
    std::string origem;       // declared; the origin travels as an argument
    std::string justificativa;
    std::string arquivoBoleto;  // the PDF
};

// A new client with the service's headers: content type, empty basic
// authentication, "cnpj-sh", "token-sh", "cnpj-cedente" in this order.
std::unique_ptr<net::THttpClient> CriaClienteHttpPlugBoleto();

// Registers every title of Titulos (one request each) and stores the id the
// service gives with the account's remittance type. True when every title
// was registered. Without a log editor, titles left unregistered are listed
// in one error box and the call ends with a silent abort.
bool RegistraBoletosPlugBoleto(db::TDataSet& Titulos, db::TDataSet* Observacao, ui::TRichEdit* Log);
// For each title of Titulos with an id: its state, its PDF requested,
// downloaded and stored with the title.
void ConsultaBoletoPlugBoleto(db::TDataSet& Titulos, const std::string& Origem, const std::string& Justificativa);
// One PDF of every registered title of Titulos, saved as
// "QUILTORAPlugBoleto.pdf" in Pasta (empty: the private temporary folder)
// and opened ("Open") or printed ("Print").
void SolicitaImpressaoLotePlugBoleto(db::TDataSet& Titulos, const std::string& Modo, const std::string& Pasta,
                                     ui::TRichEdit* Log);
void GravaIntegracaoPlugBoleto(const std::string& IdIntegracao, int SequencialTitulo, const std::string& TipoRemessa);
// TIPO_REMESSA of the account; "" when there is no such account.
std::string TipoRemessaConta(double SequencialContaCorrente);
void GravaBoletoPlugBoleto(const TDadosBoleto& Dados, const std::string& Origem, const std::string& Justificativa);
// Whether a title in this service state goes into a print request: every
// state but "REJEITADO" (a failed one is caught by the print answer).
bool SituacaoPermiteImpressao(const std::string& Situacao);
void EscreveLogPlugBoleto(ui::TRichEdit* Log, const std::string& Texto, ui::TColor Cor);
