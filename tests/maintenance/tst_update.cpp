// The online update: the page's tags, the version compare, the signature
// check, and whole runs of the update window against a server on loopback
// with a certificate authority made here.

#include "clock.h"
#include "fakedialogs.h"
#include "updateinfodialog.h"
#include "updatepage.h"
#include "updatesignature.h"
#include "updatewindow.h"
#include "waitnote.h"
#include "webupdate.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QNetworkProxy>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace notella;
using namespace Qt::StringLiterals;

namespace
{

// One answer of the test server.
struct Route {
    static constexpr qint64 kBodySize = -1; // announce the real size
    static constexpr qint64 kNoLength = -2; // announce nothing, end with the connection

    // The defaults give a plain good answer, so a test names just the fields in which its route
    // differs, in declaration order because the routes are built by aggregate initialization.
    int status = 200;
    QByteArray body;
    qint64 announced = kBodySize;
    qint64 sendOnly = -1; // close the connection after this many body bytes
    bool chunked = false;
};

// A small HTTP/1.1 server on 127.0.0.1 that answers from a table of routes.
class LoopbackServer : public QObject
{
public:
    // Each connection is handled through lambdas on the two socket signals. They run in the test's
    // own thread, so the server answers only while some event loop turns, here the one that waits
    // inside the update check.
    LoopbackServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // No port is given, so the system picks a free one. url() reads that port back and therefore
    // gives a usable address only after start() has succeeded.
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // Looked up by the exact path of the request line, including any query. A path without an
    // entry is answered with 404.
    QHash<QByteArray, Route> routes;
    // Every complete request is recorded here in order of arrival, also those answered with 404.
    // The tests use the list to prove that a file was never asked for.
    QList<QByteArray> paths;
    QList<QByteArray> userAgents;
    // Called before the answer is looked up and written, so the client is still waiting for this
    // request while the hook runs.
    std::function<void(const QByteArray &path)> onRequest;

private:
    // Collects the bytes of one socket until the blank line that ends the request header, since a
    // header may arrive in several pieces. It then records the path and the agent and answers
    // once. A request body is not read.
    void onData(QTcpSocket *s)
    {
        // This reference points into the hash and is dead after the remove() below. The header
        // lines are copied out before that, and nothing may use the buffer afterwards.
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(s);
        // For "GET /files/setup.bin HTTP/1.1" the second word is the path. value() yields an empty
        // array instead of failing when the line is malformed.
        const QByteArray path = lines.value(0).split(' ').value(1);
        QByteArray agent;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Header names are case-insensitive in HTTP, hence the lower-casing. Splitting at the
            // line feed leaves a carriage return at the end of each line, which trimmed() takes
            // off the value.
            if (line.left(colon).trimmed().toLower() == "user-agent")
                agent = line.mid(colon + 1).trimmed();
        }
        paths.append(path);
        userAgents.append(agent);
        if (onRequest)
            onRequest(path);
        respond(s, routes.value(path, Route{404, "not here"}));
    }

    // Builds the answer from the route. The announced length and the bytes really sent are kept
    // apart on purpose, so that a route can promise one size and deliver another.
    static void respond(QTcpSocket *s, const Route &r)
    {
        QByteArray body = r.body;
        // Only the copy is cut. With a body of 5000 bytes and sendOnly 3000 the header still
        // announces 5000, and the client sees the connection end 2000 bytes short.
        if (r.sendOnly >= 0)
            body.truncate(r.sendOnly);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                          "\r\nConnection: close\r\nContent-Type: text/html\r\n";
        if (r.announced != Route::kNoLength)
            head += "Content-Length: " +
                    QByteArray::number(r.announced == Route::kBodySize ? r.body.size() : r.announced) +
                    "\r\n";
        // May be combined with an announced length. Chunked transfer takes precedence over
        // Content-Length in HTTP/1.1, so the client can be handed 5000 bytes although the header
        // says 100.
        if (r.chunked) {
            head += "Transfer-Encoding: chunked\r\n";
            QByteArray chunks;
            // Chunks carry at most 1000 bytes, each led by its size in hexadecimal: a body of 5000
            // bytes becomes five chunks headed 3e8. The chunk of size 0 appended after the loop
            // marks the end.
            for (qsizetype at = 0; at < body.size(); at += 1000) {
                const QByteArray piece = body.mid(at, 1000);
                chunks += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            body = chunks + "0\r\n\r\n";
        }
        s->write(head + "\r\n" + body);
        // Closes after the pending bytes are written, not at once. Together with "Connection:
        // close" this gives one request per connection, and for a body without a length the close
        // is the only mark of its end.
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    // Unfinished request headers by socket. An entry goes as soon as its header is complete.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Answers the information window from inside its event loop once it shows.
class InfoAnswer : public QObject
{
public:
    // Must exist before the check is started, because the call that starts it does not return
    // while the information window waits for an answer. The timer then fires inside that waiting
    // loop and presses the button there.
    InfoAnswer(QWidget *updateWindow, bool ok)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, updateWindow, ok] {
            auto *info = updateWindow->findChild<UpdateInfoDialog *>();
            // The dialog is looked for as a child of the update window. It may not exist yet, or
            // exist without being on screen, and in both cases the next tick tries again.
            if (!info || !info->isVisible())
                return;
            // Stopped before the click, so that the dialog is answered once even if the click lets
            // further timer events through.
            m_poll.stop();
            shown = true;
            // The text is copied now because the dialog may be gone by the time the test looks at
            // it.
            shownText = info->browser()->toPlainText();
            info->findChild<QPushButton *>(ok ? QStringLiteral("btnOK") : QStringLiteral("btnAbbrechen"))
                ->click();
        });
        m_poll.start(10);
    }
    bool shown = false;
    QString shownText;

private:
    QTimer m_poll;
};

