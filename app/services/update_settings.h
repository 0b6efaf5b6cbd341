#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace kassolto {

// The program's own small settings file in the product folder. It holds the update endpoint;
// keys it does not know are kept as they are when it is written back.
class UpdateSettings {
  public:
    static constexpr const char* kFileName = "app_settings.json";
    static constexpr const char* kEndpointKey = "updateEndpoint";
    static constexpr const char* kDefaultEndpoint = "https://updates.kassolto.example";

    // An empty endpoint turns the update check off.
    const QString& updateEndpoint() const { return m_updateEndpoint; }
    void setUpdateEndpoint(const QString& endpoint) { m_updateEndpoint = endpoint; }

    static QString filePath(const QString& productFolder);

    // A missing or unreadable file gives the defaults; that is not an error.
    static UpdateSettings load(const QString& productFolder);
    // Throws FileSystemError when the file cannot be written.
    void save(const QString& productFolder) const;

    // A value of the wrong type counts as absent.
    static UpdateSettings fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

  private:
    QString m_updateEndpoint = QString::fromLatin1(kDefaultEndpoint);
    // The whole file as read, so keys of others survive a save.
    nlohmann::ordered_json m_document = nlohmann::ordered_json::object();
};

}  // namespace kassolto
