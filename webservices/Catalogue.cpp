/*
 * Turns a unit's declaration table, plain text with one declaration per line, into SOAP interface
 * and type registrations, and can print a unit's registrations back as text. RegisterCatalogue
 * drives a Loader in two steps: Read parses and checks the table and keeps the outcome as plans,
 * then Replay hands those plans to the two registries. Read goes over the lines twice, Declare
 * collecting names and Resolve linking them, so a type may be named before its own line. A unit
 * whose types another one shares has to be registered before the unit that shares them.
 */
#include "webservices/Catalogue.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "webservices/Catalogues.h"

namespace webservices {

using soap::ESOAPDeclarationError;
using soap::TTypeInfo;
using soap::TTypeKind;

// The unit name has to match exactly, case included, and the first matching entry wins. An unknown
// unit throws instead of giving an empty table, which would register nothing without a word.
std::string_view CatalogueText(std::string_view unit) {
    for (const CatalogueFile& file : Catalogues())
        if (file.Unit == unit) return file.Text;
    throw ESOAPDeclarationError("no declaration table for the unit " + std::string(unit));
}

namespace {

// A variable that is set but empty counts as unset, so blanking it brings the fallback back. The
// environment is read on each call, so a change reaches only namespaces resolved afterwards.
std::string Setting(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// Shapes a key for use in an environment variable name: nf-e.v4 becomes NF_E_V4. Only ASCII
// letters change, whatever the locale, and keys such as a-b and a.b end up with the same name.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c == '-' || c == '.') c = '_';
    return upper;
}

}  // namespace

// The length tests beside the prefixes send a bare prefix such as service: on to the throw at the
// end, so a symbol without its key is refused instead of yielding a cut-off namespace.
std::string ResolveNamespace(std::string_view symbol) {
    // A dash says outright that there is no namespace; an empty symbol gives the same empty
    // result.
    if (symbol == "-" || symbol.empty()) return {};
    // clr:A.B appends A.B to the base, so overriding KORVA_SOAP_WCF_BASE_URI moves all clr:
    // namespaces together, and rest with them because it resolves through this branch.
    if (symbol.starts_with("clr:") && symbol.size() > 4)
        return Setting("KORVA_SOAP_WCF_BASE_URI", "http://schemas.datacontract.org/2004/07/") +
               std::string(symbol.substr(4));
    // Adds a dot and the client name to the resolved clr: namespace; with no client set the result
    // ends in .Rest.Korva.
    if (symbol == "rest")
        return ResolveNamespace("clr:Dominio.ObjetosDeValor.WebService.Rest") + "." +
               Setting("KORVA_SOAP_REST_CLIENT", "Korva");
    if (symbol == "wcf-arrays")
        return Setting("KORVA_SOAP_WCF_ARRAYS", "http://schemas.microsoft.com/2003/10/Serialization/Arrays");
    if (symbol == "wcf-stream") return Setting("KORVA_SOAP_WCF_STREAM", "http://schemas.microsoft.com/Message");
    // service:nf-e looks up KORVA_SOAP_SERVICE_NF_E and falls back to urn:korva:service:nf-e/. The
    // fallback keeps the key's own spelling and ends in a slash, unlike the provider one; a value
    // from the environment is taken as it stands, with no slash added.
    if (symbol.starts_with("service:") && symbol.size() > 8) {
        const std::string key(symbol.substr(8));
        return Setting(("KORVA_SOAP_SERVICE_" + Upper(key)).c_str(), "urn:korva:service:" + key + "/");
    }
    if (symbol.starts_with("provider:") && symbol.size() > 9) {
        const std::string key(symbol.substr(9));
        return Setting(("KORVA_SOAP_PROVIDER_" + Upper(key)).c_str(), "urn:korva:provider:" + key);
    }
    if (symbol.starts_with("urn:") && symbol.size() > 4) return std::string(symbol);
    throw ESOAPDeclarationError("unknown namespace \"" + std::string(symbol) + "\"");
}

namespace {

// Words and keys are views into the table text, so a Line must not outlive that text.
struct Line {
    // Counted from 1 over all lines of the table, blank and comment ones included, so that an
    // error message points at the line an editor shows.
    int Number = 0;
    std::vector<std::string_view> Words;                 // the positional words, kind first
    std::map<std::string_view, std::string_view> Keys;  // key=value words
};

// Cuts the table at line feeds and each line at blanks. Lines without words are dropped, so a
// returned Line has at least one word and callers may read Words[0] unchecked.
std::vector<Line> Split(std::string_view table) {
    std::vector<Line> lines;
    int number = 0;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        std::string_view text = table.substr(0, end);
        // A last line without a line feed leaves end at npos; the rest then becomes empty and the
        // loop stops after this line.
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        ++number;
        Line line;
        line.Number = number;
        std::size_t at = 0;
        while (at < text.size()) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
            std::size_t stop = at;
            while (stop < text.size() && text[stop] != ' ' && text[stop] != '\t' && text[stop] != '\r') ++stop;
            // Only blanks were left on the line, so there is no further word to take.
            if (stop == at) break;
            const std::string_view word = text.substr(at, stop - at);
            // A # opens a comment only as the first character of a line's first word; further
            // along it is part of an ordinary word.
            if (line.Words.empty() && word.front() == '#') break;
            const std::size_t eq = word.find('=');
            // The word splits at its first equals sign, so a=b=c is key a with value b=c. A line's
            // first word stays positional even if it holds an equals sign, and a key given twice
            // keeps its last value.
            if (eq != std::string_view::npos && !line.Words.empty()) line.Keys[word.substr(0, eq)] = word.substr(eq + 1);
            else line.Words.push_back(word);
            at = stop;
        }
        if (!line.Words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// What a parameter or result line asks to have registered. Text is the bracketed attribute text,
// empty when the line yields neither a namespace nor an item name.
struct ParamReg {
    // Stays false when the line has none of ns, items and flags; Replay then passes over the
    // entry.
    bool Registered = false;
    std::string Text;
    soap::TIndexFlags Flags = 0;
    std::string External;
};

// One operation's registrations, kept apart from the interface's declaration because Replay makes
// them by GUID and operation name once the declaration has been moved away.
struct OperationPlan {
    std::string Guid;
    std::string Name;
    // Set by the presence of return= on the operation line, whatever its value.
    bool MethodInfo = false;
    std::string ReturnName;
    soap::TIndexFlags ResultFlags = 0;
    std::string External;
    std::vector<std::pair<std::string, ParamReg>> Params;  // parameters, then the result under its return name
};

struct InterfacePlan {
    // Owned here until Replay moves it into the registry, and null from then on.
    std::unique_ptr<soap::TInterfaceDecl> Decl;
    std::string Namespace;
    std::string Encoding;
    // Tells an action given as empty from no action at all.
    bool HasAction = false;
    std::string Action;
    bool Document = false;
};

struct TypePlan {
    // Points at a descriptor the loader owns or, for a shared line, at one registered by another
    // unit.
    const TTypeInfo* Type = nullptr;
    // Empty at first for an element class; Resolve copies in the base's name.
    soap::TXSName Name;
    bool Class = false;
    std::vector<std::pair<std::string, std::string>> ItemNames;  // property, [ArrayItemName="..."]
};

// Holds one unit's declarations between parsing and registration. An instance serves for one Read
// followed by one Replay, since Replay moves the interfaces and descriptors out of it.
class Loader {
public:
    Loader(std::string_view unit, soap::TRemotableClassRegistry& rem) : unit_(unit), rem_(rem) {}

    // The order of the passes matters: Resolve needs the names Declare took from all lines, and
    // classes are sealed only after their bases and properties are in place. Nothing is registered
    // here, so a throw leaves nothing to undo.
    void Read(std::string_view table) {
        const std::vector<Line> lines = Split(table);
        for (const Line& line : lines) Declare(line);
        for (const Line& line : lines) Resolve(line);
        for (const auto& [line, type] : shared_) CheckSharedClosure(*line, *type);
        shared_.clear();  // the lines go with this call
        for (auto& cls : classes_) Seal(*cls.second, 0);
        for (auto& plan : interfaces_)
            for (const soap::TOperationDecl& op : plan.Decl->Operations)
                if (!op.Result && methodReturns_.count(plan.Decl->Name + "." + op.Name))
                    throw ESOAPDeclarationError(unit_ + ": " + op.Name + " has method information but no result");
    }

    // Interfaces go in first, since the method and parameter registrations that follow refer to
    // them by GUID.
    void Replay(soap::TInvokableClassRegistry& inv) {
        for (InterfacePlan& plan : interfaces_) {
            // Copied before the next line moves the declaration away; the two calls after it still
            // need the GUID.
            const std::string guid = plan.Decl->GUID;
            inv.RegisterInterface(std::move(plan.Decl), plan.Namespace, plan.Encoding);
            if (plan.HasAction) inv.RegisterDefaultSOAPAction(guid, plan.Action);
            if (plan.Document) inv.RegisterInvokeOptions(guid, soap::TInvokeOption::ioDocument);
        }
        for (const OperationPlan& op : operations_) {
            if (op.MethodInfo)
                inv.RegisterMethodInfo(op.Guid, op.Name, op.External, "[ReturnName=\"" + op.ReturnName + "\"]",
                                       op.ResultFlags);
            for (const auto& [name, reg] : op.Params)
                if (reg.Registered) inv.RegisterParamInfo(op.Guid, op.Name, name, reg.External, reg.Text, reg.Flags);
        }
        // Types go in by table order, shared ones included, so a descriptor defined by another
        // unit is registered under this unit as well.
        for (const TypePlan& type : types_) {
            if (type.Class) {
                // The cast holds because Class is set only for descriptors of class kind.
                const auto& cls = static_cast<const soap::TClassInfo&>(*type.Type);
                rem_.RegisterXSClass(unit_, cls, type.Name.Namespace, cls.Name(), XmlIfDifferent(type));
                for (const auto& [property, text] : type.ItemNames) rem_.RegisterExternalPropName(cls, property, text);
            } else {
                rem_.RegisterXSInfo(unit_, *type.Type, type.Name.Namespace, type.Type->Name(), XmlIfDifferent(type));
            }
        }
        // Ownership passes last. Until then the loader keeps the descriptors alive, so a replay
        // that throws earlier can be undone while the pointers to them are still good.
        rem_.Adopt(std::move(owned_));
    }

private:
    // A base of the unit is laid out before the classes that stand on it.
    void Seal(soap::TClassInfo& cls, std::size_t depth) {
        // The class may already have been sealed as the base of one handled before it.
        if (cls.Sealed()) return;
        // A chain of distinct classes cannot be longer than the unit's class count, so going
        // deeper means a cycle. With a single class based on itself, depths 0 and 1 pass and depth
        // 2 exceeds the count of 1.
        if (depth > classes_.size()) throw ESOAPDeclarationError(unit_ + ": " + cls.Name() + " derives from itself");
        if (const soap::TClassInfo* base = cls.Base(); base && !base->Sealed()) {
            // Finds the unit's own, modifiable descriptor for the base. The address is compared as
            // well as the name, so an unsealed base that belongs elsewhere is refused rather than
            // sealed from here.
            auto own = classes_.find(base->Name());
            if (own == classes_.end() || own->second != base)
                throw ESOAPDeclarationError(unit_ + ": the base of " + cls.Name() + " is not laid out");
            Seal(*own->second, depth + 1);
        }
        cls.Seal();
    }

    // A shared data contract is the same all the way down: every type it names
    // is, in this unit, the very descriptor the defining unit registered, never
    // an own type that only bears the name.
    void CheckSharedClosure(const Line& line, const TTypeInfo& type) const {
        const auto check = [&](const TTypeInfo* named) {
            // No base or element type means nothing to check. Scalars are recognised by address
            // and need no shared line.
            if (!named || soap::ScalarType(named->Name()) == named) return;
            // One level is enough per type: a descriptor of another unit enters scope_ only
            // through a shared line, and each shared line gets this same check, so together they
            // cover the full chain.
            auto at = scope_.find(named->Name());
            if (at == scope_.end() || at->second != named)
                Fail(line, type.Name() + " names " + named->Name() + ", which the unit does not share with " + type.Unit());
        };
        if (type.Kind() == TTypeKind::Array) check(static_cast<const soap::TArrayTypeInfo&>(type).ElementType());
        if (type.Kind() != TTypeKind::Class) return;
        const auto& cls = static_cast<const soap::TClassInfo&>(type);
        check(cls.Base());
        for (const auto& prop : cls.OwnProperties()) check(prop->Type);
    }

    // Being noreturn, it lets callers such as Interface end on it without returning a value.
    [[noreturn]] void Fail(const Line& line, const std::string& message) const {
        throw ESOAPDeclarationError(unit_ + ", line " + std::to_string(line.Number) + ": " + message);
    }

    // An empty result means that the wire name is the type's own name.
    static std::string XmlIfDifferent(const TypePlan& type) {
        return type.Name.XMLName == type.Type->Name() ? std::string() : type.Name.XMLName;
    }

    std::string_view Word(const Line& line, std::size_t index, const char* what) const {
        if (index >= line.Words.size()) Fail(line, std::string("missing ") + what);
        return line.Words[index];
    }

    // An absent optional key and one with an empty value both come back empty; callers that must
    // tell them apart count the key in line.Keys.
    std::string_view Key(const Line& line, std::string_view key, bool required = false) const {
        auto at = line.Keys.find(key);
        if (at == line.Keys.end()) {
            if (required) Fail(line, "missing " + std::string(key) + "=");
            return {};
        }
        return at->second;
    }

    // The word count includes the kind, so 3 means two words after it, which is why the message
    // subtracts one. This check has to come before a line's further words are read, because they
    // are indexed without a bounds test.
    void CheckKeys(const Line& line, std::initializer_list<std::string_view> allowed, std::size_t words) const {
        for (const auto& [key, value] : line.Keys) {
            bool ok = false;
            for (std::string_view a : allowed) ok = ok || key == a;
            if (!ok) Fail(line, "unknown key " + std::string(key) + "=");
        }
        if (line.Words.size() != words) Fail(line, "expected " + std::to_string(words - 1) + " words after the kind");
    }

    // Throws again through Fail, because ResolveNamespace does not know which line the symbol came
    // from.
    std::string Namespace(const Line& line, std::string_view symbol) const {
        try {
            return ResolveNamespace(symbol);
        } catch (const ESOAPDeclarationError& e) {
            Fail(line, e.what());
        }
    }

    soap::TIndexFlags Flags(const Line& line, std::string_view text) const {
        try {
            return soap::ParseIndexFlags(text);
        } catch (const ESOAPDeclarationError& e) {
            Fail(line, e.what());
        }
    }

    // Scalars are tried first, then the unit's own and shared types. A type of another unit stays
    // unknown here until a shared line brings it into scope.
    const TTypeInfo& Type(const Line& line, std::string_view name) const {
        if (const TTypeInfo* scalar = soap::ScalarType(name)) return *scalar;
        auto at = scope_.find(std::string(name));
        if (at == scope_.end()) Fail(line, "unknown type " + std::string(name));
        return *at->second;
    }

    template <class T>
    T& Own(const Line& line, std::unique_ptr<T> type) {
        // The reference outlives the move below, which transfers the pointer and leaves the object
        // where it is.
        T& ref = *type;
        // Type looks up scalars first, so a declared type with a scalar's name could never be
        // reached.
        if (soap::ScalarType(ref.Name())) Fail(line, ref.Name() + " is a scalar type's name");
        if (!scope_.emplace(ref.Name(), &ref).second) Fail(line, ref.Name() + " declared twice");
        owned_.push_back(std::move(type));
        return ref;
    }

    void AddType(const TTypeInfo& type, soap::TXSName name, bool isClass) {
        // The map gets its copy before the next line moves the name into the plan; the other order
        // would store a moved-from name.
        xsNames_[&type] = name;
        types_.push_back(TypePlan{&type, std::move(name), isClass, {}});
    }

    // First pass: every name of the unit, so that a line may name a type declared further down.
    void Declare(const Line& line) {
        const std::string_view kind = line.Words[0];
        if (kind == "enum") {
            CheckKeys(line, {"ns", "xml"}, 3);
            std::vector<std::string> values;
            std::set<std::string_view> seen;
            std::string_view list = line.Words[2];
            while (!list.empty()) {
                const std::size_t comma = list.find(',');
                const std::string_view value = list.substr(0, comma);
                // a,b gives the values a and b in that order; a,,b fails on the empty middle value
                // and a,a on the repeated one.
                if (value.empty() || !seen.insert(value).second) Fail(line, "empty or repeated value");
                values.emplace_back(value);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            }
            auto& type = Own(line, std::make_unique<soap::TEnumTypeInfo>(unit_, std::string(line.Words[1]), std::move(values)));
            AddType(type, WireName(line, type.Name()), false);
        } else if (kind == "array") {
            CheckKeys(line, {"ns", "xml"}, 3);
            auto& type = Own(line, std::make_unique<soap::TArrayTypeInfo>(unit_, std::string(line.Words[1])));
            // Resolve sets the element type through this pointer, as scope_ holds const ones only.
            arrays_.emplace(type.Name(), &type);
            AddType(type, WireName(line, type.Name()), false);
        } else if (kind == "text") {
            CheckKeys(line, {"ns", "xml"}, 2);
            auto& type = Own(line, std::make_unique<TTypeInfo>(TTypeKind::Text, unit_, std::string(line.Words[1])));
            AddType(type, WireName(line, type.Name()), false);
        } else if (kind == "class" || kind == "element") {
            if (kind == "class") CheckKeys(line, {"ns", "xml", "base"}, 2);
            else CheckKeys(line, {}, 3);
            auto& cls = Own(line, std::make_unique<soap::TClassInfo>(unit_, std::string(line.Words[1])));
            classes_.emplace(cls.Name(), &cls);
            // An element class stands under its base's name, known once the base is.
            AddType(cls, kind == "class" ? WireName(line, cls.Name()) : soap::TXSName{}, true);
        } else if (kind == "shared") {
            CheckKeys(line, {}, 3);
            const std::string name(line.Words[1]), from(line.Words[2]);
            if (from == unit_) Fail(line, "a unit shares nothing with itself");
            // Looks in the registry itself, so the defining unit must have been registered before
            // this table is read.
            const TTypeInfo* type = rem_.FindType(from, name);
            if (!type) Fail(line, name + " is not registered by " + from);
            const soap::TXSName* wire = rem_.XSName(*type);
            // Goes into scope_ but not into owned_, unlike the types passed through Own: the
            // descriptor belongs to the other unit.
            if (!scope_.emplace(name, type).second) Fail(line, name + " declared twice");
            AddType(*type, *wire, type->Kind() == TTypeKind::Class);
            // The check waits until all lines are declared, since the types this one names may
            // have their shared lines further down.
            shared_.emplace_back(&line, type);
            if (type->Kind() == TTypeKind::Class)
                for (const soap::TPropInfo* prop : static_cast<const soap::TClassInfo*>(type)->Properties()) {
                    const std::string item = rem_.ItemName(*static_cast<const soap::TClassInfo*>(type), prop->Name);
                    // Properties inherited from a base are left out; an item name is registered
                    // under the class that owns the property. The bare name is wrapped in its
                    // attribute text again because that is the form Replay passes on.
                    if (!item.empty() && prop->Owner == type)
                        types_.back().ItemNames.emplace_back(prop->Name, "[ArrayItemName=\"" + item + "\"]");
                }
        } else if (kind == "interface") {
            CheckKeys(line, {"ns", "encoding", "action", "style"}, 3);
            InterfacePlan plan;
            plan.Decl = std::make_unique<soap::TInterfaceDecl>();
            plan.Decl->Unit = unit_;
            plan.Decl->Name = std::string(line.Words[1]);
            plan.Decl->GUID = std::string(line.Words[2]);
            plan.Namespace = Namespace(line, Key(line, "ns", true));
            plan.Encoding = std::string(Key(line, "encoding"));
            if (line.Keys.count("action")) {
                const std::string_view action = Key(line, "action");
                // Everything before the first plus sign is a namespace symbol and the rest is
                // appended as it stands: urn:a+/b becomes urn:a/b. Without a plus sign the action
                // is taken literally.
                const std::size_t plus = action.find('+');
                plan.HasAction = true;
                plan.Action = plus == std::string_view::npos
                                  ? std::string(action)
                                  : Namespace(line, action.substr(0, plus)) + std::string(action.substr(plus + 1));
            }
            const std::string_view style = Key(line, "style");
            if (style != "" && style != "document" && style != "rpc") Fail(line, "unknown style " + std::string(style));
            plan.Document = style == "document";
            // Both must be unique within the table: later lines find the interface by name, while
            // its registrations are made by GUID.
            for (const InterfacePlan& other : interfaces_)
                if (other.Decl->Name == plan.Decl->Name || other.Decl->GUID == plan.Decl->GUID)
                    Fail(line, plan.Decl->Name + " declared twice");
            interfaces_.push_back(std::move(plan));
        } else if (kind != "property" && kind != "operation" && kind != "parameter" && kind != "result") {
            Fail(line, "unknown kind of line " + std::string(kind));
        }
    }

    // A type line must carry ns, though a dash there gives an empty namespace. Without xml the
    // wire name is the type's own name.
    soap::TXSName WireName(const Line& line, const std::string& name) const {
        const std::string_view xml = Key(line, "xml");
        return {Namespace(line, Key(line, "ns", true)), xml.empty() ? name : std::string(xml)};
    }

    // The reference stays good throughout the second pass, as interfaces_ grows only during the
    // first.
    InterfacePlan& Interface(const Line& line, std::string_view name) {
        for (InterfacePlan& plan : interfaces_)
            if (plan.Decl->Name == name) return plan;
        Fail(line, "unknown interface " + std::string(name));
    }

    // The reference lasts only until the next operation is added to the interface, which may move
    // the vector's elements.
    soap::TOperationDecl& CurrentOperation(const Line& line, std::string_view intf, std::string_view op) {
        InterfacePlan& plan = Interface(line, intf);
        if (plan.Decl->Operations.empty() || plan.Decl->Operations.back().Name != op || operations_.empty() ||
            operations_.back().Name != op)
            Fail(line, "a parameter or result stands after its operation's line");
        return plan.Decl->Operations.back();
    }

    ParamReg Registration(const Line& line) const {
        ParamReg reg;
        const std::string_view ns = Key(line, "ns"), items = Key(line, "items"), external = Key(line, "external");
        // Presence counts, not the value: ns=- registers the entry although its namespace, and so
        // its text, is empty.
        reg.Registered = line.Keys.count("ns") || line.Keys.count("items") || line.Keys.count("flags");
        std::string text;
        const std::string resolved = ns.empty() ? std::string() : Namespace(line, ns);
        if (!resolved.empty()) text = "Namespace=\"" + resolved + "\"";
        // With ns=urn:a and items=b the text becomes [Namespace="urn:a", ArrayItemName="b"]; the
        // comma appears only when a namespace came first.
        if (!items.empty()) text += (text.empty() ? "" : ", ") + std::string("ArrayItemName=\"") + std::string(items) + "\"";
        reg.Text = text.empty() ? std::string() : "[" + text + "]";
        reg.Flags = Flags(line, Key(line, "flags"));
        reg.External = std::string(external);
        return reg;
    }

    // Second pass: types, bases, properties and operations.
    void Resolve(const Line& line) {
        const std::string_view kind = line.Words[0];
        if (kind == "array") {
            // The lookup cannot miss, because the first pass entered each array line under this
            // name; the same goes for the classes below.
            soap::TArrayTypeInfo& array = *arrays_.at(std::string(line.Words[1]));
            const TTypeInfo& element = Type(line, line.Words[2]);
            if (element.Kind() == TTypeKind::Array || element.Kind() == TTypeKind::XMLDocument)
                Fail(line, "an array of " + element.Name());
            // Set only now because the element type may be declared further down than the array.
            array.SetElementType(element);
        } else if (kind == "class" || kind == "element") {
            auto& cls = *classes_.at(std::string(line.Words[1]));
            const std::string_view baseName = kind == "class" ? Key(line, "base") : line.Words[2];
            // A class without a base is complete at this point; an element line has its base as a
            // required word.
            if (baseName.empty()) return;
            const TTypeInfo& base = Type(line, baseName);
            if (base.Kind() != TTypeKind::Class) Fail(line, std::string(baseName) + " is not a class");
            const auto& baseClass = static_cast<const soap::TClassInfo&>(base);
            cls.SetBase(baseClass, kind == "element");
            if (kind == "element") {
                if (baseClass.IsElementClass()) Fail(line, "an element class stands on a complex type");
                // The plan was made with an empty name in the first pass. xsNames_ also covers
                // shared classes, so the base may come from another unit.
                for (TypePlan& plan : types_)
                    if (plan.Type == &cls) plan.Name = xsNames_.at(&baseClass);
            }
        } else if (kind == "property") {
            CheckKeys(line, {"items"}, 5);
            // classes_ holds the unit's own classes only, so a property line cannot alter a shared
            // class that another unit defined.
            auto at = classes_.find(std::string(line.Words[1]));
            if (at == classes_.end()) Fail(line, "unknown class " + std::string(line.Words[1]));
            soap::TClassInfo& cls = *at->second;
            if (cls.IsElementClass()) Fail(line, "an element class adds no property");
            const std::string name(line.Words[2]);
            for (const auto& prop : cls.OwnProperties())
                if (prop->Name == name) Fail(line, cls.Name() + "." + name + " declared twice");
            const TTypeInfo& type = Type(line, line.Words[3]);
            cls.AddProperty(name, type, Flags(line, line.Words[4]));
            const std::string_view items = Key(line, "items");
            if (!items.empty()) {
                if (type.Kind() != TTypeKind::Array) Fail(line, "items named for a property that is no array");
                // Item names are kept with the class's plan rather than in the descriptor, since
                // Replay registers them separately, after the class.
                for (TypePlan& plan : types_)
                    if (plan.Type == &cls) plan.ItemNames.emplace_back(name, "[ArrayItemName=\"" + std::string(items) + "\"]");
            }
        } else if (kind == "operation") {
            CheckKeys(line, {"return", "flags", "external"}, 3);
            InterfacePlan& plan = Interface(line, line.Words[1]);
            const std::string name(line.Words[2]);
            // Overloads are refused, because method and parameter registrations find an operation
            // by its name within the interface.
            if (plan.Decl->FindOperation(name)) Fail(line, name + " declared twice");
            // Parameters and result start empty and are filled by the lines that follow.
            plan.Decl->Operations.push_back(soap::TOperationDecl{name, {}, nullptr});
            OperationPlan op;
            op.Guid = plan.Decl->GUID;
            op.Name = name;
            op.MethodInfo = line.Keys.count("return") > 0;
            op.ReturnName = std::string(Key(line, "return"));
            op.ResultFlags = Flags(line, Key(line, "flags"));
            op.External = std::string(Key(line, "external"));
            // Remembered as interface.operation, so that Read can refuse an operation that names a
            // return but never gets a result line.
            if (op.MethodInfo) methodReturns_.insert(plan.Decl->Name + "." + name);
            operations_.push_back(std::move(op));
        } else if (kind == "parameter") {
            CheckKeys(line, {"ns", "items", "flags", "external"}, 6);
            soap::TOperationDecl& op = CurrentOperation(line, line.Words[1], line.Words[2]);
            // Fixes the order of lines: parameters first, then the result.
            if (op.Result) Fail(line, "a parameter after the result");
            const std::string name(line.Words[3]);
            for (const soap::TParamDecl& p : op.Params)
                if (p.Name == name) Fail(line, name + " declared twice");
            const std::string_view dir = line.Words[5];
            soap::TParamDirection direction = soap::TParamDirection::In;
            if (dir == "out") direction = soap::TParamDirection::Out;
            else if (dir == "inout") direction = soap::TParamDirection::InOut;
            else if (dir != "in") Fail(line, "unknown direction " + std::string(dir));
            op.Params.push_back(soap::TParamDecl{name, &Type(line, line.Words[4]), direction});
            // Kept even when the line asks for no registration; Replay does the filtering.
            operations_.back().Params.emplace_back(name, Registration(line));
        } else if (kind == "result") {
            CheckKeys(line, {"ns", "items", "flags"}, 4);
            soap::TOperationDecl& op = CurrentOperation(line, line.Words[1], line.Words[2]);
            if (op.Result) Fail(line, "a second result");
            op.Result = &Type(line, line.Words[3]);
            OperationPlan& plan = operations_.back();
            ParamReg reg = Registration(line);
            // A result is registered like a parameter under the operation's return name, so
            // without return= there would be no name to register it by.
            if (reg.Registered && !plan.MethodInfo) Fail(line, "a result registered without a return name");
            if (reg.Registered) plan.Params.emplace_back(plan.ReturnName, std::move(reg));
        }
    }

    std::string unit_;
    soap::TRemotableClassRegistry& rem_;
    // Keeps the unit's own descriptors alive while plans and maps point at them, until Replay
    // hands them to the registry.
    std::vector<std::unique_ptr<TTypeInfo>> owned_;
    // Own and shared types by name; scalars are not entered.
    std::map<std::string, const TTypeInfo*> scope_;
    std::map<std::string, soap::TArrayTypeInfo*> arrays_;  // the unit's own arrays
    std::map<std::string, soap::TClassInfo*> classes_;  // the unit's own classes
    // Wire names by descriptor, for element classes that take over their base's name.
    std::map<const TTypeInfo*, soap::TXSName> xsNames_;
    std::vector<TypePlan> types_;
    std::vector<InterfacePlan> interfaces_;
    std::vector<OperationPlan> operations_;
    std::set<std::string> methodReturns_;
    // The line pointers lead into Read's local vector, so they are good only while Read runs.
    std::vector<std::pair<const Line*, const TTypeInfo*>> shared_;
};

}  // namespace

void RegisterCatalogue(std::string_view unit, std::string_view table, soap::TInvokableClassRegistry& inv,
                       soap::TRemotableClassRegistry& rem) {
    const std::string name(unit);
    // Once per load: a second registration adds nothing.
    if (rem.IsUnitRegistered(name) || !inv.UnitInterfaces(name).empty()) return;
    // Stands outside the try so that it is still alive in the handler, where the registries may
    // hold pointers to descriptors it owns.
    Loader loader(name, rem);
    // Reading only looks things up in rem, so an error in the table needs no undoing and may leave
    // the function directly.
    loader.Read(table);
    try {
        loader.Replay(inv);
    } catch (...) {
        // No half-registered unit.
        inv.UnregisterUnit(name);
        rem.UnregisterUnit(name);
        throw;
    }
}

namespace {

// Scalars and XML documents have no case of their own: the default casts to a class, so only
// descriptors a table can register may be passed in.
std::string Kind(const TTypeInfo& type) {
    switch (type.Kind()) {
    case TTypeKind::Enumeration: return "enum";
    case TTypeKind::Array: return "array";
    case TTypeKind::Text: return "text";
    default: return static_cast<const soap::TClassInfo&>(type).IsElementClass() ? "element" : "class";
    }
}

}  // namespace

// Lists interfaces first, then each interface's operations with their parameters and result, then
// the types with their properties. A dash stands for an absent or empty value in most fields,
// while optional ones such as external= and items= are left out.
std::string DumpUnit(std::string_view unit, const soap::TInvokableClassRegistry& inv,
                     const soap::TRemotableClassRegistry& rem) {
    std::string out;
    const auto add = [&out](const std::string& line) { out += line + "\n"; };
    // A null entry prints as unregistered, which sets it apart from a parameter registered with an
    // empty namespace, shown as ns=-.
    const auto paramText = [](const soap::TParamInfo* info) {
        if (!info) return std::string(" unregistered");
        std::string text;
        if (!info->ExternalName.empty()) text += " external=" + info->ExternalName;
        text += " ns=" + (info->Namespace.empty() ? std::string("-") : info->Namespace);
        if (!info->ItemName.empty()) text += " items=" + info->ItemName;
        return text + " flags=" + soap::IndexFlagsText(info->Flags);
    };
    for (const soap::TInterfaceEntry* entry : inv.UnitInterfaces(unit)) {
        const soap::TInterfaceDecl& decl = *entry->Decl;
        add("interface " + decl.Name + " " + decl.GUID + " ns=" + entry->Namespace +
            " encoding=" + (entry->Encoding.empty() ? std::string("-") : entry->Encoding) +
            " style=" + (entry->Options == soap::TInvokeOption::ioDocument ? "document" : "rpc") +
            " action=" + (entry->ActionPattern ? *entry->ActionPattern : std::string("-")));
    }
    for (const soap::TInterfaceEntry* entry : inv.UnitInterfaces(unit)) {
        const soap::TInterfaceDecl& decl = *entry->Decl;
        int slot = 0;
        for (const soap::TOperationDecl& op : decl.Operations) {
            // Operations are numbered from 1 within each interface, in declaration order, so a
            // change of order shows up in the text.
            const std::string where = decl.Name + " " + std::to_string(++slot) + " " + op.Name;
            // The action the registry gives for this one operation, whereas the interface line
            // above prints the pattern as stored.
            const std::string action = inv.SOAPAction(decl.GUID, op.Name);
            add("operation " + where + " result=" + (op.Result ? op.Result->Name() : std::string("-")) +
                " action=" + (action.empty() ? std::string("-") : action));
            const soap::TMethodInfo* method = inv.MethodInfo(decl.GUID, op.Name);
            if (method)
                add("  method " + where + (method->ExternalName.empty() ? "" : " external=" + method->ExternalName) +
                    " return=" + method->ReturnName + " flags=" + soap::IndexFlagsText(method->ResultFlags));
            for (const soap::TParamDecl& p : op.Params)
                add("  parameter " + where + " " + p.Name + " " + p.Type->Name() + " " +
                    soap::DirectionText(p.Direction) + paramText(inv.ParamInfo(decl.GUID, op.Name, p.Name)));
            // Looked up under the return name, matching how Replay registers a result. Without
            // method information there is no such name, and the result type shows only on the
            // operation line.
            if (method && op.Result)
                add("  result " + where + " " + method->ReturnName + " " + op.Result->Name() +
                    paramText(inv.ParamInfo(decl.GUID, op.Name, method->ReturnName)));
        }
    }
    for (const TTypeInfo* type : rem.UnitTypes(unit)) {
        const soap::TXSName* name = rem.XSName(*type);
        std::string line = Kind(*type) + " " + type->Name() + " ns=" + (name->Namespace.empty() ? "-" : name->Namespace) +
                           " xml=" + name->XMLName;
        // Marks a shared type with the unit that defined it; the unit's own types carry no from=.
        if (type->Unit() != unit) line += " from=" + type->Unit();
        if (type->Kind() == TTypeKind::Enumeration) {
            std::string values;
            for (const std::string& v : static_cast<const soap::TEnumTypeInfo*>(type)->Values())
                values += (values.empty() ? "" : ",") + v;
            line += " values=" + values;
        } else if (type->Kind() == TTypeKind::Array) {
            line += " of=" + static_cast<const soap::TArrayTypeInfo*>(type)->ElementType()->Name();
        } else if (type->Kind() == TTypeKind::Class) {
            const auto* cls = static_cast<const soap::TClassInfo*>(type);
            if (cls->Base()) line += " base=" + cls->Base()->Name();
        }
        add(line);
        // Only classes have properties to list below their line.
        if (type->Kind() != TTypeKind::Class) continue;
        const auto* cls = static_cast<const soap::TClassInfo*>(type);
        // A base's properties stand under the base.
        for (const auto& prop : cls->OwnProperties()) {
            std::string p = "  property " + cls->Name() + "." + prop->Name + " " + prop->Type->Name() + " " +
                            soap::IndexFlagsText(prop->Flags);
            // The item name comes from the registry, as the property's descriptor does not carry
            // it.
            const std::string item = rem.ItemName(*cls, prop->Name);
            if (!item.empty()) p += " items=" + item;
            add(p);
        }
    }
    return out;
}

}  // namespace webservices
