#pragma once
// The framework's exceptions and its typed message box. Every box goes through the platform's message-box entry
// point (platform/MessageBox.h), so tests answer it.
#include "platform/Exceptions.h"

#include <QString>

#include <exception>
#include <initializer_list>

// Root of the framework's exceptions: an error code and a second integer, both 0 unless given.
class EQzException : public Exception {
public:
    explicit EQzException(QString message, qint32 errorCode = 0, qint32 errorCode2 = 0)
        : Exception(std::move(message)), m_errorCode(errorCode), m_errorCode2(errorCode2)
    {
    }
    qint32 ErrorCode() const { return m_errorCode; }
    qint32 ErrorCode2() const { return m_errorCode2; }

private:
    qint32 m_errorCode;
    qint32 m_errorCode2;
};

// Errors the user can meet, with Italian text and an optional code.
class EQzError : public EQzException {
public:
    using EQzException::EQzException;
};

// Programming errors (a window of the wrong class, a missing registration).
class EQzInternalError : public EQzError {
public:
    using EQzError::EQzError;
};

// Database connection and login errors with their codes.
class EQzConnectionError : public EQzError {
public:
    using EQzError::EQzError;
};

// Kinds of message (the class library's numbering).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Dialog buttons; bit n of a button set is button n.
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= 1u << b;
    }
    static constexpr TMsgDlgButtons FromBits(quint32 bits)
    {
        TMsgDlgButtons set;
        set.m_bits = bits;
        return set;
    }
    constexpr quint32 Bits() const { return m_bits; }
    constexpr bool Contains(TMsgDlgBtn b) const { return (m_bits & (1u << b)) != 0; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    quint32 m_bits = 0;
};

inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Platform message-box flags.
inline constexpr quint32 MB_OK = 0x0;
inline constexpr quint32 MB_OKCANCEL = 0x1;
inline constexpr quint32 MB_ABORTRETRYIGNORE = 0x2;
inline constexpr quint32 MB_YESNOCANCEL = 0x3;
inline constexpr quint32 MB_YESNO = 0x4;
inline constexpr quint32 MB_RETRYCANCEL = 0x5;
inline constexpr quint32 MB_ICONHAND = 0x10;
inline constexpr quint32 MB_ICONQUESTION = 0x20;
inline constexpr quint32 MB_ICONEXCLAMATION = 0x30;
inline constexpr quint32 MB_ICONASTERISK = 0x40;
inline constexpr quint32 MB_DEFBUTTON1 = 0x0;
inline constexpr quint32 MB_DEFBUTTON2 = 0x100;
inline constexpr quint32 MB_DEFBUTTON3 = 0x200;
inline constexpr quint32 MB_APPLMODAL = 0x0;
inline constexpr quint32 MB_TASKMODAL = 0x2000;

// Results of a box: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 0 anything else.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The message-box object: the help topic of the box being shown (0 when none is shown).
class TQzMessageBox {
public:
    static TQzMessageBox& Instance();
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }

private:
    int m_helpContext = 0;
};

// The flags QzMessageDlg shows a box with: icon by type, layout by the exact button set, default button by its
// position in the layout, always task-modal.
quint32 QzMessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);
// "Errore", "Informazione", "Conferma"; "Avviso" for warnings and custom boxes.
QString QzMessageDlgCaption(TMsgDlgType type);

// Typed box with the caption of its type and no owner; returns the pressed button (IDOK .. IDNO, 0 otherwise).
// Never raises: a failure to show gives 0. `helpContext` is not used.
int QzMessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 int helpContext = 0);

// Box titled "caption - application title" (the application title alone when the caption is empty), owned by
// the active window, with platform flags; returns the platform's result.
int QzMessageBox(const QString& caption, const QString& message, quint32 flags, int helpContext = 0);
int QzMessageBox(const QString& message, quint32 flags, int helpContext = 0);

// The application's display of an exception that reached it: a box with the message text.
void QzShowException(const std::exception& error);
