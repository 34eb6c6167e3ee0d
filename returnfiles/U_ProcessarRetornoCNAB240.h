#pragma once
// Return routine of the host's return screen: CNAB 240 of any bank.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoCNAB240(ReturnScreen& tela);
