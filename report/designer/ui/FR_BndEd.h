#pragma once
// The band data-source editor: no source, a virtual source of a number of records, or one of the dictionary's
// band data sources by its alias.
#include "report/designer/ui/FR_DsgDialog.h"
#include "report/engine/core/FR_ClassDesigner.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QComboBox;

// What the two band editors share: the list of choices and the number of records, shown from a data-source text
// and read back as one.
struct TfrBandSourceChoices {
    // "[Nessuno]", "Dataset virtuale", then the dictionary's band data sources.
    static QStringList Items();
    // The item index and record count a text shows ("0" and names of no source show "[Nessuno]").
    static int IndexOf(const QStringList& items, const QString& text, QString& count);
    // The text an item stands for: the count for "Dataset virtuale", else the item resolved to a source name.
    static QString TextOf(const QStringList& items, int index, const QString& count);
};

class TfrBandEditorForm : public TfrDsgDialog, public TfrObjEditorForm {
    Q_OBJECT
public:
    explicit TfrBandEditorForm(QWidget* parent = nullptr);

    QListWidget* LB1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;

    int ShowEditor(TfrView* view) override;

private:
    void SelectionChanged();
};
