/*
 * Checks the path of an update check: an endpoint is read from a settings file, turned into a
 * manifest address, fetched, and the response judged, ending in an UpdateInfo or in nothing. The
 * version, manifest and address tests call one step each with tables of inputs, and the settings
 * tests work on a temporary folder. The network tests run the whole fetch against a loopback
 * server in the same thread. Client and server both advance only while the event loop runs, so
 * those tests have to wait through a loop or a QTest wait, never by blocking.
 */
#include "services/update_checker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "models/errors.h"
#include "services/update_settings.h"

namespace kassolto {

// Passes two calls straight through to UpdateChecker. It stands outside the anonymous namespace,
// so it has external linkage and can be named from other code, for example in a friend
// declaration.
struct UpdateCheckerTestAccess {
    static std::vector<qint64> parseVersion(const QString& v) {
        return UpdateChecker::parseVersion(v);
    }
    static bool isVersionNewer(const QString& v) { return UpdateChecker::isVersionNewer(v); }
};

namespace {

// Without notes the key is left out altogether, which is a different case from a null value.
// dump() throws on invalid UTF-8, so the test for broken bytes writes its JSON by hand.
QByteArray manifest(const char* latest, const char* url, const char* notes = nullptr) {
    nlohmann::json json = {{"latest_version", latest}, {"download_url", url}};
    if (notes) json["notes"] = notes;
    return QByteArray::fromStdString(json.dump());
}

// ---------------------------------------------------------------- versions

TEST(UpdateVersionTest, ParsesVersionTexts) {
    // Everything from a plus sign on is dropped and the rest is split at dots. Each part is
    // trimmed and read as a number, with 0 for a part that is none: 2.0-beta has the parts 2 and
    // 0-beta, which gives 2, 0. Even an empty text yields one part.
    const std::vector<std::pair<QString, std::vector<qint64>>> cases = {
        {QStringLiteral("1.2.10+5"), {1, 2, 10}},
        {QStringLiteral("2.0-beta"), {2, 0}},
        {QStringLiteral("1..3"), {1, 0, 3}},
        {QStringLiteral("1.0.0"), {1, 0, 0}},
        {QStringLiteral(" 3 . 4 "), {3, 4}},
        {QStringLiteral("1.0+7+8"), {1, 0}},
        {QStringLiteral(""), {0}},
        {QStringLiteral("x.2"), {0, 2}},
        // Too large for an integer: not a number, so 0 rather than a wrapped value.
        {QStringLiteral("99999999999999999999.1"), {0, 1}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(UpdateCheckerTestAccess::parseVersion(text), expected) << text.toStdString();
    }
}

TEST(UpdateVersionTest, ComparesWithOwnVersion) {
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("1.0.1"), true},
        {QStringLiteral("1.1"), true},
        {QStringLiteral("2"), true},
        {QStringLiteral("1.0.0.1"), true},
        {QStringLiteral("1.0.10"), true},
        {QStringLiteral("1.0"), false},
        {QStringLiteral("1.0.0"), false},
        {QStringLiteral("1.0.0.0"), false},
        {QStringLiteral("0.9.9"), false},
        {QStringLiteral("1.0.0+7"), false},
        {QStringLiteral("0.99.99"), false},
        {QStringLiteral("1.0-rc.5"), true},     // split at dots first: reads as 1.0.5
        {QStringLiteral("1.0.1-beta"), false},  // "1-beta" is no number: reads as 1.0.0
        {QStringLiteral("garbage"), false},
    };
    for (const auto& [text, newer] : cases) {
        EXPECT_EQ(UpdateCheckerTestAccess::isVersionNewer(text), newer) << text.toStdString();
    }
}

// ---------------------------------------------------------------- manifest

TEST(UpdateManifestTest, EvaluatesResponses) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        std::optional<UpdateInfo> expected;
    };
    const UpdateInfo full{QStringLiteral("1.0.1"), QStringLiteral("https://dl.example/k.exe"),
                          QStringLiteral("Neu: Mahnwesen")};
    // An offer needs status 200 exactly, a JSON object, a newer version and a download address
    // that is a string and not blank. Notes may be missing or null, but a wrong type there refuses
    // the whole manifest. The address is not checked for its form, as the value u shows. In the
    // raw strings, \n and \t are JSON escapes that become whitespace only when parsed.
    const std::vector<Case> cases = {
        {"newer with notes", 200, manifest("1.0.1", "https://dl.example/k.exe", "Neu: Mahnwesen"),
         full},
        {"values trimmed", 200,
         QByteArrayLiteral(R"({"latest_version":"  1.0.1\n","download_url":" )"
                           R"(https://dl.example/k.exe\t","notes":"\n Neu: Mahnwesen  "})"),
         full},
        {"notes missing", 200, manifest("2.0", "https://dl.example"),
         UpdateInfo{QStringLiteral("2.0"), QStringLiteral("https://dl.example"), QString()}},
        {"notes null", 200,
         QByteArrayLiteral(R"({"latest_version":"2.0","download_url":"u","notes":null})"),
         UpdateInfo{QStringLiteral("2.0"), QStringLiteral("u"), QString()}},
        {"other keys ignored, utf-8 kept", 200,
         QByteArrayLiteral("{\"x\":[1],\"latest_version\":\"1.1\",\"download_url\":\"u\","
                           "\"notes\":\"\xC3\x84nderungen <b>fett</b>\"}"),
         UpdateInfo{QStringLiteral("1.1"), QStringLiteral("u"),
                    QStringLiteral("Änderungen <b>fett</b>")}},
        {"same version", 200, manifest("1.0.0", "u"), std::nullopt},
        {"build suffix only", 200, manifest("1.0.0+7", "u"), std::nullopt},
        {"older", 200, manifest("0.9.9", "u"), std::nullopt},
        {"download url missing", 200, QByteArrayLiteral(R"({"latest_version":"9.0"})"),
         std::nullopt},
        {"download url blank", 200, manifest("9.0", "   "), std::nullopt},
        {"download url null", 200,
         QByteArrayLiteral(R"({"latest_version":"9.0","download_url":null})"), std::nullopt},
        {"version missing", 200, QByteArrayLiteral(R"({"download_url":"u"})"), std::nullopt},
        {"version blank", 200, manifest(" ", "u"), std::nullopt},
        {"version is a number", 200,
         QByteArrayLiteral(R"({"latest_version":2.0,"download_url":"u"})"), std::nullopt},
        {"url is an object", 200,
         QByteArrayLiteral(R"({"latest_version":"2.0","download_url":{"a":1}})"), std::nullopt},
        {"notes is a list", 200,
         QByteArrayLiteral(R"({"latest_version":"2.0","download_url":"u","notes":["a"]})"),
         std::nullopt},
        {"status 304", 304, manifest("2.0", "u"), std::nullopt},
        {"status 500", 500, manifest("2.0", "u"), std::nullopt},
        {"status 201", 201, manifest("2.0", "u"), std::nullopt},
        {"json list", 200, QByteArrayLiteral(R"([{"latest_version":"2.0","download_url":"u"}])"),
         std::nullopt},
        {"json string", 200, QByteArrayLiteral(R"("2.0")"), std::nullopt},
        {"not json", 200, QByteArrayLiteral("<html>502 Bad Gateway</html>"), std::nullopt},
        {"truncated json", 200, QByteArrayLiteral(R"({"latest_version":"2.0","download_u)"),
         std::nullopt},
        {"empty body", 200, QByteArray(), std::nullopt},
        {"invalid utf-8", 200,
         QByteArrayLiteral("{\"latest_version\":\"2.0\",\"download_url\":\"\xFF\xFE\"}"),
         std::nullopt},
    };
    for (const auto& c : cases) {
        // A null QString equals an empty one in Qt, so missing notes compare equal either way.
        EXPECT_EQ(UpdateChecker::evaluateManifest(c.status, c.body), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- address

TEST(UpdateAddressTest, FormsManifestAddressFromEndpoint) {
    // Blanks around the endpoint and slashes at its end are dropped, then the fixed path is added
    // after any path already there, such as /mirror. Only https with a host is accepted, in any
    // letter case. A query or fragment is refused, since the path could not simply be appended
    // behind it.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("https://updates.kassolto.example"),
         QStringLiteral("https://updates.kassolto.example/downloads/kassolto/version.json")},
        {QStringLiteral("https://updates.kassolto.example/"),
         QStringLiteral("https://updates.kassolto.example/downloads/kassolto/version.json")},
        {QStringLiteral("  https://cdn.example:8443/mirror//  "),
         QStringLiteral("https://cdn.example:8443/mirror/downloads/kassolto/version.json")},
        {QStringLiteral("HTTPS://Cdn.Example"),
         QStringLiteral("https://cdn.example/downloads/kassolto/version.json")},
        {QString(), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("/"), std::nullopt},
        {QStringLiteral("http://updates.kassolto.example"), std::nullopt},
        {QStringLiteral("ftp://updates.kassolto.example"), std::nullopt},
        {QStringLiteral("file:///etc"), std::nullopt},
        {QStringLiteral("updates.kassolto.example"), std::nullopt},
        {QStringLiteral("https://"), std::nullopt},
        {QStringLiteral("https://exa mple.com"), std::nullopt},
        {QStringLiteral("https://example.com?channel=beta"), std::nullopt},
        {QStringLiteral("https://example.com#top"), std::nullopt},
    };
    for (const auto& [endpoint, expected] : cases) {
        const auto url = UpdateChecker::manifestUrlFor(endpoint);
        // Stops the test on a mismatch, so that inside the branch below both optionals are known
        // to hold a value.
        ASSERT_EQ(url.has_value(), expected.has_value()) << endpoint.toStdString();
        if (url) {
            EXPECT_EQ(url->toString(), *expected) << endpoint.toStdString();
        }
    }
}

