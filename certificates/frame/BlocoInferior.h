#pragma once
// The vocabulary of the lower blocks: each printed text is a row of
// (row, column, font set, content rule and variant, width, condition); the
// rules read the certificate screen, its queries' current rows and the
// billing-calculation setting. The screen's lower blocks and the routines'
// own blocks are tables of these rows.
#include <string>
#include <vector>

#include "platform/host/TF_CertificadoSanitario.h"
#include "platform/print/RDprint.h"

namespace certificados {

enum class TConteudo {
    Literal,            // Texto
    Notas,              // edit_notas when not empty, else NOTAS
    Serie,              // edSerie
    TotalPeso,          // the screen's TotalPeso ",0.000" right-aligned to Largura
    TotalQuantidade,    // the screen's TotalQuantidade ",0.00" right-aligned to Largura
    Temperatura,        // edGrau1 + " " + edGrau2
    ObsGeral,           // edObsGeral
    PontoEmbarque,      // variant kDividido: edtPontoEmbarque when ticked; else PONTO_EMBARQUE
    Remetente,          // kDividido; kDigitado: edit_remetente when not empty; else REMETENTE
    Marca,              // kDividido; kLiteral: Texto instead of MARCA
    Consignatario,      // edit_consignatario, "DIVERSOS" or the reference consignee
    Origem,             // see kOrigem* variants
    Embarcador,         // kDividido; else EMBARCADOR
    MeioTransporte,     // Texto + MEIO_TRANSPORTE
    Destino,            // edit_destino, "DIVERSOS" or DESTINO
    NumeroLacre,        // NUMERO_LACRE; kComSif: + Texto + SIF
    HoraLacreTela,      // the seal time of RaruzoDateTimeEdit3 (long time format), only when not zero
    HoraLacreConsulta,  // HORA_LACRE
    Vias,               // edVias "00"; kSomentePositivo: only when greater than zero
    CidadeConsulta,     // CIDADE of the item query right-aligned to Largura
    CidadeEmpresa,      // CIDADE of Q_Empresa
    NomeEmpresa,        // NOME_EMPRESA of Q_Empresa
    SifEmpresa,         // Texto + SIF
    ListaSif,           // the Q_SIF numbers, each Texto + SIF, 5 columns apart; nothing when empty
    Observacao,         // piece Variante (1 or 2) of OBSERVACAO_CERTIFICADO, 82 characters
    Dia,                // "DD" of the date (kDataEmissao: the date of issue, else today)
    Mes,                // the month's name
    Ano,                // "YYYY", or the last two digits with Largura 2
};

// Variants.
inline constexpr int kDividido = 1;          // the transfer-split edit when CheckBox2 is ticked
inline constexpr int kDigitado = 2;          // also the typed edit (sender)
inline constexpr int kLiteral = 4;           // a firm literal in place of the query's value (Texto)
inline constexpr int kComSif = 8;            // followed by Texto + SIF
inline constexpr int kSomentePositivo = 16;  // only when greater than zero
inline constexpr int kDataEmissao = 32;      // date of issue: edit_data_emissao when positive, else DATA_EMISSAO
// Origin: the split edit when ticked; else (M only) ESTABELECIMENTO_ORIGEM or MARCA + " - S.I.F " + SIF.
inline constexpr int kOrigemGuia = 64;
// Origin: ESTABELECIMENTO_ORIGEM when not empty, else Texto + "S.I.F " + SIF.
inline constexpr int kOrigemSimplificada = 128;

// Conditions: every flag given must hold.
inline constexpr unsigned cM = 1;          // "calculo_faturamento" is "METODO_C"
inline constexpr unsigned cN = 2;          // it is not
inline constexpr unsigned cD = 4;          // IMPRIME_DADOS_CERTIFICADO is 1
inline constexpr unsigned cNaoD = 8;       // it is not

struct TLinhaBloco {
    int Linha = 0;
    int Coluna = 0;
    print::TFonte Fonte;
    TConteudo Conteudo = TConteudo::Literal;
    int Variante = 0;
    int Largura = 0;
    unsigned Condicao = 0;
    const char* Texto = "";
};

// What a block's rules depend on besides the screen, decided once per block.
struct TSituacaoBloco {
    bool MetodoC = false;
    bool ImprimeDados = false;
};

// Prints the rows whose conditions hold on the component, each column plus deslocamento.
void ImprimeBloco(hostscreens::TF_CertificadoInspecao& tela, print::TRDprint& rd, const std::vector<TLinhaBloco>& linhas,
                  const TSituacaoBloco& situacao, int deslocamento);

// The text a row prints ("" prints nothing).
std::string TextoConteudo(hostscreens::TF_CertificadoInspecao& tela, const TLinhaBloco& linha,
                          const TSituacaoBloco& situacao);

// Weight ",0.000" and quantity ",0.00", right-aligned to a width and never cut.
std::string FormataPeso(double peso, int largura);
std::string FormataQuantidade(double quantidade, int largura);

// The screen's text value over the query's: the edit when its trimmed text is not empty.
bool Digitado(const ui::TCustomEdit& edit);

}  // namespace certificados