// A complete page with a download address relative to the server. Each tag stands on its own line
// since the parser takes only the first tag of a line. Lines in extraLines come last in the head,
// which is how tests add a redirection. The body repeats the version so that a test can tell which
// page was shown.
QByteArray productPage(const QByteArray &version, const QByteArray &extraLines = {})
{
    return "<html><head>\n"
           "<META NAME=\"mxProduct\" CONTENT=\"Quillo Notella\">\n"
           "<META NAME=\"mxVersion\" CONTENT=\"" +
           version +
           "\">\n"
           "<META NAME=\"mxEmail\" CONTENT=\"support@notella.example\">\n"
           "<META NAME=\"mxDownload\" CONTENT=\"/files/setup.bin\">\n"
           "<META NAME=\"mxClientSideName\" CONTENT=\"notella_setup.bin\">\n"
           "<META NAME=\"mxRunParameters\" CONTENT=\"--quiet --lang de\">\n" +
           extraLines + "</head><body><p>Neu in Version " + version + "</p></body></html>\n";
}

// The same text is expected for a refused page, a refused download and a refused overwrite, so the
// tests also check what was requested and what was left on disk to tell these apart.
const QString kDownloadError = QStringLiteral("Derzeit ist der Updateserver nicht erreichbar! Bitte "
                                              "versuchen Sie es zu einem späteren Zeitpunkt noch einmal!");
// Must equal the mxClientSideName that productPage() writes, since clientPath() is where the tests
// look for the finished download.
const QString kClientFile = QStringLiteral("notella_setup.bin");

} // namespace

// Lets a Route be a column of a test table. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Route)

class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any of the data functions, so these may use m_payload and m_signatures.
    // init() and cleanup() surround each single row, and a data function runs outside them: it
    // must not touch m_server or m_tmp.
    void initTestCase();
    void init();
    void cleanup();

    void parsePage_data();
    void parsePage();
    void decodePage_data();
    void decodePage();
    void versionCompare_data();
    void versionCompare();
    void clientFileName_data();
    void clientFileName();
    void launchCommand_data();
    void launchCommand();

    void signature_data();
    void signature();

    void fullUpdate();
    void pageRefused_data();
    void pageRefused();
    void noNewerVersion();
    void userStops_data();
    void userStops();
    void programStaysOpen();
    void downloadRefused_data();
    void downloadRefused();
    void notConfigured();
    void windowBeforeACheck();

private:
    bool openssl(const QStringList &args);
    bool makeCa(const QString &name);
    bool makeCert(const QString &name, const QString &issuer, const QString &extensions);
    QByteArray sign(const QString &signer, const QString &form = QStringLiteral("DER"),
                    const QString &chain = {});
    QByteArray readPki(const QString &name) const;
    void wire(UpdateWindow &window, WaitNote *message, const QUrl &page);
    void serveGoodUpdate(const QByteArray &version = "6.8");
    QString clientPath() const { return m_tmp->filePath(kClientFile); }

    // Holds the keys, certificates and signatures for the whole test program, unlike m_tmp, which
    // is new for each row.
    QTemporaryDir m_pki;
    // Raised before each use, so the first issued certificate gets serial number 2 and no two
    // share one.
    int m_serial = 1;
    QByteArray m_payload;
    QHash<QString, QByteArray> m_signatures; // by signer, DER over m_payload

    std::unique_ptr<QTemporaryDir> m_tmp;
    QByteArray m_savedTmpdir;
    std::unique_ptr<LoopbackServer> m_server;
    // What the callbacks set up in wire() have recorded. init() empties these lists and counters,
    // so each row counts from zero.
    QList<QDate> m_reminders;
    QList<UpdateLaunch> m_launches;
    int m_closes = 0;
    bool m_programEnds = true; // what closing the program answers
    int m_backups = 0;
};

// ---- set-up: a certificate authority and signed payloads, made with the openssl tool

bool TestUpdate::openssl(const QStringList &args)
{
    // The tool runs inside the PKI folder, so all file names in the arguments are relative to it.
    // A tool that is missing, hangs for a minute, crashes or reports an error gives false, with
    // its error output in the log.
    QProcess p;
    p.setWorkingDirectory(m_pki.path());
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "openssl" << args << p.readAllStandardError();
        return false;
    }
    return true;
}

bool TestUpdate::makeCa(const QString &name)
{
    // Makes a self-signed certificate and its key in one call, as name.pem and name.key, the names
    // makeCert() expects of an issuer. The key is stored without a passphrase so that no later
    // call stops to ask for one. Three days of validity suffice because everything is made anew in
    // each run.
    return openssl({u"req"_s, u"-x509"_s, u"-config"_s, u"pki.cnf"_s, u"-extensions"_s, u"ca"_s, u"-newkey"_s,
                    u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s,
                    name + u".key"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, u"3"_s, u"-subj"_s,
                    u"/CN=Notella Test "_s + name});
}

bool TestUpdate::makeCert(const QString &name, const QString &issuer, const QString &extensions)
{
    // Two steps: a new key with a signing request, then the certificate issued from it by the
    // issuer's key. The second runs only if the first succeeded. The extensions argument names a
    // section of pki.cnf and alone decides what the certificate may be used for; with "ca" the
    // result is an intermediate authority.
    return openssl({u"req"_s, u"-new"_s, u"-config"_s, u"pki.cnf"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                    u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-keyout"_s, name + u".key"_s, u"-out"_s,
                    name + u".csr"_s, u"-subj"_s, u"/CN=Notella Test "_s + name}) &&
           openssl({u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s, issuer + u".pem"_s,
                    u"-CAkey"_s, issuer + u".key"_s, u"-set_serial"_s, QString::number(++m_serial),
                    u"-days"_s, u"3"_s, u"-extfile"_s, u"pki.cnf"_s, u"-extensions"_s, extensions, u"-out"_s,
                    name + u".pem"_s});
}

// Signs payload.bin, which must already be in the PKI folder. The signature is detached, so it
// holds no copy of the content, and -binary keeps the tool from converting line ends before it
// hashes. A chain certificate, if named, is packed into the signature. The result is empty on
// failure.
QByteArray TestUpdate::sign(const QString &signer, const QString &form, const QString &chain)
{
    // The name does not include the chain, so signing again with the same signer and form
    // overwrites the file. That does no harm because the content is read back before the function
    // returns.
    const QString out = u"sig-"_s + signer + u"."_s + form;
    QStringList args{u"cms"_s,     u"-sign"_s,         u"-binary"_s, u"-in"_s,           u"payload.bin"_s,
                     u"-signer"_s, signer + u".pem"_s, u"-inkey"_s,  signer + u".key"_s, u"-outform"_s,
                     form,         u"-out"_s,          out};
    if (!chain.isEmpty())
        args << u"-certfile"_s << chain + u".pem"_s;
    return openssl(args) ? readPki(out) : QByteArray();
}

