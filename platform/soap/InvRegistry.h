#pragma once
// The invokable-interface registry: the library's service interfaces by GUID
// and name, with their namespace, encoding, SOAP action pattern and style,
// and per operation what the method and parameter information recorded.
// Nothing here calls a service: the records are what a SOAP client reads.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/Types.h"

namespace soap {

enum class TParamDirection { In, Out, InOut };
const char* DirectionText(TParamDirection direction);  // "in", "out", "inout"

struct TParamDecl {
    std::string Name;
    const TTypeInfo* Type = nullptr;
    TParamDirection Direction = TParamDirection::In;
};

struct TOperationDecl {
    std::string Name;
    std::vector<TParamDecl> Params;
    const TTypeInfo* Result = nullptr;  // nullptr: a procedure
};

// A service interface as declared: derives from IInvokable, operations in slot order.
struct TInterfaceDecl {
    std::string Unit;
    std::string Name;
    std::string GUID;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::vector<TOperationDecl> Operations;
    const TOperationDecl* FindOperation(std::string_view name) const;
};

enum class TInvokeOption { ioDefault, ioDocument };

// What RegisterParamInfo recorded for a parameter or for the result under its return name.
struct TParamInfo {
    std::string ExternalName;  // empty: the parameter's own name
    std::string Namespace;     // empty: the operation's own namespace
    std::string ItemName;
    TIndexFlags Flags = 0;
};

// What RegisterMethodInfo recorded.
struct TMethodInfo {
    std::string ExternalName;
    std::string ReturnName;
    TIndexFlags ResultFlags = 0;
};

struct TInterfaceEntry {
    const TInterfaceDecl* Decl = nullptr;
    std::string Namespace;
    std::string Encoding;                      // empty: none given
    std::optional<std::string> ActionPattern;  // with "%operationName%"
    TInvokeOption Options = TInvokeOption::ioDefault;  // rpc unless ioDocument
    std::map<std::string, TMethodInfo, std::less<>> Methods;
    // By operation, then by parameter (or return) name.
    std::map<std::string, std::map<std::string, TParamInfo, std::less<>>, std::less<>> Params;
};

class TInvokableClassRegistry {
public:
    TInvokableClassRegistry();
    ~TInvokableClassRegistry();
    TInvokableClassRegistry(const TInvokableClassRegistry&) = delete;
    TInvokableClassRegistry& operator=(const TInvokableClassRegistry&) = delete;

    // Takes the declaration; an interface already registered under that GUID stays as it was.
    void RegisterInterface(std::unique_ptr<TInterfaceDecl> intf, const std::string& ns, const std::string& encoding);
    void RegisterDefaultSOAPAction(const std::string& guid, const std::string& pattern);
    void RegisterInvokeOptions(const std::string& guid, TInvokeOption option);
    // Return text such as [ReturnName="GerarEncaixeRetiraResult"].
    void RegisterMethodInfo(const std::string& guid, const std::string& operation, const std::string& externalName,
                            const std::string& returnText, TIndexFlags resultFlags);
    // Text such as [Namespace="...", ArrayItemName="int"] or empty; the flags
    // are added to those already recorded. `param` is a parameter's name or
    // the operation's return name.
    void RegisterParamInfo(const std::string& guid, const std::string& operation, const std::string& param,
                           const std::string& externalName, const std::string& text, TIndexFlags flags);

    void UnregisterUnit(const std::string& unit);

    const TInterfaceEntry* FindInterface(std::string_view guid) const;
    const TInterfaceEntry* FindInterfaceByName(std::string_view name) const;
    // The interfaces a unit registered, in order.
    std::vector<const TInterfaceEntry*> UnitInterfaces(std::string_view unit) const;
    // The operation's SOAP action; empty when the interface has no pattern.
    std::string SOAPAction(std::string_view guid, std::string_view operation) const;
    const TMethodInfo* MethodInfo(std::string_view guid, std::string_view operation) const;
    const TParamInfo* ParamInfo(std::string_view guid, std::string_view operation, std::string_view param) const;

private:
    TInterfaceEntry& Entry(const std::string& guid);
    const TOperationDecl& Operation(TInterfaceEntry& entry, const std::string& operation);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<TInterfaceDecl>> decls_;
    std::vector<std::unique_ptr<TInterfaceEntry>> entries_;  // registration order
};

// The library's registry.
TInvokableClassRegistry& InvRegistry();

}  // namespace soap
