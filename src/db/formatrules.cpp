/*
 * Fills the % directives of a pattern from a list of arguments, and reads whole numbers and dates
 * from text; input that does not fit throws EConvertError. run() goes through the pattern once,
 * copying plain text and handing each % to directive(), which moves the shared position i past
 * what it reads. Arguments are taken in turn through m_next, which a directive may set to another
 * index. toInt() and toDateTime() work on their own.
 */
#include "formatrules.h"

#include <limits>
#include <QDate>
#include <QTime>

namespace FormatRules
{
namespace
{

[[noreturn]] void invalidFormat(const QString &spec)
{
    throw EConvertError(QStringLiteral("Format '%1' ungültig oder nicht kompatibel mit Argument").arg(spec));
}

[[noreturn]] void missingArgument(const QString &spec)
{
    throw EConvertError(QStringLiteral("Kein Argument für Format '%1'").arg(spec));
}

// Types not listed, such as bool and double, are refused rather than converted.
bool isWholeNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

// Holds references to pattern and arguments, so both must outlive it. m_next and m_specStart carry
// over between directives, so one object serves one run.
class Formatter
{
public:
    Formatter(const QString &pattern, const QVariantList &args) : m_pattern(pattern), m_args(args) {}

    QString run()
    {
        QString out;
        out.reserve(m_pattern.size() + 16);
        qsizetype i = 0;
        while (i < m_pattern.size()) {
            const QChar c = m_pattern[i];
            if (c != u'%') {
                out += c;
                ++i;
                continue;
            }
            // Points at the '%', so error messages can quote the directive from its start.
            m_specStart = i;
            ++i;
            if (i < m_pattern.size() && m_pattern[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            out += directive(i);
        }
        return out;
    }

private:
    QString spec(qsizetype end) const { return m_pattern.mid(m_specStart, end - m_specStart); }

    // end serves the error message alone: it marks how far the directive has been read.
    const QVariant &nextArgument(qsizetype end)
    {
        if (m_next >= m_args.size())
            missingArgument(spec(end));
        return m_args[m_next++];
    }

    // A number written in the pattern, or "*" for one taken from the arguments; -1 when neither.
    int number(qsizetype &i)
    {
        if (i < m_pattern.size() && m_pattern[i] == u'*') {
            ++i;
            const QVariant &v = nextArgument(i);
            if (!isWholeNumber(v))
                invalidFormat(spec(i));
            return int(v.toLongLong());
        }
        if (i >= m_pattern.size() || !m_pattern[i].isDigit())
            return -1;
        qint64 n = 0;
        while (i < m_pattern.size() && m_pattern[i].isDigit()) {
            // Capping at the int maximum after each digit keeps a long row of digits from
            // overflowing.
            n = std::min<qint64>(n * 10 + m_pattern[i].digitValue(), std::numeric_limits<int>::max());
            ++i;
        }
        return int(n);
    }

    // Reads, in this order, an optional index with ':', '-', width, '.' with precision, and the
    // type letter. Each part that is absent leaves i where it was.
    QString directive(qsizetype &i)
    {
        // May be an index or a width; only the next character tells. In "%2:5d" the 2 selects the
        // third argument, as counting starts at 0, and 5 is read later as the width.
        int width = number(i);
        if (i < m_pattern.size() && m_pattern[i] == u':') {
            // What was read was the argument index; the rest follows.
            ++i;
            // A ':' without a number gives -1 and so goes back to the first argument. Later
            // directives continue from the new place.
            m_next = std::max(width, 0);
            width = -1;
        }
        bool leftAlign = false;
        if (i < m_pattern.size() && m_pattern[i] == u'-') {
            leftAlign = true;
            ++i;
        }
        // Needed after an index or a '-': in "%-5d" the first attempt stops at the '-' and gives
        // -1.
        if (width < 0)
            width = number(i);
        int precision = -1;
        if (i < m_pattern.size() && m_pattern[i] == u'.') {
            ++i;
            // A '.' without digits gives -1, the same as no precision.
            precision = number(i);
        }
        if (i >= m_pattern.size())
            invalidFormat(spec(i));
        const QChar type = m_pattern[i].toLower();
        ++i;

        QString text;
        if (type == u'd' || type == u'u' || type == u'x') {
            const QVariant &v = nextArgument(i);
            if (!isWholeNumber(v))
                invalidFormat(spec(i));
            text = wholeNumber(v, type, precision);
        } else if (type == u's') {
            const QVariant &v = nextArgument(i);
            if (!isText(v))
                invalidFormat(spec(i));
            text = v.toString();
            // For text the precision is a maximum length: "%.3s" makes "Hal" of "Hallo".
            if (precision >= 0)
                text.truncate(precision);
        } else {
            invalidFormat(spec(i));
        }
        // Width pads but does not cut: 42 in "%5d" gets three blanks in front, while 123456 stays
        // whole.
        if (width > text.size())
            text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        return text;
    }

    static QString wholeNumber(const QVariant &v, QChar type, int precision)
    {
        QString digits;
        bool negative = false;
        // These may exceed the signed range, where toLongLong() could not hold them.
        const bool isUnsigned64 = v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong;
        if (type == u'd') {
            if (isUnsigned64) {
                digits = QString::number(v.toULongLong());
            } else {
                const qlonglong n = v.toLongLong();
                negative = n < 0;
                digits = QString::number(n);
                // Cuts the sign from the text instead of negating n, because the smallest 64-bit
                // value has no positive counterpart.
                if (negative)
                    digits.remove(0, 1);
            }
        } else {
            // Negative values read as their unsigned bit pattern, 32 bits where they fit.
            quint64 u = 0;
            if (isUnsigned64) {
                u = v.toULongLong();
            } else {
                const qlonglong n = v.toLongLong();
                // With x, -1 gives FFFFFFFF, while -5000000000 does not fit 32 bits and gives
                // FFFFFFFED5FA0E00.
                u = (n < 0 && n >= std::numeric_limits<qint32>::min()) ? quint64(quint32(qint32(n)))
                                                                       : quint64(n);
            }
            digits = type == u'x' ? QString::number(u, 16).toUpper() : QString::number(u);
        }
        // Zeros are added before the sign is put back, so -7 with precision 3 reads -007 and the
        // sign does not count.
        if (precision > digits.size())
            digits = digits.rightJustified(precision, u'0');
        return negative ? u'-' + digits : digits;
    }

    const QString &m_pattern;
    const QVariantList &m_args;
    qsizetype m_next = 0;
    qsizetype m_specStart = 0;
};

} // namespace

QString format(const QString &pattern, const QVariantList &args)
{
    return Formatter(pattern, args).run();
}

int toInt(const QString &text)
{
    bool ok = false;
    // ok turns false for an empty text, for other characters and for values beyond int, such as
    // 3000000000.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
    return n;
}

QDateTime toDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // A form must match the whole text, so "1.2.2024 8:05" fails the first and is read by the
    // second. A date alone gets midnight; 31.2.2024 fails all three and throws.
    for (const QString &form :
         {QStringLiteral("d.M.yyyy H:m:s"), QStringLiteral("d.M.yyyy H:m"), QStringLiteral("d.M.yyyy")}) {
        const QDateTime dt = QDateTime::fromString(t, form);
        if (dt.isValid())
            return dt;
    }
    throw EConvertError(QStringLiteral("'%1' ist kein gültiges Datum und Uhrzeit").arg(text));
}

} // namespace FormatRules
