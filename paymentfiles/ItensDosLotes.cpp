/*
 * Keeps a batch's items as byte rows in a temporary file and sorts them into lotes, so that a
 * lote's list holds file offsets rather than rows. Guarda appends a row to a write buffer and
 * returns its offset in the stream; Le and the two walks find the row again by that offset,
 * through a read buffer that Bytes fills. ItensDosLotes matches each item's key with those of the
 * lotes, taking the rows an earlier walk kept when there are some and otherwise storing the
 * matching ones itself. Its ParaCada then rebuilds one item at a time for the visitor.
 */
#include "paymentfiles/ItensDosLotes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace {

// In bytes (262144): the write buffer goes to the file once it reaches this size, and a load asks
// for at least as much, so neighbouring rows share one system call.
constexpr size_t kBloco = 1 << 18;

// The reason comes from errno, so call it straight after the failed call, before another one can
// change it.
[[noreturn]] void FalhaTemporario(const char* passo) {
    throw rtl::Exception(std::string("Não foi possível ") + passo +
                         " o arquivo temporário dos itens do pagamento: " + std::strerror(errno));
}

// Readable and writable by this process alone, and never under a name
// another program could open or replace.
int TemporarioSemNome() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string pasta = tmpdir && *tmpdir ? tmpdir : "/tmp";
    // O_TMPFILE creates a file with no directory entry, but not every file system supports it. The
    // fallback below creates a named file and unlinks it at once; either way the space is freed
    // when the descriptor closes.
    int fd = ::open(pasta.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string modelo = pasta + "/korva_itens_XXXXXX";
    fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) FalhaTemporario("criar");
    ::unlink(modelo.c_str());
    return fd;
}

// Copies the value's bytes as they lie in memory, with no conversion, so Tira must be called with
// the very type that was written here.
template <typename T>
void Poe(std::string& s, T valor) {
    s.append(reinterpret_cast<const char*>(&valor), sizeof valor);
}

// A four-byte length goes before the content: "ABC" takes 7 bytes, an empty text 4.
void PoeTexto(std::string& s, const void* dados, size_t tamanho) {
    Poe(s, static_cast<uint32_t>(tamanho));
    s.append(static_cast<const char*>(dados), tamanho);
}

// Reads what Poe wrote, in the same order.
class Leitor {
public:
    // Only a view is held: the bytes must stay in place while the reader is in use.
    explicit Leitor(std::string_view dados) : dados_(dados) {}
    template <typename T>
    T Tira() {
        T valor;
        // Values follow one another without padding, so one may start at an unaligned address;
        // memcpy can read it there.
        std::memcpy(&valor, Pedaco(sizeof valor).data(), sizeof valor);
        return valor;
    }
    std::string_view TiraTexto() { return Pedaco(Tira<uint32_t>()); }
    void Pula(size_t n) { Pedaco(n); }

private:
    // The length is checked before the view advances, so a cut row raises instead of being read
    // past its end.
    std::string_view Pedaco(size_t n) {
        if (n > dados_.size()) throw rtl::Exception("O arquivo temporário dos itens do pagamento está incompleto.");
        std::string_view p = dados_.substr(0, n);
        dados_.remove_prefix(n);
        return p;
    }
    std::string_view dados_;
};

// Each value keeps its type, so that the item read back formats as the one read from the query.
void PoeValor(std::string& s, const rtl::Variant& v) {
    // The type goes first as one byte, and TiraValor and PulaValor choose by it how much follows.
    // A new type or width must be changed in all three.
    Poe(s, static_cast<uint8_t>(v.Type()));
    switch (v.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        break;
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Byte:
    case rtl::VarType::Int64:
    case rtl::VarType::Boolean:
        // The small integer kinds are widened to eight bytes here and narrowed back by TiraValor,
        // which gives a fixed width to skip.
        Poe(s, v.AsInt64());
        break;
    case rtl::VarType::Currency:
        Poe(s, v.AsCurrency().Raw());
        break;
    case rtl::VarType::Single:
    case rtl::VarType::Double:
        Poe(s, v.AsFloat());
        break;
    case rtl::VarType::Date:
        Poe(s, v.AsDateTime());
        break;
    case rtl::VarType::String: {
        const std::string texto = v.AsString();
        PoeTexto(s, texto.data(), texto.size());
        break;
    }
    case rtl::VarType::Blob:
        PoeTexto(s, v.AsBlob().data(), v.AsBlob().size());
        break;
    }
}

