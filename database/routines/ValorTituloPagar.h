#pragma once
// The one open-value rule of a payable title: its value less the principal
// settled, in the title's currency. Each settlement's gross is converted at
// its own rate; the charges and discounts it carried stay apart. The server
// routines of KORVA_FIN.PKG_TITULO_PAGAR (VALOR_ABERTO, VALOR_LIQUIDADO,
// VALOR_PAGO, VALOR_ATUALIZADO) answer with it; a set-wise query that needs
// the open value of many titles feeds the same rows to SaldoTituloPagar.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {
class Connection;
class Statement;
}

namespace database {

// One settlement as stored, in the currency it was paid in.
struct BaixaTituloPagar {
    int64_t bruto = 0;    // gross (the principal it settles), cents
    int64_t liquido = 0;  // net (gross + additions - discounts), cents
    double fator = 1;     // units of the payment currency per unit of the title's currency
};

struct SaldoTituloPagar {
    int64_t principal = 0;  // gross settled, title's currency, cents
    int64_t liquido = 0;    // net settled, title's currency, cents
    int64_t aberto = 0;     // max(value - principal, 0), cents
    int64_t encargos = 0;   // max(net - principal, 0): the charges the parts already paid, cents
};

// An amount of the payment currency in the title's currency (half away from zero).
int64_t NaMoedaDoTitulo(int64_t centavos, double fator);

// valor: the title's VALOR in cents.
SaldoTituloPagar CalculaSaldoTituloPagar(int64_t valor, const std::vector<BaixaTituloPagar>& baixas);

// Database side: every settlement of the title dated on or before the day
// (all of them without one). Payments (KORVA_FIN.PAGAMENTO_TITULO) carry
// their currency and the factor from the title's currency; where the factor
// is missing, or left at 1 between two currencies, the rates of both
// currencies on the payment day give it. Invoice settlements
// (KORVA_FIN.PAGAMENTO_FATURA) are kept in the national currency.
std::vector<BaixaTituloPagar> LeBaixasTituloPagar(db::Connection& c, const rtl::Variant& titulo,
                                                  std::optional<rtl::TDateTime> ate);

// The settlements of every title up to the day (all of them without one), by
// title: what a statement over many titles reads in one pass.
std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> LeBaixasTitulosPagar(db::Connection& c,
                                                                                std::optional<rtl::TDateTime> ate);

// The open value of a title (cents): nothing once it is liquidated (its
// DATA_BAIXA set), otherwise what its balance leaves open.
int64_t AbertoTituloPagar(bool liquidado, const std::function<SaldoTituloPagar()>& saldo);

// The open values (cents) of many titles, one at a time as the titles'
// statement steps, from their settlements read by title beforehand: what a
// statement over 100k titles holds is their settlements, not their rows.
struct AbertoDoLote {
    int64_t titulo = 0;
    int64_t aberto = 0;
};
class AbertosEmOrdem {
public:
    AbertosEmOrdem(std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> baixas,
                   std::unique_ptr<db::Statement> titulos, bool nacional);
    ~AbertosEmOrdem();
    // The next title's open value; false past the last.
    bool Proximo(AbertoDoLote& a);

private:
    std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> baixas_;
    std::unique_ptr<db::Statement> titulos_;
    bool nacional_;
};

// The open value up to the day of each title of an electronic payment batch
// (its SEQUENCIAL_PAGAMENTO), in title order: two queries for the whole
// batch, holding only its titles' settlements.
std::unique_ptr<AbertosEmOrdem> AbertosDoLoteEletronico(db::Connection& c, const rtl::Variant& pagamento,
                                                        std::optional<rtl::TDateTime> ate);

// The open value up to the day of every title not liquidated, in title
// order: two queries for all of them, holding only their settlements. With
// `nacional`, each in the national currency at the day's rate of its own
// (NaMoedaNacional), as VALOR_ABERTO's third argument gives it.
std::unique_ptr<AbertosEmOrdem> AbertosTitulosPagar(db::Connection& c, std::optional<rtl::TDateTime> ate,
                                                    bool nacional, const rtl::Variant& diaDaTaxa);

// The rate that turns an amount of the title's currency into the national
// one on the day (:1, today when null), as an SQL column over the title T
// and the configuration K: 1 for a title in the national currency or none.
extern const char* const TaxaNacionalTituloPagar;
// An open value (cents) in the national currency at that rate.
int64_t NaMoedaNacional(int64_t centavos, double taxa);

// The title's balance up to the day; nothing when the title does not exist.
std::optional<SaldoTituloPagar> SaldoTituloPagarNaData(db::Connection& c, const rtl::Variant& titulo,
                                                       std::optional<rtl::TDateTime> ate);

// The title's paid value (TITULO_PAGAR.VALOR_PAGO) as its settlements give it:
// their net in the title's currency, cents. A payment adds to the stored
// value what it changed of this (the stored value may carry more than the
// rows, as older rows do).
int64_t LiquidoPagoTituloPagar(db::Connection& c, const rtl::Variant& titulo);
// Adds to the stored paid value what the settlements written or removed
// since `antes` (LiquidoPagoTituloPagar then) changed of it; never below 0.
void SomaValorPagoTituloPagar(db::Connection& c, const rtl::Variant& titulo, int64_t antes);

// The net of the title's settlements a payment transaction wrote (its
// effected payments), in the title's currency, cents.
int64_t LiquidoTransacaoTituloPagar(db::Connection& c, const rtl::Variant& titulo, const rtl::Variant& transacao);

// The claim on a title's money by the bank: the approved or sent electronic
// payment batch (its SEQUENCIAL_PAGAMENTO) holding an item of the title that
// waits for the bank's return. Nothing when no batch holds it; while one
// does, no other path may pay the title. Read inside the payer's write
// transaction.
std::optional<int64_t> LoteEletronicoDoTituloPagar(db::Connection& c, const rtl::Variant& titulo);
// Refuses (ORA-20001) the payment of a title such a batch holds, naming both.
void RecusaTituloPagarEmLoteEletronico(db::Connection& c, const rtl::Variant& titulo);

}  // namespace database
