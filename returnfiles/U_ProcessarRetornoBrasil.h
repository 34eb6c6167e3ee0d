#pragma once
// Return routine of the host's return screen: Banco do Brasil, CNAB 240.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoBrasil(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_brasil.
void ProcessarRetornoBrasil(hostscreens::TF_Processar_Retorno& tela);
