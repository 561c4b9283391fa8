#pragma once
// The details window: the archived text "QZ_GZIP" of the framework's database, shown read-only.
#include <QDialog>

class QTextEdit;

class TfmQzDetails : public QDialog {
    Q_OBJECT
public:
    // Loads the text first; without a database connection that fails with the data-access error and no window
    // is made. The window frees itself when closed.
    explicit TfmQzDetails(QWidget* parent = nullptr);
    ~TfmQzDetails() override;

    // The archived text: the data-access error while the framework has no database connection.
    static QString LoadArchivedText(const QString& code);

private:
    QTextEdit* m_text;
};
