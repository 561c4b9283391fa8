/*
 * Defines one base class that holds the message and a macro that derives the named error classes
 * from it. The classes differ by type alone, so a handler picks errors by the class it catches:
 * one for EStreamError also takes EReadError, EWriteError, EFOpenError and EFCreateError.
 */
#pragma once
// The class library's exception family: every error carries its message text, shown to the user as it stands.
#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception {
public:
    // The UTF-8 copy is made from m_message, since message has been moved from by then. This
    // relies on m_message being declared before m_utf8.
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    // Backs the pointer that what() returns, which stays valid as long as the exception object.
    QByteArray m_utf8;
};

#define TV_DECLARE_EXCEPTION(Name, Base)       \
    class Name : public Base {                 \
    public:                                    \
        using Base::Base;                      \
    };

TV_DECLARE_EXCEPTION(EConvertError, Exception)
TV_DECLARE_EXCEPTION(ERangeError, Exception)
TV_DECLARE_EXCEPTION(EInvalidCast, Exception)
TV_DECLARE_EXCEPTION(EInvalidOperation, Exception)
TV_DECLARE_EXCEPTION(EClassNotFound, Exception)
TV_DECLARE_EXCEPTION(EInOutError, Exception)
TV_DECLARE_EXCEPTION(EStreamError, Exception)
TV_DECLARE_EXCEPTION(EReadError, EStreamError)
TV_DECLARE_EXCEPTION(EWriteError, EStreamError)
TV_DECLARE_EXCEPTION(EFOpenError, EStreamError)
TV_DECLARE_EXCEPTION(EFCreateError, EStreamError)
TV_DECLARE_EXCEPTION(EIniFileException, Exception)
TV_DECLARE_EXCEPTION(ERegistryException, Exception)
TV_DECLARE_EXCEPTION(EAbort, Exception)
TV_DECLARE_EXCEPTION(EResNotFound, Exception)
