#pragma once
// The XML form in which a recordset is saved and read back.
//
//   <recordset xmlns="urn:notella:recordset:1">
//     <fields>
//       <field name="id" type="3" size="4" nullable="false"/>   (type: provider type code)
//     </fields>
//     <rows>
//       <row><v>1</v><v null="1"/></row>                        (one v per field, in field order)
//     </rows>
//   </recordset>
//
// Values are written in a form that does not depend on the region: integers in
// decimal, floating-point values with a point and 17 digits, dates and times in
// ISO 8601, Booleans as true/false, binary values in Base64, text as it is.
// Each v carries a kind attribute (text, int, uint, float, bool, date, time,
// datetime, binary) so that values come back with their type.

#include "clientrecordset.h"

#include <memory>
#include <QString>

namespace RecordsetXml
{
bool write(const ClientRecordset &rs, const QString &fileName, QString *error = nullptr);
// The recordset read back, positioned on its first row; nullptr with an error text on failure.
std::shared_ptr<ClientRecordset> read(const QString &fileName, QString *error = nullptr);
} // namespace RecordsetXml
