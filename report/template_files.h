#pragma once

#include <QString>
#include <QStringList>

// Where the report templates live: beside the program, and for an installed program in its data
// folder (../share/orvane/ from the program's folder).
namespace TemplateFiles {

// "post.fr3": envelopes. "customerdetail.fr3": one sheet per customer.
QString envelopeName();
QString detailName();

// The folders searched, in order.
QStringList folders();
// The first existing file of that name in those folders; otherwise the path beside the program,
// where a missing template is looked for (and loads as the empty report).
QString locate(const QString& fileName);

} // namespace TemplateFiles
