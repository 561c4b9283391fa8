#pragma once
// The base of every object on a report page: geometry, frame, fill, text lines, script, visibility and designer
// restrictions; drawing of background and frame; scaling to an output; the template record; writing onto a
// prepared page. TfrStretcheable, TfrControl and TfrNonVisualControl complete the object model.
#include "platform/Color.h"
#include "report/engine/core/FR_ClassObject.h"
#include "report/engine/core/FR_ClassReport.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <typeinfo>

class QIODevice;
class QObject;
class TCanvas;
class TfrBand;
class TDataSet;
class TfrPage;
class TfrRecordWriter;

// Where SaveFields put the fields that change from one prepared record of an object to the next, as positions in
// the record: the position (Left, then Top) and the lines.
struct TfrRecordMarks {
    qsizetype Left = 0;
    qsizetype AfterTop = 0;
    qsizetype LinesBegin = 0;
    qsizetype LinesEnd = 0;
};
class TField;

enum TfrFrameSide : quint16 { frftNone = 0, frftRight = 1, frftBottom = 2, frftLeft = 4, frftTop = 8 };
enum TfrFrameStyle : quint16 { frpsSolid = 0, frpsDash = 1, frpsDot = 2, frpsDashDot = 3, frpsDashDotDot = 4,
                               frpsDouble = 5 };
enum TfrBandAlign : quint8 { baNone = 0, baLeft, baRight, baCenter, baWidth, baBottom, baTop, baRest };
enum TfrObjectType : quint8 { gtMemo = 0, gtPicture = 1, gtBand = 2, gtSubReport = 3, gtLine = 4, gtAddIn = 10 };

// Designer restrictions of an object.
enum : quint16 { frrfDontEditMemo = 1, frrfDontEditScript = 2, frrfDontEditContents = 4, frrfDontModify = 8,
                 frrfDontSize = 16, frrfDontMove = 32, frrfDontDelete = 64 };

inline constexpr TColor frNoColor = clNone;  // 0x1FFFFFFF: no fill
// Coordinates, sizes and text gaps an object can have: far beyond any paper (about 290 m), far below where the
// arithmetic of drawing and layout would overflow.
inline constexpr int frMaxCoordinate = 1 << 20;
// A frame side is drawn as one line per pixel of its width when dashed: a width past this is no paper's.
inline constexpr int frMaxFrameWidth = 1000;
// Positions a layout reaches by adding line after line: far past any page, still far from the int range when an
// object's bounded geometry is added to them. What lies beyond is never shown: a layout stops there.
inline constexpr int frMaxLayoutPosition = 1 << 30;
inline bool frCoordinateFits(qint64 value) { return value >= -frMaxCoordinate && value <= frMaxCoordinate; }
inline int frClampCoordinate(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, -frMaxCoordinate, frMaxCoordinate));
}
inline int frClampLayoutPosition(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, -frMaxLayoutPosition, frMaxLayoutPosition));
}
inline bool frFrameWidthFits(double value) { return value >= -frMaxFrameWidth && value <= frMaxFrameWidth; }
// Refuses an object's record whose `what` (sizes, spacings...) no page can hold, naming the object and the values.
[[noreturn]] void frRecordOutOfBounds(const QString& object, const QString& what, std::initializer_list<double> values);
// The template writer's side of the same refusal: what the reader would refuse is not saved, in the reader's words.
[[noreturn]] void frRecordUnsavable(const QString& object, const QString& what, std::initializer_list<double> values);

// An object's output geometry at scale 1 (building, exporting) as ScaleGeometry makes it: the gaps widened by the
// frame and the drawing rectangle within the frame's sides.
struct TfrUnscaledGeometry {
    int GapX = 0, GapY = 0;
    QRect DRect;
};
// How far a frame of that width reaches into its object on the near sides (left, top) and the far ones.
struct TfrFrameInsets {
    int Near = 0, Far = 0;
};
TfrFrameInsets frFrameInsets(float frameWidth);
// Asked for every exported text object: inline.
inline TfrUnscaledGeometry frUnscaledGeometry(int left, int top, int width, int height, TfrFrameInsets insets,
                                              quint16 frameTyp, int gapX, int gapY, int offsX, int offsY)
{
    // The figures ScaleGeometry computes at other scales without rounding what is whole already; the far edges
    // summed in floats, as the saved geometry holds them.
    const int w1 = insets.Near, w2 = insets.Far;
    const float farX = static_cast<float>(left) + static_cast<float>(width);
    const float farY = static_cast<float>(top) + static_cast<float>(height);
    const int right = static_cast<int>(static_cast<double>(farX) + offsX) - ((frameTyp & frftRight) ? w2 : 0);
    const int bottom = static_cast<int>(static_cast<double>(farY) + offsY) - ((frameTyp & frftBottom) ? w2 : 0);
    const int l = left + offsX + ((frameTyp & frftLeft) ? w1 : 0);
    const int t = top + offsY + ((frameTyp & frftTop) ? w1 : 0);
    return {gapX + w2, gapY + w2 / 2, QRect(l, t, right + 1 - l, bottom + 1 - t)};
}

