#pragma once
// Parameters of a statement (":NAME" in the SQL text), typed and named.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

namespace db {

enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using enum TParamType;

class TParam {
public:
    explicit TParam(std::string name, TParamType paramType = ptInput) : name_(std::move(name)), paramType_(paramType) {}

    const std::string& Name() const { return name_; }
    TFieldType DataType() const { return dataType_; }
    // Setting the type converts the value already held (raises EConvertError).
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType t) { paramType_ = t; }
    // A value was assigned by the program (Clear included); a master dataset
    // only fills parameters that are not bound.
    bool Bound() const { return bound_; }
    void SetBound(bool v) { bound_ = v; }

    const rtl::Variant& Value() const { return value_; }
    // Takes the value in the parameter's type when it has one; an untyped
    // parameter takes the type of the value.
    void SetValue(const rtl::Variant& v);
    bool IsNull() const { return value_.IsNullOrEmpty(); }
    void Clear();

    std::string AsString() const { return value_.AsString(); }
    double AsFloat() const { return value_.IsNullOrEmpty() ? 0.0 : value_.AsFloat(); }
    int AsInteger() const { return value_.IsNullOrEmpty() ? 0 : value_.AsInteger(); }
    rtl::TDateTime AsDateTime() const { return value_.IsNullOrEmpty() ? 0.0 : value_.AsDateTime(); }
    void SetAsString(const std::string& v) { Assign(ftString, rtl::Variant(v)); }
    void SetAsFloat(double v) { Assign(ftFloat, rtl::Variant(v)); }
    void SetAsCurrency(rtl::Currency v) { Assign(ftCurrency, rtl::Variant(v)); }
    void SetAsInteger(int v) { Assign(ftInteger, rtl::Variant(v)); }
    void SetAsLargeInt(int64_t v) { Assign(ftLargeint, rtl::Variant(v)); }
    void SetAsBoolean(bool v) { Assign(ftBoolean, rtl::Variant(v)); }
    void SetAsDate(rtl::TDateTime v) { Assign(ftDate, rtl::Variant::FromDate(v)); }
    void SetAsDateTime(rtl::TDateTime v) { Assign(ftDateTime, rtl::Variant::FromDate(v)); }
    void SetAsBlob(rtl::Blob v) { Assign(ftBlob, rtl::Variant::FromBlob(std::move(v))); }
    void SetAsMemo(const std::string& v) { Assign(ftMemo, rtl::Variant(v)); }
    // Type and value of a field (Null stays Null, the type is kept).
    void AssignField(const TField& field);
    void Assign(const TParam& other);

private:
    void Assign(TFieldType type, rtl::Variant v);
    std::string name_;
    TFieldType dataType_ = ftUnknown;
    TParamType paramType_;
    rtl::Variant value_;
    bool bound_ = false;
};

class TParams {
public:
    TParams() = default;
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int index) const;  // raises on a bad index
    TParam& Items(int index) const { return (*this)[index]; }
    // Case-insensitive; raises EDatabaseError naming the parameter.
    TParam& ParamByName(const std::string& name) const;
    TParam* FindParam(const std::string& name) const;
    TParam& CreateParam(TFieldType type, const std::string& name, TParamType paramType = ptInput);
    void Clear() { items_.clear(); }
    // Rebuilds the list for new names; a parameter whose name survives keeps
    // its type, value and bound state.
    void Rebuild(const std::vector<std::string>& names);
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Who owns the list, for error messages ("Q_Titulo: ...").
    void SetOwnerName(std::string name) { ownerName_ = std::move(name); }

private:
    std::vector<std::unique_ptr<TParam>> items_;
    std::string ownerName_;
};

// Parameter names of an SQL text in order of first appearance, each once
// (compared case-insensitively), as written. "::x" and ":=" are no parameters,
// nor is anything inside strings, quoted names or comments.
std::vector<std::string> ParseParamNames(const std::string& sql);

}  // namespace db
