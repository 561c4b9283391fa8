/*
 * Turns one cross-tab placeholder on a report page into generated bands and memos filled from a
 * data set. In the designer the view keeps seven template memos beside it, which carry the look of
 * headers, cells and totals. When a build begins, the handlers it has put into the report run
 * Start, which reads the data into a TfrCross, generates the page objects and measures them.
 * During printing each generated memo is recognised by its role and filled just before it prints,
 * and the end of the document frees the build. Several views may share a report, each passing
 * calls on to the handlers it found.
 */
#include "report/objects/core/FR_Cross.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_DBSet.h"
#include "report/engine/core/FR_DSet.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Utils.h"
#include "report/objects/core/FR_Cross1.h"

#include <QIODevice>
#include <QPainter>

// The editor dialog is plugged in from outside; without it ShowEditor does nothing.
std::function<bool(TfrCrossView& view)> frCrossEditorHook;
// Gets a copy of the dictionary lines to edit; a false result discards the edits.
std::function<bool(QStringList& lines)> frCrossDictionaryHook;

// The position in this array is the template number used throughout: the offsets, texts and fills
// are listed in the same order, and Fill picks its template by it. The object on the page is named
// by this text followed by the view's own Name.
const char* const TfrCrossView::TemplateNames[7] = {"ColumnHeaderMemo", "ColumnTotalMemo", "GrandColumnTotalMemo",
                                                    "RowHeaderMemo",    "CellMemo",        "RowTotalMemo",
                                                    "GrandRowTotalMemo"};

namespace {

// The height of a template memo and also the least height of a measured row.
constexpr int kRowHeight = 18;
constexpr quint16 kOnePerPage = 0x2000;
constexpr quint16 kNoUndo = 0x4000;

QString T(int i) { return QString::fromLatin1(TfrCrossView::TemplateNames[i]); }

// Where each template cell lies within the view: the page holds it there, so that the designer, drawing the page's
// objects, draws it where the view shows it and a click on the cell takes the template.
const QPoint kTemplateOffsets[7] = {{92, 8}, {176, 8}, {260, 8}, {8, 28}, {92, 28}, {8, 48}, {8, 68}};

QImage DrawCrossBitmap()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 16, 16), Qt::white);
    p.fillRect(QRect(0, 0, 16, 5), QColor(0xC0, 0xC0, 0xC0));
    p.fillRect(QRect(0, 0, 5, 16), QColor(0xC0, 0xC0, 0xC0));
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
    for (int k : {5, 10}) {
        p.drawLine(k, 0, k, 15);
        p.drawLine(0, k, 15, k);
    }
    return image;
}

// Holds the views in order of creation without owning them; Remove relies on that order to find
// the next view in the handler chain. Being a local static, the list exists from its first use on.
QList<TfrCrossView*>& LiveViews()
{
    static QList<TfrCrossView*> views;
    return views;
}

// The handlers a view puts into its report.
void Install(TfrCrossView* v)
{
    TfrReport* r = v->Report;
    // The handlers capture the plain pointer, so they must be out of the report before the view
    // dies; the destructor sees to that through Remove.
    r->OnCrossTabBeginDoc = [v] { v->BeginDoc(); };
    r->OnBeforePrint = [v](QStringList& memo, TfrView* view) { v->BeforePrint(memo, view); };
    r->OnPrintColumn = [v](int colNo, int& width) { v->PrintColumn(colNo, width); };
    r->OnEndDoc = [v] { v->EndDoc(); };
}

}  // namespace

QImage frCrossBitmap()
{
    static const QImage image = DrawCrossBitmap();
    return image;
}

// ---- the list of live views ------------------------------------------------------------------------------------

void TfrCrossList::Add(TfrCrossView* view)
{
    LiveViews().append(view);
    if (!view->Report)
        return;
    TfrReport* r = view->Report;
    // The handlers found are kept so that the view can call them after its own work. With views A
    // and B created in that order, the report calls B, B calls A, and A calls what the report had
    // at first.
    view->SavedBeginDoc = r->OnCrossTabBeginDoc;
    view->SavedBeforePrint = r->OnBeforePrint;
    view->SavedPrintColumn = r->OnPrintColumn;
    view->SavedEndDoc = r->OnEndDoc;
    Install(view);
}

void TfrCrossList::Remove(TfrCrossView* view)
{
    QList<TfrCrossView*>& views = LiveViews();
    const qsizetype i = views.indexOf(view);
    // A view no longer in the list is left alone, so the destructor may call this after Clear has
    // already taken the view out.
    if (i < 0)
        return;
    views.removeAt(i);
    if (!view->Report)
        return;
    // The next view of the same report chained to this one: it takes over what this one found; without one
    // this view was the last installed and the report gets those handlers back.
    for (qsizetype k = i; k < views.size(); ++k) {
        // With A, B and C in one report, removing B gives C the handlers B had saved, which are
        // those of A. The search starts at i because the later views have moved up by one.
        TfrCrossView* next = views[k];
        if (next->Report != view->Report)
            continue;
        next->SavedBeginDoc = view->SavedBeginDoc;
        next->SavedBeforePrint = view->SavedBeforePrint;
        next->SavedPrintColumn = view->SavedPrintColumn;
        next->SavedEndDoc = view->SavedEndDoc;
        return;
    }
    TfrReport* r = view->Report;
    r->OnCrossTabBeginDoc = view->SavedBeginDoc;
    r->OnBeforePrint = view->SavedBeforePrint;
    r->OnPrintColumn = view->SavedPrintColumn;
    r->OnEndDoc = view->SavedEndDoc;
}

const QList<TfrCrossView*>& TfrCrossList::Views() { return LiveViews(); }

// Works from the newest view to the oldest, so each removed view is the last one of its report and
// that report ends up with the handlers it had before the first view.
void TfrCrossList::Clear()
{
    while (!LiveViews().isEmpty())
        Remove(LiveViews().last());
}

// ---- the view ------------------------------------------------------------------------------------------------------

TfrCrossView::TfrCrossView()
{
    // The size leaves 8 pixels around the templates: the rightmost starts at 260 and is 80 wide,
    // which gives 348, and the lowest starts at 68 and is 18 high, which gives 94.
    ObjectType = gtAddIn;
    BaseName = QStringLiteral("Cross");
    FrameTyp = frftRight | frftBottom | frftLeft | frftTop;
    Restrictions = frrfDontEditMemo | frrfDontSize;
    Flags |= kOnePerPage | kNoUndo;
    Width = 348;
    Height = 94;
    Visible = false;
    // Must be set before the view is added to the list, since Add hooks the handlers into this
    // report.
    Report = frActiveReport;
    TfrCrossList::Add(this);
}

