#pragma once

#include <QString>

// The commands' output: one UTF-8 line each, whatever the locale, so that scripts read the same bytes.
namespace CliOutput {

// A line of results on standard output.
void out(const QString& line);
// A line of refusal or error on standard error.
void err(const QString& line);

} // namespace CliOutput
