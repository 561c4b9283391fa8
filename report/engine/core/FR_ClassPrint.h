#pragma once
// Printing prepared pages: the page-list text, odd or even pages, copies and collation, a new print job for each
// run of pages on equal paper, and every page drawn into its rectangle on the printer's page. The print dialog is
// the window library's; it reaches the report through the hook below.
#include <QList>
#include <QString>

#include <functional>

class TfrReport;

struct TfrPrintOptions {
    QString PageNumbers;        // empty: every page
    int Copies = 1;
    quint8 PagesSelector = 0;   // 0 all, 1 odd page numbers only, 2 even page numbers only
    bool Collate = true;
    // Set by the preview, whose window holds the pages while the dialog is up: their count and the page shown,
    // which makes the current-page choice available. -1 and 0: the report's own pages, no current page.
    int PageCount = -1;
    int CurrentPage = 0;
};

struct TfrPrintDialogHook {
    // Shows the print dialog for the report with `options` preset (copies, collate; the current-page choice only
    // with a current page); true when it closed with OK, `options` then holding what was chosen.
    std::function<bool(TfrReport& report, TfrPrintOptions& options)> Run;
};
extern TfrPrintDialogHook frPrintDialogHook;

// The page numbers a page-list text selects ("1,3,5-12"; "5-" runs to `pageCount`), in the text's order, each
// range clamped to the report's pages. Blanks are ignored; an empty text gives an empty list (every page). A
// text with something other than a number where one is expected ("1,,3", "-5") raises EConvertError.
QList<int> frParsePageList(const QString& text, int pageCount);
// True when the text parses and selects at least one of `pageCount` pages (or is empty).
bool frPageListSelects(const QString& text, int pageCount);
// The copies text of the print dialog as a count: digits only, empty or 0 counting as 1.
int frCopiesOf(const QString& text);
