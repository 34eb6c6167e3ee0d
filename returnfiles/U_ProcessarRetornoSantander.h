#pragma once
// Return routine of the host's return screen: Santander, CNAB 240.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoSantander(ReturnScreen& tela);
