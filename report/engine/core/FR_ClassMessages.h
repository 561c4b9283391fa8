#pragma once
// The one way the engine core talks to the user: a message or question, a text asked for (report scripts' INPUT),
// the password prompt of protected templates and the file a PDF job goes to. The window library fills the hook
// when it starts; tests install a recording one. Without a hook a
// message is kept as the report's last error text and answered as cancelled, so a headless caller still learns
// what went wrong.
#include "platform/MessageBox.h"

#include <QList>
#include <QString>

#include <functional>

class TfrReport;

struct TfrUserHook {
    // Caption, text, icon and buttons of the request; returns the button chosen.
    std::function<int(const MessageBoxes::Request& request)> Message;
    // Asks for the password of a protected template; true when confirmed, with the text entered.
    std::function<bool(QString& text)> Password;
    // Asks for a text: the window's caption, the prompt, and the edit's preset text; true when confirmed, with the
    // text entered.
    std::function<bool(const QString& caption, const QString& prompt, QString& text)> Input;
    // Asks where to save a file: the window's caption, the name proposed and the filter ("PDF (*.pdf)"); true
    // when confirmed, with the full name chosen.
    std::function<bool(const QString& caption, const QString& filter, QString& fileName)> SaveFile;
};

extern TfrUserHook frUserHook;

// Shows a message for `report` (may be none). The text is always kept as the report's last error text when the
// icon is an error; the answer is mrCancel without a hook.
int frShowMessage(TfrReport* report, const QString& text, const QString& caption, MessageBoxes::Icon icon,
                  const QList<int>& buttons = {MessageBoxes::mrOk});
// The password prompt; false (cancelled) without a hook.
bool frAskPassword(QString& text);
// A question of a report script: the button chosen, or the request's default answer without a hook. Unlike
// frShowMessage it keeps no error text.
int frAskUser(const MessageBoxes::Request& request);
// A text asked for by a report script; false (cancelled, `text` unchanged) without a hook.
bool frAskInput(const QString& caption, const QString& prompt, QString& text);
// A file to save into; false (cancelled, `fileName` unchanged) without a hook.
bool frAskSaveFile(const QString& caption, const QString& filter, QString& fileName);
