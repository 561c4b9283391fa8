#pragma once
// Every export test runs between an engine start and stop with the add-in objects and the export library started,
// over a report whose prepared pages the test fills object by object.
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/FR_E_Start.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

class ExportFixture : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
        frExportStart();
        report = new TfrReport;
        report->ShowProgress = false;
        frActiveReport = report;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        delete report;
        frActiveReport = nullptr;
        frExportStop();
        frObjectsStop();
        frClearRegistries();
        frEngineStop();
    }

    // A prepared A4 page holding the objects (taken over), in order.
    void AddPage(const std::vector<TfrView*>& views)
    {
        TfrEMFPages& pages = *report->EMFPages;
        TfrPage paper(9, 0, 0, -1, 0);
        pages.Add(&paper);
        const int index = pages.Count() - 1;
        TfrEMFPage& record = pages[index];
        record.Page = std::make_unique<TfrPage>(9, 0, 0, -1, 0);
        for (TfrView* view : views)
            record.Page->Add(view);
        pages.StorePage(index);
        record.Page.reset();
    }

    static TfrMemoView* Memo(const QString& name, const QStringList& lines, QRect bounds, int alignment = 0)
    {
        auto* memo = new TfrMemoView;
        memo->Name = name;
        memo->Memo = lines;
        memo->Alignment = alignment;
        memo->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return memo;
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The names in the folder, sorted, hidden files included.
    QStringList Folder() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TfrReport* report = nullptr;
    QTemporaryDir dir;
};
