#pragma once
// Return routine of the host's return screen: Safra, 400 positions.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoSafra(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_safra.
void ProcessarRetornoSafra(hostscreens::TF_Processar_Retorno& tela);
