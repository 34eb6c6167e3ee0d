/*
 * Holds the layout of a Bradesco slip as a static table of page settings and positioned items,
 * which the shared matrix slip routine applies to the titles on the given printer component.
 */
#include "slips/U_Imprime_Boletos_Nota_Saida_Bradesco.h"

#include "slips/BoletoMatricial.h"

namespace {

using C = TConteudoBoleto;
// One font value with both attributes, used for the due date alone.
const print::TFonte NegritoComp12{print::negrito, print::comp12};

}  // namespace

const TFormularioBoleto& FormularioBoletosNotaSaidaBradesco() {
    static const TFormularioBoleto formulario{TFormularioBoleto::TPagina{print::S12cpp, 82, 24, std::nullopt}, {
        {2, 1, C::Campo, "", {"CIDADE"}},
        {1, 68, C::Campo, "", {"DATA_VENCIMENTO"}, NegritoComp12},
        {5, 1, C::Campo, "", {"DATA_EMISSAO"}},
        {5, 13, C::Campo, "", {"NUMERO_TITULO"}},
        {5, 43, C::Campo, "", {"DATA_EMISSAO"}},
        {8, 1, C::Moeda, "", {"VALOR_DESCONTO"}},
        {8, 23, C::Campo, "", {"DATA_DESCONTO"}},
        {8, 35, C::Moeda, "", {"MORA_DIARIA"}},
        {6, 78, C::ValorDireita, "", {"VALOR"}},
        {10, 1, C::NumeroBoleto},
        {11, 1, C::Campo, "CNPJ cedente: ", {"CNPJ"}},
        {12, 1, C::Texto, "PROTESTAR 05 DIAS APÓS O VENCIMENTO"},
        {13, 1, C::TaxaAdicional},
        {14, 1, C::Campo, "", {"observacao_especie"}},
        {15, 5, C::Campo, "", {"RAZAO_SOCIAL", "CNPJ_CLIENTE"}},
        {16, 5, C::Campo, "", {"ENDERECO", "BAIRRO"}},
        {17, 5, C::Campo, "", {"CEP", "CIDADE", "UF"}},
        {17, 78, C::TextoDireita, "", {"CODIGO_CLIENTE", "CODIGO_REPRESENTANTE"}, std::nullopt, "/"},
    }};
    return formulario;
}

void ImprimeBoletosNotaSaidaBradesco(db::TDataSet& Titulos, print::TRDprint& RDprint) {
    ImprimeBoletosMatriciais(Titulos, RDprint, FormularioBoletosNotaSaidaBradesco());
}
