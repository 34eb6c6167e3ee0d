// Stand-in of the Schalter cheque printer's driver: the calls the payment
// screen makes, logged, each answering success.
#include <string>

#include "payments/drivers/StandInDriver.h"

extern "C" {

// The port is a number here, so it is logged bare, without the quotes that Arg gives to text: port
// 2 becomes NSCheq_ChangePort(2).
__attribute__((visibility("default"))) int NSCheq_ChangePort(int porta) {
    standin::Registra("NSCheq_ChangePort(" + std::to_string(porta) + ")");
    return 1;
}
// Each field of the cheque has its own call and so its own log line; the order of the lines is the
// order in which the caller sent the fields.
__attribute__((visibility("default"))) int cmdsSendBank(const char* banco) {
    standin::Registra("cmdsSendBank(" + standin::Arg(banco) + ")");
    return 1;
}
__attribute__((visibility("default"))) int cmdsSendCity(const char* cidade) {
    standin::Registra("cmdsSendCity(" + standin::Arg(cidade) + ")");
    return 1;
}
// The date arrives in three strings, logged as given with no padding or check, after an integer:
// 0, "18", "12", "2026" keeps that form and order.
__attribute__((visibility("default"))) int cmdsSendDate(int zero, const char* dia, const char* mes, const char* ano) {
    standin::Registra("cmdsSendDate(" + std::to_string(zero) + ", " + standin::Arg(dia) + ", " + standin::Arg(mes) +
                      ", " + standin::Arg(ano) + ")");
    return 1;
}
__attribute__((visibility("default"))) int cmdsSendName(const char* nome) {
    standin::Registra("cmdsSendName(" + standin::Arg(nome) + ")");
    return 1;
}
__attribute__((visibility("default"))) int cmdsSendValor(const char* valor) {
    standin::Registra("cmdsSendValor(" + standin::Arg(valor) + ")");
    return 1;
}
}
