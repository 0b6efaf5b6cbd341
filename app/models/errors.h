#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace kassolto {

// Every failure the program reports carries a German message; textForm() is what a screen shows
// after its own prefix.
class KassoltoError : public std::exception {
public:
    explicit KassoltoError(QString message);
    const QString& message() const noexcept { return m_message; }
    virtual QString textForm() const = 0;
    const char* what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_what;
};

// A refusal of the storage layer ("Bad state: ...").
class StateError : public KassoltoError {
public:
    using KassoltoError::KassoltoError;
    QString textForm() const override;
};

// A plain error raised by a screen or service ("Exception: ...").
class AppError : public KassoltoError {
public:
    using KassoltoError::KassoltoError;
    QString textForm() const override;
};

// A file that is missing or cannot be read or written.
class FileSystemError : public KassoltoError {
public:
    FileSystemError(QString message, QString path);
    const QString& path() const noexcept { return m_path; }
    QString textForm() const override;

private:
    QString m_path;
};

// Input text that cannot be read ("FormatException: ...").
class FormatError : public KassoltoError {
public:
    using KassoltoError::KassoltoError;
    QString textForm() const override;
};

// A stored value of the wrong type for its column.
class TypeError : public KassoltoError {
public:
    using KassoltoError::KassoltoError;
    QString textForm() const override;
};

// A failure reported by SQLite; the message never contains bound values.
class DatabaseError : public KassoltoError {
public:
    DatabaseError(QString message, int sqliteCode);
    int sqliteCode() const noexcept { return m_code; }
    QString textForm() const override;

private:
    int m_code;
};

// What a screen shows for a failure: our errors' textForm(), any other std::exception as
// "Exception: " + what(). A pointer adds the case of a non-std exception (and of none), which shows
// as "Exception: Unbekannter Fehler" so that a failed action is never silent.
QString textFormOf(const std::exception& error);
QString textFormOf(std::exception_ptr error);

}  // namespace kassolto
