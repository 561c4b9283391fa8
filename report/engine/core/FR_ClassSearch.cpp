/*
 * Finds text in prepared pages by replaying one page at a time into a metafile and testing its
 * text records in drawing order. A caller sets the text, then the start page, then calls
 * frFindNext again and again; the state carries page and record index from call to call. A match
 * must lie within a single text record.
 */
#include "report/engine/core/FR_ClassSearch.h"

#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "report/engine/core/FR_ClassEMFPages.h"

#include <QLocale>

void TfrSearchState::SetText(const QString& text, bool caseSensitive)
{
    CaseSensitive = caseSensitive;
    Text = caseSensitive ? text : QLocale().toUpper(text);
}

void TfrSearchState::StartAt(int page)
{
    // The index survives only a restart on the page of the last match: after a hit in record 4 of
    // page 2, StartAt(2) goes on at 5, StartAt(3) at 0.
    if (!(Found && Page == page))
        ResumeIndex = 0;
    Page = page;
}

bool frFindNext(TfrEMFPages& pages, TfrSearchState& state)
{
    state.Found = false;
    // An empty string is contained in every text, so it is ended here as a search without a match.
    if (state.Text.isEmpty()) {
        state.Page = pages.Count();
        return false;
    }
    const QLocale locale;
    const Qt::CaseSensitivity cs = state.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (; state.Page < pages.Count(); ++state.Page, state.ResumeIndex = 0) {
        TfrEMFPage& record = pages[state.Page];
        const int width = record.PrnInfo.PageWidth;
        const int height = record.PrnInfo.PageHeight;
        {
            TMetafile recording(QSize(width, height));
            TCanvas canvas(&recording);
            record.Visible = true;
            pages.Draw(state.Page, canvas, QRect(0, 0, width, height));
            const QList<TMetaRecord>& records = recording.Records();
            for (int i = state.ResumeIndex; i < records.size(); ++i) {
                const TMetaRecord& r = records[i];
                if (r.Kind != TMetaRecordKind::Text)
                    continue;
                const bool hit = state.CaseSensitive ? r.Text.contains(state.Text)
                                                     : locale.toUpper(r.Text).contains(state.Text, cs);
                if (hit) {
                    state.Found = true;
                    state.FoundRect = r.Bounds;
                    // A record holding the text twice counts as one match.
                    state.ResumeIndex = i + 1;
                    return true;
                }
            }
        }
        // Nothing here: the page lets go of its objects.
        record.Visible = false;
        TCanvas measuring;
        pages.Draw(state.Page, measuring, QRect());
    }
    return false;
}
