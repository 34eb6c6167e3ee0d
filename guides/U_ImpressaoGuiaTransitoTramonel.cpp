/*
 * Builds the Tramonel page for two documents that differ in a few settings, and prints one of them
 * through ImprimeJunta. PaginaTramonel returns a fresh profile by value, so a caller can finish
 * its copy without touching the other document. PerfilGuiaTransitoTramonel asks for the guide
 * variant, adds the export name and keeps the result for later prints.
 */
#include "guides/U_ImpressaoGuiaTransitoTramonel.h"

#include "certificates/frame/MotorJunta.h"

namespace certificados {

TPerfilJunta PaginaTramonel(bool guia) {
    using J = TConteudoJunta;
    using V = TConteudo;
    TPerfilJunta p;
    // The year of the date line stands at 152, row 51.
    p.Pagina = {156, 66, print::S17cpp};
    p.Desenho = hostscreens::TDesenhoRelatorio::PedidoProduto;
    TLayoutJunta l;
    l.PrimeiraLinha = 15;
    l.LinhasPagina = 22;
    // With this off, the rows in Bloco are page rows and not offsets, so the block stays on 38 to
    // 51 however few items were printed.
    l.BlocoRelativo = false;
    l.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 7},
               {TColunaConteudo::Peso, "PESO", 93, 15},
               {TColunaConteudo::Quantidade, "QUANTIDADE", 113, guia ? 9 : 12},
               {TColunaConteudo::Campo, "NATUREZA_VOLUME", 130}};
    l.Bloco = {{38, 20, J::Notas},
               {38, 78, J::Vocabulario, print::comp17, V::Serie},
               {38, 93, J::PesoPagina, print::comp17, V::Literal, 0, 15},
               {38, 130, J::Vocabulario, print::comp17, V::Temperatura},
               {41, 29, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
               {41, 96, J::Remetente},
               {42, 28, J::Vocabulario, print::comp17, V::Marca, kDividido},
               {42, 98, J::Consignatario},
               {43, 35, J::OrigemForaMetodoC}};
    // Cells at the same position depend on list order here: this one has to come after the origin
    // and before the shipper, so that Q_SIF is reopened by the time the shipper prints.
    if (guia) l.Bloco.push_back({43, 95, J::ReabreSif});
    l.Bloco.insert(l.Bloco.end(), {{43, 95, J::Embarcador},
                                   {44, 28, J::Vocabulario, print::comp17, V::MeioTransporte},
                                   {44, 93, J::Destino},
                                   {45, 43, J::Vocabulario, print::comp17, V::HoraLacreTela},
                                   {46, 25, J::Vocabulario, print::comp17, V::NumeroLacre},
                                   {47, 94, J::Vocabulario, print::comp17, V::Vias, kSomentePositivo},
                                   {51, 67, J::Vocabulario, print::normal, V::CidadeConsulta, 0, 24},
                                   {51, 115, J::Dia, print::normal},
                                   {51, 124, J::Mes, print::normal},
                                   {51, 152, J::Ano, print::normal}});
    p.Layouts = {l};
    // Twenty-two rows from 15 end on 36. One row of slack makes the guide's items break after 35,
    // which leaves 36 for a date line; without slack the items may use 36 themselves.
    p.FolgaItem = guia ? 1 : 0;
    p.ContinuaItem = guia ? TOndeContinua::LinhaAtual : TOndeContinua::UltimoItem;
    p.ContinuaObservacao = TOndeContinua::LinhaAtual;
    p.ColunaContinua = 135;
    p.TresTextos = false;
    // Pieces of 150 characters from column 7 end on column 156, exactly the page width, so a wider
    // piece or a later start also needs a wider Pagina.
    p.LarguraPeca = 150;
    p.ColunaPeca = 7;
    p.LinhaDatas = true;
    p.GuardaDigitados = true;
    p.DataDigitada = true;
    p.Carimbo = {TFormaCarimbo::Selecao, "/*PRG# 6111*/"};
    return p;
}


// The certificate's page: items break one row earlier (a date line may use
// row 36), quantity in 9, and the block reopens Q_SIF before the shipper.
const TPerfilJunta& PerfilGuiaTransitoTramonel() {
    static const TPerfilJunta perfil = [] {
        // PaginaTramonel sets no Export, so each caller has to name its own.
        TPerfilJunta p = PaginaTramonel(true);
        p.Export = "ex_impressao_guia_transito_tramonel";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoTramonel(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilGuiaTransitoTramonel(), **tela);
}
