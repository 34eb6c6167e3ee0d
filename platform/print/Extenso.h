#pragma once
// Amounts in words in Brazilian Portuguese, as receipts, cheques and
// promissory notes print them: "cento e um reais e um centavo".
#include <string>

namespace print {

class TExtenso {
public:
    // The currency words; blank words spell plain numbers ("dois mil e vinte
    // e seis").
    std::string MoedaSingular = "real";
    std::string MoedaPlural = "reais";
    std::string CentavoSingular = "centavo";
    std::string CentavoPlural = "centavos";
    double Valor = 0;

    // The amount of Valor in words (rounded to cents).
    std::string Texto() const;
    std::string Texto(double valor) const;
};

}  // namespace print
