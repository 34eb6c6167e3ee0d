#pragma once
// The cash-register printer: text with escape codes sent in pieces, each
// piece leaving at once (cp1252). The port is the setting KORVA_PORTA_CAIXA
// ("LPT1" when not set); a port that cannot be opened or written raises
// "Erro na comunicação com a impressora!".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace settlement {

class TImpressoraCaixa {
public:
    TImpressoraCaixa();
    // Checks that the port opens for writing.
    void Abre();
    // Abre for a screen: a port that cannot be opened shows the error box and
    // stops the operation silently.
    void AbreOuAvisa();
    // Writes the piece and lets it go (the port is opened for each piece).
    void Escreve(std::string_view texto);
    // Nothing stays open between pieces; closing never fails.
    void Fecha() {}
    const std::string& Porta() const { return porta_; }

    // The reset before a cashier event: ESC "@" and ESC "y0", each on its own.
    void Reinicia();

private:
    std::string porta_;
};

inline constexpr const char* kErroImpressoraCaixa = "Erro na comunicação com a impressora!";

// The cash-register pause after the reset, before the next piece.
void EsperaImpressoraCaixa();

// ESC "P", 40 hyphens and a line feed.
std::string SeparadorCaixa();

// An amount as "$0.00" (the workstation's decimal separator), right-aligned
// in 14; wider amounts keep every digit.
std::string ValorCaixa(double Valor);

// The cashier line: ESC SI, company, transaction, number and "|", date,
// user (cut or filled to 10), client and "|", title, amount, kind, ESC "P".
// Numbers wider than their field keep every digit.
std::string LinhaCaixa(int Empresa, double Transacao, int64_t Sequencial, rtl::TDateTime Data,
                       const std::string& Usuario, double Cliente, double Titulo, double Valor, char Tipo);

// One cashier event in KORVA_FIN.CAIXA_FINANCEIRA, with the login user and
// the server's moment.
void InsereCaixaFinanceira(const rtl::Variant& Conta, double Valor, const std::string& Tipo,
                           const std::string& Linha, int64_t Sequencial);

}  // namespace settlement
