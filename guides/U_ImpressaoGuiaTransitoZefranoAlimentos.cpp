#include "guides/U_ImpressaoGuiaTransitoZefranoAlimentos.h"

#include "certificates/frame/MotorJunta.h"
#include "guides/U_ImpressaoGuiaTransitoHadrolin.h"

namespace certificados {

// One page whatever ModeloGuia holds: twelve rows from 12, the block on 24
// without moving the row, so "CONTINUA..." shares its first line.
const TPerfilJunta& PerfilGuiaTransitoZefranoAlimentos() {
    using J = TConteudoJunta;
    using V = TConteudo;
    static const TPerfilJunta perfil = [] {
        TPerfilJunta p = GuiaHadrolinZefrano();
        p.Export = "ex_impressao_guia_transito_zefrano_alimentos";
        // the 125-character observation and filler lines from column 13 end on
        // column 137; the kept consignee prints whole from column 104 (a
        // client's name of 100 characters ends on column 203)
        p.Pagina = {203, 44, print::S17cpp};
        TLayoutJunta l;
        l.PrimeiraLinha = 12;
        l.LinhasPagina = 12;
        l.Itens = {{TColunaConteudo::Campo, "DESCRICAO", 13},
                   {TColunaConteudo::Peso, "PESO", 75, 15},
                   {TColunaConteudo::Quantidade, "QUANTIDADE", 95, 9},
                   {TColunaConteudo::Campo, "NATUREZA_VOLUME", 119}};
        l.Bloco = {{0, 33, J::Notas},
                   {0, 64, J::Vocabulario, print::comp17, V::Serie},
                   {0, 75, J::PesoPagina, print::comp17, V::Literal, 0, 15},
                   {0, 95, J::QuantidadePagina, print::comp17, V::Literal, 0, 9},
                   {0, 119, J::Vocabulario, print::comp17, V::Temperatura},
                   {1, 36, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
                   {1, 100, J::Remetente},
                   {2, 30, J::MarcaSeDividido},
                   {2, 34, J::MarcaSeNaoDividido},
                   {2, 104, J::Consignatario},
                   {3, 44, J::Origem},
                   {3, 102, J::Embarcador},
                   {4, 36, J::Placa},
                   {4, 97, J::Destino},
                   {5, 45, J::Vocabulario, print::comp17, V::HoraLacreTela},
                   {5, 101, J::Vocabulario, print::comp17, V::NumeroLacre},
                   {6, 87, J::Vocabulario, print::comp17, V::Vias, kSomentePositivo},
                   {9, 38, J::CidadeVirgula, print::normal, V::Literal, 0, 24},
                   {9, 84, J::Dia, print::normal},
                   {9, 95, J::Mes, print::normal},
                   {9, 132, J::Ano, print::normal, V::Literal, 0, 2}};
        p.Layouts = {l};
        p.ColunaPeca = 13;
        p.LarguraPeca = 125;
        // the typed consignee is cut in the block; the kept one stays whole
        p.CorteConsignatario = 34;
        p.CorteNoGuardado = false;
        return p;
    }();
    return perfil;
}

}  // namespace certificados

void ImprimeGuiaTransitoZefranoAlimentos(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilGuiaTransitoZefranoAlimentos(), **tela);
}
