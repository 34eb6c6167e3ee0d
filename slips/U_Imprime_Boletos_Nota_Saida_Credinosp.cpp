/*
 * Holds the layout of a Credinosp slip as a static table and gives it to the shared matrix slip
 * routine with the titles and the printer component; most items name their own font.
 */
#include "slips/U_Imprime_Boletos_Nota_Saida_Credinosp.h"

#include "slips/BoletoMatricial.h"

namespace {

using C = TConteudoBoleto;
// Both attributes in a single font value, for the due date only.
const print::TFonte NegritoComp12{print::negrito, print::comp12};

}  // namespace

const TFormularioBoleto& FormularioBoletosNotaSaidaCredinosp() {
    static const TFormularioBoleto formulario{TFormularioBoleto::TPagina{print::S12cpp, 82, 32, print::Oito}, {
        {3, 62, C::Campo, "", {"DATA_VENCIMENTO"}, NegritoComp12},
        {7, 1, C::Campo, "", {"DATA_EMISSAO"}},
        {7, 13, C::Campo, "", {"NUMERO_TITULO"}},
        {7, 44, C::Campo, "", {"DATA_EMISSAO"}, print::TFonte(print::comp17)},
        {9, 70, C::ValorDireita, "", {"VALOR"}},
        {12, 1, C::Texto, "APOS O VENCIMENTO COBRAR COMISSAO DE PERMANENCIA", {}, print::TFonte(print::comp12)},
        {13, 1, C::Texto, "DE 5% AO MES", {}, print::TFonte(print::comp12)},
        {15, 1, C::BlocoNota, "", {}, print::TFonte(print::comp20)},
        {21, 3, C::Campo, "", {"RAZAO_SOCIAL", "CNPJ_CLIENTE"}, print::TFonte(print::comp20)},
        {22, 3, C::Campo, "", {"ENDERECO", "BAIRRO"}, print::TFonte(print::comp20)},
        {23, 3, C::Campo, "", {"CEP", "CIDADE", "UF"}, print::TFonte(print::comp20)},
    }};
    return formulario;
}

void ImprimeBoletosNotaSaidaCredinosp(db::TDataSet& Titulos, print::TRDprint& RDprint) {
    ImprimeBoletosMatriciais(Titulos, RDprint, FormularioBoletosNotaSaidaCredinosp());
}
