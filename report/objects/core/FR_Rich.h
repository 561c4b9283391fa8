#pragma once
// The rich-text object: formatted text kept in its own QTextDocument, bracketed expressions replaced by their
// values while the report is built, stretching with its content and split across pages at line boundaries.
// Expansion, measuring and splitting work on the object's expanded copy of its text, kept between the parts of a
// split with its laid-out lines: each part takes up where the previous one ended and evaluates again only the
// values its own lines hold. The editor window borrows the shared working document.
#include "report/engine/core/FR_ClassView.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class QTextDocument;
class TRichLayout;
struct TfrRichWork;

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
    // The own text expanded (unless text-only) and laid out at the object's width. Kept while the text stays
    // the same: a kept copy evaluates again the expressions standing from `refreshFrom` to `refreshTo`.
    TRichLayout& Working(int refreshFrom, int refreshTo);
    // Evaluates again the expressions standing from `from` to `to` (positions before the call) and puts their
    // new values in; returns where `to` stands afterwards.
    int RefreshValues(int from, int to);
    // The first character from `start` whose line does not fit in `heightTwips` (the text's length when all
    // fit): the values of the expressions on the way are evaluated again paragraph by paragraph, as far as the
    // lines reach and no further.
    int PartEnd(int start, int heightTwips, int* usedTwips = nullptr);
    int MeasuredHeight(int usedTwips) const;
    int LayoutWidthTwips() const;
    void WatchChanges();

    std::unique_ptr<QTextDocument> m_rich;
    QByteArray m_loaded;  // the RTF as read, while the text is unchanged
    bool m_splitGoesOn = false;  // the band asked for the rest: the part being written is not the last
    quint64 m_revision = 0;      // counts the changes of the own text
    std::unique_ptr<TfrRichWork> m_work;
    int m_partFrom = 0, m_partTo = 0;  // the characters of the expanded text the record being written holds
};

// The working document the editor window edits.
QTextDocument& frRichWorkingDocument();
// `target` becomes a copy of `source` with the protected attribute cleared.
void frRichCopy(QTextDocument& target, const QTextDocument& source);
// Replaces every bracketed expression of the document by its value text, searching forward from the start; an
// inserted value takes the character format of its "[", and a "[" without its "]" ends the expansion.
void frRichExpand(QTextDocument& doc);

// The component a program places (on the report data module's form) to bring the rich-text object in: creating
// one starts the add-in objects, so that templates holding rich text load, print and show; a second start adds
// nothing. It has no behaviour of its own.
class TfrRichObject : public QObject {
    Q_OBJECT
public:
    explicit TfrRichObject(QObject* owner = nullptr);
};
