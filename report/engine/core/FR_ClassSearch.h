#pragma once
// Text search over prepared pages without any index: one page at a time is drawn into a recording and its text
// records are scanned. The state survives between searches of one preview.
#include <QRect>
#include <QString>

class TfrEMFPages;

struct TfrSearchState {
    QString Text;                // upper-cased when the search ignores case
    bool CaseSensitive = false;
    bool Found = false;
    QRect FoundRect;             // the matching record's text box, in report units of the page
    int Page = 0;                // 0-based page the search goes on with
    int ResumeIndex = 0;         // record of that page from which it goes on

    // Takes the text as typed and the case option.
    void SetText(const QString& text, bool caseSensitive);
    // Where the search goes on when it starts from `page` (0-based): after the last match when that was on this
    // page, else at its first record.
    void StartAt(int page);
};

// Searches from state.Page / state.ResumeIndex to the last page. On a match: Found, FoundRect, Page is the page
// and ResumeIndex the record after the match. Without one: Found false and Page past the last page. A page
// searched without a match has its loaded objects released.
bool frFindNext(TfrEMFPages& pages, TfrSearchState& state);