QByteArray TestUpdate::readPki(const QString &name) const
{
    QFile f(m_pki.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestUpdate::initTestCase()
{
    // Only loopback: no proxy from the environment may carry a request elsewhere.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(m_pki.isValid());
    QFile cnf(m_pki.filePath(u"pki.cnf"_s));
    QVERIFY(cnf.open(QIODevice::WriteOnly));
    // The sections code, email and noeku agree in everything but the extended key usage, so a
    // differing verdict on their signatures can come only from that. The subject given on the
    // command line replaces the CN in [dn].
    cnf.write("[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = unused\n"
              "[ca]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
              "subjectKeyIdentifier = hash\n"
              "[code]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n"
              "extendedKeyUsage = codeSigning\n"
              "[email]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n"
              "extendedKeyUsage = emailProtection\n"
              "[noeku]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n");
    cnf.close();

    // 5000 bytes: four full blocks of 1,025 and a short one.
    for (int i = 0; i < 5000; ++i)
        m_payload += char('A' + (i * 7) % 26);
    // The payload goes to disk before anything is signed, because sign() reads it from there. The
    // copy in memory is what the server delivers and what the tests compare with.
    QFile payload(m_pki.filePath(u"payload.bin"_s));
    QVERIFY(payload.open(QIODevice::WriteOnly));
    payload.write(m_payload);
    payload.close();

    // An issuer has to exist before the certificates it signs. The tests trust "ca" alone: "inter"
    // hangs below it and issues "viainter", while "rogue" is a second root with the same
    // extensions that is never put into the trusted set.
    QVERIFY(makeCa(u"ca"_s));
    QVERIFY(makeCa(u"rogue"_s));
    QVERIFY(makeCert(u"inter"_s, u"ca"_s, u"ca"_s));
    QVERIFY(makeCert(u"code"_s, u"ca"_s, u"code"_s));
    QVERIFY(makeCert(u"email"_s, u"ca"_s, u"email"_s));
    QVERIFY(makeCert(u"noeku"_s, u"ca"_s, u"noeku"_s));
    QVERIFY(makeCert(u"viainter"_s, u"inter"_s, u"code"_s));
    QVERIFY(makeCert(u"roguecode"_s, u"rogue"_s, u"code"_s));
    for (const QString &signer : {u"code"_s, u"email"_s, u"noeku"_s, u"roguecode"_s}) {
        m_signatures[signer] = sign(signer);
        QVERIFY(!m_signatures[signer].isEmpty());
    }
    // Variants under keys of their own: with the intermediate packed in, the same signer without
    // it, and the PEM text form of the ordinary signature.
    m_signatures[u"viainter"_s] = sign(u"viainter"_s, u"DER"_s, u"inter"_s);
    m_signatures[u"viainter-nochain"_s] = sign(u"viainter"_s);
    m_signatures[u"code-pem"_s] = sign(u"code"_s, u"PEM"_s);
    // Makes sure the row for the PEM form is not tested with DER by mistake.
    QVERIFY(m_signatures[u"code-pem"_s].startsWith("-----BEGIN"));
}

void TestUpdate::init()
{
    Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    // Created while TMPDIR still has its old value, so the folder itself lies in the usual
    // temporary place. cleanup() puts the variable back before it removes the folder.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    // The update lands in the temporary folder; each test gets its own.
    m_savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    // Proves that the program's temporary folder really is the new one before a test writes there.
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_tmp->path()).canonicalPath());
    m_server = std::make_unique<LoopbackServer>();
    QVERIFY(m_server->start());
    m_reminders.clear();
    m_launches.clear();
    m_closes = 0;
    m_programEnds = true;
    m_backups = 0;
}

void TestUpdate::cleanup()
{
    m_server.reset();
    qputenv("TMPDIR", m_savedTmpdir);
    m_tmp.reset();
    Clock::setFixed({});
}

// Replaces every action that would reach outside the window by a callback that only records it.
// The window gets a plain pointer to the message window, so the tests declare the WaitNote before
// the UpdateWindow: locals are destroyed in reverse order and the note then outlives its user. May
// be called again for the same window.
void TestUpdate::wire(UpdateWindow &window, WaitNote *message, const QUrl &page)
{
    UpdateWiring w;
    w.pageAddress = page;
    w.writeReminderDate = [this](const QDate &d) { m_reminders.append(d); };
    w.showBackup = [this] {
        ++m_backups;
        return true;
    };
    w.closeProgram = [this] {
        ++m_closes;
        return m_programEnds;
    };
    // Holds the test authority and nothing else, so neither the rogue root nor an intermediate
    // counts as known.
    w.trust = TrustedCertificates::fromPem(readPki(u"ca.pem"_s));
    w.messageWindow = message;
    // Nothing is executed here. The command is kept for comparison and reported as started.
    w.starter = [this](const UpdateLaunch &l) {
        m_launches.append(l);
        return true;
    };
    window.setWiring(std::move(w));
}

// Serves a run that can succeed in every part. Tests that expect a stop begin from here, so the
// stop must come from the one thing they change. The signature is looked for at the download
// address with .p7s added.
void TestUpdate::serveGoodUpdate(const QByteArray &version)
{
    m_server->routes["/updatefiles/quillo_6.html"] = Route{200, productPage(version)};
    m_server->routes["/files/setup.bin"] = Route{200, m_payload};
    m_server->routes["/files/setup.bin.p7s"] = Route{200, m_signatures[u"code"_s]};
}

// ---- the page, the versions, the file name and the command line

