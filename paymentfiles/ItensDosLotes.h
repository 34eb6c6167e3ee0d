#pragma once
// Items kept outside memory while a run needs them again: a batch of any size
// holds one item in memory at a time.
#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"

// Rows written to a temporary file of their own (without a name, readable
// by this process alone, gone with the object) and read back with the type of
// every value as it was.
class ItensGuardados {
public:
    ItensGuardados();
    ~ItensGuardados();
    ItensGuardados(const ItensGuardados&) = delete;
    ItensGuardados& operator=(const ItensGuardados&) = delete;

    // Keeps a row; the number names it for Le.
    int64_t Guarda(const LinhaDados& item);
    LinhaDados Le(int64_t guardado) const;
    // Every row kept, in the order they were kept.
    void ParaCada(const AmbienteRemessa::VisitaItem& visita) const;
    // The same with each row's number, the row holding only the columns
    // named (the others read as null): much less to build per row.
    void ParaCadaColunas(const std::vector<std::string>& colunas,
                         const std::function<void(const LinhaDados& item, int64_t guardado)>& visita) const;

private:
    void Descarrega() const;
    // The window holds the row that starts there; its bytes and length.
    std::string_view Bytes(int64_t guardado) const;

    int fd_ = -1;
    int64_t fim_ = 0;
    mutable std::string escrita_;                                       // what waits to be written
    std::vector<std::shared_ptr<const LinhaDados::Colunas>> tabelas_;   // the rows' column tables
    std::unordered_map<const LinhaDados::Colunas*, uint32_t> numeroTabela_;
    // A window on the file: rows read in increasing order come from it.
    mutable std::string leitura_;
    mutable int64_t inicioLeitura_ = 0;
};

// The batch's items sorted into its lotes in one walk of the item query, for
// the layouts that write lote after lote; each lote gives its items back in
// the items' order, as often as asked.
class ItensDosLotes {
public:
    // Reads the batch's items once; an item goes to every lote ItemDoLote
    // gives it to. Without lotes nothing is read.
    ItensDosLotes(AmbienteRemessa& ambiente, const std::vector<LinhaDados>& lotes);

    // The number of items of the lote at that position of lotes.
    int64_t Quantidade(size_t lote) const { return static_cast<int64_t>(itens_.at(lote).size()); }
    // The items of the lote at that position of lotes, in the items' order.
    void ParaCada(size_t lote, const AmbienteRemessa::VisitaItem& visita) const;

private:
    // The run's kept items, or the copy this object made itself.
    std::shared_ptr<const ItensGuardados> guardados_;
    std::vector<std::vector<int64_t>> itens_;  // per lote
};
