#pragma once
// A certificate or guide export as data: which component and page it needs,
// where the item rows go, what closes a page and the document, how the
// observation text is cut, whether and how batches are stamped, whether the
// edible-products check runs. The page loop (MotorPagina.h) runs every
// profile of its kind; a unit holds only its profile and its export.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/CarimboLote.h"
#include "certificates/frame/ProdutosComestiveis.h"
#include "platform/host/TF_CertificadoSanitario.h"
#include "platform/print/RDprint.h"

namespace certificados {

enum class TComponente { RDprint1, RDprint2 };

// The empty font set: the text goes through Imp, in the component's default font.
inline constexpr print::TFonte kFontePadrao{};

// The page the export needs; the host sets it up on the component before the call.
struct TPaginaPerfil {
    int Colunas = 136;
    int Linhas = 44;
    print::TTamanhoFonte Fonte = print::S17cpp;
    print::TLinhasPorPolegada Lpp = print::Seis;
};

// A column shift added to every column of the layout (the lower block's own
// shift is the screen's ColunaInicial): one value, another under "METODO_C".
struct TDeslocamento {
    int Padrao = 0;
    int MetodoC = 0;
};

// A column of the item row.
enum class TColunaConteudo {
    Campo,      // the item query's field, as text (its first Largura characters when Largura is given)
    Peso,       // ",0.000" right-aligned to Largura
    Quantidade  // ",0.00" right-aligned to Largura
};
struct TColunaItem {
    TColunaConteudo Conteudo = TColunaConteudo::Campo;
    const char* Campo = "";
    int Coluna = 0;
    int Largura = 0;
    std::optional<print::TFonte> Fonte = std::nullopt;  // none: the profile's FonteItens
};

// The lower block: a method of the screen, or rows of the vocabulary.
using TMetodoTela = void (*)(hostscreens::TF_CertificadoInspecao&);
struct TBlocoInferior {
    TMetodoTela Metodo = nullptr;
    std::vector<TLinhaBloco> Linhas;
};

// Where "CONTINUA..." goes at a page break.
enum class TLinhaContinua { Nenhuma, UltimoItem, AbaixoUltimaLinha };
struct TContinuacao {
    TLinhaContinua Linha = TLinhaContinua::Nenhuma;
    int Coluna = 0;
    const char* Texto = "CONTINUA...";
    print::TFonte Fonte = print::comp17;
};

// A text beside the last item when the job printed more than Minimo items.
struct TFinalizacao {
    const char* Texto = "";
    int Coluna = 0;
    int MaisDe = 0;  // printed when the job printed more items than this; 0: never
};

// The row that closes the item area when observations follow or the page is
// not full, unless the current row is still the first item row.
struct TSeparador {
    char32_t Caractere = U'*';
    int Quantidade = 0;  // 0: none
    int Coluna = 0;
    print::TFonte Fonte = print::normal;
};

// The observation text of Memo1, in one of three treatments:
// - LinhaALinha: each of the memo's lines on a row, after six blanks, with
//   the label Rotulo at the column on the first row and on the first row of
//   each new page;
// - JuntaECorta: the trimmed text's lines joined, "OBS: " in front when not
//   empty, cut into pieces of Largura, each padded with Preenchimento (when
//   given) up to Largura;
// - CortaSemQuebras: piece k starts at Inicio (1-based) of the memo's text
//   when its trimmed length is greater than Limiar, is Largura characters
//   long, trimmed, its line breaks blanked;
// - Restante: pieces of Largura characters, trimmed, line breaks blanked,
//   one after the other while what is left is not blank.
enum class TTratamentoObservacao { Nenhum, LinhaALinha, JuntaECorta, CortaSemQuebras, Restante };
// The text the pieces are cut from: the memo's, or the memo's, a blank and
// the current order's OBSERVACAO_CERTIFICADO (Q_Pedidos), trimmed.
enum class TTextoObservacao { Memo, MemoEPedido };
// The temperature (edGrau1, a blank, edGrau2) at the observation's column
// and font: on a row of its own after the last of the pieces when that one
// was printed, and behind "Temp.: " on the current row, which is not
// advanced; neither tests for a full page.
struct TTemperatura {
    bool AposUltimaPeca = false;
    bool Rotulada = false;
};
struct TPecaObservacao {
    int Inicio = 1;
    int Limiar = 0;
};
struct TObservacao {
    TTratamentoObservacao Tratamento = TTratamentoObservacao::Nenhum;
    int Largura = 0;
    std::vector<TPecaObservacao> Pecas;
    int Coluna = 0;
    print::TFonte Fonte = print::comp17;
    char32_t Preenchimento = 0;
    const char* Rotulo = "OBS : ";
    TTextoObservacao Texto = TTextoObservacao::Memo;
    TTemperatura Temperatura = {};
};

struct TCarimbo {
    TFormaCarimbo Forma = TFormaCarimbo::Nenhuma;
    std::string Comentario;  // "/*PRG# 6111*/"
};

struct TPerfilCertificado {
    std::string Export;
    TComponente Componente = TComponente::RDprint1;
    TPaginaPerfil Pagina;
    hostscreens::TDesenhoRelatorio Desenho = hostscreens::TDesenhoRelatorio::Produto;
    TDeslocamento Deslocamento;
    int PrimeiraLinha = 11;
    int LinhasPagina = 12;
    print::TFonte FonteItens = print::comp17;
    std::vector<TColunaItem> Itens;
    TBlocoInferior Bloco;
    TContinuacao Continuacao;
    TFinalizacao Finalizacao;
    TSeparador Separador;
    TObservacao Observacao;
    TCarimbo Carimbo;
    TEscopoComestivel Comestivel = TEscopoComestivel::Nenhum;
    // The screen keeps the first row's consignee and destination and the
    // running totals after every item row (for its lower blocks).
    bool GuardaNaTela = true;
    // Printed on the stand-alone screen (typed items and values).
    bool TelaAvulsa = false;
    // The lower block instead of Bloco when the company's IMPRIME_DADOS_CERTIFICADO
    // is 1 and SOMA_FRETE_NOTA is 0 (nullptr: always Bloco).
    TMetodoTela BlocoSemFrete = nullptr;
    // The consignee kept from the first row: edit_consignatario, trimmed, when not empty.
    bool ConsignatarioDigitado = false;
    // The observation lines are the memo's text followed by the first row's
    // OBSERVACAO_CERTIFICADO, wrapped as the memo wraps, on a copy.
    bool ObservacaoComPedido = false;
    // The closing row also when fewer items than this were printed (0: when the page is not full).
    int SeparadorMenosDe = 0;
    // A page break that the form itself does not have: the screen's lower
    // block, which prints the screen's totals, is given the totals of the
    // page it closes, so that no page shows figures of items it does not list.
    bool BlocoComTotaisDaPagina = false;
    // How LinhaALinha prints a memo line: the label's font, the text in front
    // of the line, the line's column (0: the label's) and font.
    struct TLinhaMemo {
        print::TFonte FonteRotulo = print::normal;
        const char* Prefixo = "      ";
        int Coluna = 0;
        print::TFonte Fonte = print::normal;
        int Justifica = 0;  // JustificaTexto to this width (0: the line as it is)
    } LinhaMemo;
    // The item field the running quantity total adds up.
    const char* CampoQuantidade = "QUANTIDADE";
    // After a complete print the screen's "DIVERSOS" decision is cleared for the next job.
    bool LimpaDiversos = false;
    // The lower block of a page break that comes before observation row Desde
    // (1 the first) or a later one; nullptr: the profile's block.
    struct TBlocoObservacao {
        TMetodoTela Metodo = nullptr;
        int Desde = 1;
    } BlocoQuebraObservacao;
    // Set by the routine itself at its start and left so on the host's
    // components: the declared page on the profile's component, RDprint2's
    // default size.
    bool AjustaPagina = false;
    std::optional<print::TTamanhoFonte> FonteRDprint2;
    // The columns the layout needs on the other component, which takes some
    // of its texts (0: as the host set it up).
    int ColunasOutroComponente = 0;
};

}  // namespace certificados
