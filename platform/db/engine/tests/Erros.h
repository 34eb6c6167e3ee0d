// The database error an action raises, for the engine's tests.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace engine_testing {

// The error's text, or "" when the action runs through.
inline std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const rtl::EDatabaseError& e) {
        return e.what();
    }
    return "";
}

}  // namespace engine_testing
