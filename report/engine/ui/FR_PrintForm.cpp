/*
 * Builds the modal print dialog and installs it as the routine behind frPrintDialogHook. The hook
 * fills a form from the print options, runs it and copies the choices back only after OK. A
 * printer chosen in the dialog goes to the shared frPrinter at once, so the form remembers the
 * index it found there and puts it back when the dialog ends without OK. PageCount and CurrentPage
 * have to be set before the run, because the check of the page list and the page choice read them.
 * The icons and collate pictures are drawn in code on a key colour that is left out when they are
 * painted.
 */
#include "report/engine/ui/FR_PrintForm.h"

#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassPrint.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVariant>

namespace {

const QRgb kOlive = qRgb(128, 128, 0);
const QRgb kSilver = qRgb(192, 192, 192);

// Draws an image with one colour left out.
void DrawTransparent(QPainter& p, const QPoint& at, QImage image, QRgb transparent)
{
    // The pictures come as RGB32, which has no alpha, so they need ARGB32 before a pixel can be
    // made transparent by writing 0. The image is a parameter by value, so the caller's picture
    // stays as it was.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == (transparent | 0xFF000000u))
                line[x] = 0;
    }
    p.drawImage(at, image);
}

// A sheet with a number, for the collate pictures.
void Sheet(QPainter& p, int x, int y, int number)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(x, y, 17, 22);
    // The outline ends at x + 17 and y + 22, so these two lines fall just outside it as a shadow.
    // A sheet therefore takes 19 by 24 pixels, which the sizes of the collate pictures must leave
    // room for.
    p.drawLine(x + 18, y + 2, x + 18, y + 23);
    p.drawLine(x + 2, y + 23, x + 18, y + 23);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(x + 1, y + 1, 16, 21), Qt::AlignCenter, QString::number(number));
}

// The printer combo's items: icon 2 pixels from the left, name 24 pixels in and 1 pixel down.
class PrinterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole item without the base class, so the background and the text colour both
    // have to follow the selected state here.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        DrawTransparent(*p, option.rect.topLeft() + QPoint(2, 0), TfrPrintForm::PrinterIcon(), kOlive);
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        p->drawText(option.rect.adjusted(24, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The extra 24 pixels are the indent of the name in paint; without them long names would
        // be cut. The height of 16 is that of the printer icon.
        return {QStyledItemDelegate::sizeHint(option, index).width() + 24, 16};
    }
};

// The collate picture.
class CollatePaintBox : public QWidget {
public:
    CollatePaintBox(QWidget* parent, QCheckBox* box) : QWidget(parent), m_box(box) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The state of the check box is read at each paint, so the picture needs a repaint after a
        // toggle; the form connects the box's toggled signal for that.
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clBtnFace));
        if (m_box->isChecked())
            DrawTransparent(p, {8, 0}, TfrPrintForm::CollateImage(), kSilver);
        else
            DrawTransparent(p, {0, 8}, TfrPrintForm::NonCollateImage(), kSilver);
    }

private:
    QCheckBox* m_box;
};

// The collate caption: a click or a double click toggles the box.
class ToggleLabel : public QLabel {
public:
    ToggleLabel(const QString& text, QWidget* parent, QCheckBox* box) : QLabel(text, parent), m_box(box) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_box->toggle();
    }
    // Qt sends the second press of a double click as this event instead of a press. Toggling here
    // too makes two fast clicks count as two, which brings the box back to where it was.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_box->toggle();
    }

private:
    QCheckBox* m_box;
};

QImage Arrow(bool up)
{
    QImage image(7, 4, QImage::Format_RGB32);
    image.fill(kOlive);
    // Row n covers 2n + 1 pixels around column 3: the tip is the single pixel 3, the base runs
    // from 0 to 6. The down arrow uses the same rows from the bottom up.
    for (int row = 0; row < 4; ++row) {
        const int y = up ? row : 3 - row;
        for (int x = 3 - row; x <= 3 + row; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    }
    // The bottom-left pixel is the transparent colour.
    image.setPixel(0, 3, kOlive);
    return image;
}

}  // namespace

QImage TfrPrintForm::PrinterIcon()
{
    QImage image(18, 16, QImage::Format_RGB32);
    // The background must be the colour the item delegate leaves out, and no part of the drawing
    // may use it, or that part would vanish from the list.
    image.fill(kOlive);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 8, 5);  // paper
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(1, 6, 15, 6);  // body
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(3, 12, 11, 2);  // tray
    p.setPen(QColor(0, 160, 0));
    p.drawPoint(13, 8);
    return image;
}

