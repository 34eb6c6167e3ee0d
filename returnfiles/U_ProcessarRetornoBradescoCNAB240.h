#pragma once
// Return routine of the host's return screen: Bradesco, CNAB 240.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoBradescoCNAB240(ReturnScreen& tela);
