/*
 * Runs the shared CNAB 240 reader with the generic segments unchanged, from a member set up once
 * on the first call; the host screen's overload goes through the same routine.
 */
#include "returnfiles/U_ProcessarRetornoCNAB240.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

void ProcessarRetornoCNAB240(ReturnScreen& tela) {
    static const Cnab240Member member{"CNAB240", Cnab240Kind::Generic, "", ItemKey::Digits, J52Rule::BlankAt15And52,
                                      true, ItemQuery("/*PRG #8027*/"), TransferQuery("/*PRG #8027*/"),
                                      GenericCnab240Segments()};
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoCNAB240(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoCNAB240));
}
