// The SQL functions a connection gets from the module that opens it.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/db/engine/Engine.h"
#include "platform/db/engine/OracleFunctions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Settings.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

void RoutineRegistry::Add(RoutineDef def) {
    def.name = UpperAscii(def.name);
    defs_[def.name] = std::move(def);
}

const RoutineDef* RoutineRegistry::Find(const std::string& name) const {
    auto it = defs_.find(UpperAscii(name));
    return it == defs_.end() ? nullptr : &it->second;
}

RoutineRegistry& Routines() {
    static RoutineRegistry registry;
    return registry;
}

std::string ConfiguredRolePassword() { return rtl::Setting("KORVA_ROLE_PASSWORD").value_or("KORVA"); }

std::string RolePasswordForStatement() {
    const std::string password = ConfiguredRolePassword();
    bool valid = !password.empty();
    for (unsigned char c : password) valid = valid && std::isalnum(c);
    if (!valid) throw rtl::EDatabaseError("The configured role password is not valid (letters and digits only)");
    return password;
}

void CheckRole(const std::string& role, const std::string& password) {
    if (role != "KORVA_USER") throw rtl::EDatabaseError("ORA-01924: role '" + role + "' not granted or does not exist");
    const std::string expected = ConfiguredRolePassword();
    // Compare without an early exit; neither text ever reaches a message.
    unsigned diff = expected.size() == password.size() ? 0u : 1u;
    for (size_t i = 0; i < password.size(); ++i) diff |= static_cast<unsigned char>(password[i]) ^
                                                     static_cast<unsigned char>(expected[i % (expected.size() + 1)]);
    if (diff) throw rtl::EDatabaseError("ORA-01979: missing or invalid password for role '" + role + "'");
}

rtl::Variant ValueToVariant(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return rtl::Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return rtl::Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                        static_cast<size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const uint8_t*>(sqlite3_value_blob(v));
        return rtl::Variant::FromBlob(rtl::Blob(p, p + sqlite3_value_bytes(v)));
    }
    default: return rtl::Variant::Null();
    }
}

void ResultVariant(sqlite3_context* ctx, const rtl::Variant& v) {
    switch (v.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null: sqlite3_result_null(ctx); break;
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Byte:
    case rtl::VarType::Int64: sqlite3_result_int64(ctx, v.AsInt64()); break;
    case rtl::VarType::Boolean: sqlite3_result_int64(ctx, v.AsBoolean() ? 1 : 0); break;
    case rtl::VarType::Single:
    case rtl::VarType::Double:
    case rtl::VarType::Currency: sqlite3_result_double(ctx, v.AsFloat()); break;
    case rtl::VarType::Date: sqlite3_result_double(ctx, v.AsDateTime()); break;
    case rtl::VarType::String: {
        const std::string s = v.AsString();
        if (s.empty()) sqlite3_result_null(ctx);
        else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case rtl::VarType::Blob:
        sqlite3_result_blob(ctx, v.AsBlob().data(), static_cast<int>(v.AsBlob().size()), SQLITE_TRANSIENT);
        break;
    }
}

std::string EncodeValues(const std::vector<rtl::Variant>& values) {
    std::string out;
    char buf[40];
    for (const auto& v : values) {
        std::string payload;
        char type = 'N';
        if (v.IsNullOrEmpty()) type = 'N';
        else if (v.IsDate()) { type = 'D'; std::snprintf(buf, sizeof buf, "%.17g", v.AsDateTime()); payload = buf; }
        else if (v.IsOrdinal() || v.IsBoolean()) { type = 'I'; payload = std::to_string(v.AsInt64()); }
        else if (v.IsNumeric()) { type = 'F'; std::snprintf(buf, sizeof buf, "%.17g", v.AsFloat()); payload = buf; }
        else if (v.Type() == rtl::VarType::Blob) { type = 'B'; payload.assign(v.AsBlob().begin(), v.AsBlob().end()); }
        else { type = 'S'; payload = v.AsString(); }
        out += type + std::to_string(payload.size()) + ":" + payload;
    }
    return out;
}

std::vector<rtl::Variant> DecodeValues(const std::string& text) {
    std::vector<rtl::Variant> out;
    size_t i = 0;
    while (i < text.size()) {
        const char type = text[i++];
        const size_t colon = text.find(':', i);
        if (colon == std::string::npos) throw rtl::EDatabaseError("Malformed routine result");
        const size_t len = std::stoul(text.substr(i, colon - i));
        const std::string p = text.substr(colon + 1, len);
        i = colon + 1 + len;
        switch (type) {
        case 'N': out.push_back(rtl::Variant::Null()); break;
        case 'D': out.push_back(rtl::Variant::FromDate(std::strtod(p.c_str(), nullptr))); break;
        case 'I': out.push_back(rtl::Variant(static_cast<int64_t>(std::strtoll(p.c_str(), nullptr, 10)))); break;
        case 'F': out.push_back(rtl::Variant(std::strtod(p.c_str(), nullptr))); break;
        case 'B': out.push_back(rtl::Variant::FromBlob(rtl::Blob(p.begin(), p.end()))); break;
        default: out.push_back(rtl::Variant(p)); break;
        }
    }
    return out;
}

namespace {

Session& SessionOf(sqlite3_context* ctx) { return *static_cast<Session*>(sqlite3_user_data(ctx)); }

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool IsNumber(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}
// The value's text without a copy; valid until the value changes.
std::string_view View(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}
std::string Text(sqlite3_value* v) { return std::string(View(v)); }
// Plain ASCII text: one byte is one character, so the text functions may
// work on bytes instead of code points.
bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
void ResultText(sqlite3_context* ctx, std::string_view s) {
    if (s.empty()) sqlite3_result_null(ctx);  // Oracle's empty text is NULL
    else sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}
void ResultNumber(sqlite3_context* ctx, double d) {
    if (std::fabs(d) < 9e15 && d == std::floor(d)) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else sqlite3_result_double(ctx, d);
}

// Number in a text as Oracle converts it without a format: sign, digits, the
// session's decimal character and an exponent; a group separator or the other
// decimal character is ORA-01722 ('1.234' and '1.5' under NLS ',.').
bool ParseNumber(const std::string& raw, char decimalSep, double& out) {
    const std::string s = rtl::Trim(raw);
    std::string t;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) t += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            t += c;
            digits = true;
        } else if (c == decimalSep && !point) {
            t += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        t += 'e';
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) t += s[i++];
        const size_t expStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') t += s[i++];
        if (i == expStart) return false;
    }
    if (i != s.size()) return false;
    out = std::strtod(t.c_str(), nullptr);
    return true;
}

// Number in a text read with a number format: G and ',' are group separators,
// D the session's decimal character, '.' the decimal point; MI and S signs.
bool ParseNumberWithFormat(const std::string& raw, const std::string& format, char decimalSep, char groupSep,
                           double& out) {
    const std::string f = UpperAscii(format);
    std::string s = rtl::Trim(raw);
    bool negative = false;
    if (!s.empty() && (s.back() == '-' || s.back() == '+') && (f.find("MI") != std::string::npos || f.find('S') != std::string::npos)) {
        negative = s.back() == '-';
        s.pop_back();
    }
    const bool usesG = f.find('G') != std::string::npos, usesD = f.find('D') != std::string::npos;
    const char group = usesG ? groupSep : ',';
    const char decimal = usesD ? decimalSep : '.';
    std::string t;
    for (char c : s) {
        if (c == group && (usesG || f.find(',') != std::string::npos)) continue;
        t += c == decimal ? decimalSep : c;
    }
    if (!ParseNumber(t, decimalSep, out)) return false;
    if (negative) out = -out;
    return true;
}

double NumberArg(sqlite3_context* ctx, sqlite3_value* v) {
    if (IsNumber(v)) return sqlite3_value_double(v);
    double d = 0;
    if (!ParseNumber(Text(v), SessionOf(ctx).decimalSeparator, d))
        throw rtl::EDatabaseError("ORA-01722: invalid number");
    return d;
}

