#pragma once
// The prepared pages of a report: per page its paper and a compact byte stream of object records, loaded into a
// page object only while the page is drawn, hit-tested, exported or edited; and the prepared-report file (".frp")
// they are saved to and read from, including the older picture-per-page form.
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_PageArena.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TCanvas;

// Version byte of page streams and files written by this engine.
inline constexpr quint8 frPreparedVersion = 25;
// The cursor an object named "URL..." shows under the mouse (the hand).
inline constexpr int frHandCursor = -21;

// One prepared page (zero-filled when created).
struct TfrEMFPage {
    QRect PreviewRect;  // the page's place in the preview layout, kept by the preview
    int pgSize = 0;
    int pgWidth = 0;    // tenths of a millimetre
    int pgHeight = 0;
    int pgOr = 0;       // 0 portrait, 1 landscape
    int pgBin = 0;
    bool UseMargins = false;
    int LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    TfrPageMetrics PrnInfo;
    // The page is wanted on screen or paper; while false, drawing frees the loaded objects instead.
    bool Visible = false;
    QByteArray Stream;           // version byte, then the object records (built pages: over the list's arena)
    bool Repeats = false;        // the stream may hold repeats of text records (built pages only)
    std::unique_ptr<TfrPage> Page;  // the objects as objects, while loaded
};

class TfrEMFPages {
public:
    explicit TfrEMFPages(TfrReport* parent);
    ~TfrEMFPages();
    TfrEMFPages(const TfrEMFPages&) = delete;
    TfrEMFPages& operator=(const TfrEMFPages&) = delete;

    TfrReport* Parent;

    int Count() const { return static_cast<int>(m_pages.size()); }
    TfrEMFPage& Pages(int index) { return *m_pages.at(static_cast<size_t>(index)); }
    const TfrEMFPage& Pages(int index) const { return *m_pages.at(static_cast<size_t>(index)); }
    TfrEMFPage& operator[](int index) { return Pages(index); }

    // A new record before index (appended past the end) with the page's paper, margins and metrics and a stream
    // holding the version byte.
    void Insert(int index, TfrPage* page);
    // Insert at the end; then OnBeginPage (frPageNo) of frActiveReport, and of frBuildReport when it is another
    // report.
    void Add(TfrPage* page);
    void Delete(int index);
    // Every page goes, and the arena's room with them.
    void Clear();
    // Where the build writes the pages' records; valid until Clear, a file loaded over the pages, or the list's end.
    TfrPageArena& Arena() { return m_arena; }

    // Creates the page object from the stream when it is not loaded; frActivePage := it.
    void LoadPage(int index);
    // Writes the loaded page object's objects back into the stream.
    void StorePage(int index);
    // Reads the page's objects one at a time, hands each to the export (TfrView::Export) and frees it.
    void ExportPage(int index);
    // Draws the page scaled into `rect` (left, top, width, height). A page whose visible flag is off is freed
    // instead; on screen, objects outside the canvas's clipping region are skipped.
    void Draw(int index, TCanvas& canvas, const QRect& rect);
    // The object under `point` (unscaled page coordinates): click events or the mouse-over cursor and text of
    // objects named "URL...". True when an event or a URL object answered.
    bool HitTest(int index, const QPoint& point, QString& text, int& cursor, bool click);

    // The page's records as a file holds them: its stream with every repeat of a text record written out in full.
    QByteArray StoredStream(int index) const;

    // The prepared-report file.
    void SaveToStream(QIODevice& stream);
    // Reads a file into a new page list that replaces this one only when the whole file was read and every page's
    // records load; otherwise EReadError naming the page, nothing changed.
    void LoadFromStream(QIODevice& stream);

private:
    TfrPageArena m_arena;  // before the pages: they may hold arrays over its room
    std::vector<std::unique_ptr<TfrEMFPage>> m_pages;
};

// Opens the target of an object named "URL...": http and https addresses and files that are not programs; anything
// else is refused silently. Goes through the platform's document opener.
bool frOpenUrlTag(const QString& tag);
