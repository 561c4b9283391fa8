#pragma once
// A writer on the pack's base that keeps a copy of every page's records, writes one line per record into the main
// file and, when asked, one further file per page through the output set.
#include "report/export/core/ZeZA_E_Main.h"

#include <QFileInfo>
#include <QIODevice>

#include <vector>

class TTestWriter : public TZezaExportFilter {
    Q_OBJECT
public:
    using TZezaExportFilter::TZezaExportFilter;

    struct Page {
        std::vector<TZezaDataRec> data;
        std::vector<TZezaTextRec> texts;
        double width = 0, height = 0, widthPt = 0, heightPt = 0;
    };
    std::vector<Page> pages;
    std::vector<TZezaTextRec> written;  // what WriteTextRecord received
    bool pageFiles = false;

    void EndPage() override
    {
        Page page;
        for (const auto& r : DataRecords())
            page.data.push_back(*r);
        for (const auto& r : TextRecords())
            page.texts.push_back(*r);
        page.width = PageWidth();
        page.height = PageHeight();
        page.widthPt = PageWidthPt();
        page.heightPt = PageHeightPt();
        pages.push_back(std::move(page));
        if (Stream)
            Stream->write(QByteArray::number(PageIndex() + 1) + " page\n");
        if (pageFiles) {
            const QString name = QFileInfo(FileName).absolutePath() + u'/' +
                                 ZezaPageFileName(FileName, PageIndex() + 1, QStringLiteral("txt"));
            Output().WriteFile(name, "new page " + QByteArray::number(PageIndex() + 1));
        }
        TZezaExportFilter::EndPage();
    }
    void WriteTextRecord(const TZezaTextRec& record) override { written.push_back(record); }

    using TZezaExportFilter::Rasterise;
};

// A writer class of its own, to find the options dialog by the nearest class.
class TOtherWriter : public TTestWriter {
    Q_OBJECT
public:
    using TTestWriter::TTestWriter;
};
