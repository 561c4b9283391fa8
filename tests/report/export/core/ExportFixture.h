#pragma once
// Every export test runs between an engine start and stop with the add-in objects and the export library started,
// over a report whose prepared pages the test fills object by object.
#include "platform/RichText.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/export/core/FR_E_Start.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_Rich.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A bitmap file of one colour.
inline QByteArray Bmp(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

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

    // A prepared page of the paper (A4 unless `size` says; orientation 0 portrait, 1 landscape) holding what
    // `fill` adds.
    void Page(const std::function<void(TfrPage&)>& fill, int orientation = 0, int size = 9)
    {
        TfrEMFPages& pages = *report->EMFPages;
        TfrPage paper(size, 0, 0, -1, orientation);
        pages.Add(&paper);
        const int index = pages.Count() - 1;
        TfrEMFPage& record = pages[index];
        record.Page = std::make_unique<TfrPage>(size, 0, 0, -1, orientation);
        fill(*record.Page);
        pages.StorePage(index);
        record.Page.reset();
    }
    // A prepared A4 page holding the objects (taken over), in order.
    void AddPage(const std::vector<TfrView*>& views)
    {
        Page([&](TfrPage& page) {
            for (TfrView* view : views)
                page.Add(view);
        });
    }

    static TfrPictureView* Picture(TfrPage& page, const QString& name, int left, int top, int width, int height,
                                   QRgb color = qRgb(200, 30, 40))
    {
        auto* picture = new TfrPictureView;
        picture->Name = name;
        picture->Picture.SetData(frikBitmap, Bmp(width, height, QColor::fromRgb(color)));
        picture->SetBounds(left, top, width, height);
        page.Add(picture);
        return picture;
    }
    static TfrRichView* Rich(TfrPage& page, const QString& name, int left, int top, const QByteArray& rtf,
                             int height = 60)
    {
        auto* rich = new TfrRichView;
        rich->Name = name;
        rich->SetBounds(left, top, 400, height);
        RichText::LoadRtf(rich->RichEdit(), rtf);
        page.Add(rich);
        return rich;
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
