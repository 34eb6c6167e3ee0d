#pragma once
// The dot-matrix page printer: a job of pages of rows x columns of
// character cells, addressed from 1, filled with Imp/ImpF and emitted as
// plain text, as an ESC/P (or, for the HP model, PCL) byte stream for a
// device file or port, or as a PDF preview in a monospaced font on the page
// size.
//
// As on the original platform, the process has one open job at a time: a
// text given to a component that did not open the job lands on the current
// page of the open job, checked against that component's column count.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/Page.h"

namespace print {

enum TTipoFonte {
    negrito = 0,     // bold
    italico = 1,     // italic
    sublinhado = 2,  // underlined
    expandido = 3,   // double width
    normal = 4,      // 10 characters per inch
    comp12 = 5,
    comp17 = 6,
    comp20 = 7,
    comp15 = 8,
};

// A set of TTipoFonte, held as bits numbered by the element's ordinal.
class TFonte {
public:
    constexpr TFonte() = default;
    constexpr TFonte(TTipoFonte t) : bits_(1u << t) {}
    constexpr TFonte(std::initializer_list<TTipoFonte> ts) {
        for (TTipoFonte t : ts) bits_ |= 1u << t;
    }
    static constexpr TFonte FromBits(uint32_t bits) {
        TFonte f;
        f.bits_ = bits;
        return f;
    }
    constexpr bool Has(TTipoFonte t) const { return (bits_ >> t) & 1u; }
    constexpr uint32_t Bits() const { return bits_; }
    constexpr bool operator==(const TFonte&) const = default;

private:
    uint32_t bits_ = 0;
};

enum TTamanhoFonte { S10cpp, S12cpp, S15cpp, S17cpp, S20cpp };
enum TLinhasPorPolegada { Seis, Oito };
// SemAcento: accented letters print as their plain letter. Transliterate:
// they are kept and sent in the printer's code page 850.
enum class TAcentuacao { SemAcento, Transliterate };
enum class TModeloImpressora { Epson, HP };

// Colours as the screens pass them (0x00BBGGRR); clNone takes the preview's
// letter colour.
using TCor = int32_t;
inline constexpr TCor clNone = 0x1FFFFFFF;

struct TOpcoesPreview {
    bool Preview = true;
    TCor CorLetraPreview = 0;  // black
};

// A text that could not be printed as asked: where it was asked for, the
// text concerned and why. Texts at a row below the page's last row are
// printed all the same (continuous forms); everything else reported is left
// out.
struct TRDprintErro {
    int Pagina = 0, Linha = 0, Coluna = 0;
    std::string Texto;
    std::string Motivo;
};

// One call of the job, as the call log keeps it: Imp/ImpF with where and in
// what font it was asked for, the component called and the text, and what
// became of it ("" printed, "recusado" not printed, "cortado" cut at the last
// column); Novapagina as a call with no text.
struct TRDprintChamada {
    std::string Operacao;  // "Imp", "ImpF", "Novapagina"
    int Pagina = 0, Linha = 0, Coluna = 0;
    uint32_t Fonte = 0;
    std::string Componente;
    std::string Texto;
    std::string Resultado;
};

struct TRDprintJob;

class TRDprint {
public:
    TRDprint();
    ~TRDprint();
    TRDprint(const TRDprint&) = delete;
    TRDprint& operator=(const TRDprint&) = delete;

    std::string Name;  // names the component in the job's call log
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    TLinhasPorPolegada TamanhoQteLPP = Seis;
    TTamanhoFonte FonteTamanhoPadrao = S10cpp;
    TAcentuacao Acentuacao = TAcentuacao::SemAcento;
    TOpcoesPreview OpcoesPreview;
    TModeloImpressora Impressora = TModeloImpressora::Epson;
    // "LPT1".."LPT9" and "COM1".."COM9" name the machine's ports; anything
    // else is a device or file path that must already exist (the printer
    // port of platform/devices: never created nor truncated).
    std::string PortaComunicacao = "LPT1";
    int NumeroDeCopias = 1;

    std::function<void(TRDprint&, int pagina)> OnNewPage;
    std::function<void(const TRDprintErro&)> OnErro;
    // Called by Fechar when the preview is on (the screen shows the pages).
    // With the preview off, Fechar sends Fluxo() to the port.
    std::function<void(TRDprint&)> OnPreview;

    // The two components print into the one job either opens, whichever
    // module's copy of this code calls them: the job is kept with the
    // components, not only in the module that opened it.
    void CompartilhaTrabalhoCom(TRDprint& outro);

    // Starts a job on its first page with this component's page settings.
    void Abrir();
    // Ends the job: with the preview on, hands the pages to OnPreview;
    // otherwise sends the printer's stream to PortaComunicacao (EPrintError
    // naming the port when it cannot be written).
    void Fechar();
    // The printer set-up dialog belongs to the screens; here it only answers
    // what the screen set (OK unless told otherwise).
    bool Setup() { return SetupConfirmado; }
    bool SetupConfirmado = true;
    void Novapagina();
    void Imp(int linha, int coluna, std::string_view texto, TCor cor = clNone);
    void ImpF(int linha, int coluna, std::string_view texto, TFonte fonte, TCor cor = clNone);

    bool Aberto() const;
    int PaginaAtual() const;
    int QuantidadePaginas() const;
    const std::vector<TRDprintErro>& Erros() const;
    // Every call of the job in order, from any component that took part.
    const std::vector<TRDprintChamada>& Chamadas() const;

    // Outputs of the last job (open or closed) this component took part in.
    std::vector<std::string> TextoPaginas() const;
    std::string EscP() const;
    std::string Pcl() const;
    // The stream for Impressora: PCL for HP, ESC/P otherwise.
    std::string Fluxo() const;
    TDocument Documento() const;
    void GravarPdf(const std::string& path) const;

    // The device a port name stands for ("LPT1" -> "/dev/lp0").
    static std::string CaminhoPorta(const std::string& porta);

private:
    void Put(int linha, int coluna, std::string_view texto, TFonte fonte);
    void Report(int linha, int coluna, std::string texto, std::string motivo);
    void Log(const char* operacao, int linha, int coluna, std::string_view texto, TFonte fonte);
    void Resultado(const char* resultado);
    const TRDprintJob& Job() const;
    std::shared_ptr<TRDprintJob> OpenJob() const;

    std::shared_ptr<TRDprintJob> job_;
    std::shared_ptr<std::shared_ptr<TRDprintJob>> slot_;
};

// Accented Latin letters to their plain letter ("Ação" -> "Acao").
std::string SemAcentos(std::string_view text);

}  // namespace print
