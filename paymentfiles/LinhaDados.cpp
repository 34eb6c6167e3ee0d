/*
 * Holds a row as a vector of values next to a table that maps column names to positions, and reads
 * it by name or through a Coluna. A Coluna keeps the position it found together with the table's
 * serial, so later rows over the same table skip the lookup. Define copies shared values before it
 * changes them and gives the row a new table when it adds a column, so rows that shared either
 * keep what they had. The typed readers go through Valor, and a column that is not there ends in
 * Ausente, which gives null or raises as the table says.
 */
#include "paymentfiles/LinhaDados.h"

#include "paymentfiles/CamposRemessa.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Column names are plain ASCII words.
std::string Chave(std::string_view coluna) { return remessa::MaiusculasAZ(coluna); }

const rtl::Variant& ValorNulo() {
    static const rtl::Variant nulo = rtl::Variant::Null();
    return nulo;
}

// Serials start at 1, so the 0 in a fresh Coluna matches no table and its first read does the
// lookup. Relaxed order is enough: the number only has to be unique.
uint64_t NovaSerie() {
    static std::atomic<uint64_t> ultima{0};
    return ultima.fetch_add(1, std::memory_order_relaxed) + 1;
}

// How a Coluna keeps what it saw: the table's serial above, the position + 1 below.
constexpr int kBitsPosicao = 24;
// Serial 5 with the column at position 2 is kept as 5 * 16777216 + 3 = 83886083; the shift by 24
// gives 5 back and the mask gives 3.
constexpr uint64_t kMascaraPosicao = (uint64_t{1} << kBitsPosicao) - 1;

// The same as the number read from a value.
double NumeroDe(const rtl::Variant& v) {
    if (v.IsNullOrEmpty()) return 0;
    if (v.IsString() && rtl::Trim(v.AsString()).empty()) return 0;
    return v.AsFloat();
}

rtl::TDateTime DataDe(const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0 : v.AsDateTime(); }

}  // namespace

LinhaDados::Colunas::Colunas() : Serie(NovaSerie()) {}

// The copy needs a new serial because Define adds a column to it: a Coluna that noted the column
// as missing under the old serial has to look again.
LinhaDados::Colunas::Colunas(const Colunas& outra)
    : std::unordered_map<std::string, size_t, HashNome, std::equal_to<>>(outra),
      Serie(NovaSerie()),
      SomenteEstas(outra.SomenteEstas) {}

LinhaDados::LinhaDados(std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [coluna, valor] : valores) Define(coluna, valor);
}

LinhaDados::LinhaDados(std::shared_ptr<const Colunas> colunas, std::vector<rtl::Variant> valores)
    : colunas_(std::move(colunas)), valores_(std::make_shared<std::vector<rtl::Variant>>(std::move(valores))) {
    // Makes the values as long as the table, so that a position found there is a valid index: a
    // short row gains default values at the end, a long one loses the surplus.
    valores_->resize(colunas_ ? colunas_->size() : 0);
}

void LinhaDados::Define(std::string_view coluna, rtl::Variant valor) {
    const std::string chave = Chave(coluna);
    // Another row may hold the same vector; it is duplicated before the write so that the change
    // stays in this row.
    if (!valores_) valores_ = std::make_shared<std::vector<rtl::Variant>>();
    else if (valores_.use_count() > 1) valores_ = std::make_shared<std::vector<rtl::Variant>>(*valores_);
    if (colunas_) {
        auto it = colunas_->find(chave);
        if (it != colunas_->end()) {
            (*valores_)[it->second] = std::move(valor);
            return;
        }
    }
    // A new column: this row gets a table of its own.
    auto proprias = colunas_ ? std::make_shared<Colunas>(*colunas_) : std::make_shared<Colunas>();
    // The next free position is the number of values, since table and values have the same length:
    // with 3 columns the new one gets position 3. The value must be appended in the same step to
    // keep them level.
    proprias->emplace(chave, valores_->size());
    valores_->push_back(std::move(valor));
    colunas_ = std::move(proprias);
}

bool LinhaDados::Tem(std::string_view coluna) const { return colunas_ && colunas_->count(Chave(coluna)) != 0; }

const rtl::Variant& LinhaDados::Valor(std::string_view coluna) const {
    if (!colunas_) return ValorNulo();
    // Generators name their columns in upper case already: no key to build.
    bool maiuscula = true;
    for (char c : coluna) maiuscula = maiuscula && !(c >= 'a' && c <= 'z');
    auto it = maiuscula ? colunas_->find(coluna) : colunas_->find(Chave(coluna));
    return it == colunas_->end() ? Ausente(coluna) : (*valores_)[it->second];
}

const rtl::Variant& LinhaDados::Valor(const Coluna& coluna) const {
    if (!colunas_) return ValorNulo();
    const uint64_t visto = coluna.visto_.load(std::memory_order_relaxed);
    uint64_t posicao = visto & kMascaraPosicao;
    // Another serial means the kept position belongs to a different table. Absence is kept too, as
    // 0, so a missing column is not looked up again on the next row.
    if ((visto >> kBitsPosicao) != colunas_->Serie) {
        const auto it = colunas_->find(coluna.nome_);
        posicao = it == colunas_->end() ? 0 : it->second + 1;
        // A position that does not fit in the 24 bits would run into the serial, so it serves this
        // read and is not kept.
        if (posicao <= kMascaraPosicao)
            coluna.visto_.store(colunas_->Serie << kBitsPosicao | posicao, std::memory_order_relaxed);
    }
    return posicao == 0 ? Ausente(coluna.nome_) : (*valores_)[posicao - 1];
}

const rtl::Variant& LinhaDados::Ausente(std::string_view coluna) const {
    if (colunas_ && colunas_->SomenteEstas)
        throw rtl::Exception("A coluna " + std::string(coluna) + " não foi pedida à consulta dos itens do pagamento.");
    return ValorNulo();
}

bool LinhaDados::Nulo(std::string_view coluna) const { return Valor(coluna).IsNullOrEmpty(); }

std::string LinhaDados::Texto(std::string_view coluna) const { return Valor(coluna).AsString(); }

bool LinhaDados::Vazio(std::string_view coluna) const { return rtl::Trim(Texto(coluna)).empty(); }

bool LinhaDados::Vazio(const Coluna& coluna) const { return rtl::Trim(Texto(coluna)).empty(); }

double LinhaDados::Numero(std::string_view coluna) const { return NumeroDe(Valor(coluna)); }

double LinhaDados::Numero(const Coluna& coluna) const { return NumeroDe(Valor(coluna)); }

rtl::TDateTime LinhaDados::Data(std::string_view coluna) const { return DataDe(Valor(coluna)); }

rtl::TDateTime LinhaDados::Data(const Coluna& coluna) const { return DataDe(Valor(coluna)); }

const std::vector<rtl::Variant>& LinhaDados::Valores() const {
    static const std::vector<rtl::Variant> nenhum;
    return valores_ ? *valores_ : nenhum;
}

// Number "123" comes out as "T123" when TIPO is "T" and as "123" otherwise.
std::string NumeroItemRetorno(const LinhaDados& item) {
    const std::string numero = rtl::Trim(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"));
    return rtl::Trim(item.Texto("TIPO")) == "T" ? "T" + numero : numero;
}
