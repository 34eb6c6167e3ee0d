#pragma once
// TF_eDocImpressaoBoleto: the working form behind every slip of a receivable
// title. Never shown: a title screen creates it, sets its public fields,
// fills KORVA.CLAUSULA_IN (key 10 titles, key 9 invoices) and calls
// GerarBoleto, or the printing of stored slips, and frees it.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_Filter.h"
#include "common/routines/U_Arquivos.h"  // GravaArquivoCompleto
#include "platform/cobrebemx/CobreBemX.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "slips/engine/BolTitulo.h"

struct TNotificacoes;

class TF_eDocImpressaoBoleto : public TFilter {
public:
    enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

    TF_eDocImpressaoBoleto();
    ~TF_eDocImpressaoBoleto() override;

    // True: every refusal is raised as an exception with its message (the
    // title screens record it); false: an error box and a silent abort.
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    int Imprimir = 1;      // 0 opens the merged file, anything else prints it
    int Faturamento = 0;   // the run merges its slips only while 0
    double ID_SERASA_PEFIN_ITEM = 0;  // non-zero: the slip goes onto that credit-bureau item
    double Empresa = 0;
    int EnviaBoletoApenasSeNaoExistir() const { return FEnviaBoletoApenasSeNaoExistir; }
    void SetEnviaBoletoApenasSeNaoExistir(int Value) { FEnviaBoletoApenasSeNaoExistir = Value; }

    std::string Metodo_Faturamento, Calculo_Mora, Calculo_Multa;
    std::string NumeroBoletoTitulo;
    double Seq_Titulo = 0, Codigo_Banco = 0;
    rtl::Variant Banco_Correspondente, conta_correspondente;
    double banco_NN = 0, sequencial_conta = 0;
    int ObservacaoValorAbatimento = 0, ObservacaoDiasProtesto = 0;
    std::string V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto;
    bool VDivergenciaHomologacao = false;

    std::unique_ptr<db::TQuery> Q_Impressao_Boleto_Laser, Q_ParametrosFinanceiro, Q_Parametros, Q_DadosCedente,
        Q_AgenciaBoleto, Q_Observacao_Banco;
    // The slip of the title being made; every title starts from a new one.
    std::unique_ptr<TBolTitulo> bolBoleto;

    // The slips of the titles selected through KORVA.CLAUSULA_IN.
    bool GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor, rtl::TDateTime DataBase,
                     const std::string& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
    // The invoicing run's entry (titles of the invoices under key 9).
    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
    bool ExisteBoletoGerado(double SequencialTitulo);
    // Draws the our-number of the selection's current title in one write
    // transaction (or in the caller's) and returns it.
    std::string GeraNossoNumeroTitulo();
    // The slip row and the title's typeable line in one transaction (or the
    // credit-bureau item when ID_SERASA_PEFIN_ITEM is set).
    bool GravaBoletoGerado(const std::string& Arquivo, const std::string& Origem, double SequencialTitulo, double Valor,
                           const std::string& Justificativa, const std::string& LinhaDigitavel,
                           const std::array<std::string, 8>& Linhas, const std::string& LocalPagamento,
                           const rtl::TStringList& MensagemCompleta);

    // Stored slips: the current one written out as a file (empty when none),
    // shown or printed; a run's slips merged into one file.
    std::string carregarBoleto(double SequencialTitulo);
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
    bool ImprimeBoletosGerados(const std::vector<std::string>& Boletos);