QImage TfrPrintForm::CollateImage()
{
    QImage image(74, 53, QImage::Format_RGB32);
    image.fill(kSilver);
    QPainter p(&image);
    // Two complete sets stand 38 pixels apart. Sheet 3 is drawn first and sheet 1 last, so 1 lies
    // in front; each higher number moves 7 right and 12 up. Sheet 3 of the second set lands at 52,
    // 2.
    for (int set = 0; set < 2; ++set)
        for (int n = 3; n >= 1; --n)
            Sheet(p, set * 38 + (n - 1) * 7, 26 - (n - 1) * 12, n);
    return image;
}

QImage TfrPrintForm::NonCollateImage()
{
    QImage image(92, 40, QImage::Format_RGB32);
    image.fill(kSilver);
    QPainter p(&image);
    // Three pairs of equal numbers stand 30 pixels apart. The rear copy is drawn first, 7 right
    // and 12 up, so the front one covers it: for page 3 they lie at 67, 2 and 60, 14.
    for (int n = 1; n <= 3; ++n)
        for (int copy = 1; copy >= 0; --copy)
            Sheet(p, (n - 1) * 30 + copy * 7, 14 - copy * 12, n);
    return image;
}

TfrPrintForm::TfrPrintForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frPrintForm"));
    setWindowTitle(frLoadEngineString(53040));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(421, 297);
    // Hands back the widget it was given as a plain QWidget, hence the casts at the calls; each
    // cast must name the class created in the same expression.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    GroupBox1 = static_cast<QGroupBox*>(named(new QGroupBox(frLoadEngineString(53041), this), "GroupBox1"));
    GroupBox1->setGeometry(8, 4, 405, 57);
    Label4 = static_cast<QLabel*>(named(new QLabel(frLoadEngineString(53049), GroupBox1), "Label4"));
    Label4->setGeometry(12, 26, 48, 16);
    CB1 = static_cast<QComboBox*>(named(new QComboBox(GroupBox1), "CB1"));
    CB1->setGeometry(64, 22, 237, 22);
    CB1->setItemDelegate(new PrinterItemDelegate(CB1));
    Label4->setBuddy(CB1);
    PropButton = static_cast<QPushButton*>(named(new QPushButton(frLoadEngineString(53042), GroupBox1), "PropButton"));
    PropButton->setGeometry(312, 21, 81, 25);
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
    // button instead of the default one.
    PropButton->setAutoDefault(false);

    GroupBox2 = static_cast<QGroupBox*>(named(new QGroupBox(frLoadEngineString(53044), this), "GroupBox2"));
    GroupBox2->setGeometry(8, 66, 209, 149);
    RB1 = static_cast<QRadioButton*>(named(new QRadioButton(frLoadEngineString(53045), GroupBox2), "RB1"));
    RB1->setGeometry(8, 20, 190, 17);
    RB1->setChecked(true);
    RB2 = static_cast<QRadioButton*>(named(new QRadioButton(frLoadEngineString(53046), GroupBox2), "RB2"));
    RB2->setGeometry(8, 40, 190, 17);
    RB3 = static_cast<QRadioButton*>(named(new QRadioButton(frLoadEngineString(53047), GroupBox2), "RB3"));
    RB3->setGeometry(8, 62, 73, 17);
    E2 = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox2), "E2"));
    E2->setGeometry(84, 60, 117, 21);
    Label2 = static_cast<QLabel*>(named(new QLabel(frLoadEngineString(53048), GroupBox2), "Label2"));
    Label2->setGeometry(8, 86, 193, 56);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GroupBox3 = static_cast<QGroupBox*>(named(new QGroupBox(frLoadEngineString(53043), this), "GroupBox3"));
    GroupBox3->setGeometry(224, 66, 189, 149);
    Label1 = static_cast<QLabel*>(named(new QLabel(frLoadEngineString(53050), GroupBox3), "Label1"));
    Label1->setGeometry(8, 24, 118, 16);
    E1 = static_cast<QLineEdit*>(named(new QLineEdit(QStringLiteral("1"), GroupBox3), "E1"));
    E1->setGeometry(128, 21, 35, 21);
    // Up to four digits can be typed, and the field may also be empty; the text is turned into a
    // number by frCopiesOf wherever it is used.
    E1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), E1));
    Label1->setBuddy(E1);
    Panel1 = named(new QWidget(GroupBox3), "Panel1");
    Panel1->setGeometry(163, 23, 17, 16);
    frSpeedButton1 = static_cast<TfrSpeedButton*>(named(new TfrSpeedButton(Panel1), "frSpeedButton1"));
    frSpeedButton1->setGeometry(0, 0, 17, 8);
    frSpeedButton1->SetGlyph(Arrow(true));
    frSpeedButton2 = static_cast<TfrSpeedButton*>(named(new TfrSpeedButton(Panel1), "frSpeedButton2"));
    frSpeedButton2->setGeometry(0, 8, 17, 8);
    frSpeedButton2->SetGlyph(Arrow(false));
    CollateCB = static_cast<QCheckBox*>(named(new QCheckBox(GroupBox3), "CollateCB"));
    CollateCB->setGeometry(108, 70, 17, 17);
    CollateCB->setChecked(true);
    // The check box has no text of its own; this separate label carries the caption and passes
    // clicks on to it.
    Label3 = new ToggleLabel(frLoadEngineString(53051), GroupBox3, CollateCB);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(126, 70, 60, 17);
    Label3->setBuddy(CollateCB);
    PB1 = new CollatePaintBox(GroupBox3, CollateCB);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setGeometry(8, 52, 92, 53);

    Label5 = static_cast<QLabel*>(named(new QLabel(frLoadEngineString(53052), this), "Label5"));
    // The label has to take the width of its caption first, because the combo box is placed from
    // its right edge.
    Label5->adjustSize();
    Label5->move(16, 228);
    CB2 = static_cast<QComboBox*>(named(new QComboBox(this), "CB2"));
    CB2->addItems({frLoadEngineString(53053), frLoadEngineString(53054), frLoadEngineString(53055)});
    CB2->setCurrentIndex(0);
    // QRect's right is the last pixel inside, so 1 is added before the gap of 11. A label 50
    // pixels wide at 16 has its right at 65, and the combo box starts at 77.
    CB2->setGeometry(Label5->geometry().right() + 1 + 11, 224, 150, 22);
    Label5->setBuddy(CB2);

    Button1 = static_cast<QPushButton*>(named(new QPushButton(frLoadEngineString(55000), this), "Button1"));
    Button1->setGeometry(252, 262, 75, 25);
    Button1->setDefault(true);
    Button2 = static_cast<QPushButton*>(named(new QPushButton(frLoadEngineString(55001), this), "Button2"));
    Button2->setGeometry(338, 262, 75, 25);
    Button2->setAutoDefault(false);

    // Without a printer object the list stays empty and the handlers below do nothing. The items
    // are added in the order of Printers from 0, so an item's index is also the printer's index.
    if (frPrinter) {
        // The system's printers only: the virtual printer is not offered.
        for (int i = 0; i < frPrinter->VirtualPrinterIndex; ++i)
            CB1->addItem(frPrinter->Printers[i]);
        // Has to be read before the switch to the default printer below, or Cancel would go back
        // to the wrong one.
        m_oldIndex = frPrinter->PrinterIndex;
        // A report on the virtual printer (a template made where no printer was) is offered the system's
        // default printer, so that the dialog always names one; Cancel goes back.
        if (m_oldIndex >= frPrinter->VirtualPrinterIndex && frPrinter->DefaultPrinterIndex() >= 0)
            frPrinter->SetPrinterIndex(frPrinter->DefaultPrinterIndex());
        const int shown = frPrinter->PrinterIndex;
        // The virtual printer has no item, so when it is still current nothing is selected.
        CB1->setCurrentIndex(shown < frPrinter->VirtualPrinterIndex ? shown : -1);
    }
    // The activated signal comes from the user's choice and not from setCurrentIndex, so showing
    // the current printer does not set it again. The choice takes effect at once, which lets the
    // properties button work on the printer just picked.
    connect(CB1, &QComboBox::activated, this, [this](int index) {
        if (frPrinter && index >= 0)
            frPrinter->SetPrinterIndex(index);
    });
    connect(PropButton, &QPushButton::clicked, this, [] {
        if (frPrinter)
            frPrinter->ShowPropertiesDialog();
    });
    frSpeedButton1->OnClick = [this] { E1->setText(QString::number(frCopiesOf(E1->text()) + 1)); };
    // Stops at one copy: 3 becomes 2, while 2 and 1 both give 1.
    frSpeedButton2->OnClick = [this] {
        const int value = frCopiesOf(E1->text());
        E1->setText(QString::number(value >= 2 ? value - 1 : 1));
    };
    // The page list and its radio button follow each other: focus in the field checks RB3 through
    // eventFilter, and a click on RB3 moves the focus to the field. The clicked signal is not sent
    // by setChecked, so the two do not call each other in a loop.
    E2->installEventFilter(this);
    connect(RB3, &QRadioButton::clicked, E2, [this] { E2->setFocus(); });
    connect(CollateCB, &QCheckBox::toggled, PB1, [this] { PB1->update(); });
    connect(Button1, &QPushButton::clicked, this, &TfrPrintForm::OkClicked);
    connect(Button2, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrCancel));
        done(MessageBoxes::mrCancel);
    });
    E1->setFocus();
    // Focus given to the dialog itself goes on to the number of copies.
    setFocusProxy(E1);
}

