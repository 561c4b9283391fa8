#pragma once
// "Salva": which of an entry window's changed kinds to save when it closes. One box per kind of entry, ticked and
// enabled by the window for the kinds it holds changed; "Salva", "Non salvare" or "Annulla". The subject, class
// and single-pupil windows and the debts window share it.
#include "framework/QzFOkCancDlg.h"

class QCheckBox;

class TfmqovCarSave : public TfmQzOkCancDlg {
    Q_OBJECT
public:
    explicit TfmqovCarSave(QObject* owner = nullptr);
    ~TfmqovCarSave() override;

    enum : int { ChoiceSave = 0, ChoiceDiscard = 1, ChoiceCancel = 2 };

    QPushButton* buEsc;  // "Non salvare"
    QCheckBox* cbVot;
    QCheckBox* cbVtp;
    QCheckBox* cbTas;
    QCheckBox* cbAss;
    QCheckBox* cbAiu;
    QCheckBox* cbNot;
    QCheckBox* cbDeb;
    QCheckBox* cbFin;
    QCheckBox* cbCre;
    QCheckBox* cbGdz;

    int Choice = ChoiceSave;

    void buOkClick();
    void buEscClick();
    void buCancelClick();
    // The close box and Escape mean "Annulla", never "Salva".
    void reject() override;

    // Ticks and enables a box exactly when its kind is modified.
    static void Offer(QCheckBox* box, bool modified);
    // Shows the dialog modally and returns the choice; a run that ends otherwise than through "Salva" or
    // "Non salvare" counts as "Annulla".
    int Ask();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceButtons();
};
