/*
 * Holds the layout of a Banco do Brasil slip as a static table, with page settings followed by the
 * items and their line, column, content and optional font, and gives it to the shared matrix slip
 * routine together with the titles and the printer component.
 */
#include "slips/U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil.h"

#include "slips/BoletoMatricial.h"

namespace {

using C = TConteudoBoleto;
// Joins both attributes in one font value; only the due date uses it.
const print::TFonte NegritoComp12{print::negrito, print::comp12};

}  // namespace

const TFormularioBoleto& FormularioBoletosNotaSaidaBancoDoBrasil() {
    // Both right-aligned kinds, the amount and the client and representative code, use column 81,
    // so they should be moved together.
    static const TFormularioBoleto formulario{TFormularioBoleto::TPagina{print::S12cpp, 82, 24, std::nullopt}, {
        {2, 67, C::Campo, "", {"DATA_VENCIMENTO"}, NegritoComp12},
        {5, 2, C::Campo, "", {"DATA_EMISSAO"}},
        {5, 14, C::Campo, "", {"NUMERO_TITULO"}},
        {5, 38, C::Texto, "DM"},
        {5, 47, C::Texto, "N"},
        {5, 51, C::Campo, "", {"DATA_EMISSAO"}},
        {6, 81, C::ValorDireita, "", {"VALOR"}},
        {8, 2, C::NumeroBoleto},
        {9, 2, C::Moeda, "Permanencia por dia: ", {"MORA_DIARIA"}},
        {10, 2, C::Texto, "Apos o vencimento pagar somente no Banco do Brasil."},
        {11, 2, C::Campo, "CNPJ cedente : ", {"CNPJ"}},
        {12, 2, C::Texto, "PROTESTAR 05 DIAS APÓS O VENCIMENTO"},
        {15, 6, C::Campo, "", {"NOME_CGC_CLIENTE"}},
        {16, 6, C::Campo, "", {"ENDERECO", "BAIRRO"}},
        {17, 6, C::Campo, "", {"CEP", "CIDADE"}},
        {17, 81, C::TextoDireita, "", {"CODIGO_CLIENTE_REPRESENTANTE"}},
    }};
    return formulario;
}

void ImprimeBoletosNotaSaidaBancoDoBrasil(db::TDataSet& Titulos, print::TRDprint& RDprint) {
    ImprimeBoletosMatriciais(Titulos, RDprint, FormularioBoletosNotaSaidaBancoDoBrasil());
}
