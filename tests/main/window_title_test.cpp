#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "main/kassolto_app.h"
#include "services/update_checker.h"
#include "widgets/german_date_picker_field.h"
#include "widgets/update_dialog.h"

namespace kassolto {
namespace {

// The title the X server holds for a window, as a window manager would show it.
QString titleOnTheServer(const QWidget& window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000)) return QStringLiteral("<xprop failed>");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = out.indexOf(QLatin1Char('"'));
    const qsizetype last = out.lastIndexOf(QLatin1Char('"'));
    return first >= 0 && last > first ? out.mid(first + 1, last - first - 1) : out;
}

// Real platforms append the application display name to every other window's title ("Datum *
// — Kassolto"); the titles must read exactly as set. On the offscreen platform, which shows no
// titles, only the cause is checked; run under Xvfb with QT_QPA_PLATFORM=xcb for the rest.
TEST(WindowTitleTest, RealWindowsShowTheirTitlesUnchanged) {
    KassoltoApp::setIdentity();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "titles are only shown on a real platform";
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kassolto"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(titleOnTheServer(window), QStringLiteral("Kassolto"));

    std::unique_ptr<QDialog> update(createUpdateDialog(
        &window, UpdateInfo{QStringLiteral("1.0.1"), QStringLiteral("https://example.org"), {}}));
    update->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(update.get()));
    EXPECT_EQ(titleOnTheServer(*update), QStringLiteral("Update verfügbar (v1.0.1)"));
    update.reset();

    auto* field =
        new GermanDatePickerField(QStringLiteral("Datum *"), {}, {}, true, false, &window);
    QString calendarTitle;
    QTimer::singleShot(200, [&] {
        auto* dialog = field->findChild<QDialog*>(
            QString::fromLatin1(GermanDatePickerField::kCalendarDialogName));
        if (!dialog) return;
        if (QTest::qWaitForWindowExposed(dialog)) calendarTitle = titleOnTheServer(*dialog);
        dialog->reject();
    });
    field->openCalendar();
    EXPECT_EQ(calendarTitle, QStringLiteral("Datum *"));
}

}  // namespace
}  // namespace kassolto
