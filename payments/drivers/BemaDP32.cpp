// Stand-in of the Bematech cheque printer's driver: the calls the payment
// screen makes, logged, each answering success.
#include "payments/drivers/StandInDriver.h"

extern "C" {

// The C linkage and default visibility export the function under its plain name, so a caller can
// find it by that name even in a library built with hidden symbols.
__attribute__((visibility("default"))) int Bematech_DP_IniciaPorta(const char* porta) {
    standin::Registra("Bematech_DP_IniciaPorta(" + standin::Arg(porta) + ")");
    return 1;
}

__attribute__((visibility("default"))) int Bematech_DP_ImprimeCheque(const char* banco, const char* valor,
                                                                     const char* favorecido, const char* cidade,
                                                                     const char* data, const char* mensagem) {
    // Arg puts quotes round a string and writes a null pointer as NULL, so an empty field, logged
    // as "", stays distinct from one that was not passed.
    standin::Registra("Bematech_DP_ImprimeCheque(" + standin::Arg(banco) + ", " + standin::Arg(valor) + ", " +
                      standin::Arg(favorecido) + ", " + standin::Arg(cidade) + ", " + standin::Arg(data) + ", " +
                      standin::Arg(mensagem) + ")");
    return 1;
}

__attribute__((visibility("default"))) int Bematech_DP_FechaPorta() {
    standin::Registra("Bematech_DP_FechaPorta()");
    return 1;
}
}