void TestUpdate::parsePage_data()
{
    QTest::addColumn<QString>("page");
    // product, version, e-mail, download, client name, run parameters, redirection, author
    QTest::addColumn<QStringList>("expected");

    // An entry left as {} in the expected lists below means that the tag yields an empty value.
    QTest::newRow("usual order") << u"<META NAME=\"mxProduct\" CONTENT=\"Notella\">\n"
                                    "<META NAME=\"mxVersion\" CONTENT=\"6.8\">\n"
                                    "<META NAME=\"mxEmail\" CONTENT=\"a@b.example\">\n"
                                    "<META NAME=\"mxDownload\" CONTENT=\"http://h.example/s.exe\">\n"
                                    "<META NAME=\"mxClientSideName\" CONTENT=\"s.exe\">\n"
                                    "<META NAME=\"mxRunParameters\" CONTENT=\"/S\">\n"
                                    "<META NAME=\"mxRedirection\" CONTENT=\"r.html\">\n"
                                    "<META NAME=\"mxAuthor\" CONTENT=\"Kelvane\">\n"_s
                                 << QStringList{
                                        u"Notella"_s, u"6.8"_s, u"a@b.example"_s, u"http://h.example/s.exe"_s,
                                        u"s.exe"_s,   u"/S"_s,  u"r.html"_s,      u"Kelvane"_s};
    QTest::newRow("other order, lines between, CRLF")
        << u"<html>\r\n<title>x</title>\r\n<META NAME=\"mxVersion\" CONTENT=\"7\">\r\n<p>text</p>\r\n"
           "<META NAME=\"mxProduct\" CONTENT=\"Notella\">\r\n"_s
        << QStringList{u"Notella"_s, u"7"_s, {}, {}, {}, {}, {}, {}};
    // The first tag has other text in front of it and is still found. A lone carriage return has
    // to end the line, or the second tag would be hidden behind the first.
    QTest::newRow("CONTENT= in any case, value trimmed, CR endings")
        << u"<meta x META NAME=\"mxVersion\" content=\" 6.9 \">\r<META NAME=\"mxProduct\" CoNtEnT=\"N\">"_s
        << QStringList{u"N"_s, u"6.9"_s, {}, {}, {}, {}, {}, {}};
    QTest::newRow("only the first tag of a line counts")
        << u"<META NAME=\"mxProduct\" CONTENT=\"N\"><META NAME=\"mxVersion\" CONTENT=\"7\">"_s
        << QStringList{u"N"_s, {}, {}, {}, {}, {}, {}, {}};
    QTest::newRow("an unknown first tag hides the rest of its line")
        << u"<META NAME=\"description\" CONTENT=\"d\"><META NAME=\"mxVersion\" CONTENT=\"7\">"_s
        << QStringList{{}, {}, {}, {}, {}, {}, {}, {}};
    // Four near misses, one per line: a small v in the name, META NAME in small letters, blanks
    // around the equals sign, and two blanks before NAME.
    QTest::newRow("names and META NAME are exact")
        << u"<META NAME=\"mxversion\" CONTENT=\"7\">\n<meta name=\"mxVersion\" content=\"8\">\n"
           "<META NAME = \"mxVersion\" CONTENT=\"9\">\n<META  NAME=\"mxVersion\" CONTENT=\"10\">\n"_s
        << QStringList{{}, {}, {}, {}, {}, {}, {}, {}};
    QTest::newRow("the first of two equal tags holds")
        << u"<META NAME=\"mxVersion\" CONTENT=\"7\">\n<META NAME=\"mxVersion\" CONTENT=\"9\">\n"_s
        << QStringList{{}, u"7"_s, {}, {}, {}, {}, {}, {}};
    // One break per line: no closing quote after the name, none after the value, a value without
    // quotes, and no CONTENT at all.
    QTest::newRow("broken quotes give nothing")
        << u"<META NAME=\"mxVersion CONTENT=\"7\">\n<META NAME=\"mxProduct\" CONTENT=\"N>\n"
           "<META NAME=\"mxEmail\" CONTENT=e@x>\n<META NAME=\"mxAuthor\">\n"_s
        << QStringList{{}, {}, {}, {}, {}, {}, {}, {}};
}

void TestUpdate::parsePage()
{
    QFETCH(QString, page);
    QFETCH(QStringList, expected);
    const UpdatePage p = parseUpdatePage(page);
    // The extra parentheses keep the commas of the list from being taken as separators between the
    // macro's arguments.
    QCOMPARE((QStringList{p.product, p.version, p.email, p.download, p.clientSideName, p.runParameters,
                          p.redirection, p.author}),
             expected);
}

void TestUpdate::decodePage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("product");
    QTest::newRow("UTF-8") << QByteArray("<META NAME=\"mxProduct\" CONTENT=\"B\xc3\xbcro\">") << u"Büro"_s;
    // The single byte fc is not valid UTF-8, so the decoder has to fall back to Latin-1 to arrive
    // at the same word as the row above.
    QTest::newRow("Latin-1 bytes") << QByteArray("<META NAME=\"mxProduct\" CONTENT=\"B\xfcro\">")
                                   << u"Büro"_s;
}

void TestUpdate::decodePage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, product);
    QCOMPARE(parseUpdatePage(decodeUpdatePage(bytes)).product, product);
}

void TestUpdate::versionCompare_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");
    // Parts are compared as numbers from the left: 6 equals 6, then 10 is greater than 7. As text,
    // 6.10 would sort before 6.7.
    QTest::newRow("6.10 > 6.7: numbers, not text") << u"6.7"_s << u"6.10"_s << true;
    QTest::newRow("equal") << u"6.7"_s << u"6.7"_s << false;
    // Only as many parts count as the own version has. With 6.7 that is two, both equal, and the
    // final 1 is never looked at.
    QTest::newRow("6.7.1: beyond the own version") << u"6.7"_s << u"6.7.1"_s << false;
    QTest::newRow("7") << u"6.7"_s << u"7"_s << true;
    // The offered version has one part, so its second is taken as 0, and 0 is less than 7.
    QTest::newRow("6: missing part is 0") << u"6.7"_s << u"6"_s << false;
    QTest::newRow("6.8") << u"6.7"_s << u"6.8"_s << true;
    // The first differing part decides: 5 is less than 6, whatever the 99 behind it says.
    QTest::newRow("older") << u"6.7"_s << u"5.99"_s << false;
    QTest::newRow("leading zeros") << u"6.7"_s << u"06.08"_s << true;
    // The part 8b counts as 0 as a whole, not as 8, and so loses against 7.
    QTest::newRow("not a number counts as 0") << u"6.7"_s << u"6.8b"_s << false;
    QTest::newRow("not a number in front") << u"6.7"_s << u"x.9"_s << false;
    // The rule holds for the own version too: x counts as 0, and 1 is greater.
    QTest::newRow("own part not a number") << u"6.x"_s << u"6.1"_s << true;
    // The part is too long for an integer type, yet it must neither wrap around nor fall to 0 as
    // if it were no number.
    QTest::newRow("longer than 64 bits") << u"6.7"_s << u"6.100000000000000000000000"_s << true;
    QTest::newRow("empty") << u"6.7"_s << QString() << false;
}

