#pragma once
// The text export: every output line of every text object laid onto a character grid by its position, frames
// optionally drawn with box characters (code page 437 or ASCII), text in Windows-1252 or, converted, in code page
// 437, pages separated by form feeds. The CSV export derives from it.
#include "report/engine/core/FR_ClassExportFilter.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TfrTextExport : public TfrExportFilter {
    Q_OBJECT
public:
    explicit TfrTextExport(QObject* owner = nullptr);
    ~TfrTextExport() override;

    double ScaleX = 1.0;  // one column is 6.5 / ScaleX report units
    double ScaleY = 1.0;  // one row is 14 / ScaleY report units
    bool KillEmptyLines = true;
    bool ConvertToOEM = false;
    bool ExportFrames = false;
    bool UsePseudographic = false;
    bool PageBreaks = true;

    int ShowOptionsDialog() override;
    // Empties the grid: 201 row slots, more as lines below them arrive.
    void BeginPage() override;
    void AddText(const QRect& drawRect, int x, TfrView* view, int frameTyp, const QString& text, int y,
                 int textWidth = -1) override;
    void EndPage() override;

protected:
    // For derived filters, which register themselves under their own description.
    TfrTextExport(QObject* owner, bool registerSelf);
    // The last row slot that holds a record; -1 for none.
    int LastUsedRow() const;
    // One output line in the file's code page (Windows-1252, or code page 437 with ConvertToOEM), CR LF added.
    void WriteLine(const QByteArray& bytes);
    // The byte of one character of report text.
    char EncodeChar(QChar c) const;
    QByteArray EncodeText(const QString& text) const;
    double ColumnWidth() const;
    double RowHeight() const;

private:
    // An output line: its text and, apart from it, the frame cells (direction bits up 1, right 2, down 4, left 8),
    // so that only frame cells ever become box characters.
    struct OutLine {
        QString text;
        QByteArray marks;
        qsizetype size() const { return text.size(); }
        void pad(qsizetype n)
        {
            if (text.size() < n) {
                marks.append(n - text.size(), '\0');
                text.append(QString(n - text.size(), u' '));
            }
        }
        bool blankAt(qsizetype i) const { return text[i] == u' ' && marks[i] == 0; }
    };
    void EnsureLine(qsizetype index);
    void Mark(OutLine& line, int firstCell, int cells, quint8 first, quint8 middle, quint8 last, bool hasFirst,
              bool hasLast);
    void DrawFrame(const TfrTextRec& rec, int& r);
    void Merge(const QString& rowText, int r);
    std::vector<OutLine> m_out;
};
