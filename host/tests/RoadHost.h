#pragma once
// The main roads walked through erphost on a copy of a demo made the day
// the tests run (or KORVA_CLOCK's day), as a clerk walks them on the demo's
// day: erphost runs with its clock at that day, 10:00, and every date the
// tests type or expect is read from it (Dia). No session state is set.
// A question a screen asks while the host's connection holds a write
// transaction fails the walk (another workstation's save would wait on it).
#include <stdlib.h>

#include <optional>
#include <string>

#include "database/Database.h"
#include "host/tests/DemoHost.h"
#include "platform/rtl/DateTime.h"

namespace erphost::testing_support {

struct RoadHost : DemoHost {
    rtl::TDateTime demoDay = 0;
    std::optional<std::string> clockBefore;

    void SetUp() override {
        ::setenv("KORVA_SCREEN_STRICT", "1", 1);
        // The demo is made under the run's own clock; only the walks on it
        // take the demo's day.
        DemoHost::SetUp();
        demoDay = database::DemoDay(*OpenDatabase(path));
        ASSERT_GT(demoDay, 0) << "the demo holds its day";
        if (const char* before = std::getenv("KORVA_CLOCK")) clockBefore = before;
        ::setenv("KORVA_CLOCK", (rtl::DateToStr(demoDay) + " 10:00:00").c_str(), 1);
    }
    void TearDown() override {
        if (clockBefore) ::setenv("KORVA_CLOCK", clockBefore->c_str(), 1);
        else ::unsetenv("KORVA_CLOCK");
        ::unsetenv("KORVA_SCREEN_STRICT");
        DemoHost::TearDown();
    }

    // The demo's day n days on, in a date mask ("dd/mm/yyyy", "ddmmyyyy").
    std::string Dia(int n = 0, const std::string& mask = "dd/mm/yyyy") const {
        return rtl::FormatDateTime(mask, demoDay + n);
    }
    // The same as SQL: TO_DATE('dd/mm/yyyy', 'DD/MM/YYYY').
    std::string DiaSql(int n = 0) const { return "TO_DATE('" + Dia(n) + "', 'DD/MM/YYYY')"; }
};

}  // namespace erphost::testing_support
