/*
 * Edits a rich text in a dialog with a tool bar and a ruler for paragraph indents. The form works
 * directly on a document it borrows: tool buttons write formats into the selection, and cursor
 * moves come back through SelectionChanged, which refreshes the buttons and ruler under the
 * m_updating flag. List paragraphs carry a display indent while they are in the editor, so text
 * entering it passes ShowLists and text leaving it passes StoreLists. The caller works on a copy
 * and writes it to the view only after OK.
 */
#include "report/objects/ui/FR_RichForm.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/RichText.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassBitmaps.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/objects/core/FR_Rich.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cmath>
#include <memory>

namespace RichRuler {
namespace {
int Round(double v) { return int(std::lround(v)); }
}
// Indents are in points and marker positions in pixels, at 96 pixels to 72 points, hence 4/3. A
// first indent of 18 gives 24 + 2 = 26.
int FirstMarker(int firstIndent) { return Round(firstIndent * 4.0 / 3.0) + 2; }
// The left indent counts from the first indent, not from the margin, so both are added: first 18
// and left 18 give 48 + 2 = 50.
int LeftMarker(int firstIndent, int leftIndent) { return Round((firstIndent + leftIndent) * 4.0 / 3.0) + 2; }
int RightMarker(int rulerWidth, int rightIndent)
{
    // RightIndent reverses this exactly for whole points: an indent of 18 takes (18 + 12) * 4/3 =
    // 40 pixels off, and 40 * 3/4 - 12 is 18 again.
    return rulerWidth + MarkerWidth / 2 - 2 - Round((rightIndent + 12) * 4.0 / 3.0);
}
int FirstIndent(int left) { return Round((left + MarkerWidth / 2 - 6) * 3.0 / 4.0); }
// Takes the first indent off again, so the result is the distance between the two markers and is
// negative when the left marker stands before the first.
int LeftIndent(int left, int firstIndent) { return Round((left + MarkerWidth / 2 - 6) * 3.0 / 4.0) - firstIndent; }
int RightIndent(int rulerWidth, int left) { return Round((rulerWidth + MarkerWidth / 2 - left - 2) * 3.0 / 4.0) - 12; }
}  // namespace RichRuler

namespace {
QString RichS(int id) { return frLoadEngineString(id); }

// Qt's text edit draws a list's marker left of the paragraph's first line, while the page (and a rich-edit
// control) puts the bullet at the first indent and the text after it: at the left indent when the paragraph
// hangs, else a bullet's width on. While the editor shows the text, a list paragraph's first indent is the one
// that puts its text where the page has it, so that the marker shows in front of it; the paragraph's own first
// indent waits in this property and comes back before the text leaves the editor.
constexpr int StoredFirstIndent = QTextFormat::UserProperty + 0x2601;

// In pixels: a hanging -24 becomes 0, so the text starts at the left margin, while 0 becomes 24
// and 12 becomes 36, leaving room for the bullet.
double ShownFirstIndent(double firstIndent) { return firstIndent < 0 ? 0 : firstIndent + 24; }

// The paragraph's real first indent, whether or not it is being shown as a list. The ruler reads
// this, or its markers would follow the display indent.
double FirstIndentOf(const QTextBlockFormat& f)
{
    return f.hasProperty(StoredFirstIndent) ? f.doubleProperty(StoredFirstIndent) : f.textIndent();
}

// Starts from the block's present format because setBlockFormat replaces the whole of it. The
// cursor passed in is moved and loses its selection, so callers hand over a spare one.
void ShowListIndent(QTextCursor& c, const QTextBlock& b, double firstIndent)
{
    QTextBlockFormat f = b.blockFormat();
    f.setProperty(StoredFirstIndent, firstIndent);
    f.setTextIndent(ShownFirstIndent(firstIndent));
    c.setPosition(b.position());
    c.setBlockFormat(f);
}

void StoreListIndent(QTextCursor& c, const QTextBlock& b)
{
    QTextBlockFormat f = b.blockFormat();
    // Without the property the text indent is already the real one, so the call may be made on
    // plain paragraphs and repeated without harm.
    if (!f.hasProperty(StoredFirstIndent))
        return;
    f.setTextIndent(f.doubleProperty(StoredFirstIndent));
    f.clearProperty(StoredFirstIndent);
    c.setPosition(b.position());
    c.setBlockFormat(f);
}

// The list paragraphs as the editor shows them; not an editing step.
void ShowLists(QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    // Switching undo off also clears the document's undo history, so Undo cannot go back past this
    // point.
    doc.setUndoRedoEnabled(false);
    QTextCursor c(&doc);
    // Paragraphs already shown are skipped; otherwise the display indent would be saved as the
    // real one, and an indent of 0 would grow to 24 and then 48.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.textList() && !b.blockFormat().hasProperty(StoredFirstIndent))
            ShowListIndent(c, b, b.blockFormat().textIndent());
    doc.setUndoRedoEnabled(undo);
}

// The paragraphs' own first indents back.
void StoreLists(QTextDocument& doc)
{
    // Visits plain paragraphs too, since StoreListIndent goes by the property and not by list
    // membership.
    QTextCursor c(&doc);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        StoreListIndent(c, b);
}

QToolButton* Tool(QWidget* parent, const char* name, const QString& text, bool checkable = false)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

QLabel* Marker(QWidget* ruler, const char* name, const QString& glyph)
{
    auto* m = new QLabel(glyph, ruler);
    m->setObjectName(QString::fromLatin1(name));
    m->setAlignment(Qt::AlignCenter);
    m->setFixedSize(RichRuler::MarkerWidth, 10);
    m->setCursor(Qt::SizeHorCursor);
    return m;
}
}  // namespace

