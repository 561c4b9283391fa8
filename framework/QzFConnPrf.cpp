/*
 * Offers a list of profile names in an OK/Cancel dialog and reports the chosen row.
 */
#include "framework/QzFConnPrf.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmQzConnPrf::TfmQzConnPrf(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmQzConnPrf"));
    setWindowTitle(QStringLiteral("Scelta Profilo"));
    // No second button is made: buOK points to the inherited one, which is only renamed.
    buOK = buOk;
    buOK->setObjectName(QStringLiteral("buOK"));
    lbProfile = new QListWidget(ClientArea());
    lbProfile->setObjectName(QStringLiteral("lbProfile"));
    ClientLayout()->addWidget(lbProfile);
    resize(440, 240);
}

TfmQzConnPrf::~TfmQzConnPrf() = default;

void TfmQzConnPrf::SetProfiles(const QStringList& names)
{
    lbProfile->clear();
    lbProfile->addItems(names);
}

int TfmQzConnPrf::ProfileIndex() const
{
    return lbProfile->currentRow();
}

void TfmQzConnPrf::FormShow()
{
    TfmQzOkCancDlg::FormShow();
    // Confirming at once therefore yields 0, while an empty list keeps -1.
    if (lbProfile->count() > 0)
        lbProfile->setCurrentRow(0);
}
