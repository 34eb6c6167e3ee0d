#pragma once
// Return routine of the host's return screen: Unibanco's own records.
#include "returnfiles/ReturnScreen.h"

void ProcessarRetornoUnibanco(ReturnScreen& tela);
