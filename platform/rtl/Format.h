#pragma once
// Number formatting and parsing under a format-settings object.
#include <cstdint>
#include <string>

namespace rtl {

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string CurrencyString = "R$";
    int CurrencyDecimals = 2;
};

// The module's settings; Brazilian defaults.
TFormatSettings& FormatSettings();

// Delphi masks: "#,##0.00", "0.00", "000", "#.##", sections "pos;neg;zero".
// Rounds half away from zero on the decimal value (no binary drift).
std::string FormatFloat(const std::string& mask, double value);
std::string FormatFloat(const std::string& mask, double value, const TFormatSettings& fs);
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& fs);
// An amount as the settings write money: "R$ 1.234,50", "-R$ 0,50".
std::string CurrToStrF(double value);
std::string CurrToStrF(double value, const TFormatSettings& fs);
// Accepts the settings' decimal separator; raises EConvertError naming the text.
double StrToFloat(const std::string& text);
double StrToFloat(const std::string& text, const TFormatSettings& fs);
bool TryStrToFloat(const std::string& text, double& out);
bool TryStrToFloat(const std::string& text, double& out, const TFormatSettings& fs);
double StrToFloatDef(const std::string& text, double def);

std::string IntToStr(int64_t value);
int64_t StrToInt(const std::string& text);  // raises EConvertError
int64_t StrToIntDef(const std::string& text, int64_t def);
bool TryStrToInt(const std::string& text, int64_t& out);

// Round half away from zero to a number of decimals, on the decimal text of
// the value so that 2.675 -> 2.68 and 1.005 -> 1.01.
double RoundTo(double value, int decimals);

}  // namespace rtl
