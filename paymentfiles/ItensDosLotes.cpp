#include "paymentfiles/ItensDosLotes.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace {

constexpr size_t kBloco = 1 << 18;

[[noreturn]] void FalhaTemporario(const char* passo) {
    throw rtl::Exception(std::string("Não foi possível ") + passo +
                         " o arquivo temporário dos itens do pagamento: " + std::strerror(errno));
}

// Readable and writable by this process alone, and never under a name
// another program could open or replace.
int TemporarioSemNome() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string pasta = tmpdir && *tmpdir ? tmpdir : "/tmp";
    int fd = ::open(pasta.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string modelo = pasta + "/korva_itens_XXXXXX";
    fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) FalhaTemporario("criar");
    ::unlink(modelo.c_str());
    return fd;
}

template <typename T>
void Poe(std::string& s, T valor) {
    s.append(reinterpret_cast<const char*>(&valor), sizeof valor);
}

void PoeTexto(std::string& s, const void* dados, size_t tamanho) {
    Poe(s, static_cast<uint32_t>(tamanho));
    s.append(static_cast<const char*>(dados), tamanho);
}

// Reads what Poe wrote, in the same order.
class Leitor {
public:
    explicit Leitor(std::string_view dados) : dados_(dados) {}
    template <typename T>
    T Tira() {
        T valor;
        std::memcpy(&valor, Pedaco(sizeof valor).data(), sizeof valor);
        return valor;
    }
    std::string_view TiraTexto() { return Pedaco(Tira<uint32_t>()); }

private:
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
        return rtl::Variant::FromBlob(rtl::Blob(b.begin(), b.end()));
    }
    }
    throw rtl::Exception("O arquivo temporário dos itens do pagamento traz um valor desconhecido.");
}

void EscreveTudo(int fd, const std::string& dados) {
    size_t feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::write(fd, dados.data() + feito, dados.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) FalhaTemporario("gravar");
        feito += static_cast<size_t>(n);
    }
}

}  // namespace

ItensGuardados::ItensGuardados() : fd_(TemporarioSemNome()) {}

ItensGuardados::~ItensGuardados() { ::close(fd_); }

int64_t ItensGuardados::Guarda(const LinhaDados& item) {
    // Rows of one query share one column table: it is kept once, by number.
    const auto& tabela = item.TabelaColunas();
    const auto [it, nova] = numeroTabela_.emplace(tabela.get(), static_cast<uint32_t>(tabelas_.size()));
    if (nova) tabelas_.push_back(tabela);

    const size_t inicio = escrita_.size();
    Poe(escrita_, uint32_t{0});  // the row's length, filled in below
    Poe(escrita_, it->second);
    const std::vector<rtl::Variant>& valores = item.Valores();
    Poe(escrita_, static_cast<uint32_t>(valores.size()));
    for (const rtl::Variant& v : valores) PoeValor(escrita_, v);
    const uint32_t tamanho = static_cast<uint32_t>(escrita_.size() - inicio);
    std::memcpy(escrita_.data() + inicio, &tamanho, sizeof tamanho);
    const int64_t guardado = fim_;
    fim_ += tamanho;
    if (escrita_.size() >= kBloco) Descarrega();
    return guardado;
}

void ItensGuardados::Descarrega() const {
    EscreveTudo(fd_, escrita_);
    escrita_.clear();
}

LinhaDados ItensGuardados::Le(int64_t guardado) const {
    if (!escrita_.empty()) Descarrega();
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
            if (n == 0) break;
            lido += static_cast<size_t>(n);
        }
        leitura_.resize(lido);
        inicioLeitura_ = guardado;
    };
    if (!janela(sizeof(uint32_t))) carrega(sizeof(uint32_t));
    uint32_t tamanho = 0;
    if (janela(sizeof tamanho))
        std::memcpy(&tamanho, leitura_.data() + (guardado - inicioLeitura_), sizeof tamanho);
    if (tamanho < sizeof tamanho) throw rtl::Exception("O arquivo temporário dos itens do pagamento está incompleto.");
    if (!janela(tamanho)) carrega(tamanho);
    if (!janela(tamanho)) throw rtl::Exception("O arquivo temporário dos itens do pagamento está incompleto.");

    Leitor l(std::string_view(leitura_).substr(static_cast<size_t>(guardado - inicioLeitura_) + sizeof tamanho,
                                               tamanho - sizeof tamanho));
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
        uint32_t tamanho = 0;
        std::memcpy(&tamanho, leitura_.data() + (guardado - inicioLeitura_), sizeof tamanho);
        visita(item);
        guardado += tamanho;
    }
}

ItensDosLotes::ItensDosLotes(AmbienteRemessa& ambiente, const std::vector<LinhaDados>& lotes) : itens_(lotes.size()) {
    if (lotes.empty()) return;
    guardados_ = std::make_unique<ItensGuardados>();
    std::vector<size_t> destinos;
    ambiente.ParaCadaItem([&](const LinhaDados& item) {
        destinos.clear();
        for (size_t i = 0; i < lotes.size(); ++i)
            if (ItemDoLote(lotes[i], item)) destinos.push_back(i);
        if (destinos.empty()) return;
        const int64_t guardado = guardados_->Guarda(item);
        for (size_t i : destinos) itens_[i].push_back(guardado);
    });
}

void ItensDosLotes::ParaCada(size_t lote, const AmbienteRemessa::VisitaItem& visita) const {
    for (int64_t guardado : itens_.at(lote)) visita(guardados_->Le(guardado));
}
