/*
 * Refuses text that Windows-1252 cannot hold and tells the user which characters were refused.
 * Guard gives line edits a validator and connects memos to KeepWin1252; both report through
 * TellLater, which gathers characters in one shared string and calls Tell from a zero timer. Tell
 * looks up the parents for a Line and otherwise opens a message box, worded for the store marked
 * nearest. The shared string has no lock, so calls belong on the GUI thread.
 */
#include "platform/ui/CharRefusal.h"

#include "platform/MessageBox.h"
#include "platform/Win1252.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVariant>

#include <algorithm>

#include <utility>

namespace CharRefusal {

namespace {
// Characters waiting to be told; while it is not empty, a timer is already set.
QString& Pending()
{
    static QString pending;
    return pending;
}
}  // namespace

const char* const kStore = "charRefusalStore";

QString Text(const QString& refused, Store store)
{
    QStringList shown;
    for (qsizetype i = 0; i < refused.size(); ++i) {
        // A surrogate pair is one character to the user, so its two units stay in one pair of
        // quotes.
        const qsizetype length = refused[i].isHighSurrogate() && i + 1 < refused.size() ? 2 : 1;
        shown.append(QStringLiteral("\u00AB") + refused.mid(i, length) + QStringLiteral("\u00BB"));
        i += length - 1;
    }
    const QString what = shown.size() == 1 ? QStringLiteral("questo carattere") : QStringLiteral("questi caratteri");
    const QString where = store == Store::SchoolDatabase ? QStringLiteral("il database della scuola non può contenere %1")
                                                         : QStringLiteral("i file della scuola non possono contenere %1");
    return QStringLiteral("Impossibile inserire %1: %2.\r\rIl testo resta com'era.")
        .arg(shown.join(QStringLiteral(", ")), where.arg(what));
}

void SetStore(QObject* window, Store store)
{
    window->setProperty(kStore, static_cast<int>(store));
}

Store StoreOf(const QObject* object)
{
    // An object without the property gives an invalid QVariant, so the search goes on to its
    // parent.
    for (const QObject* o = object; o; o = o->parent())
        if (const QVariant store = o->property(kStore); store.isValid())
            return static_cast<Store>(store.toInt());
    return Store::SchoolFiles;
}

void Tell(const QString& refused, QObject* parent)
{
    if (refused.isEmpty())
        return;
    const Store store = StoreOf(parent);
    for (QObject* o = parent; o; o = o->parent())
        if (auto* line = dynamic_cast<Line*>(o)) {
            line->ShowCharRefusal(Text(refused, store));
            return;
        }
    MessageBoxes::Request request;
    request.caption = QGuiApplication::applicationDisplayName();
    request.text = Text(refused, store);
    request.icon = MessageBoxes::Icon::Warning;
    request.buttons = {MessageBoxes::mrOk};
    request.parent = parent;
    MessageBoxes::Show(request);
}

void TellLater(const QString& refused, QObject* parent)
{
    if (refused.isEmpty())
        return;
    QString& pending = Pending();
    // Read before the loop adds characters, since afterwards the string would no longer show
    // whether a timer is pending.
    const bool scheduled = !pending.isEmpty();
    for (qsizetype i = 0; i < refused.size(); ++i) {
        const qsizetype length = refused[i].isHighSurrogate() && i + 1 < refused.size() ? 2 : 1;
        const QString ch = refused.mid(i, length);
        if (!pending.contains(ch))
            pending += ch;
        i += length - 1;
    }
    if (scheduled)
        return;
    QPointer<QObject> owner(parent);
    // hadParent tells a parent destroyed meanwhile, where nothing is shown, from a call made
    // without one.
    QTimer::singleShot(0, [owner, hadParent = parent != nullptr] {
        // Emptied before Tell, so that a refusal made while the message box is open sets a timer
        // of its own.
        const QString shown = std::exchange(Pending(), QString());
        if (hadParent && !owner)
            return;
        Tell(shown, owner);
    });
}

void KeepWin1252(QPlainTextEdit* edit)
{
    const char* const kShown = "win1252Shown";
    const QString text = edit->toPlainText();
    if (Win1252::CanEncode(text)) {
        edit->setProperty(kShown, text);
        return;
    }
    const QString shown = edit->property(kShown).toString();
    // Takes the change in length off the cursor: with 4 characters shown and one typed after the
    // second, the cursor is at 3 and returns to 3 - (5 - 4) = 2.
    const int at = std::clamp(edit->textCursor().position() - int(text.size() - shown.size()), 0, int(shown.size()));
    {
        // Without the block, setPlainText would emit textChanged and enter this function again.
        const QSignalBlocker block(edit);
        edit->setPlainText(shown);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        edit->setTextCursor(cursor);
    }
    TellLater(Win1252::Unencodable(text), edit);
}

void Guard(QWidget* root)
{
    static const char* const kGuarded = "win1252Guarded";
    for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
        if (edit->property(kGuarded).toBool() || edit->validator())
            continue;
        edit->setProperty(kGuarded, true);
        edit->setValidator(new TWin1252Validator(edit));
    }
    for (QPlainTextEdit* edit : root->findChildren<QPlainTextEdit*>()) {
        // A read-only memo is passed over unmarked, so a later Guard can still take it once it is
        // editable.
        if (edit->property(kGuarded).toBool() || edit->isReadOnly())
            continue;
        edit->setProperty(kGuarded, true);
        // What the memo shows now is what a refusal puts back.
        edit->setProperty("win1252Shown", edit->toPlainText());
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { KeepWin1252(edit); });
    }
}

}  // namespace CharRefusal

QValidator::State TWin1252Validator::validate(QString& input, int&) const
{
    if (Win1252::CanEncode(input))
        return Acceptable;
    // The warning belongs to the edit that owns the validator.
    CharRefusal::TellLater(Win1252::Unencodable(input), const_cast<QObject*>(parent()));
    // Invalid makes the line edit drop the whole change.
    return Invalid;
}