TfrRichForm::TfrRichForm(QTextDocument& doc, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frRichForm"));
    setWindowTitle(RichS(53560));
    resize(560, 400);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(1);
    OpenButton = Tool(this, "OpenButton", QStringLiteral("Apri"));
    SaveButton = Tool(this, "SaveButton", QStringLiteral("Salva"));
    UndoButton = Tool(this, "UndoButton", QStringLiteral("Annulla"));
    FontName = new QFontComboBox(this);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontSize = new QComboBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    for (int s : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->addItem(QString::number(s));
    BoldButton = Tool(this, "BoldButton", QStringLiteral("G"), true);
    ItalicButton = Tool(this, "ItalicButton", QStringLiteral("C"), true);
    UnderlineButton = Tool(this, "UnderlineButton", QStringLiteral("S"), true);
    if (frDesignerClass) {
        BoldButton->setIcon(QIcon(QPixmap::fromImage(frEngineBitmap(QStringLiteral("FR_BOLD")))));
        ItalicButton->setIcon(QIcon(QPixmap::fromImage(frEngineBitmap(QStringLiteral("FR_ITALIC")))));
        UnderlineButton->setIcon(QIcon(QPixmap::fromImage(frEngineBitmap(QStringLiteral("FR_UNDRLINE")))));
    }
    FontButton = Tool(this, "FontButton", QStringLiteral("A..."));
    LeftAlign = Tool(this, "LeftAlign", QStringLiteral("\u2190"), true);
    CenterAlign = Tool(this, "CenterAlign", QStringLiteral("\u2194"), true);
    RightAlign = Tool(this, "RightAlign", QStringLiteral("\u2192"), true);
    // The tag is what the click handler passes to ApplyAlignment.
    LeftAlign->setProperty("tag", 312);
    CenterAlign->setProperty("tag", 313);
    RightAlign->setProperty("tag", 314);
    BulletsButton = Tool(this, "BulletsButton", QStringLiteral("\u2022"), true);
    ExprButton = Tool(this, "ExprButton", QStringLiteral("[ ]"));
    ExprButton->setToolTip(RichS(53575));
    HelpButton = Tool(this, "HelpButton", QStringLiteral("?"));
    HelpButton->setToolTip(RichS(53032));
    for (QWidget* w : std::initializer_list<QWidget*>{OpenButton, SaveButton, UndoButton, FontName, FontSize,
                                                      BoldButton, ItalicButton, UnderlineButton, FontButton,
                                                      LeftAlign, CenterAlign, RightAlign, BulletsButton, ExprButton,
                                                      HelpButton})
        bar->addWidget(w);
    bar->addStretch();

    Ruler = new QWidget(this);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->setFixedHeight(26);
    Ruler->setAutoFillBackground(true);
    auto* ticks = new QLabel(Ruler);
    ticks->setObjectName(QStringLiteral("RulerTicks"));
    QString pairs;
    for (int i = 0; i < 100; ++i)
        pairs += QStringLiteral("\t|");
    ticks->setText(pairs);
    // Far wider than the window, so the scale need not follow a resize; the ruler clips the rest.
    ticks->setGeometry(0, 0, 4000, 12);
    FirstInd = Marker(Ruler, "FirstInd", QStringLiteral("\u25bd"));
    LeftInd = Marker(Ruler, "LeftInd", QStringLiteral("\u25b3"));
    RightInd = Marker(Ruler, "RightInd", QStringLiteral("\u25b3"));
    // The heights are final: one marker spans 2 to 12, the others 14 to 24, within the ruler's 26
    // pixels. The horizontal places come from PlaceMarkers.
    FirstInd->move(0, 2);
    LeftInd->move(0, 14);
    RightInd->move(0, 14);
    for (QLabel* m : {FirstInd, LeftInd, RightInd})
        m->installEventFilter(this);
    // The right marker is measured from the ruler's right edge, so a resize has to move it.
    Ruler->installEventFilter(this);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // Must come before the user can edit, since the ruler and bullet code expect list paragraphs
    // to carry their stored indent.
    ShowLists(doc);
    RichEdit1->setDocument(&doc);
    RichEdit1->setAcceptRichText(true);
    // Text without a font of its own is written, and so printed, in Arial 12: the area shows it so too, not in
    // the widget's font. The document is borrowed: its own default comes back when the editor closes.
    m_doc = &doc;
    // Has to be read before the fonts are set below, as both calls change the document's default
    // font.
    m_docFont = doc.defaultFont();
    RichEdit1->setFont(NewTextFont());  // a text edit gives its font to its document whenever the font changes
    doc.setDefaultFont(NewTextFont());

    OkButton = new QPushButton(RichS(55000), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(RichS(55001), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 6);  // the text stays 6 pixels from the window's sides
    main->addLayout(bar);
    main->addWidget(Ruler);
    main->addWidget(RichEdit1, 1);
    main->addLayout(buttons);

    connect(OpenButton, &QToolButton::clicked, this, &TfrRichForm::FileOpen);
    connect(SaveButton, &QToolButton::clicked, this, &TfrRichForm::FileSave);
    connect(UndoButton, &QToolButton::clicked, RichEdit1, &QTextEdit::undo);
    // These use clicked, which setChecked does not emit, so refreshing the buttons does not format
    // the text. The font boxes do signal on such changes and rely on m_updating.
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton})
        connect(b, &QToolButton::clicked, this, &TfrRichForm::ApplyStyles);
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign})
        connect(b, &QToolButton::clicked, this, [this, b] { ApplyAlignment(b->property("tag").toInt()); });
    connect(FontName, &QFontComboBox::currentFontChanged, this, &TfrRichForm::ApplyFontName);
    connect(FontSize, &QComboBox::currentTextChanged, this, &TfrRichForm::ApplyFontSize);
    connect(BulletsButton, &QToolButton::clicked, this, &TfrRichForm::ApplyBullets);
    connect(FontButton, &QToolButton::clicked, this, &TfrRichForm::ChooseFont);
    connect(ExprButton, &QToolButton::clicked, this, &TfrRichForm::InsertExpression);
    connect(HelpButton, &QToolButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, &TfrRichForm::SelectionChanged);
    connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, &TfrRichForm::SelectionChanged);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        // The caller copies the document after the run, so the real indents must be back before
        // the dialog ends. Cancel skips this because the caller then drops the text.
        StoreLists(*RichEdit1->document());
        done(QDialog::Accepted);
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        reject();
    });
    // Sets the buttons, boxes and markers for the starting cursor position, before any signal has
    // arrived.
    SelectionChanged();
    // Typing starts in the text, not on the first tool button.
    RichEdit1->setFocus();
}

