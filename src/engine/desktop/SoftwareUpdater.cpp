/*
 * Fetches an appcast, picks the highest version it lists and compares that with the running one.
 * Both kinds of check meet in start(), which lets one request run at a time; the reply's finished
 * signal leads to finish(), which parses the bytes with newestRelease() and hands a Result to
 * deliver(). Only deliver() emits checked(), after dropping background results that bring no news.
 * m_reply marks a check in progress, and m_userInitiated records whether the user is waiting for
 * it. Replies arrive through signals, so an event loop has to be running.
 */
#include "engine/desktop/SoftwareUpdater.h"

#include "engine/desktop/AppBundle.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "tikora.app.updater")

const QString sparkleNamespace
        = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// A release's version: the short (marketing) version where the feed gives one.
void takeVersion(const QXmlStreamAttributes &attributes, QString &shortVersion, QString &version)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        // Plain RSS attributes such as url or length carry no sparkle namespace and are passed
        // over. An absent attribute leaves its string untouched, so a value already read from the
        // item's own elements survives.
        if (attribute.namespaceUri() != sparkleNamespace)
            continue;
        if (attribute.name() == u"shortVersionString")
            shortVersion = attribute.value().toString().trimmed();
        else if (attribute.name() == u"version")
            version = attribute.value().toString().trimmed();
    }
}

} // namespace

SoftwareUpdater::SoftwareUpdater(QString currentVersion, QObject *parent)
    : QObject(parent), m_currentVersion(std::move(currentVersion))
{ }

SoftwareUpdater::~SoftwareUpdater()
{
    // abort() emits finished synchronously, so finish() still runs here, while the members it uses
    // exist.
    if (QNetworkReply *reply = m_reply)
        reply->abort();
}

SoftwareUpdater &SoftwareUpdater::shared()
{
    // The first call fixes the version and the parent, so the application object has to exist by
    // then. That object owns the updater and deletes it at its own end; the reference must not be
    // used after that.
    static SoftwareUpdater *updater
            = new SoftwareUpdater(AppBundle::infoDictionary()
                                          .value(QStringLiteral("CFBundleShortVersionString"))
                                          .toString(),
                                  QCoreApplication::instance());
    return *updater;
}

QUrl SoftwareUpdater::feedURL()
{
    const QString text = platform::UserDefaults::standard()
                                 .stringForKey(feedURLKey)
                                 .value_or(QString())
                                 .trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Text without a scheme, such as "example/feed.xml", is refused here as well.
    if (!url.isValid() || (scheme != u"https" && scheme != u"http" && scheme != u"file"))
        return {};
    return url;
}

void SoftwareUpdater::checkForUpdatesInBackground()
{
    const platform::Date now = platform::Clock::current().now();
    // With a check at 10:00, a call at 10:40 returns and one at 11:00 goes on. If the clock is set
    // back to 09:00, the last condition lets the check run instead of blocking it until the clock
    // catches up.
    if (m_lastBackgroundCheck && now - *m_lastBackgroundCheck < backgroundInterval
        && now >= *m_lastBackgroundCheck)
        return;
    if (feedURL().isEmpty())
        return; // no feed: no check, nothing to say
    // Set before the outcome is known, so a failed check also waits out the interval. The return
    // above leaves it unset, so an address entered later is checked at the next call.
    m_lastBackgroundCheck = now;
    start(false);
}

void SoftwareUpdater::checkForUpdates()
{
    start(true);
}

