/*
 * Hands the shared CNAB 240 reader a description built once, on the first call, and kept for later
 * runs; the host screen's overload passes on this same routine, so both read a file alike.
 */
#include "returnfiles/U_ProcessarRetornoBrasil.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

// The generic layout, on files of Banco do Brasil only.
void ProcessarRetornoBrasil(ReturnScreen& tela) {
    static const Cnab240Member member{"Brasil", Cnab240Kind::Generic, "001", ItemKey::Digits, J52Rule::BlankAt15And52,
                                      true, ItemQuery("/*PRG #8027*/"), TransferQuery("/*PRG #8027*/"),
                                      GenericCnab240Segments()};
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoBrasil(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoBrasil));
}
