#pragma once
// Data files for benchmarks: the complete current schema and many stored
// letters with messages of realistic size, and a sample letter for layout.

#include "letterdocument.h"

#include <QString>

#include <string>
#include <vector>

namespace benchdata
{

// Makes a new data file at path (keyed with password) holding `letters`
// stored letters of about messageBytes each, spread over the five folders.
// Every hundredth message also holds the word rareWord().
// False with a message on stderr when it could not be made.
bool makeLetterDatabase(const QString &path, const QString &password, int letters, int messageBytes = 4096);

// A program folder beside the benchmark executables whose data file holds
// `letters` stored letters; made once and kept, because the large ones take
// minutes. Empty when it could not be made.
QString programFolder(const QString &name, int letters);

// The archive sizes the benchmarks measure: 100,000 letters, and with
// NOTELLA_BENCH_1M=1 one million as well (its data is made once and kept; that
// takes a quarter of an hour).
struct Size {
    int letters;
    std::string suffix; // of the figures' names: "100k", "1M"
    // The program folder of that size, made on first use; empty on failure.
    QString programFolder() const;
};
std::vector<Size> sizes();

// The coordinates of the benchmark's MariaDB server (NOTELLA_TEST_MYSQL_*,
// written by scripts/test-services.sh); empty host when it is not set.
struct ServerCoordinates {
    QString host, port, user, password;
    QString server() const { return host + u':' + port; }
};
ServerCoordinates serverCoordinates();

// A database on that server with the program's schema (tools/mysql-schema.sql)
// and `letters` stored letters like makeLetterDatabase's; made once and kept
// while the server's data folder is kept. False with a message on stderr.
bool serverLetterDatabase(const QString &database, int letters);

// The word in 1 % of the made letters' messages.
inline QString rareWord()
{
    return QStringLiteral("Kulanzregelung");
}

// A letter with every field filled and a message of `paragraphs` formatted
// paragraphs of about four lines each.
notella::LetterLayoutInput sampleLetter(int paragraphs);

} // namespace benchdata