// Wraps a function body so that no exception crosses into SQLite.
template <typename F>
void Guard(sqlite3_context* ctx, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void FnNvl2(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_value(ctx, IsNull(a[0]) ? a[2] : a[1]); }

bool SameValue(sqlite3_value* a, sqlite3_value* b) {
    if (IsNull(a) || IsNull(b)) return IsNull(a) && IsNull(b);  // DECODE matches NULL with NULL
    if (IsNumber(a) && IsNumber(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
    return Text(a) == Text(b);
}

std::string NumberText(sqlite3_context* ctx, sqlite3_value* v);

// The result takes the first result's type, as in Oracle: DECODE(2, 1, 'a',
// 2, 5) is the text '5'; a text result where the first is a number is
// converted (ORA-01722 when it is none).
void FnDecode(sqlite3_context* ctx, int n, sqlite3_value** a) {
    if (n < 3) return sqlite3_result_error(ctx, "DECODE needs at least three arguments", -1);
    int i = 1;
    sqlite3_value* chosen = nullptr;
    for (; i + 1 < n && !chosen; i += 2)
        if (SameValue(a[0], a[i])) chosen = a[i + 1];
    if (!chosen && i < n) chosen = a[i];
    if (!chosen || IsNull(chosen)) return sqlite3_result_null(ctx);
    const int first = sqlite3_value_type(a[2]);
    Guard(ctx, [&] {
        if (first == SQLITE_TEXT && IsNumber(chosen)) return ResultText(ctx, NumberText(ctx, chosen));
        if ((first == SQLITE_INTEGER || first == SQLITE_FLOAT) && sqlite3_value_type(chosen) == SQLITE_TEXT)
            return ResultNumber(ctx, NumberArg(ctx, chosen));
        sqlite3_result_value(ctx, chosen);
    });
}

double CanonicalNumber(double x);

// A day and a number of seconds into it as a date value (days before 1899-12-30
// are negative and keep their time as a positive fraction).
double DayAndSeconds(double day, double seconds) { return day >= 0 ? day + seconds / 86400.0 : day - seconds / 86400.0; }
double SecondsOf(double d) { return std::round(std::fabs(d - rtl::DateOf(d)) * 86400.0); }

// Oracle's DATE keeps whole seconds: date arithmetic comes back to them.
double WholeSeconds(double d) {
    const double day = rtl::DateOf(d);
    const double seconds = SecondsOf(d);
    return seconds >= 86400 ? DayAndSeconds(day + (day >= 0 ? 1 : -1), 0) : DayAndSeconds(day, seconds);
}

double TruncDate(double d, const std::string& unitRaw) {
    const std::string unit = UpperAscii(unitRaw);
    const double day = rtl::DateOf(d);  // a date before 1900 truncates to its own day
    if (unit == "DD" || unit == "DDD" || unit == "J") return day;
    int y, m, dd;
    rtl::DecodeDate(day, y, m, dd);
    if (unit == "MM" || unit == "MON" || unit == "MONTH" || unit == "RM") return rtl::EncodeDate(y, m, 1);
    if (unit == "YYYY" || unit == "YEAR" || unit == "Y" || unit == "YY" || unit == "RRRR") return rtl::EncodeDate(y, 1, 1);
    if (unit == "Q") return rtl::EncodeDate(y, (m - 1) / 3 * 3 + 1, 1);
    if (unit == "D" || unit == "DAY" || unit == "DY") return day - (rtl::DayOfWeek(day) - 1);
    const double seconds = SecondsOf(d);
    if (unit == "HH" || unit == "HH24") return DayAndSeconds(day, std::floor(seconds / 3600) * 3600);
    if (unit == "MI") return DayAndSeconds(day, std::floor(seconds / 60) * 60);
    throw rtl::EDatabaseError("TRUNC: unsupported date unit '" + unitRaw + "'");
}

// ROUND(date, unit): half a unit or more goes to the next one (noon, the 16th, July).
double RoundDate(double d, const std::string& unitRaw) {
    const std::string unit = UpperAscii(unitRaw);
    const double day = rtl::DateOf(d);
    const double seconds = SecondsOf(d);
    int y, m, dd;
    rtl::DecodeDate(day, y, m, dd);
    if (unit == "DD" || unit == "DDD" || unit == "J") return seconds >= 43200 ? day + 1 : day;
    if (unit == "MM" || unit == "MON" || unit == "MONTH" || unit == "RM")
        return dd >= 16 ? rtl::IncMonth(rtl::EncodeDate(y, m, 1), 1) : rtl::EncodeDate(y, m, 1);
    if (unit == "YYYY" || unit == "YEAR" || unit == "Y" || unit == "YY" || unit == "RRRR")
        return rtl::EncodeDate(m >= 7 ? y + 1 : y, 1, 1);
    if (unit == "HH" || unit == "HH24") return WholeSeconds(DayAndSeconds(day, std::round(seconds / 3600) * 3600));
    if (unit == "MI") return WholeSeconds(DayAndSeconds(day, std::round(seconds / 60) * 60));
    throw rtl::EDatabaseError("ROUND: unsupported date unit '" + unitRaw + "'");
}

void FnWholeSeconds(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, WholeSeconds(NumberArg(ctx, a[0])));
    });
}

// A date and a number of days: a date before 1899-12-30 keeps its time as a
// positive fraction of a negative day, so the days are added on the time line
// and the result is a date again, in whole seconds.
void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
        const double d = NumberArg(ctx, a[0]), days = NumberArg(ctx, a[1]);
        const double day = std::trunc(d);
        const double line = (d >= 0 ? d : day + std::fabs(d - day)) + days;
        const double back = std::floor(line);
        sqlite3_result_double(ctx, WholeSeconds(back >= 0 ? line : back - (line - back)));
    });
}

void FnTrunc(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const double x = NumberArg(ctx, a[0]);
        if (n > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT) return sqlite3_result_double(ctx, TruncDate(x, Text(a[1])));
        const int dec = n > 1 && !IsNull(a[1]) ? sqlite3_value_int(a[1]) : 0;
        if (dec >= 0 && sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, a[0]);
        const double f = std::pow(10.0, dec);
        // on the decimal value: 0.29 * 100 is 29, 2.9999999999 stays under 3
        ResultNumber(ctx, std::trunc(CanonicalNumber(x * f)) / f);
    });
}

void FnRound(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const double x = NumberArg(ctx, a[0]);
        if (n > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT) return sqlite3_result_double(ctx, RoundDate(x, Text(a[1])));
        const int dec = n > 1 && !IsNull(a[1]) ? sqlite3_value_int(a[1]) : 0;
        if (dec >= 0 && sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, a[0]);
        if (dec >= 0) {
            const double r = rtl::RoundTo(std::fabs(x), dec);
            return ResultNumber(ctx, x < 0 ? -r : r);
        }
        const double f = std::pow(10.0, -dec);
        ResultNumber(ctx, std::round(x / f) * f);
    });
}

// NUMBER keeps decimal values: a double here always holds the nearest double
// to a decimal of at most 15 significant digits, so equal decimals compare equal.
double CanonicalNumber(double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return std::strtod(buf, nullptr);
}

// The value a NUMBER(p,s) column keeps: rounded half away from zero to s
// places (the rounding rtl::Currency uses); ORA-01438 past p digits.
double FitNumber(double x, int precision, int scale) {
    double r;
    if (scale < -84) r = CanonicalNumber(x);  // NUMBER without a scale
    else if (scale >= 0) {
        r = rtl::RoundTo(std::fabs(x), scale);
        if (x < 0) r = -r;
    } else {
        const double f = std::pow(10.0, -scale);
        r = std::round(x / f) * f;
    }
    if (precision > 0 && std::fabs(r) >= std::pow(10.0, precision - scale))
        throw rtl::EDatabaseError("ORA-01438: value larger than specified precision allowed for this column");
    return r;
}

// ora_fit_number(value, precision, scale): scale -127 for NUMBER without one.
void FnFitNumber(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const int precision = sqlite3_value_int(a[1]), scale = sqlite3_value_int(a[2]);
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_value_int64(a[0]);
            // whole numbers stay exact integers (NUMBER without a scale too)
            if (scale >= 0 || scale < -84) {
                const int digits = precision - std::max(scale, 0);
                sqlite3_int64 limit = 1;  // 10^digits, exactly
                for (int d = 0; d < digits && d < 18; ++d) limit *= 10;
                if (precision == 0 || digits > 18 || (v > -limit && v < limit)) return sqlite3_result_int64(ctx, v);
                throw rtl::EDatabaseError("ORA-01438: value larger than specified precision allowed for this column");
            }
        }
        ResultNumber(ctx, FitNumber(NumberArg(ctx, a[0]), precision, scale));
    });
}

// ora_cast_text(x, length, literal): CAST(x AS VARCHAR2(length)); a literal
// too long is ORA-25137, any other value is cut to its first characters.
void FnCastText(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const std::string text = IsNumber(a[0]) ? NumberText(ctx, a[0]) : Text(a[0]);
        const int length = static_cast<int>(std::max<sqlite3_int64>(sqlite3_value_int64(a[1]), 0));
        if (rtl::Length(text) <= length) return ResultText(ctx, text);
        if (sqlite3_value_int(a[2]) != 0) throw rtl::EDatabaseError("ORA-25137: Data value out of range");
        ResultText(ctx, rtl::Copy(text, 1, length));
    });
}

// ora_decimal(x): a number on its decimal value (15 significant digits).
void FnDecimal(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) != SQLITE_FLOAT) return sqlite3_result_value(ctx, a[0]);
    sqlite3_result_double(ctx, CanonicalNumber(sqlite3_value_double(a[0])));
}

// ora_divisor(x): the divisor as a real number; zero is ORA-01476.
void FnDivisor(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const double d = NumberArg(ctx, a[0]);
        if (d == 0) throw rtl::EDatabaseError("ORA-01476: divisor is equal to zero");
        sqlite3_result_double(ctx, d);
    });
}

