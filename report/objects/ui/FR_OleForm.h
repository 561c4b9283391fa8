#pragma once
// The OLE object's editor. Linux has no OLE: the insert-object dialog and the object's verbs are not there, so
// "Inserisci..." and "Modifica..." stay disabled and the editor shows what the view holds; closing it leaves the
// object as it was.
#include <QByteArray>
#include <QDialog>

class QLabel;
class QPushButton;
class TfrOLEView;

class TfrOleForm : public QDialog {
public:
    explicit TfrOleForm(QWidget* parent = nullptr);

    QLabel* Info = nullptr;
    QPushButton* Button1 = nullptr;  // insert
    QPushButton* Button2 = nullptr;  // edit
    QPushButton* Button4 = nullptr;  // close

    // The form's copy of the object.
    QByteArray Data;
    bool Present = false;

    void Fill(const TfrOLEView& view);
};

// Shows the editor; on OK the form's copy goes back into the view after the designer's before-change.
bool frEditOle(TfrOLEView& view);
