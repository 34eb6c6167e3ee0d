#pragma once
// Return routine of the host's return screen: Itau, CNAB 240.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoItau(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_itau.
void ProcessarRetornoItau(hostscreens::TF_Processar_Retorno& tela);
