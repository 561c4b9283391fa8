#pragma once
// Reports built in code for the building tests: a form owning the report and its data sets, bands and text
// objects placed on pages, in-memory tables, and the prepared pages read back object by object.
#include "TemplateFixtures.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassProgress.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_DBSet.h"

#include <QBuffer>
#include <QObject>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Readable failures: texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}'; }

// An object of a prepared page.
struct Placed {
    QString name;
    int left = 0;
    int top = 0;
    int height = 0;
    QString text;  // lines joined by "|", paragraph marks removed
};
using PlacedPage = std::vector<Placed>;

inline std::vector<PlacedPage> ReadPrepared(TfrReport& report)
{
    std::vector<PlacedPage> pages;
    for (int i = 0; i < report.EMFPages->Count(); ++i) {
        report.EMFPages->LoadPage(i);
        PlacedPage page;
        for (TfrView* v : report.EMFPages->Pages(i).Page->Objects()) {
            QString text = v->Memo.join(u'|');
            text.remove(QChar(frParagraphMark));
            page.push_back({v->Name, v->Left, v->Top, v->Height, text});
        }
        report.EMFPages->Pages(i).Page.reset();
        pages.push_back(std::move(page));
    }
    return pages;
}

// The texts of the objects whose name starts with `prefix`, in page order.
inline QStringList TextsOf(const PlacedPage& page, const QString& prefix)
{
    QStringList texts;
    for (const Placed& p : page)
        if (p.name.startsWith(prefix))
            texts.append(p.text);
    return texts;
}
inline QStringList TextsOf(const std::vector<PlacedPage>& pages, const QString& prefix)
{
    QStringList texts;
    for (const PlacedPage& p : pages)
        texts += TextsOf(p, prefix);
    return texts;
}
inline std::vector<int> TopsOf(const PlacedPage& page, const QString& prefix)
{
    std::vector<int> tops;
    for (const Placed& p : page)
        if (p.name.startsWith(prefix))
            tops.push_back(p.top);
    return tops;
}
// "Name=text" of every object in page order: the order in which bands printed.
inline QStringList Sequence(const std::vector<PlacedPage>& pages)
{
    QStringList seq;
    for (const PlacedPage& page : pages)
        for (const Placed& p : page)
            seq.append(p.text);
    return seq;
}

class BuildTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        delete report;
        form = std::make_unique<QObject>();
        form->setObjectName(QStringLiteral("fmReports"));
        report = new TfrReport(form.get());
        report->setObjectName(QStringLiteral("frReport1"));
        report->ShowProgress = false;
        page = AddPage(*report);
    }
    void TearDown() override
    {
        frProgressHook = {};
        frDialogPageHook = {};
        report = nullptr;
        form.reset();
        TemplateTest::TearDown();
    }

    TfrPage* AddPage(TfrReport& r)
    {
        TfrPage* p = r.Pages.Add();
        p->LeftMargin = p->TopMargin = p->RightMargin = p->BottomMargin = 20;
        p->Name = QStringLiteral("Page") + QString::number(r.Pages.Count());
        return p;
    }
    // The lowest position of the page's bands (before the page footer is taken off).
    int Bottom(TfrPage* p) const { return p->PrnInfo.PageHeight - p->BottomMargin; }

    TfrBandView* Band(TfrPage* p, int type, const QString& name, int top, int height, const QString& source = {},
                      quint16 flags = flBandOnFirstPage | flBandOnLastPage)
    {
        auto* b = new TfrBandView;
        b->SetBandType(type);
        b->Name = name;
        b->SetBounds(0, top, 700, height);
        b->FormatText = source;
        b->Flags = flags;
        p->Add(b);
        return b;
    }
    TfrMemoView* Text(TfrPage* p, const QString& name, int top, const QString& text, int left = 30, int width = 300,
                      int height = 16)
    {
        auto* m = new TfrMemoView;
        m->Name = name;
        m->SetBounds(left, top, width, height);
        m->Memo = QStringList{text};
        m->Flags = flWordWrap;  // not stretched unless a test says so
        p->Add(m);
        return m;
    }

    // A table on the form with an integer "iId" 1..n and the columns given per row.
    TClientDataSet* Table(const QString& name, const QStringList& columns, const std::vector<QVariantList>& rows)
    {
        auto* ds = new TClientDataSet(form.get());
        ds->setObjectName(name);
        TFieldDefs& defs = ds->FieldDefs();
        defs.Add(QStringLiteral("iId"), ftInteger);
        for (const QString& c : columns) {
            if (c.startsWith(u'r'))
                defs.Add(c, ftFloat);
            else if (c.startsWith(u'i'))
                defs.Add(c, ftInteger);
            else
                defs.Add(c, ftString, 40);
        }
        ds->CreateDataSet();
        int id = 0;
        for (const QVariantList& row : rows) {
            ds->Append();
            ds->FieldByName(QStringLiteral("iId"))->SetAsInteger(++id);
            for (qsizetype i = 0; i < columns.size() && i < row.size(); ++i) {
                TField* f = ds->FieldByName(columns[i]);
                if (row[i].isNull())
                    continue;
                if (columns[i].startsWith(u'r'))
                    f->SetAsFloat(row[i].toDouble());
                else if (columns[i].startsWith(u'i'))
                    f->SetAsInteger(row[i].toInt());
                else
                    f->SetAsString(row[i].toString());
            }
            ds->Post();
        }
        ds->First();
        return ds;
    }
    // The report's data source over a table, named "frDB" + the table's name.
    TfrDBDataSet* Source(TClientDataSet* ds)
    {
        auto* s = new TfrDBDataSet(form.get());
        s->setObjectName(QStringLiteral("frDB") + ds->objectName());
        s->SetDataSet(ds);
        return s;
    }

    std::vector<PlacedPage> Build(bool expected = true)
    {
        const qsizetype index = report->Pages.Pages().indexOf(page);
        const bool ok = report->PrepareReport();
        // The build puts the template back by reading it again: the page is a new object.
        if (index >= 0 && index < report->Pages.Count())
            page = report->Pages[static_cast<int>(index)];
        EXPECT_EQ(ok, expected);
        return ReadPrepared(*report);
    }

    // The pages built and read back, with the prepared pages' bytes as they are saved.
    std::pair<std::vector<PlacedPage>, QByteArray> BuildSaved()
    {
        std::vector<PlacedPage> pages = Build();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        report->EMFPages->SaveToStream(buffer);
        return {std::move(pages), bytes};
    }

    std::unique_ptr<QObject> form;
    TfrPage* page = nullptr;
};
