/*
 * Saves a client recordset as XML and rebuilds one from such a file. write() puts the fields
 * before the rows, and read() relies on that order, because it sizes each row by the fields
 * collected so far. The kind that writeValue() records selects the conversion in readValue(), so a
 * kind added to one needs its counterpart in the other. Failures to open, commit or parse come
 * back as false or nullptr, with a text if the caller passed an error pointer.
 */
#include "recordsetxml.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace RecordsetXml
{
namespace
{
const QString ns = QStringLiteral("urn:notella:recordset:1");

void writeValue(QXmlStreamWriter &w, const QVariant &v)
{
    w.writeStartElement(QStringLiteral("v"));
    // A null gets the null attribute and no kind, which keeps it apart from an empty string,
    // written as kind text without characters.
    if (!v.isValid() || v.isNull()) {
        w.writeAttribute(QStringLiteral("null"), QStringLiteral("1"));
        w.writeEndElement();
        return;
    }
    QString kind;
    QString text;
    switch (v.typeId()) {
    // Narrow types share a kind with the wide ones, so an Int comes back as LongLong, a UInt as
    // ULongLong and a Float as Double.
    case QMetaType::LongLong:
    case QMetaType::Int:
        kind = QStringLiteral("int");
        text = QString::number(v.toLongLong());
        break;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        kind = QStringLiteral("uint");
        text = QString::number(v.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        kind = QStringLiteral("float");
        // 17 significant digits bring a finite double back to exactly the same value; 0.1 is
        // written as 0.10000000000000001.
        text = QString::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::Bool:
        kind = QStringLiteral("bool");
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QMetaType::QDate:
        kind = QStringLiteral("date");
        text = v.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QTime:
        kind = QStringLiteral("time");
        text = v.toTime().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QDateTime:
        kind = QStringLiteral("datetime");
        text = v.toDateTime().toString(Qt::ISODateWithMs);
        break;
    case QMetaType::QByteArray:
        kind = QStringLiteral("binary");
        text = QString::fromLatin1(v.toByteArray().toBase64());
        break;
    default:
        // A type without its own case is saved in its string form and comes back as a QString.
        kind = QStringLiteral("text");
        text = v.toString();
        break;
    }
    w.writeAttribute(QStringLiteral("kind"), kind);
    w.writeCharacters(text);
    w.writeEndElement();
}

QVariant readValue(const QString &kind, const QString &text)
{
    if (kind == u"int")
        return text.toLongLong();
    if (kind == u"uint")
        return text.toULongLong();
    if (kind == u"float")
        return text.toDouble();
    if (kind == u"bool")
        return text == u"true";
    if (kind == u"date")
        return QDate::fromString(text, Qt::ISODate);
    if (kind == u"time")
        return QTime::fromString(text, Qt::ISODateWithMs);
    if (kind == u"datetime")
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    if (kind == u"binary")
        return QByteArray::fromBase64(text.toLatin1());
    // Reached for text and also for an unknown or absent kind: a v element holding 1 with no kind
    // gives the string "1", not a number.
    return text;
}
} // namespace

bool write(const ClientRecordset &rs, const QString &fileName, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Called before the start element so that the declaration lands on recordset.
    w.writeDefaultNamespace(ns);
    w.writeStartElement(QStringLiteral("recordset"));
    w.writeStartElement(QStringLiteral("fields"));
    for (const ProviderField &f : rs.fields()) {
        w.writeEmptyElement(QStringLiteral("field"));
        w.writeAttribute(QStringLiteral("name"), f.name);
        w.writeAttribute(QStringLiteral("type"), QString::number(f.type));
        w.writeAttribute(QStringLiteral("size"), QString::number(f.definedSize));
        w.writeAttribute(QStringLiteral("nullable"),
                         f.nullable ? QStringLiteral("true") : QStringLiteral("false"));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("rows"));
    for (const ClientRecordset::Row &row : rs.rows()) {
        w.writeStartElement(QStringLiteral("row"));
        for (const QVariant &v : row)
            writeValue(w, v);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // Write errors from the calls above are not checked one by one; commit() fails if any
    // occurred.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::shared_ptr<ClientRecordset> read(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    QXmlStreamReader r(&file);
    QList<ProviderField> fields;
    std::vector<ClientRecordset::Row> rows;
    ClientRecordset::Row current;
    bool inRow = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            if (r.isEndElement() && r.name() == u"row") {
                // Fits the row to the field list: with three fields, a row of two values gains a
                // null one, and a fourth value would be cut off.
                current.resize(std::size_t(fields.size()));
                rows.push_back(std::move(current));
                // A moved-from row has no guaranteed content, so it is reset before the next row
                // collects values.
                current = {};
                inRow = false;
            }
            continue;
        }
        const auto name = r.name();
        const auto attrs = r.attributes();
        if (name == u"field") {
            ProviderField f;
            f.name = attrs.value(QStringLiteral("name")).toString();
            f.type = qint16(attrs.value(QStringLiteral("type")).toInt());
            f.definedSize = attrs.value(QStringLiteral("size")).toInt();
            f.nullable = attrs.value(QStringLiteral("nullable")) == u"true";
            fields.append(f);
        } else if (name == u"row") {
            inRow = true;
        } else if (name == u"v" && inRow) {
            const bool isNull = attrs.value(QStringLiteral("null")) == u"1";
            const QString kind = attrs.value(QStringLiteral("kind")).toString();
            // Consumes everything up to the closing tag of v, so the kind and null flag must be
            // taken from the attributes first. A child element inside v raises a parse error.
            const QString text = r.readElementText();
            current.push_back(isNull ? QVariant() : readValue(kind, text));
        }
    }
    // atEnd() also turns true on a parse error, so leaving the loop does not prove the document
    // was complete. Rows read before the error are discarded.
    if (r.hasError()) {
        if (error)
            *error = r.errorString();
        return nullptr;
    }
    return std::make_shared<ClientRecordset>(fields, std::move(rows));
}

} // namespace RecordsetXml
