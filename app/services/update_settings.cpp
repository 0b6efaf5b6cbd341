/*
 * Reads and writes a JSON settings file and carries foreign keys along. load passes the parsed
 * object to fromJson, which keeps the whole document beside the one value it extracts; toJson lays
 * the current value over that document, and save writes the result. To change a setting, start
 * from load: saving a fresh object would drop the other keys.
 */
#include "services/update_settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "models/errors.h"

namespace kassolto {

namespace {

// A settings file is tiny; a huge one is not ours and is not read.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

}  // namespace

QString UpdateSettings::filePath(const QString& productFolder) {
    return QDir(productFolder).filePath(QString::fromLatin1(kFileName));
}

UpdateSettings UpdateSettings::load(const QString& productFolder) {
    QFile file(filePath(productFolder));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return {};
    // Asks for one byte more than allowed, so a file that grew after the size test is still
    // noticed.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) return {};
    const auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) return {};
    return fromJson(json);
}

void UpdateSettings::save(const QString& productFolder) const {
    const QString path = filePath(productFolder);
    const std::string text =
        toJson().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the old settings in place.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
                         file.commit();
    if (!written) {
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("Einstellungen konnten nicht gespeichert werden."),
                              path);
    }
}

UpdateSettings UpdateSettings::fromJson(const nlohmann::ordered_json& json) {
    UpdateSettings settings;
    if (!json.is_object()) return settings;
    settings.m_document = json;
    const auto endpoint = json.find(kEndpointKey);
    if (endpoint != json.end() && endpoint->is_string()) {
        settings.m_updateEndpoint = QString::fromStdString(endpoint->get_ref<const std::string&>());
    }
    return settings;
}

nlohmann::ordered_json UpdateSettings::toJson() const {
    nlohmann::ordered_json json = m_document;
    // An existing key keeps its position and a missing one is appended. A value of the wrong type
    // is replaced by the endpoint held here.
    json[kEndpointKey] = m_updateEndpoint.toStdString();
    return json;
}

}  // namespace kassolto
