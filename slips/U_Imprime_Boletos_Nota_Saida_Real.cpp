/*
 * Holds the layout of a Real slip as a static table of page settings and positioned items, and
 * gives it to the shared matrix slip routine with the titles and the printer component.
 */
#include "slips/U_Imprime_Boletos_Nota_Saida_Real.h"

#include "slips/BoletoMatricial.h"

namespace {

using C = TConteudoBoleto;
// Bold and compressed print in one value, taken by the due date alone.
const print::TFonte NegritoComp12{print::negrito, print::comp12};

}  // namespace

const TFormularioBoleto& FormularioBoletosNotaSaidaReal() {
    static const TFormularioBoleto formulario{TFormularioBoleto::TPagina{print::S12cpp, 82, 24, std::nullopt}, {
        {2, 1, C::Campo, "", {"CIDADE"}},
        {2, 68, C::Campo, "", {"DATA_VENCIMENTO"}, NegritoComp12},
        {6, 1, C::Campo, "", {"DATA_EMISSAO"}},
        {6, 13, C::Campo, "", {"NUMERO_TITULO"}},
        {6, 47, C::Campo, "", {"DATA_EMISSAO"}},
        {7, 78, C::ValorDireita, "", {"VALOR"}},
        {9, 1, C::Texto, "APOS O VENCIMENTO COBRAR COMISSAO DE PERMANENCIA DE 5%"},
        {10, 1, C::Texto, "AO MES"},
        {12, 1, C::BlocoNota, "", {}, print::TFonte(print::comp20)},
        {15, 5, C::Campo, "", {"RAZAO_SOCIAL", "CNPJ_CLIENTE"}, print::TFonte(print::comp20)},
        {16, 5, C::Campo, "", {"ENDERECO", "BAIRRO"}, print::TFonte(print::comp20)},
        {17, 5, C::Campo, "", {"CEP", "CIDADE", "UF"}, print::TFonte(print::comp20)},
    }};
    return formulario;
}

void ImprimeBoletosNotaSaidaReal(db::TDataSet& Titulos, print::TRDprint& RDprint) {
    ImprimeBoletosMatriciais(Titulos, RDprint, FormularioBoletosNotaSaidaReal());
}
