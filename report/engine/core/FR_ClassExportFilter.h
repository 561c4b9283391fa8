#pragma once
// The base of an export filter component. A concrete filter registers itself with frRegisterExportFilter when it
// is created and unregisters when it is destroyed, so that it is offered exactly while it exists. The report drives
// it (TfrReport::ExportTo): ShowOptionsDialog, BeginExport, per page BeginPage, every object and text line, EndPage,
// and EndExport.
#include "platform/Canvas.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QIODevice;
class TfrView;

// One output text line, a link of a chain in a filter's line list. Filters make and order these themselves; the
// base only frees them.
struct TfrTextRec {
    TfrTextRec* Next = nullptr;
    int X = 0;
    QString Text;
    QString FontName;   // up to 32 characters
    int FontSize = 0;
    int FontStyle = 0;  // italic 1, bold 2, underline 4, strike-out 8
    int FontColor = 0;
    int FontCharset = 0;
    int FillColor = 0;
    QRect Rect;         // the object's rectangle
    int FrameTyp = 0;   // frame sides of the line: right 1, bottom 2, left 4, top 8
    int Alignment = 0;
};

// A text object of one line that needs no wrap, as its prepared record holds it, with the line laid out as the
// object would lay it out: handed over in place of the object and its line (AddObject and AddText) to a filter
// that takes such objects, so that no object is made of the record.
struct TfrPlainLine {
    // The object, report units.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    quint16 FrameTyp = 0;
    float FrameWidth = 1.0f;
    TColor FrameColor = clBlack;
    quint16 FrameStyle = 0;
    TColor FillColor = clNone;
    int Alignment = 0;  // never rotated
    TFont Font;
    // The line: the object's drawing rectangle, where the line is drawn, its text and its width as AddText takes
    // it.
    QRect DrawRect;
    int X = 0, Y = 0;
    QString Text;
    int TextWidth = -1;
};

class TfrExportFilter : public QObject {
    Q_OBJECT
public:
    explicit TfrExportFilter(QObject* owner = nullptr);
    // Frees the line list and drops every registry entry that still points at this instance.
    ~TfrExportFilter() override;
    // The class name the registry compares: the most derived class's meta-object name.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }

    // The target of the running export.
    QString FileName;
    // The file being written, from BeginExport to EndExport; none otherwise.
    QIODevice* Stream = nullptr;
    // One chain head per row slot the filter chooses; may hold null entries.
    QList<TfrTextRec*> Lines;
    bool ShowDialog = false;
    // Preselected in the preview's save dialog.
    bool Default = false;

    // May change the file name and cancel (bContinue := false).
    std::function<void(QString& fileName, bool& bContinue)> OnBeforeExport;
    std::function<void(const QString& fileName)> OnAfterExport;

    // Frees every record of every chain and empties the list.
    virtual void ClearLines();
    // The export goes on only when this returns 1 (mrOk).
    virtual int ShowOptionsDialog();
    virtual void BeginExport();
    virtual void EndExport();
    virtual void BeginPage();
    virtual void EndPage();
    // One object of the page at its position in report units.
    virtual void AddObject(int x, int y, TfrView* view);
    // One output line of a text object: its drawing rectangle, where the line is drawn, the frame sides that
    // belong to the line and its text. `textWidth`, when not -1, is the text's width already measured by the
    // object: pixels at 96 per inch in the object's font, without character spacing, so that a filter measuring
    // the same need not measure again.
    virtual void AddText(const QRect& drawRect, int x, TfrView* view, int frameTyp, const QString& text, int y,
                         int textWidth = -1);
    // Whether the filter takes text objects of one plain line through AddPlainLine (asked once a page); false
    // here.
    virtual bool TakesPlainLines() const;
    // Such an object and its line: what AddObject and AddText would get of it.
    virtual void AddPlainLine(const TfrPlainLine& line);
    // The export failed after BeginExport: whatever the filter made besides the main file (further files, kept
    // records) is dropped, so that a failed export changes no file. Called before the error goes on to the caller.
    virtual void AbortExport();
};