TfrRichForm::~TfrRichForm()
{
    if (m_doc)
        m_doc->setDefaultFont(m_docFont);
}

QFont TfrRichForm::NewTextFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(12);
    return font;
}

// Qt keeps the left margin for the whole paragraph and the first line relative to it. A margin of
// 48 pixels with an indent of -24 gives (48 - 24) * 3/4 = 18 points.
int TfrRichForm::FirstIndentPts() const
{
    const QTextBlockFormat f = RichEdit1->textCursor().blockFormat();
    return int(std::lround((f.leftMargin() + FirstIndentOf(f)) * 3.0 / 4.0));
}
int TfrRichForm::LeftIndentPts() const
{
    // The sign turns because a hanging first line is negative in Qt but a positive left indent
    // here: -24 pixels read as 18 points.
    return int(std::lround(-FirstIndentOf(RichEdit1->textCursor().blockFormat()) * 3.0 / 4.0));
}
int TfrRichForm::RightIndentPts() const
{
    return int(std::lround(RichEdit1->textCursor().blockFormat().rightMargin() * 3.0 / 4.0));
}

void TfrRichForm::PlaceMarkers()
{
    const int first = FirstIndentPts();
    FirstInd->move(RichRuler::FirstMarker(first), FirstInd->y());
    LeftInd->move(RichRuler::LeftMarker(first, LeftIndentPts()), LeftInd->y());
    RightInd->move(RichRuler::RightMarker(Ruler->width(), RightIndentPts()), RightInd->y());
}

