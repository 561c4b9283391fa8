#pragma once
// The details window: the archived text "QZ_GZIP" of the framework's database, shown read-only.
#include <QDialog>

class QTextEdit;

class TfmQzDetails : public QDialog {
    Q_OBJECT
public:
    // Loads the text first over the framework's connection; without one that fails with the data-access error
    // and no window is made. The window frees itself when closed.
    explicit TfmQzDetails(QWidget* parent = nullptr);
    ~TfmQzDetails() override;

    // The newest archived version of the document `code`, empty when the archive has none.
    static QString LoadArchivedText(const QString& code);

private:
    QTextEdit* m_text;
};
