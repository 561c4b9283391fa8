#include "report/designer/ui/FR_LEdit.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/ui/CharRefusal.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_SpeedButton.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The buttons' pictures: scissors, two sheets, a clipboard, a red cross and a green tick.
QImage Picture(int kind)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 0:
        p.setPen(QPen(Qt::black, 1.2));
        p.drawLine(4, 1, 10, 11);
        p.drawLine(11, 1, 5, 11);
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(9, 10, 4, 4));
        break;
    case 1:
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 4, 8, 10);
        break;
    case 2:
        p.setPen(Qt::black);
        p.setBrush(QColor(160, 110, 50));
        p.drawRect(2, 2, 11, 13);
        p.setBrush(Qt::white);
        p.drawRect(5, 5, 9, 10);
        break;
    case 3:
        p.setPen(QPen(Qt::red, 2.5));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    default:
        p.setPen(QPen(QColor(0, 128, 0), 2.5));
        p.drawLine(2, 8, 6, 13);
        p.drawLine(6, 13, 14, 3);
        break;
    }
    return image;
}

TfrSpeedButton* Button(QWidget* parent, const char* name, int x, int kind, int hint)
{
    auto* b = new TfrSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 6, 24, 24);
    b->SetFlat(true);
    b->SetGlyph(Picture(kind));
    b->setToolTip(frLoadEngineString(hint));
    return b;
}

}  // namespace

TfrLinesEditorForm::TfrLinesEditorForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrLinesEditorForm"));
    setFixedSize(461, 394);
    setWindowTitle(frLoadEngineString(57000));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 461, 33);
    CutBtn = Button(Panel1, "CutBtn", 4, 0, 53091);
    CopyBtn = Button(Panel1, "CopyBtn", 28, 1, 53092);
    PasteBtn = Button(Panel1, "PasteBtn", 52, 2, 53093);
    CancelBtn = Button(Panel1, "CancelBtn", 84, 3, 55001);
    OkBtn = Button(Panel1, "OkBtn", 108, 4, 55000);
    auto* bevel = new QFrame(this);
    bevel->setGeometry(0, 33, 461, 2);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    M1 = new QPlainTextEdit(this);
    M1->setObjectName(QStringLiteral("M1"));
    M1->setGeometry(2, 37, 457, 355);
    M1->setLineWrapMode(QPlainTextEdit::NoWrap);
    M1->installEventFilter(this);
    connect(CutBtn, &TfrSpeedButton::clicked, M1, &QPlainTextEdit::cut);
    connect(CopyBtn, &TfrSpeedButton::clicked, M1, &QPlainTextEdit::copy);
    connect(PasteBtn, &TfrSpeedButton::clicked, M1, &QPlainTextEdit::paste);
    connect(OkBtn, &TfrSpeedButton::clicked, this, [this] { End(MessageBoxes::mrOk); });
    connect(CancelBtn, &TfrSpeedButton::clicked, this, [this] { End(MessageBoxes::mrCancel); });
}

void TfrLinesEditorForm::End(int result)
{
    setProperty(ModalRuns::ResultProperty, result);
    done(result == MessageBoxes::mrOk ? QDialog::Accepted : QDialog::Rejected);
}

bool TfrLinesEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            End(MessageBoxes::mrOk);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frRunLinesEditor(QWidget* parent, QStringList& lines)
{
    TfrLinesEditorForm form(parent);
    form.M1->setPlainText(lines.join(u'\n'));
    form.setProperty(ModalRuns::ResultProperty, QVariant());
    CharRefusal::Guard(&form);
    if (ModalRuns::Run(&form) != MessageBoxes::mrOk)
        return false;
    const QString text = form.M1->toPlainText();
    lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    return true;
}
