/*
 * Checks how a list of extensions becomes one open-dialog filter: dots, blanks and letter case are
 * evened out, blank entries are dropped, and no extensions give an empty filter.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "widgets/platform_services.h"

namespace kassolto {
namespace {

TEST(PlatformServicesFilterTest, OpenDialogOffersOneEntryWithEveryExtension) {
    EXPECT_EQ(PlatformServices::openFileFilter({QStringLiteral("pdf"), QStringLiteral(".PNG"),
                                                QStringLiteral(" jpg "), QStringLiteral("")}),
              QStringLiteral("PDF, PNG, JPG (*.pdf *.png *.jpg)"));
    EXPECT_EQ(PlatformServices::openFileFilter({}), QString());  // every file
}

}  // namespace
}  // namespace kassolto
