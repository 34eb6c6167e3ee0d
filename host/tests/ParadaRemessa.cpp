// The remittance run's stop of the test program: KORVA_REMESSA_PARADA names
// the step where the run dies as a crash would.
#include <csignal>
#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) void KorvaParadaRemessa(const char* passo) {
    const char* parada = std::getenv("KORVA_REMESSA_PARADA");
    if (parada && std::strcmp(parada, passo) == 0) std::raise(SIGKILL);
}
