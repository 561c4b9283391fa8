// The end-of-validity date dialog: the date the user picks is the one handed back. With TERVALIS_SCREENSHOTS
// naming a folder the dialog is grabbed to a PNG there.
#include "FrameworkTest.h"

#include "framework/QzFDisableTime.h"
#include "platform/Clock.h"

#include <QDateEdit>
#include <QLabel>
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
    EXPECT_EQ(form.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->date(), QDate(2024, 3, 15));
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
