#pragma once
// The main roads walked through erphost on a copy of the demo, on the day
// the demo's titles fall due around (18/12/2026); no session state is set.
#include <stdlib.h>

#include "host/tests/DemoHost.h"

namespace erphost::testing_support {

struct RoadHost : DemoHost {
    void SetUp() override {
        ::setenv("KORVA_CLOCK", "18/12/2026 10:00:00", 1);
        DemoHost::SetUp();
    }
    void TearDown() override {
        ::unsetenv("KORVA_CLOCK");
        DemoHost::TearDown();
    }
};

}  // namespace erphost::testing_support
