/*
 * Turns a message-box request into a QMessageBox, runs it and translates the clicked button back
 * into the request's own result code. Install hands Run to the message-box entry point, which then
 * reaches the screen through it. Run blocks until the box closes and always returns a code, even
 * when no button was clicked.
 */
#include "platform/ui/MessageBoxWindow.h"

#include "platform/ui/DialogFlags.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace MessageBoxWindow {

namespace {

// Two results share YesToAll, so a Qt button alone does not tell which one was asked for; Run
// therefore remembers the result beside each button.
QMessageBox::StandardButton StandardOf(int result)
{
    using namespace MessageBoxes;
    switch (result) {
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    case mrAll: return QMessageBox::YesToAll;
    case mrNoToAll: return QMessageBox::NoToAll;
    case mrYesToAll: return QMessageBox::YesToAll;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(MessageBoxes::Icon icon)
{
    switch (icon) {
    case MessageBoxes::Icon::Information: return QMessageBox::Information;
    case MessageBoxes::Icon::Warning: return QMessageBox::Warning;
    case MessageBoxes::Icon::Error: return QMessageBox::Critical;
    case MessageBoxes::Icon::Question: return QMessageBox::Question;
    case MessageBoxes::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

int Run(const MessageBoxes::Request& request)
{
    QString text = request.text;
    // The pair goes first: replacing a lone \r before it would turn one \r\n into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QMessageBox box(IconOf(request.icon), request.caption, text, QMessageBox::NoButton,
                    qobject_cast<QWidget*>(request.parent));
    box.setWindowFlags(CloseOnlyDialogFlags() | Qt::MSWindowsFixedSizeDialogHint);
    QList<QPair<QAbstractButton*, int>> map;
    const QList<int> buttons = request.buttons.isEmpty() ? QList<int>{MessageBoxes::mrOk} : request.buttons;
    for (int result : buttons) {
        QAbstractButton* b = box.addButton(StandardOf(result));
        // A result that StandardOf does not know gives no button and is left out.
        if (!b)
            continue;
        map.append({b, result});
        if (result == MessageBoxes::DefaultAnswer(request))
            box.setDefaultButton(qobject_cast<QPushButton*>(b));
    }
    box.exec();
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button)
            return result;
    // Closed with Esc or the title bar: Cancel when offered, else No, else the only button.
    if (buttons.contains(MessageBoxes::mrCancel))
        return MessageBoxes::mrCancel;
    if (buttons.contains(MessageBoxes::mrNo))
        return MessageBoxes::mrNo;
    // With Abort, Retry and Ignore the answer here is mrCancel, which no button offered; callers
    // must expect it.
    return buttons.size() == 1 ? buttons.first() : MessageBoxes::mrCancel;
}

void Install()
{
    MessageBoxes::SetResponder(&Run);
}

}  // namespace MessageBoxWindow
