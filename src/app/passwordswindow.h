#pragma once
// "Kennwörter": passwords of the office's own for the data file and for
// backups. Each is typed twice, masked, with a strength hint, and never shown.
// The data file is re-keyed into a checked copy that replaces it in one step;
// the new secrets go to the desktop's secret store, never to config.ini.

#include <functional>
#include <QDialog>

class QLabel;
class QLineEdit;
class QGroupBox;

namespace notella
{

class Config;

struct PasswordsEnvironment {
    Config *config = nullptr;
    QString dataFile;                        // empty in server mode: no data file to re-key
    std::function<void()> closeConnections;  // so that the file can be had alone
    std::function<void()> reopenConnections; // afterwards, with whatever key the file has then
};

class PasswordsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordsWindow(QWidget *parent = nullptr);
    void setEnvironment(PasswordsEnvironment env);

    // "schwach", "mittel" or "stark", by length and classes of characters
    // (lower and upper case letters, digits, others).
    static QString strength(const QString &password);
    static constexpr int MinimumLength = 8;

    // The buttons' work, with their messages. True when the new password is in force.
    bool applyDataFilePassword();
    bool applyBackupPassword();

private:
    struct Group {
        QGroupBox *box = nullptr;
        QLineEdit *first = nullptr;
        QLineEdit *second = nullptr;
        QLabel *hint = nullptr;
    };
    Group makeGroup(const QString &title, const QString &objectPrefix, const QString &buttonText,
                    bool (PasswordsWindow::*apply)());
    // The entry both fields agree on, or an empty text after telling the user why not.
    QString acceptedEntry(const Group &g, const QString &shipped);
    static void clear(const Group &g);

    PasswordsEnvironment m_env;
    Group m_data;
    Group m_backup;
};

} // namespace notella
