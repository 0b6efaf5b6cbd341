/*
 * Checks which platform services object current() hands out and how it behaves. A scoped fake
 * takes over dialogs, file opening and clipboard for as long as it lives, answering from a queue
 * and logging the calls, while installing null makes current() return the real services.
 */
#include "widgets/platform_services.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "widgets/fake_platform_services.h"

namespace kassolto {
namespace {

TEST(PlatformServicesTest, FakeAnswersInOrderRecordsCallsAndIsRemovedAfterItsScope) {
    {
        test::ScopedFakePlatformServices fake;
        fake->openAnswers = {QStringLiteral("/tmp/beleg.pdf"), std::nullopt};
        PlatformServices& services = PlatformServices::current();
        EXPECT_EQ(&services, &*fake);

        EXPECT_EQ(
            services.openFile(nullptr, QStringLiteral("Beleg wählen"), {QStringLiteral("pdf")}),
            std::optional<QString>(QStringLiteral("/tmp/beleg.pdf")));
        // Takes the second queued answer, an explicit cancel. The queue belongs to openFile; the
        // save below has none.
        EXPECT_EQ(services.openFile(nullptr, QStringLiteral("Beleg wählen"), {}), std::nullopt);
        EXPECT_EQ(services.saveFile(nullptr, QStringLiteral("Export"), QStringLiteral("datev.csv"),
                                    {QStringLiteral("csv")}),
                  std::nullopt);  // nothing queued: like a cancel
        services.openLocalFile(QStringLiteral("/tmp/beleg.pdf"));
        services.copyToClipboard(QStringLiteral("DE89 3704"));

        // Both open calls and the save share one log in call order, so index 2 is the save. Opened
        // files and clipboard texts have lists of their own.
        ASSERT_EQ(fake->dialogs.size(), 3u);
        EXPECT_EQ(fake->dialogs[2].kind, QStringLiteral("save"));
        EXPECT_EQ(fake->dialogs[2].proposedName, QStringLiteral("datev.csv"));
        EXPECT_EQ(fake->openedFiles, QStringList{QStringLiteral("/tmp/beleg.pdf")});
        EXPECT_EQ(fake->clipboard, QStringList{QStringLiteral("DE89 3704")});
    }
    EXPECT_EQ(dynamic_cast<test::FakePlatformServices*>(&PlatformServices::current()), nullptr);
}

TEST(PlatformServicesTest, RealServicesHandOnlyWebAddressesToTheBrowser) {
    // Makes sure the checks below meet the real object, whatever was installed before.
    PlatformServices::install(nullptr);
    PlatformServices& real = PlatformServices::current();
    // Refused before anything is started: an update manifest must not open local programs.
    for (const char* address :
         {"file:///usr/bin/xterm", "javascript:alert(1)", "smb://server/share", "not a url"}) {
        EXPECT_FALSE(real.openWebAddress(QUrl(QString::fromLatin1(address)))) << address;
    }
    EXPECT_FALSE(real.openLocalFile(QString()));
}

}  // namespace
}  // namespace kassolto
