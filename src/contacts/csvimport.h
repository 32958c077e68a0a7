#pragma once
// CSV files of recipients: eight fields per line separated by ";", no header,
// no quoting; and the text decoding shared with the vCard reader.

#include <array>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace notella
{

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), otherwise Windows-1252.
QString decodeUtf8OrCp1252(QByteArrayView bytes);
QString decodeCp1252(QByteArrayView bytes);

using CsvFields = std::array<QString, 8>;

// "Firma | Anrede | Name | Straße | Zusatzangaben | Ort | Telefon | Telefax": each field up to
// the next ";", missing fields empty, fields after the eighth ignored. A ";" always separates
// and quote characters belong to the value.
CsvFields splitCsvLine(QStringView line);
// True when the line holds more than eight fields, so that some of it is not imported.
bool csvLineHasExtraFields(QStringView line);

// The lines of a decoded file; a line end at the very end starts no further line.
QStringList csvLines(const QString &text);

// Bytes that no text file holds (NUL): such a file is no CSV file at all.
bool looksBinary(QByteArrayView bytes);

} // namespace notella