// Drops the build, deletes the seven templates that belong to the view by name, and takes its
// handlers out of the report.
TfrCrossView::~TfrCrossView()
{
    FreeBuild();
    // Taken off its page already, the view still clears the page it was last on (while that page lives).
    TfrPage* page = HolderPage();
    if (!page && m_page && Report && Report->Pages.Pages().contains(m_page))
        page = m_page;
    if (page) {
        for (int t = 0; t < 7; ++t) {
            // Names are compared without regard to case. The loop runs backwards because each
            // deletion moves the later objects down.
            const QString name = T(t) + Name;
            for (int i = static_cast<int>(page->Objects().size()) - 1; i >= 0; --i)
                if (page->Objects()[i] != this && page->Objects()[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
                    page->Delete(i);
        }
    }
    TfrCrossList::Remove(this);
}

// Tries the parent page, then the page remembered from an earlier call, then all pages of the
// report, and remembers what it finds. The remembered pointer is looked up among the report's
// pages before it is followed, because that page may have been deleted meanwhile.
TfrPage* TfrCrossView::HolderPage() const
{
    auto* self = const_cast<TfrCrossView*>(this);
    if (ParentPage && ParentPage->Objects().contains(self))
        return self->m_page = ParentPage;
    if (m_page && Report && Report->Pages.Pages().contains(m_page) && m_page->Objects().contains(self))
        return m_page;
    if (!Report)
        return nullptr;
    for (TfrPage* p : Report->Pages.Pages())
        if (p->Objects().contains(self))
            return self->m_page = p;
    return nullptr;
}

// Null when the view is on no page, or the object is missing or not a memo, so callers must test
// the result.
TfrMemoView* TfrCrossView::Template(const QString& templateName) const
{
    TfrPage* page = HolderPage();
    if (!page)
        return nullptr;
    return dynamic_cast<TfrMemoView*>(page->FindObject(templateName + Name));
}

// Makes the seven templates once. The first of them serves as the sign that they exist, so later
// calls leave the user's changes alone. Draw and Start both call this, hence a report can be built
// without having been shown in the designer.
void TfrCrossView::CreateObjects()
{
    TfrPage* page = HolderPage();
    if (!page || page->FindObject(T(0) + Name))
        return;
    static const int texts[7] = {55604, 55601, 55600, 55604, 55603, 55601, 55600};
    static const TColor fills[7] = {frNoColor, 0xF5F5F5, 0xC0C0C0, frNoColor, frNoColor, 0xF5F5F5, 0xC0C0C0};
    for (int t = 0; t < 7; ++t) {
        // A template of that name left over (say, deleted in part) is replaced whole.
        if (TfrView* old = page->FindObject(T(t) + Name))
            page->Delete(static_cast<int>(page->Objects().indexOf(old)));
        auto* m = new TfrMemoView;
        m->Name = T(t) + Name;
        m->SetBounds(Left + kTemplateOffsets[t].x(), Top + kTemplateOffsets[t].y(), 80, kRowHeight);
        // Templates stay hidden so that they do not print themselves; Draw shows them just for its
        // own call.
        m->Visible = false;
        m->FrameTyp = frftRight | frftBottom | frftLeft | frftTop;
        m->Restrictions = frrfDontSize | frrfDontMove | frrfDontDelete;
        m->Memo = QStringList{frLoadEngineString(texts[t])};
        m->FillColor = fills[t];
        // Number 4 is the cell template, whose values stand to the right; headers and totals are
        // bold and centred.
        if (t == 4) {
            m->Alignment = frtaRight;
        } else {
            m->Font.Style = fsBold;
            m->Alignment = frtaCenter + frtaMiddle;
        }
        m->ParentPage = page;
        page->Add(m);
    }
}

// ---- properties and records -------------------------------------------------------------------------------------------

void TfrCrossView::SetProperty(const QString& name, const QVariant& value)
{
    // The base class sees every property first; names are then compared in upper case, so their
    // spelling in capitals or small letters does not matter.
    TfrView::SetProperty(name, value);
    const QString n = name.toUpper();
    if (n == QLatin1String("INTERNALFRAME"))
        InternalFrame = VarAsBoolean(value);
    else if (n == QLatin1String("REPEATCAPTIONS"))
        RepeatCaptions = VarAsBoolean(value);
    else if (n == QLatin1String("SHOWHEADER"))
        ShowHeader = VarAsBoolean(value);
    else if (n == QLatin1String("SHOWGRANDTOTAL"))
        ShowGrandTotal = VarAsBoolean(value);
    else if (n == QLatin1String("DATAWIDTH"))
        DataWidth = VarAsInteger(value);
    else if (n == QLatin1String("HEADERWIDTH"))
        HeaderWidth = VarAsInteger(value);
    else if (n == QLatin1String("MAXNAMELEN"))
        MaxNameLen = VarAsInteger(value);
    else if (n == QLatin1String("DATACAPTION"))
        DataCaption = VarToStr(value);
}

QVariant TfrCrossView::GetProperty(const QString& name)
{
    QVariant result = TfrView::GetProperty(name);
    // What the base class answers wins; the names below are tried when it gave null.
    if (!VarIsNull(result))
        return result;
    const QString n = name.toUpper();
    if (n == QLatin1String("INTERNALFRAME"))
        return InternalFrame;
    if (n == QLatin1String("REPEATCAPTIONS"))
        return RepeatCaptions;
    if (n == QLatin1String("SHOWHEADER"))
        return ShowHeader;
    if (n == QLatin1String("SHOWGRANDTOTAL"))
        return ShowGrandTotal;
    if (n == QLatin1String("DATAWIDTH"))
        return DataWidth;
    if (n == QLatin1String("HEADERWIDTH"))
        return HeaderWidth;
    if (n == QLatin1String("MAXNAMELEN"))
        return MaxNameLen;
    if (n == QLatin1String("DATACAPTION"))
        return DataCaption;
    return VarNull();
}

void TfrCrossView::DescribeProperties()
{
    TfrView::DescribeProperties();
    AddProperty(QStringLiteral("InternalFrame"), frdtBoolean);
    AddProperty(QStringLiteral("RepeatCaptions"), frdtBoolean);
    AddProperty(QStringLiteral("ShowHeader"), frdtBoolean);
    AddProperty(QStringLiteral("ShowGrandTotal"), frdtBoolean);
    AddProperty(QStringLiteral("DataWidth"), frdtInteger);
    AddProperty(QStringLiteral("HeaderWidth"), frdtInteger);
    // Has no value of its own in the list: the property just opens the dictionary editor.
    AddProperty(QStringLiteral("Dictionary"), frdtHasEditor, [this] { EditDictionary(); });
    AddProperty(QStringLiteral("MaxNameLen"), frdtInteger);
    AddProperty(QStringLiteral("DataCaption"), frdtString);
    // The templates are found by a name that ends in the view's Name, so changing it here would
    // cut the view off from them.
    DeleteProperty(QStringLiteral("Name"));
}

void TfrCrossView::SaveToStream(QIODevice& stream)
{
    // Marks the record as having all the fields below. They must be written in the order in which
    // LoadFromStream reads them.
    SubVersionMinor = 3;
    TfrView::SaveToStream(stream);
    frWriteStreamByte(stream, InternalFrame);
    frWriteStreamByte(stream, RepeatCaptions);
    frWriteStreamByte(stream, ShowHeader);
    frWriteStreamByte(stream, ShowGrandTotal);
    frWriteStreamInteger(stream, DataWidth);
    frWriteStreamInteger(stream, HeaderWidth);
    frWriteStreamString(stream, Dictionary.join(QStringLiteral("\r\n")));
    frWriteStreamInteger(stream, MaxNameLen);
    frWriteStreamString(stream, DataCaption);
}

void TfrCrossView::LoadFromStream(QIODevice& stream)
{
    TfrView::LoadFromStream(stream);
    InternalFrame = frReadStreamByte(stream) != 0;
    RepeatCaptions = frReadStreamByte(stream) != 0;
    ShowHeader = frReadStreamByte(stream) != 0;
    // Values for fields that an older record lacks. They are set on every load, so nothing from an
    // earlier state of the view remains; a width of -1 means the columns are measured.
    ShowGrandTotal = true;
    DataWidth = HeaderWidth = -1;
    Dictionary.clear();
    MaxNameLen = 100;
    DataCaption = QStringLiteral("Data");
    // Each step of the minor version added fields at the end: above 0 the grand total switch and
    // the two widths, from 2 the dictionary and the name length, from 3 the data caption. A new
    // field needs a further step, a default above and a higher number in SaveToStream.
    if (SubVersionMinor > 0) {
        ShowGrandTotal = frReadStreamByte(stream) != 0;
        DataWidth = frReadStreamInteger(stream);
        HeaderWidth = frReadStreamInteger(stream);
    }
    if (SubVersionMinor >= 2) {
        Dictionary = frSplitLines(frReadStreamString(stream));
        MaxNameLen = frReadStreamInteger(stream);
    }
    if (SubVersionMinor >= 3)
        DataCaption = frReadStreamString(stream);
}

// ---- designer ---------------------------------------------------------------------------------------------------------

void TfrCrossView::Draw(TCanvas& canvas)
{
    // A view just put on a page gets its templates at its first drawing.
    CreateObjects();
    BeginDraw(&canvas);
    // The background and frame work on the drawing rectangle.
    ScaleGeometry();
    DrawBackground();
    DrawFrame();
    RestoreGeometry();
    for (int t = 0; t < 7; ++t) {
        TfrMemoView* m = Template(T(t));
        if (!m)
            continue;
        // The cells follow the view when it moved (or were kept elsewhere by an older template).
        m->Left = Left + kTemplateOffsets[t].x();
        m->Top = Top + kTemplateOffsets[t].y();
        const bool visible = m->Visible;
        // The hidden state is lifted for this one call and put back, so that drawing in the
        // designer does not change what prints.
        m->Visible = true;
        m->Draw(canvas);
        m->Visible = visible;
    }
    canvas.Draw(Left + Width - 20 - 16, Top + Height - 20 - 16, frCrossBitmap());
}

void TfrCrossView::FillPopupMenu(QList<TfrPopupItem>& menu)
{
    struct Item {
        int ident;
        bool TfrCrossView::*field;
    };
    // Each menu item refers to its switch by member pointer, so another Boolean option needs just
    // one more row here.
    static const Item items[] = {{55605, &TfrCrossView::RepeatCaptions},
                                 {55606, &TfrCrossView::InternalFrame},
                                 {55607, &TfrCrossView::ShowHeader}};
    for (const Item& it : items) {
        TfrPopupItem item;
        item.Caption = frLoadEngineString(it.ident);
        item.Checkable = true;
        item.Checked = this->*it.field;
        bool TfrCrossView::*field = it.field;
        item.OnClick = [this, field] {
            // Tested at the click rather than when the menu is made, so the restriction in force
            // at that moment counts.
            if (Restrictions & frrfDontModify)
                return;
            frDesignerChange([this, field] { this->*field = !(this->*field); });
        };
        menu.append(item);
    }
}

void TfrCrossView::ShowEditor()
{
    if (frCrossEditorHook)
        frCrossEditorHook(*this);
}

// An empty dictionary is first filled with one "name=" line for each field, so the user has
// something to complete. These lines stay even when the dialog is missing or cancelled; they
// change no caption, as DisplayName treats an empty one as absent.
bool TfrCrossView::EditDictionary()
{
    if (Dictionary.isEmpty() && Memo.size() >= 4) {
        for (int line = 1; line <= 2; ++line)
            for (const TfrCross::FieldEntry& e : TfrCross::ParseList(Memo[line]))
                Dictionary.append(e.Name + u'=');
        // Cell fields are listed by their whole entry and the header fields by name, because
        // DisplayName is later asked for them in just that form.
        for (const TfrCross::FieldEntry& e : TfrCross::ParseList(Memo[3]))
            Dictionary.append(e.Entry + u'=');
    }
    if (!frCrossDictionaryHook)
        return false;
    QStringList lines = Dictionary;
    if (!frCrossDictionaryHook(lines))
        return false;
    Dictionary = lines;
    return true;
}

// The first line with a matching name decides, letter case ignored, and lines without "=" are
// skipped. "City=Town" turns City into Town, while "City=" leaves City as it is.
QString TfrCrossView::DisplayName(const QString& name) const
{
    for (const QString& line : Dictionary) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            const QString caption = line.mid(eq + 1);
            return caption.isEmpty() ? name : caption;
        }
    }
    return name;
}

