/*
 * Holds the one table of SOAP interfaces in the process, with the names, namespaces, flags and
 * action pattern that go with each. RegisterInterface has to come first, because the other
 * Register calls find the entry by GUID and raise ESOAPDeclarationError when there is none.
 * Declarations are owned by decls_, and entries_ points at them. The lookups hand out pointers
 * into the entries, which last until UnregisterUnit drops the unit they belong to.
 */
#include "platform/soap/InvRegistry.h"

#include <algorithm>

#include "platform/soap/RemClassRegistry.h"

namespace soap {

const char* DirectionText(TParamDirection direction) {
    switch (direction) {
    case TParamDirection::In: return "in";
    case TParamDirection::Out: return "out";
    case TParamDirection::InOut: return "inout";
    }
    // Reached only by a value outside the three enumerators. Having no default in the switch lets
    // a compiler warn when a new direction is left out.
    return "in";
}

// Names match exactly, case included, and the first match wins. The pointer goes into Operations,
// so changing that list can leave it dangling.
const TOperationDecl* TInterfaceDecl::FindOperation(std::string_view name) const {
    for (const TOperationDecl& op : Operations)
        if (op.Name == name) return &op;
    return nullptr;
}

TInvokableClassRegistry::TInvokableClassRegistry() = default;
TInvokableClassRegistry::~TInvokableClassRegistry() = default;

TInvokableClassRegistry& InvRegistry() {
    // Built on the first call, so code that registers during static initialization of another
    // source finds it ready.
    static TInvokableClassRegistry registry;
    return registry;
}

// Takes ownership of intf, which must not be null. A GUID already known keeps its first
// declaration, namespace and encoding; the new declaration is destroyed on return.
void TInvokableClassRegistry::RegisterInterface(std::unique_ptr<TInterfaceDecl> intf, const std::string& ns,
                                                const std::string& encoding) {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
        if (entry->Decl->GUID == intf->GUID) return;
    auto entry = std::make_unique<TInterfaceEntry>();
    // The plain pointer is taken before the move empties intf. The declaration itself stays at the
    // same address, since only its ownership moves into decls_.
    entry->Decl = intf.get();
    entry->Namespace = ns;
    entry->Encoding = encoding;
    decls_.push_back(std::move(intf));
    entries_.push_back(std::move(entry));
}

// Takes no lock itself: the caller must hold mutex_. It raises instead of returning null, so a
// registration out of order shows up at once.
TInterfaceEntry& TInvokableClassRegistry::Entry(const std::string& guid) {
    for (const auto& entry : entries_)
        if (entry->Decl->GUID == guid) return *entry;
    throw ESOAPDeclarationError("no interface is registered under " + guid);
}

const TOperationDecl& TInvokableClassRegistry::Operation(TInterfaceEntry& entry, const std::string& operation) {
    const TOperationDecl* op = entry.Decl->FindOperation(operation);
    if (!op) throw ESOAPDeclarationError(entry.Decl->Name + " has no operation " + operation);
    return *op;
}

// The pattern is stored as given; SOAPAction fills in the operation name at each call.
void TInvokableClassRegistry::RegisterDefaultSOAPAction(const std::string& guid, const std::string& pattern) {
    std::lock_guard lock(mutex_);
    Entry(guid).ActionPattern = pattern;
}

void TInvokableClassRegistry::RegisterInvokeOptions(const std::string& guid, TInvokeOption option) {
    std::lock_guard lock(mutex_);
    Entry(guid).Options = option;
}

void TInvokableClassRegistry::RegisterMethodInfo(const std::string& guid, const std::string& operation,
                                                 const std::string& externalName, const std::string& returnText,
                                                 TIndexFlags resultFlags) {
    std::lock_guard lock(mutex_);
    TInterfaceEntry& entry = Entry(guid);
    const TOperationDecl& op = Operation(entry, operation);
    // Checked before Methods[operation] creates a record, so a refused call leaves nothing behind.
    if (!op.Result) throw ESOAPDeclarationError(entry.Decl->Name + "." + operation + " returns nothing");
    TMethodInfo& info = entry.Methods[operation];
    info.ExternalName = externalName;
    info.ReturnName = AttributeValue(returnText, "ReturnName");
    info.ResultFlags = resultFlags;
}

// Accepts a declared parameter or the name of the return value. The latter is known only from
// ReturnName, so RegisterMethodInfo must have run before: with ReturnName set to "return", details
// for "return" are refused until then.
void TInvokableClassRegistry::RegisterParamInfo(const std::string& guid, const std::string& operation,
                                                const std::string& param, const std::string& externalName,
                                                const std::string& text, TIndexFlags flags) {
    std::lock_guard lock(mutex_);
    TInterfaceEntry& entry = Entry(guid);
    const TOperationDecl& op = Operation(entry, operation);
    const bool isParam = std::any_of(op.Params.begin(), op.Params.end(), [&](const TParamDecl& p) { return p.Name == param; });
    auto method = entry.Methods.find(operation);
    const bool isReturn = op.Result && method != entry.Methods.end() && method->second.ReturnName == param;
    if (!isParam && !isReturn)
        throw ESOAPDeclarationError(entry.Decl->Name + "." + operation + " has no parameter or return " + param);
    // Calls for the same parameter add up: empty texts leave earlier ones in place and flags are
    // joined, so one call can give the namespace and another the item name. RegisterMethodInfo
    // instead overwrites its whole record.
    TParamInfo& info = entry.Params[operation][param];
    if (!externalName.empty()) info.ExternalName = externalName;
    const std::string ns = AttributeValue(text, "Namespace");
    if (!ns.empty()) info.Namespace = ns;
    const std::string item = AttributeValue(text, "ArrayItemName");
    if (!item.empty()) info.ItemName = item;
    info.Flags |= flags;
}

void TInvokableClassRegistry::UnregisterUnit(const std::string& unit) {
    std::lock_guard lock(mutex_);
    // Entries go first because their test reads the unit through Decl; with decls_ cleared first,
    // that pointer would lead to a destroyed declaration.
    std::erase_if(entries_, [&](const auto& entry) { return entry->Decl->Unit == unit; });
    std::erase_if(decls_, [&](const auto& decl) { return decl->Unit == unit; });
}

// An unknown GUID gives null here, not an exception as in Entry. Each entry is allocated on its
// own, so later registrations do not move it.
const TInterfaceEntry* TInvokableClassRegistry::FindInterface(std::string_view guid) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
        if (entry->Decl->GUID == guid) return entry.get();
    return nullptr;
}

