/*
 * Fetches a small JSON manifest over HTTP and turns it into an offer when its version number is
 * higher than that of the running program. The address comes from the stored settings; a
 * self-owned request object then collects the body under a size cap and a deadline, and hands
 * status and body to evaluateManifest. Success, error, timeout and a lost context all end in
 * finish, whose flag lets the first outcome win. The timer and the reply need a running event loop
 * on the calling thread, otherwise no answer arrives.
 */
#include "services/update_checker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "models/app_identity.h"
#include "services/update_settings.h"

namespace kassolto {

namespace {

using Done = std::function<void(std::optional<UpdateInfo>)>;

// A missing or null value reads as ""; any other non-text value spoils the manifest.
std::optional<QString> manifestText(const nlohmann::json& manifest, const char* key) {
    const auto it = manifest.find(key);
    if (it == manifest.end() || it->is_null()) return QString();
    if (!it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>()).trimmed();
}

// One manifest fetch. Lives on the calling thread and deletes itself once it has answered.
class ManifestRequest : public QObject {
  public:
    // m_hasContext is kept beside the pointer because a null QPointer alone cannot tell a context
    // that was destroyed from one that was not given. Without it, a call with a null context would
    // get no answer.
    ManifestRequest(QObject* context, Done done)
        : m_context(context), m_hasContext(context != nullptr), m_done(std::move(done)) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { finish(std::nullopt); });
        if (m_hasContext) {
            // Nobody is left to tell: stop the request at once instead of at the deadline.
            connect(context, &QObject::destroyed, this, [this] {
                // Dropping the callback first lets finish do its usual teardown without calling
                // anyone.
                m_done = nullptr;
                finish(std::nullopt);
            });
        }
    }

