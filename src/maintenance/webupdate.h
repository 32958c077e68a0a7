#pragma once
// The web-update component: reads the product information page, compares the
// versions, downloads the update with its signature into the temporary folder,
// and starts it. Its owner answers the events. Everything runs in the calling
// thread, inside the user's action; the network waits in a local event loop.

#include "updatepage.h"
#include "updatesignature.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

namespace notella
{

// The events of a run, in their order; the ones that end a run early stand where they occur.
class WebUpdateEvents
{
public:
    virtual ~WebUpdateEvents() = default;

    // Before the page is read.
    virtual void onBeforeGetInfo() = 0;
    // After reading: the page's values, empty when it could not be read.
    virtual void onAfterGetInfo(const UpdatePage &page) = 0;
    virtual void onNoUpdateFound() = 0;
    // True lets the update go on.
    virtual bool onUpdateAvailable(const QString &ownVersion, const QString &newVersion) = 0;
    // Shows the page (the redirection page when there is one); true when closed with OK.
    virtual bool onShowInfo(const QString &html) = 0;
    virtual void onGetClientFileName(const QString &path) = 0;
    // The local file exists already; true allows overwriting it.
    virtual bool onClientFileExists(const QString &path) = 0;
    virtual void onBeforeDownload(const QString &path) {}
    // After each block of the download.
    virtual void onDownload(qint64 total, qint64 received) = 0;
    // The page, the download or its signature failed; the run has ended.
    virtual void onDownloadError() = 0;
    // The file is complete and its signature checked; it is started right after
    // when this returns true (the program is ending), else left where it is.
    virtual bool onAfterDownload(const QString &path) = 0;
};

class WebUpdate
{
public:
    using Starter = std::function<bool(const UpdateLaunch &)>;

    static constexpr qint64 kBlockSize = 1025;
    static constexpr qint64 kMaxPageSize = 512 * 1024;
    static constexpr qint64 kMaxSignatureSize = 256 * 1024;
    static constexpr qint64 kMaxDownloadSize = qint64(1) << 30;

    WebUpdate();
    ~WebUpdate();
    WebUpdate(const WebUpdate &) = delete;
    WebUpdate &operator=(const WebUpdate &) = delete;

    void setPageAddress(const QUrl &address) { m_pageAddress = address; }
    const QUrl &pageAddress() const { return m_pageAddress; }
    void setOwnVersion(const QString &version) { m_ownVersion = version; }
    const QString &ownVersion() const { return m_ownVersion; }
    void setTrustedCertificates(const TrustedCertificates &trust) { m_trust = trust; }
    // How the checked file is started; by default a detached process.
    void setStarter(Starter starter) { m_starter = std::move(starter); }

    // One check from reading the page to starting the update; returns when the run has ended.
    void run(WebUpdateEvents &events);
    bool isRunning() const { return m_running; }

    static bool startDetached(const UpdateLaunch &launch);

private:
    struct Loaded {
        QUrl address;
        QString text;
        UpdatePage page;
    };
    struct Transfer;

    bool readPage(const QUrl &address, Loaded *out);
    bool download(const QUrl &address, const QString &path, WebUpdateEvents &events);
    bool signatureHolds(const QUrl &address, const QString &path);
    bool get(const QUrl &address, Transfer &transfer);
    QNetworkRequest request(const QUrl &address) const;

    QUrl m_pageAddress;
    QString m_ownVersion = programVersion();
    TrustedCertificates m_trust = TrustedCertificates::system();
    Starter m_starter = &WebUpdate::startDetached;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_running = false;
};

} // namespace notella
