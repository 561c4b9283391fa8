#pragma once
// The designer's code editor: paints the text model in fixed cells with keyword, comment and string colours, a
// gutter with the bookmarks and a footer with the position or a message; owns its scroll bar, caret and context
// menu; keeps arrows and Tab inside dialogs; takes text dropped from a tree view.
#include "report/designer/core/FR_SynMemoCore.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QWidget>

#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;

// The font and colour of a syntax class.
struct TfrSyntaxAttr {
    QFont Font;
    QColor Color;
};

class TfrSyntaxMemo : public QWidget {
    Q_OBJECT
public:
    explicit TfrSyntaxMemo(QWidget* parent = nullptr);
    ~TfrSyntaxMemo() override;

    // The text without trailing blanks; setting it starts the editor over (cursor, scrolling, undo).
    QStringList Lines() const { return m_text.Lines(); }
    void SetLines(const QStringList& lines);
    void SetMessage(const QString& text);
    void SetPos(int column, int line);
    bool Modified() const { return m_text.Modified; }
    void SetModified(bool value) { m_text.Modified = value; }
    bool ReadOnly() const { return m_text.ReadOnly; }
    void SetReadOnly(bool value) { m_text.ReadOnly = value; }
    TSyntaxType SyntaxType() const { return m_text.SyntaxType(); }
    void SetSyntaxType(TSyntaxType type);

    const TfrSyntaxAttr& TextAttr() const { return m_attrs[0]; }
    const TfrSyntaxAttr& CommentAttr() const { return m_attrs[1]; }
    const TfrSyntaxAttr& KeywordAttr() const { return m_attrs[2]; }
    const TfrSyntaxAttr& StringAttr() const { return m_attrs[3]; }
    void SetTextAttr(const TfrSyntaxAttr& attr);
    void SetCommentAttr(const TfrSyntaxAttr& attr);
    void SetKeywordAttr(const TfrSyntaxAttr& attr);
    void SetStringAttr(const TfrSyntaxAttr& attr);
    QColor BlockColor;
    QColor BlockFontColor;
    bool ShowFooter() const { return m_showFooter; }
    void SetShowFooter(bool value);
    bool ShowGutter() const { return m_showGutter; }
    void SetShowGutter(bool value);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    // Before the editor's own handling; setting the key to 0 consumes it.
    std::function<void(int& key, int modifiers)> OnKeyDown;

    // The model (tests and the script editor read the cursor, selection and bookmarks from it).
    TfrSyntaxText& Text() { return m_text; }
    const TfrSyntaxText& Text() const { return m_text; }
    int CellWidth() const { return m_cellW; }
    int CellHeight() const { return m_cellH; }
    int GutterWidth() const { return m_showGutter ? 20 : 0; }
    int FooterHeight() const { return m_showFooter ? 20 : 0; }
    bool FixedPitch() const { return m_fixedPitch; }
    QScrollBar* ScrollBar() const { return m_scroll; }
    QMenu* ContextMenu() const { return m_menu; }
    // The text of the footer as painted (the message or the position).
    QString FooterText() const;
    // The cell under a point of the widget (column and line of the text).
    QPoint CellAt(const QPoint& pos) const;
    // Drags are taken from tree views only; a drop puts the cursor on the cell and inserts the current node's text.
    static bool AcceptsDragFrom(const QObject* source);
    void DropFrom(const QObject* source, const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Measure();
    void UpdateWindow();
    void ModelChanged();
    void PaintLine(QPainter& p, int lineIndex, int y);
    void PaintGutter(QPainter& p);
    void PaintFooter(QPainter& p);
    bool RunSearchDialog(QString& text);

    TfrSyntaxText m_text;
    TfrSyntaxAttr m_attrs[4];
    QScrollBar* m_scroll = nullptr;
    QMenu* m_menu = nullptr;
    int m_cellW = 8;
    int m_cellH = 16;
    bool m_fixedPitch = true;
    bool m_showFooter = true;
    bool m_showGutter = true;
    bool m_mouseDown = false;
    bool m_updatingScroll = false;
};

// The editor's search window.
class TSynMemoSearch : public QDialog {
    Q_OBJECT
public:
    explicit TSynMemoSearch(QWidget* parent = nullptr);
    QLineEdit* Edit1;
    QPushButton* Search;
    QPushButton* Button1;
};