rtl::Variant TiraValor(Leitor& l) {
    switch (static_cast<rtl::VarType>(l.Tira<uint8_t>())) {
    case rtl::VarType::Empty: return {};
    case rtl::VarType::Null: return rtl::Variant::Null();
    case rtl::VarType::SmallInt: return rtl::Variant::SmallInt(static_cast<int16_t>(l.Tira<int64_t>()));
    case rtl::VarType::Integer: return rtl::Variant(static_cast<int>(l.Tira<int64_t>()));
    case rtl::VarType::Byte: return rtl::Variant::Byte(static_cast<uint8_t>(l.Tira<int64_t>()));
    case rtl::VarType::Int64: return rtl::Variant(l.Tira<int64_t>());
    case rtl::VarType::Boolean: return rtl::Variant(l.Tira<int64_t>() != 0);
    case rtl::VarType::Currency: return rtl::Variant::FromCurrency(rtl::Currency::FromRaw(l.Tira<int64_t>()));
    case rtl::VarType::Single: return rtl::Variant::Single(static_cast<float>(l.Tira<double>()));
    case rtl::VarType::Double: return rtl::Variant(l.Tira<double>());
    case rtl::VarType::Date: return rtl::Variant::FromDate(l.Tira<rtl::TDateTime>());
    case rtl::VarType::String: return rtl::Variant(std::string(l.TiraTexto()));
    case rtl::VarType::Blob: {
        const std::string_view b = l.TiraTexto();
        // The blob takes its own copy, because the view points into the read buffer, which a later
        // load overwrites.
        return rtl::Variant::FromBlob(rtl::Blob(b.begin(), b.end()));
    }
    }
    throw rtl::Exception("O arquivo temporário dos itens do pagamento traz um valor desconhecido.");
}

// Passes a value by without building it.
void PulaValor(Leitor& l) {
    switch (static_cast<rtl::VarType>(l.Tira<uint8_t>())) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        return;
    case rtl::VarType::String:
    case rtl::VarType::Blob:
        l.TiraTexto();
        return;
    default:
        // Whatever is neither empty, null nor length-prefixed was written as eight bytes.
        l.Pula(8);
        return;
    }
}

void EscreveTudo(int fd, const std::string& dados) {
    size_t feito = 0;
    while (feito < dados.size()) {
        // write may take fewer bytes than asked, so the loop goes on from what was done; a call
        // interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) FalhaTemporario("gravar");
        feito += static_cast<size_t>(n);
    }
}

}  // namespace

ItensGuardados::ItensGuardados() : fd_(TemporarioSemNome()) {}

ItensGuardados::~ItensGuardados() { ::close(fd_); }

// A row is its length, its table number, its value count and the values. One with an Integer and a
// Null takes 4 + 4 + 4 + 9 + 1 = 22 bytes, so if it starts at 0 the next starts at 22.
int64_t ItensGuardados::Guarda(const LinhaDados& item) {
    // Rows of one query share one column table: it is kept once, by number.
    const auto& tabela = item.TabelaColunas();
    const auto [it, nova] = numeroTabela_.emplace(tabela.get(), static_cast<uint32_t>(tabelas_.size()));
    // Holding the table here also keeps its address from being reused by another one, which the
    // lookup by pointer depends on.
    if (nova) tabelas_.push_back(tabela);

    const size_t inicio = escrita_.size();
    Poe(escrita_, uint32_t{0});  // the row's length, filled in below
    Poe(escrita_, it->second);
    const std::vector<rtl::Variant>& valores = item.Valores();
    Poe(escrita_, static_cast<uint32_t>(valores.size()));
    for (const rtl::Variant& v : valores) PoeValor(escrita_, v);
    const uint32_t tamanho = static_cast<uint32_t>(escrita_.size() - inicio);
    // The length counts its own four bytes. It is written through the offset because the appends
    // may have moved the buffer.
    std::memcpy(escrita_.data() + inicio, &tamanho, sizeof tamanho);
    const int64_t guardado = fim_;
    // The end includes bytes still in the write buffer, so an offset is final before its row
    // reaches the file.
    fim_ += tamanho;
    if (escrita_.size() >= kBloco) Descarrega();
    return guardado;
}