void TestUpdate::versionCompare()
{
    QFETCH(QString, own);
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(own, offered), newer);
}

void TestUpdate::clientFileName_data()
{
    QTest::addColumn<QString>("clientName");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << u"setup.exe"_s << u"http://h.example/a/b.exe"_s << u"setup.exe"_s;
    // Without a client name the last part of the address path is used, and the query is left off.
    QTest::newRow("from the address") << QString() << u"http://h.example/a/b.exe?x=1"_s << u"b.exe"_s;
    QTest::newRow("no name anywhere") << QString() << u"http://h.example/"_s << QString();
    // A name that is given but not acceptable yields nothing. It does not fall back to the
    // address, which would offer b.exe here and in the rows below.
    QTest::newRow("climbs out") << u"../../.bashrc"_s << u"http://h.example/b.exe"_s << QString();
    QTest::newRow("sub folder") << u"a/b.exe"_s << u"http://h.example/b.exe"_s << QString();
    QTest::newRow("backslash") << u"..\\b.exe"_s << u"http://h.example/b.exe"_s << QString();
    QTest::newRow("drive") << u"C:b.exe"_s << u"http://h.example/b.exe"_s << QString();
    QTest::newRow("dot dot") << u".."_s << u"http://h.example/b.exe"_s << QString();
}

void TestUpdate::clientFileName()
{
    QFETCH(QString, clientName);
    QFETCH(QString, download);
    QFETCH(QString, expected);
    UpdatePage page;
    page.clientSideName = clientName;
    // The qualification is needed: inside this class the plain name would find the test method
    // instead.
    QCOMPARE(notella::clientFileName(page, QUrl(download)), expected);
}

void TestUpdate::launchCommand_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QString() << QStringList();
    // A run of blanks separates once and leaves no empty argument.
    QTest::newRow("several") << u"/S  /lang=de"_s << QStringList{u"/S"_s, u"/lang=de"_s};
    // Double quotes hold an argument with blanks together and are removed. Single quotes have no
    // meaning and stay part of the argument.
    QTest::newRow("quoted") << u"--dir 'x' \"C:/Program Files/Q\""_s
                            << QStringList{u"--dir"_s, u"'x'"_s, u"C:/Program Files/Q"_s};
}

void TestUpdate::launchCommand()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    // The program path contains a blank and must come back whole, since only the parameters are
    // split.
    const UpdateLaunch l = updateLaunchCommand(u"/tmp/setup bin"_s, parameters);
    QCOMPARE(l.program, u"/tmp/setup bin"_s);
    QCOMPARE(l.arguments, arguments);
}

// ---- the signature

void TestUpdate::signature_data()
{
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<bool>("systemTrust");
    QTest::addColumn<bool>("valid");
    QTest::newRow("code signing, trusted CA") << u"code"_s << false << false << true;
    QTest::newRow("PEM form") << u"code-pem"_s << false << false << true;
    QTest::newRow("through an intermediate in the signature") << u"viainter"_s << false << false << true;
    // The same signer as in the row above. Without the intermediate in the signature there is no
    // path from the signer to the one trusted root.
    QTest::newRow("intermediate missing") << u"viainter-nochain"_s << false << false << false;
    QTest::newRow("tampered file") << u"code"_s << true << false << false;
    QTest::newRow("e-mail usage only") << u"email"_s << false << false << false;
    QTest::newRow("no extended key usage") << u"noeku"_s << false << false << false;
    QTest::newRow("untrusted CA") << u"roguecode"_s << false << false << false;
    // A signature that is good under the test authority, checked against the system's store. It
    // shows that the trusted set passed in is the one that decides.
    QTest::newRow("test CA unknown to the system") << u"code"_s << false << true << false;
    QTest::newRow("garbage") << u"garbage"_s << false << false << false;
    QTest::newRow("empty") << QString() << false << false << false;
}

