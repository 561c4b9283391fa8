#pragma once
// The rich-text editor window: a tool bar of file, undo, font and paragraph commands, a ruler with the paragraph's
// first, left and right indent markers, and the text, edited in the engine's working document.
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontComboBox;
class QLabel;
class QTextDocument;
class QTextEdit;
class QToolButton;
class QPushButton;
class TfrRichView;

// The ruler's arithmetic: marker left edges (pixels) from indents (points) and back. First and right indents are
// measured from the ruler's ends, the left indent from the first indent. Markers are `MarkerWidth` wide.
namespace RichRuler {
inline constexpr int MarkerWidth = 8;
int FirstMarker(int firstIndent);
int LeftMarker(int firstIndent, int leftIndent);
int RightMarker(int rulerWidth, int rightIndent);
int FirstIndent(int firstMarkerLeft);
int LeftIndent(int leftMarkerLeft, int firstIndent);
int RightIndent(int rulerWidth, int rightMarkerLeft);
}  // namespace RichRuler

class TfrRichForm : public QDialog {
    Q_OBJECT
public:
    // Edits `doc` (the working document, borrowed).
    explicit TfrRichForm(QTextDocument& doc, QWidget* parent = nullptr);
    ~TfrRichForm() override;

    // The font of text that has none of its own: the one it is written and printed in.
    static QFont NewTextFont();

    QTextEdit* RichEdit1 = nullptr;
    QToolButton* OpenButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QToolButton* UndoButton = nullptr;
    QFontComboBox* FontName = nullptr;
    QComboBox* FontSize = nullptr;
    QToolButton* BoldButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* UnderlineButton = nullptr;
    QToolButton* FontButton = nullptr;
    QToolButton* LeftAlign = nullptr;    // tag 312
    QToolButton* CenterAlign = nullptr;  // tag 313
    QToolButton* RightAlign = nullptr;   // tag 314
    QToolButton* BulletsButton = nullptr;
    QToolButton* ExprButton = nullptr;
    QToolButton* HelpButton = nullptr;
    QWidget* Ruler = nullptr;
    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Indents of the current paragraph in points, as the ruler shows them.
    int FirstIndentPts() const;
    int LeftIndentPts() const;
    int RightIndentPts() const;
    // A marker moved to a new left edge and released.
    void MarkerReleased(QLabel* marker, int left);

    void FileOpen();
    void FileSave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectionChanged();
    void ApplyStyles();
    void ApplyAlignment(int tag);
    void ApplyFontName();
    void ApplyFontSize();
    void ApplyBullets();
    void ChooseFont();
    void InsertExpression();
    void PlaceMarkers();

    bool m_updating = false;
    int m_dragOffset = 0;
    QTextDocument* m_doc = nullptr;
    QFont m_docFont;
};

// Shows the editor on the object's text; on OK the designer records an undo step and the text is copied back.
bool frEditRich(TfrRichView& view);
