#pragma once
// Return routine of the host's return screen: Santander, CNAB 240.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoSantander(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_santander.
void ProcessarRetornoSantander(hostscreens::TF_Processar_Retorno& tela);