TfrPrintForm::~TfrPrintForm() = default;

bool TfrPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == E2 && event->type() == QEvent::FocusIn)
        RB3->setChecked(true);
    // The event is passed on, so the field still gets its focus as usual.
    return QDialog::eventFilter(watched, event);
}

// Only the typed list needs a check; the other two choices do not use that text. The result
// property is set before done, as Cancel does it, so both are in place when the dialog closes.
void TfrPrintForm::OkClicked()
{
    // A page list that does not parse or names no page of the report is refused: the hint, and the dialog stays.
    if (RB3->isChecked() && !frPageListSelects(E2->text(), PageCount) ) {
        MessageBoxes::Request request;
        request.caption = frLoadEngineString(55206);
        request.text = frLoadEngineString(53048);
        request.icon = MessageBoxes::Icon::Error;
        request.buttons = {MessageBoxes::mrOk};
        request.parent = this;
        MessageBoxes::Show(request);
        // Puts the cursor back into the list to be corrected.
        E2->setFocus();
        return;
    }
    setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
    done(MessageBoxes::mrOk);
}

// Escape and the window's close button arrive here through QDialog's reject without passing the
// Cancel handler, so the old printer is restored at this common point. A negative m_oldIndex means
// there is no index to go back to.
void TfrPrintForm::done(int result)
{
    if (result != MessageBoxes::mrOk && frPrinter && m_oldIndex >= 0)
        frPrinter->SetPrinterIndex(m_oldIndex);
    QDialog::done(result);
}