    // Queues the e-mail of a title's slip to its client's financial addresses
    // (the company's auto-text with its tags, the PDF at Caminho or the stored
    // slip attached); false only when the composer failed to queue it.
    virtual bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar) {
        return GerarNotificacaoEnvioBoleto(SequencialTitulo, std::string(), Enviar);
    }
    // The entity's 'FI' addresses joined by ";" ("" when none).
    std::string EmailsEntidade(const rtl::Variant& idEntidade);

    // Placeholders of the bank observation; each returns the text with its
    // placeholders filled, or unchanged when a look-up fails.
    std::string SubstituiNumeroNota(const std::string& Texto, double SequencialTitulo);
    std::string SubstituiNumeroPedido(const std::string& Texto, double SequencialTitulo);
    std::string SubstituiCodigoClienteAgente(const std::string& Texto, double SequencialTitulo);
    std::string SubstituiValorAbatimento(const std::string& Texto, int GerarObsPadrao, int OpcaoValor, double Valor);
    std::string SubstituiValorMultaBoleto(const std::string& Texto, double ValorMulta);
    std::string SubstituiDiasProtesto(const std::string& Texto, int GerarObsPadrao, double Dias);
    std::string SubstituiMulta(const std::string& Texto, double Percentual, double Valor);
    std::string SubstituiMoraDiaria(const std::string& Texto, double Percentual, double Valor);
    std::string SubstituiDesconto(const std::string& Texto, double Percentual, double Valor);
    std::string SubstituiDataDesconto(const std::string& Data, const std::string& Texto);
    std::string SubstituiDataProtesto(const std::string& Data, const std::string& Texto);

    // The eight stored lines of a filled observation: its sentences up to each ".".
    static std::array<std::string, 8> LinhasDaObservacao(const std::string& Observacao);

    // The CobreBemX path of an account set to use the component: the
    // component of the title being printed and the image folder given to it.
    std::unique_ptr<cobrebemx::TContaCorrente> CobreBemX;
    std::string CaminhoExe;
    // The account and its defaults; the one document of the current title.
    void ConfiguraContaCobreBemX();
    void PreencheDocumentoCobreBemX();
    // The bank's own receipt layout for the component; empty when none.
    std::string HtmlBoletoCobreBemX(double Banco);

    // What the last generated slip stored (for callers and tests).
    std::array<std::string, 8> LinhasInstrucao;
    std::string LocalPagamentoBoleto, LinhaDigitavelBoleto;

protected:
    // Queues the notifications through the composer (tests count the calls).
    virtual bool NotificaEnvioBoleto(std::vector<TNotificacoes>& Lista);
    // Hands a file to the desktop; tests put their own in place.
    virtual bool AbreArquivoBoleto(const std::string& Caminho);
    virtual bool ImprimeArquivoBoleto(const std::string& Caminho);
    // Prints the current title through the CobreBemX component, without
    // preview: the account, the document, then the print.
    virtual void ImprimeBoletoCobreBemX();
    // The component (tests put one with their own printer in place).
    virtual std::unique_ptr<cobrebemx::TContaCorrente> CriaCobreBemX();

private:
    int FEnviaBoletoApenasSeNaoExistir = 0;
    std::string nossoNumeroSorteado_;  // the CobreBemX title's our-number as drawn
    std::string sqlDesign_;

    void FormCreate();
    // A refusal: raised in title-screen mode, else an error box and a silent abort.
    [[noreturn]] void Recusa(const std::string& Mensagem);
    void AbreParametros();
    // Fills bolBoleto from the current selection row (field mapping and
    // instruction texts); returns the filled observation ("" when none).
    std::string PreencheBoleto(int OpcaoValor);
    std::string ComporObservacao(int OpcaoValor, bool& observacaoAdicionada);
    void LinhasMetodoFaturamento(int OpcaoValor, bool observacaoAdicionada);
};

// A query of the slip units on "Data_Base" holding the text.
std::unique_ptr<db::TQuery> ConsultaBoleto(const std::string& Nome, const std::string& SQL);
// Runs the statement inside the open transaction, or inside one of its own
// (begun IMMEDIATE) that it commits; undone on failure when it is its own.
void ExecutaEmTransacao(db::TQuery& Comando);

// The slip data of one title (:TITULO_RECEBER, with :OPCAO_VALOR and
// :DATA_BASE) in the run's form: the complementary slip keeps only
// collection species ('CO'), the title slip dialog takes it without that block.
std::string SqlParametrosBoleto(bool SomenteCobranca);
// The slip observation of the current row of the slip data (its
// CODIGO_BANCO and SEQ_CONTA_CORRENTE_DEFAULT), for the web service.
std::string SqlObservacaoPlugBoleto();
// Key, value and web-service id of the title :TITULO_RECEBER.
std::string SqlSolicitaPlugBoleto();
// Draws the title's our-number (one left "." or empty) in one write
// transaction, or in the caller's open one.
void GeraNossoNumeroTituloReceber(const rtl::Variant& SequencialTitulo);

// The digits of the text read as a number, at least 14 digits; fifteen zeros
// when the text holds no digit.
std::string FormataCpfCnpjAvalista(const std::string& Texto);
