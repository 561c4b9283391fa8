/*
 * Turns message-box flags into a request for the platform's box and its answer into a button code.
 * QzMessageDlg builds the flags from a type, a button set and a default button; QzMessageBox takes
 * them from its caller and QzShowException uses fixed ones, and all three end in ShowWithFlags.
 * The typed box catches whatever is thrown and answers 0, while the other two let exceptions
 * through. QzMessageBox also publishes its help topic in the shared TQzMessageBox while its box is
 * up.
 */
#include "framework/QzUMessages.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace {

// The low four bits are one number, not separate flags. The list order matters, since
// ShowWithFlags picks the default button by index, and the list is never empty, so first() is
// valid there.
QList<int> LayoutButtons(quint32 flags)
{
    using namespace MessageBoxes;
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {mrOk, mrCancel};
    case MB_ABORTRETRYIGNORE: return {mrAbort, mrRetry, mrIgnore};
    case MB_YESNOCANCEL: return {mrYes, mrNo, mrCancel};
    case MB_YESNO: return {mrYes, mrNo};
    case MB_RETRYCANCEL: return {mrRetry, mrCancel};
    default: return {mrOk};
    }
}

// The icon is a number in bits 4 to 7: 0x30 is the warning although it contains the bits of 0x10
// and 0x20, so the masked value is compared whole.
MessageBoxes::Icon IconOf(quint32 flags)
{
    switch (flags & 0xF0) {
    case MB_ICONHAND: return MessageBoxes::Icon::Error;
    case MB_ICONQUESTION: return MessageBoxes::Icon::Question;
    case MB_ICONEXCLAMATION: return MessageBoxes::Icon::Warning;
    case MB_ICONASTERISK: return MessageBoxes::Icon::Information;
    default: return MessageBoxes::Icon::None;
    }
}

// The box as the platform would show it for these flags: buttons of the layout, the default one by position
// (a position the layout lacks leaves the first button the default).
int ShowWithFlags(const QString& title, const QString& text, quint32 flags, QObject* owner, int helpContext)
{
    MessageBoxes::Request request;
    request.caption = title;
    request.text = text;
    request.icon = IconOf(flags);
    request.buttons = LayoutButtons(flags);
    request.parent = owner;
    request.helpContext = helpContext;
    const int position = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    request.defaultButton = position < request.buttons.size() ? request.buttons[position] : request.buttons.first();
    const int result = MessageBoxes::Show(request);
    return (result >= IDOK && result <= IDNO) ? result : 0;
}

QString ApplicationTitle()
{
    // The display name belongs to QGuiApplication; a core application, or none at all, falls back
    // to the plain name.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::applicationDisplayName();
    return QCoreApplication::applicationName();
}

}  // namespace

TQzMessageBox& TQzMessageBox::Instance()
{
    static TQzMessageBox box;
    return box;
}

QString QzMessageDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtError: return QStringLiteral("Errore");
    case mtInformation: return QStringLiteral("Informazione");
    case mtConfirmation: return QStringLiteral("Conferma");
    case mtWarning:
    case mtCustom: break;
    }
    return QStringLiteral("Avviso");
}

quint32 QzMessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton)
{
    quint32 flags = MB_TASKMODAL;
    switch (type) {
    case mtError: flags |= MB_ICONHAND; break;
    case mtInformation: flags |= MB_ICONASTERISK; break;
    case mtConfirmation: flags |= MB_ICONQUESTION; break;
    case mtWarning:
    case mtCustom: flags |= MB_ICONEXCLAMATION; break;
    }

    // A set that matches none of these exactly keeps the single OK button: {mbYes, mbNo, mbHelp}
    // is not reduced to Yes/No.
    quint32 layout = MB_OK;
    if (buttons == TMsgDlgButtons{mbYes, mbNo})
        layout = MB_YESNO;
    else if (buttons == mbYesNoCancel)
        layout = MB_YESNOCANCEL;
    else if (buttons == mbOKCancel)
        layout = MB_OKCANCEL;
    else if (buttons == TMsgDlgButtons{mbCancel, mbRetry})
        layout = MB_RETRYCANCEL;
    else if (buttons == mbAbortRetryIgnore)
        layout = MB_ABORTRETRYIGNORE;
    flags |= layout;

    switch (defaultButton) {
    case mbYes:
    case mbOK:
    case mbAbort: break;
    case mbNo: flags |= MB_DEFBUTTON2; break;
    // Cancel is third only in Yes/No/Cancel. There the flags get 0x3 and 0x200, and ShowWithFlags
    // takes index 2, mrCancel.
    case mbCancel: flags |= layout == MB_YESNOCANCEL ? MB_DEFBUTTON3 : MB_DEFBUTTON2; break;
    case mbRetry: flags |= layout == MB_RETRYCANCEL ? MB_DEFBUTTON1 : MB_DEFBUTTON2; break;
    case mbIgnore:
    case mbAll:
    case mbNoToAll:
    case mbYesToAll:
    case mbHelp: flags |= MB_DEFBUTTON3; break;
    }
    return flags;
}

int QzMessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 int helpContext)
{
    try {
        return ShowWithFlags(QzMessageDlgCaption(type), message, QzMessageDlgFlags(type, buttons, defaultButton),
                             nullptr, 0);
    } catch (...) {
        // Callers read 0 as a refusal.
        return 0;
    }
}

int QzMessageBox(const QString& caption, const QString& message, quint32 flags, int helpContext)
{
    const QString appTitle = ApplicationTitle();
    const QString title = caption.isEmpty() ? appTitle : caption + QLatin1String(" - ") + appTitle;

    TQzMessageBox& box = TQzMessageBox::Instance();
    const int previous = box.HelpContext();
    box.SetHelpContext(helpContext);
    // The destructor puts the earlier topic back on return and on an exception, so a box opened
    // while another is showing gives the outer one its topic again.
    struct Restore {
        TQzMessageBox& box;
        int context;
        ~Restore() { box.SetHelpContext(context); }
    } restore{box, previous};

    QObject* owner = nullptr;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        owner = QApplication::activeWindow();
    return ShowWithFlags(title, message, flags, owner, helpContext > 0 ? helpContext : 0);
}

int QzMessageBox(const QString& message, quint32 flags, int helpContext)
{
    return QzMessageBox(QString(), message, flags, helpContext);
}

void QzShowException(const std::exception& error)
{
    // An Exception carries its text as a QString; the what() of other exceptions is read as UTF-8.
    const auto* known = dynamic_cast<const Exception*>(&error);
    const QString text = known ? known->Message() : QString::fromUtf8(error.what());
    ShowWithFlags(ApplicationTitle(), text, MB_OK | MB_ICONHAND, nullptr, 0);
}
