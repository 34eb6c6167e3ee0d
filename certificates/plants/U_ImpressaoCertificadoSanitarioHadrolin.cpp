/*
 * Builds the page design that two certificates share and prints the Hadrolin one.
 * CertificadoHadrolinZefrano returns a fresh profile by value, with rows, columns and the edible
 * tag chosen by its flag and Export left for the caller to fill. The Hadrolin accessor names its
 * copy once and keeps it, and the print function hands it to ImprimeJunta with the form.
 */
#include "certificates/plants/U_ImpressaoCertificadoSanitarioHadrolin.h"

#include "certificates/frame/MotorJunta.h"

namespace certificados {

TPerfilJunta CertificadoHadrolinZefrano(bool z) {
    using J = TConteudoJunta;
    using V = TConteudo;
    TPerfilJunta p;
    TLayoutJunta l;
    // Both designs start the lower block on row 24: Hadrolin's items end on 23 (14 + 10 - 1),
    // Zefrano's on 22 (12 + 11 - 1), and Zefrano's MoveLinha adds the missing row. Change these
    // values together.
    l.PrimeiraLinha = z ? 12 : 14;
    l.LinhasPagina = z ? 11 : 10;
    l.Itens = {{TColunaConteudo::Campo, "DESCRICAO", z ? 7 : 5},
               {TColunaConteudo::Peso, "PESO", z ? 75 : 78, 15},
               {TColunaConteudo::Quantidade, "QUANTIDADE", 95, 9},
               {TColunaConteudo::Campo, "NATUREZA_VOLUME", z ? 120 : 111}};
    // Rows from the block's first row (24); the caller's row stands on 25 after it.
    l.MoveLinha = z ? 1 : 0;
    l.MoveDepois = 1;
    l.Bloco = {{0, z ? 25 : 20, J::Notas},
               {0, z ? 55 : 54, J::Vocabulario, print::comp17, V::Serie},
               {0, z ? 75 : 78, J::PesoPagina, print::comp17, V::Literal, 0, 15},
               {0, 95, J::QuantidadePagina, print::comp17, V::Literal, 0, 9},
               {0, z ? 120 : 111, J::Vocabulario, print::comp17, V::Temperatura},
               {2, 25, J::Vocabulario, print::comp17, V::PontoEmbarque, kDividido},
               {2, z ? 87 : 93, J::Remetente},
               {3, z ? 23 : 24, J::Vocabulario, print::comp17, V::Marca, kDividido},
               {3, z ? 89 : 94, J::Consignatario},
               {4, z ? 32 : 28, J::Origem},
               {4, z ? 88 : 93, J::Embarcador},
               {5, 25, J::Placa},
               {5, z ? 84 : 92, J::Destino},
               {6, z ? 32 : 29, J::Vocabulario, print::comp17, V::HoraLacreTela},
               {6, z ? 87 : 93, J::Vocabulario, print::comp17, V::NumeroLacre},
               {7, z ? 64 : 61, J::Vocabulario, print::comp17, V::Vias, kSomentePositivo},
               {z ? 10 : 9, z ? 87 : 95, J::Dia, print::normal},
               {z ? 10 : 9, z ? 95 : 105, J::Mes, print::normal},
               {z ? 10 : 9, z ? 132 : 134, J::Ano, print::normal, V::Literal, 0, 2}};
    p.Layouts = {l};
    p.Comestivel = TEscopoComestivel::Selecao;
    p.TagComestivel = z ? "/*PRG#8992*/" : "/*PRG#8936*/";
    p.ColunaContinua = 125;
    p.ColunaPeca = z ? 7 : 5;
    // Start column and width are paired so that pieces end on column 136 in both designs: 5 + 132
    // - 1 and 7 + 130 - 1.
    p.LarguraPeca = z ? 130 : 132;
    p.SeparadorTextos = " ";
    p.GuardaDigitados = true;
    p.DataDigitada = true;
    p.CorteConsignatario = z ? 34 : 0;
    p.Carimbo = {TFormaCarimbo::Selecao, ""};
    return p;
}

const TPerfilJunta& PerfilCertificadoSanitarioHadrolin() {
    static const TPerfilJunta perfil = [] {
        TPerfilJunta p = CertificadoHadrolinZefrano(false);
        p.Export = "ex_impressao_certificado_sanitario_hadrolin";
        return p;
    }();
    return perfil;
}

}  // namespace certificados

// tela is dereferenced twice before the engine runs, so both pointers must be valid.
void ImprimeCertificadoSanitarioHadrolin(hostscreens::TF_CertificadoInspecao* const* tela) {
    certificados::ImprimeJunta(certificados::PerfilCertificadoSanitarioHadrolin(), **tela);
}
