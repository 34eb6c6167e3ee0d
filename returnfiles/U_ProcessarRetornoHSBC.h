#pragma once
// Return routine of the host's return screen: HSBC, CNAB 240.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoHSBC(ReturnScreen& tela);