// A caption longer than MaxNameLen is replaced by stars, which the footer made in GeneratePage
// explains. With a limit of 10, "Quantity sold" becomes "*" and the next long caption "**"; a
// caption met again gets the same stars.
QString TfrCrossView::ShortName(const QString& caption)
{
    if (caption.size() <= MaxNameLen)
        return caption;
    for (const QString& a : std::as_const(m_abbreviations)) {
        // The last "=" is the separator, since the caption may contain one itself and the stars
        // cannot.
        const qsizetype eq = a.lastIndexOf(u'=');
        if (a.left(eq) == caption)
            return a.mid(eq + 1);
    }
    const QString stars(m_abbreviations.size() + 1, u'*');
    m_abbreviations.append(caption + u'=' + stars);
    return stars;
}

// ---- building ---------------------------------------------------------------------------------------------------------

void TfrCrossView::FreeBuild()
{
    // Runs before each build, after it and in the destructor. Deleting a null pointer does
    // nothing, so it also works when no build has taken place. The roles go too, because they hold
    // plain pointers to memos generated for this build.
    m_cross.reset();
    delete m_rowDS.data();
    delete m_colDS.data();
    m_colWidths.reset();
    m_rowHeights.reset();
    m_spans.reset();
    m_roles.clear();
    m_abbreviations.clear();
    m_rowCuts.clear();
    m_titleCut = -1;
}