// ora_too_large(column, length, maximum): a text over VARCHAR2(n).
void FnTooLarge(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        throw rtl::EDatabaseError("ORA-12899: value too large for column " + Text(a[0]) +
                                  " (actual: " + std::to_string(sqlite3_value_int64(a[1])) +
                                  ", maximum: " + std::to_string(sqlite3_value_int64(a[2])) + ")");
    });
}

// SUM and AVG over NUMBER: compensated sum, the total back on its decimal value
// (the sum of instalments equals the total they split).
struct DecimalSum {
    double sum = 0, carry = 0;
    sqlite3_int64 count = 0;
    // whole numbers are also added exactly, past a double's 15 digits, while
    // every value is one and the total fits (SQLite zero-fills the state)
    sqlite3_int64 whole = 0;
    bool inexact = false;
    void Add(sqlite3_value* v, double x, int sign) {
        if (!inexact && sqlite3_value_type(v) == SQLITE_INTEGER) {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            inexact = sign > 0 ? __builtin_add_overflow(whole, i, &whole) : __builtin_sub_overflow(whole, i, &whole);
        } else {
            inexact = true;
        }
        x *= sign;
        const double t = sum + x;
        carry += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
        count += sign;
    }
};
void SumStep(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return;
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    Guard(ctx, [&] { s->Add(a[0], NumberArg(ctx, a[0]), 1); });
}
void SumInverse(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return;
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!s) return sqlite3_result_error_nomem(ctx);
    Guard(ctx, [&] { s->Add(a[0], NumberArg(ctx, a[0]), -1); });
}
template <bool Average>
void SumValue(sqlite3_context* ctx) {
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) return sqlite3_result_null(ctx);
    if (!Average && !s->inexact) return sqlite3_result_int64(ctx, s->whole);
    const double total = s->sum + s->carry;
    ResultNumber(ctx, CanonicalNumber(Average ? total / static_cast<double>(s->count) : total));
}

// ora_listagg(x, separator, key1, desc1, key2, desc2, ...): LISTAGG ... WITHIN
// GROUP (ORDER BY key1 [DESC], ...). Null values are left out; a null key
// sorts above every value, as Oracle's default NULLS LAST / NULLS FIRST do.
struct ListAgg {
    struct Item {
        std::string text;
        std::vector<rtl::Variant> keys;
    };
    std::vector<Item> items;
    std::vector<bool> descending;
    std::string separator;
};
void ListAggStep(sqlite3_context* ctx, int n, sqlite3_value** a) {
    auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, sizeof(ListAgg*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new ListAgg;
        if (n > 1 && !IsNull(a[1])) (*slot)->separator = reinterpret_cast<const char*>(sqlite3_value_text(a[1]));
        for (int k = 3; k < n; k += 2) (*slot)->descending.push_back(sqlite3_value_int(a[k]) != 0);
    }
    if (IsNull(a[0])) return;
    ListAgg::Item item{reinterpret_cast<const char*>(sqlite3_value_text(a[0])), {}};
    for (int k = 2; k < n; k += 2) item.keys.push_back(ValueToVariant(a[k]));
    (*slot)->items.push_back(std::move(item));
}
// -1, 0 or 1 as a sorts before, with or after b; a null sorts last.
int CompareKeys(const rtl::Variant& a, const rtl::Variant& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : a.IsNull() ? 1 : -1;
    const bool texts = a.Type() == rtl::VarType::String || b.Type() == rtl::VarType::String;
    if (texts) {
        const std::string x = a.AsString(), y = b.AsString();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : x > y ? 1 : 0;
}
void ListAggFinal(sqlite3_context* ctx) {
    auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) return sqlite3_result_null(ctx);
    std::unique_ptr<ListAgg> agg(*slot);
    *slot = nullptr;
    if (agg->items.empty()) return sqlite3_result_null(ctx);
    std::stable_sort(agg->items.begin(), agg->items.end(), [&](const ListAgg::Item& x, const ListAgg::Item& y) {
        for (size_t k = 0; k < x.keys.size() && k < agg->descending.size(); ++k) {
            const int c = CompareKeys(x.keys[k], y.keys[k]);
            if (c != 0) return agg->descending[k] ? c > 0 : c < 0;
        }
        return false;
    });
    std::string out;
    for (size_t k = 0; k < agg->items.size(); ++k) out += (k ? agg->separator : "") + agg->items[k].text;
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void FnMod(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
            const sqlite3_int64 x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
            return sqlite3_result_int64(ctx, y == 0 ? x : x % y);
        }
        const double x = NumberArg(ctx, a[0]), y = NumberArg(ctx, a[1]);
        ResultNumber(ctx, y == 0 ? x : x - y * std::trunc(x / y));
    });
}

std::string NumberText(double d, char decimalSep) {
    char buf[64];
    if (std::fabs(d) < 9e15 && d == std::floor(d)) {
        std::snprintf(buf, sizeof buf, "%.0f", d);
    } else if (std::fabs(d) < 1e38 && d == std::floor(d)) {
        // a whole number past 15 digits in all its digits, as Oracle writes
        // it: its 15 significant digits, then zeros (10^20 is 1 and 20 zeros)
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(d));
        const std::string e = buf;
        const size_t x = e.find('e');
        std::string digits = e.substr(0, 1) + e.substr(2, x - 2);
        const int exponent = std::atoi(e.c_str() + x + 1);
        digits.resize(static_cast<size_t>(exponent) + 1, '0');
        return (d < 0 ? "-" : "") + digits;
    } else {
        std::snprintf(buf, sizeof buf, "%.15g", d);
    }
    std::string s = buf;
    for (char& c : s)
        if (c == '.') c = decimalSep;
    if (s.size() > 1 && s[0] == '0' && s[1] == decimalSep) s = s.substr(1);  // Oracle writes ,5
    if (s.size() > 2 && s[0] == '-' && s[1] == '0' && s[2] == decimalSep) s = "-" + s.substr(2);
    return s;
}

// A number value as text: whole numbers in all their digits.
std::string NumberText(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return std::to_string(sqlite3_value_int64(v));
    return NumberText(sqlite3_value_double(v), SessionOf(ctx).decimalSeparator);
}

void FnToChar(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const Session& s = SessionOf(ctx);
        if (!IsNumber(a[0])) return ResultText(ctx, Text(a[0]));
        const double x = sqlite3_value_double(a[0]);
        if (n < 2 || IsNull(a[1])) return ResultText(ctx, NumberText(ctx, a[0]));
        const std::string fmt = Text(a[1]);
        if (n > 2 && !IsNull(a[2])) {
            // the session's language is Portuguese: a third argument may only name it
            std::string nls = UpperAscii(Text(a[2]));
            nls.erase(std::remove(nls.begin(), nls.end(), ' '), nls.end());
            nls.erase(std::remove(nls.begin(), nls.end(), '\''), nls.end());
            if (nls != "NLS_DATE_LANGUAGE=PORTUGUESE" && nls != "NLS_DATE_LANGUAGE=BRAZILIANPORTUGUESE")
                throw rtl::EDatabaseError("Unsupported Oracle construct: TO_CHAR with '" + Text(a[2]) + "'");
        }
        if (IsNumberFormat(fmt)) return ResultText(ctx, OracleFormatNumber(x, fmt, s.decimalSeparator, s.groupSeparator));
        ResultText(ctx, OracleFormatDate(x, fmt));
    });
}

// The session's date format (NLS_DATE_FORMAT).
const char* const kDateFormat = "DD/MM/YYYY";

void FnToCharDate(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        if (!IsNumber(a[0])) return ResultText(ctx, Text(a[0]));
        ResultText(ctx, OracleFormatDate(sqlite3_value_double(a[0]), kDateFormat));
    });
}

// An operand of ||: never NULL (Oracle's || skips NULL), numbers and dates as
// Oracle turns them into text.
void Concat(sqlite3_context* ctx, sqlite3_value* v, bool date) {
    Guard(ctx, [&] {
        std::string s;
        if (IsNumber(v)) {
            s = date ? OracleFormatDate(sqlite3_value_double(v), kDateFormat)
                     : NumberText(ctx, v);
        } else if (!IsNull(v)) {
            s = Text(v);
        }
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    });
}
void FnCat(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) return sqlite3_result_value(ctx, a[0]);
    Concat(ctx, a[0], false);
}
void FnCatDate(sqlite3_context* ctx, int, sqlite3_value** a) { Concat(ctx, a[0], true); }
// ora_cat_as(is_date, x): x as a date or as a number, as the caller knows it.
void FnCatAs(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[1]) == SQLITE_TEXT) return sqlite3_result_value(ctx, a[1]);
    Concat(ctx, a[1], sqlite3_value_int(a[0]) != 0);
}