void TestUpdate::signature()
{
    QFETCH(QString, signature);
    QFETCH(bool, tamper);
    QFETCH(bool, systemTrust);
    QFETCH(bool, valid);

    QByteArray content = m_payload;
    // One bit flips in the middle of the file. The size stays 5000, so only the digest can reveal
    // the change.
    if (tamper)
        content[2500] = char(content[2500] ^ 1);
    const QString file = m_tmp->filePath(u"setup.bin"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    const QByteArray sig = signature == u"garbage" ? QByteArray(300, '\x30') : m_signatures.value(signature);
    const TrustedCertificates trust =
        systemTrust ? TrustedCertificates::system() : TrustedCertificates::fromPem(readPki(u"ca.pem"_s));
    const SignatureCheck check = verifyCodeSignature(file, sig, trust);
    // The reason is printed when the verdict is not the expected one, which tells a wrong refusal
    // from a failed set-up.
    QVERIFY2(check.valid == valid, qPrintable(check.reason));
}

// ---- whole runs of the window

void TestUpdate::fullUpdate()
{
    // The product page redirects; the redirection page's values and text are the ones used.
    m_server->routes["/updatefiles/quillo_6.html"] =
        Route{200, productPage("6.7", "<META NAME=\"mxRedirection\" CONTENT=\"/updatefiles/neu.html\">\n")};
    m_server->routes["/updatefiles/neu.html"] = Route{200, productPage("6.10")};
    m_server->routes["/files/setup.bin"] = Route{200, m_payload};
    m_server->routes["/files/setup.bin.p7s"] = Route{200, m_signatures[u"code"_s]};
    {
        // A file already at the target provokes the overwrite question. The block closes it again
        // before the run begins.
        QFile old(clientPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old installer");
    }

    FakeDialogs dialogs;
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, m_server->url(u"/updatefiles/quillo_6.html"_s));
    window.show();

    QStringList messageDuringRead;
    QList<bool> openAfterEscape;
    // The lambda refers to locals of this test. It runs once per request, four times in a full
    // run: two pages, the file and its signature.
    m_server->onRequest = [&](const QByteArray &) {
        messageDuringRead << (message.isVisible() ? message.text() : u"(hidden)"_s);
        // Escape must not close the window while the check waits for the network.
        window.reject();
        openAfterEscape << window.isVisible();
    };
    QList<int> progress;
    auto *bar = window.findChild<QProgressBar *>();
    connect(bar, &QProgressBar::valueChanged, this, [&progress](int v) { progress << v; });

    // Backup advice, update question, temporary file, overwrite, done.
    for (MsgButton b : {MsgButton::Ok, MsgButton::Yes, MsgButton::Ok, MsgButton::Yes, MsgButton::Ok})
        dialogs.enqueueButton(b);
    // The information window is not a message box and takes nothing from the queue of buttons
    // above. The click below returns only when the whole run is over, so the checks can follow
    // directly.
    InfoAnswer info(&window, true);
    window.findChild<QPushButton *>(u"btnUpdateStarten"_s)->click();

    const QString shownPath = QDir::toNativeSeparators(clientPath());
    QCOMPARE(
        dialogs.messageTexts(),
        (QStringList{u"Aus Sicherheitsgründen sollten Sie jetzt Ihre Daten sichern - bitte überspringen Sie "
                     "diesen Punkt nur wenn Sie schon eine Sicherung erstellt haben!"_s,
                     u"Sie nutzen die Version 6.7, die Version 6.10\r\nist die aktuell verfügbare.\r\n"
                     "Wollen Sie das Update starten?"_s,
                     u"Das Update wird temporär gespeichert unter "_s + shownPath,
                     u"Datei "_s + shownPath + u" ist schon vorhanden. Wollen Sie diese überschreiben?"_s,
                     u"Der Download des Updates ist abgeschlossen!"_s}));
    // The question about the two versions is the second message, after the backup advice.
    QCOMPARE(dialogs.messages().at(1).message.icon, MsgIcon::Warning);
    QCOMPARE(m_backups, 1);
    // The clock stands at 10 March 2024, and 30 days later is 9 April.
    QCOMPARE(m_reminders, QList<QDate>{QDate(2024, 4, 9)});

    // The message window stood while the pages were read, and went afterwards.
    QCOMPARE(messageDuringRead.mid(0, 2),
             (QStringList{u"Updatestatus wird geprüft!"_s, u"Updatestatus wird geprüft!"_s}));
    QVERIFY(!message.isVisible());
    // One entry for each of the four requests, all true: the window stayed open through every
    // attempt to close it.
    QCOMPARE(openAfterEscape, QList<bool>(4, true));
    QVERIFY(info.shown);
    QVERIFY2(info.shownText.contains(u"Neu in Version 6.10"_s), qPrintable(info.shownText));

    const auto value = [&](const char *name) {
        return window.findChild<QLabel *>(QLatin1String(name))->text();
    };
    QCOMPARE(value("lblProduktname"), u"Quillo Notella"_s);
    QCOMPARE(value("lblSupportEmail"), u"support@notella.example"_s);
    QCOMPARE(value("lblVerfuegbareVersion"), u"6.10"_s);
    QCOMPARE(value("lblIhreVersion"), u"6.7"_s);

    // The order matters as well: the redirection is followed before anything is downloaded, and
    // the signature is fetched after the file. Four entries also rule out repeated requests.
    QCOMPARE(m_server->paths, (QList<QByteArray>{"/updatefiles/quillo_6.html", "/updatefiles/neu.html",
                                                 "/files/setup.bin", "/files/setup.bin.p7s"}));
    for (const QByteArray &agent : std::as_const(m_server->userAgents))
        QCOMPARE(agent, QByteArray("KELVANE_UPDATER"));

    // Blocks of at most 1,025 bytes up to the whole size.
    QVERIFY(progress.size() >= 5);
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i] > progress[i - 1] && progress[i] - progress[i - 1] <= 1025);
    QCOMPARE(bar->maximum(), 5000);
    QCOMPARE(bar->value(), 5000);

    QFile file(clientPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_payload);
    // The installer must be executable by its owner, or it could not be started.
    QVERIFY(QFileInfo(clientPath()).permission(QFile::ExeOwner));
    QCOMPARE(m_launches,
             (QList<UpdateLaunch>{{clientPath(), QStringList{u"--quiet"_s, u"--lang"_s, u"de"_s}}}));
    QCOMPARE(m_closes, 1);
    QVERIFY(!window.isVisible());
}

void TestUpdate::pageRefused_data()
{
    QTest::addColumn<Route>("page");
    QTest::addColumn<bool>("unreachable");

    // The route is not used in this row; the test aims at a closed port instead.
    QTest::newRow("server unreachable") << Route{} << true;
    // The body is a complete, valid page offering a newer version, so the status alone has to
    // cause the refusal.
    QTest::newRow("page missing") << Route{404, productPage("6.8")} << false;
    QTest::newRow("no version") << Route{200, "<META NAME=\"mxProduct\" CONTENT=\"Quillo Notella\">\n"}
                                << false;
    QTest::newRow("no product") << Route{200, "<META NAME=\"mxVersion\" CONTENT=\"6.8\">\n"} << false;
    QByteArray huge = productPage("6.8");
    // The tags at the start are still valid. Only the three megabytes of blanks behind them can be
    // the reason to refuse the page.
    huge += QByteArray(3 * 1024 * 1024, ' ');
    QTest::newRow("several megabytes") << Route{200, huge} << false;
    // Without an announced size the length cannot be known beforehand, so the limit has to take
    // effect while the page is being read.
    Route hugeUnannounced{200, huge, Route::kNoLength};
    QTest::newRow("several megabytes, size not announced") << hugeUnannounced << false;
    // The formula gives the same bytes in each run. Since 131 is odd, all 256 byte values occur.
    QByteArray garbage;
    for (int i = 0; i < 70000; ++i)
        garbage += char((i * 131 + 7) % 256);
    QTest::newRow("binary garbage") << Route{200, garbage} << false;
    // The first page alone would be good enough for an update. It must not be used as a substitute
    // when its redirection leads nowhere.
    QTest::newRow("redirection to a missing page")
        << Route{200, productPage("6.8", "<META NAME=\"mxRedirection\" CONTENT=\"/nirgends.html\">\n")}
        << false;
    // Forty bytes arrive of a page announced at full size.
    QTest::newRow("page cut off") << Route{200, productPage("6.8"), Route::kBodySize, 40} << false;
}

