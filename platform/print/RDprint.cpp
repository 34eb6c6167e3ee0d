/*
 * Keeps printed text as pages of character cells and turns them into plain text, printer byte
 * streams or a laid-out document. Abrir creates a job, Imp and ImpF log the call and let Put write
 * the cells, Novapagina adds a page, and Fechar closes the job, then previews or sends it. The
 * open job is looked up at each call, first in a slot that linked components share, then in a
 * process-wide pointer. A component also keeps the last job it took part in as job_, so its
 * outputs still work after closing.
 */
#include "platform/print/RDprint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/devices/PrinterPort.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"

namespace print {

struct TRDprintCell {
    char32_t Ch = 0;  // 0: nothing printed here
    uint32_t Font = 0;
};

// Abrir copies the page settings in here, so changing the component later does not alter an open
// job. The column limit is the exception: Put takes it from the component that prints. From Abrir
// on there is at least one page, which lets Put use the last page without a check.
struct TRDprintJob {
    int Linhas = 66, Colunas = 80;
    TLinhasPorPolegada Lpp = Seis;
    TTamanhoFonte Padrao = S10cpp;
    TAcentuacao Acentuacao = TAcentuacao::SemAcento;
    TCor CorLetra = 0;
    bool Aberto = true;
    std::vector<std::vector<std::vector<TRDprintCell>>> Paginas;  // page, row, column
    std::vector<TRDprintErro> Erros;
    std::vector<TRDprintChamada> Chamadas;
};

namespace {

// The one open job of the process.
std::shared_ptr<TRDprintJob>& CurrentJob() {
    static std::shared_ptr<TRDprintJob> job;
    return job;
}

double Cpi(TTamanhoFonte t) {
    switch (t) {
        case S10cpp: return 10;
        case S12cpp: return 12;
        case S15cpp: return 15;
        case S17cpp: return 17.14;
        case S20cpp: return 20;
    }
    return 10;
}

// The pitch a font set asks for, or the job's default when it names none.
TTamanhoFonte Pitch(TFonte f, TTamanhoFonte padrao) {
    // The narrowest pitch wins when a set names several: {comp12, comp17} gives S17cpp. normal is
    // tested last but still overrides the default, so with a 17 cpi default it returns to 10 cpi.
    if (f.Has(comp20)) return S20cpp;
    if (f.Has(comp17)) return S17cpp;
    if (f.Has(comp15)) return S15cpp;
    if (f.Has(comp12)) return S12cpp;
    if (f.Has(normal)) return S10cpp;
    return padrao;
}

const std::map<char32_t, char>& PlainLetters() {
    // Each entry maps one character to one character, so removing accents never shifts the columns
    // of a text.
    static const std::map<char32_t, char> m = {
        {U'á', 'a'}, {U'à', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'é', 'e'}, {U'è', 'e'},
        {U'ê', 'e'}, {U'ë', 'e'}, {U'í', 'i'}, {U'ì', 'i'}, {U'î', 'i'}, {U'ï', 'i'}, {U'ó', 'o'},
        {U'ò', 'o'}, {U'ô', 'o'}, {U'õ', 'o'}, {U'ö', 'o'}, {U'ú', 'u'}, {U'ù', 'u'}, {U'û', 'u'},
        {U'ü', 'u'}, {U'ç', 'c'}, {U'ñ', 'n'}, {U'Á', 'A'}, {U'À', 'A'}, {U'Â', 'A'}, {U'Ã', 'A'},
        {U'Ä', 'A'}, {U'É', 'E'}, {U'È', 'E'}, {U'Ê', 'E'}, {U'Ë', 'E'}, {U'Í', 'I'}, {U'Ì', 'I'},
        {U'Î', 'I'}, {U'Ï', 'I'}, {U'Ó', 'O'}, {U'Ò', 'O'}, {U'Ô', 'O'}, {U'Õ', 'O'}, {U'Ö', 'O'},
        {U'Ú', 'U'}, {U'Ù', 'U'}, {U'Û', 'U'}, {U'Ü', 'U'}, {U'Ç', 'C'}, {U'Ñ', 'N'}, {U'º', 'o'},
        {U'ª', 'a'}, {U'°', 'o'}};
    return m;
}

// Code page 850 bytes of the letters Portuguese texts use.
const std::map<char32_t, unsigned char>& Cp850() {
    // Letters absent here, such as ë or û, are sent by Stream as their plain letter.
    static const std::map<char32_t, unsigned char> m = {
        {U'á', 0xA0}, {U'à', 0x85}, {U'â', 0x83}, {U'ã', 0xC6}, {U'ä', 0x84}, {U'é', 0x82}, {U'ê', 0x88},
        {U'è', 0x8A}, {U'í', 0xA1}, {U'ó', 0xA2}, {U'ô', 0x93}, {U'õ', 0xE4}, {U'ö', 0x94}, {U'ú', 0xA3},
        {U'ü', 0x81}, {U'ç', 0x87}, {U'ñ', 0xA4}, {U'Á', 0xB5}, {U'À', 0xB7}, {U'Â', 0xB6}, {U'Ã', 0xC7},
        {U'É', 0x90}, {U'Ê', 0xD2}, {U'Í', 0xD6}, {U'Ó', 0xE0}, {U'Ô', 0xE2}, {U'Õ', 0xE5}, {U'Ú', 0xE9},
        {U'Ü', 0x9A}, {U'Ç', 0x80}, {U'Ñ', 0xA5}, {U'º', 0xA7}, {U'ª', 0xA6}, {U'°', 0xF8}};
    return m;
}

char32_t Plain(char32_t c) {
    auto it = PlainLetters().find(c);
    return it == PlainLetters().end() ? c : static_cast<char32_t>(it->second);
}

// Each case sets both the base pitch and the condensed state, so nothing is left over from the run
// before. Condensing turns pica's 10 cpi into 17.14 and elite's 12 cpi into 20.
void AppendPitch(std::string& out, TTamanhoFonte p) {
    switch (p) {
        case S10cpp: out += "\x1BP\x12"; break;      // pica, condensed off
        case S12cpp: out += "\x1BM\x12"; break;      // elite, condensed off
        case S15cpp: out += "\x1Bg\x12"; break;      // 15 cpi
        case S17cpp: out += "\x1BP\x0F"; break;      // pica condensed
        case S20cpp: out += "\x1BM\x0F"; break;      // elite condensed
    }
}

// The lowest byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
TColor FromCor(TCor c) {
    return TColor{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                  static_cast<uint8_t>((c >> 16) & 0xFF)};
}

}  // namespace

std::string SemAcentos(std::string_view text) {
    // Works on code points because an accented letter takes several bytes in UTF-8.
    std::u32string cps = rtl::ToUtf32(text);
    for (char32_t& c : cps) c = Plain(c);
    return rtl::FromUtf32(cps);
}

TRDprint::TRDprint() = default;
TRDprint::~TRDprint() = default;

void TRDprint::Abrir() {
    auto job = std::make_shared<TRDprintJob>();
    job->Linhas = TamanhoQteLinhas;
    job->Colunas = TamanhoQteColunas;
    job->Lpp = TamanhoQteLPP;
    job->Padrao = FonteTamanhoPadrao;
    job->Acentuacao = Acentuacao;
    job->CorLetra = OpcoesPreview.CorLetraPreview;
    // The first page starts with its rows present but empty; Put widens a row when text reaches
    // it. A negative line count gives no rows.
    job->Paginas.emplace_back(static_cast<size_t>(std::max(TamanhoQteLinhas, 0)));
    // The job is registered in up to three places: process-wide, in the slot of linked components,
    // and in this component. A job that was open before is replaced, but components holding it in
    // job_ can still read it.
    CurrentJob() = job;
    if (slot_) *slot_ = job;
    job_ = job;
}

void TRDprint::Fechar() {
    std::shared_ptr<TRDprintJob> job = OpenJob();
    if (!job) throw EPrintError("Nenhum trabalho de impressão aberto");
    // The job may have been opened by another component; keeping it here lets OnPreview and Fluxo
    // read it through this one.
    job_ = job;
    job->Aberto = false;
    // Both pointers are cleared only if they hold this very job. A linked pair can close its own
    // job while an unrelated component's newer job stays open process-wide.
    if (CurrentJob() == job) CurrentJob().reset();
    if (slot_ && *slot_ == job) slot_->reset();
    if (OpcoesPreview.Preview) {
        if (OnPreview) OnPreview(*this);
        return;
    }
    std::string stream;
    // Counts below 1 print one copy. The whole job is repeated, so three copies of pages 1 and 2
    // come out as 1, 2, 1, 2, 1, 2.
    for (int i = 0; i < std::max(NumeroDeCopias, 1); ++i) stream += Fluxo();
    try {
        // The job is already closed here, so a failed send does not reopen it; Fluxo can still
        // build the stream again from job_.
        devices::EnviaParaPorta(PortaComunicacao, stream);
    } catch (const devices::EPortaImpressora& e) {
        throw EPrintError(e.what());
    }
}

std::string TRDprint::CaminhoPorta(const std::string& porta) { return devices::CaminhoPortaImpressora(porta); }

void TRDprint::Novapagina() {
    std::shared_ptr<TRDprintJob> job = OpenJob();
    if (!job) throw EPrintError("Nenhum trabalho de impressão aberto");
    job_ = job;
    // The row count comes from the job, not from this component, which may not be the one that
    // opened it.
    job->Paginas.emplace_back(static_cast<size_t>(std::max(job->Linhas, 0)));
    job->Chamadas.push_back({"Novapagina", static_cast<int>(job->Paginas.size()), 0, 0, 0, Name, {}, {}});
    // Called once the page exists and is logged, so a handler that prints a heading writes on the
    // new page.
    if (OnNewPage) OnNewPage(*this, static_cast<int>(job->Paginas.size()));
}

void TRDprint::Imp(int linha, int coluna, std::string_view texto, TCor) {
    // Logged before printing, because Put marks its outcome on the last log entry.
    Log("Imp", linha, coluna, texto, TFonte{});
    Put(linha, coluna, texto, TFonte{});
}

void TRDprint::ImpF(int linha, int coluna, std::string_view texto, TFonte fonte, TCor) {
    Log("ImpF", linha, coluna, texto, fonte);
    Put(linha, coluna, texto, fonte);
}

// Texts that Put later refuses, cuts or ignores as empty are logged too, with the outcome left
// blank until Resultado fills it in.
void TRDprint::Log(const char* operacao, int linha, int coluna, std::string_view texto, TFonte fonte) {
    std::shared_ptr<TRDprintJob> job = OpenJob();
    if (!job) throw EPrintError("Nenhum trabalho de impressão aberto");
    job->Chamadas.push_back({operacao, static_cast<int>(job->Paginas.size()), linha, coluna, fonte.Bits(), Name,
                             std::string(texto), {}});
}

// What became of the call being logged (Put follows its Log).
void TRDprint::Resultado(const char* resultado) {
    // Relies on Put having set job_ to the open job that Log wrote to.
    if (!job_->Chamadas.empty()) job_->Chamadas.back().Resultado = resultado;
}

void TRDprint::Report(int linha, int coluna, std::string texto, std::string motivo) {
    TRDprintErro e{static_cast<int>(job_->Paginas.size()), linha, coluna, std::move(texto), std::move(motivo)};
    job_->Erros.push_back(e);
    // The handler gets the local copy, not the element in Erros, which could move if the handler
    // caused another report.
    if (OnErro) OnErro(e);
}

// Writes one text into the cells of the current page, starting at a row and column counted from 1.
// A position off the page is refused, a text too long for the row is cut, and a row below the form
// length is reported but printed.
void TRDprint::Put(int linha, int coluna, std::string_view texto, TFonte fonte) {
    std::shared_ptr<TRDprintJob> job = OpenJob();
    if (!job) throw EPrintError("Nenhum trabalho de impressão aberto");
    job_ = job;
    if (texto.empty()) return;
    std::string text(texto);
    // With 80 columns, column 80 is still accepted and has room for one character, while column 81
    // is refused. The limit of 999 rows also bounds how far a page can grow.
    if (linha <= 0 || linha >= 1000 || coluna <= 0 || coluna >= 1000 || coluna > TamanhoQteColunas) {
        Report(linha, coluna, text, "posição fora da página");
        Resultado("recusado");
        return;
    }
    if (linha > job->Linhas) {
        // Kept: on continuous forms the text still lands below the form
        // length, as the layouts that reach past the page expect; reported so
        // the screen can tell.
        Report(linha, coluna, text, "linha além da última linha da página (impressa)");
    }
    std::u32string cps = rtl::ToUtf32(text);
    if (job->Acentuacao == TAcentuacao::SemAcento)
        for (char32_t& c : cps) c = Plain(c);
    // At column 78 of 80 there is room for 3 characters: "ABCDE" prints "ABC", and "DE" is
    // reported at column 81.
    size_t room = static_cast<size_t>(TamanhoQteColunas - coluna + 1);
    if (cps.size() > room) {
        Report(linha, coluna + static_cast<int>(room), rtl::FromUtf32(cps.substr(room)),
               "texto além da última coluna");
        Resultado("cortado");
        cps.resize(room);
    }
    // Taken after the reports, since an OnErro handler that adds a page can move the pages in
    // memory.
    auto& page = job->Paginas.back();
    // Row 70 on a 66-line form makes the page 70 rows long, and Documento then draws a taller
    // page.
    if (page.size() < static_cast<size_t>(linha)) page.resize(static_cast<size_t>(linha));
    std::vector<TRDprintCell>& row = page[static_cast<size_t>(linha - 1)];
    size_t end = static_cast<size_t>(coluna - 1) + cps.size();
    // Cells between the old end of the row and the new text get Ch 0, so they count as unprinted,
    // not as blanks.
    if (row.size() < end) row.resize(end);
    for (size_t i = 0; i < cps.size(); ++i) {
        TRDprintCell& cell = row[static_cast<size_t>(coluna - 1) + i];
        // a blank never erases what an earlier text put in the cell
        if (cps[i] == U' ' && cell.Ch != 0) continue;
        cell.Ch = cps[i];
        cell.Font = fonte.Bits();
    }
}

// The outputs go through here and raise EPrintError if the component took part in no job; Chamadas
// and Erros return an empty list instead.
const TRDprintJob& TRDprint::Job() const {
    if (!job_) throw EPrintError("Nenhum trabalho de impressão foi aberto");
    return *job_;
}

// The last test matters when another Abrir replaced the job: the old one is still marked open but
// is no longer the one that texts go to.
bool TRDprint::Aberto() const { return job_ && job_->Aberto && OpenJob() == job_; }

std::shared_ptr<TRDprintJob> TRDprint::OpenJob() const {
    // An empty slot falls through to the process-wide job, so linked components can still print
    // into a job opened elsewhere.
    if (slot_ && *slot_) return *slot_;
    return CurrentJob();
}

void TRDprint::CompartilhaTrabalhoCom(TRDprint& outro) {
    // The slot is a shared pointer to a job pointer, so a job that either component opens or
    // closes is seen by both. Further components linked to the same one join the same slot. It
    // starts empty and is filled by the next Abrir.
    if (!outro.slot_) outro.slot_ = std::make_shared<std::shared_ptr<TRDprintJob>>();
    slot_ = outro.slot_;
}
int TRDprint::PaginaAtual() const { return job_ ? static_cast<int>(job_->Paginas.size()) : 0; }
int TRDprint::QuantidadePaginas() const { return PaginaAtual(); }
const std::vector<TRDprintChamada>& TRDprint::Chamadas() const {
    // A static empty list gives the returned reference something lasting to point to when there is
    // no job.
    static const std::vector<TRDprintChamada> none;
    return job_ ? job_->Chamadas : none;
}
const std::vector<TRDprintErro>& TRDprint::Erros() const {
    static const std::vector<TRDprintErro> none;
    return job_ ? job_->Erros : none;
}

std::vector<std::string> TRDprint::TextoPaginas() const {
    const TRDprintJob& job = Job();
    std::vector<std::string> pages;
    for (const auto& page : job.Paginas) {
        std::string text;
        for (const auto& row : page) {
            std::u32string line;
            // Unprinted cells become spaces to keep later text in its column; the spaces at the
            // end of the line are then dropped. An empty row still yields its newline.
            for (const TRDprintCell& c : row) line.push_back(c.Ch ? c.Ch : U' ');
            while (!line.empty() && line.back() == U' ') line.pop_back();
            text += rtl::FromUtf32(line);
            text += '\n';
        }
        pages.push_back(std::move(text));
    }
    return pages;
}

namespace {

// The control codes of a printer language around the shared walk of the
// page cells.
struct TPrinterCodes {
    virtual ~TPrinterCodes() = default;
    // Both start hooks do nothing by default: ESC/P sets itself up again on each page, PCL once
    // for the whole job.
    virtual void JobStart(std::string&, const TRDprintJob&) const {}
    virtual void PageStart(std::string&, const TRDprintJob&) const {}
    // The column counts from 0 and is measured in the job's default pitch, so a run in another
    // pitch still starts on the common grid.
    virtual void Position(std::string& out, size_t column, double defaultCpi) const = 0;
    virtual void FontOn(std::string& out, TFonte f, TTamanhoFonte pitch) const = 0;
    virtual void FontOff(std::string& out, TFonte f) const = 0;
};

struct TEscPCodes : TPrinterCodes {
    void PageStart(std::string& out, const TRDprintJob& job) const override {
        // The literals are split because C++ would read a following hex digit, such as C or 2, as
        // part of the \x1B escape.
        out += "\x1B@";                                    // reset
        out += job.Lpp == Oito ? "\x1B" "0" : "\x1B" "2";  // 1/8 or 1/6 inch lines
        out += "\x1B" "C";
        // Sent after the line spacing, because ESC C measures its lines in the spacing then in
        // force. The lower bound keeps out 0, which would select a length in inches.
        out += static_cast<char>(std::min(std::max(job.Linhas, 1), 127));  // page length in lines
    }
    void Position(std::string& out, size_t column, double defaultCpi) const override {
        // Column 50 at 10 cpi is 300 units, sent low byte first as 44 and 1.
        int pos = static_cast<int>(column * 60.0 / defaultCpi + 0.5);  // ESC $ counts 1/60 inch
        out += "\x1B$";
        out += static_cast<char>(pos % 256);
        out += static_cast<char>(pos / 256);
    }
    void FontOn(std::string& out, TFonte f, TTamanhoFonte pitch) const override {
        AppendPitch(out, pitch);
        if (f.Has(negrito)) out += "\x1B" "E";
        if (f.Has(italico)) out += "\x1B" "4";
        if (f.Has(sublinhado)) out += "\x1B-\x01";
        if (f.Has(expandido)) out += "\x1BW\x01";
    }
    void FontOff(std::string& out, TFonte f) const override {
        // The length is given explicitly because the zero byte would otherwise end the string. The
        // pitch needs no undoing, as the next FontOn sets it again.
        if (f.Has(expandido)) out += std::string("\x1BW\x00", 3);
        if (f.Has(sublinhado)) out += std::string("\x1B-\x00", 3);
        if (f.Has(italico)) out += "\x1B" "5";
        if (f.Has(negrito)) out += "\x1B" "F";
    }
};

// PCL for the laser printers the "HP" model names.
struct TPclCodes : TPrinterCodes {
    void JobStart(std::string& out, const TRDprintJob& job) const override {
        out += "\x1B" "E";                                   // reset
        out += "\x1B(12U";                                   // PC-850 symbol set
        out += "\x1B&l0E";                                   // no top margin
        out += job.Lpp == Oito ? "\x1B&l8D" : "\x1B&l6D";   // lines per inch
    }
    void Position(std::string& out, size_t column, double defaultCpi) const override {
        // A decipoint is 1/720 inch: column 10 at 10 cpi gives 720, one inch from the left.
        out += "\x1B&a" + std::to_string(static_cast<int>(column * 720.0 / defaultCpi + 0.5)) + "H";  // decipoints
    }
    void FontOn(std::string& out, TFonte f, TTamanhoFonte pitch) const override {
        // Double width is sent as half the pitch, so 10 cpi becomes 5.00. FontOff has no width to
        // undo, since each FontOn sends a pitch.
        double cpi = Cpi(pitch) / (f.Has(expandido) ? 2 : 1);
        char buf[32];
        std::snprintf(buf, sizeof buf, "\x1B(s%.2fH", cpi);
        out += buf;
        if (f.Has(negrito)) out += "\x1B(s3B";
        if (f.Has(italico)) out += "\x1B(s1S";
        if (f.Has(sublinhado)) out += "\x1B&d0D";
    }
    void FontOff(std::string& out, TFonte f) const override {
        if (f.Has(sublinhado)) out += "\x1B&d@";
        if (f.Has(italico)) out += "\x1B(s0S";
        if (f.Has(negrito)) out += "\x1B(s0B";
    }
};

// Walks the cells once for both printer languages. Neighbouring printed cells of the same font
// form a run, which is positioned, switched on, written and switched off; unprinted cells are
// skipped by positioning the next run.
std::string Stream(const TRDprintJob& job, const TPrinterCodes& codes) {
    std::string out;
    const double defaultCpi = Cpi(job.Padrao);
    codes.JobStart(out, job);
    for (const auto& page : job.Paginas) {
        codes.PageStart(out, job);
        for (const auto& row : page) {
            size_t i = 0;
            while (i < row.size()) {
                if (row[i].Ch == 0) {
                    ++i;
                    continue;
                }
                // Printed blanks belong to the run, so underlining continues between words.
                size_t j = i;
                while (j < row.size() && row[j].Ch != 0 && row[j].Font == row[i].Font) ++j;
                TFonte f = TFonte::FromBits(row[i].Font);
                codes.Position(out, i, defaultCpi);
                codes.FontOn(out, f, Pitch(f, job.Padrao));
                for (size_t k = i; k < j; ++k) {
                    char32_t c = row[k].Ch;
                    if (c < 0x80) {
                        out += static_cast<char>(c);
                    } else if (auto it = Cp850().find(c); it != Cp850().end()) {
                        out += static_cast<char>(it->second);
                    } else {
                        // Each cell yields exactly one byte: ë falls back to e, and a character
                        // with no plain form, such as €, becomes a question mark.
                        char32_t p = Plain(c);
                        out += p < 0x80 ? static_cast<char>(p) : '?';
                    }
                }
                codes.FontOff(out, f);
                i = j;
            }
            // Sent for empty rows too, which keeps the rows below at their height.
            out += "\r\n";
        }
        out += '\f';
    }
    return out;
}

}  // namespace

std::string TRDprint::EscP() const { return Stream(Job(), TEscPCodes{}); }

std::string TRDprint::Pcl() const { return Stream(Job(), TPclCodes{}); }

// The model is read now, not at Abrir, so changing Impressora changes the stream of a job already
// printed.
std::string TRDprint::Fluxo() const { return Impressora == TModeloImpressora::HP ? Pcl() : EscP(); }

TDocument TRDprint::Documento() const {
    const TRDprintJob& job = Job();
    const double cpi = Cpi(job.Padrao);
    const double lpi = job.Lpp == Oito ? 8 : 6;
    // At 10 cpi and 6 lines per inch a cell is 2.54 by 4.23 mm, so 80 by 66 cells make a page of
    // 203.2 by 279.4 mm.
    const double colMm = 25.4 / cpi, rowMm = 25.4 / lpi;
    TDocument doc;
    for (const auto& page : job.Paginas) {
        TPage p;
        p.Width = job.Colunas * colMm;
        p.Height = static_cast<double>(std::max<size_t>(job.Linhas, page.size())) * rowMm;
        for (size_t r = 0; r < page.size(); ++r) {
            const auto& row = page[r];
            size_t i = 0;
            while (i < row.size()) {
                // Unlike Stream, this also skips blanks before a run, so a row of spaces adds no
                // text; blanks inside a run are kept.
                if (row[i].Ch == 0 || row[i].Ch == U' ') {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < row.size() && row[j].Ch != 0 && row[j].Font == row[i].Font) ++j;
                TFonte f = TFonte::FromBits(row[i].Font);
                TTextOp op;
                // Placed by the cell's column in the default pitch, as the printer streams do,
                // whatever pitch the run itself uses.
                op.Left = i * colMm;
                op.Top = r * rowMm;
                // Liberation Mono advances 0.6 em: the size that gives the pitch
                op.Font.Name = "Liberation Mono";
                // 10 cpi gives 72 / (10 * 0.6) = 12 points, and 20 cpi gives 6.
                op.Font.Size = 72.0 / (Cpi(Pitch(f, job.Padrao)) * 0.6);
                op.Font.Bold = f.Has(negrito);
                op.Font.Italic = f.Has(italico);
                op.Font.Underline = f.Has(sublinhado);
                op.Font.Stretch = f.Has(expandido) ? 2.0 : 1.0;
                op.Font.Color = FromCor(job.CorLetra);
                std::u32string text;
                for (size_t k = i; k < j; ++k) text.push_back(row[k].Ch);
                op.Text = rtl::FromUtf32(text);
                p.Ops.emplace_back(std::move(op));
                i = j;
            }
        }
        doc.Pages.push_back(std::move(p));
    }
    return doc;
}

// The pages are laid out anew from the cells at each call, so a job still open can be saved as it
// stands.
void TRDprint::GravarPdf(const std::string& path) const { SavePdf(Documento(), path); }

}  // namespace print