void SoftwareUpdater::start(bool userInitiated)
{
    if (m_reply) {
        // A user's request joins the background check under way, whose result is then reported in
        // full. The flag is never lowered here: a background call cannot silence a check the user
        // is waiting for.
        m_userInitiated = m_userInitiated || userInitiated;
        return;
    }
    const QUrl url = feedURL();
    if (url.isEmpty()) {
        const bool configured = platform::UserDefaults::standard().contains(feedURLKey);
        Result result;
        result.userInitiated = userInitiated;
        result.outcome = configured ? Outcome::failed : Outcome::noFeed;
        if (configured)
            result.error = tr("The update feed address is not an http, https or file address.");
        deliver(result);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tikora/%1").arg(m_currentVersion));
    m_userInitiated = userInitiated;
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    // A feed is small; anything larger is not one.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > maxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void SoftwareUpdater::finish(QNetworkReply *reply)
{
    // This runs inside the reply's own signal, so the reply can't be deleted directly.
    reply->deleteLater();
    // Cleared before deliver(), so that a slot connected to checked() sees no check running and
    // can start another.
    m_reply = nullptr;
    Result result;
    result.userInitiated = std::exchange(m_userInitiated, false);
    if (reply->error() != QNetworkReply::NoError) {
        result.outcome = Outcome::failed;
        result.error = reply->errorString();
        deliver(result);
        return;
    }
    QString error;
    // One byte more than allowed is read so that newestRelease() can tell an oversized feed from
    // one of exactly maxFeedBytes.
    const std::optional<Release> newest = newestRelease(reply->read(maxFeedBytes + 1), &error);
    if (!newest) {
        result.outcome = Outcome::failed;
        result.error = error;
    } else if (newest->version > QVersionNumber::fromString(m_currentVersion)) {
        // Versions compare by numeric segments, not as text: 1.10 is newer than 1.9.
        result.outcome = Outcome::newerVersion;
        result.release = newest;
    } else {
        result.outcome = Outcome::upToDate;
    }
    deliver(result);
}

void SoftwareUpdater::deliver(Result result)
{
    if (result.outcome == Outcome::failed)
        qCWarning(lcUpdater).noquote() << "update check failed:" << result.error;
    if (!result.userInitiated) {
        // In the background only news count, and each only once.
        if (result.outcome != Outcome::newerVersion || result.release->version == m_lastReported)
            return;
    }
    // Versions reported to the user's own check count too, so a later background check does not
    // announce the same one again.
    if (result.outcome == Outcome::newerVersion)
        m_lastReported = result.release->version;
    emit checked(result);
}

std::optional<SoftwareUpdater::Release> SoftwareUpdater::newestRelease(const QByteArray &feed,
                                                                       QString *error)
{
    if (feed.size() > maxFeedBytes) {
        if (error)
            *error = tr("The update feed is too large.");
        return std::nullopt;
    }
    QXmlStreamReader xml(feed);
    std::optional<Release> newest;
    bool inItem = false;
    bool sawChannel = false;
    Release current;
    QString shortVersion;
    QString version;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == u"channel") {
                sawChannel = true;
            } else if (name == u"item") {
                inItem = true;
                // Everything collected for the previous item is reset, or an item without a
                // version would inherit its predecessor's.
                current = Release();
                shortVersion.clear();
                version.clear();
            } else if (inItem && name == u"enclosure") {
                takeVersion(xml.attributes(), shortVersion, version);
            } else if (inItem && xml.namespaceUri() == sparkleNamespace
                       && name == u"shortVersionString") {
                // readElementText() moves on to the closing tag and raises a reader error if it
                // meets a child element, which makes the whole feed fail below. Where item and
                // enclosure both give a version, the later one in the document wins.
                shortVersion = xml.readElementText().trimmed();
            } else if (inItem && xml.namespaceUri() == sparkleNamespace && name == u"version") {
                version = xml.readElementText().trimmed();
            } else if (inItem && name == u"title" && xml.namespaceUri().isEmpty()) {
                current.title = xml.readElementText().simplified();
            } else if (inItem && name == u"link" && xml.namespaceUri().isEmpty()) {
                current.link = xml.readElementText().trimmed();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"item") {
            inItem = false;
            // The choice waits for the item's end because the version may come from any of its
            // children, in any order.
            current.versionText = shortVersion.isEmpty() ? version : shortVersion;
            current.version = QVersionNumber::fromString(current.versionText);
            // Text that doesn't start with a number, such as "beta", parses to a null version and
            // the item is skipped. Feed order doesn't matter: 1.2, 1.10, 1.9 yields 1.10, and of
            // equal versions the first listed stays.
            if (!current.version.isNull() && (!newest || current.version > newest->version))
                newest = current;
        }
    }
    // A feed that breaks off halfway is refused even if some items were read, since a newer one
    // might have followed.
    if (xml.hasError() || !sawChannel) {
        if (error)
            *error = xml.hasError()
                    ? tr("The update feed cannot be read: %1").arg(xml.errorString())
                    : tr("The update feed is not an appcast.");
        return std::nullopt;
    }
    if (!newest && error)
        *error = tr("The update feed lists no version.");
    return newest;
}
