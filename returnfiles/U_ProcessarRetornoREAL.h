#pragma once
// Return routine of the host's return screen: Banco Real, CNAB 240.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoReal(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_real.
void ProcessarRetornoReal(hostscreens::TF_Processar_Retorno& tela);