// An item of an object's designer pop-up menu; the designer turns them into menu entries.
struct TfrPopupItem {
    QString Caption;       // "-" is a separator
    bool Checkable = false;
    bool Checked = false;
    bool Enabled = true;
    std::function<void()> OnClick;
};

class TfrView : public TfrObject {
public:
    TfrView();
    ~TfrView() override;
    QString ClassName() const override { return QStringLiteral("TfrView"); }

    bool DeferredOutput = false;
    float SaveX = 0, SaveY = 0, SaveDX = 0, SaveDY = 0, SaveGapX = 0, SaveGapY = 0, SaveFrameWidth = 0;
    QString BaseName = QStringLiteral("View");
    TCanvas* Canvas = nullptr;
    QRect DRect;  // left, top and right + 1, bottom + 1 as QRect(l, t, r - l, b - t)
    QStringList PreparedMemo;
    // Bound before each build; the content is loaded from this blob field before the object is written.
    QPointer<TDataSet> BlobDataSet;
    QString BlobFieldName;
    // The field BlobDataSet and BlobFieldName name, or null; found again only when either or the data set's fields
    // change.
    TField* BoundBlobField();
    // The bound field when it is a blob, whose content the object takes before it prints; null otherwise.
    TField* BlobContentField();
    quint8 StreamMode = 0;  // 0 template, 1 prepared page
    QString Name;
    quint8 ObjectType = gtAddIn;
    quint8 SubVersionMajor = 0, SubVersionMinor = 0;
    int ObjectId = 0;
    bool Selected = false;
    QRect InitialRect;
    double ScaleX = 1.0, ScaleY = 1.0;
    int OffsX = 0, OffsY = 0;
    bool IsPrinting = false;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    quint16 Flags = 1;
    quint16 FrameTyp = frftNone;
    float FrameWidth = 1.0f;
    TColor FrameColor = clBlack;
    quint16 FrameStyle = frpsSolid;
    TColor FillColor = frNoColor;
    int FormatCode = 0;
    QString FormatText;
    bool Visible = true;
    int GapX = 2, GapY = 1;
    quint16 Restrictions = 0;
    QString Tag;
    QStringList Memo;
    QStringList Script;
    // The script compiled for the build under way (the source above stays as written; nothing stores this).
    TfrScriptCode ScriptCode;
    quint8 BandAlign = baNone;
    TfrBand* Parent = nullptr;
    TfrPage* ParentPage = nullptr;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3) override;
    void DescribeProperties() override;

    virtual void DrawBackground();
    virtual void DrawFrame();
    // Loads the object's content from a blob field of the current record.
    virtual void LoadFromBlobField(TField& field) {}
    virtual void ObjectPrinted() {}
    virtual void TemplateLoaded() {}
    virtual void ScaleGeometry();
    virtual void RestoreGeometry();
    virtual void Draw(TCanvas& canvas) = 0;
    // The pixels its drawing covers at scale 1, from its left top: its box, more for an object whose outline lies
    // on its box's edges with a pen centred on them. An export's picture of it covers this rectangle.
    virtual QRect DrawnRect() const { return {0, 0, Width, Height}; }
    virtual void WritePrepared(QIODevice& stream);
    virtual void Export();
    virtual void LoadFromStream(QIODevice& stream);
    virtual void SaveToStream(QIODevice& stream);
    // Puts back, from `fresh` (a new object of the same class), every field that a prepared record does not
    // always set and lets go what the object holds of the output, as its destruction would: then it reads the next
    // record as a new object does. Each class puts back its own fields.
    virtual void ResetForRecord(const TfrView& fresh);
    // The object's element in the XML template text, without its closing "/>"; writes nothing for an object that
    // has no element there.
    virtual void SaveToXml(QIODevice& stream);
    virtual void AfterResize() {}
    virtual void FillPopupMenu(QList<TfrPopupItem>& menu);
    virtual QRegion CreateClipRegion(bool widen);
    virtual void ShowEditor() {}

    // `extent` less `gap` on both sides, never below 0: computed wide, as either may come from a file.
    static int InnerExtent(int extent, int gap);

    // Copies another object through the template record (name, type and selection directly).
    void Assign(TfrView& other);
    void BeginDraw(TCanvas* canvas);
    // Every bracketed expression replaced by its value text, left to right; inserted text is not expanded again.
    QString ExpandVariables(const QString& text);
    // The same into `into`, which keeps its room when no one else holds it and the text is one expression.
    void ExpandVariables(const QString& text, QString& into);
    void CreateUniqueName();
    void SetBounds(int left, int top, int width, int height);
    // Runs the script compiled for the build under way (nothing outside a build).
    void RunObjectScript();
    // In the designer: the last band object of the current page containing the object's top-left point.
    TfrView* FindBandView() const;

