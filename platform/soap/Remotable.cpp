/*
 * Keeps a message's property values in typed slots laid out by its class descriptor, and converts
 * XML Schema date-times and decimals from text. The constructor gives each slot an empty value
 * whose variant alternative then stays fixed; Set checks a new value against it, and the getters
 * read that same alternative. A message owns the objects in its slots, and each held object points
 * back through holder_, which keeps it in one message at a time. The destructor reports to one
 * observer shared by all messages, then frees the owned objects.
 */
#include "platform/soap/Remotable.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace soap {

namespace {

TFreeObserver& Observer() {
    static TFreeObserver observer;
    return observer;
}

// The empty value a slot of the type starts with.
TValue EmptyValue(const TTypeInfo& type) {
    // The type returned matters as much as the value: it selects the variant alternative that Set
    // later demands. That is why the zeros are typed, as int16_t{0} and int32_t{0} are different
    // alternatives.
    switch (type.Kind()) {
    case TTypeKind::String:
    case TTypeKind::WideString:
    case TTypeKind::Text: return std::string();
    case TTypeKind::Integer:
    case TTypeKind::Enumeration: return int32_t{0};
    case TTypeKind::SmallInt: return int16_t{0};
    case TTypeKind::Int64: return int64_t{0};
    case TTypeKind::Byte: return uint8_t{0};
    case TTypeKind::Double: return 0.0;
    case TTypeKind::Boolean: return false;
    case TTypeKind::Variant: return rtl::Variant();
    case TTypeKind::DateTime:
    case TTypeKind::Decimal:
    case TTypeKind::Class: return std::unique_ptr<TRemotable>();
    case TTypeKind::Array: {
        const TTypeInfo* element = static_cast<const TArrayTypeInfo&>(type).ElementType();
        // An array of objects owns its items, an array of plain values stores them directly, so
        // the two take different alternatives.
        if (element && element->IsObject()) return TObjectArray();
        return TScalarArray();
    }
    case TTypeKind::XMLDocument: return IXMLDocument();
    }
    return std::string();
}

// The alternative of TScalar that an array item of the type takes.
std::size_t ScalarIndex(const TTypeInfo& type) {
    // The numbers are positions in TScalar and must follow any change to its order. Set also
    // relies on position 1 being int32_t, the alternative that integers and enumerations share.
    switch (type.Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Enumeration: return 1;
    case TTypeKind::SmallInt: return 2;
    case TTypeKind::Int64: return 3;
    case TTypeKind::Byte: return 4;
    case TTypeKind::Double: return 5;
    case TTypeKind::Boolean: return 6;
    case TTypeKind::Variant: return 7;
    default: return 0;
    }
}

bool OrdinalFits(const TTypeInfo& type, int32_t ordinal) {
    if (type.Kind() != TTypeKind::Enumeration) return true;
    const auto& values = static_cast<const TEnumTypeInfo&>(type).Values();
    // An enumeration of three values accepts the ordinals 0 to 2; one without values accepts none.
    return ordinal >= 0 && static_cast<std::size_t>(ordinal) < values.size();
}

}  // namespace

// Replaces the observer for all messages, existing ones included; an empty observer switches the
// reports off.
void SetFreeObserver(TFreeObserver observer) { Observer() = std::move(observer); }

TRemotable::TRemotable(const TClassInfo& cls) : type_(&cls) {
    // Slot numbers come from the finished layout, so a class that is not yet sealed cannot be
    // instantiated.
    if (!cls.Sealed()) throw ESOAPDeclarationError(cls.Name() + ": the class is not laid out");
    slots_.reserve(cls.Properties().size());
    // Slots are appended in the order of Properties() and later indexed by each property's Slot,
    // so that list has to be in slot order.
    for (const TPropInfo* prop : cls.Properties()) slots_.push_back(Slot{EmptyValue(*prop->Type), false});
}

// A scalar object such as a date-time has no slots; ClassInfo gives nullptr for it, and looking up
// a property on it throws.
TRemotable::TRemotable(const TTypeInfo& xsType) : type_(&xsType) {}

TRemotable::~TRemotable() {
    // The observer runs before anything is freed, so it still sees the message with its contents.
    if (const TFreeObserver& observer = Observer()) observer(*this);
    // Frees from the most derived class up to the root, each class releasing only the properties
    // it declares itself.
    for (const TClassInfo* cls = ClassInfo(); cls; cls = cls->Base()) FreeOwned(*cls);
}

