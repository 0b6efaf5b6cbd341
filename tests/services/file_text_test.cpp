#include "services/file_text.h"
#include "support/test_support.h"

namespace kassolto::test {
namespace {

TEST(FileTextTest, SanitizedFileStemKeepsOnlySafeCharactersAndCutsAt100) {
    EXPECT_EQ(filetext::sanitizedFileStem(QStringLiteral("RE-2025/0042 ä.pdf")),
              QStringLiteral("RE-2025_0042___pdf"));
    EXPECT_EQ(filetext::sanitizedFileStem(QStringLiteral("../../etc")), QStringLiteral("______etc"));
    EXPECT_EQ(filetext::sanitizedFileStem(QString(150, QLatin1Char('a'))).size(), 100);
}

}  // namespace
}  // namespace kassolto::test
