/*
 * Converts each line to UTF-8, appends a newline and writes the bytes with fwrite, so output
 * ignores the locale's encoding.
 */
#include "cli/cli_output.h"

#include <QByteArray>
#include <cstdio>

namespace {
void writeLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, bytes.size(), stream);
}
} // namespace

namespace CliOutput {

void out(const QString& line) { writeLine(stdout, line); }

void err(const QString& line) { writeLine(stderr, line); }

} // namespace CliOutput