// ROWNUM where it is more than a cut of the rows (in an OR, against an
// expression): a row takes the number after the rows that passed the WHERE
// before it. The statement owns the count and zeroes it at each run.
int64_t* RownumCount(sqlite3_context* ctx, sqlite3_value* v) {
    auto* count = static_cast<int64_t*>(sqlite3_value_pointer(v, "korva_rownum"));
    if (!count) sqlite3_result_error(ctx, "Unsupported Oracle construct: ROWNUM counted without the statement's count", -1);
    return count;
}
void FnRownumNext(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (const int64_t* count = RownumCount(ctx, a[0])) sqlite3_result_int64(ctx, *count + 1);
}
void FnRownumPass(sqlite3_context* ctx, int, sqlite3_value** a) {
    int64_t* count = RownumCount(ctx, a[0]);
    if (!count) return;
    const bool pass = sqlite3_value_type(a[1]) != SQLITE_NULL && sqlite3_value_double(a[1]) != 0;
    if (pass) ++*count;
    sqlite3_result_int(ctx, pass ? 1 : 0);
}

void FnToDate(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        if (IsNumber(a[0])) return sqlite3_result_double(ctx, sqlite3_value_double(a[0]));
        std::string fmt = n > 1 && !IsNull(a[1]) ? Text(a[1]) : "DD/MM/YYYY HH24:MI:SS";
        sqlite3_result_double(ctx, OracleParseDate(Text(a[0]), fmt));
    });
}

void FnToNumber(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        if (n > 1 && !IsNull(a[1]) && !IsNumber(a[0])) {
            const Session& session = SessionOf(ctx);
            double d = 0;
            if (!ParseNumberWithFormat(Text(a[0]), Text(a[1]), session.decimalSeparator, session.groupSeparator, d))
                throw rtl::EDatabaseError("ORA-01722: invalid number");
            return ResultNumber(ctx, d);
        }
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, a[0]);
        const double d = NumberArg(ctx, a[0]);
        // a whole number past a double's digits stays exact
        if (std::fabs(d) >= 9e15 && std::fabs(d) < 9e18) {
            const std::string t = rtl::Trim(Text(a[0]));
            if (t.find_first_not_of("0123456789", t[0] == '-' || t[0] == '+' ? 1 : 0) == std::string::npos)
                return sqlite3_result_int64(ctx, std::stoll(t));
        }
        ResultNumber(ctx, d);
    });
}

// A date argument: a date as it stands, a text in the session's date format.
double DateArg(sqlite3_value* v) {
    if (IsNumber(v)) return sqlite3_value_double(v);
    return OracleParseDate(Text(v), "DD/MM/YYYY HH24:MI:SS");
}

void FnAddMonths(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, OracleAddMonths(DateArg(a[0]), static_cast<int>(NumberArg(ctx, a[1]))));
    });
}

void FnLastDay(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const double d = DateArg(a[0]);
        int y, m, dd;
        rtl::DecodeDate(d, y, m, dd);
        sqlite3_result_double(ctx, rtl::EncodeDate(y, m, rtl::DaysInMonth(y, m)) + (d - std::floor(d)));
    });
}

void FnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
        const double d1 = NumberArg(ctx, a[0]), d2 = NumberArg(ctx, a[1]);
        int y1, m1, dd1, y2, m2, dd2;
        rtl::DecodeDate(d1, y1, m1, dd1);
        rtl::DecodeDate(d2, y2, m2, dd2);
        double months = (y1 - y2) * 12.0 + (m1 - m2);
        const bool bothLast = dd1 == rtl::DaysInMonth(y1, m1) && dd2 == rtl::DaysInMonth(y2, m2);
        if (dd1 != dd2 && !bothLast)
            months += ((dd1 - dd2) + ((d1 - std::floor(d1)) - (d2 - std::floor(d2)))) / 31.0;
        ResultNumber(ctx, months);
    });
}

std::u32string U32(sqlite3_value* v) { return rtl::ToUtf32(View(v)); }

// The text of an argument as Oracle reads it (numbers in the session's
// format); held keeps a number's text alive.
std::string_view TextView(sqlite3_context* ctx, sqlite3_value* v, std::string& held) {
    if (!IsNumber(v)) return View(v);
    held = NumberText(ctx, v);
    return held;
}

std::u32string TextArg(sqlite3_context* ctx, sqlite3_value* v) {
    std::string held;
    return rtl::ToUtf32(TextView(ctx, v, held));
}

void Pad(sqlite3_context* ctx, int n, sqlite3_value** a, bool left) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
        const long width = static_cast<long>(NumberArg(ctx, a[1]));
        if (width <= 0) return sqlite3_result_null(ctx);
        if (n > 2 && IsNull(a[2])) return sqlite3_result_null(ctx);
        std::string held;
        const std::string_view text = TextView(ctx, a[0], held);
        const std::string_view fillText = n > 2 ? View(a[2]) : std::string_view(" ");
        // An empty fill is Oracle's NULL; it would never reach the width either.
        if (fillText.empty()) return sqlite3_result_null(ctx);
        if (IsAscii(text) && IsAscii(fillText)) {
            const auto w = static_cast<size_t>(width);
            if (text.size() >= w) return ResultText(ctx, text.substr(0, w));
            std::string out;
            out.reserve(w);
            if (!left) out.append(text);
            for (size_t k = 0, fill = w - text.size(); k < fill; ++k) out += fillText[k % fillText.size()];
            if (left) out.append(text);
            return ResultText(ctx, out);
        }
        const std::u32string s = rtl::ToUtf32(text), pad = rtl::ToUtf32(fillText);
        if (static_cast<long>(s.size()) >= width) return ResultText(ctx, rtl::FromUtf32(s.substr(0, width)));
        std::u32string fill;
        while (static_cast<long>(fill.size() + s.size()) < width) fill += pad[fill.size() % pad.size()];
        if (left) fill.append(s);
        else fill.insert(0, s);
        ResultText(ctx, rtl::FromUtf32(fill));
    });
}
void FnLpad(sqlite3_context* ctx, int n, sqlite3_value** a) { Pad(ctx, n, a, true); }
void FnRpad(sqlite3_context* ctx, int n, sqlite3_value** a) { Pad(ctx, n, a, false); }

void FnSubstr(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1]) || (n > 2 && IsNull(a[2]))) return sqlite3_result_null(ctx);
        std::string held;
        const std::string_view text = TextView(ctx, a[0], held);
        const bool ascii = IsAscii(text);
        long pos = static_cast<long>(NumberArg(ctx, a[1]));
        const long size = static_cast<long>(ascii ? text.size() : rtl::Length(text));
        if (pos == 0) pos = 1;
        if (pos < 0) pos = size + pos + 1;  // from the end
        if (pos < 1 || pos > size) return sqlite3_result_null(ctx);
        long len = n > 2 ? static_cast<long>(NumberArg(ctx, a[2])) : size;
        if (len < 1) return sqlite3_result_null(ctx);
        const auto from = static_cast<size_t>(pos - 1), count = static_cast<size_t>(len);
        if (ascii) return ResultText(ctx, text.substr(from, count));
        // cut by characters where the text lies; a malformed byte in the cut
        // reads as U+FFFD, as in every other text function
        const std::string cut = rtl::Copy(text, static_cast<int>(from + 1),
                                          static_cast<int>(std::min<size_t>(count, static_cast<size_t>(size))));
        ResultText(ctx, rtl::ValidUtf8(cut) ? cut : rtl::FromUtf32(rtl::ToUtf32(cut)));
    });
}

void FnInstr(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        for (int i = 0; i < n; ++i)
            if (IsNull(a[i])) return sqlite3_result_null(ctx);
        const std::u32string s = TextArg(ctx, a[0]), sub = TextArg(ctx, a[1]);
        long pos = n > 2 ? static_cast<long>(NumberArg(ctx, a[2])) : 1;
        long occ = n > 3 ? static_cast<long>(NumberArg(ctx, a[3])) : 1;
        if (occ < 1) throw rtl::EDatabaseError("ORA-01428: argument '" + std::to_string(occ) + "' is out of range");
        if (pos == 0) return sqlite3_result_int64(ctx, 0);
        const long size = static_cast<long>(s.size());
        if (pos > 0) {
            size_t from = static_cast<size_t>(pos - 1);
            while (from <= s.size()) {
                const size_t f = s.find(sub, from);
                if (f == std::u32string::npos) break;
                if (--occ == 0) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(f + 1));
                from = f + 1;
            }
            return sqlite3_result_int64(ctx, 0);
        }
        // negative: search backwards, starting at that position from the end
        long start = size + pos;
        while (start >= 0) {
            const size_t f = s.rfind(sub, static_cast<size_t>(start));
            if (f == std::u32string::npos) break;
            if (--occ == 0) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(f + 1));
            start = static_cast<long>(f) - 1;
        }
        sqlite3_result_int64(ctx, 0);
    });
}

void FnLength(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        std::string held;
        const std::string_view text = TextView(ctx, a[0], held);
        const size_t size = IsAscii(text) ? text.size() : static_cast<size_t>(rtl::Length(text));
        if (size == 0) return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(size));
    });
}

