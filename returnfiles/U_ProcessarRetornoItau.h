#pragma once
// Return routine of the host's return screen: Itau, CNAB 240.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoItau(ReturnScreen& tela);