// This view's build comes first, then the handler it displaced, which may be that of another cross
// view.
void TfrCrossView::BeginDoc()
{
    Start();
    if (SavedBeginDoc)
        SavedBeginDoc();
}

// Checks the four memo lines, finds the data set, sets the captions, builds the cross, creates the
// two record sources and generates the page. m_empty stays true when there is nothing to print,
// and the printing handlers then just pass their calls on.
void TfrCrossView::Start()
{
    FreeBuild();
    Visible = false;
    m_empty = false;
    bool filled = Memo.size() > 3;
    for (int i = 0; filled && i < 4; ++i)
        filled = !Memo[i].trimmed().isEmpty();
    TfrPage* page = HolderPage();
    if (!filled || !page || !Report) {
        m_empty = true;
        return;
    }
    CreateObjects();

    // The first line may be a name from the report's dictionary and is turned into the real one
    // before the search.
    const QString dataSetName = Report->Dictionary ? Report->Dictionary->GetRealName(Memo[0]) : Memo[0];
    QObject* found = frFindComponentByPath(Report->parent() ? Report->parent() : Report.data(), dataSetName);
    TDataSet* dataSet = qobject_cast<TDataSet*>(found);
    // The name may also lead to a report data source, in which case the data set behind it is
    // used.
    if (!dataSet)
        if (auto* source = qobject_cast<TfrDBDataSet*>(found))
            dataSet = source->CurrentDataSet();
    // A complete definition with an unknown data set stops the build with an error, unlike an
    // unfinished one.
    if (!dataSet)
        throw EDSError(QStringLiteral("Unable to open dataset ") + Memo[0]);
    m_cross = std::make_unique<TfrCross>(dataSet, Memo[1], Memo[2], Memo[3], Report->Dictionary);
    TfrCross& cross = *m_cross;

    // Total captions are the first lines of the templates, so the user edits them there. A missing
    // or empty template gives an empty caption.
    auto firstLine = [this](int t) {
        TfrMemoView* m = Template(T(t));
        return m && !m->Memo.isEmpty() ? m->Memo.first() : QString();
    };
    cross.ColumnTotalCaption = firstLine(1);
    cross.RowTotalCaption = firstLine(5);
    if (ShowGrandTotal) {
        cross.GrandColumnTotalCaption = firstLine(2);
        cross.GrandRowTotalCaption = firstLine(6);
    }
    for (const TfrCross::FieldEntry& e : cross.ColFields())
        cross.ColumnCaption += QStringLiteral("     ") + DisplayName(e.Name);
    // Captions for the cell fields are needed when a data row stacks more than one of them; Fill
    // otherwise writes the single name into the top left corner.
    cross.ShowDataCaptions = cross.CellFields().size() > 1 && ShowHeader;
    QStringList captions;
    for (const TfrCross::FieldEntry& e : cross.CellFields()) {
        // Shortened here, before measuring, so that the longest caption is the longest one to be
        // printed and m_abbreviations is complete when the footer is made.
        captions.append(ShortName(DisplayName(e.Entry)));
        if (captions.last().size() > m_longestCaption.size())
            m_longestCaption = captions.last();
    }
    m_longestDataCaption = static_cast<int>(m_longestCaption.size());
    cross.DataCaptions = captions.join(QStringLiteral("\r\n"));

    cross.Build();
    // Without columns there is nothing to lay out, so the view counts as empty for the rest of the
    // build.
    if (cross.ColCount() == 0) {
        m_cross.reset();
        m_empty = true;
        return;
    }
    QObject* owner = Report->parent() ? Report->parent() : Report.data();
    // The generated bands refer to these sources by object name, so the names must match the
    // FormatText set in GeneratePage. The view's Name in them keeps several crosses apart.
    m_rowDS = new TvaViveDataset(owner);
    m_rowDS->setObjectName(QStringLiteral("RowDS") + Name);
    m_rowDS->RangeEnd = reCount;
    m_rowDS->RangeEndCount = cross.RowCount();
    m_colDS = new TvaViveDataset(owner);
    m_colDS->setObjectName(QStringLiteral("ColumnDS") + Name);
    m_colDS->RangeEnd = reCount;
    m_colDS->RangeEndCount = cross.ColCount();
    // Both sources start past the header rows and columns: those print from the header bands.
    const int firstRow = cross.ColumnLevels + 1, firstCol = cross.RowLevels;
    m_rowDS->OnFirst = [firstRow](TfrDataset* ds) { ds->CurrentRecordNo = firstRow; };
    m_colDS->OnFirst = [firstCol](TfrDataset* ds) { ds->CurrentRecordNo = firstCol; };
    GeneratePage(*page);
}

namespace {

// The flags are assigned, not added, so a caller's own flags must be set after this call.
TfrBandView* NewBand(TfrPage& page, int type, const QString& name, int left, int top, int width, int height)
{
    auto* b = new TfrBandView;
    b->SetBandType(type);
    b->Name = name;
    b->SetBounds(left, top, width, height);
    b->Flags = flBandOnFirstPage | flBandOnLastPage;
    b->ParentPage = &page;
    page.Add(b);
    return b;
}

}  // namespace