void FnUpper(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return sqlite3_result_null(ctx);
    Guard(ctx, [&] { ResultText(ctx, rtl::UpperCase(Text(a[0]))); });
}
void FnLower(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return sqlite3_result_null(ctx);
    Guard(ctx, [&] { ResultText(ctx, rtl::LowerCase(Text(a[0]))); });
}
// HEXTORAW: the bytes of a text of hexadecimal digits (ORA-01465 for any other).
void FnHextoraw(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return sqlite3_result_null(ctx);
    Guard(ctx, [&] {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(a[0]));
        const size_t n = static_cast<size_t>(sqlite3_value_bytes(a[0]));
        if (n % 2 != 0) throw rtl::Exception("ORA-01465: invalid hex number");
        std::string bytes(n / 2, '\0');
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            throw rtl::Exception("ORA-01465: invalid hex number");
        };
        for (size_t i = 0; i < n / 2; ++i) bytes[i] = static_cast<char>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
        sqlite3_result_blob64(ctx, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    });
}

// ASCII: the bytes of the first character in the database character set
// (AL32UTF8) read as one number, as Oracle gives them ('É' is 50057).
void FnAscii(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return sqlite3_result_null(ctx);
    const auto* text = sqlite3_value_text(a[0]);
    const int size = sqlite3_value_bytes(a[0]);
    if (size == 0) return sqlite3_result_null(ctx);
    int bytes = text[0] < 0x80 ? 1 : text[0] >= 0xF0 ? 4 : text[0] >= 0xE0 ? 3 : text[0] >= 0xC0 ? 2 : 1;
    bytes = std::min(bytes, size);
    int64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value * 256 + text[i];
    sqlite3_result_int64(ctx, value);
}

void FnInitcap(sqlite3_context* ctx, int, sqlite3_value** a) {
    if (IsNull(a[0])) return sqlite3_result_null(ctx);
    Guard(ctx, [&] {
        std::u32string s = U32(a[0]), out;
        bool start = true;
        for (char32_t c : s) {
            const std::string one = rtl::FromUtf32(std::u32string(1, c));
            const std::string conv = start ? rtl::UpperCase(one) : rtl::LowerCase(one);
            out += rtl::ToUtf32(conv);
            start = !(std::iswalnum(static_cast<wint_t>(c)) || c > 0x7f);
        }
        ResultText(ctx, rtl::FromUtf32(out));
    });
}

void TrimSet(sqlite3_context* ctx, int n, sqlite3_value** a, bool left, bool right) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || (n > 1 && IsNull(a[1]))) return sqlite3_result_null(ctx);
        std::string held;
        const std::string_view text = TextView(ctx, a[0], held);
        const std::string_view setText = n > 1 ? View(a[1]) : std::string_view(" ");
        if (IsAscii(text) && IsAscii(setText)) {
            size_t b = 0, e = text.size();
            if (left)
                while (b < e && setText.find(text[b]) != std::string_view::npos) ++b;
            if (right)
                while (e > b && setText.find(text[e - 1]) != std::string_view::npos) --e;
            return ResultText(ctx, text.substr(b, e - b));
        }
        const std::u32string s = rtl::ToUtf32(text);
        const std::u32string set = rtl::ToUtf32(setText);
        size_t b = 0, e = s.size();
        if (left)
            while (b < e && set.find(s[b]) != std::u32string::npos) ++b;
        if (right)
            while (e > b && set.find(s[e - 1]) != std::u32string::npos) --e;
        ResultText(ctx, rtl::FromUtf32(s.substr(b, e - b)));
    });
}
void FnTrim(sqlite3_context* ctx, int n, sqlite3_value** a) { TrimSet(ctx, n, a, true, true); }
void FnLtrim(sqlite3_context* ctx, int n, sqlite3_value** a) { TrimSet(ctx, n, a, true, false); }
void FnRtrim(sqlite3_context* ctx, int n, sqlite3_value** a) { TrimSet(ctx, n, a, false, true); }

void FnReplace(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        const std::string s = rtl::FromUtf32(TextArg(ctx, a[0]));
        if (IsNull(a[1])) return ResultText(ctx, s);
        const std::string from = Text(a[1]);
        const std::string to = n > 2 && !IsNull(a[2]) ? Text(a[2]) : "";
        std::string out;
        size_t i = 0;
        for (;;) {
            const size_t f = s.find(from, i);
            if (f == std::string::npos) break;
            out += s.substr(i, f - i) + to;
            i = f + from.size();
        }
        ResultText(ctx, out + s.substr(i));
    });
}

void FnTranslate(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1]) || IsNull(a[2])) return sqlite3_result_null(ctx);
        std::string held;
        const std::string_view text = TextView(ctx, a[0], held), fromText = View(a[1]), toText = View(a[2]);
        if (IsAscii(text) && IsAscii(fromText) && IsAscii(toText)) {
            // What each character becomes: kKeep, kDrop or its replacement;
            // the first occurrence in the from-list counts.
            constexpr int kKeep = -1, kDrop = -2;
            int map[128];
            std::fill(std::begin(map), std::end(map), kKeep);
            for (size_t k = fromText.size(); k-- > 0;)
                map[static_cast<unsigned char>(fromText[k])] = k < toText.size() ? toText[k] : kDrop;
            std::string out;
            out.reserve(text.size());
            for (char c : text) {
                const int m = map[static_cast<unsigned char>(c)];
                if (m == kKeep) out += c;
                else if (m != kDrop) out += static_cast<char>(m);
            }
            return ResultText(ctx, out);
        }
        const std::u32string s = rtl::ToUtf32(text), from = rtl::ToUtf32(fromText), to = rtl::ToUtf32(toText);
        std::u32string out;
        for (char32_t c : s) {
            const size_t k = from.find(c);
            if (k == std::u32string::npos) out += c;
            else if (k < to.size()) out += to[k];
        }
        ResultText(ctx, rtl::FromUtf32(out));
    });
}

// GREATEST and LEAST: the first argument's type decides, as in Oracle; the
// others are converted to it (a text that is no number is ORA-01722) and
// the result has that type: GREATEST(2, '10') is 10, GREATEST('2', 10) is '2'.
void Extreme(sqlite3_context* ctx, int n, sqlite3_value** a, bool greatest) {
    Guard(ctx, [&] {
        for (int i = 0; i < n; ++i)
            if (IsNull(a[i])) return sqlite3_result_null(ctx);
        if (IsNumber(a[0])) {
            int best = 0;
            double value = sqlite3_value_double(a[0]);
            for (int i = 1; i < n; ++i) {
                const double x = NumberArg(ctx, a[i]);
                if (greatest ? x > value : x < value) {
                    best = i;
                    value = x;
                }
            }
            if (IsNumber(a[best])) return sqlite3_result_value(ctx, a[best]);
            return ResultNumber(ctx, value);
        }
        auto text = [&](sqlite3_value* v) { return IsNumber(v) ? NumberText(ctx, v) : Text(v); };
        std::string value = text(a[0]);
        for (int i = 1; i < n; ++i) {
            const std::string x = text(a[i]);
            if (greatest ? x > value : x < value) value = x;
        }
        ResultText(ctx, value);
    });
}
void FnGreatest(sqlite3_context* ctx, int n, sqlite3_value** a) { Extreme(ctx, n, a, true); }
void FnLeast(sqlite3_context* ctx, int n, sqlite3_value** a) { Extreme(ctx, n, a, false); }

template <double (*Op)(double)>
void Unary(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0])) return sqlite3_result_null(ctx);
        ResultNumber(ctx, Op(NumberArg(ctx, a[0])));
    });
}
double SignOf(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }

void FnPower(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
        ResultNumber(ctx, std::pow(NumberArg(ctx, a[0]), NumberArg(ctx, a[1])));
    });
}

void FnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    // Oracle's SYSDATE has whole seconds.
    const double now = rtl::Now();
    sqlite3_result_double(ctx, std::floor(now) + std::round((now - std::floor(now)) * 86400.0) / 86400.0);
}
void FnUser(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, SessionOf(ctx).user); }
void FnUid(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, SessionOf(ctx).uid); }

// The sequence table of the connection's own file, or of a database link's
// (the second argument of ora_nextval / ora_currval).
std::string SequenceTable(sqlite3* db, int n, sqlite3_value** a) {
    if (n < 2) return "main.korva_sequence";
    const std::string link = UpperAscii(Text(a[1]));
    if (const std::string error = LinkError(db, link); !error.empty()) throw rtl::EDatabaseError(error);
    return "\"" + link + "\".korva_sequence";
}

// Names of `table` (a sequence table or its synonyms) that `name` means: the
// name itself, or for an unqualified name the owners' names ending in it.
std::vector<std::string> NamesLike(sqlite3* db, const std::string& name, const std::string& table,
                                   const std::string& column) {
    sqlite3_stmt* s = nullptr;
    const std::string sql = "SELECT " + column + " FROM " + table + " WHERE name = ?1 OR name LIKE '%.' || ?1";
    std::vector<std::string> found;
    // a database link's file from before synonyms has no synonym table: none there
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        if (column == "name") Check(db, SQLITE_ERROR);
        return found;
    }
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return found;
}