    void start(const QUrl& address, int deadlineMs) {
        const QString scheme = address.scheme();
        if (!address.isValid() || address.host().isEmpty() ||
            (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
            // Answer later all the same, so callers see one behaviour.
            QTimer::singleShot(0, this, [this] { finish(std::nullopt); });
            return;
        }
        // Parented to this object, so the manager and the reply it owns go away with the
        // deleteLater in finish.
        auto* manager = new QNetworkAccessManager(this);
        QNetworkRequest request(address);
        // The header speaks to caches on the way, the attribute below to Qt's own cache; together
        // they keep a stale manifest from hiding a release.
        request.setRawHeader("Cache-Control", "no-cache");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        m_reply = manager->get(request);
        // Bounds what Qt buffers ahead of us while the cap is checked.
        m_reply->setReadBufferSize(UpdateChecker::kMaxBodyBytes + 1);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkDeclaredLength(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readBody(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
        // A negative deadline counts as 0 and times out on the next pass of the event loop.
        m_deadline.start(std::max(deadlineMs, 0));
    }

  private:
    void checkDeclaredLength() {
        // Refuses an oversized body before it is downloaded. A response without a declared length
        // passes here and is caught by the count in readBody.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > UpdateChecker::kMaxBodyBytes) {
            finish(std::nullopt);
        }
    }

    void readBody() {
        if (m_finished) return;
        // The cap is tested after appending: 65536 bytes in total still pass, 65537 end the
        // request.
        m_body += m_reply->readAll();
        if (m_body.size() > UpdateChecker::kMaxBodyBytes) finish(std::nullopt);
    }

    void replyFinished() {
        // Takes over bytes that came in without a readyRead of their own. This can exceed the cap
        // and finish the request, hence the second look at the flag.
        readBody();
        if (m_finished) return;
        if (m_reply->error() != QNetworkReply::NoError) {
            finish(std::nullopt);
            return;
        }
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        finish(UpdateChecker::evaluateManifest(status, m_body));
    }

    void finish(std::optional<UpdateInfo> result) {
        if (m_finished) return;
        // Set before the abort below, since abort can emit finished at once and lead back into
        // this class.
        m_finished = true;
        m_deadline.stop();
        if (m_reply) {
            disconnect(m_reply, nullptr, this, nullptr);
            m_reply->abort();
        }
        // The callback moves to a local and runs last, when the request is already stopped and
        // queued for deletion, so whatever it does finds no half-finished state here.
        Done done = std::move(m_done);
        m_done = nullptr;
        const bool contextAlive = !m_hasContext || !m_context.isNull();
        deleteLater();
        if (!done || !contextAlive) return;
        try {
            done(std::move(result));
        } catch (...) {
            // Qt cannot carry an exception through its event loop; the check stays silent.
        }
    }

    QPointer<QObject> m_context;
    bool m_hasContext;
    Done m_done;
    QTimer m_deadline;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_finished = false;
};

}  // namespace

// The static is initialised by the first call, so the productFolder of later calls has no effect
// and an endpoint saved meanwhile counts after a restart.
std::optional<QUrl> UpdateChecker::versionUrl(const QString& productFolder) {
    static const std::optional<QUrl> url =
        manifestUrlFor(UpdateSettings::load(productFolder).updateEndpoint());
    return url;
}

std::optional<QUrl> UpdateChecker::manifestUrlFor(const QString& endpoint) {
    QString base = endpoint.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // Reached by blank text and by text made of slashes alone, as the loop above cuts every
    // trailing slash.
    if (base.isEmpty()) return std::nullopt;
    const QUrl baseUrl(base, QUrl::StrictMode);
    // A query or fragment would swallow the appended path.
    if (!baseUrl.isValid() || baseUrl.scheme() != QLatin1String("https") ||
        baseUrl.host().isEmpty() || baseUrl.hasQuery() || baseUrl.hasFragment()) {
        return std::nullopt;
    }
    const QUrl url(base + QLatin1String(kManifestPath), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

void UpdateChecker::checkForUpdate(const QUrl& address, QObject* context, Done done,
                                   int deadlineMs) {
    // No one keeps this pointer: each path through start leads to finish, which schedules the
    // deletion.
    auto* request = new ManifestRequest(context, std::move(done));
    request->start(address, deadlineMs);
}

std::optional<UpdateInfo> UpdateChecker::evaluateManifest(int status, const QByteArray& body) {
    if (status != 200) return std::nullopt;
    try {
        // With the last argument false, broken JSON gives a discarded value instead of an
        // exception; that value is not an object and fails the next test.
        const auto manifest = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
        if (!manifest.is_object()) return std::nullopt;
        const auto latestVersion = manifestText(manifest, "latest_version");
        const auto downloadUrl = manifestText(manifest, "download_url");
        const auto notes = manifestText(manifest, "notes");
        // No value means a wrong type, an empty text means absent. Notes may be absent, but notes
        // of a wrong type still reject the manifest.
        if (!latestVersion || !downloadUrl || !notes) return std::nullopt;
        if (latestVersion->isEmpty() || downloadUrl->isEmpty()) return std::nullopt;
        if (!isVersionNewer(*latestVersion)) return std::nullopt;
        return UpdateInfo{*latestVersion, *downloadUrl, *notes};
    } catch (...) {
        return std::nullopt;
    }
}

// Cuts build data after "+" and reads the dot-separated parts as numbers, with 0 for a part that
// is not one. "1.4.2+7" gives 1, 4, 2, while "1.4.2-beta" gives 1, 4, 0 because "2-beta" does not
// parse. Empty text gives a single 0.
std::vector<qint64> UpdateChecker::parseVersion(const QString& version) {
    const QString core = version.section(QLatin1Char('+'), 0, 0);
    std::vector<qint64> numbers;
    for (const QString& part : core.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 value = part.trimmed().toLongLong(&ok);
        numbers.push_back(ok ? value : 0);
    }
    return numbers;
}

// Compares part by part as numbers, so 1.10 is newer than 1.9. Missing parts count as 0, which
// makes 2.1 and 2.1.0 equal and therefore not newer.
bool UpdateChecker::isVersionNewer(const QString& remoteVersion) {
    const std::vector<qint64> remote = parseVersion(remoteVersion);
    const std::vector<qint64> own = parseVersion(QString::fromLatin1(identity::kVersion));
    const std::size_t length = std::max(remote.size(), own.size());
    for (std::size_t i = 0; i < length; ++i) {
        const qint64 r = i < remote.size() ? remote[i] : 0;
        const qint64 o = i < own.size() ? own[i] : 0;
        if (r != o) return r > o;
    }
    return false;
}

}  // namespace kassolto