// Appends at the descriptor's own position. Bytes reads with pread, which leaves that position
// alone, so reads and writes can alternate.
void ItensGuardados::Descarrega() const {
    EscreveTudo(fd_, escrita_);
    escrita_.clear();
}

// The view returned points into the read buffer and lasts until a later call loads another window.
// Pending rows are written out first, since pread sees only what is in the file.
std::string_view ItensGuardados::Bytes(int64_t guardado) const {
    if (!escrita_.empty()) Descarrega();
    // Whether that many bytes from the offset are loaded: with 500 bytes loaded from 1000 on, a
    // row at 1400 fits with 100 bytes but not with 101.
    const auto janela = [&](size_t tamanho) {
        return guardado >= inicioLeitura_ &&
               guardado + static_cast<int64_t>(tamanho) <= inicioLeitura_ + static_cast<int64_t>(leitura_.size());
    };
    const auto carrega = [&](size_t tamanho) {
        leitura_.resize(std::max(kBloco, tamanho));
        size_t lido = 0;
        while (lido < leitura_.size()) {
            const ssize_t n = ::pread(fd_, leitura_.data() + lido, leitura_.size() - lido,
                                      static_cast<off_t>(guardado + static_cast<int64_t>(lido)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) FalhaTemporario("ler");
            // End of file is normal here, as a whole block is asked for even near the last row;
            // the buffer then shrinks to what was read.
            if (n == 0) break;
            lido += static_cast<size_t>(n);
        }
        leitura_.resize(lido);
        inicioLeitura_ = guardado;
    };
    // The length is read first and the row after it, for a row at the window's edge may have only
    // its beginning loaded. The second load starts at the row itself and is large enough for it.
    uint32_t tamanho = 0;
    if (!janela(sizeof tamanho)) carrega(sizeof tamanho);
    if (janela(sizeof tamanho)) std::memcpy(&tamanho, leitura_.data() + (guardado - inicioLeitura_), sizeof tamanho);
    // Also catches a length that could not be read, which is still 0.
    if (tamanho < sizeof tamanho) throw rtl::Exception("O arquivo temporário dos itens do pagamento está incompleto.");
    if (!janela(tamanho)) carrega(tamanho);
    if (!janela(tamanho)) throw rtl::Exception("O arquivo temporário dos itens do pagamento está incompleto.");
    return std::string_view(leitura_).substr(static_cast<size_t>(guardado - inicioLeitura_), tamanho);
}

LinhaDados ItensGuardados::Le(int64_t guardado) const {
    Leitor l(Bytes(guardado).substr(sizeof(uint32_t)));
    const uint32_t numeroTabela = l.Tira<uint32_t>();
    const uint32_t quantos = l.Tira<uint32_t>();
    std::vector<rtl::Variant> valores;
    valores.reserve(quantos);
    for (uint32_t i = 0; i < quantos; ++i) valores.push_back(TiraValor(l));
    if (numeroTabela >= tabelas_.size())
        throw rtl::Exception("O arquivo temporário dos itens do pagamento traz uma tabela desconhecida.");
    return LinhaDados(tabelas_[numeroTabela], std::move(valores));
}

void ItensGuardados::ParaCada(const AmbienteRemessa::VisitaItem& visita) const {
    for (int64_t guardado = 0; guardado < fim_;) {
        const LinhaDados item = Le(guardado);
        // The offset moves on before the visit, and each pass looks its row up again, so a visitor
        // may read other items meanwhile.
        guardado += static_cast<int64_t>(Bytes(guardado).size());
        visita(item);
    }
}

// Gives the visitor rows holding just the named columns, with each row's offset for a later Le. A
// named column that the stored row lacks comes as null.
void ItensGuardados::ParaCadaColunas(const std::vector<std::string>& colunas,
                                     const std::function<void(const LinhaDados&, int64_t)>& visita) const {
    // Per column table: the slot of each of its positions among the columns named (-1 for none).
    struct Parcial {
        std::vector<int> vaga;
        std::shared_ptr<const LinhaDados::Colunas> tabela;
        uint32_t ate = 0;  // past the last position named: the rest of the row is not parsed
    };
    // Sized once, so no new column table may be stored during the walk; each entry is filled at
    // the first row that uses its table.
    std::vector<std::optional<Parcial>> parciais(tabelas_.size());
    for (int64_t guardado = 0; guardado < fim_;) {
        const std::string_view bytes = Bytes(guardado);
        Leitor l(bytes.substr(sizeof(uint32_t)));
        const uint32_t numeroTabela = l.Tira<uint32_t>();
        const uint32_t quantos = l.Tira<uint32_t>();
        if (numeroTabela >= tabelas_.size())
            throw rtl::Exception("O arquivo temporário dos itens do pagamento traz uma tabela desconhecida.");
        std::optional<Parcial>& parcial = parciais[numeroTabela];
        if (!parcial) {
            parcial.emplace();
            const auto& tabela = tabelas_[numeroTabela];
            parcial->vaga.assign(tabela ? tabela->size() : 0, -1);
            auto propria = std::make_shared<LinhaDados::Colunas>();
            // For two names found at positions 7 and 3, vaga[7] becomes 0, vaga[3] becomes 1 and
            // ate becomes 8; the other positions stay -1 and are skipped.
            for (const std::string& coluna : colunas) {
                const int vaga = static_cast<int>(propria->size());
                propria->emplace(coluna, static_cast<size_t>(vaga));
                if (!tabela) continue;
                const auto it = tabela->find(coluna);
                if (it != tabela->end() && it->second < parcial->vaga.size()) {
                    parcial->vaga[it->second] = vaga;
                    parcial->ate = std::max(parcial->ate, static_cast<uint32_t>(it->second + 1));
                }
            }
            parcial->tabela = std::move(propria);
        }
        std::vector<rtl::Variant> valores(colunas.size(), rtl::Variant::Null());
        const uint32_t ate = std::min(quantos, parcial->ate);
        for (uint32_t i = 0; i < ate; ++i) {
            const int vaga = parcial->vaga[i];
            // An unwanted value must still be passed, since only its own bytes tell where the next
            // one starts.
            if (vaga < 0) PulaValor(l);
            else valores[static_cast<size_t>(vaga)] = TiraValor(l);
        }
        const int64_t este = guardado;
        guardado += static_cast<int64_t>(bytes.size());
        visita(LinhaDados(parcial->tabela, std::move(valores)), este);
    }
}

// Matches every item against the lotes once, here; afterwards only the offsets per lote are
// needed, in the order the items were read.
ItensDosLotes::ItensDosLotes(AmbienteRemessa& ambiente, const std::vector<LinhaDados>& lotes) : itens_(lotes.size()) {
    if (lotes.empty()) return;
    std::vector<std::optional<ChaveLote>> chaves;
    for (const LinhaDados& lote : lotes) chaves.push_back(ChaveDoLote(lote));
    std::vector<size_t> destinos;
    const auto distribui = [&](const LinhaDados& item, const std::function<int64_t()>& guarda) {
        destinos.clear();
        const std::optional<ChaveLote> chave = ChaveDoItemNoLote(item);
        // Without this return an item lacking a key would equal the lotes lacking one, as two
        // empty optionals compare equal.
        if (!chave) return;
        for (size_t i = 0; i < lotes.size(); ++i)
            if (chaves[i] == chave) destinos.push_back(i);
        if (destinos.empty()) return;
        // Called once and only for an item some lote takes: one matching lotes 0 and 2 is stored
        // once and its offset goes into both lists.
        const int64_t guardado = guarda();
        for (size_t i : destinos) itens_[i].push_back(guardado);
    };
    // The items the run kept: only the lote's columns are read, and no copy is made.
    if (auto lidos = ambiente.ItensJaLidos()) {
        // Shared ownership keeps the file open for as long as these offsets are in use.
        guardados_ = lidos;
        lidos->ParaCadaColunas(ColunasDeItemDoLote(), [&](const LinhaDados& item, int64_t guardado) {
            distribui(item, [&] { return guardado; });
        });
        return;
    }
    auto proprios = std::make_shared<ItensGuardados>();
    ambiente.ParaCadaItem([&](const LinhaDados& item) { distribui(item, [&] { return proprios->Guarda(item); }); });
    guardados_ = std::move(proprios);
}

void ItensDosLotes::ParaCada(size_t lote, const AmbienteRemessa::VisitaItem& visita) const {
    // A lote number out of range raises from at, before guardados_ is touched; that matters when
    // there were no lotes and it was left unset.
    for (int64_t guardado : itens_.at(lote)) visita(guardados_->Le(guardado));
}