std::string SequenceName(sqlite3* db, const std::string& raw, const std::string& table) {
    // An unqualified name is looked up among the owners' sequences.
    const std::string name = UpperAscii(raw);
    std::vector<std::string> found = NamesLike(db, name, table, "name");
    for (const auto& f : found)
        if (UpperAscii(f) == name) return f;
    if (found.size() == 1) return found[0];
    if (found.empty()) {
        // a synonym names the sequence it stands for (in the same file)
        const std::vector<std::string> targets = NamesLike(db, name, table + "_synonym", "target");
        if (targets.size() == 1) {
            const std::vector<std::string> target = NamesLike(db, UpperAscii(targets[0]), table, "name");
            for (const auto& f : target)
                if (UpperAscii(f) == UpperAscii(targets[0])) return f;
        }
    }
    throw rtl::EDatabaseError("ORA-02289: sequence " + raw + " does not exist");
}

// ALTER SEQUENCE's check: a sequence that does not exist is Oracle's error.
void FnSequenceExists(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        SequenceName(db, Text(a[0]), "main.korva_sequence");
        sqlite3_result_int(ctx, 1);
    });
}

// CREATE SYNONYM's check: a sequence of that name would be drawn instead of
// the synonym's, so the name must be free (Oracle's ORA-00955).
void FnSequenceNameFree(sqlite3_context* ctx, int, sqlite3_value** a) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        sqlite3_stmt* s = nullptr;
        Check(db, sqlite3_prepare_v2(db, "SELECT 1 FROM main.korva_sequence WHERE upper(name) = upper(?1)", -1, &s,
                                     nullptr));
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(s, sqlite3_finalize);
        sqlite3_bind_text(s, 1, Text(a[0]).c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            throw rtl::EDatabaseError("ORA-00955: name is already used by an existing object (" + Text(a[0]) + ")");
        sqlite3_result_int(ctx, 1);
    });
}

// CURRVAL is kept per sequence and database: "NAME" or "NAME@LINK".
std::string CurrvalKey(const std::string& name, int n, sqlite3_value** a) {
    return UpperAscii(name) + (n < 2 ? "" : "@" + UpperAscii(Text(a[1])));
}

void FnNextval(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const std::string table = SequenceTable(db, n, a);
        const std::string name = SequenceName(db, Text(a[0]), table);
        sqlite3_stmt* s = nullptr;
        const std::string sql = "UPDATE " + table + " SET value = value + increment WHERE name = ?1 RETURNING value";
        Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr));
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) {
            const std::string msg = sqlite3_errmsg(db);
            sqlite3_finalize(s);
            throw rtl::EDatabaseError(msg);
        }
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        sqlite3_step(s);
        sqlite3_finalize(s);
        SessionOf(ctx).currval[CurrvalKey(name, n, a)] = v;
        sqlite3_result_int64(ctx, v);
    });
}

void FnCurrval(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const std::string name = UpperAscii(SequenceName(db, Text(a[0]), SequenceTable(db, n, a)));
        auto& cv = SessionOf(ctx).currval;
        auto it = cv.find(CurrvalKey(name, n, a));
        if (it == cv.end())
            throw rtl::EDatabaseError("ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session");
        sqlite3_result_int64(ctx, it->second);
    });
}

// The bytes of a text or blob value.
std::string_view Bytes(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return View(v);
    return {static_cast<const char*>(sqlite3_value_blob(v)), static_cast<size_t>(sqlite3_value_bytes(v))};
}

// The arguments and answer of a stable routine's last call on a handle.
struct LastCall {
    struct Argument {
        int type = SQLITE_NULL;
        int64_t integer = 0;
        double real = 0;
        std::string bytes;
    };
    bool held = false;
    std::weak_ptr<StatementMemo> memo;
    rtl::TDateTime day = 0;
    std::vector<Argument> args;
    rtl::Variant answer;

    bool Same(const std::shared_ptr<StatementMemo>& now, rtl::TDateTime today, int n, sqlite3_value** a) const {
        if (!held || day != today || static_cast<size_t>(n) != args.size() || memo.lock() != now) return false;
        for (int i = 0; i < n; ++i) {
            const Argument& was = args[static_cast<size_t>(i)];
            if (sqlite3_value_type(a[i]) != was.type) return false;
            switch (was.type) {
                case SQLITE_INTEGER:
                    if (sqlite3_value_int64(a[i]) != was.integer) return false;
                    break;
                case SQLITE_FLOAT:
                    if (!(sqlite3_value_double(a[i]) == was.real)) return false;
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    if (Bytes(a[i]) != was.bytes) return false;
                    break;
                default:
                    break;
            }
        }
        return true;
    }

    void Keep(const std::shared_ptr<StatementMemo>& now, rtl::TDateTime today, int n, sqlite3_value** a,
              const rtl::Variant& r) {
        memo = now;
        day = today;
        args.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Argument& arg = args[static_cast<size_t>(i)];
            arg.type = sqlite3_value_type(a[i]);
            arg.integer = arg.type == SQLITE_INTEGER ? sqlite3_value_int64(a[i]) : 0;
            arg.real = arg.type == SQLITE_FLOAT ? sqlite3_value_double(a[i]) : 0;
            if (arg.type == SQLITE_TEXT || arg.type == SQLITE_BLOB) arg.bytes.assign(Bytes(a[i]));
            else arg.bytes.clear();
        }
        answer = r;
        held = true;
    }
};

struct RoutineBinding {
    Session* session;
    const RoutineDef* def;
    LastCall last = {};
};

std::vector<rtl::Variant> Args(int n, sqlite3_value** a, size_t want) {
    std::vector<rtl::Variant> args;
    for (int i = 0; i < n; ++i) args.push_back(ValueToVariant(a[i]));
    while (args.size() < want) args.push_back(rtl::Variant::Null());
    return args;
}

}  // namespace

// The memo of the running statements while nothing was written, rolled back
// or redefined on the handle since it was made; else a new one.
std::shared_ptr<StatementMemo> CurrentMemo(sqlite3* db, Session& session) {
    const StatementMemo::Stamp now{sqlite3_total_changes64(db), session.rollbacks, TranslationGeneration()};
    std::shared_ptr<StatementMemo> memo = session.memo.lock();
    if (!memo || memo->stamp != now) {
        memo = std::make_shared<StatementMemo>();
        memo->stamp = now;
        session.memo = memo;
    }
    // the running statements hold it, as each would from its first step
    if (session.runningStatements > 0) session.runningMemo = memo;
    return memo;
}

