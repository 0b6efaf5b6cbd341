/*
 * Throws each kind of failure and compares the text that textFormOf makes of it with the expected
 * wording. The thrown helper turns a throwing lambda into an exception_ptr, which is read directly
 * and then rethrown to test the overload for a caught exception. Failures that carry no message
 * are checked separately.
 */
#include "models/errors.h"

#include <gtest/gtest.h>

#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

namespace kassolto {
namespace {

// Catches by ellipsis so that even a thrown int is kept. If raise returns normally the result is a
// null pointer, the same value as an empty exception_ptr.
std::exception_ptr thrown(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

struct Case {
    const char* name;
    std::function<void()> raise;
    QString expected;
};

// Every failure a screen catches reads the same, whether it is handed over as the exception
// itself or carried out of a worker thread as a pointer.
TEST(TextFormOf, EachKindOfFailureReadsAsTheScreensShowIt) {
    const Case cases[] = {
        {"a storage refusal", [] { throw StateError(QStringLiteral("Jahr gesperrt")); },
         QStringLiteral("Bad state: Jahr gesperrt")},
        {"a plain error", [] { throw AppError(QStringLiteral("Kein Kontenplan")); },
         QStringLiteral("Exception: Kein Kontenplan")},
        {"a file error names the path",
         [] {
             throw FileSystemError(QStringLiteral("Nicht lesbar"), QStringLiteral("/tmp/ä.csv"));
         },
         QStringLiteral("FileSystemException: Nicht lesbar, path = '/tmp/ä.csv'")},
        {"a format error", [] { throw FormatError(QStringLiteral("Kein Datum: 31.02.")); },
         QStringLiteral("FormatException: Kein Datum: 31.02.")},
        {"a type error", [] { throw TypeError(QStringLiteral("amount ist Text")); },
         QStringLiteral("TypeError: amount ist Text")},
        {"a database failure", [] { throw DatabaseError(QStringLiteral("disk I/O error"), 10); },
         QStringLiteral("DatabaseException: disk I/O error")},
        {"an unknown std::exception keeps its UTF-8 message",
         [] { throw std::runtime_error("Größe überschritten"); },
         QStringLiteral("Exception: Größe überschritten")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::exception_ptr error = thrown(c.raise);
        EXPECT_EQ(textFormOf(error), c.expected);
        // Rethrowing gives the second overload its std::exception reference. A case type not
        // derived from std::exception would pass this handler and fail the test.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            EXPECT_EQ(textFormOf(e), c.expected);
        }
    }
}

// An int has no what() to read, and a null pointer must be recognised before any rethrow, because
// rethrowing a null exception_ptr is undefined behaviour.
TEST(TextFormOf, AFailureWithoutAMessageIsStillNotSilent) {
    const QString unknown = QStringLiteral("Exception: Unbekannter Fehler");
    EXPECT_EQ(textFormOf(thrown([] { throw 42; })), unknown);
    EXPECT_EQ(textFormOf(std::exception_ptr()), unknown);
}

}  // namespace
}  // namespace kassolto
