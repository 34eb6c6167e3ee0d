// Collection bar codes (bills and taxes): the four typeable-line blocks with
// their check digits, the value and the due date a free field may hold.
#include "common/routines/Rotinas.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Dialogs.h"

namespace {

std::string Parte(const std::string& s, size_t posicao, size_t tamanho) {
    return posicao - 1 < s.size() ? s.substr(posicao - 1, tamanho) : std::string();
}

}  // namespace

rtl::TDateTime TF_Titulo_Pagar_Detalhe_Modalidade::VencimentoArrecadacao(const std::string& CodBarra,
                                                                         rtl::TDateTime Emissao) {
    // segment 6 carries eight more characters before its free field
    const std::string livre = Parte(CodBarra, Parte(CodBarra, 2, 1) == "6" ? 24 : 20, 25);
    rtl::TDateTime data = 0;
    if (livre.size() < 8 ||
        !rtl::TryStrToDate(livre.substr(6, 2) + "/" + livre.substr(4, 2) + "/" + livre.substr(0, 4), data))
        return 0;
    // a date before the title was emitted is no due date (the field holds something else)
    if (Emissao > 0 && Emissao > data) return 0;
    return data;
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::DataVencimentoCodBarra(const std::string& CodBarra, rtl::TDateTime Emissao) {
    return CodBarra.size() == 44 && VencimentoArrecadacao(CodBarra, Emissao) != 0;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DecodificaCodBarraArrecadacao(const std::string& CodBarra,
                                                                       TCodBarFEBRABAN& r, rtl::TDateTime Emissao) {
    r = TCodBarFEBRABAN{};
    if (CodBarra.size() > 44) {
        ui::MessageDlg("Atenção! Quantidade de dígitos do Código de Barra Incorreta!", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        rtl::Abort();
    }
    r.codigoBarra = CodBarra;
    std::string blocos[4] = {Parte(CodBarra, 1, 11), Parte(CodBarra, 12, 11), Parte(CodBarra, 23, 11),
                             Parte(CodBarra, 34, 11)};
    double valor = 0;
    r.Valor = rtl::TryStrToFloat(Parte(CodBarra, 5, 11), valor) ? valor / 100 : 0;
    r.DataVencimento = VencimentoArrecadacao(CodBarra, Emissao);
    // value identifiers 6 and 7 are checked modulo 10, the others modulo 11
    const std::string identificador = Parte(CodBarra, 3, 1);
    const int modulo = identificador == "6" || identificador == "7" ? 10 : 11;
    const std::string digito = Parte(CodBarra, 4, 1);
    const int informado = digito.size() == 1 && digito[0] >= '0' && digito[0] <= '9' ? digito[0] - '0' : 0;
    if (DigitoModulo(Parte(CodBarra, 1, 3) + Parte(CodBarra, 5, 40), modulo) != informado) {
        ui::MessageDlg("Atenção! Dígito Verificador não confere!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    for (std::string& b : blocos) b += std::to_string(DigitoModulo(b, modulo));
    r.linhaDigitavelBloco1 = blocos[0];
    r.linhaDigitavelBloco2 = blocos[1];
    r.linhaDigitavelBloco3 = blocos[2];
    r.linhaDigitavelBloco4 = blocos[3];
}
