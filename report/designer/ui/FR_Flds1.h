#pragma once
// The DB fields window: a tool window floating over the designer with its own caption strip, the data sets over a
// splitter and the chosen one's fields, from which a field is dragged onto the design surface. A double-click on
// the caption collapses it to the caption or expands it again.
#include <QWidget>

#include <functional>

class QListWidget;
class QMimeData;

// The mime type of a field dragged from the window: the field reference as UTF-8.
inline constexpr char frFieldMimeType[] = "application/x-tervalis-field";

class TfrInsFieldsForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrInsFieldsForm(QWidget* designer);
    ~TfrInsFieldsForm() override;

    QWidget* Caption = nullptr;
    QListWidget* DatasetsLB = nullptr;
    QWidget* Splitter = nullptr;
    QListWidget* FieldsLB = nullptr;
    int ExpandedHeight = 300;
    // Whether the window took the bounds the user left it at (else the designer places it).
    bool Placed = false;
    // The field being dragged (or last chosen), as a reference.
    QString SelectedField;
    std::function<void(TfrInsFieldsForm* sender)> OnHeightChanged;

    static constexpr int CaptionHeight = 14;
    int ClientHeight() const { return height() - CaptionHeight; }
    void RefreshLists();
    void ShowExpanded();
    // A double-click on the caption.
    void ToggleCollapse();
    // What a drag of the current field carries (also computes SelectedField).
    QMimeData* FieldMimeData();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    void StoreSettings();
    void ComputeSelectedField();
    int m_splitterY = 0;
    int m_dragY = -1;
    bool m_stored = false;
    QPoint m_grab;
    bool m_moving = false;
};
