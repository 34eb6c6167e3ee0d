#pragma once
// Oracle's date and number conversions, as the SQL functions use them.
#include <string>

#include "platform/rtl/DateTime.h"

namespace db {

// "DD/MM/YYYY HH24:MI:SS", "YYYYMMDD", "HH24MI", "D" (Sunday = 1), "dd/mm/rrrr", ...
std::string OracleFormatDate(rtl::TDateTime value, const std::string& format);
// Raises rtl::EDatabaseError when the text does not match the format.
rtl::TDateTime OracleParseDate(const std::string& text, const std::string& format);
// "FM9990D000", "FM99G999G990D00", "09": D and G are the NLS decimal and group characters.
std::string OracleFormatNumber(double value, const std::string& format, char decimalSep, char groupSep);
bool IsNumberFormat(const std::string& format);
// Oracle's ADD_MONTHS: the last day of a month maps to the last day of the target month.
rtl::TDateTime OracleAddMonths(rtl::TDateTime value, int months);

}  // namespace db
