#pragma once
// Return routine of the host's return screen: Unibanco's own records.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoUnibanco(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_unibanco.
void ProcessarRetornoUnibanco(hostscreens::TF_Processar_Retorno& tela);
