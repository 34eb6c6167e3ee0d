#include "returnfiles/U_ProcessarRetornoBradescoCNAB240.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

void ProcessarRetornoBradescoCNAB240(ReturnScreen& tela) {
    // Bradesco keys are the number the field's digits form (NumeroDeTexto),
    // and any J whose positions 18-19 read "52" is the supplement.
    static const Cnab240Member member{"BradescoCNAB240", Cnab240Kind::Generic, "237", ItemKey::DigitsNumber,
                                      J52Rule::Only52, true, ItemQuery("/*PRG #8027*/"),
                                      TransferQuery("/*PRG #8027*/"), GenericCnab240Segments()};
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoBradescoCNAB240(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoBradescoCNAB240));
}
