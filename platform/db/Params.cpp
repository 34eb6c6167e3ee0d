/*
 * Holds the typed values of SQL parameters and keeps their list in step with the names in the
 * statement. Values set on a parameter pass through Convert, which borrows a field of the same
 * type for the conversion. When the text changes, ParseParamNames supplies the names and Rebuild
 * carries surviving parameters over.
 */
#include "platform/db/Params.h"

#include <algorithm>

#include "platform/db/Names.h"
#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// A field of the parameter's type does the conversion, so that parameters
// and fields accept and refuse the same texts.
rtl::Variant Convert(TFieldType type, const std::string& name, const rtl::Variant& v) {
    // Nulls fit every type and an untyped parameter accepts anything, so neither needs a probe
    // field.
    if (v.IsNullOrEmpty() || type == ftUnknown) return v;
    auto probe = CreateField(name, type);
    try {
        return probe->Coerce(v);
    } catch (const rtl::EConvertError&) {
        throw rtl::EConvertError("'" + v.AsString() + "' is not a valid " + FieldTypeName(type) +
                                 " value for parameter '" + name + "'");
    }
}

}  // namespace

void TParam::SetDataType(TFieldType type) {
    // Converting before the type is stored leaves the parameter as it was if the conversion
    // raises.
    value_ = Convert(type, name_, value_);
    dataType_ = type;
}

void TParam::SetValue(const rtl::Variant& v) {
    // The first typed value fixes the type: after an integer, a later text must convert to
    // ftInteger or it raises. A null leaves the parameter untyped.
    if (dataType_ == ftUnknown) {
        switch (v.Type()) {
            case rtl::VarType::String: dataType_ = ftString; break;
            case rtl::VarType::SmallInt:
            case rtl::VarType::Byte:
            case rtl::VarType::Integer: dataType_ = ftInteger; break;
            case rtl::VarType::Int64: dataType_ = ftLargeint; break;
            case rtl::VarType::Single:
            case rtl::VarType::Double: dataType_ = ftFloat; break;
            case rtl::VarType::Currency: dataType_ = ftCurrency; break;
            case rtl::VarType::Date: dataType_ = ftDateTime; break;
            case rtl::VarType::Boolean: dataType_ = ftBoolean; break;
            case rtl::VarType::Blob: dataType_ = ftBlob; break;
            default: break;
        }
    }
    value_ = Convert(dataType_, name_, v.IsEmpty() ? rtl::Variant::Null() : v);
    bound_ = true;
}

void TParam::Clear() {
    value_ = rtl::Variant::Null();
    // Bound with a null differs from unbound: a query then sends the null instead of taking the
    // master's field.
    bound_ = true;
}

// Unlike SetValue, this replaces the type the parameter had instead of converting the value to it.
void TParam::Assign(TFieldType type, rtl::Variant v) {
    value_ = Convert(type, name_, v);
    dataType_ = type;
    bound_ = true;
}

void TParam::AssignField(const TField& field) {
    TFieldType type = field.DataType();
    if (type == ftMemo) type = ftString;
    Assign(type, field.Value().IsNullOrEmpty() ? rtl::Variant::Null() : field.Value());
}

// The name is left alone; Rebuild relies on that to keep the new text's spelling.
void TParam::Assign(const TParam& other) {
    dataType_ = other.dataType_;
    value_ = other.value_;
    bound_ = other.bound_;
    paramType_ = other.paramType_;
}

TParam& TParams::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EDatabaseError((ownerName_.empty() ? "" : ownerName_ + ": ") + "Parameter index out of range: " +
                                  std::to_string(index));
    return *items_[index];
}

TParam* TParams::FindParam(const std::string& name) const {
    for (const auto& p : items_)
        if (SameName(p->Name(), name)) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) const {
    if (TParam* p = FindParam(name)) return *p;
    throw rtl::EDatabaseError((ownerName_.empty() ? "" : ownerName_ + ": ") + "Parameter '" + name + "' not found");
}

TParam& TParams::CreateParam(TFieldType type, const std::string& name, TParamType paramType) {
    auto p = std::make_unique<TParam>(name, paramType);
    if (type != ftUnknown) p->SetDataType(type);
    items_.push_back(std::move(p));
    // Items are held by pointer, so this reference survives later additions, until Clear or a
    // Rebuild that changes the list destroys the parameter.
    return *items_.back();
}

// With a list of a and X, the names A and B give A with the type, value and bound state of a, and
// a fresh B; X is dropped. The shortcut compares spelling exactly, so a change of case alone also
// rebuilds.
void TParams::Rebuild(const std::vector<std::string>& names) {
    // The same names as they stand: nothing changes (every open comes here).
    if (names.size() == items_.size() &&
        std::equal(names.begin(), names.end(), items_.begin(), [](const std::string& n, const auto& p) { return p->Name() == n; }))
        return;
    std::vector<std::unique_ptr<TParam>> next;
    for (const std::string& n : names) {
        auto p = std::make_unique<TParam>(n);
        for (auto& old : items_)
            if (old && SameName(old->Name(), n)) {
                p->Assign(*old);
                break;
            }
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

// For "K = :ID OR P = :id" the result is ID alone, without the colon and in its first spelling.
std::vector<std::string> ParseParamNames(const std::string& sql) {
    std::vector<std::string> names;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind != TokenKind::Param) continue;
        bool seen = false;
        for (const auto& n : names)
            if (SameName(n, t.text)) seen = true;
        if (!seen) names.push_back(t.text);
    }
    return names;
}

}  // namespace db
