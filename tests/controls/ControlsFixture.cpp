/*
 * Pins the date and main-form globals to known values around each case, and gives tests pictures,
 * dialog buttons and geometry checks. ScreenOf builds an image that KeepShot stores only when the
 * environment names a folder, so a plain run writes nothing. ShowActive shows a dialog and reports
 * whether it became active.
 */
#include "tests/controls/ControlsFixture.h"

#include "controls/AppUtils.h"
#include "controls/DateUtil.h"
#include "platform/Clock.h"
#include "platform/FormatSettings.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

void ControlsTest::SetUp()
{
    CenturyWindow = 60;
    ResetFormatSettings();
    Clock::Set(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    SetMainForm(nullptr);
}

void ControlsTest::TearDown()
{
    CenturyWindow = 60;
    ResetFormatSettings();
    SetMainForm(nullptr);
}

void KeepShot(const QImage& image, const char* name)
{
    const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    if (!dir.isEmpty())
        image.save(dir + u'/' + QString::fromLatin1(name));
}

QImage ScreenOf(const QList<QWidget*>& windows)
{
    QRect area;
    for (QWidget* w : windows)
        area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    area.adjust(-8, -8, 8, 8);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage();
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter p(&image);
    // Screen positions become image positions by subtracting the area's corner: a lone window at
    // (100, 50) has its area start at (92, 42) and is drawn at (8, 8). Later windows in the list
    // cover earlier ones.
    for (QWidget* w : windows)
        p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - area.topLeft(), w->grab());
    return image;
}

void AddOkCancel(QDialog& form, QPoint okAt)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setDefault(true);
    ok->setGeometry(okAt.x(), okAt.y(), 75, 25);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), &form);
    cancel->setGeometry(okAt.x() + 81, okAt.y(), 75, 25);
}

bool ShowActive(QDialog& form)
{
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

void ExpectDropsUnder(const QWidget& popup, const QWidget& edit)
{
    const QRect drop = popup.geometry();
    const QRect at(edit.mapToGlobal(QPoint(0, 0)), edit.size());
    // QRect::bottom() is the last row inside: an edit at y 100, 21 high, ends at 120, so the popup
    // starts at 121.
    EXPECT_EQ(drop.top(), at.bottom() + 1);
    EXPECT_EQ(drop.right(), at.right());
}
