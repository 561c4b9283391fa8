/*
 * Hosts the filter frame, stretched over the client area of an OK/Annulla dialog; how the buttons
 * end the run is left to the base class.
 */
#include "framework/QzFRptFiltro.h"

#include "framework/QzRRptFiltro.h"

#include <QPushButton>
#include <QVBoxLayout>

TfmQzRptFiltro::TfmQzRptFiltro(QObject* owner) : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmQzRptFiltro"));
    setWindowTitle(QStringLiteral("Filtro"));
    BorderStyle = TFormBorderStyle::bsDialog;
    frQzRptFiltro = new TfrQzRptFiltro(ClientArea());
    ClientLayout()->addWidget(frQzRptFiltro, 1);
    SetDesignWidth(571);
    resize(571, 394);
}

TfmQzRptFiltro::~TfmQzRptFiltro() = default;