// Object arrays go first, item by item from the front, then single objects and XML documents.
// Resetting the items one by one fixes their order, which clear() alone does not promise.
void TRemotable::FreeOwned(const TClassInfo& cls) {
    for (const auto& prop : cls.OwnProperties()) {
        if (!prop->IsObjectArray()) continue;
        auto& items = std::get<TObjectArray>(slots_[prop->Slot].value);
        for (auto& item : items) item.reset();
        items.clear();
    }
    for (const auto& prop : cls.OwnProperties()) {
        TValue& value = slots_[prop->Slot].value;
        if (prop->Type->IsObject()) std::get<std::unique_ptr<TRemotable>>(value).reset();
        else if (prop->Type->Kind() == TTypeKind::XMLDocument) std::get<IXMLDocument>(value).reset();
    }
}

const TClassInfo* TRemotable::ClassInfo() const {
    return type_->Kind() == TTypeKind::Class ? static_cast<const TClassInfo*>(type_) : nullptr;
}

const TPropInfo& TRemotable::Property(std::string_view name) const {
    const TClassInfo* cls = ClassInfo();
    const TPropInfo* prop = cls ? cls->FindProperty(name) : nullptr;
    if (!prop) throw ESOAPDeclarationError(type_->Name() + " has no property " + std::string(name));
    return *prop;
}

const TValue& TRemotable::Get(std::string_view property) const { return slots_[Property(property).Slot].value; }

bool TRemotable::IsStored(std::string_view property) const {
    const TPropInfo& prop = Property(property);
    // A required property is written even when it was never set; an optional one only after Set
    // has marked it.
    return !prop.Optional() || slots_[prop.Slot].specified;
}

bool TRemotable::Specified(std::string_view property) const { return slots_[Property(property).Slot].specified; }

// Only checks whether `object` may be placed in this message; ownership and holder_ are left to
// Set.
void TRemotable::Adopt(TRemotable& object, const TTypeInfo& expected, const TPropInfo& prop) {
    const std::string where = type_->Name() + "." + prop.Name;
    // Types are compared by descriptor address, so two types that merely share a name do not
    // match. For classes a derived object also fits a property of its base class.
    bool fits = &object.Type() == &expected;
    if (!fits && expected.Kind() == TTypeKind::Class && object.ClassInfo())
        fits = object.ClassInfo()->InheritsFrom(static_cast<const TClassInfo&>(expected));
    if (!fits) throw ESOAPDeclarationError(where + ": a " + object.Type().Name() + " is not a " + expected.Name());
    if (object.holder_) throw ESOAPDeclarationError(where + ": the object already belongs to another message");
    // Walks from this message up through its holders. If A holds B, putting A into B is refused:
    // the walk starts at B, reaches A and finds the object itself. Such a ring of owners would
    // never be freed.
    for (const TRemotable* m = this; m; m = m->holder_)
        if (m == &object) throw ESOAPDeclarationError(where + ": a message cannot hold itself");
}

// Takes ownership of `value`. Checks come before the swap, so when one throws the slot keeps its
// old content, and the objects passed in are destroyed with `value`.
void TRemotable::Set(std::string_view property, TValue value) {
    const TPropInfo& prop = Property(property);
    const std::string where = type_->Name() + "." + prop.Name;
    Slot& slot = slots_[prop.Slot];
    // No conversion takes place: an int32_t offered to an Int64 property is refused.
    if (value.index() != slot.value.index())
        throw ESOAPDeclarationError(where + ": the value is not a " + prop.Type->Name());
    if (auto* object = std::get_if<std::unique_ptr<TRemotable>>(&value)) {
        if (*object) Adopt(**object, *prop.Type, prop);
        if (*object) (*object)->holder_ = this;
    } else if (auto* items = std::get_if<TObjectArray>(&value)) {
        const TTypeInfo& element = *static_cast<const TArrayTypeInfo*>(prop.Type)->ElementType();
        for (const auto& item : *items) {
            // Null items are allowed in an object array and keep their place.
            if (!item) continue;
            Adopt(*item, element, prop);
        }
        for (auto& item : *items)
            if (item) item->holder_ = this;
    } else if (auto* scalars = std::get_if<TScalarArray>(&value)) {
        const TTypeInfo& element = *static_cast<const TArrayTypeInfo*>(prop.Type)->ElementType();
        for (const TScalar& item : *scalars) {
            if (item.index() != ScalarIndex(element)) throw ESOAPDeclarationError(where + ": an item is not a " + element.Name());
            // Index 1 serves plain integers too; OrdinalFits lets those through and limits
            // enumerations only.
            if (item.index() == 1 && !OrdinalFits(element, std::get<int32_t>(item)))
                throw ESOAPDeclarationError(where + ": no value of " + element.Name() + " has that ordinal");
        }
    } else if (auto* ordinal = std::get_if<int32_t>(&value)) {
        if (!OrdinalFits(*prop.Type, *ordinal))
            throw ESOAPDeclarationError(where + ": no value of " + prop.Type->Name() + " has that ordinal");
    }
    // The replaced value goes with `value` when this returns: its objects are destroyed once.
    std::swap(slot.value, value);
    // Setting counts as specifying even when the value is empty or a null object.
    if (prop.Optional()) slot.specified = true;
}

