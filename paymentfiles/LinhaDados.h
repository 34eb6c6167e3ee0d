#pragma once
// The values of one dataset row by column name: what a generator reads of the
// batch, the account parameters, a lote or an item. The host screens copy
// their current rows into it, so record composition needs no open dataset.
// Rows read from one dataset share one table of column names.
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

class LinhaDados;

// A column named once where it is read: its position in a table of columns
// is looked up the first time and kept, so that a walk over many rows reads
// it by position. The name is in upper case, as the tables keep it.
class Coluna {
public:
    constexpr explicit Coluna(std::string_view nome) : nome_(nome) {}
    Coluna(const Coluna&) = delete;
    Coluna& operator=(const Coluna&) = delete;
    std::string_view Nome() const { return nome_; }

private:
    friend class LinhaDados;
    std::string_view nome_;
    // The serial of the table last looked in and the position + 1 there (0 for
    // none), in one word, so that walks on other threads never see half of it.
    mutable std::atomic<uint64_t> visto_{0};
};

class LinhaDados {
public:
    // Looks a name up without copying it into a key.
    struct HashNome {
        using is_transparent = void;
        size_t operator()(std::string_view nome) const { return std::hash<std::string_view>{}(nome); }
    };
    // Column names (upper case) and their positions, shared by the rows of a dataset.
    struct Colunas : std::unordered_map<std::string, size_t, HashNome, std::equal_to<>> {
        Colunas();
        // A copy is another table, with a serial of its own.
        Colunas(const Colunas& outra);
        Colunas& operator=(const Colunas&) = delete;
        // Never the same for two tables of the process (a Coluna keeps it).
        const uint64_t Serie;
        // The rows hold only the columns a query was asked for: reading
        // another raises instead of reading null.
        bool SomenteEstas = false;
    };

    LinhaDados() = default;
    LinhaDados(std::initializer_list<std::pair<std::string, rtl::Variant>> valores);
    // A row over a shared column table; valores in the table's positions.
    LinhaDados(std::shared_ptr<const Colunas> colunas, std::vector<rtl::Variant> valores);

    void Define(std::string_view coluna, rtl::Variant valor);
    bool Tem(std::string_view coluna) const;
    // Null for a column the row does not carry (the item query leaves many
    // columns null on transfer rows).
    const rtl::Variant& Valor(std::string_view coluna) const;
    bool Nulo(std::string_view coluna) const;
    const rtl::Variant& Valor(const Coluna& coluna) const;
    bool Nulo(const Coluna& coluna) const { return Valor(coluna).IsNullOrEmpty(); }
    // The value as text; "" for null.
    std::string Texto(std::string_view coluna) const;
    std::string Texto(const Coluna& coluna) const { return Valor(coluna).AsString(); }
    // Null or nothing left after trimming blanks.
    bool Vazio(std::string_view coluna) const;
    bool Vazio(const Coluna& coluna) const;
    // The value as a number; 0 for null or blank text. Raises
    // rtl::EConvertError for text that is no number.
    double Numero(std::string_view coluna) const;
    double Numero(const Coluna& coluna) const;
    // A date column; 0 for null.
    rtl::TDateTime Data(std::string_view coluna) const;
    rtl::TDateTime Data(const Coluna& coluna) const;

    // The row's column table and its values in the table's positions, for a
    // copy kept outside memory; a row without columns has neither.
    const std::shared_ptr<const Colunas>& TabelaColunas() const { return colunas_; }
    const std::vector<rtl::Variant>& Valores() const;

private:
    // A column the row does not carry: null, or a fault where the row holds only the columns asked for.
    const rtl::Variant& Ausente(std::string_view coluna) const;

    // Copies of a row share its values until one of them is changed.
    std::shared_ptr<const Colunas> colunas_;
    std::shared_ptr<std::vector<rtl::Variant>> valores_;
};

// An item's number as the bank echoes it back in its return: a transfer's
// carries the "T" marker, so that the return never takes it for the payment
// item with the same digits.
std::string NumeroItemRetorno(const LinhaDados& item);