void TestUpdate::pageRefused()
{
    QFETCH(Route, page);
    QFETCH(bool, unreachable);

    QUrl address = m_server->url(u"/updatefiles/quillo_6.html"_s);
    if (unreachable) {
        // Binds a free port and gives it up again at the end of the block, so the address points
        // to a port on which nobody listens any more.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        address.setPort(closed.serverPort());
    } else {
        m_server->routes["/updatefiles/quillo_6.html"] = page;
    }
    // The download is on offer, so that its absence from the recorded paths means it was not asked
    // for.
    m_server->routes["/files/setup.bin"] = Route{200, m_payload};
    m_server->routes["/files/setup.bin.p7s"] = Route{200, m_signatures[u"code"_s]};

    FakeDialogs dialogs;
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, address);
    window.show();
    // Called directly, without the button. The backup advice belongs to the button, which is why
    // the error is the only message expected here.
    window.runUpdateCheck();

    QCOMPARE(dialogs.messageTexts(), QStringList{kDownloadError});
    QCOMPARE(dialogs.messages().at(0).message.icon, MsgIcon::Error);
    // The reminder waits 30 days even after a failed check.
    QCOMPARE(m_reminders, QList<QDate>{QDate(2024, 4, 9)});
    QVERIFY(!message.isVisible());
    QVERIFY(!m_server->paths.contains("/files/setup.bin"));
    QVERIFY(m_launches.isEmpty());
    QCOMPARE(m_closes, 0);
    QVERIFY(window.isVisible());
    // The user can try again from the same window.
    QVERIFY(window.findChild<QPushButton *>(u"btnUpdateStarten"_s)->isEnabled());
}

void TestUpdate::noNewerVersion()
{
    // 6.7.1 is not newer than 6.7 because the third part is not compared. File and signature are
    // served as well, so the version alone ends the run.
    serveGoodUpdate("6.7.1");
    FakeDialogs dialogs;
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, m_server->url(u"/updatefiles/quillo_6.html"_s));
    window.runUpdateCheck();

    QCOMPARE(dialogs.messageTexts(), QStringList{u"Zur Zeit ist kein Update verfügbar!"_s});
    QCOMPARE(dialogs.messages().at(0).message.icon, MsgIcon::Error);
    QCOMPARE(window.findChild<QLabel *>(u"lblVerfuegbareVersion"_s)->text(), u"6.7.1"_s);
    QCOMPARE(m_server->paths, QList<QByteArray>{"/updatefiles/quillo_6.html"});
}

void TestUpdate::notConfigured()
{
    // The test build names no update page: only config.ini can give one.
    QVERIFY(updatePageAddress({}).isEmpty());
    QVERIFY(updatePageAddress(u"  "_s).isEmpty());
    QCOMPARE(updatePageAddress(u" https://updates.firma.test/notella.html "_s),
             QUrl(u"https://updates.firma.test/notella.html"_s));

    FakeDialogs dialogs;
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, QUrl());
    window.show();
    auto *note = window.findChild<QLabel *>(u"lblNichtEingerichtet"_s);
    QVERIFY(note && note->isVisible());
    QVERIFY(note->text().startsWith(u"Programm-Updates sind nicht eingerichtet"_s));
    QVERIFY(!window.findChild<QPushButton *>(u"btnUpdateStarten"_s)->isEnabled());
    window.runUpdateCheck();
    // Without an address the check ends before it does anything: no message, no reminder date, no
    // request.
    QVERIFY(dialogs.records().isEmpty());
    QVERIFY(m_reminders.isEmpty());
    QVERIFY(m_server->paths.isEmpty());

    // Given an address later, the window offers the check again.
    wire(window, &message, m_server->url(u"/updatefiles/quillo_6.html"_s));
    QVERIFY(!note->isVisible());
    QVERIFY(window.findChild<QPushButton *>(u"btnUpdateStarten"_s)->isEnabled());
}

void TestUpdate::userStops_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("infoOk");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QStringList>("lastMessages");

    // The buttons are kept as int in the table and turned back into MsgButton by the test. They
    // answer the messages in the order in which these appear.
    QTest::newRow("No to the update") << QList<int>{int(MsgButton::No)} << true << false << QStringList();
    QTest::newRow("information window cancelled") << QList<int>{} << false << false << QStringList();
    // The answers go to the update question, the note about the temporary file and the overwrite
    // question. Refusing the last ends the run with the general download error.
    QTest::newRow("overwrite refused")
        << QList<int>{int(MsgButton::Yes), int(MsgButton::Ok), int(MsgButton::No)} << true << true
        << QStringList{u"ist schon vorhanden"_s, kDownloadError};
}

void TestUpdate::userStops()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, infoOk);
    QFETCH(bool, fileExists);
    QFETCH(QStringList, lastMessages);

    serveGoodUpdate();
    if (fileExists) {
        QFile old(clientPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep me");
    }
    FakeDialogs dialogs;
    for (int a : answers)
        dialogs.enqueueButton(MsgButton(a));
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, m_server->url(u"/updatefiles/quillo_6.html"_s));
    window.show();
    InfoAnswer info(&window, infoOk);
    window.runUpdateCheck();

    const QStringList texts = dialogs.messageTexts();
    QVERIFY(texts.size() >= lastMessages.size());
    // Compares the end of the message list. With four messages and two expected ones, texts[2] and
    // texts[3] are checked, each for containing the expected part.
    for (qsizetype i = 0; i < lastMessages.size(); ++i)
        QVERIFY2(texts[texts.size() - lastMessages.size() + i].contains(lastMessages[i]),
                 qPrintable(texts.join(u'|')));
    if (lastMessages.isEmpty())
        QVERIFY(!texts.contains(kDownloadError));
    // Holds for the overwrite row too: the question comes before the download, so a refusal costs
    // no transfer and the old file keeps its content.
    QVERIFY(!m_server->paths.contains("/files/setup.bin"));
    QVERIFY(m_launches.isEmpty());
    QCOMPARE(m_closes, 0);
    if (fileExists) {
        QFile old(clientPath());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("keep me"));
    }
}