// Starts from the cursor paragraph's three indents, replaces the one that was dragged and writes
// all three to the selected paragraphs. Moving the first marker keeps the left indent's distance,
// so the left marker travels with it; moving the left marker leaves the first line in place.
void TfrRichForm::MarkerReleased(QLabel* marker, int left)
{
    marker->move(left, marker->y());
    int first = FirstIndentPts(), leftIndent = LeftIndentPts(), right = RightIndentPts();
    if (marker == FirstInd)
        first = RichRuler::FirstIndent(left);
    else if (marker == LeftInd)
        leftIndent = RichRuler::LeftIndent(left, first);
    else
        right = RichRuler::RightIndent(Ruler->width(), left);
    QTextBlockFormat f;
    // The inverse of the two readers above: first 18 and left 18 give a margin of 48 and a text
    // indent of -24 pixels.
    f.setLeftMargin((first + leftIndent) * 4.0 / 3.0);
    f.setTextIndent(-leftIndent * 4.0 / 3.0);
    f.setRightMargin(right * 4.0 / 3.0);
    QTextCursor c = RichEdit1->textCursor();
    // An edit block covers the whole document, so the changes made through the second cursor join
    // the same undo step.
    c.beginEditBlock();
    c.mergeBlockFormat(f);
    QTextCursor each(RichEdit1->document());
    for (QTextBlock b = RichEdit1->document()->findBlock(c.selectionStart());
         b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
        if (b.textList())
            ShowListIndent(each, b, f.textIndent());
    c.endEditBlock();
    // Puts the markers where the rounded indents fall, which may be a little off the point of
    // release.
    PlaceMarkers();
}

bool TfrRichForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Ruler && event->type() == QEvent::Resize) {
        PlaceMarkers();
        return false;
    }
    auto* marker = qobject_cast<QLabel*>(watched);
    if (!marker || (marker != FirstInd && marker != LeftInd && marker != RightInd))
        return QDialog::eventFilter(watched, event);
    // Only mouse events are mouse events: others pass before the cast.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        // Remembers where inside the marker it was gripped, so that it does not jump to the
        // pointer.
        m_dragOffset = int(me->position().x());
        return true;
    case QEvent::MouseMove:
        if (me->buttons() & Qt::LeftButton)
            marker->move(marker->mapToParent(me->position().toPoint()).x() - m_dragOffset, marker->y());
        return true;
    case QEvent::MouseButtonRelease:
        // The text changes only here; moves during the drag shift the marker alone.
        MarkerReleased(marker, marker->mapToParent(me->position().toPoint()).x() - m_dragOffset);
        return true;
    default:
        return false;
    }
}

