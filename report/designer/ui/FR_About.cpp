/*
 * Builds and runs the modal about box, whose links and picture are plain labels made clickable by
 * an event filter. Each such label carries a tag property; on a left click eventFilter hands it
 * with the label's text to OpenLink, which picks what to open. Links keeps the text labels so that
 * mouseMoveEvent can clear the underlines the filter sets.
 */
#include "report/designer/ui/FR_About.h"

#include "platform/ModalRun.h"
#include "platform/Shell.h"
#include "report/engine/core/FR_ClassGlobals.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// The picture label has no text to pass on, so tag 3 takes its address from here.
const char kProjectPage[] = "https://tervalis.example.org/motore-report";

QPixmap AboutPicture()
{
    QPixmap pixmap(64, 64);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 2));
    p.setBrush(Qt::white);
    p.drawRect(12, 6, 40, 52);
    // Five ruled lines, at y = 16, 24, 32, 40 and 48, inside the sheet.
    for (int y = 16; y < 52; y += 8)
        p.drawLine(18, y, 46, y);
    return pixmap;
}

}  // namespace

TfrAboutForm::TfrAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrAboutForm"));
    setFixedSize(330, 220);
    setWindowTitle(frLoadEngineString(53540));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 64, 64);
    Image1->setPixmap(AboutPicture());
    Image1->setProperty("tag", 3);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->installEventFilter(this);
    auto* title = new QLabel(QStringLiteral("Tervalis - motore di report"), this);
    title->setGeometry(90, 14, 230, 18);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    const struct {
        const char* caption;
        const char* text;
        int tag;
    } links[] = {{"Sito:", "https://tervalis.example.org", 2},
                 {"Documentazione:", "https://tervalis.example.org/manuale", 2},
                 {"Informazioni:", "info@tervalis.example.org", 1},
                 {"Assistenza:", "assistenza@tervalis.example.org", 1}};
    // Rows are 20 pixels apart: the four links start at 86, 106, 126 and 146, so the last ends at
    // 162, above the button at 186.
    int y = 86;
    for (const auto& link : links) {
        auto* caption = new QLabel(QString::fromUtf8(link.caption), this);
        caption->setGeometry(12, y, 100, 16);
        auto* label = new QLabel(QString::fromUtf8(link.text), this);
        // The label is appended further down, so the size is still one short and the names run
        // from Link1 to Link4.
        label->setObjectName(QStringLiteral("Link%1").arg(Links.size() + 1));
        label->setGeometry(112, y, 210, 16);
        label->setProperty("tag", link.tag);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(pal);
        label->setCursor(Qt::PointingHandCursor);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        Links.append(label);
        y += 20;
    }
    Button1 = new QPushButton(frLoadEngineString(55000), this);
    Button1->setGeometry(128, 186, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Without tracking, Qt sends moves only while a button is held, and the branch that clears the
    // underlines would not run.
    setMouseTracking(true);
}

// For tags 1 and 2 the text is the address itself, tag 1 gaining the mailto scheme; tag 3 ignores
// the text. An unknown tag opens nothing and gives false.
bool TfrAboutForm::OpenLink(int tag, const QString& text)
{
    switch (tag) {
    case 1:
        return Shell::OpenDocument(QStringLiteral("mailto:") + text);
    case 2:
        return Shell::OpenDocument(text);
    case 3:
        return Shell::OpenDocument(QString::fromLatin1(kProjectPage));
    default:
        return false;
    }
}

bool TfrAboutForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    const int tag = label->property("tag").toInt();
    auto underline = [](QLabel* l, bool on) {
        // font() gives a constant reference, so a copy is changed and set back.
        QFont f = l->font();
        f.setUnderline(on);
        l->setFont(f);
    };
    switch (event->type()) {
    case QEvent::Enter:
        if (tag != 3)
            underline(label, true);
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && tag != 3)
            label->move(label->pos() + QPoint(1, 1));
        // Presses of every button end here and do not go on to the label's own handling.
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (tag != 3)
                label->move(label->pos() - QPoint(1, 1));
            OpenLink(tag, label->text());
        }
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps the mouse's offset from the frame's corner. Pressed at (500, 300) with the frame at (400,
// 250), it is (100, 50); a move to (520, 310) then puts the frame at (420, 260).
void TfrAboutForm::mousePressEvent(QMouseEvent* event)
{
    // The free client area drags the box like its caption.
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrAboutForm::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPosition().toPoint() - m_dragFrom);
    } else {
        // Moving over the form takes every underline away.
        for (QLabel* l : Links) {
            QFont f = l->font();
            f.setUnderline(false);
            l->setFont(f);
        }
    }
    QDialog::mouseMoveEvent(event);
}

void frDsgShowAbout(QWidget* parent)
{
    TfrAboutForm form(parent);
    ModalRuns::Run(&form);
}
