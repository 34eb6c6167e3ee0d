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
// nothing (Cancel, No) when the message asks a question; an input box takes
// the text of the setting KORVA_ROUTINE_INPUT when the host gave one (else
// it is cancelled); a form shown modally is written out and cancelled.
void RunRoutineExport(const char* exportName, const std::function<void()>& body) noexcept;

[[noreturn]] void ThrowMissingHostObject(const char* what);

// The host object an export receives by reference: the argument is the
// address of the host's own variable that holds the object. Raises when the
// host passed no address or its variable holds none.
template <class T>
T& HostObject(void* address, const char* what) {
    T* const* variable = static_cast<T* const*>(address);
    if (!variable || !*variable) ThrowMissingHostObject(what);
    return **variable;
}

}  // namespace finplug
