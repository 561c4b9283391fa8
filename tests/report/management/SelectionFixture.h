#pragma once
// Reports over the framework's record source on a fresh embedded database: a table of 50 pupils (N 1 to 50, their
// names), an SQL client data set over it with a filter marker, the record source "frdAlunni" of a one-band
// report, the framework started (its selection window registered) and the image library installed.
#include "ManagementFixture.h"

#include "controls/DBGrids.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "framework/QzCSQLConnection.h"
#include "framework/QzFMultiSelect.h"
#include "framework/QzRMultiSelect.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUStart.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "platform/data/Field.h"
#include "platform/data/SQLClientDataSet.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/management/QzCfrDBDataset.h"
#include "report/management/QzCfrReport.h"
#include "tests/support/FirebirdDatabase.h"
#include "tests/support/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class SelectionTest : public ManagementTest {
protected:
    static constexpr const char* kPupils =
        "SELECT T.N, T.S FROM TFLT_ALUNNO T WHERE 1=1 /*AND QZRPTFILTER*/ ORDER BY T.N";

    void SetUp() override
    {
        ManagementTest::SetUp();
        ASSERT_TRUE(m_installed->Install());
        db = std::make_unique<TestSupport::FirebirdDatabase>();
        connection = std::make_unique<TQzSQLConnection>();
        connection->LoginPrompt = false;
        QStringList schema = TestSupport::KeySchema();
        schema.append(QStringLiteral("CREATE TABLE TFLT_ALUNNO (N INTEGER NOT NULL PRIMARY KEY, S VARCHAR(30))"));
        for (int n = 1; n <= 50; ++n)
            schema.append(QStringLiteral("INSERT INTO TFLT_ALUNNO VALUES (%1, 'Alunno %1')").arg(n));
        db->Create(*connection, schema);
        SetQzSQLConnection(connection.get());
        QzFramework::Start();

        form = std::make_unique<QObject>();
        form->setObjectName(QStringLiteral("dmReport"));
        Screen::AddForm(form.get());
        pupils = new TSQLClientDataSet(form.get());
        pupils->setObjectName(QStringLiteral("scdAlunni"));
        pupils->SetDBConnection(connection.get());
        pupils->SetCommandText(QString::fromLatin1(kPupils));
        source = new TQzfrDBDataSet(form.get());
        source->setObjectName(QStringLiteral("frdAlunni"));
        source->SetDataSet(pupils);
    }
    void TearDown() override
    {
        frProgressHook = {};
        qzReport.reset();
        Screen::RemoveForm(form.get());
        form.reset();
        QzFramework::Stop();
        SetQzSQLConnection(nullptr);
        QzDBUtil::Finalize();
        connection.reset();
        db.reset();
        m_installed.reset();
        ManagementTest::TearDown();
    }

    // The report: one page whose master band runs over the record source and prints the pupil's number.
    TQzfrReport& Report()
    {
        qzReport = std::make_unique<TQzfrReport>(form.get());
        qzReport->setObjectName(QStringLiteral("frReport2"));
        qzReport->ShowProgress = false;
        TfrPage* page = qzReport->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 20;
        auto* band = new TfrBandView;
        band->SetBandType(frbtMasterData);
        band->Name = QStringLiteral("MasterData1");
        band->SetBounds(0, 100, 700, 18);
        band->FormatText = QStringLiteral("frdAlunni");
        band->Flags = flBandOnFirstPage | flBandOnLastPage;
        page->Add(band);
        auto* memo = new TfrMemoView;
        memo->Name = QStringLiteral("Numero");
        memo->SetBounds(30, 100, 300, 16);
        memo->Memo = QStringList{QStringLiteral("[scdAlunni.\"N\"]")};
        page->Add(memo);
        return *qzReport;
    }
    // The numbers the prepared pages hold, in page order.
    QList<int> Printed()
    {
        QList<int> numbers;
        for (int i = 0; i < qzReport->EMFPages->Count(); ++i) {
            qzReport->EMFPages->LoadPage(i);
            for (TfrView* v : qzReport->EMFPages->Pages(i).Page->Objects())
                if (v->Name == QLatin1String("Numero"))
                    numbers.append(v->Memo.join(QString()).remove(QChar(frParagraphMark)).trimmed().toInt());
            qzReport->EMFPages->Pages(i).Page.reset();
        }
        return numbers;
    }
    // One iteration as a band runs it: the numbers of the records visited.
    QList<int> Iterate()
    {
        QList<int> seen;
        source->Init();
        source->First();
        while (!source->Eof() && seen.size() < 60) {
            seen.append(pupils->FieldByName(QStringLiteral("N"))->AsInteger());
            source->Next();
        }
        source->Exit();
        return seen;
    }

    // Drives the selection window: shown, `choose` run on it, then OK clicked.
    static TestSupport::ModalRunRecorder::Driver Choose(std::function<void(TfmQzMultiSelect&)> choose)
    {
        return [choose = std::move(choose)](QObject* w) {
            auto* window = qobject_cast<TfmQzMultiSelect*>(w);
            EXPECT_NE(window, nullptr);
            if (!window)
                return int(MessageBoxes::mrCancel);
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            choose(*window);
            QTest::mouseClick(window->buOk, Qt::LeftButton);
            return window->result();
        };
    }
    // Selects the rows of these numbers, in this order, as Ctrl+clicks would.
    static void Pick(TfmQzMultiSelect& window, const QList<int>& numbers)
    {
        for (int n : numbers) {
            ASSERT_TRUE(window.xqcMultiSelect->Locate(QStringLiteral("N"), n));
            window.frQzMultiSel->grFrame->SelectedRows().SetCurrentRowSelected(true);
        }
    }
    // Clicks the title of the grid's column `index` `times` times (the column sortable both ways).
    static void SortBy(TfmQzMultiSelect& window, int index, int times)
    {
        TQzDBGrid* grid = window.frQzMultiSel->grFrame;
        grid->ColsIndex().Add(grid->Columns().Items(index), QStringLiteral("N"), QStringLiteral("N"));
        for (int i = 0; i < times; ++i) {
            QHeaderView* h = grid->horizontalHeader();
            const QPoint at(h->sectionViewportPosition(index) + h->sectionSize(index) / 2, h->height() / 2);
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
        }
    }

    std::unique_ptr<TestSupport::FirebirdDatabase> db;
    std::unique_ptr<TQzSQLConnection> connection;
    std::unique_ptr<QObject> form;
    TSQLClientDataSet* pupils = nullptr;
    TQzfrDBDataSet* source = nullptr;
    std::unique_ptr<TQzfrReport> qzReport;

private:
    std::optional<InstalledImageLibrary> m_installed{std::in_place};
};
