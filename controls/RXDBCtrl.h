#pragma once
// The control library's data-aware grid: the platform grid with title buttons carrying sort markers, selection of
// records by keyboard and mouse, small pictures for binary and object fields, frozen data columns, colour events
// per cell and its column layout kept through a form placement storage.
#include "controls/DBGrids.h"
#include "controls/Placemnt.h"

#include <QImage>

#include <memory>

class TImageList;

enum TSortMarker { sortMarkerNone = 0, sortMarkerDown = 1, sortMarkerUp = 2 };

// The grid's pictures, by their resource names.
enum class TRxGridPicture { MsDot, MsArrow, Blob, Memo, Pict, Ole, Data, SmDown, SmUp };
QString RxGridPictureName(TRxGridPicture picture);
// Made the first time it is needed and kept until the program ends. Indicator marks are monochrome (black on a
// white ground), field pictures stand on olive (0x008080), sort markers on fuchsia (0xFF00FF).
const QImage& RxGridPictureImage(TRxGridPicture picture);

class TRxDBGrid : public TCustomDBGrid {
    Q_OBJECT
public:
    explicit TRxDBGrid(QWidget* parent = nullptr);
    ~TRxDBGrid() override;

    // Options with dgMultiSelect standing for MultiSelect.
    static constexpr TDBGridOptions DefaultOptions{dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines
                                                   | dgRowLines | dgConfirmDelete | dgCancelOnExit};

    int FixedCols() const;
    void SetFixedCols(int value);
    bool ClearSelection = true;
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool value);
    TFormPlacement* IniStorage() const { return m_iniLink.Storage(); }
    void SetIniStorage(TFormPlacement* storage) { m_iniLink.SetStorage(storage); }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    bool ShowGlyphs() const { return m_showGlyphs; }
    void SetShowGlyphs(bool value);
    bool TitleButtons() const { return m_titleButtons; }
    void SetTitleButtons(bool value);
    int RowsHeight() const { return DefaultRowHeight(); }
    void SetRowsHeight(int value);

    // Where a Shift extension of the selection started.
    TBookmark SelectionAnchor() const { return m_anchor; }
    bool Selecting() const { return m_selecting; }
    // The title column being pressed (-1: none) and whether it looks pressed.
    int PressedColumn() const { return m_pressedCol; }
    bool PressedLook() const { return m_pressedLook; }
    bool Tracking() const { return m_tracking; }

    // ---- operations
    void DropSelection();
    void SelectPrior();
    void SelectNext();
    void TabSelection(bool forward);
    bool ConfirmDeletion();
    int FirstDataColumn() const;
    int TitleRowCount() const;
    // The picture a field shows instead of its text, or none.
    std::optional<TRxGridPicture> FieldGlyphIndex(const TField* field) const;
    // The column whose title holds the point (grid coordinates), or -1.
    int ColumnAtTitle(int x, int y) const;

    // ---- layout storage
    void StoreLayout(const TStoreRef& store, const QString& section);
    void LoadLayout(const TStoreRef& store, const QString& section);
    void IniSave();
    void IniLoad();
    TIniLink& IniLink() { return m_iniLink; }

    // ---- events
    std::function<void(TRxDBGrid* sender, int aCol, TField* field, bool& enabled)> OnCheckButton;
    std::function<void(TRxDBGrid* sender, TField* field, TCellFont& font, TColor& background)> OnGetCellProps;
    std::function<void(TRxDBGrid* sender, TField* field, TCellFont& font, TColor& background, bool highlight)>
        OnGetCellParams;
    std::function<void(TRxDBGrid* sender, TField* field, TCellFont& font, TColor& background, TSortMarker& marker,
                       bool isDown)> OnGetBtnParams;
    std::function<void(QObject* sender)> OnEditChange;
    std::function<void(TRxDBGrid* sender, TField* field, bool& allowEdit)> OnShowEditor;
    std::function<void(TRxDBGrid* sender, int aCol, TField* field)> OnTitleBtnClick;
    std::function<void(QObject* sender)> OnTopLeftChanged;
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, const QPoint& pos, bool& handled)>
        OnMouseWheelDown;
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, const QPoint& pos, bool& handled)>
        OnMouseWheelUp;

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void LinkActive(bool active) override;
    void LayoutChanged() override;

protected:
    TDBGridOptions GetOptions() const override;
    void SetOptionsValue(TDBGridOptions options) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, TGridDrawState state) override;
    void DrawTitleCell(QPainter& painter, const QRect& rect, int col) override;
    void DrawIndicatorCell(QPainter& painter, const QRect& rect, int dataRow) override;
    bool HighlightCell(int dataCol, int dataRow, TGridDrawState state) const override;
    bool CanEditShow() const override;
    void EditChanged() override;
    void TopLeftChanged() override;
    void ColWidthsChanged() override;
    void WheelMove(QWheelEvent* event) override;
    void PaintOverCells(QPainter& painter) override;

    void GetCellParams(TField* field, TCellFont& font, TColor& background, bool highlight);
    void ExtendSelection(int distance, Qt::KeyboardModifiers shift);
    bool AcquireFocus();
    void TrackButton(int x, int y);
    void StopTracking();
    void StoreColumnLayout(const TStoreRef& store, const QString& section);
    void LoadColumnLayout(const TStoreRef& store, const QString& section);

private:
    int IndicatorOffsetForFixed() const { return IndicatorOffset(); }
    void KeepCurrentOutOfFrozen();
    QString LayoutSection() const;
    void PlatformKeyDown(int& key, Qt::KeyboardModifiers shift);
    void PlatformMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    bool m_defaultDrawing = true;
    bool m_multiSelect = false;
    bool m_showGlyphs = true;
    bool m_titleButtons = false;
    int m_storedFixedCols = 0;
    int m_pressedCol = -1;
    bool m_tracking = false;
    bool m_pressedLook = false;
    bool m_swapButtons = false;
    bool m_selecting = false;
    TBookmark m_anchor;
    std::unique_ptr<TImageList> m_msIndicators;
    TIniLink m_iniLink;
};
