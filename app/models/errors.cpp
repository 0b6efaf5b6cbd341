/*
 * Turns failures into the text a screen shows. The base class keeps the bare message, each
 * subclass puts its own prefix in front in textForm(), and what() hands the same text out as
 * UTF-8.
 */
#include "models/errors.h"

#include <utility>

namespace kassolto {

KassoltoError::KassoltoError(QString message) : m_message(std::move(message)) {}

const char* KassoltoError::what() const noexcept {
    // Built on the first call and kept in the object, because the returned pointer must outlive
    // this function. The constructor could not build it: the subclass override of textForm() is
    // not reachable there.
    if (m_what.isEmpty()) m_what = textForm().toUtf8();
    return m_what.constData();
}

QString StateError::textForm() const { return QStringLiteral("Bad state: ") + message(); }

QString AppError::textForm() const { return QStringLiteral("Exception: ") + message(); }

FileSystemError::FileSystemError(QString message, QString path)
    : KassoltoError(std::move(message)), m_path(std::move(path)) {}

QString FileSystemError::textForm() const {
    // Message "X" with path "/a" gives "FileSystemException: X, path = '/a'".
    return QStringLiteral("FileSystemException: ") + message() + QStringLiteral(", path = '") +
           m_path + QLatin1Char('\'');
}

QString FormatError::textForm() const { return QStringLiteral("FormatException: ") + message(); }

QString TypeError::textForm() const { return QStringLiteral("TypeError: ") + message(); }

DatabaseError::DatabaseError(QString message, int sqliteCode)
    : KassoltoError(std::move(message)), m_code(sqliteCode) {}

QString DatabaseError::textForm() const {
    return QStringLiteral("DatabaseException: ") + message();
}

QString textFormOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const KassoltoError*>(&error)) return own->textForm();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

QString textFormOf(std::exception_ptr error) {
    // std::rethrow_exception must not be given a null pointer, so that case goes straight to the
    // fallback text.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return textFormOf(e);
        } catch (...) {
        }
    }
    return QStringLiteral("Exception: Unbekannter Fehler");
}

}  // namespace kassolto
