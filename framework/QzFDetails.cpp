/*
 * Shows one archived text in a read-only editor; the text is fetched before the window is built.
 */
#include "framework/QzFDetails.h"

#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "platform/Screen.h"
#include "platform/StringList.h"
#include "platform/ui/DialogFlags.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

QString TfmQzDetails::LoadArchivedText(const QString& code)
{
    TStringList text;
    LoadArchivedXML(QzSQLConnection(), code, QString(), text);
    return text.Text();
}

TfmQzDetails::TfmQzDetails(QWidget* parent) : QDialog(parent, CloseOnlyDialogFlags())
{
    // If this throws, the destructor does not run, so the registration with Screen must not have
    // happened yet. That is why loading comes first and AddForm last.
    const QString text = LoadArchivedText(QStringLiteral("QZ_GZIP"));
    setObjectName(QStringLiteral("fmQzDetails"));
    setWindowTitle(QStringLiteral("Dettagli"));
    // Closing deletes the object, so it must be created with new and not touched after its run.
    setAttribute(Qt::WA_DeleteOnClose);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("reDetails"));
    m_text->setReadOnly(true);
    // Set as plain text, so any markup in it appears literally.
    m_text->setPlainText(text);
    auto* close = new QPushButton(QStringLiteral("Chiudi"), this);
    close->setObjectName(QStringLiteral("buClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(480, 360);
    Screen::AddForm(this);
}

TfmQzDetails::~TfmQzDetails()
{
    Screen::RemoveForm(this);
}
