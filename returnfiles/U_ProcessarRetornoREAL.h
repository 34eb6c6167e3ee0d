#pragma once
// Return routine of the host's return screen: Banco Real, CNAB 240.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoReal(ReturnScreen& tela);
