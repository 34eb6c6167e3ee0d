#pragma once
// Return routine of the host's return screen: CNAB 240 of any bank.
#include "returnfiles/ReturnScreen.h"

namespace hostscreens {
class TF_Processar_Retorno;
}

void ProcessarRetornoCNAB240(ReturnScreen& tela);
// The same on the host's return screen: the body of ex_processar_retorno_cnab240.
void ProcessarRetornoCNAB240(hostscreens::TF_Processar_Retorno& tela);