namespace {

using HeldMemo = std::shared_ptr<StatementMemo>;

void FreeHeldMemo(void* p) { delete static_cast<HeldMemo*>(p); }

// korva_statement_memo(): the handle's current memo, as a pointer value
// (NULL to SQL) a statement of any module on the handle copies and holds
// while it runs.
void FnStatementMemo(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_pointer(ctx, new HeldMemo(CurrentMemo(sqlite3_context_db_handle(ctx), SessionOf(ctx))),
                           kStatementMemoPointer, FreeHeldMemo);
}

// korva_pending_reads(): the handle's list of reads with rows unread, for
// the connections of every module on the handle.
void FnPendingReads(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_pointer(ctx, &SessionOf(ctx).pendingReads, kPendingReadsPointer, nullptr);
}

// The memo of a routine called from a statement. The engine's statements
// hold it while they run (korva_statement_memo); for one run outside them (raw
// SQLite, a handle of another module) it is kept on an argument that is the
// same on every row (a literal, a bound parameter), which SQLite keeps until
// the statement ends or is reset and drops at once on any other.
std::shared_ptr<StatementMemo> MemoOfCall(sqlite3_context* ctx, Session& session, int n) {
    std::shared_ptr<StatementMemo> memo = CurrentMemo(sqlite3_context_db_handle(ctx), session);
    // held already (by the running statement, or a constant argument's data)
    if (memo.use_count() > 1) return memo;
    for (int i = 0; i < n; ++i) sqlite3_set_auxdata(ctx, i, new HeldMemo(memo), FreeHeldMemo);
    return memo;
}

// What a routine's call runs with on the handle: the session's routine
// connection and the running statements' memo.
struct CallScope {
    std::shared_ptr<Connection> connection;
    std::shared_ptr<StatementMemo> memo;
};

CallScope ScopeOn(sqlite3* db, Session& session, std::shared_ptr<StatementMemo> memo = nullptr) {
    if (!memo) memo = CurrentMemo(db, session);
    if (!session.routineConnection || session.routineGeneration != TranslationGeneration()) {
        session.routineConnection = AdoptHandle(db, session);
        session.routineGeneration = TranslationGeneration();
    }
    // held by the caller: DDL inside the routine may renew the session's connection
    return {session.routineConnection, std::move(memo)};
}

// A streaming table function asked for all its rows at once (a call outside TABLE()).
rtl::Variant ReadSource(const RoutineDef& def, RoutineCall& call) {
    std::unique_ptr<RowSource> source = def.source(call);
    std::vector<rtl::Variant> row;
    while (source->Next(row))
        if (call.rows) call.rows->push_back(row);
    return rtl::Variant::Null();
}

// Runs a routine; over a database link its own SQL works on the link's database.
rtl::Variant InvokeOn(sqlite3* db, Session& session, const RoutineDef& def, std::vector<rtl::Variant>& args,
                      const std::string& link = "", std::vector<std::vector<rtl::Variant>>* rows = nullptr,
                      std::shared_ptr<StatementMemo> memo = nullptr) {
    if (!link.empty()) {
        auto conn = AdoptLinkHandle(db, session.user, link);
        StatementMemo own;
        RoutineCall call{session, *conn, args, rows, &own};
        return def.body ? def.body(call) : ReadSource(def, call);
    }
    const CallScope scope = ScopeOn(db, session, std::move(memo));
    RoutineCall call{session, *scope.connection, args, rows, scope.memo.get()};
    return def.body ? def.body(call) : ReadSource(def, call);
}

rtl::Variant Invoke(sqlite3_context* ctx, Session& session, const RoutineDef& def, std::vector<rtl::Variant>& args,
                    const std::string& link = "") {
    return InvokeOn(sqlite3_context_db_handle(ctx), session, def, args, link);
}

// A table function is an eponymous virtual table of its own name: its result
// columns, then one hidden column per argument, which the call's arguments
// ("F"(?1, ?2)) constrain.
struct TableFunctionVtab {
    sqlite3_vtab base{};
    RoutineBinding* binding = nullptr;
    sqlite3* db = nullptr;
};

struct TableFunctionCursor {
    sqlite3_vtab_cursor base{};
    std::vector<rtl::Variant> args;
    std::vector<std::vector<rtl::Variant>> rows;
    size_t at = 0;
    // A streaming function's: what its call runs with, its source and the
    // row read last (the source goes first, before what it reads through).
    CallScope scope;
    std::unique_ptr<RowSource> source;
    std::vector<rtl::Variant> row;
    bool ended = false;
};

// The streaming cursor's next row; an error of the source is the statement's.
int PullRow(TableFunctionCursor* c) {
    try {
        c->row.clear();
        c->ended = !c->source->Next(c->row);
    } catch (const std::exception& e) {
        c->ended = true;
        sqlite3_free(c->base.pVtab->zErrMsg);
        c->base.pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int TfConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** err) {
    auto* b = static_cast<RoutineBinding*>(aux);
    std::string ddl = "CREATE TABLE x(";
    for (size_t i = 0; i < b->def->columns.size(); ++i) ddl += (i ? ", " : "") + b->def->columns[i];
    for (size_t i = 0; i < b->def->params.size(); ++i) ddl += ", P" + std::to_string(i + 1) + " HIDDEN";
    ddl += ")";
    if (const int rc = sqlite3_declare_vtab(db, ddl.c_str()); rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* v = new TableFunctionVtab;
    v->binding = b;
    v->db = db;
    *out = &v->base;
    return SQLITE_OK;
}

int TfDisconnect(sqlite3_vtab* v) {
    delete reinterpret_cast<TableFunctionVtab*>(v);
    return SQLITE_OK;
}

// Every argument given in the call is used; idxNum holds which ones, in argument order.
int TfBestIndex(sqlite3_vtab* vt, sqlite3_index_info* info) {
    auto* v = reinterpret_cast<TableFunctionVtab*>(vt);
    const int ncols = static_cast<int>(v->binding->def->columns.size());
    const int nargs = static_cast<int>(v->binding->def->params.size());
    std::vector<int> at(static_cast<size_t>(nargs), -1);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < ncols) continue;
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) return SQLITE_CONSTRAINT;
        at[static_cast<size_t>(c.iColumn - ncols)] = i;
    }
    int mask = 0, n = 0;
    for (int k = 0; k < nargs && k < 30; ++k) {
        if (at[static_cast<size_t>(k)] < 0) continue;
        mask |= 1 << k;
        info->aConstraintUsage[at[static_cast<size_t>(k)]].argvIndex = ++n;
        info->aConstraintUsage[at[static_cast<size_t>(k)]].omit = 1;
    }
    info->idxNum = mask;
    info->estimatedCost = 10;
    info->estimatedRows = 10;
    return SQLITE_OK;
}

int TfOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new TableFunctionCursor)->base;
    return SQLITE_OK;
}

int TfClose(sqlite3_vtab_cursor* c) {
    delete reinterpret_cast<TableFunctionCursor*>(c);
    return SQLITE_OK;
}

int TfFilter(sqlite3_vtab_cursor* cur, int mask, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<TableFunctionCursor*>(cur);
    auto* v = reinterpret_cast<TableFunctionVtab*>(cur->pVtab);
    const RoutineDef& def = *v->binding->def;
    c->args.assign(def.params.size(), rtl::Variant::Null());
    for (size_t k = 0, n = 0; k < def.params.size() && k < 30; ++k)
        if ((mask & (1 << k)) && static_cast<int>(n) < argc) c->args[k] = ValueToVariant(argv[n++]);
    c->rows.clear();
    c->at = 0;
    c->source.reset();
    c->scope = {};
    c->row.clear();
    c->ended = false;
    try {
        std::vector<rtl::Variant> args = c->args;
        if (def.source) {
            c->scope = ScopeOn(v->db, *v->binding->session);
            RoutineCall call{*v->binding->session, *c->scope.connection, args, nullptr, c->scope.memo.get()};
            c->source = def.source(call);
            return PullRow(c);
        }
        InvokeOn(v->db, *v->binding->session, def, args, "", &c->rows);
    } catch (const std::exception& e) {
        sqlite3_free(cur->pVtab->zErrMsg);
        cur->pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int TfNext(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<TableFunctionCursor*>(cur);
    ++c->at;
    return c->source ? PullRow(c) : SQLITE_OK;
}

int TfEof(sqlite3_vtab_cursor* cur) {
    auto* c = reinterpret_cast<TableFunctionCursor*>(cur);
    return c->source ? c->ended : c->at >= c->rows.size();
}

int TfColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int i) {
    auto* c = reinterpret_cast<TableFunctionCursor*>(cur);
    const std::vector<rtl::Variant>& row = c->source ? c->row : c->rows[c->at];
    const size_t col = static_cast<size_t>(i);
    if (col < row.size()) ResultVariant(ctx, row[col]);
    else if (col >= reinterpret_cast<TableFunctionVtab*>(cur->pVtab)->binding->def->columns.size() &&
             col - reinterpret_cast<TableFunctionVtab*>(cur->pVtab)->binding->def->columns.size() < c->args.size())
        ResultVariant(ctx, c->args[col - reinterpret_cast<TableFunctionVtab*>(cur->pVtab)->binding->def->columns.size()]);
    else sqlite3_result_null(ctx);
    return SQLITE_OK;
}

int TfRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* id) {
    *id = static_cast<sqlite3_int64>(reinterpret_cast<TableFunctionCursor*>(cur)->at);
    return SQLITE_OK;
}

sqlite3_module MakeTableFunctionModule() {
    sqlite3_module m{};
    m.xConnect = TfConnect;  // no xCreate: eponymous only
    m.xBestIndex = TfBestIndex;
    m.xDisconnect = TfDisconnect;
    m.xOpen = TfOpen;
    m.xClose = TfClose;
    m.xFilter = TfFilter;
    m.xNext = TfNext;
    m.xEof = TfEof;
    m.xColumn = TfColumn;
    m.xRowid = TfRowid;
    return m;
}

const sqlite3_module kTableFunctionModule = MakeTableFunctionModule();

void FnRoutine(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        auto* b = static_cast<RoutineBinding*>(sqlite3_user_data(ctx));
        sqlite3* db = sqlite3_context_db_handle(ctx);
        const rtl::TDateTime today = b->def->stable ? rtl::Date() : 0;
        if (b->def->stable && b->last.Same(CurrentMemo(db, *b->session), today, n, a)) {
            ResultVariant(ctx, b->last.answer);
            return;
        }
        std::vector<rtl::Variant> args = Args(n, a, b->def->params.size());
        const rtl::Variant r = InvokeOn(db, *b->session, *b->def, args, "", nullptr, MemoOfCall(ctx, *b->session, n));
        // under the memo as the routine left it: its own writes make the next call a new one
        if (b->def->stable) b->last.Keep(CurrentMemo(db, *b->session), today, n, a, r);
        ResultVariant(ctx, r);
    });
}

struct CallBinding {
    Session* session;
    const RoutineRegistry* registry;
};

