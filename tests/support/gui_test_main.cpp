#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its caches until the process ends; LeakSanitizer is to look at our code only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

int main(int argc, char** argv) {
    // Widget tests never open a real window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