void TfrCrossView::GeneratePage(TfrPage& page)
{
    // Bands and cell memos are first created at provisional places, then Measure finds the sizes,
    // and the rest is laid out from these. Each memo made by newMemo is entered in m_roles, which
    // is how BeforePrint later knows what to put into it.
    TfrCross& cross = *m_cross;
    const int cellSize = cross.CellSize();
    // Stands in for the paper width when the page has none.
    const int pageWidth = page.PrnInfo.PageWidth > 0 ? page.PrnInfo.PageWidth : 2000;
    const int left = page.GetLeftMargin();
    auto newMemo = [&](const QString& name, const Role& role, int l, int t, int w, int h) {
        auto* m = new TfrMemoView;
        m->Name = name;
        m->SetBounds(l, t, w, h);
        m->Flags = flWordWrap;
        m->Memo.clear();
        m->ParentPage = &page;
        page.Add(m);
        m_roles.insert(m, role);
        return m;
    };

    // Header bands above, data band below; the vertical bands side by side.
    TfrBandView* header1 = NewBand(page, frbtMasterHeader, QStringLiteral("CrossHeader1") + Name, 0, 400, pageWidth, 18);
    if (RepeatCaptions)
        header1->Flags |= flBandRepeatHeader;
    TfrBandView* data1 = NewBand(page, frbtMasterData, QStringLiteral("CrossData1") + Name, 0, 500, pageWidth, 18);
    data1->FormatText = QStringLiteral("RowDS") + Name;
    data1->Flags |= 1;
    TfrBandView* header2 = NewBand(page, frbtCrossHeader, QStringLiteral("CrossHeader2") + Name, left, 0, 60, 1000);
    if (RepeatCaptions)
        header2->Flags |= flBandRepeatHeader;
    TfrBandView* data2 = NewBand(page, frbtCrossData, QStringLiteral("CrossData2") + Name, 500, 0, 60, 1000);
    // Pairs of band and source tell the vertical band what to repeat over. For a view named Cross1
    // the text is "CrossHeader1Cross1=ColumnDSCross1;CrossData1Cross1=ColumnDSCross1;", so header
    // and data walk the same columns.
    data2->FormatText = QStringLiteral("CrossHeader1") + Name + QStringLiteral("=ColumnDS") + Name +
                        QStringLiteral(";CrossData1") + Name + QStringLiteral("=ColumnDS") + Name + u';';

    QList<TfrMemoView*> cells;
    // One memo for each cell field, stacked in the data band; the number after "@" is the field's
    // index, as is the role's first number.
    for (int i = 0; i < cellSize; ++i)
        cells.append(newMemo(QStringLiteral("CrossMemo@%1").arg(i) + Name, Role{Role::Cell, i, 0}, 500, 500 + i * 18,
                             60, 18));

    // Everything below depends on the measured widths and heights, so this must come first.
    Measure(page);

    // Header columns, left to right from the vertical header band.
    const int dataHeight = cellSize * m_dataRowHeight;
    int x = left;
    QList<int> headerLefts;
    for (int n = 0; n < cross.RowLevels; ++n) {
        // Each column starts where the previous one ended: from 20, widths 60 and 80 give lefts 20
        // and 80 and a right end of 160.
        headerLefts.append(x);
        x += ColumnWidth(n);
    }
    const int headerRight = x;
    header2->Width = std::max(1, headerRight - left);
    // Leaves at least 10 pixels after the row headers, so the two vertical bands do not overlap
    // however wide the headers become.
    data2->Left = std::max(500, headerRight + 10);
    for (TfrMemoView* m : cells)
        m->Left = data2->Left;

    // Header rows, stacked inside the header band.
    const int first = ShowHeader ? 0 : 1;
    QList<int> headerTops;
    int y = header1->Top;
    for (int r = first; r <= cross.ColumnLevels; ++r) {
        headerTops.append(y);
        y += m_rowHeights->Get(r);
    }
    header1->Height = std::max(1, y - header1->Top);
    data1->Top = std::max(500, y + 20);
    data1->Height = dataHeight;
    for (int i = 0; i < cellSize; ++i) {
        cells[i]->Top = data1->Top + i * m_dataRowHeight;
        cells[i]->Height = m_dataRowHeight;
    }
    // A row header reaches over all the stacked cell fields of its row.
    for (int n = 0; n < cross.RowLevels; ++n)
        newMemo(QStringLiteral("CrossMemo%1").arg(n) + Name, Role{Role::HeaderColumn, n, 0}, headerLefts[n],
                data1->Top, ColumnWidth(n), dataHeight);
    for (int k = 0; k < headerTops.size(); ++k)
        newMemo(QStringLiteral("CrossMemo_%1").arg(k) + Name, Role{Role::HeaderRow, k, 0}, data2->Left,
                headerTops[k], data2->Width, m_rowHeights->Get(k + first));
    // The corner exists just with ShowHeader, where headerTops starts at row 0 and can be indexed
    // by r directly.
    if (ShowHeader)
        for (int r = 0; r <= cross.ColumnLevels; ++r)
            for (int c = 0; c < cross.RowLevels; ++c)
                newMemo(QStringLiteral("CrossMemo~%1~%2").arg(r).arg(c) + Name, Role{Role::Corner, r, c},
                        headerLefts[c], headerTops[r], ColumnWidth(c), m_rowHeights->Get(r));

    if (!m_abbreviations.isEmpty()) {
        // One line of 18 more than there are abbreviations: two of them give a band of 54, with
        // the memo 18 lower and 36 high. The memo has no role, so Fill does not touch it.
        const int h = (static_cast<int>(m_abbreviations.size()) + 1) * 18;
        const int bottom = page.GetBottomMargin();
        NewBand(page, frbtMasterFooter, QStringLiteral("CrossFooter1") + Name, 0, bottom - h, pageWidth, h);
        QStringList lines;
        for (const QString& a : std::as_const(m_abbreviations)) {
            const qsizetype eq = a.lastIndexOf(u'=');
            lines.append(a.mid(eq + 1) + QStringLiteral(" - ") + a.left(eq));
        }
        auto* m = new TfrMemoView;
        m->Name = QStringLiteral("CrossFooterMemo") + Name;
        m->SetBounds(left, bottom - h + 18, page.GetRightMargin() - left, h - 18);
        m->FrameTyp = frftRight | frftBottom | frftLeft | frftTop;
        m->Alignment = frtaMiddle;
        m->Flags = flAutoSize;
        m->Memo = frSplitLines(lines.join(QStringLiteral("\r\n")));
        m->ParentPage = &page;
        page.Add(m);
    }
}

// A fixed width of 0 or more wins over the measured one; header columns and data columns have
// separate settings. Before anything is measured the answer is 60.
int TfrCrossView::ColumnWidth(int col) const
{
    const bool header = m_cross && col < m_cross->RowLevels;
    const int fixed = header ? HeaderWidth : DataWidth;
    if (fixed >= 0)
        return fixed;
    return std::max(1, m_colWidths ? m_colWidths->Get(col) : 60);
}

