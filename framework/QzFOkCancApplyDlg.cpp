#include "framework/QzFOkCancApplyDlg.h"

#include <QPushButton>

TfmQzOkCancApplyDlg::TfmQzOkCancApplyDlg(QObject* owner) : TfmQzOkCancDlg(owner)
{
    SetDesignWidth(432);
    MoveRowButton(buOk, 192);
    MoveRowButton(buCancel, 272);
    buApply = AddRowButton("buApply", QStringLiteral("Applica"), 352);
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    connect(buOk, &QPushButton::clicked, this, [this] {
        // The run ends with OK only once the work is done: a failure is shown and the dialog stays.
        if (QzRunGuarded([this] { buOkClick(); }))
            done(mrOk);
    });
    connect(buApply, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buApplyClick(); }); });
}

TfmQzOkCancApplyDlg::~TfmQzOkCancApplyDlg() = default;

void TfmQzOkCancApplyDlg::buOkClick()
{
    Apply();
}

void TfmQzOkCancApplyDlg::buApplyClick()
{
    Apply();
    buApply->setEnabled(false);
}

void TfmQzOkCancApplyDlg::EnableApply()
{
    buApply->setEnabled(true);
}
