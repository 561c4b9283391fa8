#pragma once
// Every export test runs between an engine start and stop with the add-in objects and the export library started,
// over a report whose prepared pages the test fills object by object.
#include "platform/RichText.h"
#include "platform/Win1252.h"
#include "platform/data/ClientDataSet.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/export/core/FR_E_Start.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"
#include "platform/Canvas.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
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
        form.reset();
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

    // A prepared A4 page holding one shape, "Forma", in `box`.
    void ShapePage(quint8 kind, float pen, const QRect& box, quint16 sides = frftNone)
    {
        auto* shape = new TfrShapeView;
        shape->Name = QStringLiteral("Forma");
        shape->ShapeKind = kind;
        shape->FrameWidth = pen;
        shape->FrameTyp = sides;
        shape->SetBounds(box.x(), box.y(), box.width(), box.height());
        AddPage({shape});
    }
    // The first prepared page as the preview draws it, one pixel per report unit.
    QImage FirstPageAsPreviewed()
    {
        TfrEMFPage& info = report->EMFPages->Pages(0);
        info.Visible = true;
        QImage preview(info.PrnInfo.PageWidth, info.PrnInfo.PageHeight, QImage::Format_RGB32);
        preview.fill(Qt::white);
        TCanvas canvas(&preview);
        report->EMFPages->Draw(0, canvas, preview.rect());
        return preview;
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

    // A ticked check box with every frame side.
    static TfrCheckBoxView* CheckBox(TfrPage& page, const QString& name, int left, int top)
    {
        auto* box = new TfrCheckBoxView;
        box->Name = name;
        box->Memo = QStringList{QStringLiteral("1")};
        box->SetBounds(left, top, 16, 16);
        box->FrameTyp = 15;
        page.Add(box);
        return box;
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

    // Every file the export of `from` (the fixture's report unless given) wrote into a folder of its own, by name.
    std::map<QString, QByteArray> ExportInto(TfrExportFilter& filter, const QString& folder, const QString& file,
                                             TfrReport* from = nullptr)
    {
        filter.ShowDialog = false;
        EXPECT_TRUE(QDir(dir.path()).mkpath(folder));
        (from ? from : report)->ExportTo(&filter, Path(folder + u'/' + file));
        std::map<QString, QByteArray> files;
        QDirIterator it(Path(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(Path(folder)).relativeFilePath(path)] = Read(path);
        }
        return files;
    }

    // The program's form ("fmStampa") holding the table "cdsAlunni" of the fields given (texts of 40 characters)
    // and the report's data source "frDBAlunni" over it, where a report built in code finds them. The table is
    // made, empty.
    TClientDataSet* PupilsForm(const std::vector<std::pair<QString, TFieldType>>& fields)
    {
        form = std::make_unique<QObject>();
        form->setObjectName(QStringLiteral("fmStampa"));
        auto* table = new TClientDataSet(form.get());
        table->setObjectName(QStringLiteral("cdsAlunni"));
        for (const auto& [name, type] : fields)
            table->FieldDefs().Add(name, type, type == ftString ? 40 : 0);
        table->CreateDataSet();
        auto* source = new TfrDBDataSet(form.get());
        source->setObjectName(QStringLiteral("frDBAlunni"));
        source->SetDataSet(table);
        return table;
    }

    TfrReport* report = nullptr;
    std::unique_ptr<QObject> form;  // reports built in code may belong to it: they go first
    QTemporaryDir dir;
};