// Runs every text through Fill with a trial memo, so that font, format and captions are those of
// the later print. Widths look at all rows, hence the time grows with the number of cells in the
// cross.
void TfrCrossView::Measure(TfrPage& page)
{
    TfrCross& cross = *m_cross;
    // While this is set, Position takes the row and column from m_measureRow and m_measureCol, and
    // Fill leaves out its size changes and the notes about cut captions.
    m_measuring = true;
    // Clears the flag when the function is left in any way, including an exception from formatting
    // a value.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_measuring};
    const int rows = cross.RowCount(), cols = cross.ColCount();
    const int L = cross.ColumnLevels, R = cross.RowLevels;
    m_colWidths = std::make_unique<TQuickIntArray>(cols + 1);
    m_rowHeights = std::make_unique<TQuickIntArray>(L + 2);
    m_spans = std::make_unique<TQuickIntArray>(L + 1);
    // The grand totals are the last row and column, so leaving them out means ending both sources
    // one record earlier.
    if (!ShowGrandTotal) {
        m_rowDS->RangeEndCount -= 1;
        m_colDS->RangeEndCount -= 1;
    }
    TfrMemoView probe;
    probe.ParentPage = &page;
    probe.Name = QStringLiteral("CrossMemo@0") + Name;
    probe.SetBounds(0, 0, 80, kRowHeight);
    // Leaves the probe with the template of that cell, so the text must be measured before the
    // next call.
    auto textOf = [&](const Role& role, int r, int c) {
        m_measureRow = r;
        m_measureCol = c;
        QStringList text;
        Fill(probe, role, text);
        return text;
    };
    auto widthOf = [&](const QStringList& text) {
        QStringList lines = text;
        // An empty text is measured as one space, so there is a line to work with.
        if (lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty()))
            lines = QStringList{QStringLiteral(" ")};
        probe.BeginDraw(frScratchBitmap->Canvas.get());
        return probe.CalcWidth(lines) + 5;
    };
    auto heightOf = [&](const QStringList& text) {
        // Texts are laid out 1000 wide whatever their column's width, so the height follows mainly
        // from font and line breaks.
        probe.Width = 1000;
        probe.Memo = text;
        probe.PreparedMemo = text;
        probe.BeginDraw(frScratchBitmap->Canvas.get());
        probe.WrapMemo();
        return std::max(probe.TextHeight, kRowHeight);
    };
    // Widths: header columns and data columns over all rows (the title row spans and is left out).
    for (int c = 0; c < cols; ++c) {
        const bool header = c < R;
        // ColumnWidth answers with the fixed width for these, so measuring them would be wasted.
        if ((header && HeaderWidth >= 0) || (!header && DataWidth >= 0))
            continue;
        int w = 0;
        for (int r = ShowHeader ? 0 : 1; r < rows; ++r) {
            if (header) {
                const Role role = r <= L ? Role{Role::Corner, r, c} : Role{Role::HeaderColumn, c, 0};
                if (r <= L && !ShowHeader)
                    continue;
                // This column holds the cell field captions; they are the same in every data row,
                // so the longest one is enough.
                if (cross.ShowDataCaptions && c == R - 1 && r > L) {
                    w = std::max(w, widthOf({m_longestCaption}));
                    continue;
                }
                if (r == 0 && !cross.ShowDataCaptions)
                    continue;  // the cell-field captions of the corner spill over
                w = std::max(w, widthOf(textOf(role, r, c)));
            } else if (r == 0) {
                continue;
            } else if (r <= L) {
                const QVariant v = cross.GetCellValueByIndex(r, c, 0);
                const QVariant f = cross.GetCellValueByIndex(r, c, -1);
                // A caption spanning the following columns does not widen its first one.
                if (c + 1 < cols && VarAsInteger(f.isNull() ? QVariant(0) : f) == 13 && c + 1 < cols &&
                    !VarIsNull(cross.GetCellValueByIndex(r, c + 1, -1)) &&
                    VarAsInteger(cross.GetCellValueByIndex(r, c + 1, -1)) == 8)
                    continue;
                // Empty header cells, such as those a caption runs over, ask for no width.
                if (!VarIsNull(v))
                    w = std::max(w, widthOf(textOf(Role{Role::HeaderRow, r - (ShowHeader ? 0 : 1), 0}, r, c)));
            } else {
                for (int i = 0; i < cross.CellSize(); ++i)
                    w = std::max(w, widthOf(textOf(Role{Role::Cell, i, 0}, r, c)));
            }
        }
        // No measured column is narrower than 20 pixels, even when all its cells are empty.
        m_colWidths->Set(c, std::max(w, 20));
    }
    // Heights: every header row, the first data row and the grand-total row.
    for (int r = 0; r <= L; ++r) {
        int h = kRowHeight;
        for (int c = 0; c < cols; ++c) {
            // The title runs over many columns and is not measured; the height of row 0 comes from
            // the corner cells.
            if (r == 0 && c >= R)
                continue;
            const Role role = c < R ? Role{Role::Corner, r, c} : Role{Role::HeaderRow, r, 0};
            if (c < R && !ShowHeader)
                continue;
            h = std::max(h, heightOf(textOf(role, r, c)));
        }
        m_rowHeights->Set(r, h);
    }
    auto rowHeight = [&](int r) {
        int h = kRowHeight;
        for (int c = R; c < cols; ++c)
            for (int i = 0; i < cross.CellSize(); ++i)
                h = std::max(h, heightOf(textOf(Role{Role::Cell, i, 0}, r, c)));
        return h;
    };
    // All ordinary data rows share the height of the first, since the memos get it once in
    // GeneratePage. The grand total row may differ and is adjusted while printing.
    m_dataRowHeight = L + 1 < rows ? rowHeight(L + 1) : kRowHeight;
    m_grandRowHeight = ShowGrandTotal ? rowHeight(rows - 1) : kRowHeight;
}

// ---- filling ---------------------------------------------------------------------------------------------------------

void TfrCrossView::Position(const Role& role, int& row, int& col, int& index)
{
    // The numbers in a role depend on its kind: the cell field for a cell, the memo's place from
    // the top for a header row, row and column for a corner, and the column for a row header.
    index = role.kind == Role::Cell ? role.a : 0;
    if (m_measuring) {
        row = m_measureRow;
        col = m_measureCol;
        return;
    }
    switch (role.kind) {
    case Role::Cell:
        row = m_rowDS->CurrentRecordNo;
        col = m_colDS->CurrentRecordNo;
        break;
    case Role::HeaderRow:
        row = role.a + (ShowHeader ? 0 : 1);
        col = m_colDS->CurrentRecordNo;
        break;
    case Role::Corner:
        row = role.a;
        col = role.b;
        break;
    case Role::HeaderColumn:
        row = m_rowDS->CurrentRecordNo;
        col = role.a;
        break;
    }
}

