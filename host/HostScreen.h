#pragma once
// A screen that erphost opens and drives with a script of user actions (or
// a browser's session): the side that receives the host's session and shows
// the screen, a plug-in's export (erphost screen) or the host's own code.
#include "host/Erphost.h"
#include "host/HostSession.h"

namespace erphost {

class ScreenReceiver {
public:
    virtual ~ScreenReceiver() = default;
    // The session prepared on the connection and handed over (HandOver).
    virtual void HandOver(db::Connection& connection, const HostSession& session) = 0;
    // Shows the screen; the script or the session drives it meanwhile.
    virtual void Open(bool modal) = 0;
    // Frees what the receiver made (its LibExit) before the host goes on.
    virtual void Exit() = 0;
};

// A screen of the host's own: "[--modal] (--script FILE | --session [--user
// NAME]) [--param NAME=VALUE ...]" as erphost screen takes them; the
// transcript printed; 1 when the script did not fit the screen.
int RunHostScreen(CommandContext& context, ScreenReceiver& receiver);

}  // namespace erphost
