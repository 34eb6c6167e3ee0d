#pragma once
// Return routine of the host's return screen: Bradesco PAGFOR, 500 positions.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoBradesco(ReturnScreen& tela);
