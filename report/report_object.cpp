/*
 * Maps the Kind and Align enums to and from the names used in template files, by the position in
 * each array that matches the enum's value.
 */
#include "report/report_object.h"

QString ReportObject::defaultFontFamily() { return QStringLiteral("WenQuanYi Micro Hei"); }

namespace {
constexpr const char* kKindNames[] = {"text", "line", "frame", "barcode"};
constexpr const char* kAlignNames[] = {"left", "center", "right"};
} // namespace

// Indexed by the enum's value, so each array's order must follow its enum's order.
QString ReportObject::kindName(Kind kind) { return QLatin1String(kKindNames[static_cast<int>(kind)]); }

bool ReportObject::kindFromName(const QString& name, Kind* kind)
{
    // Compares with each known name; on no match *kind is left untouched and false is returned.
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kKindNames[i])) {
            *kind = static_cast<Kind>(i);
            return true;
        }
    return false;
}

QString ReportObject::alignName(Align align) { return QLatin1String(kAlignNames[static_cast<int>(align)]); }

bool ReportObject::alignFromName(const QString& name, Align* align)
{
    for (int i = 0; i < 3; ++i)
        if (name == QLatin1String(kAlignNames[i])) {
            *align = static_cast<Align>(i);
            return true;
        }
    return false;
}
