#pragma once
// The certificates and guides printed on a short page of item lines with a
// lower block of the job's own values: the 12-line certificate page and the
// 15-line guide page, optionally one document per invoice, on the
// certificate screen or on the stand-alone screen. A profile extends
// TPerfilCertificado (component, page, item columns and rows, continuation,
// separator) by what these forms add; the loop is MotorNota.h.
#include <vector>

#include "certificates/frame/ConsultaNotas.h"
#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

// What a lower-block row prints.
enum class TConteudoNota {
    Literal,           // Texto
    Campo,             // the item query's field Campo of the current row
    LacreSif,          // NUMERO_LACRE + " / S.I.F " + SIF
    OrigemOuSif,       // ESTABELECIMENTO_ORIGEM when not empty, else "S.I.F " + SIF
    Edit,              // the text of the screen's edit Campo
    Edits,             // the edit Campo, Texto and the edit Campo2 (temperature, seal and origin)
    PesoPagina,        // the page's weight ",0.000" right-aligned to Largura
    QuantidadePagina,  // the page's quantity ",0.00" right-aligned to Largura
    Remetente,         // the job's sender
    Embarcador,        // the job's shipper
    Consignatario,     // the job's consignee
    PontoEmbarque,     // PONTO_EMBARQUE
    HoraLacre,         // RaruzoDateTimeEdit3 in the long time format, also when zero
    Vias,              // edVias with the mask "00"
    Empresa,           // the field Campo of Q_Empresa
    Dia,               // "DD" of the job's date
    Mes,               // the month's name
    Ano                // "YYYY", or "YY" with Largura 2
};

// Options of a row.
inline constexpr unsigned oDividido = 1;         // the transfer-split edit when CheckBox2 is ticked
inline constexpr unsigned oSomentePositivo = 2;  // copies only when greater than zero
inline constexpr unsigned oNaoVazio = 4;         // nothing printed for an empty text

struct TLinhaNota {
    int Linha = 0;
    int Coluna = 0;
    print::TFonte Fonte = print::comp17;
    TConteudoNota Conteudo = TConteudoNota::Literal;
    const char* Campo = "";
    int Largura = 0;
    unsigned Opcoes = 0;
    const char* Texto = "";
    const char* Campo2 = "";
};

// The job's sender and shipper: the first row's REMETENTE and EMBARCADOR;
// for "LESTOVAR" company 3's name and the firm's; or, outside that case, the
// typed edit_remetente and edit_embarcador over the query's.
enum class TRegraRemetente { Consulta, Lestovar, LestovarOuDigitado };

// The job's date: today, the typed date of issue over today, or over the server's.
enum class TDataTrabalho { Hoje, DigitadaOuHoje, DigitadaOuServidor };

// When the closing row after the last item line prints.
enum class TCondicaoFecho {
    Nenhuma,
    MemoOuPaginaLivre,  // the memo has a line or the page is not full (full page: break first)
    Sempre,             // full page: break first
    SemObservacao       // no observation text and the page not full; never a break
};

// The observation after the items:
// - Pecas: pieces of Largura characters of the memo's text (CortaSemQuebras of the frame);
// - Preenche: the observation buffer printed Largura characters a row, filled
//   with "X", until the area (Limite rows) is full and, unless SoNaPagina,
//   the buffer is spent, across pages;
// - Justificada: the memo's copy with its filler, cut to MaxLinhas lines, each
//   justified to LarguraJustificada after a blank, "OBS:" on a page's first;
// - PorPosicao: as Justificada for the rows, printing Largura characters of
//   the copy's text from a read position below LimiteLeitura.
enum class TObservacaoNota { Nenhuma, Pecas, Preenche, Justificada, PorPosicao };

struct TObsNota {
    TObservacaoNota Tratamento = TObservacaoNota::Nenhuma;
    int Coluna = 9;
    print::TFonte Fonte = print::comp17;
    int Largura = 126;
    std::vector<TPecaObservacao> Pecas;
    // Buffer: 126 "*" + "Obs:" before the text (Estrelas), or Prefixo before a non-empty one.
    bool Estrelas = false;
    const char* Prefixo = "";
    bool ComPedido = false;  // the text is the memo's and the order's OBSERVACAO_CERTIFICADO
    int Limite = 0;          // rows of the area; 0: the page's
    int MinimoTexto = 0;     // the buffer goes on while longer than this
    int MinimoEntrada = 0;   // no observation when the trimmed text is shorter
    bool SoNaPagina = false;
    // Copies with the " X" filler.
    int Repeticoes = 0;
    bool SoComTexto = false;
    int MaxLinhas = 0;
    int LarguraJustificada = 74;
    int ColunaRotulo = 9;
    print::TFonte FonteRotulo = print::normal;
    int LimiteLeitura = 631;
};

// The observation block after an item line: when the page has exactly the
// buffer's rows left, or at an invoice's last line (FimDaNota); Preenche
// fills the rest of the page with "X".
struct TBlocoPorItem {
    bool Ativo = false;
    bool FimDaNota = false;
    bool Preenche = false;
};

struct TPerfilNota : TPerfilCertificado {
    TConsultaNotas Consulta = TConsultaNotas::Host;
    bool RefazSelecao = false;  // key 0 from the rows selected in DBGrid2
    bool PorNota = false;       // a document per invoice (NOTAS)
    const char* CampoQuantidade = "QUANTIDADE";
    TRegraRemetente Remetente = TRegraRemetente::Consulta;
    bool ConsignatarioDigitado = false;
    TDataTrabalho Data = TDataTrabalho::Hoje;
    TCondicaoFecho Fecho = TCondicaoFecho::Nenhuma;
    TObsNota Obs;
    TBlocoPorItem PorItem;
    std::vector<TLinhaNota> Rodape;
};

}  // namespace certificados
