/*
 * Gives the base dialog an OK caption and a second button that ends the run with mrCancel.
 */
#include "framework/QzFOkCancDlg.h"

#include <QPushButton>

TfmQzOkCancDlg::TfmQzOkCancDlg(QObject* owner) : TfmQzDialog(owner)
{
    buOk->setText(QStringLiteral("OK"));
    MoveRowButton(buOk, 280);
    buCancel = AddRowButton("buCancel", QStringLiteral("Annulla"), 360);
    SetModalResult(buCancel, mrCancel);
    SetCancelButton(buCancel);
}

TfmQzOkCancDlg::~TfmQzOkCancDlg() = default;