// Moves the object out to the caller and leaves a null pointer of the same alternative in the
// slot. An empty slot gives nullptr; a property of another kind throws.
std::unique_ptr<TRemotable> TRemotable::Release(std::string_view property) {
    const TPropInfo& prop = Property(property);
    auto* object = std::get_if<std::unique_ptr<TRemotable>>(&slots_[prop.Slot].value);
    if (!object) throw ESOAPDeclarationError(type_->Name() + "." + prop.Name + " holds no object");
    std::unique_ptr<TRemotable> released = std::move(*object);
    // Without this, Adopt would refuse the object in its next message as still belonging here.
    if (released) released->holder_ = nullptr;
    return released;
}

namespace {
// Reads exactly the alternative T and throws on any other, so a mismatched getter cannot return a
// converted value.
template <class T>
const T& As(const TValue& value, const TRemotable& message, std::string_view property) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    throw ESOAPDeclarationError(message.Type().Name() + "." + std::string(property) + " is not of the type read");
}
}  // namespace

const std::string& TRemotable::GetString(std::string_view p) const { return As<std::string>(Get(p), *this, p); }
// Serves enumerations as well, returning the ordinal. SmallInt and Byte slots hold other
// alternatives and throw here.
int32_t TRemotable::GetInteger(std::string_view p) const { return As<int32_t>(Get(p), *this, p); }
int64_t TRemotable::GetInt64(std::string_view p) const { return As<int64_t>(Get(p), *this, p); }
bool TRemotable::GetBoolean(std::string_view p) const { return As<bool>(Get(p), *this, p); }
double TRemotable::GetDouble(std::string_view p) const { return As<double>(Get(p), *this, p); }
// The pointer is borrowed: the message still owns the object, and Release is the way to take it
// over.
TRemotable* TRemotable::GetObject(std::string_view p) const {
    return As<std::unique_ptr<TRemotable>>(Get(p), *this, p).get();
}
const TObjectArray& TRemotable::GetObjects(std::string_view p) const { return As<TObjectArray>(Get(p), *this, p); }
const TScalarArray& TRemotable::GetScalars(std::string_view p) const { return As<TScalarArray>(Get(p), *this, p); }

// ---- TXSDateTime

TXSDateTime::TXSDateTime() : TRemotable(*ScalarType("TXSDateTime")) {}

namespace {
// Consumes exactly `count` digits from the front of `text`. On failure `text` is not advanced and
// `out` may hold a partial number, so callers must look at the result first.
bool ReadDigits(std::string_view& text, int count, int& out) {
    if (text.size() < static_cast<std::size_t>(count)) return false;
    out = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        out = out * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}
bool Expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}
}  // namespace

