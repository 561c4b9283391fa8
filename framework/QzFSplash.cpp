/*
 * Shows a bitmap in a raised frame while the program starts and holds the start-up for a given
 * time. ShowSplash builds the window, shows it and then calls Wait, whose nested event loop keeps
 * painting alive. A delay shared by the whole process can replace the caller's seconds.
 */
#include "framework/QzFSplash.h"

#include "framework/QzUImgList.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Here -1 means no override, while 0 is a real override that means no waiting.
int& Override()
{
    static int seconds = -1;
    return seconds;
}

constexpr int kPanelBorder = 2;

}  // namespace

TfmQzSplash::TfmQzSplash(QWidget* owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    const QImage picture = LoadBitmapFromImageDLL(QStringLiteral("QZSPLASH"));
    setObjectName(QStringLiteral("fmQzSplash"));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("paMain"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(kPanelBorder);
    m_image = new QLabel(m_panel);
    m_image->setObjectName(QStringLiteral("imSplash"));
    m_image->setPixmap(QPixmap::fromImage(picture));
    m_image->setFixedSize(picture.size());
    auto* inner = new QVBoxLayout(m_panel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_image);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);
    // A 400x300 picture with a border of 2 gives a 404x304 window.
    setFixedSize(picture.width() + 2 * BorderWidth(), picture.height() + 2 * BorderWidth());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Screen::AddForm(this);
}

TfmQzSplash::~TfmQzSplash()
{
    Screen::RemoveForm(this);
}

int TfmQzSplash::BorderWidth() const
{
    return m_panel->frameWidth();
}

TfmQzSplash* TfmQzSplash::ShowSplash(QWidget* owner, int seconds)
{
    auto* splash = new TfmQzSplash(owner);
    splash->show();
    // Gives the window a chance to paint even when Wait returns at once.
    QApplication::processEvents();
    Wait(seconds);
    return splash;
}

void TfmQzSplash::Wait(int seconds)
{
    // The override wins even at 0; without it Wait(3) gives 3000 ms, and a negative count becomes
    // 0.
    const int ms = (Override() >= 0 ? Override() : qMax(0, seconds)) * 1000;
    if (ms == 0)
        return;
    // A plain sleep would leave the splash blank wherever its first paint comes after the sleep began.
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    // User input is not lost: it stays queued until events are next processed without this flag.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void TfmQzSplash::SetDelayOverride(int seconds)
{
    Override() = seconds < 0 ? -1 : seconds;
}

int TfmQzSplash::DelayOverride()
{
    return Override();
}
