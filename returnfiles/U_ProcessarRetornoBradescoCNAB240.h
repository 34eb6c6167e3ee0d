#pragma once
// Return routine of the host's return screen: Bradesco, CNAB 240.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoBradescoCNAB240(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_bradescocnab240.
void ProcessarRetornoBradescoCNAB240(hostscreens::TF_Processar_Retorno& tela);