// Parses into locals and stores them only once the whole text has proved valid, so a failed call
// leaves the previous value in place.
void TXSDateTime::XSToNative(std::string_view original) {
    std::string_view text = original;
    int y, mo, d, h, mi, s, ms = 0;
    std::optional<int> offset;
    // The chain stops at the first mismatch and may leave later variables unset; the code below
    // reads them only while `ok` is true.
    bool ok = ReadDigits(text, 4, y) && Expect(text, '-') && ReadDigits(text, 2, mo) && Expect(text, '-') &&
              ReadDigits(text, 2, d) && Expect(text, 'T') && ReadDigits(text, 2, h) && Expect(text, ':') &&
              ReadDigits(text, 2, mi) && Expect(text, ':') && ReadDigits(text, 2, s);
    if (ok && Expect(text, '.')) {
        // Fractions beyond milliseconds are cut, as the time holds milliseconds.
        int digits = 0;
        ms = 0;
        while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
            if (digits < 3) ms = ms * 10 + (text.front() - '0');
            ++digits;
            text.remove_prefix(1);
        }
        if (digits == 0) ok = false;
        // Scales a short fraction up to milliseconds: .5 gives 5 and becomes 500, while .1239 has
        // already been cut to 123.
        for (int i = digits; i < 3; ++i) ms *= 10;
    }
    if (ok && !text.empty()) {
        if (text == "Z") {
            // Offset 0 means UTC was stated, whereas an empty offset_ means the text named no
            // zone.
            offset = 0;
            text.remove_prefix(1);
        } else if (text.front() == '+' || text.front() == '-') {
            const int sign = text.front() == '-' ? -1 : 1;
            text.remove_prefix(1);
            int oh, om;
            ok = ReadDigits(text, 2, oh) && Expect(text, ':') && ReadDigits(text, 2, om) && oh <= 14 && om < 60;
            // Minutes east of UTC, with the sign applied to the whole: -03:30 gives -(3 * 60 + 30)
            // = -210.
            if (ok) offset = sign * (oh * 60 + om);
        } else {
            ok = false;
        }
    }
    rtl::TDateTime check;
    // TryEncodeDate rejects days the calendar lacks, such as 30 February; `check` itself is not
    // used further. Text left over after the zone also fails.
    ok = ok && text.empty() && rtl::TryEncodeDate(y, mo, d, check) && h < 24 && mi < 60 && s < 60;
    if (!ok) throw rtl::EConvertError("\"" + std::string(original) + "\" is not a valid XML Schema date-time");
    year_ = y, month_ = mo, day_ = d, hour_ = h, minute_ = mi, second_ = s, millisecond_ = ms;
    offset_ = offset;
}

std::string TXSDateTime::NativeToXS() const {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year_, month_, day_, hour_, minute_,
                          second_);
    std::string text(buffer, n);
    // A zero fraction is left out; 50 milliseconds are padded to .050, since .50 would read back
    // as 500.
    if (millisecond_) {
        n = std::snprintf(buffer, sizeof buffer, ".%03d", millisecond_);
        text.append(buffer, n);
    }
    if (offset_) {
        if (*offset_ == 0) {
            text += 'Z';
        } else {
            // The sign is printed apart from the digits, so that -30 gives -00:30; dividing the
            // signed value would lose the minus in a zero hour.
            const int minutes = std::abs(*offset_);
            n = std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", *offset_ < 0 ? '-' : '+', minutes / 60,
                              minutes % 60);
            text.append(buffer, n);
        }
    }
    return text;
}

rtl::TDateTime TXSDateTime::AsDateTime() const {
    const rtl::TDateTime date = rtl::EncodeDate(year_, month_, day_);
    const rtl::TDateTime time = rtl::EncodeTime(hour_, minute_, second_, millisecond_);
    // In a TDateTime before day zero the fraction still counts forward from midnight although the
    // number is negative. 06:00 on day -1 is therefore -1 - 0.25 = -1.25, not -0.75. The offset is
    // not applied.
    return date < 0 ? date - time : date + time;
}

// Replaces date and time but leaves the offset as it was.
void TXSDateTime::SetAsDateTime(rtl::TDateTime value) {
    rtl::DecodeDate(value, year_, month_, day_);
    rtl::DecodeTime(value, hour_, minute_, second_, millisecond_);
}

void TXSDateTime::SetOffset(std::optional<int> minutes) {
    // Exactly 14 hours, 840 minutes either way, is still accepted; no value clears the offset.
    if (minutes && std::abs(*minutes) > 14 * 60) throw rtl::EConvertError("a time-zone offset lies within 14 hours");
    offset_ = minutes;
}

// ---- TXSDecimal

TXSDecimal::TXSDecimal() : TRemotable(*ScalarType("TXSDecimal")) {}

void TXSDecimal::XSToNative(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
    std::size_t digits = 0, point = 0;
    // Counts digits and points. A second point or any other character sets `point` to 2, which
    // fails below whatever follows. So .5 and 5. pass, while 1.2.3, 1e5 and a lone sign do not.
    for (char c : rest) {
        if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
        else if (c == '.' && ++point == 1) continue;
        else digits = 0, point = 2;
    }
    if (digits == 0 || point > 1) throw rtl::EConvertError("\"" + std::string(text) + "\" is not a valid decimal");
    // The text is kept as written, sign and trailing zeros included, so 1.50 does not become 1.5
    // and no digits are lost to binary rounding.
    text_ = std::string(text);
}

}  // namespace soap
