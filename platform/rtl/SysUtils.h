#pragma once
// Exceptions of the run-time library and the silent abort of dataset events.
#include <stdexcept>
#include <string>

namespace rtl {

// Base of every error the system raises; Message() is the user text.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The silent abort: stops the current action without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Raises EAbort.
[[noreturn]] void Abort();

}  // namespace rtl
