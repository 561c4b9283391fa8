// The end-of-validity date dialog: the date the user picks is the one handed back. With TERVALIS_SCREENSHOTS
// naming a folder the dialog is grabbed to a PNG there.
#include "FrameworkTest.h"

#include "framework/QzFDisableTime.h"
#include "platform/Clock.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FieldRefusal.h"
#include "tests/support/DateFieldKeys.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class DateForTrashTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        Clock::Set(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    }
};

TEST_F(DateForTrashTest, LooksAsDeclaredAndStartsAtToday)
{
    TfmQzDateForTrash form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Data di fine validità del dato"));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("&Conferma"));
    EXPECT_TRUE(form.Button1->isDefault());
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Button2"))->text(), QStringLiteral("&Annulla"));
    EXPECT_EQ(form.findChild<TDatePicker*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(form.findChild<QLabel*>(QStringLiteral("laDesc")));
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("Panel1")));
    EXPECT_EQ(form.Kind(), 0);
    EXPECT_EQ(form.ChosenDate, 0.0);
    form.SetKind(0);  // what the disable operation does: nothing changes
    EXPECT_EQ(form.Kind(), 0);

    const QString dir = qEnvironmentVariable("TERVALIS_SCREENSHOTS");
    if (!dir.isEmpty()) {
        form.DateTimePicker1->setDate(QDate(2024, 6, 30));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.grab().save(dir + QStringLiteral("/date-for-trash.png"));
    }
}

TEST_F(DateForTrashTest, ConfirmHandsBackThePickersDate)
{
    {
        TfmQzDateForTrash form;
        form.show();
        form.DateTimePicker1->setDate(QDate(2024, 6, 30));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.ChosenDate, EncodeDate(2024, 6, 30));  // not today
    }
    {
        TfmQzDateForTrash form;
        form.show();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.ChosenDate, EncodeDate(2024, 3, 15));  // untouched: today
    }
    {
        TfmQzDateForTrash form;
        form.show();
        form.DateTimePicker1->setFocus();
        form.DateTimePicker1->setDate(QDate(2023, 12, 31));
        QTest::keyClick(form.DateTimePicker1, Qt::Key_Return);  // the default button
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.ChosenDate, EncodeDate(2023, 12, 31));
    }
    {
        TfmQzDateForTrash form;
        form.show();
        form.DateTimePicker1->setDate(QDate(2024, 6, 30));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.ChosenDate, 0.0);
    }
    {
        TfmQzDateForTrash form;
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

// The date typed is the date handed back, however it is written; a text that is no date, or a day the calendar
// lacks, is told beside the picker and "&Conferma" keeps the dialog open until it is corrected.
TEST_F(DateForTrashTest, TheDateTypedIsTheDateChosenOrItIsRefused)
{
    struct Case {
        const char* typed;
        bool byEnter;      // confirmed with Enter in the picker, else with a click on "&Conferma"
        TDateTime chosen;  // 0: refused
        const char* refusal;
    };
    const Case cases[] = {
        {"30/06/2024", false, EncodeDate(2024, 6, 30), ""},
        {"1/7/2024", true, EncodeDate(2024, 7, 1), ""},
        {"31122023", false, EncodeDate(2023, 12, 31), ""},
        {"31/06/2024", false, 0, "La data 31/06/2024 non esiste."},
        {"30/06", true, 0, "\u00AB30/06\u00BB non è una data: scrivere giorno, mese e anno (gg/mm/aaaa)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfmQzDateForTrash form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QLineEdit* field = form.DateTimePicker1->Edit();
        // In with a click: the whole date is selected and the keys start a new one.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, field->height() / 2));
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        if (c.byEnter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_EQ(form.DateTimePicker1->Refusal(), QString::fromUtf8(c.refusal));
        if (c.chosen != 0) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.ChosenDate, c.chosen);
        } else {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.ChosenDate, 0.0);
            EXPECT_TRUE(field->hasFocus());
            // Told right under the picker, above the buttons: the dialog grows to make room.
            QApplication::processEvents();
            TFieldRefusal* line = TFieldRefusal::Of(form.DateTimePicker1);
            ASSERT_TRUE(line && line->isVisible());
            EXPECT_GT(line->geometry().top(), form.DateTimePicker1->geometry().bottom());
            EXPECT_LT(line->geometry().bottom(), form.Panel1->geometry().top());
            QTest::keyClicks(field, QStringLiteral("30/06/2024"));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.ChosenDate, EncodeDate(2024, 6, 30));
        }
    }
}

// A date typed on the picker's calendar and Enter: the date typed is the one handed back, or it is refused beside
// the picker and the dialog stays; a day before year 1 given to the picker is no date and is not confirmed.
TEST_F(DateForTrashTest, TheDateTypedOnTheCalendarIsTheDateChosenOrItIsRefused)
{
    for (const TestSupport::TypedDate& c : TestSupport::kTypedDates) {
        SCOPED_TRACE(c.typed);
        TfmQzDateForTrash form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.DateTimePicker1->setFocus();
        QTest::keyClick(form.DateTimePicker1->Edit(), Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(form.DateTimePicker1->PopupVisible());
        TestSupport::TypeKeys(QString::fromLatin1(c.typed));
        TestSupport::PressKey(Qt::Key_Return);
        if (c.date.isValid()) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.ChosenDate, DateTimeFromQDate(c.date));
        } else {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.ChosenDate, 0.0);
            EXPECT_FALSE(form.DateTimePicker1->Refusal().isEmpty());
        }
    }
    TfmQzDateForTrash form;
    form.show();
    form.DateTimePicker1->setDate(QDate(-1, 12, 31));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ChosenDate, 0.0);
    EXPECT_EQ(form.DateTimePicker1->Refusal(), QStringLiteral("Inserire una data (gg/mm/aaaa)."));
}

TEST_F(DateForTrashTest, GeneratedControlsNeedAParent)
{
    TMyControls controls;
    QList<QPair<int, int>> changes;
    controls.OnChange = [&](int a, int b) { changes.append({a, b}); };
    EXPECT_EQ(controls.AddControl(new QLabel), -1);  // no parent: nothing added (and nothing leaked)
    EXPECT_EQ(controls.Count(), 0);
    QWidget parent;
    controls.Parent = &parent;
    QPointer<QLabel> label = new QLabel;
    EXPECT_EQ(controls.AddControl(label), 0);
    EXPECT_EQ(controls.Controls(0), label.data());
    EXPECT_EQ(label->parentWidget(), &parent);
    controls.Blocked = true;
    EXPECT_EQ(controls.AddControl(new QLabel), -1);
    controls.Clear();
    EXPECT_FALSE(controls.Blocked);
    EXPECT_EQ(controls.Count(), 0);
    EXPECT_TRUE(label.isNull());
    EXPECT_EQ(changes, (QList<QPair<int, int>>{{0, 1}}));
}

}  // namespace
