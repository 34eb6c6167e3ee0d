#pragma once
// The large-form certificates and guides: one layout of two chosen by the
// edible check of the first row's order, an item area of N rows from row F
// whose bottom rows hold the observation on the first page, "x" filler rows
// above it, and one lower block at fixed rows on every page (the page's own
// totals). A profile holds only its data; ImprimeFormularioGrande runs it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

// The lower-block fields of the large forms.
enum class TCampoGrande {
    Notas,          // edit_notas when its text is not empty (untrimmed), else NOTAS
    Serie,          // edSerie
    Peso,           // the page's weight ",0.000" right-aligned to 15
    Quantidade,     // the page's quantity ",0.00" right-aligned to 10
    Temperatura,    // edGrau1 + " " + edGrau2, unless edGrau1 is "0"
    PontoEmbarque,  // edtPontoEmbarque when CheckBox2 is ticked, else PONTO_EMBARQUE
    Remetente,      // edtRemetente when ticked, else the job's sender
    Marca,          // edtMarca when ticked, else MARCA
    Consignatario,  // edit_consignatario when not empty (untrimmed), "DIVERSOS", or the job's consignee
    Origem,         // edtEstabelecimentoOrigem when ticked, else ESTABELECIMENTO_ORIGEM, else "SIF - " ...
    Embarcador,     // edtEmbarcador when ticked, else the job's shipper
    Placas,         // "ROD: " + the plates field of the profile
    Destino,        // edit_destino when not empty (untrimmed), "DIVERSOS", or DESTINO of the row at hand
    HoraLacre,      // the seal time in the long time format; for 0 the profile's mark
    NumeroLacre,    // NUMERO_LACRE
    Vias,           // edVias "00", only when greater than zero
    Cidade,         // CIDADE of Q_Empresa right-aligned to 30
    Dia,            // "DD" of the block's date
    Mes,            // the month's name
    Ano,            // "YYYY"
    Ano2            // "YY"
};

struct TPosicaoGrande {
    TCampoGrande Campo = TCampoGrande::Notas;
    int Linha = 0;
    int Coluna = 0;
    int ColunaDigitada = 0;  // consignee and destination typed on the screen: their column (0: Coluna)
    int ColunaComDados = 0;  // the column when IMPRIME_DADOS_CERTIFICADO is 1 (0: Coluna)
};

// Which date a lower block carries.
enum class TDataBloco {
    Documento,    // the job's date
    HojeSemDados  // the job's date when IMPRIME_DADOS_CERTIFICADO is 1, else today's
};

struct TBlocoGrande {
    std::vector<TPosicaoGrande> Posicoes;
    TDataBloco Data = TDataBloco::Documento;
};

struct TLayoutGrande {
    int PrimeiraLinha = 0;    // F
    int Linhas = 0;           // N
    int ColunaDescricao = 8;  // also the filler and observation rows
    int ColunaPeso = 0, ColunaQuantidade = 0, ColunaNatureza = 0;
    TBlocoGrande Quebra;            // at a page break of the item loop
    TBlocoGrande QuebraFechamento;  // at a page break of the closing loop (no positions: Quebra)
    TBlocoGrande Fechamento;        // after the last page (no positions: Quebra)
    // A shipper fixed by the first row's CODIGO_EMPRESA.
    std::vector<std::pair<int, const char*>> EmbarcadorPorEmpresa;
};

// The page a routine sets on RDprint1 itself.
struct TPaginaRotina {
    TPaginaPerfil Pagina;
    bool AntesDaVerificacao = false;  // before the edible check (also on a run it ends)
};

enum class TCarimboGrande {
    PorLinha,  // every item row, its order and product, before the row's page test
    PorPar     // every (order, product) pair of the job once, before the item loop
};

struct TPerfilFormularioGrande : TPerfilCertificado {
    TLayoutGrande LayoutComestivel, LayoutNaoComestivel;
    bool UmLayout = false;   // the edible check only guards the run: LayoutComestivel always
    int LarguraFaixa = 120;  // filler and observation rows; eight of them at most are reserved
    // An observation of one character reserves no row (as one over the limit).
    bool UmCaractereSemFaixa = false;
    bool MemoAparado = true;  // Memo1 trimmed before the order's observation is added
    // At set-up the consignee is the typed edit (trimmed test) over CONSIGNATARIO; else CONSIGNATARIO.
    bool ConsignatarioDigitado = true;
    bool DataDaConsulta = false;  // no typed date: DATA_EMISSAO of the first row (else today)
    const char* RemetenteFixo = nullptr;
    const char* CampoPlacas = "PLACAS";
    bool OrigemComEdtSIF = true;
    int ConsignatarioMaximo = 0;  // characters of the consignee printed (0: all)
    const char* HoraZero = "";    // printed for a seal time of 0
    TCarimboGrande CarimboGrande = TCarimboGrande::PorLinha;
    bool ComentarioNaAtualizacao = false;  // the stamp's tag also in its UPDATE
    std::string ComentarioComestivel;      // the tag of the edible check
    std::optional<TPaginaRotina> PaginaRotina;
};

// Observation rows b and last filler row E of a layout for an observation of
// the given length (characters).
struct TFaixas {
    int b = 0;
    int E = 0;
};
TFaixas FaixasObservacao(const TPerfilFormularioGrande& perfil, const TLayoutGrande& layout, int tamanho);

// Prints the job on RDprint1 of the screen; aborts with "Não há produtos para
// imprimir!" when the first row's order has no product. The stamps stand or
// fall with the job; the screen's Memo1 is read, never changed.
void ImprimeFormularioGrande(const TPerfilFormularioGrande& perfil,
                             hostscreens::TF_CertificadoInspecao& tela);

}  // namespace certificados
