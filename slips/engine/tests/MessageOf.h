#pragma once
// The message an action fails with, or "no error": lets a table of cases hold
// the expected refusal as text.
#include <functional>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace slipstest {

inline std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return "no error";
}

}  // namespace slipstest
