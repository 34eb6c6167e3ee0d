#pragma once
// The range of our-numbers an account agreed with its bank: warns when the
// next number is past the end of the range or close to it. It only warns;
// the slip run goes on either way.
#include <string>

#include "common/forms/C_Form5.h"
#include "platform/rtl/Variant.h"

// True when the next our-number lies beyond the end of the range.
bool VerificaFaixaNossoNumero(const rtl::Variant& CodigoBanco, const rtl::Variant& SeqNumeroConta);
// Shows the warning form with the text, for the account of the running check.
void MostraMensagemNossoNumero(const std::string& Texto);

class TF_MensagemNossoNumero : public TF_Single_Form5 {
public:
    TF_MensagemNossoNumero();

    ui::TLabel* lblMensagem = nullptr;
    ui::TLabel* Label1 = nullptr;
    rtl::Variant SeqNumeroConta;
};
