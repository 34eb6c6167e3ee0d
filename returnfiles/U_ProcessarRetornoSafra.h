#pragma once
// Return routine of the host's return screen: Safra, 400 positions.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoSafra(ReturnScreen& tela);
