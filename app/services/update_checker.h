#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace kassolto {

// A newer release offered by the update manifest; the three texts are trimmed.
struct UpdateInfo {
    QString latestVersion;
    QString downloadUrl;
    QString notes;

    bool operator==(const UpdateInfo&) const = default;
};

// Asks the update endpoint once per start whether a newer release exists. Every failure is
// silent: the check simply yields nothing.
class UpdateChecker {
  public:
    static constexpr const char* kManifestPath = "/downloads/kassolto/version.json";
    static constexpr int kDeadlineMs = 4000;
    // A manifest is a few hundred bytes; anything far larger is not one.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;

    // The manifest address from the endpoint in the product folder's settings, formed on the
    // first call and kept for the rest of the process. Nothing when the check is turned off or
    // the endpoint is not a usable https address.
    static std::optional<QUrl> versionUrl(const QString& productFolder);
    // The same rule for a given endpoint text, without keeping anything.
    static std::optional<QUrl> manifestUrlFor(const QString& endpoint);

    // GETs the manifest at address. done runs exactly once, later, on the calling thread, with
    // the offer or nothing; it does not run at all when context is destroyed first. The deadline
    // covers the whole request. Only http and https addresses are fetched.
    static void checkForUpdate(const QUrl& address, QObject* context,
                               std::function<void(std::optional<UpdateInfo>)> done,
                               int deadlineMs = kDeadlineMs);

    // What a response with this status and body offers.
    static std::optional<UpdateInfo> evaluateManifest(int status, const QByteArray& body);

  private:
    friend struct UpdateCheckerTestAccess;

    static std::vector<qint64> parseVersion(const QString& version);
    static bool isVersionNewer(const QString& remoteVersion);
};

}  // namespace kassolto