const TInterfaceEntry* TInvokableClassRegistry::FindInterfaceByName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_)
        if (entry->Decl->Name == name) return entry.get();
    return nullptr;
}

// The result keeps the order of registration and is empty for an unknown unit.
std::vector<const TInterfaceEntry*> TInvokableClassRegistry::UnitInterfaces(std::string_view unit) const {
    std::lock_guard lock(mutex_);
    std::vector<const TInterfaceEntry*> found;
    for (const auto& entry : entries_)
        if (entry->Decl->Unit == unit) found.push_back(entry.get());
    return found;
}

// A pattern "urn:Stock#%operationName%" with the operation GetItem gives "urn:Stock#GetItem". Only
// the first placeholder is replaced, and a pattern without one is returned unchanged. An unknown
// interface or one without a pattern gives an empty text; the operation is not checked against the
// declaration.
std::string TInvokableClassRegistry::SOAPAction(std::string_view guid, std::string_view operation) const {
    const TInterfaceEntry* entry = FindInterface(guid);
    if (!entry || !entry->ActionPattern) return {};
    std::string action = *entry->ActionPattern;
    static constexpr std::string_view kName = "%operationName%";
    const std::size_t at = action.find(kName);
    if (at != std::string::npos) action.replace(at, kName.size(), operation);
    return action;
}

// Null means that no method details were registered; the operation may still be declared.
const TMethodInfo* TInvokableClassRegistry::MethodInfo(std::string_view guid, std::string_view operation) const {
    const TInterfaceEntry* entry = FindInterface(guid);
    if (!entry) return nullptr;
    // Taken only after FindInterface has released the same mutex, as a plain std::mutex must not
    // be locked twice by one thread.
    std::lock_guard lock(mutex_);
    auto at = entry->Methods.find(operation);
    return at == entry->Methods.end() ? nullptr : &at->second;
}

const TParamInfo* TInvokableClassRegistry::ParamInfo(std::string_view guid, std::string_view operation,
                                                     std::string_view param) const {
    const TInterfaceEntry* entry = FindInterface(guid);
    if (!entry) return nullptr;
    std::lock_guard lock(mutex_);
    // find is used at both levels instead of the brackets, which would add an empty record for
    // each name asked about.
    auto op = entry->Params.find(operation);
    if (op == entry->Params.end()) return nullptr;
    auto at = op->second.find(param);
    return at == op->second.end() ? nullptr : &at->second;
}

}  // namespace soap