void TfrRichForm::SelectionChanged()
{
    // Setting the font boxes fires their change signals; the flag makes the Apply methods return,
    // so moving the cursor does not reformat text.
    m_updating = true;
    const QTextCharFormat f = RichEdit1->currentCharFormat();
    BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    // Text without a font or size of its own (a new text) is written in Arial, 12 points: the boxes say so.
    const QStringList fam = f.fontFamilies().toStringList();
    const QFont plain = NewTextFont();
    const QString family = !fam.isEmpty() && !fam.first().isEmpty() ? fam.first() : plain.family();
    FontName->setCurrentFont(QFont(family));
    // A font missing here would show as its stand-in; the box names the font the text keeps.
    FontName->setEditText(family);
    FontSize->setCurrentText(
        QString::number(int(std::lround(f.fontPointSize() > 0 ? f.fontPointSize() : plain.pointSizeF()))));
    const Qt::Alignment a = RichEdit1->alignment() & Qt::AlignHorizontal_Mask;
    // Whatever is neither centred nor right-aligned, justified text included, shows as left.
    LeftAlign->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    CenterAlign->setChecked(a & Qt::AlignHCenter);
    RightAlign->setChecked(a & Qt::AlignRight);
    BulletsButton->setChecked(RichEdit1->textCursor().currentList() != nullptr);
    PlaceMarkers();
    m_updating = false;
}

void TfrRichForm::ApplyStyles()
{
    if (m_updating)
        return;
    // Writes all three attributes from the buttons, so a selection of mixed styles takes the state
    // of all three and not just that of the one clicked. Properties not set here, such as the
    // family, stay as they are.
    QTextCharFormat f;
    f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ItalicButton->isChecked());
    f.setFontUnderline(UnderlineButton->isChecked());
    RichEdit1->mergeCurrentCharFormat(f);
}

void TfrRichForm::ApplyAlignment(int tag)
{
    if (m_updating)
        return;
    // Tags 312, 313, 314 stand for the alignments 0 (left), 2 (centre) and 1 (right).
    RichEdit1->setAlignment(tag == 313 ? Qt::AlignHCenter : tag == 314 ? Qt::AlignRight : Qt::AlignLeft);
    // The three buttons are not an exclusive group, and clicking the checked one would release it;
    // reading the alignment back leaves the right one down.
    SelectionChanged();
}

void TfrRichForm::ApplyFontName()
{
    if (m_updating)
        return;
    QTextCharFormat f;
    f.setFontFamilies({FontName->currentFont().family()});
    RichEdit1->mergeCurrentCharFormat(f);
}

void TfrRichForm::ApplyFontSize()
{
    if (m_updating)
        return;
    bool ok = false;
    const int size = FontSize->currentText().toInt(&ok);
    // The box is editable and reports each keystroke, so half-typed values arrive here: for 12 the
    // "1" is ignored as too small and "12" is applied. Text that is no whole number is ignored
    // too.
    if (!ok || size < 5 || size > 72)
        return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    RichEdit1->mergeCurrentCharFormat(f);
}