protected:
    // Whether a generated name is also free among the dialog window's components.
    virtual bool IsControl() const { return false; }
    void ApplyBandAlign();
    void FrameLine(int x1, int y1, int x2, int y2);
    // The frame of a prepared record: drawing begins, the before-print step and the script run, and an invisible
    // object stops there. With the tag's "[...]" expanded, `prepare` readies the object, then the type byte (and
    // an add-in's class name) and the record are written; the tag is put back whatever happens.
    void WritePreparedRecord(QIODevice& stream, const std::function<void()>& prepare);
    // The fields SaveToStream writes, into a record a derived class completes with its own before writing it;
    // `marks`, when given, learns where the fields that change from record to record went.
    void SaveFields(TfrRecordWriter& out, TfrRecordMarks* marks = nullptr);
    // A text or a list put back for ResetForRecord: left alone when it holds the fresh one's characters already
    // (the same literal, or both empty, most often).
    template <typename T>
    static void PutBack(T& field, const T& fresh)
    {
        if (field.constData() != fresh.constData() || field.size() != fresh.size())
            field = fresh;
    }

private:
    // The last text ExpandVariables found to be one bracketed expression, and the expression: the same text (the
    // same characters, held here so they stay) is not searched again, record after record.
    QString m_wholeText;
    QString m_wholeExpression;
    bool IsWholeExpression(const QString& text) const;
    struct BlobBinding {
        bool Found = false;
        const TDataSet* DataSet = nullptr;
        quint64 FieldsGeneration = 0;
        QString FieldName;
        TField* Field = nullptr;
    } m_blobBinding;
};

class TfrStretcheable : public TfrView {
public:
    quint8 DrawMode = 0;  // 0 output, 1 height calculation, 2 output of the part that fits
    QString ClassName() const override { return QStringLiteral("TfrStretcheable"); }
    void ResetForRecord(const TfrView& fresh) override;
    QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3) override;
    virtual int CalcHeight() { return Height; }
    virtual int MinHeight() { return 0; }
    virtual int RemainingHeight() { return 0; }
};

// A dialog-page object wrapping a window control (created by the concrete class).
class TfrControl : public TfrView {
public:
    TfrControl();
    QString ClassName() const override { return QStringLiteral("TfrControl"); }
    QObject* Control = nullptr;

    void SetProperty(const QString& name, const QVariant& value) override;
    void DescribeProperties() override;
    void FillPopupMenu(QList<TfrPopupItem>&) override {}
    void Draw(TCanvas& canvas) override;
    // The control painted into an image of (Width + 1) x (Height + 1) on button face, drawn at (Left, Top).
    virtual void PaintControl();

protected:
    bool IsControl() const override { return true; }
};

// A dialog-page object without a window, shown as an icon.
class TfrNonVisualControl : public TfrControl {
public:
    TfrNonVisualControl();
    QString ClassName() const override { return QStringLiteral("TfrNonVisualControl"); }
    QImage IconBitmap;
    QObject* Component = nullptr;
    std::unique_ptr<class TfrVariables> FixupList;

    void SetProperty(const QString& name, const QVariant& value) override;
    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    ~TfrNonVisualControl() override;
};

// The lines of a text as the class library splits it: CR LF, CR or LF end a line; a final break adds none.
QStringList frSplitLines(const QString& text);
// A change made from an object's own menu or editor, bracketed by the open designer's BeforeChange and AfterChange.
void frDesignerChange(const std::function<void()>& change);
// The selected objects of the designer's page that have none of the given restriction bits.
QList<TfrView*> frSelectedObjects(quint16 restriction);
// A check item showing `bit` of `flags`; clicking it sets the bit to the other state on every selected object that
// may be modified (restriction 8 not set), as one designer change.
TfrPopupItem frFlagMenuItem(const QString& caption, quint16 bit, quint16 flags);

// `view` as a T, or null: the exact class is asked first, one comparison, before the cast that walks the class tree.
template <typename T>
T* frViewAs(TfrView* view)
{
    if (view && typeid(*view) == typeid(T))
        return static_cast<T*>(view);
    return dynamic_cast<T*>(view);
}
