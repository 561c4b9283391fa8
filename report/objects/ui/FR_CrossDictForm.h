#pragma once
// The cross-tab view's caption dictionary dialog: one "name=caption" line each, OK and Cancel.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TDictionaryForm : public QDialog {
    Q_OBJECT
public:
    explicit TDictionaryForm(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;
};
