#pragma once
// The classic Format rules the SQL templates are written for, and the text to
// number and text to date conversions the control binding uses. Failures raise
// EConvertError, as the templates' callers expect.

#include "tivraerrors.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace FormatRules
{

// Fills "%" [index ":"] ["-"] [width] ["." precision] type, with type d
// (whole number), u (unsigned), x (hexadecimal, upper case) or s (text);
// "%%" is a percent sign and "*" takes index, width or precision from the
// next argument. Arguments are used in order, surplus ones are ignored; a
// missing argument, a wrong type or an unknown type letter throw EConvertError.
QString format(const QString &pattern, const QVariantList &args);

// A whole number in decimal with an optional sign; blanks around it are allowed.
int toInt(const QString &text);

// A date with an optional time in the German regional form ("05.03.2021",
// "05.03.2021 14:07:09"), as the recordsets give dates as text.
QDateTime toDateTime(const QString &text);

} // namespace FormatRules