// The user keeps a letter the close sequence cannot store: the program stays
// open, so the installer must not run beside it.
void TestUpdate::programStaysOpen()
{
    serveGoodUpdate();
    m_programEnds = false;
    FakeDialogs dialogs;
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, m_server->url(u"/updatefiles/quillo_6.html"_s));
    window.show();
    dialogs.enqueueButton(MsgButton::Yes);
    InfoAnswer info(&window, true);
    window.runUpdateCheck();

    // The program was asked to close, once, and declined. That answer must hold back the start.
    QCOMPARE(m_closes, 1);
    QVERIFY(m_launches.isEmpty());
    const QStringList texts = dialogs.messageTexts();
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join(u'|')));
    // The download is reported as complete first, and the notice that nothing was started follows
    // as the last message.
    QCOMPARE(texts[texts.size() - 2], u"Der Download des Updates ist abgeschlossen!"_s);
    QCOMPARE(texts.constLast(),
             u"Das Update wurde nicht gestartet, weil Quillo Notella nicht beendet wurde. Bitte "
             "starten Sie das Update erneut, wenn Ihr Schreiben gespeichert ist."_s);
}

void TestUpdate::downloadRefused_data()
{
    QTest::addColumn<Route>("download");
    QTest::addColumn<QString>("signer"); // empty: no signature on the server
    QTest::addColumn<QByteArray>("clientName");

    const QString code = u"code"_s;
    // All 5000 bytes arrive and the signature fits, yet a file of unannounced size is refused.
    QTest::newRow("size not announced") << Route{200, m_payload, Route::kNoLength} << code << QByteArray();
    QTest::newRow("server closes early")
        << Route{200, m_payload, Route::kBodySize, 3000} << code << QByteArray();
    // 6000 bytes are announced, but the connection ends after 5000.
    QTest::newRow("announced size too large") << Route{200, m_payload, 6000} << code << QByteArray();
    // Announces 100 bytes and sends 5000 in chunks, so the limit has to hold against the bytes
    // that really arrive.
    QTest::newRow("far larger than announced")
        << Route{200, m_payload, 100, -1, true} << code << QByteArray();
    QTest::newRow("download missing") << Route{404, m_payload} << code << QByteArray();
    QByteArray tampered = m_payload;
    // The payload has an S at this place (10 * 7 = 70, and 70 % 26 = 18), so the content changes
    // while the length stays the same.
    tampered[10] = 'z';
    QTest::newRow("tampered file") << Route{200, tampered} << code << QByteArray();
    QTest::newRow("signature missing") << Route{200, m_payload} << QString() << QByteArray();
    QTest::newRow("untrusted authority") << Route{200, m_payload} << u"roguecode"_s << QByteArray();
    QTest::newRow("no code-signing usage") << Route{200, m_payload} << u"email"_s << QByteArray();
    QTest::newRow("client name outside the temporary folder")
        << Route{200, m_payload} << code << QByteArray("../notella_setup.bin");
}

void TestUpdate::downloadRefused()
{
    QFETCH(Route, download);
    QFETCH(QString, signer);
    QFETCH(QByteArray, clientName);

    QByteArray page = productPage("6.8");
    // The searched text has to match the line in productPage() letter for letter; otherwise
    // nothing would be replaced and the row would test a good name.
    if (!clientName.isEmpty())
        page.replace("CONTENT=\"notella_setup.bin\"", "CONTENT=\"" + clientName + "\"");
    m_server->routes["/updatefiles/quillo_6.html"] = Route{200, page};
    m_server->routes["/files/setup.bin"] = download;
    // Without a route the server answers 404 for the signature.
    if (!signer.isEmpty())
        m_server->routes["/files/setup.bin.p7s"] = Route{200, m_signatures.value(signer)};

    FakeDialogs dialogs;
    WaitNote message;
    UpdateWindow window;
    wire(window, &message, m_server->url(u"/updatefiles/quillo_6.html"_s));
    window.show();
    InfoAnswer info(&window, true);
    window.runUpdateCheck();

    const QStringList texts = dialogs.messageTexts();
    // Shows that the run got past the page and the version compare, so the refusal belongs to the
    // download.
    QVERIFY(info.shown);
    QCOMPARE(texts.last(), kDownloadError);
    // The failure is reported once, even if several checks would object to the same file.
    QCOMPARE(texts.count(kDownloadError), 1);
    QVERIFY(!texts.contains(u"Der Download des Updates ist abgeschlossen!"_s));
    // Nothing that failed is left behind, nothing is started, the program goes on.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // This is where the name with ../ would have led, one level above the test's own folder, which
    // the listing before does not cover.
    if (!clientName.isEmpty())
        QVERIFY(!QFile::exists(QFileInfo(m_tmp->path()).dir().filePath(kClientFile)));
    QVERIFY(m_launches.isEmpty());
    QCOMPARE(m_closes, 0);
    QVERIFY(window.isVisible());
}

// Before any check the window says what the button will do, and no value is
// an empty line.
void TestUpdate::windowBeforeACheck()
{
    UpdateWindow window;
    window.show();
    // The sizes checked below are final only when the window is on screen and its layout has been
    // done.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto text = [&](const QString &name) { return window.findChild<QLabel *>(name)->text(); };
    for (const QString &name : {u"lblProduktname"_s, u"lblSupportEmail"_s, u"lblVerfuegbareVersion"_s})
        QCOMPARE(text(name), u"noch nicht geprüft"_s);
    QCOMPARE(text(u"lblIhreVersion"_s), programVersion());

    auto *hint = window.findChild<QLabel *>(u"lblHinweis"_s);
    QVERIFY(hint && hint->isVisible());
    for (const QString &step : {u"speichert"_s, u"Programmordner"_s, u"heruntergeladen"_s, u"Signatur"_s,
                                u"beendet"_s, u"Installationsprogramm gestartet"_s})
        QVERIFY2(hint->text().contains(step), qPrintable(step));
    // Wrapped over several lines, all of them in sight.
    QVERIFY(hint->height() >= hint->heightForWidth(hint->width()));
    // The label's rectangle is moved into window coordinates first, because its own position is
    // relative to its parent.
    QVERIFY(window.rect().contains(QRect(hint->mapTo(&window, QPoint()), hint->size())));
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
