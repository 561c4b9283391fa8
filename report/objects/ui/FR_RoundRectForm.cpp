/*
 * Builds and runs the modal dialog that edits a rounded rectangle's text and either its shadow or
 * its gradient. frEditRoundRect creates the form, Fill copies the object into the widgets and the
 * two colour fields, and Store copies them back once the dialog has ended with OK. In between the
 * object is not touched: the handlers change the widgets, Colour1 and Colour2, and DrawSample
 * paints the preview from those. Both modes share the same stored fields, so the width and corner
 * edits take on another use while the gradient box is ticked.
 */
#include "report/objects/ui/FR_RoundRectForm.h"

#include "platform/Canvas.h"
#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/objects/core/FR_Gradient.h"
#include "report/objects/core/FR_RRect.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString RRectS(int id) { return frLoadEngineString(id); }

// Gives the fallback for empty or half-typed text such as "-", so the sample can be redrawn while
// the user is still typing.
int IntOr(const QString& text, int fallback)
{
    int v = 0;
    return TryStrToInt(text.trimmed(), v) ? v : fallback;
}

// The "Tag" property is what the click handler passes to SwatchClicked to choose the colour field.
// The fixed size also sets the size of the pixmap that PaintSwatches draws.
QPushButton* Swatch(QWidget* parent, const char* name, int tag)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", tag);
    b->setFixedSize(40, 20);
    b->setFlat(true);
    return b;
}

}  // namespace

