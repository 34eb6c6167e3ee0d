/*
 * Prints a large-form certificate whose geometry is plain data: Bloco gives row and column of each
 * lower-block value for the edible or the inedible layout, and the profile joins those blocks to
 * the item rows. The entry function passes the profile and the screen to ImprimeFormularioGrande.
 * The profile is a function-local static, built on the first call and shared by later ones, so
 * nothing in it may depend on the current run.
 */
#include "certificates/plants/U_Impressao_Certificado_Sanitario_Belfrido.h"

namespace certificados {

namespace {

using C = TCampoGrande;

// Positions depend on comestivel alone; data is only carried along, so the two edible blocks built
// below match place for place.
TBlocoGrande Bloco(bool comestivel, TDataBloco data) {
    const bool e = comestivel;
    return {{{C::Notas, e ? 37 : 36, 30},
             {C::Serie, e ? 37 : 36, 60},
             {C::Peso, e ? 37 : 36, e ? 80 : 78},
             {C::Quantidade, e ? 37 : 36, e ? 103 : 100},
             {C::Temperatura, e ? 37 : 39, e ? 122 : 120},
             {C::PontoEmbarque, e ? 40 : 39, 37},
             {C::Remetente, e ? 40 : 39, 106},
             {C::Marca, 41, 37},
             {C::Consignatario, 41, e ? 110 : 106},
             {C::Origem, 43, 49},
             {C::Embarcador, 43, e ? 110 : 106},
             {C::Placas, e ? 44 : 45, 36},
             {C::Destino, e ? 44 : 45, 106},
             {C::HoraLacre, e ? 44 : 45, 49},
             {C::NumeroLacre, e ? 45 : 47, e ? 106 : 110},
             {C::Vias, e ? 47 : 50, 88},
             {C::Cidade, 53, e ? 64 : 52},
             {C::Dia, 53, e ? 101 : 86},
             {C::Mes, 53, e ? 115 : 105},
             {C::Ano, 53, e ? 150 : 140}},
            data};
}

}  // namespace

const TPerfilFormularioGrande& PerfilCertificadoSanitarioBelfrido() {
    static const TPerfilFormularioGrande perfil = [] {
        TPerfilFormularioGrande p;
        p.Export = "ex_impressao_certificado_sanitario_belfrido";
        p.Pagina = {155, 57, print::S20cpp, print::Oito};
        // Copies p.Pagina, so it has to come after that assignment.
        p.PaginaRotina = TPaginaRotina{p.Pagina, false};
        p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
        p.Carimbo = {TFormaCarimbo::PorLinha, "/*PRG# 8165*/"};
        // Only the edible layout's page breaks follow the print-data switch.
        p.LayoutComestivel = {20, 16, 8, 80, 103, 122, Bloco(true, TDataBloco::HojeSemDados)};
        // Has to follow the aggregate assignment, which resets the whole layout. Edible items fill
        // rows 20 to 35 (20 + 16 - 1), two above the block's first row, 37.
        p.LayoutComestivel.Fechamento = Bloco(true, TDataBloco::Documento);
        // Eleven rows from 24 end at 34, again two above the block, which starts at 36 here.
        p.LayoutNaoComestivel = {24, 11, 8, 78, 100, 119, Bloco(false, TDataBloco::Documento)};
        p.MemoAparado = false;
        p.ConsignatarioDigitado = false;
        p.DataDaConsulta = true;
        p.RemetenteFixo = "FRIGORIFICO BELFRIDO LTDA";
        p.CampoPlacas = "PLACA_VEICULO";
        p.OrigemComEdtSIF = false;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeCertificadoSanitarioBelfrido(hostscreens::TF_CertificadoInspecao* const* Form) {
    certificados::ImprimeFormularioGrande(certificados::PerfilCertificadoSanitarioBelfrido(), **Form);
}
