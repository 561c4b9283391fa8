#pragma once
// The rich-text object: formatted text kept in its own QTextDocument, bracketed expressions replaced by their
// values while the report is built, stretching with its content and split across pages at line boundaries.
// Expansion, measuring and splitting work on one shared working document, which the editor window borrows.
#include "report/engine/core/FR_ClassView.h"

#include <QByteArray>

#include <memory>

class QTextDocument;

// The flag bit that switches expansion off.
inline constexpr quint16 frRichTextOnly = 16;

class TfrRichView : public TfrStretcheable {
public:
    TfrRichView();
    ~TfrRichView() override;
    QString ClassName() const override { return QStringLiteral("TfrRichView"); }

    // The object's own text.
    QTextDocument& RichEdit() { return *m_rich; }
    // Text that the record holds: the RTF as loaded until the text changes, else the writer's output.
    QByteArray RichText() const;
    void SetRichText(const QByteArray& rtfOrPlain);

    int CharsOutput = 0;   // characters of the expanded text printed on earlier pages
    int EndPosition = 0;   // first character that did not fit at the last formatting
    int StartPosition = 0; // first character of the part being formatted
    bool WritingPrepared = false;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;
    void LoadFromBlobField(TField& field) override;
    void Draw(TCanvas& canvas) override;
    void WritePrepared(QIODevice& stream) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>& menu) override;
    void ShowEditor() override;
    int CalcHeight() override;
    int MinHeight() override { return 8; }
    int RemainingHeight() override;

    // Height the working text needs from StartPosition at the object's width: 2 * GapY + the lines' height
    // (8 when that is below 2).
    int MeasureText();

private:
    // Own text into the working document, expanded unless the object is text-only.
    void PrepareWorking();
    int LayoutWidthTwips() const;
    void WatchChanges();

    std::unique_ptr<QTextDocument> m_rich;
    QByteArray m_loaded;  // the RTF as read, while the text is unchanged
    bool m_splitGoesOn = false;  // the band asked for the rest: the part being written is not the last
};

// The working document shared by expansion, measuring and the editor window.
QTextDocument& frRichWorkingDocument();
// `target` becomes a copy of `source` with the protected attribute cleared.
void frRichCopy(QTextDocument& target, const QTextDocument& source);
// Replaces every bracketed expression of the document by its value text, searching forward from the start; an
// inserted value takes the character format of its "[", and a "[" without its "]" ends the expansion.
void frRichExpand(QTextDocument& doc);
