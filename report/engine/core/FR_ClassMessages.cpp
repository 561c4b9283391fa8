/*
 * Passes each request to the user through the matching callback of one global hook, and falls back
 * to a fixed answer when that callback is empty. The input and file questions hand over a copy, so
 * the caller's text changes after a confirmed answer and stays as it was after a cancel.
 */
#include "report/engine/core/FR_ClassMessages.h"

#include "report/engine/core/FR_ClassReport.h"

TfrUserHook frUserHook;

int frShowMessage(TfrReport* report, const QString& text, const QString& caption, MessageBoxes::Icon icon,
                  const QList<int>& buttons)
{
    // Kept before the hook is looked at, so the text is recorded whether or not a window can be
    // shown.
    if (report && icon == MessageBoxes::Icon::Error)
        report->LastErrorText = text;
    if (!frUserHook.Message)
        return MessageBoxes::mrCancel;
    MessageBoxes::Request request;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    return frUserHook.Message(request);
}

bool frAskPassword(QString& text)
{
    // Cleared before the hook is tested, so the caller's old text neither presets the prompt nor
    // survives a missing hook.
    text.clear();
    if (!frUserHook.Password)
        return false;
    return frUserHook.Password(text);
}

int frAskUser(const MessageBoxes::Request& request)
{
    if (!frUserHook.Message)
        return MessageBoxes::DefaultAnswer(request);
    return frUserHook.Message(request);
}

bool frAskInput(const QString& caption, const QString& prompt, QString& text)
{
    if (!frUserHook.Input)
        return false;
    QString entered = text;
    if (!frUserHook.Input(caption, prompt, entered))
        return false;
    text = entered;
    return true;
}

bool frAskSaveFile(const QString& caption, const QString& filter, QString& fileName)
{
    if (!frUserHook.SaveFile)
        return false;
    QString chosen = fileName;
    // A confirmed but empty name counts as cancelled.
    if (!frUserHook.SaveFile(caption, filter, chosen) || chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}
