#include "webupdate.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QScopeGuard>

namespace notella
{

// One GET: the body goes block by block to the sink, which returns false to stop.
struct WebUpdate::Transfer {
    qint64 limit = 0;           // a larger body is refused
    bool requireLength = false; // the server must announce the size
    qint64 blockSize = 64 * 1024;
    std::function<bool(const QByteArray &block, qint64 total, qint64 received)> sink;
};

namespace
{

constexpr int kTransferTimeoutMs = 30000;

// Only web addresses are read; anything else reads as no address at all.
QUrl webAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

// An address from a page, which may be relative to the page's own.
QUrl webAddress(const QUrl &page, const QString &text)
{
    return text.isEmpty() ? QUrl() : webAddress(page.resolved(QUrl(text)));
}

} // namespace

WebUpdate::WebUpdate() = default;
WebUpdate::~WebUpdate() = default;

bool WebUpdate::startDetached(const UpdateLaunch &launch)
{
    return QProcess::startDetached(launch.program, launch.arguments,
                                   QFileInfo(launch.program).absolutePath());
}

QNetworkRequest WebUpdate::request(const QUrl &address) const
{
    QNetworkRequest r(address);
    r.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("KELVANE_UPDATER"));
    // Qt would otherwise ask for gzip and unpack it, and the bytes received
    // would no longer match the size the server announced.
    r.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setTransferTimeout(kTransferTimeoutMs);
    return r;
}

bool WebUpdate::get(const QUrl &address, Transfer &t)
{
    if (!address.isValid())
        return false;
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = m_network->get(request(address));
    QMetaObject::Connection onData;
    QMetaObject::Connection onFinished;
    // Deleting a reply that still runs stops its transfer. abort() would do the
    // same, but after an error status Qt then reports a second error and warns.
    const auto cleanup = qScopeGuard([&] {
        QObject::disconnect(onData);
        QObject::disconnect(onFinished);
        delete reply;
    });

    QEventLoop loop;
    bool ok = true;
    bool headChecked = false;
    qint64 total = -1;
    qint64 received = 0;
    const auto refuse = [&] {
        ok = false;
        loop.quit();
    };
    const auto checkHead = [&] {
        headChecked = true;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        total = length.isValid() ? length.toLongLong() : -1;
        if (status != 200 || (t.requireLength && total < 0) || total > t.limit)
            refuse();
    };
    const auto pump = [&] {
        if (ok && !headChecked)
            checkHead();
        while (ok && reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(std::min(reply->bytesAvailable(), t.blockSize));
            received += block.size();
            // Stop at the first byte beyond what was announced or allowed, not at the end.
            if (received > t.limit || (total >= 0 && received > total) || !t.sink(block, total, received))
                refuse();
        }
    };
    onData = QObject::connect(reply, &QNetworkReply::readyRead, reply, pump);
    onFinished = QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (ok && reply->error() == QNetworkReply::NoError)
        pump();
    return ok && reply->error() == QNetworkReply::NoError && (total < 0 || received == total);
}

bool WebUpdate::readPage(const QUrl &address, Loaded *out)
{
    out->address = address;
    QByteArray bytes;
    Transfer t;
    t.limit = kMaxPageSize;
    t.sink = [&bytes](const QByteArray &block, qint64, qint64) {
        bytes += block;
        return true;
    };
    if (!get(address, t))
        return false;
    out->text = decodeUpdatePage(bytes);
    out->page = parseUpdatePage(out->text);
    return true;
}

bool WebUpdate::download(const QUrl &address, const QString &path, WebUpdateEvents &events)
{
    QFile file(path);
    // NewOnly: never write through a link someone placed in a shared temporary folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    Transfer t;
    t.limit = kMaxDownloadSize;
    t.requireLength = true;
    t.blockSize = kBlockSize;
    t.sink = [&](const QByteArray &block, qint64 total, qint64 received) {
        if (file.write(block) != block.size())
            return false;
        events.onDownload(total, received);
        return true;
    };
    const bool ok = get(address, t);
    return file.flush() && ok;
}

bool WebUpdate::signatureHolds(const QUrl &address, const QString &path)
{
    QUrl signatureAddress = address;
    signatureAddress.setPath(address.path() + QStringLiteral(".p7s"));
    QByteArray signature;
    Transfer t;
    t.limit = kMaxSignatureSize;
    t.sink = [&signature](const QByteArray &block, qint64, qint64) {
        signature += block;
        return true;
    };
    if (!get(signatureAddress, t))
        return false;
    return verifyCodeSignature(path, signature, m_trust).valid;
}

void WebUpdate::run(WebUpdateEvents &events)
{
    if (m_running)
        return;
    m_running = true;
    const auto done = qScopeGuard([this] { m_running = false; });

    events.onBeforeGetInfo();
    Loaded loaded;
    bool read = readPage(webAddress(m_pageAddress), &loaded);
    // One level only: a redirection page that redirects again is not followed.
    if (read && !loaded.page.redirection.isEmpty())
        read = readPage(webAddress(loaded.address, loaded.page.redirection), &loaded);
    if (!read)
        loaded.page = {};
    events.onAfterGetInfo(loaded.page);
    const UpdatePage &page = loaded.page;
    if (!read || page.product.isEmpty() || page.version.isEmpty()) {
        events.onDownloadError();
        return;
    }
    if (!isNewerVersion(m_ownVersion, page.version)) {
        events.onNoUpdateFound();
        return;
    }
    if (!events.onUpdateAvailable(m_ownVersion, page.version))
        return;
    if (!events.onShowInfo(loaded.text))
        return;

    const QUrl source = webAddress(loaded.address, page.download);
    const QString name = clientFileName(page, source);
    if (!source.isValid() || name.isEmpty()) {
        events.onDownloadError();
        return;
    }
    const QString path = QDir(QDir::tempPath()).filePath(name);
    const QString shownPath = QDir::toNativeSeparators(path);
    events.onGetClientFileName(shownPath);
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (!events.onClientFileExists(shownPath) || !QFile::remove(path)) {
            events.onDownloadError();
            return;
        }
    }

    events.onBeforeDownload(shownPath);
    if (!download(source, path, events) || !signatureHolds(source, path)) {
        // A file that failed is never left behind to be started by hand.
        QFile::remove(path);
        events.onDownloadError();
        return;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                    QFile::WriteUser | QFile::ExeUser);
    const UpdateLaunch launch = updateLaunchCommand(path, page.runParameters);
    const Starter starter = m_starter; // the owner may close the program in the event
    // An installer beside a program that stays open would replace its files under it.
    if (events.onAfterDownload(shownPath) && starter)
        starter(launch);
}

} // namespace notella