// korva_call(key, 'NAME', args...): runs a routine for a block and answers
// the result and every argument after the call, out parameters included.
// The key is a pointer only the block runner binds (SQL text cannot make
// one), so a query cannot reach a procedure through this function.
void FnCall(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        auto* b = static_cast<CallBinding*>(sqlite3_user_data(ctx));
        if (n < 2 || !sqlite3_value_pointer(a[0], kRoutineCallKeyType))
            throw rtl::EDatabaseError("ORA-06576: server procedures are called from a block, not from a query");
        // "NAME@LINK": the routine of a database link
        const std::string text = Text(a[1]);
        const size_t at = text.find('@');
        const std::string name = text.substr(0, at);
        const std::string link = at == std::string::npos ? "" : UpperAscii(text.substr(at + 1));
        const RoutineDef* def = b->registry->Find(name);
        if (!def) throw rtl::EDatabaseError("Unknown server routine " + name);
        std::vector<rtl::Variant> args = Args(n - 2, a + 2, def->params.size());
        std::vector<rtl::Variant> all{Invoke(ctx, *b->session, *def, args, link)};
        all.insert(all.end(), args.begin(), args.end());
        const std::string enc = EncodeValues(all);
        sqlite3_result_text(ctx, enc.data(), static_cast<int>(enc.size()), SQLITE_TRANSIENT);
    });
}

// ora_link_call('LINK', 'NAME', args...): a server function of a database
// link's database (OWNER.PKG.FN@LINK in SQL).
void FnLinkCall(sqlite3_context* ctx, int n, sqlite3_value** a) {
    Guard(ctx, [&] {
        auto* b = static_cast<CallBinding*>(sqlite3_user_data(ctx));
        if (n < 2) throw rtl::EDatabaseError("ora_link_call: a link and a routine are needed");
        const std::string link = UpperAscii(Text(a[0]));
        const std::string name = Text(a[1]);
        const RoutineDef* def = b->registry->Find(name);
        if (!def) throw rtl::EDatabaseError("Unknown server routine " + name + "@" + link);
        if (!def->isFunction)
            throw rtl::EDatabaseError("ORA-06576: server procedures are called from a block, not from a query");
        std::vector<rtl::Variant> args = Args(n - 2, a + 2, def->params.size());
        ResultVariant(ctx, Invoke(ctx, *b->session, *def, args, link));
    });
}

template <typename T>
void DeleteBinding(void* p) {
    delete static_cast<T*>(p);
}

}  // namespace

void RegisterFunctions(sqlite3* db, std::unique_ptr<Session> owned, const RoutineRegistry& registry) {
    Session* session = owned.get();
    const int flags = SQLITE_UTF8;
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // The first registration owns the session: it goes when the handle closes.
    Check(db, sqlite3_create_function_v2(db, "ora_user", 0, flags, owned.release(), FnUser, nullptr, nullptr,
                                         DeleteBinding<Session>));
    Check(db, sqlite3_create_function_v2(db, "korva_statement_memo", 0, flags, session, FnStatementMemo, nullptr,
                                         nullptr, nullptr));
    Check(db, sqlite3_create_function_v2(db, "korva_pending_reads", 0, flags, session, FnPendingReads, nullptr,
                                         nullptr, nullptr));
    // a rollback may take back what the routines' memo was read from
    sqlite3_rollback_hook(db, [](void* s) { ++static_cast<Session*>(s)->rollbacks; }, session);
    struct Def {
        const char* name;
        int args;
        Fn fn;
        bool deterministic;
    };
    static const Def defs[] = {
        {"ora_uid", 0, FnUid, false},         {"ora_sysdate", 0, FnSysdate, false},
        {"ora_nvl2", 3, FnNvl2, true},        {"ora_decode", -1, FnDecode, true},
        {"ora_trunc", 1, FnTrunc, true},      {"ora_trunc", 2, FnTrunc, true},
        {"ora_round", 1, FnRound, true},      {"ora_round", 2, FnRound, true},
        {"ora_mod", 2, FnMod, true},          {"ora_to_char", 1, FnToChar, false},
        {"ora_to_char", 2, FnToChar, false}, {"ora_to_char", 3, FnToChar, false},  {"ora_to_date", 1, FnToDate, true},
        {"ora_to_char_date", 1, FnToCharDate, false}, {"ora_cat", 1, FnCat, false},
        {"ora_cat_date", 1, FnCatDate, false}, {"ora_cat_as", 2, FnCatAs, false},
        {"ora_to_date", 2, FnToDate, true},   {"ora_to_number", 1, FnToNumber, false},
        {"ora_to_number", 2, FnToNumber, false}, {"ora_add_months", 2, FnAddMonths, true},
        {"ora_last_day", 1, FnLastDay, true}, {"ora_months_between", 2, FnMonthsBetween, true},
        {"ora_lpad", 2, FnLpad, false},       {"ora_lpad", 3, FnLpad, false},
        {"ora_rpad", 2, FnRpad, false},       {"ora_rpad", 3, FnRpad, false},
        {"ora_substr", 2, FnSubstr, false},   {"ora_substr", 3, FnSubstr, false},
        {"ora_instr", -1, FnInstr, false},    {"ora_length", 1, FnLength, false},
        {"ora_upper", 1, FnUpper, true},      {"ora_lower", 1, FnLower, true},
        {"ora_ascii", 1, FnAscii, true},      {"ora_initcap", 1, FnInitcap, true},  {"ora_hextoraw", 1, FnHextoraw, true},  {"ora_trim", 1, FnTrim, false},
        {"ora_ltrim", 1, FnLtrim, false},     {"ora_ltrim", 2, FnLtrim, false},
        {"ora_rtrim", 1, FnRtrim, false},     {"ora_rtrim", 2, FnRtrim, false},
        {"ora_replace", 2, FnReplace, true},  {"ora_replace", 3, FnReplace, true},
        {"ora_translate", 3, FnTranslate, false}, {"ora_greatest", -1, FnGreatest, true},
        {"ora_least", -1, FnLeast, true},     {"ora_ceil", 1, Unary<Ceil>, true},
        {"ora_floor", 1, Unary<Floor>, true}, {"ora_sign", 1, Unary<SignOf>, true},
        {"ora_power", 2, FnPower, true},      {"ora_nextval", 1, FnNextval, false},
        {"ora_currval", 1, FnCurrval, false}, {"ora_nextval", 2, FnNextval, false},
        {"ora_currval", 2, FnCurrval, false}, {"ora_sequence_exists", 1, FnSequenceExists, false},
        {"ora_sequence_name_free", 1, FnSequenceNameFree, false},
        {"ora_fit_number", 3, FnFitNumber, true}, {"ora_too_large", 3, FnTooLarge, false},
        {"ora_divisor", 1, FnDivisor, true}, {"ora_whole_seconds", 1, FnWholeSeconds, true},
        {"ora_date_add", 2, FnDateAdd, true},
        {"ora_decimal", 1, FnDecimal, true},  {"ora_cast_text", 3, FnCastText, true},  {"ora_rownum_next", 1, FnRownumNext, false},
        {"ora_rownum_pass", 2, FnRownumPass, false},
    };
    for (const Def& d : defs)
        Check(db, sqlite3_create_function_v2(db, d.name, d.args, d.deterministic ? det : flags, session, d.fn, nullptr,
                                             nullptr, nullptr));
    for (const char* name : {"ora_sum", "ora_avg"}) {
        const bool avg = name[4] == 'a';
        Check(db, sqlite3_create_window_function(db, name, 1, det, session, SumStep, avg ? SumValue<true> : SumValue<false>,
                                                 avg ? SumValue<true> : SumValue<false>, SumInverse, nullptr));
    }
    Check(db, sqlite3_create_function_v2(db, "ora_listagg", -1, det, session, nullptr, ListAggStep, ListAggFinal, nullptr));
    Check(db, sqlite3_create_function_v2(db, "korva_call", -1, flags, new CallBinding{session, &registry}, FnCall,
                                         nullptr, nullptr, DeleteBinding<CallBinding>));
    Check(db, sqlite3_create_function_v2(db, "ora_link_call", -1, flags, new CallBinding{session, &registry},
                                         FnLinkCall, nullptr, nullptr, DeleteBinding<CallBinding>));
    sqlite3_stmt* ins = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO temp.korva_routine(name, modes) VALUES (?1, ?2)", -1, &ins,
                                 nullptr));
    for (const auto& [name, def] : registry.All()) {
        // Functions answer in SQL as in Oracle; procedures change the session
        // and run only as calls of a block.
        if (!def.columns.empty())
            Check(db, sqlite3_create_module_v2(db, name.c_str(), &kTableFunctionModule, new RoutineBinding{session, &def},
                                               DeleteBinding<RoutineBinding>));
        else if (def.isFunction)
            Check(db, sqlite3_create_function_v2(db, name.c_str(), -1, flags, new RoutineBinding{session, &def},
                                                 FnRoutine, nullptr, nullptr, DeleteBinding<RoutineBinding>));
        std::string modes;
        for (ParamMode m : def.params) modes += m == ParamMode::In ? 'I' : (m == ParamMode::Out ? 'O' : 'B');
        sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, modes.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
}

}  // namespace db
