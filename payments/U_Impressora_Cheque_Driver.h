#pragma once
// The cheque printers' driver libraries, bound at first use: libBemaDP32.so
// (Bematech) and libnscheq.so (Schalter), looked for in the plug-in's
// folder, the host's folder of plug-ins (KORVA_PLUGIN_DIR), then on the
// library path. The plug-in loads without them; a library or a function
// that is missing is named in the failure. Tests put a table of their own
// in place.
#include <functional>
#include <stdexcept>
#include <string>

namespace pagamento {

struct TDriverBematech {
    std::function<int(const char* porta)> IniciaPorta;
    // bank, amount, payee, city, date DDMMYY, an unused last argument (null)
    std::function<int(const char*, const char*, const char*, const char*, const char*, const char*)> ImprimeCheque;
    std::function<int()> FechaPorta;  // empty when the driver has none
};

struct TDriverSchalter {
    std::function<int(int porta)> ChangePort;
    std::function<int(const char*)> SendBank, SendCity, SendName, SendValor;
    std::function<int(int, const char* dia, const char* mes, const char* ano)> SendDate;
};

class EDriverCheque : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The drivers in use; raise EDriverCheque naming the library or the
// function that could not be bound.
const TDriverBematech& DriverBematech();
const TDriverSchalter& DriverSchalter();
// Closes the drivers bound so far (the plug-in's LibExit, before the host
// unloads it); a later use binds them again.
void LiberaDriversCheque();
// A table of the caller's in place of the library (nullptr: the library again).
void SubstituiDriverBematech(const TDriverBematech* driver);
void SubstituiDriverSchalter(const TDriverSchalter* driver);

// The result of the last driver call (read only by tests).
extern int UltimoResultadoDriverCheque;

}  // namespace pagamento
