/*
 * Builds a report over generated rows and measures how far the work run on it raises the process's
 * resident memory. ListReport's constructor does all the setup in order: field definitions, rows,
 * data source, then the page with its bands and texts, leaving the caller to prepare the report.
 * PeakMemory is independent of it: construct it just before the measured work and call RiseMB just
 * after. Both its readings come from /proc/self through StatusKb, so the figures depend on Linux.
 */
#pragma once
// The list report the building and export benchmarks run: a page header with a title, one master band of four text
// objects (an integer, a text, a date and an amount shown "#,##0.00") over a client data set of `records` rows, and
// a page footer "Pagina [PAGE#]"; and the resident high-water mark, reset before each size.
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassValues.h"
#include "report/engine/core/FR_DBSet.h"

#include <QObject>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace BenchList {

// The key is matched as a line prefix and needs its colon, since the number is parsed right behind
// it: "VmRSS:   5120 kB" gives 5120, stoll skipping the blanks and stopping at the unit. Returns
// -1 when no line matches or the file cannot be read.
inline qint64 StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size()));
    return -1;
}

// Resets the resident high-water mark; RiseMB tells how far it rose above the resident size at the reset.
class PeakMemory {
public:
    PeakMemory()
    {
        // Writing 5 here makes the kernel drop VmHWM back to the current resident size; otherwise
        // a higher peak from earlier work would hide this one's.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        m_before = StatusKb("VmRSS:");
    }
    double RiseMB() const { return static_cast<double>(StatusKb("VmHWM:") - m_before) / 1024.0; }

private:
    qint64 m_before = 0;
};

// The data set, its source and the report are all created with `form` as parent; the struct itself
// deletes none of them.
struct ListReport {
    QObject form;
    TClientDataSet* data = nullptr;
    TfrReport* report = nullptr;

    explicit ListReport(int records)
    {
        form.setObjectName(QStringLiteral("fmBench"));
        data = new TClientDataSet(&form);
        data->setObjectName(QStringLiteral("cdsPupils"));
        TFieldDefs& defs = data->FieldDefs();
        defs.Add(QStringLiteral("iId"), ftInteger);
        defs.Add(QStringLiteral("sName"), ftString, 40);
        defs.Add(QStringLiteral("dBirth"), ftDate);
        defs.Add(QStringLiteral("rAmount"), ftFloat);
        data->CreateDataSet();
        // Looked up once, after CreateDataSet, so that the loop does no search by name per row.
        TField* id = data->FieldByName(QStringLiteral("iId"));
        TField* name = data->FieldByName(QStringLiteral("sName"));
        TField* birth = data->FieldByName(QStringLiteral("dBirth"));
        TField* amount = data->FieldByName(QStringLiteral("rAmount"));
        // "Alunno numero <i>": the prefix with the digits written after it, in one allocation.
        const QString prefix = QStringLiteral("Alunno numero ");
        char digits[16];
        for (int i = 1; i <= records; ++i) {
            data->Append();
            id->SetAsInteger(i);
            const char* end = std::to_chars(digits, digits + sizeof digits, i).ptr;
            // The size must be exactly what the two copies below write, as the characters start
            // uninitialized: for 42, 14 + 2 = 16.
            QString text(prefix.size() + (end - digits), Qt::Uninitialized);
            QChar* out = std::copy(prefix.cbegin(), prefix.cend(), text.data());
            for (const char* c = digits; c != end; ++c)
                *out++ = QLatin1Char(*c);
            name->SetAsString(text);
            // Dates cycle over 3000 days: row 2999 gives 38999, row 3000 is back at 36000.
            // BareWriter repeats this formula and the amount's, so change them together.
            birth->SetAsDateTime(36000 + i % 3000);
            amount->SetAsFloat(i * 12.345);
            data->Post();
        }
        data->First();
        auto* source = new TfrDBDataSet(&form);
        source->setObjectName(QStringLiteral("frDBPupils"));
        source->SetDataSet(data);

        report = new TfrReport(&form);
        report->setObjectName(QStringLiteral("frList"));
        report->ShowProgress = false;
        TfrPage* page = report->Pages.Add();
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 40;
        auto band = [&](int type, const QString& bandName, int top, int height, const QString& sourceName) {
            auto* b = new TfrBandView;
            b->SetBandType(type);
            b->Name = bandName;
            b->SetBounds(0, top, 700, height);
            // On a band FormatText carries the data source's object name, empty for header and
            // footer; on the memos below it holds a display pattern.
            b->FormatText = sourceName;
            page->Add(b);
        };
        auto text = [&](const QString& memoName, int left, int top, int width, const QString& content) {
            auto* m = new TfrMemoView;
            m->Name = memoName;
            m->SetBounds(left, top, width, 18);
            m->Memo = QStringList{content};
            m->Flags = flWordWrap;
            page->Add(m);
            return m;
        };
        band(frbtPageHeader, QStringLiteral("PageHeader1"), 40, 30, {});
        text(QStringLiteral("Title"), 40, 44, 600, QStringLiteral("Elenco degli alunni"));
        band(frbtMasterData, QStringLiteral("MasterData1"), 100, 20, QStringLiteral("frDBPupils"));
        // The bracketed names repeat the data set's object name and its field names set above, so
        // rename them together.
        text(QStringLiteral("Id"), 40, 101, 60, QStringLiteral("[cdsPupils.iId]"));
        text(QStringLiteral("Name"), 110, 101, 250, QStringLiteral("[cdsPupils.sName]"));
        TfrMemoView* date = text(QStringLiteral("Birth"), 370, 101, 100, QStringLiteral("[cdsPupils.dBirth]"));
        date->FormatCode = frMakeFormatCode(frfcDate, frCustomSubFormat, 0, 0);
        date->FormatText = QStringLiteral("dd/mm/yyyy");
        TfrMemoView* money = text(QStringLiteral("Amount"), 480, 101, 150, QStringLiteral("[cdsPupils.rAmount]"));
        money->FormatCode = frMakeFormatCode(frfcNumber, frCustomSubFormat, 2, ',');
        money->FormatText = QStringLiteral("#,##0.00");
        band(frbtPageFooter, QStringLiteral("PageFooter1"), 1000, 24, {});
        text(QStringLiteral("Footer"), 40, 1002, 200, QStringLiteral("Pagina [PAGE#]"));
    }
};

}  // namespace BenchList
