#pragma once
// The envelope window ("Druckvorschau"): four envelope formats, five fonts,
// printing through the program's printer, whose paper it switches to the
// envelope while it is open and back to A4 portrait when it closes.

#include "letterdocument.h"
#include "letterrenderer.h"
#include "pageview.h"
#include "pagezoom.h"

#include <functional>
#include <QDialog>

class QButtonGroup;
class QListWidget;
class QPrinter;
class QPushButton;
class QRadioButton;

class EnvelopeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit EnvelopeWindow(QWidget *parent = nullptr);
    ~EnvelopeWindow() override;

    struct Environment {
        // The current letter, read at every rebuild.
        std::function<notella::LetterLayoutInput()> letter;
        // Null: the program's printer.
        QPrinter *printer = nullptr;
    };
    void setEnvironment(Environment env);

    // The five font choices in list order.
    static QStringList fontChoices();

    QListWidget *designList() const { return m_designs; }
    QRadioButton *fontButton(int index) const;
    QPushButton *setupButton() const { return m_setup; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *closeButton() const { return m_close; }
    notella::PageView *pageView() const { return m_page; }
    notella::PageZoom *zoom() const { return m_zoom; }
    const notella::LetterDocument &document() const { return m_doc; }
    const notella::LetterRenderer &renderer() const { return m_renderer; }
    QString namePrefix() const { return m_prefix; }

    void rebuild();
    void printEnvelope();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QPrinter &printer() const;
    QString fontName() const;

    Environment m_env;
    notella::LetterDocument m_doc;
    notella::LetterRenderer m_renderer;
    QString m_prefix;
    QListWidget *m_designs = nullptr;
    QButtonGroup *m_fonts = nullptr;
    QPushButton *m_setup = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_close = nullptr;
    notella::PageView *m_page = nullptr;
    notella::PageZoom *m_zoom = nullptr;
};
