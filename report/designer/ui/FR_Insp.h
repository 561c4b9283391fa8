#pragma once
// The designer's floating property grid: one row per property, names left of the split and values right, the
// selected value edited in place, with a drop-down list, a double-click step or an editor button. A frameless
// tool window over the designer with its own caption strip (a double-click collapses and expands it, a drag moves
// it), as the engine's floating tool bars have.
#include "report/designer/core/FR_InspCore.h"
#include "report/engine/core/FR_Pars.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QScrollArea;
class TfrInspForm;
class TfrPopupListBox;
class TfrSpeedButton;

// The strip at the top of the window: the caption, dragged to move, double-clicked to collapse.
class TfrInspCaption : public QWidget {
    Q_OBJECT
public:
    explicit TfrInspCaption(TfrInspForm* form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TfrInspForm* m_form;
    bool m_dragging = false;
    QPoint m_grab;
};

// The grid: paints the rows through an off-screen bitmap; the splitter and row clicks.
class TfrInspPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TfrInspPaintBox(TfrInspForm* form, QWidget* parent);
    // The last painted picture (tests look at it).
    const QImage& Bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrInspForm* m_form;
    QImage m_bitmap;
};

// The object list at the top: the closed box shows the name and the inspected object's class.
class TfrInspObjectBox : public QComboBox {
    Q_OBJECT
public:
    explicit TfrInspObjectBox(TfrInspForm* form);
    // The text the closed box shows.
    QString ClosedText() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TfrInspForm* m_form;
};

class TfrInspForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrInspForm(QWidget* designer);
    ~TfrInspForm() override;

    // ---- filled by the designer -----------------------------------------------------------------------------
    void ClearProperties();
    void AddProperty(const QString& name, const QVariant& value, TfrInspEditorProc editorProc,
                     const QVariant& enumValueArray, const QStringList& enumNames, quint16 typeFlags);
    void RefreshProperties();
    QVariant GetPropertyValue(int row) const;
    void SelectRow(int row);
    void ShowExpanded();
    // Commits the text into the selected row and tells the designer.
    void SetRowText(const QString& text);

    TfrObject* InspectedObject = nullptr;
    QString InspectedName;
    bool PropertiesHidden() const { return m_hidden; }
    void SetPropertiesHidden(bool value);
    int SplitPos() const { return m_splitPos; }
    void SetSplitPos(int value);

    std::function<void(int rowIndex)> OnPropertyModified;
    std::function<void()> OnHeightChanged;
    std::function<void(QStringList& items)> OnFillObjectList;
    std::function<void(const QString& name)> OnObjectSelected;

    // ---- state ----------------------------------------------------------------------------------------------
    const TfrInspRows& Rows() const { return m_rows; }
    int RowIndex() const { return m_rowIndex; }
    int RowHeight() const { return m_rowHeight; }
    int PaintWidth() const { return m_paintWidth; }
    const QString& LastRowName() const { return m_lastRowName; }
    int ExpandedHeight() const { return m_expandedHeight; }
    TfrVariables& LocalizedNames() { return m_localizedNames; }
    // The name a row shows: the localized one when the option is on and one exists.
    QString DisplayName(int row) const;
    // Height of the area below the caption strip.
    int ClientHeight() const;
    bool Collapsed() const { return ClientHeight() < 20; }
    // A double-click on the caption strip.
    void ToggleCollapse();

    // ---- components -----------------------------------------------------------------------------------------
    TfrInspCaption* Caption;
    TfrInspObjectBox* CB1;
    QScrollArea* Box;
    QWidget* Panel;  // the grid panel inside the scroll box
    TfrInspPaintBox* PaintBox1;
    QLineEdit* Edit1;
    QWidget* EditPanel;
    TfrSpeedButton* EditBtn;
    QWidget* ComboPanel;
    TfrSpeedButton* ComboBtn;
    TfrPopupListBox* PopupList() const { return m_popup; }

    void ComboBtnClick();
    void EditBtnClick();
    void Edit1DblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TfrInspPaintBox;
    friend class TfrInspObjectBox;
    void Layout();
    void SizePanel();
    void PaintRows(QPainter& p, int width);
    void PaintRow(QPainter& p, int row, int width, bool selected);
    void GridMouseDown(const QPoint& pos);
    void GridMouseMove(const QPoint& pos);
    void GridMouseUp();
    bool Edit1Key(int key);
    void PopupClicked(const QString& item);
    void FillObjectList();
    void ObjectChosen(int index);
    void ResetRowFromValue(const QVariant& value);

    TfrInspRows m_rows;
    int m_rowIndex = -1;
    int m_rowHeight = 16;
    int m_splitPos = 75;
    int m_paintWidth = 0;
    QString m_lastRowName;
    bool m_hidden = false;
    int m_expandedHeight = 0;
    TfrVariables m_localizedNames;
    bool m_busy = false;
    bool m_notifying = false;
    bool m_splitting = false;
    qint64 m_gridDownTick = -1000000;
    TfrPopupListBox* m_popup;
};