// ---------------------------------------------------------------- settings file

class UpdateSettingsTest : public ::testing::Test {
  protected:
    QString folder() const { return m_dir.path(); }
    // WriteOnly truncates, so a shorter text leaves no rest of the previous one. The file is
    // closed when the helper returns, and the bytes are on hand for the next load. A failed ASSERT
    // leaves only this helper, not the calling test.
    void writeFile(const QByteArray& bytes) {
        QFile file(UpdateSettings::filePath(folder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray readFile() {
        QFile file(UpdateSettings::filePath(folder()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    // GoogleTest builds a new fixture object for each test, so every test starts in an empty
    // folder, which is removed with the object.
    QTemporaryDir m_dir;
};

TEST_F(UpdateSettingsTest, UnusableFilesGiveTheDefault) {
    const QString fallback = QString::fromLatin1(UpdateSettings::kDefaultEndpoint);
    // Has to come before the first writeFile, while the folder is still empty.
    EXPECT_EQ(UpdateSettings::load(folder()).updateEndpoint(), fallback) << "missing file";
    // Covers broken JSON, a top level that is no object, a value of the wrong type and a missing
    // key. A null value also gives the default, unlike the empty string in the next test.
    const std::vector<QByteArray> contents = {
        QByteArrayLiteral(""),
        QByteArrayLiteral("{not json"),
        QByteArrayLiteral(R"(["https://other.example"])"),
        QByteArrayLiteral(R"({"updateEndpoint": 42})"),
        QByteArrayLiteral(R"({"updateEndpoint": null})"),
        QByteArrayLiteral(R"({"somethingElse": "x"})"),
    };
    for (const auto& bytes : contents) {
        writeFile(bytes);
        EXPECT_EQ(UpdateSettings::load(folder()).updateEndpoint(), fallback) << bytes.data();
    }
}

TEST_F(UpdateSettingsTest, EmptyEndpointTurnsTheCheckOff) {
    // An empty string is a valid value and is not replaced by the default. No address can be
    // formed from it, and so there is nothing to fetch.
    writeFile(QByteArrayLiteral(R"({"updateEndpoint": ""})"));
    const UpdateSettings settings = UpdateSettings::load(folder());
    EXPECT_TRUE(settings.updateEndpoint().isEmpty());
    EXPECT_FALSE(UpdateChecker::manifestUrlFor(settings.updateEndpoint()).has_value());
}

TEST_F(UpdateSettingsTest, SaveKeepsOtherKeysAndTheirOrder) {
    // The endpoint stands between two other keys, so the comparison below would notice if saving
    // moved it to the end or sorted the keys.
    writeFile(QByteArrayLiteral(
        R"({"windowWidth": 1280, "updateEndpoint": "https://a.example", "theme": {"dark": true}})"));
    UpdateSettings settings = UpdateSettings::load(folder());
    EXPECT_EQ(settings.updateEndpoint(), QStringLiteral("https://a.example"));
    settings.setUpdateEndpoint(QStringLiteral("https://b.example/ü"));
    settings.save(folder());

    // Compared byte by byte: two spaces of indent, a newline at the end, and ü written as the two
    // UTF-8 bytes C3 BC instead of an escape.
    EXPECT_EQ(readFile(),
              QByteArrayLiteral("{\n  \"windowWidth\": 1280,\n"
                                "  \"updateEndpoint\": \"https://b.example/\xC3\xBC\",\n"
                                "  \"theme\": {\n    \"dark\": true\n  }\n}\n"));
    EXPECT_EQ(UpdateSettings::load(folder()).updateEndpoint(),
              QStringLiteral("https://b.example/ü"));
}

TEST_F(UpdateSettingsTest, SaveIntoMissingFolderThrows) {
    // Neither level of this path exists, and save must not create them but report the failure.
    const QString missing = QDir(folder()).filePath(QStringLiteral("nicht/da"));
    EXPECT_THROW(UpdateSettings().save(missing), FileSystemError);
    EXPECT_FALSE(QFile::exists(UpdateSettings::filePath(missing)));
}

TEST_F(UpdateSettingsTest, VersionUrlIsFormedOnceAndKept) {
    writeFile(QByteArrayLiteral(R"({"updateEndpoint": "https://first.example/"})"));
    const auto first = UpdateChecker::versionUrl(folder());
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->toString(),
              QStringLiteral("https://first.example/downloads/kassolto/version.json"));

    // Formed anew, the address would now be empty, because an empty endpoint gives none. Getting
    // the first one again shows that it was kept and the file not consulted.
    writeFile(QByteArrayLiteral(R"({"updateEndpoint": ""})"));
    EXPECT_EQ(UpdateChecker::versionUrl(folder()), first);
}

// ---------------------------------------------------------------- over the network

// A loopback HTTP server answering every request with one canned response. The body is sent in
// two halves; delays may hold back the whole answer or only its second half.
class ManifestServer {
  public:
    // The tests fill this with designated initializers, which must follow the order of
    // declaration, so moving a field breaks them.
    struct Response {
        QByteArray statusLine = QByteArrayLiteral("HTTP/1.1 200 OK");
        QByteArray body;
        // Without a length the client learns the end of the body only from the closed connection,
        // so it cannot refuse an oversized body by its header.
        bool sendLength = true;
        int delayMs = 0;
        int secondHalfDelayMs = 0;
    };

    explicit ManifestServer(Response response) : m_response(std::move(response)) {
        // Port 0 lets the system choose a free port, which url() reads back. A failed listen is
        // not reported here, so the tests ask listening() first.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    bool listening() const { return m_server.isListening(); }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/downloads/kassolto/version.json")
                        .arg(m_server.serverPort()));
    }
    // Stays empty until a complete request head has arrived, so a test can wait for it to know
    // that a request is under way.
    const QByteArray& lastRequest() const { return m_request; }
    bool answered() const { return m_answered; }

  private:
    void accept() {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // The request head can arrive in pieces. Buffer and flag belong to one connection and
            // live as long as the handler that captures them.
            auto buffer = std::make_shared<QByteArray>();
            auto seen = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, seen] {
                *buffer += socket->readAll();
                // The blank line ends the head, and a GET has no body to wait for. The flag keeps
                // later data from starting a second answer.
                if (*seen || !buffer->contains("\r\n\r\n")) return;
                *seen = true;
                m_request = *buffer;
                // The socket is the timer's context, so no answer is attempted once the socket has
                // been deleted.
                QTimer::singleShot(m_response.delayMs, socket, [this, socket] { answer(socket); });
            });
            // The socket is still emitting its signal at this point, so it is deleted later from
            // the event loop rather than at once.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void answer(QTcpSocket* socket) {
        QByteArray head = m_response.statusLine + "\r\nContent-Type: application/json\r\n";
        if (m_response.sendLength) {
            head += "Content-Length: " + QByteArray::number(m_response.body.size()) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        // For an odd size the second part is longer: 5 bytes are sent as 2 and 3.
        const qsizetype half = m_response.body.size() / 2;
        socket->write(head + m_response.body.left(half));
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(m_response.secondHalfDelayMs, socket, [this, guard, half] {
            if (!guard) return;
            guard->write(m_response.body.mid(half));
            // Set only when the second half is handed over. If the client has hung up and the
            // socket is gone by then, it stays false, which the deadline test relies on.
            m_answered = true;
            // Closes only after the pending bytes are written, so the second half is not cut off.
            guard->disconnectFromHost();
        });
    }

    Response m_response;
    QTcpServer m_server;
    QByteArray m_request;
    bool m_answered = false;
};

struct CheckRun {
    int calls = 0;
    std::optional<UpdateInfo> result;
    // Has a meaning only if a server was passed to runCheck; otherwise it stays false.
    bool answeredBeforeCallback = false;
};

// Runs one check to its answer, then keeps the event loop going a little to catch a second call.
CheckRun runCheck(const QUrl& address, int deadlineMs = 4000,
                  const ManifestServer* server = nullptr) {
    CheckRun run;
    QEventLoop loop;
    UpdateChecker::checkForUpdate(
        address, nullptr,
        [&](std::optional<UpdateInfo> info) {
            ++run.calls;
            run.result = std::move(info);
            // Read inside the callback, because the server may still finish its answer while the
            // loop runs on afterwards.
            if (server) run.answeredBeforeCallback = server->answered();
            loop.quit();
        },
        deadlineMs);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // guard against a hang
    // A quit() before exec() has no effect, so entering the loop after an early callback would
    // wait for the guard timer. If the guard ends the wait, calls is still 0 and the test's count
    // fails.
    if (run.calls == 0) loop.exec();
    QTest::qWait(50);
    return run;
}

TEST(UpdateCheckNetworkTest, OffersNewerManifest) {
    ManifestServer server(
        {.body = manifest(" 1.2.0 ", "https://dl.example/setup.exe", "Schnellere Berichte")});
    ASSERT_TRUE(server.listening());
    const CheckRun run = runCheck(server.url());
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.result,
              (UpdateInfo{QStringLiteral("1.2.0"), QStringLiteral("https://dl.example/setup.exe"),
                          QStringLiteral("Schnellere Berichte")}));
    // Header names may be written in any letter case, so the request is lowered before comparing.
    const QByteArray request = server.lastRequest().toLower();
    EXPECT_TRUE(request.startsWith("get /downloads/kassolto/version.json http/1.1\r\n"))
        << request.data();
    EXPECT_TRUE(request.contains("\r\ncache-control: no-cache\r\n")) << request.data();
}

TEST(UpdateCheckNetworkTest, RefusedResponsesGiveNothing) {
    const QByteArray newer = manifest("9.0", "https://dl.example");
    // The notes alone fill the size limit, so the JSON around them pushes the body over it. The
    // manifest is otherwise valid and newer, which leaves its size as the only reason to refuse
    // it.
    const QByteArray huge = manifest("9.0", "https://dl.example",
                                     std::string(UpdateChecker::kMaxBodyBytes, 'x').c_str());
    struct Case {
        const char* name;
        ManifestServer::Response response;
    };
    // The error statuses 500 and 404 carry a manifest that would be offered with status 200, so
    // the status alone must decide. The oversized body comes once with its length announced and
    // once without.
    const std::vector<Case> cases = {
        {"status 500", {.statusLine = "HTTP/1.1 500 Internal Server Error", .body = newer}},
        {"status 304",
         {.statusLine = "HTTP/1.1 304 Not Modified", .body = {}, .sendLength = false}},
        {"status 404", {.statusLine = "HTTP/1.1 404 Not Found", .body = newer}},
        {"not json", {.body = "Wartungsarbeiten"}},
        {"oversized, declared", {.body = huge}},
        {"oversized, streamed", {.body = huge, .sendLength = false}},
    };
    for (const auto& c : cases) {
        ManifestServer server(c.response);
        ASSERT_TRUE(server.listening());
        const CheckRun run = runCheck(server.url());
        EXPECT_EQ(run.calls, 1) << c.name;
        EXPECT_FALSE(run.result.has_value()) << c.name;
    }
}

TEST(UpdateCheckNetworkTest, DeadlineCoversTheWholeRequest) {
    const QByteArray newer = manifest("9.0", "https://dl.example");
    struct Case {
        const char* name;
        ManifestServer::Response response;
    };
    // Both delays are far beyond the 300 ms deadline. In the second case the headers and half the
    // body arrive at once, so a deadline that ended with the headers or restarted on new data
    // would miss it.
    const std::vector<Case> cases = {
        {"late answer", {.body = newer, .delayMs = 1000}},
        {"headers in time, body late", {.body = newer, .secondHalfDelayMs = 1000}},
    };
    for (const auto& c : cases) {
        ManifestServer server(c.response);
        ASSERT_TRUE(server.listening());
        const CheckRun run = runCheck(server.url(), 300, &server);
        EXPECT_EQ(run.calls, 1) << c.name;
        EXPECT_FALSE(run.result.has_value()) << c.name;
        EXPECT_FALSE(run.answeredBeforeCallback) << c.name << ": gave up only after the answer";
        QTest::qWait(1000);  // the late answer must not trigger a second call
    }
}

TEST(UpdateCheckNetworkTest, OnlyWebAddressesAreFetchedAndTheAnswerComesLater) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("version.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid, newer manifest: if the file address were fetched, the result would hold a value and
    // the test would fail.
    file.write(manifest("9.0", "https://dl.example"));
    file.close();

    const std::vector<QUrl> addresses = {
        QUrl::fromLocalFile(path),
        QUrl(QStringLiteral("data:application/json,{\"latest_version\":\"9\","
                            "\"download_url\":\"u\"}")),
        QUrl(),
        QUrl(QStringLiteral("http://127.0.0.1:1/downloads/kassolto/version.json")),  // refused
    };
    for (const QUrl& address : addresses) {
        int calls = 0;
        // Starts with a value, so that an empty result afterwards must have been set by the
        // callback.
        std::optional<UpdateInfo> result = UpdateInfo{};
        UpdateChecker::checkForUpdate(address, nullptr, [&](std::optional<UpdateInfo> info) {
            ++calls;
            result = std::move(info);
        });
        // No event loop has run since the call, so a callback by now would have come from inside
        // it. Callers can count on finishing their own setup first, even for an address refused
        // outright.
        EXPECT_EQ(calls, 0) << "answered inside the call: " << address.toString().toStdString();
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
        QTest::qWait(50);
        EXPECT_EQ(calls, 1) << address.toString().toStdString();
        EXPECT_FALSE(result.has_value()) << address.toString().toStdString();
    }
}

TEST(UpdateCheckNetworkTest, DestroyedContextGetsNoCall) {
    // The delay leaves time to destroy the context between the arrival of the request and its
    // answer.
    ManifestServer server({.body = manifest("9.0", "https://dl.example"), .delayMs = 200});
    ASSERT_TRUE(server.listening());
    int calls = 0;
    auto context = std::make_unique<QObject>();
    UpdateChecker::checkForUpdate(server.url(), context.get(),
                                  [&](std::optional<UpdateInfo>) { ++calls; });
    QTRY_VERIFY_WITH_TIMEOUT(!server.lastRequest().isEmpty(), 5000);
    context.reset();
    // Waits well past the 200 ms delay, so the answer has had time to arrive and would have been
    // counted.
    QTest::qWait(600);
    EXPECT_EQ(calls, 0);

    // A living context does not hold the answer back.
    QObject alive;
    // An offer adds 1 and an empty answer 100, so a total of 1 means one call that brought an
    // offer.
    UpdateChecker::checkForUpdate(server.url(), &alive,
                                  [&](std::optional<UpdateInfo> info) { calls += info ? 1 : 100; });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
}

}  // namespace
}  // namespace kassolto
