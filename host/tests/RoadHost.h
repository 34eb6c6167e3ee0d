#pragma once
// The main roads walked through erphost on a copy of the demo, on the day
// the demo's titles fall due around (18/12/2026); no session state is set.
// A question a screen asks while the host's connection holds a write
// transaction fails the walk (another workstation's save would wait on it).
#include <stdlib.h>

#include "host/tests/DemoHost.h"

namespace erphost::testing_support {

struct RoadHost : DemoHost {
    void SetUp() override {
        ::setenv("KORVA_CLOCK", "18/12/2026 10:00:00", 1);
        ::setenv("KORVA_SCREEN_STRICT", "1", 1);
        DemoHost::SetUp();
    }
    void TearDown() override {
        ::unsetenv("KORVA_CLOCK");
        ::unsetenv("KORVA_SCREEN_STRICT");
        DemoHost::TearDown();
    }
};

}  // namespace erphost::testing_support
