#pragma once
// Return routine of the host's return screen: Banco do Brasil, CNAB 240.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoBrasil(ReturnScreen& tela);