TfrRoundRectForm::TfrRoundRectForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frRoundRectForm"));
    setWindowTitle(RRectS(53670));

    M1 = new QPlainTextEdit(this);
    M1->setObjectName(QStringLiteral("M1"));
    // The text box would otherwise handle its keys before the dialog's keyPressEvent sees them, so
    // eventFilter looks at them first.
    M1->installEventFilter(this);
    bExpression = new QPushButton(QStringLiteral("&Espessione..."), this);
    bExpression->setObjectName(QStringLiteral("bExpression"));
    bDBField = new QPushButton(QStringLiteral("Campo &DB..."), this);
    bDBField->setObjectName(QStringLiteral("bDBField"));
    connect(bExpression, &QPushButton::clicked, this, [this] { InsertExpression(); });
    connect(bDBField, &QPushButton::clicked, this, [this] { InsertExpression(); });

    cbGradient = new QCheckBox(QStringLiteral("Gradiente"), this);
    cbGradient->setObjectName(QStringLiteral("cbGradient"));
    connect(cbGradient, &QCheckBox::toggled, this, [this](bool on) { GradientToggled(on); });

    // The shadow panel.
    panelShadow = new QWidget(this);
    panelShadow->setObjectName(QStringLiteral("panelShadow"));
    eShadowWidth = new QLineEdit(panelShadow);
    eShadowWidth->setObjectName(QStringLiteral("eShadowWidth"));
    cbCurvature = new QCheckBox(QStringLiteral("Curvatura"), panelShadow);
    cbCurvature->setObjectName(QStringLiteral("cbCurvature"));
    eRoundSize = new QLineEdit(panelShadow);
    eRoundSize->setObjectName(QStringLiteral("eRoundSize"));
    bShadowColor = Swatch(panelShadow, "bShadowColor", 0);
    auto* shadowGrid = new QGridLayout(panelShadow);
    shadowGrid->addWidget(new QLabel(QStringLiteral("Ombra"), panelShadow), 0, 0);
    shadowGrid->addWidget(eShadowWidth, 0, 1);
    shadowGrid->addWidget(new QLabel(QStringLiteral("Colore"), panelShadow), 1, 0);
    shadowGrid->addWidget(bShadowColor, 1, 1);
    shadowGrid->addWidget(cbCurvature, 2, 0);
    shadowGrid->addWidget(eRoundSize, 2, 1);

    // The gradient panel, over the shadow panel and hidden.
    panelGradient = new QWidget(this);
    panelGradient->setObjectName(QStringLiteral("panelGradient"));
    cbStyle = new QComboBox(panelGradient);
    cbStyle->setObjectName(QStringLiteral("cbStyle"));
    // The style names come as one comma-separated string, and the first underscore of a name
    // becomes a space. An item's position is the style number kept in RoundSize, so the items must
    // not be sorted or skipped.
    for (QString item : RRectS(53682).split(u',')) {
        const qsizetype underscore = item.indexOf(u'_');
        if (underscore >= 0)
            item[underscore] = u' ';
        cbStyle->addItem(item);
    }
    bBeginColor = Swatch(panelGradient, "bBeginColor", 1);
    bEndColor = Swatch(panelGradient, "bEndColor", 0);
    auto* gradientGrid = new QGridLayout(panelGradient);
    gradientGrid->addWidget(new QLabel(QStringLiteral("Stile"), panelGradient), 0, 0);
    gradientGrid->addWidget(cbStyle, 0, 1);
    gradientGrid->addWidget(new QLabel(QStringLiteral("Colore iniziale"), panelGradient), 1, 0);
    gradientGrid->addWidget(bBeginColor, 1, 1);
    gradientGrid->addWidget(new QLabel(QStringLiteral("Colore finale"), panelGradient), 2, 0);
    gradientGrid->addWidget(bEndColor, 2, 1);
    auto* panels = new QStackedLayout;
    panels->addWidget(panelShadow);
    panels->addWidget(panelGradient);
    panelGradient->hide();

    Sample = new QLabel(this);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setFixedSize(120, 60);

    for (QPushButton* swatch : {bShadowColor, bBeginColor, bEndColor})
        connect(swatch, &QPushButton::clicked, this, [this, swatch] { SwatchClicked(swatch->property("Tag").toInt()); });
    for (QLineEdit* edit : {eShadowWidth, eRoundSize})
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            // An emptied field keeps the last picture on show until a new digit is typed.
            if (!text.isEmpty())
                DrawSample();
        });
    connect(cbStyle, &QComboBox::currentIndexChanged, this, [this] { DrawSample(); });
    connect(cbCurvature, &QCheckBox::toggled, this, [this] { DrawSample(); });

    bOk = new QPushButton(RRectS(55000), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bCancel = new QPushButton(RRectS(55001), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    // The result property is set before the dialog closes, because frEditRoundRect stores the
    // fields when the modal run yields mrOk.
    connect(bOk, &QPushButton::clicked, this, [this] {
        setProperty(ModalRuns::ResultProperty, int(MessageBoxes::mrOk));
        done(QDialog::Accepted);
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(cbGradient);
    right->addLayout(panels);
    right->addWidget(Sample);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(M1, 1);
    auto* exprRow = new QHBoxLayout;
    exprRow->addWidget(bExpression);
    exprRow->addWidget(bDBField);
    left->addLayout(exprRow);
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);
    resize(460, 260);
}

// The signals stay blocked until the method ends. Without that, ticking cbGradient would run
// GradientToggled, which overwrites the width, the corner size and the style just loaded. The
// shadow branch does not switch the panels, so it relies on the state the constructor left.
void TfrRoundRectForm::Fill(const TfrRoundRectView& view)
{
    const QSignalBlocker b1(cbGradient), b2(eShadowWidth), b3(eRoundSize), b4(cbStyle), b5(cbCurvature);
    M1->setPlainText(view.Memo.join(u'\n'));
    eShadowWidth->setText(QString::number(view.ShadowWidth));
    // Any of the four low bits counts as a frame: 2 gives true, 16 gives false. DrawSample uses
    // this to choose the outline colour of the body.
    m_viewHasFrame = (view.FrameTyp & 15) != 0;
    m_frameColor = view.FrameColor;
    Colour1 = view.ShadowColor;
    if (view.IsGradient()) {
        cbGradient->setChecked(true);
        Colour2 = view.FillColor;
        // With a gradient, RoundSize holds the style index. A value outside the list selects the
        // first style.
        cbStyle->setCurrentIndex(view.RoundSize >= 0 && view.RoundSize < cbStyle->count() ? view.RoundSize : 0);
        panelShadow->hide();
        panelGradient->show();
    } else {
        cbGradient->setChecked(false);
        // A body without a colour is shown as white, and Store then writes that white back.
        Colour2 = view.FillColor == frNoColor ? clWhite : view.FillColor;
        cbCurvature->setChecked(view.Rounded != 0);
        eRoundSize->setText(QString::number(view.RoundSize));
    }
}

void TfrRoundRectForm::Store(TfrRoundRectView& view) const
{
    view.Memo = M1->toPlainText().split(u'\n');
    // Splitting an empty string yields one empty line, so the list is cleared to leave an empty
    // text with no lines at all.
    if (M1->toPlainText().isEmpty())
        view.Memo.clear();
    view.ShadowColor = Colour1;
    view.FillColor = Colour2;
    view.Rounded = cbCurvature->isChecked() ? 1 : 0;
    view.ShadowWidth = IntOr(eShadowWidth->text(), 6);
    view.RoundSize = IntOr(eRoundSize->text(), 10);
    // This must follow the RoundSize assignment above, which it replaces with the style index. The
    // lower limit covers a combo box with no selection, whose index is -1.
    if (cbGradient->isChecked())
        view.RoundSize = std::max(0, cbStyle->currentIndex());
}

// Fill blocks the signals that would redraw, so the first sample and the swatch colours are
// painted here.
void TfrRoundRectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    M1->setFocus();
    DrawSample();
    PaintSwatches();
}

void TfrRoundRectForm::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        bOk->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true keeps the key from the text box. Insert is taken when pressed without modifiers,
// so Shift+Insert and Ctrl+Insert keep their clipboard use.
bool TfrRoundRectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == M1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            InsertExpression();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            bOk->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reached by the user's click, as Fill blocks the signal. It loads fixed starting values, so
// ticking and unticking the box gives width 10 and corner size 10, not the earlier numbers. The
// -99 is the width that Store writes for a gradient.
void TfrRoundRectForm::GradientToggled(bool on)
{
    panelShadow->setVisible(!on);
    panelGradient->setVisible(on);
    if (on) {
        eShadowWidth->setText(QStringLiteral("-99"));
        eRoundSize->setText(QStringLiteral("0"));
        cbStyle->setCurrentIndex(0);
    } else {
        eShadowWidth->setText(QStringLiteral("10"));
        eRoundSize->setText(QStringLiteral("10"));
    }
    DrawSample();
}

void TfrRoundRectForm::SwatchClicked(int tag)
{
    QColorDialog dialog(ColorToQColor(Colour1), this);
    if (ModalRuns::Run(&dialog) != MessageBoxes::mrOk)
        return;
    const TColor chosen = QColorToColor(dialog.currentColor());
    // Tag 1 is the gradient's start. The shadow swatch and the gradient's end swatch both carry
    // tag 0 and share Colour1, so all the swatches are repainted after a change.
    if (tag == 1)
        Colour2 = chosen;
    else
        Colour1 = chosen;
    PaintSwatches();
    DrawSample();
}

void TfrRoundRectForm::PaintSwatches()
{
    auto paint = [](QPushButton* swatch, TColor colour) {
        QPixmap pixmap(swatch->size());
        pixmap.fill(ColorToQColor(colour == frNoColor ? clWhite : colour));
        QPainter p(&pixmap);
        p.setPen(Qt::black);
        // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size, so
        // a 40 by 20 pixmap needs a 39 by 19 rectangle to keep the border inside.
        p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
        swatch->setIcon(QIcon(pixmap));
        swatch->setIconSize(pixmap.size());
        swatch->setProperty("Colour", static_cast<int>(colour));
    };
    paint(bShadowColor, Colour1);
    paint(bEndColor, Colour1);
    paint(bBeginColor, Colour2);
}

void TfrRoundRectForm::DrawSample()
{
    const int sw = Sample->width(), sh = Sample->height();
    m_sample = QImage(sw, sh, QImage::Format_RGB32);
    m_sample.setDotsPerMeterX(3780);
    m_sample.setDotsPerMeterY(3780);
    const int w = IntOr(eShadowWidth->text(), 10);
    const int c = IntOr(eRoundSize->text(), 10);
    {
        // The canvas lives in its own block, so it is gone before the image is converted to a
        // pixmap.
        TCanvas canvas(&m_sample);
        if (cbGradient->isChecked()) {
            frGradientPainter(canvas, QRect(0, 0, sw, sh), std::max(0, cbStyle->currentIndex()), Colour2, Colour1);
        } else {
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = clBtnFace;
            canvas.FillRect(QRect(0, 0, sw, sh));
            canvas.Pen.Style = psSolid;
            canvas.Pen.Width = 1;
            canvas.Pen.Color = Colour1;
            canvas.Brush.Color = Colour1;
            const bool rounded = cbCurvature->isChecked();
            // The shadow is drawn first and the body over it. With width 10 on the 120 by 60
            // sample, the shadow spans (10,10) to (120,60) and the body (0,0) to (110,50), which
            // leaves a ten-pixel strip visible on the right and below.
            if (rounded)
                canvas.RoundRect(w, w, sw, sh, c, c);
            else
                canvas.Rectangle(w, w, sw, sh);
            // Without a frame the outline takes the body colour and so does not show.
            canvas.Pen.Color = m_viewHasFrame ? m_frameColor : Colour2;
            canvas.Brush.Color = Colour2;
            if (rounded)
                canvas.RoundRect(0, 0, sw - w, sh - w, c, c);
            else
                canvas.Rectangle(0, 0, sw - w, sh - w);
        }
    }
    Sample->setPixmap(QPixmap::fromImage(m_sample));
}

// Does nothing without a designer or when the designer returns an empty text. Inserted text
// replaces the current selection in the text box.
void TfrRoundRectForm::InsertExpression()
{
    if (!frDesigner)
        return;
    const QString text = frDesigner->InsertExpression();
    if (!text.isEmpty())
        M1->insertPlainText(text);
}

bool frEditRoundRect(TfrRoundRectView& view)
{
    TfrRoundRectForm form;
    form.Fill(view);
    if (ModalRuns::Run(&form) != MessageBoxes::mrOk)
        return false;
    // BeforeChange has to run while the object still holds its old values, and AfterChange once
    // Store has written the new ones. Without a designer the fields are stored all the same.
    if (frDesigner)
        frDesigner->BeforeChange();
    form.Store(view);
    if (frDesigner)
        frDesigner->AfterChange();
    return true;
}
