#pragma once
// The per-user registry: keys under HKEY_CURRENT_USER holding string values,
// kept in $XDG_CONFIG_HOME/korva/ (else ~/.config/korva/), one small text file
// per key. A key is written whole under a temporary name and then renamed, so
// a reader never sees half a key.
#include <map>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace rtl {

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    // Opens a key ("\Software\Maker\Key" or without the leading backslash);
    // with CanCreate a missing key is created. False when it is missing and
    // not created, or its folder cannot be made.
    bool OpenKey(const std::string& Key, bool CanCreate);
    void CloseKey();
    bool ValueExists(const std::string& Name) const;
    // The value's text; "" when the value is missing.
    std::string ReadString(const std::string& Name) const;
    // Raises ERegistryException when no key is open or the key cannot be written.
    void WriteString(const std::string& Name, const std::string& Value);
    // The file a key is kept in.
    static std::string KeyFile(const std::string& Key);

private:
    std::string file_;
    std::map<std::string, std::string> values_;
};

}  // namespace rtl
