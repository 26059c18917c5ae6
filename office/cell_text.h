#pragma once

#include <QString>
#include <string_view>

// How stored cell values of the workbook formats become the text a reader gives.
namespace CellText {

// A number as a sheet shows it in general format: integers without a decimal point, at most
// 15 significant digits, no trailing zeros.
QString fromNumber(double value);
// The number text of a sheet file, cut down the same way ("1.5", "13800138000", "4.0E-2").
QString fromNumberText(std::string_view text);
// A sheet's date serial (days since 1899-12-30, or since 1904-01-01 in the 1904 system) as
// "YYYY-MM-DD", with " hh:mm:ss" when the time is not midnight; timeOnly gives "hh:mm:ss".
QString fromSerial(double serial, bool date1904, bool timeOnly);
// True when a number format code shows a date or a time; timeOnly tells whether it shows no date.
bool isDateFormat(const QString& code, bool* timeOnly);
bool isBuiltInDateFormat(int id, bool* timeOnly);

} // namespace CellText
