#pragma once
// Return routine of the host's return screen: Bradesco PAGFOR, 500 positions.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoBradesco(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_bradesco.
void ProcessarRetornoBradesco(hostscreens::TF_Processar_Retorno& tela);