// Copies looks and formats but not text, place, size or visibility, which depend on the cell. A
// new appearance property must be added here to show in the printed cross.
void TfrCrossView::CopyTemplate(const TfrMemoView& from, TfrMemoView& to) const
{
    to.Flags = from.Flags;
    to.FrameTyp = from.FrameTyp;
    to.FrameWidth = from.FrameWidth;
    to.FrameColor = from.FrameColor;
    to.FrameStyle = from.FrameStyle;
    to.FillColor = from.FillColor;
    to.FormatCode = from.FormatCode;
    to.FormatText = from.FormatText;
    to.GapX = from.GapX;
    to.GapY = from.GapY;
    to.Alignment = from.Alignment;
    to.HighlightStyle = from.HighlightStyle;
    to.HighlightFontColor = from.HighlightFontColor;
    to.HighlightFillColor = from.HighlightFillColor;
    to.HighlightCondition = from.HighlightCondition;
    to.LineSpacing = from.LineSpacing;
    to.CharSpacing = from.CharSpacing;
    to.Font = from.Font;
}

// Gives the grand total row its own height by resizing the band, the row header and the stacked
// cells. With two cell fields of 24 the band becomes 48 and the second cell starts 24 below the
// first. Calling it again for the next row header changes nothing more, because the top cell stays
// where it is.
void TfrCrossView::TakeGrandRowHeight(TfrMemoView& headerMemo)
{
    const int cellSize = m_cross->CellSize();
    const int height = cellSize * m_grandRowHeight;
    if (frActiveBand)
        frActiveBand->dy = height;
    headerMemo.Height = height;
    int top = 0;
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        if (it->kind == Role::Cell && it->a == 0)
            top = it.key()->Top;
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        if (it->kind == Role::Cell) {
            auto* cell = const_cast<TfrView*>(it.key());
            cell->Top = top + it->a * m_grandRowHeight;
            cell->Height = m_grandRowHeight;
        }
}

// Uses the format held by the memo, so the template has to be copied before this is called.
QString TfrCrossView::CellText(TfrMemoView& memo, const QVariant& value)
{
    if (VarIsEmptyOrNull(value))
        return {};
    // The unformatted value is also put into a global variable. Empty values return before this,
    // so it keeps the last value that was there.
    if (frGlobalValues)
        frGlobalValues->SetVariable(QStringLiteral("CrossVariable"), value);
    if (!Report)
        return VarToStr(value);
    return Report->FormatValue(value, memo.FormatCode, memo.FormatText);
}

