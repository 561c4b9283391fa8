#pragma once
// The class and single-pupil entry windows as a sibling program runs them: the sibling modes' school in the working
// folder (or the office's database filled with it), a main window whose MDI area takes the windows, the entry
// windows' classes registered, message boxes and modal runs answered by the test.
#include "tests/grading/ChooserFixture.h"

#include "controls/ImgList.h"
#include "framework/QzCAtt.h"
#include "framework/QzCLink.h"
#include "framework/QzCPageControl.h"
#include "framework/QzFMDIMain.h"
#include "framework/QzFSplash.h"
#include "grading/qovFCarCls.h"
#include "grading/qovFCarMat.h"
#include "grading/qovFCarSave.h"
#include "grading/qovFCarSng.h"
#include "grading/qovFSelItem.h"
#include "grading/qovRCarCre.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarFin.h"
#include "grading/qovRCarGdz.h"
#include "grading/qovRCarNot.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Screen.h"
#include "samples/generator/DemoSchool.h"

#include <QCheckBox>
#include <QMdiSubWindow>
#include <QTabBar>

#include <optional>

namespace GradingTest {

template <class Base>
class EntryWindowFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        QDir().mkpath(this->MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY),
                                this->MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        if (!QFileInfo::exists(this->WorkPath(QStringLiteral("ClsCre.xml"))))
            DemoSchool::WriteSiblingFiles(this->WorkDir());
        TfmQzSplash::SetDelayOverride(0);
        Screen::SetSize({640, 480});
        boxes.emplace();
        runs.emplace();
        qovRegisterCarMat();
        qovRegisterCarCls();
        qovRegisterCarSng();
    }
    void TearDown() override
    {
        if (QPointer<TfmqovSelItem> picker = TfmqovSelItem::Current())
            delete picker.data();
        // Closed as the program ends: no question.
        main.reset();
        this->FlushDeletes();
        qovUnregisterCarSng();
        qovUnregisterCarCls();
        qovUnregisterCarMat();
        this->ResetModules();
        runs.reset();
        boxes.reset();
        TfmQzSplash::SetDelayOverride(-1);
        Base::TearDown();
    }

    // The modules in the mode and the main window shown.
    void Start(const QString& mode)
    {
        this->CreateModules(mode);
        main.reset(QzCreateForm<TfmQzMDIMain>());
        main->lkMain->SetAreaType(xayAlunni);
        main->setWindowState(Qt::WindowNoState);
        main->resize(1200, 800);
        main->show();
        this->FlushDeletes();
    }

    static TfmqovCarCls* ClassWindow() { return qobject_cast<TfmqovCarCls*>(dmqovActivations()->ClassWindow.data()); }
    static TfmqovCarSng* SingleWindow() { return qobject_cast<TfmqovCarSng*>(dmqovActivations()->SingleWindow.data()); }

    QStringList VisibleTabs(TQzPageControl* pages) const
    {
        QStringList tabs;
        for (int i = 0; i < pages->PageCount(); ++i)
            if (pages->TabVisible(i))
                tabs.append(pages->TabBar()->tabText(i));
        return tabs;
    }

    // The first unlocked data cell of a grid whose record of type R says it may be typed into.
    template <class R>
    static std::pair<int, int> FreeCell(TqurStringGrid* grid)
    {
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            for (int c = grid->nColIntest; c < grid->ColCount(); ++c)
                if (auto rec = grid->Objects<R>(c, r); rec && !rec->Locked)
                    return {c, r};
        return {-1, -1};
    }

    // Types into a cell, leaving the editor open on it.
    static void TypeInto(TqurStringGrid* grid, int col, int row, const QString& text)
    {
        if (grid->Col() != col || grid->Row() != row) {
            ASSERT_TRUE(grid->FocusCell(col, row));
        }
        if (!(grid->InplaceEditor() && grid->InplaceEditor()->isVisible()))
            QTest::keyClicks(grid, text.left(1));
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(grid->InplaceEditor(), text);
    }

    void AnswerSave(std::function<void(TfmqovCarSave*)> inspect, std::function<void(TfmqovCarSave*)> answer)
    {
        runs->Drive([=](QObject* window) {
            auto* dialog = qobject_cast<TfmqovCarSave*>(window);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 2;
            if (inspect)
                inspect(dialog);
            answer(dialog);
            return dialog->isVisible() ? 0 : dialog->result();
        });
    }

    static QStringList Ticked(TfmqovCarSave* d)
    {
        QStringList ticked;
        for (QCheckBox* b : {d->cbVot, d->cbVtp, d->cbTas, d->cbAss, d->cbAiu, d->cbNot, d->cbDeb, d->cbFin,
                             d->cbCre, d->cbGdz})
            if (b->isChecked())
                ticked.append(b->text());
        return ticked;
    }

    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& r : boxes->Requests())
            texts.append(r.text);
        return texts;
    }

    std::optional<TestSupport::MessageBoxRecorder> boxes;
    std::optional<TestSupport::ModalRunRecorder> runs;
    std::unique_ptr<TfmQzMDIMain> main;
};

}  // namespace GradingTest
