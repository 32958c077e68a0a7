#pragma once
// The tables of the program and the steps that bring an older database to
// the current schema.

#include <QString>
#include <QStringList>

class TTivra;

namespace notella
{

// Runs the five upgrade steps, each only when its guard table is missing.
// Statement results are not examined; a step whose guard exists sends nothing.
void UpgradeSchema(TTivra &tivra, const QString &updateV03Statement);

// The statements that make a new embedded database with the complete current
// schema: all tables, the five default folders, the marker tables and the
// indexes the archive, duplicate checks and imports need.
QStringList currentSchemaStatements();

} // namespace notella