// Finds the cell for the role, copies the matching template, works out the frame and the span of
// captions, and returns the text. Templates are copied in layers, later ones over earlier ones, so
// the order of the blocks matters.
void TfrCrossView::Fill(TfrMemoView& memo, const Role& role, QStringList& text)
{
    const TfrCross& cross = *m_cross;
    int r = 0, c = 0, index = 0;
    Position(role, r, c, index);
    text.clear();
    const int rows = cross.RowCount(), cols = cross.ColCount();
    // Outside the cross the text is empty and the memo keeps its present look.
    if (r < 0 || c < 0 || r >= rows || c >= cols)
        return;
    const int L = cross.ColumnLevels, R = cross.RowLevels;
    const int lastRow = rows - 1, lastCol = cols - 1;
    const bool printing = !m_measuring;
    TfrPage* page = memo.ParentPage ? memo.ParentPage : HolderPage();

    if (printing) {
        // One memo prints many cells in turn, so height, visibility and width are put back first;
        // the previous cell may have stretched, hidden or widened it.
        if (role.kind == Role::HeaderRow)
            memo.Height = m_rowHeights->Get(r);
        memo.Visible = true;
        memo.Width = ColumnWidth(c);
    }
    auto copy = [&](int t) {
        if (TfrMemoView* m = Template(T(t)))
            CopyTemplate(*m, memo);
    };
    // The cell template is the base for everything. Its alignment is remembered because the total
    // templates copied later replace it.
    copy(4);
    const int cellAlignment = memo.Alignment;
    int frame = InternalFrame ? 15 : 5;
    if (r == L + 1 && c >= R && frame == 5)
        frame = 13;
    // A frame code stored with the cross cell at index -1 replaces the general one chosen above.
    const QVariant side = cross.GetCellValueByIndex(r, c, -1);
    if (!VarIsEmptyOrNull(side))
        frame = VarAsInteger(side);
    // Closes the table above the grand total row, or at its end when the grand totals are not
    // printed.
    if (r == lastRow - 1)
        frame |= frftBottom;
    QVariant value = cross.GetCellValueByIndex(r, c, index);
    bool templated = false;

    // Widens a caption over the following columns while it stays within the page; at the edge the right side
    // goes (kept with RepeatCaptions) and the cut column is returned.
    auto widen = [&](auto continues) {
        int width = ColumnWidth(c);
        int k = c + 1;
        const int right = page ? page->GetRightMargin() : 1 << 30;
        for (; k < cols && continues(k); ++k) {
            // With columns of 60 and 200 pixels left, a caption over columns 5 to 8 is widened to
            // 180 and the result is 7; the caption is then taken up again at column 8.
            if (memo.Left + width + ColumnWidth(k) > right)
                break;
            width += ColumnWidth(k);
        }
        memo.Width = width;
        // The loop ends either at the margin or at the end of the caption; asking again for column
        // k tells which it was.
        const bool cut = k < cols && continues(k);
        if (cut && !RepeatCaptions)
            frame &= ~frftRight;
        return cut ? k - 1 : -1;
    };

    if (r <= L) {
        copy(0);
        templated = true;
        if (c < R) {
            value = QVariant();
            frame = 0;
            if (r == L) {
                frame = 15;
                // Beyond the row fields there can be one more header column, the one for the cell
                // field captions, which gets DataCaption as its heading.
                value = c < cross.RowFields().size() ? DisplayName(cross.RowFields()[c].Name) : DataCaption;
            } else {
                // Above its last row the corner gets outer edges alone, so that it looks like one
                // box.
                if (c == R - 1)
                    frame |= frftRight;
                if (c == 0)
                    frame |= frftLeft;
                if (r == 0)
                    frame |= cross.ShowDataCaptions ? frftTop : (frftTop | frftBottom);
                if (r == 0 && c == 0 && !cross.ShowDataCaptions) {
                    QString captions;
                    for (const TfrCross::FieldEntry& e : cross.CellFields())
                        captions += ShortName(DisplayName(e.Entry)) + QStringLiteral("  ");
                    value = captions;
                }
            }
        } else if (r == 0) {
            frame = frftTop | frftBottom | frftRight;
            // Toggles the centring that the default column header template sets, so the long title
            // starts at the left.
            memo.Alignment ^= frtaCenter;
            const bool starts = !VarIsEmptyOrNull(value);
            // m_titleCut is the last column the title covered before the margin; the column after
            // it carries the title on. All other columns hide their memo, since the wide one
            // covers them.
            const bool continued = m_titleCut >= 0 && c == m_titleCut + 1;
            if (!starts && !continued) {
                memo.Visible = false;
            } else {
                if (continued)
                    value = RepeatCaptions ? QVariant(cross.ColumnCaption) : QVariant();
                if (printing) {
                    const int cut = widen([](int) { return true; });
                    m_titleCut = cut;
                }
            }
        } else {
            const bool total = cross.IsTotalColumn(c) || c == lastCol;
            if (total) {
                // The caption of a total column reaches down to the last header row; the cells below it hide.
                int captionRow = -1;
                // Looks for the highest header row that has a caption in this column. With 3
                // levels and the caption in row 2, that memo gets the heights of rows 2 and 3 and
                // the memo of row 3 is hidden.
                for (int k = 1; k <= L; ++k)
                    if (!VarIsEmptyOrNull(cross.GetCellValueByIndex(k, c, 0))) {
                        captionRow = k;
                        break;
                    }
                if (captionRow >= 0 && r > captionRow) {
                    memo.Visible = false;
                } else if (captionRow == r && printing) {
                    int h = 0;
                    for (int k = r; k <= L; ++k)
                        h += m_rowHeights->Get(k);
                    memo.Height = h;
                    frame |= frftBottom;
                }
            } else if (printing) {
                auto code = [&](int k) {
                    const QVariant f = cross.GetCellValueByIndex(r, k, -1);
                    return VarIsEmptyOrNull(f) ? 0 : VarAsInteger(f);
                };
                const auto cutAt = m_rowCuts.constFind(r);
                // Code 8 marks a cell that a caption to its left runs over. Cuts are kept for each
                // header row separately, because captions of different levels end at different
                // columns.
                const bool continued = cutAt != m_rowCuts.constEnd() && c == *cutAt + 1 && code(c) == 8;
                if (continued) {
                    frame |= frftLeft;
                    if (RepeatCaptions) {
                        // Walks left to the caption that spans this column, so that it can be
                        // repeated after the cut.
                        for (int k = c; k >= R; --k)
                            if (!VarIsEmptyOrNull(cross.GetCellValueByIndex(r, k, 0))) {
                                value = cross.GetCellValueByIndex(r, k, 0);
                                break;
                            }
                        frame = 13;
                    }
                }
                if (!VarIsEmptyOrNull(value)) {
                    const int cut = widen([&](int k) { return code(k) == 8; });
                    // A caption that ended inside the page clears the note, so a later column is
                    // not taken for its continuation.
                    if (cut >= 0)
                        m_rowCuts.insert(r, cut);
                    else
                        m_rowCuts.remove(r);
                }
            }
        }
    } else if (c < R) {
        copy(3);
        templated = true;
    }
    if (r > 0) {
        // The first match wins: the cell where both grand totals meet takes the grand column
        // template, and a grand total goes before an ordinary total.
        if (c == lastCol) {
            copy(2);
            templated = true;
        } else if (r == lastRow) {
            copy(6);
            templated = true;
            if (printing && role.kind == Role::HeaderColumn)
                TakeGrandRowHeight(memo);
        } else if (cross.IsTotalColumn(c) && (frame & frftLeft)) {
            copy(1);
            templated = true;
        } else if (cross.IsTotalRow(r) && (c >= R || (frame & frftTop))) {
            copy(5);
            templated = true;
        }
    }
    // Values in total rows and columns are aligned like ordinary cells, so the figures of a column
    // stay in line.
    if (r > L && c >= R)
        memo.Alignment = cellAlignment;
    (void)templated;

    // Stacked fields look like one cell: of three, the first loses its bottom edge, the middle one
    // both edges and the last its top edge.
    if (role.kind == Role::Cell) {
        if (index < cross.CellSize() - 1)
            frame &= ~frftBottom;
        if (index > 0)
            frame &= ~frftTop;
    }
    // Frame and flags are set after the last template copy, which would otherwise overwrite them.
    memo.FrameTyp = static_cast<quint16>(frame);
    // Text only: a value is never read as an expression.
    memo.Flags = static_cast<quint16>((memo.Flags & ~flAutoSize) | flWordWrap | flTextOnly);
    const QString shown = CellText(memo, value);
    // An empty value gives one empty line rather than no lines.
    text = shown.isEmpty() ? QStringList{QString()} : frSplitLines(shown);
}

// Only memos entered in m_roles are filled; any other object goes straight to the handler that was
// there before.
void TfrCrossView::BeforePrint(QStringList& memo, TfrView* view)
{
    if (view && m_cross && !m_empty) {
        const auto it = m_roles.constFind(view);
        if (it != m_roles.constEnd())
            if (auto* m = dynamic_cast<TfrMemoView*>(view))
                Fill(*m, *it, memo);
    }
    if (SavedBeforePrint)
        SavedBeforePrint(memo, view);
}

void TfrCrossView::PrintColumn(int colNo, int& width)
{
    if (m_cross && !m_empty && frActiveView && frActiveView->Name.contains(Name)) {
        // Column numbers count from 1 and leave out the row headers: with 2 row levels, number 1
        // is cross column 2.
        width = ColumnWidth(m_cross->RowLevels + colNo - 1);
        // Cells and column headers get the new width together so that they stay in line.
        for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
            if (it->kind == Role::Cell || it->kind == Role::HeaderRow)
                const_cast<TfrView*>(it.key())->Width = width;
    }
    if (SavedPrintColumn)
        SavedPrintColumn(colNo, width);
}

// The cross, the record sources and the measurements are released before the call is passed on, so
// the next handler finds this view already reset.
void TfrCrossView::EndDoc()
{
    FreeBuild();
    if (SavedEndDoc)
        SavedEndDoc();
}
