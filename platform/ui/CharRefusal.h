#pragma once
// Text typed or pasted into the school's files must fit Windows-1252. A character that does not fit is refused
// where it is entered, and the user is told which ones, so that nothing disappears unseen.
#include <QString>
#include <QValidator>

class QObject;
class QPlainTextEdit;
class QWidget;

namespace CharRefusal {

// Where the text entered goes: the school's files (the teacher's working folder) or the school's database (the
// office's mode). Either holds only Windows-1252; the message names the one the text was meant for.
enum class Store { SchoolFiles, SchoolDatabase };

// The message naming the refused characters.
QString Text(const QString& refused, Store store = Store::SchoolFiles);

// Marks `window` and what it holds as entering text for `store`; unmarked windows enter it for the files.
void SetStore(QObject* window, Store store);

// The store of the nearest marked object among `object` and its parents.
Store StoreOf(const QObject* object);

// A window part that tells refusals in a line of its own: a message box would take the keys typed next.
class Line {
public:
    virtual ~Line() = default;
    virtual void ShowCharRefusal(const QString& text) = 0;
};

// Shows the message in the nearest Line among `parent` and its parents, else in a warning box with the program's
// caption. Nothing when `refused` is empty.
void Tell(const QString& refused, QObject* parent = nullptr);

// Tells later, once the event loop runs again: for refusals found while an edit is still handling the key or
// the paste. Refusals made before the message is shown join it.
void TellLater(const QString& refused, QObject* parent = nullptr);

// Called on each change of a memo: a typed or pasted character the code page cannot hold is refused, the memo
// shows again what it showed, and the user is told which characters.
void KeepWin1252(QPlainTextEdit* edit);

// Guards every text entry of a window: line edits (those of editable combo boxes too) without a validator of their
// own get the validator below, memos refuse as KeepWin1252 does. Entries guarded once are left alone.
void Guard(QWidget* root);

}  // namespace CharRefusal

// The validator of an edit whose text goes into those files: a character the code page cannot hold is refused,
// and the user told later (a paste is refused whole, the text stays as shown).
class TWin1252Validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