// The click has already toggled the button, so its state says what the paragraphs should become.
// Positions taken beforehand stay valid because the changes touch formats and not characters.
void TfrRichForm::ApplyBullets()
{
    if (m_updating)
        return;
    QTextCursor c = RichEdit1->textCursor();
    QTextCursor each(RichEdit1->document());
    const int first = c.selectionStart(), last = c.selectionEnd();
    c.beginEditBlock();
    if (BulletsButton->isChecked()) {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        // Without this the list would add Qt's default level of indent to the paragraph's own.
        lf.setIndent(0);
        c.createList(lf);
        for (QTextBlock b = RichEdit1->document()->findBlock(first); b.isValid() && b.position() <= last; b = b.next())
            if (b.textList() && !b.blockFormat().hasProperty(StoredFirstIndent))
                ShowListIndent(each, b, b.blockFormat().textIndent());
    } else if (QTextList* list = c.currentList()) {
        for (QTextBlock b = RichEdit1->document()->findBlock(first); b.isValid() && b.position() <= last; b = b.next())
            if (b.textList() == list) {
                list->remove(b);
                StoreListIndent(each, b);
            }
    }
    c.endEditBlock();
}

void TfrRichForm::ChooseFont()
{
    QFontDialog dialog(RichEdit1->currentCharFormat().font(), this);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    QTextCharFormat f;
    // Takes over the full set of font properties from the dialog, not just those changed in it.
    f.setFont(dialog.currentFont(), QTextCharFormat::FontPropertiesAll);
    RichEdit1->mergeCurrentCharFormat(f);
    SelectionChanged();
}

void TfrRichForm::InsertExpression()
{
    if (!frDesigner)
        return;
    const QString text = frDesigner->InsertExpression();
    // Replaces the selection if there is one; an empty answer leaves the text alone.
    if (!text.isEmpty())
        RichEdit1->textCursor().insertText(text);
}

void TfrRichForm::FileOpen()
{
    QFileDialog dialog(this, QString(), QCoreApplication::applicationDirPath(),
                       RichS(55218) + QStringLiteral(" (*.rtf)"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    QFile file(dialog.selectedFiles().first());
    if (!file.open(QIODevice::ReadOnly)) {
        frShowMessage(nullptr, file.errorString(), RichS(55206), MessageBoxes::Icon::Error);
        return;
    }
    RichText::LoadRtf(*RichEdit1->document(), file.readAll());
    // The loaded lists carry their real indents and need the display ones. This also clears the
    // undo history, so Undo does not bring back the text from before the load.
    ShowLists(*RichEdit1->document());
    SelectionChanged();
}

void TfrRichForm::FileSave()
{
    const QString rtf = RichS(55218) + QStringLiteral(" (*.rtf)");
    const QString txt = RichS(55212) + QStringLiteral(" (*.txt)");
    QFileDialog dialog(this, QString(), QCoreApplication::applicationDirPath(), rtf + QStringLiteral(";;") + txt);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().first();
    // Either sign is enough: "note.txt" is written as plain text even under the rtf filter.
    const bool plain = dialog.selectedNameFilter() == txt || name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    QByteArray bytes;
    if (plain) {
        bytes = Win1252::Encode(RichText::PlainText(*RichEdit1->document()));
    } else {
        // The real indents are restored in a copy, so the editor goes on showing its lists after
        // saving.
        const std::unique_ptr<QTextDocument> stored(RichEdit1->document()->clone());
        StoreLists(*stored);
        bytes = RichText::SaveRtf(*stored);
    }
    // Written beside the old file and renamed over it: a failure leaves the old one.
    QSaveFile file(name);
    // The order matters: commit is reached only when the file opened and the full length was
    // written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        frShowMessage(nullptr, file.errorString(), RichS(55206), MessageBoxes::Icon::Error);
}

// Edits a copy of the view's text in the working document. The view is written only after OK,
// inside a designer change, and the result tells whether that happened.
bool frEditRich(TfrRichView& view)
{
    QTextDocument& work = frRichWorkingDocument();
    frRichCopy(work, view.RichEdit());
    bool ok = false;
    {
        TfrRichForm form(work);
        ok = ModalRuns::Run(&form) == MessageBoxes::mrOk;
        if (ok)
            frDesignerChange([&] { frRichCopy(view.RichEdit(), work); });
    }
    work.clear();
    return ok;
}
