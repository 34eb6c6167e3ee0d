/*
 * Describes a pre-printed slip as a static table of items, each with its line, column, kind of
 * content and fixed text or dataset fields, and passes that table with the titles and the printer
 * component to the shared matrix slip routine, so moving something on the paper means changing
 * numbers here.
 */
#include "slips/U_Impressao_Boleto_Resquino.h"

#include "slips/BoletoMatricial.h"

namespace {

using C = TConteudoBoleto;

}  // namespace

const TFormularioBoleto& FormularioBoletoResquino() {
    // The client plant keeps the component's own page settings.
    static const TFormularioBoleto formulario{std::nullopt, {
        {2, 2, C::Campo, "", {"CIDADE"}},
        {2, 62, C::Campo, "", {"DATA_VENCIMENTO"}},
        {6, 2, C::Campo, "", {"DATA_EMISSAO"}},
        {6, 14, C::Campo, "", {"NUMERO_TITULO"}},
        {6, 30, C::Texto, "DUPL."},
        {6, 39, C::Texto, "N"},
        {7, 72, C::ValorDireita, "", {"VALOR"}},
        {9, 36, C::MoraVezesValor},
        {11, 2, C::Texto, "PROTESTAR APOS 03 DIAS DO VENCIMENTO"},
        {12, 2, C::Texto, "NAO EFETUAR DEPOSITOS"},
        {16, 9, C::Campo, "", {"NOME_CGC_CLIENTE"}},
        {17, 9, C::Campo, "", {"ENDERECO", "BAIRRO"}},
        {18, 9, C::Campo, "", {"CEP", "CIDADE"}},
    }};
    // The table is built on the first call; later calls return the same object, so the reference
    // stays valid.
    return formulario;
}

void ImprimeBoletoResquino(db::TDataSet& Titulos, print::TRDprint& RDprint) {
    ImprimeBoletosMatriciais(Titulos, RDprint, FormularioBoletoResquino());
}