int TfrPrintForm::ShowModal()
{
    // Clears the result of an earlier run, so that showing the same form again does not start with
    // an old answer.
    setProperty(ModalRuns::ResultProperty, QVariant());
    const int result = ModalRuns::Run(this);
    // Covers a run that ends without passing through done; after done it merely sets the same
    // index once more.
    if (result != MessageBoxes::mrOk && frPrinter && m_oldIndex >= 0)
        frPrinter->SetPrinterIndex(m_oldIndex);
    return result;
}

// With CurrentPage 7 the second choice gives "7"; the third gives the list just as typed, which
// OkClicked has tested against PageCount.
QString TfrPrintForm::PageNumbers() const
{
    if (RB1->isChecked())
        return QString();
    if (RB2->isChecked())
        return QString::number(CurrentPage);
    return E2->text();
}

int TfrPrintForm::Copies() const { return frCopiesOf(E1->text()); }
// A combo box without a selection has index -1, which would turn into 255 as a quint8; it is taken
// as the first entry.
quint8 TfrPrintForm::PagesSelector() const { return static_cast<quint8>(std::max(CB2->currentIndex(), 0)); }
bool TfrPrintForm::Collate() const { return CollateCB->isChecked(); }

// Has to run before the print dialog is asked for, since it fills the hook. The form is created
// anew for each call, so nothing but the options carries over from one dialog to the next.
void frInstallPrintForm()
{
    frPrintDialogHook.Run = [](TfrReport& report, TfrPrintOptions& options) {
        TfrPrintForm form;
        // A negative PageCount in the options stands for the number of pages the report itself
        // holds; 0 or more is taken as given.
        form.PageCount = options.PageCount >= 0 ? options.PageCount : report.EMFPages->Count();
        form.CurrentPage = options.CurrentPage;
        // Page numbers start at 1 here, so 0 or less means there is no current page to offer.
        form.RB2->setEnabled(options.CurrentPage > 0);
        form.E1->setText(QString::number(options.Copies));
        form.CollateCB->setChecked(options.Collate);
        // Returning before the copying below leaves the caller's options untouched when the dialog
        // is cancelled.
        if (form.ShowModal() != MessageBoxes::mrOk)
            return false;
        options.PageNumbers = form.PageNumbers();
        options.Copies = form.Copies();
        options.PagesSelector = form.PagesSelector();
        options.Collate = form.Collate();
        return true;
    };
}
