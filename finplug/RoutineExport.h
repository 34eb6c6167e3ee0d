#pragma once
// How finplug runs a routine export, one that works on screen objects the
// host created and passed by address: the library's start-up, then the
// routine with the library's own way of answering messages, every failure
// reported and none crossing into the host.
#include <functional>

namespace finplug {

// Runs body as the routine of exportName. While it runs, and while a failure
// of it is reported, messages of this library that nobody else answers are
// written to standard error (a routine has no screen of its own to show
// them on) and answered as a reader would: OK, or the choice that changes
// nothing (Cancel, No) when the message asks a question; a form shown
// modally is written out and cancelled.
void RunRoutineExport(const char* exportName, const std::function<void()>& body) noexcept;

[[noreturn]] void ThrowMissingHostObject(const char* what);

// The host object behind an export's pointer argument; raises when the host
// passed none.
template <class T>
T& HostObject(void* pointer, const char* what) {
    if (!pointer) ThrowMissingHostObject(what);
    return *static_cast<T*>(pointer);
}

}  // namespace finplug
