// The designer window's editing commands on the demo grade sheet: every kind of change undone and redone through
// the window's buttons, byte for byte; keys; command states; page commands with their question and tabs.
#include "platform/Registry.h"
#include "report/designer/core/FR_DsgEdit.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/ui/FR_SpeedButton.h"
#include "tests/report/designer/DsgTestSupport.h"
#include "tests/support/TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DsgEditUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegistryStore::SetFolder(dir.path());
        frEngineStart();
        frDesignerRestrictions = 0;
        frDesignerUiStart();
        report = std::make_unique<TfrReport>();
        frActiveReport = report.get();
    }
    void TearDown() override
    {
        designer.reset();
        frDesigner = nullptr;
        frActiveReport = nullptr;
        report.reset();
        frDesignerRestrictions = 0;
        frDesignerUiStop();
        frClearRegistries();
        frEngineStop();
        RegistryStore::SetFolder(QString());
    }
    void LoadGradeSheet()
    {
        ASSERT_TRUE(report->LoadTemplateFromFile(QStringLiteral(TERVALIS_SAMPLES "/school/Voti.frf")));
    }
    TfrDesignerForm& Open()
    {
        if (report->Pages.Count() == 0)
            report->Pages.Add();
        designer = std::make_unique<TfrDesignerForm>(true);
        designer->Page = report->Pages[0];
        frDesigner = designer.get();
        designer->FormShow();
        designer->show();
        designer->setWindowState(Qt::WindowNoState);
        designer->resize(1000, 700);
        QApplication::processEvents();
        return *designer;
    }
    TfrPage* Page() const { return designer->Document.Page(); }
    QByteArray Bytes() const { return frDsgPageRecords(*Page()); }
    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(designer->Surface(), &e);
    }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* s = designer->Surface();
        QMouseEvent e(type, QPointF(p), QPointF(s->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    }
    void Click(QPoint p)
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    void Button(const char* name)
    {
        auto* b = designer->findChild<TfrSpeedButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QList<TfrView*> Texts() const
    {
        QList<TfrView*> out;
        for (TfrView* v : Page()->Objects())
            if (v->ObjectType == gtMemo)
                out.append(v);
        return out;
    }
    void SelectOnly(const QList<TfrView*>& views)
    {
        designer->Document.UnselectAll();
        for (TfrView* v : views)
            designer->Document.SelectObject(v, true);
        designer->Document.UpdateSelectionRect();
        designer->UpdateCommands();
    }

    QTemporaryDir dir;
    std::unique_ptr<TfrReport> report;
    std::unique_ptr<TfrDesignerForm> designer;
};

TEST_F(DsgEditUiTest, EveryKindOfChangeOnTheGradeSheetUndoneAndRedoneByteForByte)
{
    LoadGradeSheet();
    Open();
    const QList<TfrView*> texts = Texts();
    ASSERT_GE(texts.size(), 3);
    // Each change runs as the user makes it; the selection it starts from is set first.
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    const Change changes[] = {
        {"mouse move", [&] {
             TfrView* v = Texts()[0];
             const QPoint at(v->Left + 3, v->Top + v->Height / 2);
             Click(at);
             Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
             Send(QEvent::MouseMove, at + QPoint(16, 8), Qt::NoButton, Qt::LeftButton);
             Send(QEvent::MouseButtonRelease, at + QPoint(16, 8), Qt::LeftButton, Qt::NoButton);
         }},
        {"ctrl arrow", [&] { SelectOnly({Texts()[1]}), Key(Qt::Key_Right, Qt::ControlModifier); }},
        {"shift arrow", [&] { SelectOnly({Texts()[1]}), Key(Qt::Key_Down, Qt::ShiftModifier); }},
        {"fit to grid", [&] { SelectOnly({Texts()[1]}), Button("GB3"); }},
        {"alignment", [&] { SelectOnly({Texts()[0], Texts()[2]}), Button("Align6"); }},
        {"front", [&] { SelectOnly({Texts()[0]}), Button("ZB1"); }},
        {"back", [&] { SelectOnly({Texts().last()}), Button("ZB2"); }},
        {"copy and paste by keys", [&] {
             SelectOnly({Texts()[2]});
             Key(Qt::Key_Insert, Qt::ControlModifier);
             Key(Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"delete by key", [&] { SelectOnly({Texts()[1]}), Key(Qt::Key_Delete); }},
        {"cut by key", [&] { SelectOnly({Texts()[0]}), Key(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"select all and delete", [&] { Button("SelAllB"), Button("CutB"); }},
    };
    QList<QByteArray> states{Bytes()};
    for (const Change& c : changes) {
        c.run();
        states.append(Bytes());
        EXPECT_TRUE(states.last() != states.at(states.size() - 2)) << c.what;
    }
    ASSERT_EQ(designer->Editor.UndoBuffer.Count(), std::size(changes));
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        Button("UndoB");
        EXPECT_TRUE(Bytes() == states.at(i)) << "undo of " << changes[i].what;
    }
    EXPECT_FALSE(designer->findChild<TfrSpeedButton*>(QStringLiteral("UndoB"))->isEnabled());
    for (qsizetype i = 1; i < states.size(); ++i) {
        Button("RedoB");
        EXPECT_TRUE(Bytes() == states.at(i)) << "redo of " << changes[i - 1].what;
    }
    EXPECT_FALSE(designer->findChild<TfrSpeedButton*>(QStringLiteral("RedoB"))->isEnabled());
}

TEST_F(DsgEditUiTest, CommandStatesFollowTheSelectionAndTheClipboard)
{
    TfrView* v = frCreateObjectByType(gtMemo, QString());
    v->SetBounds(20, 20, 96, 20);
    report->Pages.Add()->Add(v);
    v->ParentPage = report->Pages[0];
    Open();
    auto enabled = [&](const char* name) { return designer->Command(QLatin1String(name))->isEnabled(); };
    EXPECT_FALSE(enabled("CutB") || enabled("CopyB") || enabled("PstB") || enabled("UndoB") || enabled("ZB1"));
    SelectOnly({v});
    EXPECT_TRUE(enabled("CutB") && enabled("CopyB") && enabled("ZB1") && enabled("GB3"));
    EXPECT_FALSE(enabled("PstB"));
    Button("CopyB");
    EXPECT_TRUE(enabled("PstB"));
    EXPECT_TRUE(designer->N3->isEnabled());
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(enabled("UndoB"));
    EXPECT_FALSE(enabled("RedoB"));
    Button("UndoB");
    EXPECT_TRUE(enabled("RedoB"));
    // A new change empties redo.
    SelectOnly({v});
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(enabled("RedoB"));
}

TEST_F(DsgEditUiTest, DeletingAPageAsksAndTheTabsFollowTheSubreports)
{
    report->Pages.Add();
    report->Pages.Add();
    report->Pages.Add();
    auto* sub = static_cast<TfrSubReportView*>(frCreateObjectByType(gtSubReport, QString()));
    sub->SetBounds(10, 10, 100, 50);
    sub->ParentPage = report->Pages[0];
    report->Pages[0]->Add(sub);
    sub->CreateUniqueName();
    sub->SubPage = 2;
    Open();
    ASSERT_EQ(designer->Tab1->count(), 3);
    EXPECT_EQ(designer->Tab1->tabText(1), QStringLiteral("Pagina2"));
    EXPECT_EQ(designer->Tab1->tabText(2), sub->Name);
    TestSupport::MessageBoxRecorder boxes;
    boxes.Answer(MessageBoxes::mrNo);
    designer->SelectPage(1);
    designer->RunCommand(QStringLiteral("PgB2"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, frLoadEngineString(55005));
    EXPECT_EQ(boxes.Last().caption, frLoadEngineString(55006));
    EXPECT_EQ(report->Pages.Count(), 3);
    boxes.Answer(MessageBoxes::mrYes);
    designer->RunCommand(QStringLiteral("PgB2"));
    EXPECT_EQ(report->Pages.Count(), 2);
    EXPECT_EQ(designer->CurPage(), 0);
    EXPECT_EQ(sub->SubPage, 1);
    EXPECT_EQ(designer->Tab1->count(), 2);
    EXPECT_EQ(designer->Tab1->tabText(1), sub->Name);
    // A dialog form added; a single page is never deleted, and nothing is asked.
    designer->RunCommand(QStringLiteral("PgB4"));
    EXPECT_EQ(report->Pages.Count(), 3);
    EXPECT_EQ(designer->PageType(), 1);
    EXPECT_EQ(designer->CurPage(), 2);
    while (report->Pages.Count() > 1) {
        boxes.Answer(MessageBoxes::mrYes);
        designer->RunCommand(QStringLiteral("PgB2"));
    }
    boxes.Clear();
    designer->RunCommand(QStringLiteral("PgB2"));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(report->Pages.Count(), 1);
}

TEST_F(DsgEditUiTest, ATabDroppedOnAnotherMovesThePageAndClearsUndo)
{
    report->Pages.Add();
    TfrPage* second = report->Pages.Add();
    auto* sub = static_cast<TfrSubReportView*>(frCreateObjectByType(gtSubReport, QString()));
    sub->SetBounds(10, 10, 100, 50);
    sub->ParentPage = report->Pages[0];
    report->Pages[0]->Add(sub);
    sub->CreateUniqueName();
    sub->SubPage = 1;
    Open();
    SelectOnly({sub});
    Key(Qt::Key_Right, Qt::ControlModifier);
    ASSERT_TRUE(designer->Editor.CanUndo());
    designer->Tab1->moveTab(1, 0);
    EXPECT_EQ(report->Pages[0], second);
    EXPECT_EQ(sub->SubPage, 0);
    EXPECT_FALSE(designer->Editor.CanUndo());
    EXPECT_EQ(designer->Tab1->tabText(0), sub->Name);
    EXPECT_EQ(designer->Tab1->tabText(1), QStringLiteral("Pagina2"));
    EXPECT_TRUE(designer->GetModified());
}

}  // namespace
