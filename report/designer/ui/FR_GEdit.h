#pragma once
// The picture editor: a preview of the picture, loaded from a file, cleared or pasted from the clipboard.
#include "report/designer/ui/FR_DsgDialog.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassPicture.h"

class TfrGEditorForm : public TfrDsgDialog, public TfrObjEditorForm {
    Q_OBJECT
public:
    explicit TfrGEditorForm(QWidget* parent = nullptr);

    QPushButton* Button3 = nullptr;  // load
    QPushButton* Button4 = nullptr;  // clear
    QWidget* PB1 = nullptr;
    TfrPicture Image1;

    int ShowEditor(TfrView* view) override;
    void LoadPicture();
    void PastePicture();
    // The picture's filter for the open dialog.
    static QString Filter();
    // The preview as painted.
    QImage PreviewImage() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
