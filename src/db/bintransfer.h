#pragma once
// Moving the content of a binary column between the database and a stream or
// file, with a progress window from 0 to 101. The SELECT names the one row;
// its first row is used.
//
// Errors follow the layer's form: provider errors and conversion errors go to
// the connection's error record (and a box when it shows messages) and give
// false. An error while opening the SELECT, and a file that cannot be opened,
// reach the caller as exceptions (ProviderException, EFileError).

#include "tivraerrors.h"

#include <functional>
#include <memory>
#include <QString>

class QIODevice;
class TTivra;
class TTivraConnect;

// The progress window of a transfer. The widget implementation is
// TTivraLoadDialog; without one installed the transfers show nothing.
class TTivraProgress
{
public:
    virtual ~TTivraProgress() = default;
    virtual void Oeffne(int AMax, const QString &ACaption, const QString &AText) = 0;
    virtual void SetPosition(int APos, const QString &AStatusText) = 0;
    virtual void Step(int AStepCount, const QString &AStatusText) = 0;
    virtual void Schliesse() = 0;
};

// Makes the progress window of each transfer; an empty function restores the silent default.
using TTivraProgressFactory = std::function<std::unique_ptr<TTivraProgress>()>;
void SetTivraProgressFactory(TTivraProgressFactory factory);

// Connection level. The stream variants read or write the caller's open device.
bool GetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            QIODevice &stream);
bool SetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            QIODevice &stream);
// The file is created (emptied) or opened for reading first.
bool GetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            const QString &Filename);
bool SetBin(TTivraConnect &connection, const QString &SelectString, const QString &BinColumn,
            const QString &Filename);

// Component level. True when the value was transferred.
bool DB_GetBin(TTivra &tivra, const QString &SelectString, const QString &BinColumn, QIODevice &stream);
bool DB_SetBin(TTivra &tivra, const QString &SelectString, const QString &BinColumn, QIODevice &stream);
// Creates (or empties) the file, then transfers when the connection is open.
bool DB_GetBin_to_File(TTivra &tivra, const QString &Filename, const QString &SelectString,
                       const QString &BinColumn);
// Opens the file for reading, then transfers when the connection is open.
bool DB_SetFile_to_Bin(TTivra &tivra, const QString &Filename, const QString &SelectString,
                       const QString &BinColumn);
