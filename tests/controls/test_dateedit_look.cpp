// How the date edit looks: a small dialog with a date edit whose calendar drops down, and the date dialog. With
// TERVALIS_SCREENSHOTS naming a folder the pictures are kept there as PNG files (run under Xvfb with
// QT_QPA_PLATFORM=xcb to see the real screen).
#include "controls/DateEdit.h"
#include "controls/PickDate.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using DateEditLookTest = ControlsTest;

bool LookRed(QColor c)
{
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}

int DarkPixels(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
    return dark;
}

}  // namespace

TEST_F(DateEditLookTest, DialogWithAnOpenDateEdit)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Parametri di stampa"));
    form.resize(300, 110);
    auto* label = new QLabel(QStringLiteral("Data dello scrutinio:"), &form);
    label->setGeometry(12, 16, 130, 21);
    auto* edit = new TDateEdit(&form);
    edit->setGeometry(150, 16, 100, 21);
    edit->ApplyDate(EncodeDate(2026, 6, 10));
    AddOkCancel(form, {134, 74});
    ASSERT_TRUE(ShowActive(form));

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    auto* popup = qobject_cast<TPopupCalendar*>(edit->Popup());
    ASSERT_TRUE(edit->PopupVisible());
    ASSERT_TRUE(popup->isVisible());
    (void)QTest::qWaitFor([&] { return popup->windowHandle()->isExposed(); }, 500);
    QTest::qWait(50);

    // Under the edit, right edges aligned; the edit keeps the focus.
    ExpectDropsUnder(*popup, *edit);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(popup->TitleLabel()->text(), QStringLiteral("giugno, 2026"));

    // The Sunday column in red, the four arrows drawn.
    TLocCalendar* cal = popup->Calendar();
    const QImage calendar = cal->viewport()->grab().toImage();
    int red = 0;
    for (int row = 0; row < 7; ++row) {
        const QRect r = cal->CellRect(6, row);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                red += LookRed(calendar.pixelColor(x, y)) ? 1 : 0;
    }
    EXPECT_GT(red, 20);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(DarkPixels(popup->NavigationButton(i)->grab().toImage()), 8) << i;
    EXPECT_GT(DarkPixels(edit->Button()->grab().toImage()), 10);

    KeepShot(ScreenOf({&form, popup}), "dateedit_open.png");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->PopupVisible());
}

TEST_F(DateEditLookTest, DateDialog)
{
    TestSupport::ModalRunRecorder runs;
    runs.Drive([](QObject* window) {
        auto* dialog = qobject_cast<TSelectDateDlg*>(window);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(50);
        // The title fits its label, the buttons their panel.
        EXPECT_LE(dialog->TitleLabel->fontMetrics().horizontalAdvance(dialog->TitleLabel->text()),
                  dialog->TitleLabel->width());
        EXPECT_EQ(dialog->OkButton->geometry().bottom(), dialog->BottomPanel->height() - 1);
        EXPECT_EQ(dialog->Calendar->DefaultColWidth(), (dialog->Calendar->viewport()->width() - 6) / 7);
        KeepShot(dialog->grab().toImage(), "datedialog.png");
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            KeepShot(ScreenOf({dialog}), "datedialog_screen.png");
        dialog->hide();
        return int(MessageBoxes::mrCancel);
    });
    TDateTime date = EncodeDate(2026, 6, 10);
    EXPECT_FALSE(SelectDateDialog(date, QStringLiteral("Data dello scrutinio"), Mon, {}, clRed, DayBit(Sun)));
}
