#pragma once
// The mapping of the slip web API: the lists that name, for each property of
// the service's JSON, the dataset column it comes from (made when the
// library loads, freed when it unloads, only read in between), and the
// builders of the title array and of the print request.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "slips/UDeDadosParaJSON.h"

// A mapping list: items in order, each a key (the dataset column, or the
// service's property for the lists no request reads) owning its entry.
class TListaMapeamento {
public:
    void Add(std::string Chave, std::unique_ptr<TDeDadosParaJSON> Entrada);
    size_t Count() const { return itens_.size(); }
    const std::string& Strings(size_t i) const { return itens_.at(i).first; }
    const TDeDadosParaJSON& Objects(size_t i) const { return *itens_.at(i).second; }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TDeDadosParaJSON>>> itens_;
};

// 1: the title object of a registration (58 entries); 2: the print request;
// 3 to 5: transferor, account and agreement (keys only; no request reads them).
const TListaMapeamento& ListaMapeamentoBoleto();
const TListaMapeamento& ListaMapeamentoImpressao();
const TListaMapeamento& ListaMapeamentoCedente();
const TListaMapeamento& ListaMapeamentoConta();
const TListaMapeamento& ListaMapeamentoConvenio();

// The JSON text of an array with one title object per row of Titulos (from
// its first row), with the row's slip messages; "" without Titulos.
// Observacao is closed and opened again on each row (it takes its
// parameters from the current row of Titulos).
std::string MontaJsonBoletos(db::TDataSet* Titulos, const TListaMapeamento& Lista, db::TDataSet* Observacao);
// The print request: the properties of Lista on the current row of Titulos
// (none without Titulos) and "Boletos", the ids as an array of strings.
std::string MontaJsonImpressao(db::TDataSet* Titulos, const TListaMapeamento& Lista,
                               const std::vector<std::string>& Ids);

// The eight slip messages of the current row of Titulos: the observation
// with its placeholders filled, cut into its sentences ("." ended, at most
// 70 characters, diacritics removed).
std::array<std::string, 8> MensagensBoleto(db::TDataSet& Titulos, db::TDataSet* Observacao);
