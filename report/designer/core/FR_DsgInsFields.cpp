/*
 * Turns a choice of data set fields into text objects on the document's page and, when asked, adds
 * the bands around them. frInsertFields works in passes over two parallel lists, headers and
 * texts: it places the objects along a moving cursor, squeezes a row that is too wide, builds the
 * result list and sizes the bands from what was placed. New objects go through AddToPage, which
 * selects them, so the old selection is cleared first. Two lookups stand apart: one finds the real
 * field behind a listed name, the other the data source a data band refers to.
 */
#include "report/designer/core/FR_DsgInsFields.h"

#include "platform/Canvas.h"
#include "platform/Components.h"
#include "platform/Variant.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/designer/core/FR_DesgnCore.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Header texts stand 72 pixels above their data texts in a row.
constexpr int kHeaderGap = 72;

int MeasureOnCanvas(const TFont& font, const QString& text)
{
    TCanvas canvas;
    canvas.Font = font;
    return canvas.TextWidth(text);
}

TfrView* AddToPage(TfrPage& page, TfrView* view)
{
    view->ParentPage = &page;
    page.Add(view);
    view->CreateUniqueName();
    view->Selected = true;
    return view;
}

}  // namespace

// For a data set whose real name is "Db.Orders", the entry "Db.Orders.Cust.No" with the listed
// name as its value gives "Cust.No": the prefix is cut by its length, not at the last full stop.
// Both comparisons ignore case, the first match wins, and without a dictionary the listed name is
// returned.
QString frInsertFieldsRealName(const TfrDataDictionary* dictionary, const QString& dataset, const QString& field)
{
    if (!dictionary)
        return field;
    const QString prefix = dictionary->GetRealName(dataset) + QLatin1Char('.');
    const TfrVariables& aliases = dictionary->FieldAliasEntries;
    for (int i = 0; i < aliases.Count(); ++i) {
        const QString key = aliases.GetName(i);
        if (key.size() > prefix.size() && key.startsWith(prefix, Qt::CaseInsensitive) &&
            VarToStr(aliases.GetValue(i)).compare(field, Qt::CaseInsensitive) == 0)
            return key.mid(prefix.size());
    }
    return field;
}

// A source "Src1" owned by "Form2" gives "Form2.Src1", or plain "Src1" when Form2 is the report's
// owner. The first match ends the search, so the order of Components::Globals decides between
// several sources over one data set.
QString frFindDatasetNameInApp(const TDataSet* dataSet, const QObject* reportOwner)
{
    if (!dataSet)
        return {};
    for (QObject* global : Components::Globals())
        for (QObject* component : Components::OwnedComponents(global)) {
            auto* source = qobject_cast<TfrDBDataSet*>(component);
            if (!source || source->DataSet() != dataSet)
                continue;
            if (global == reportOwner)
                return source->objectName();
            return global->objectName() + QLatin1Char('.') + source->objectName();
        }
    return {};
}

QList<TfrView*> frInsertFields(TfrDesignDocument& doc, const TfrDataDictionary* dictionary,
                               const TfrInsertFieldsChoice& choice, const TfrTextMeasure& measure)
{
    TfrPage* page = doc.Page();
    if (!page || !choice.DataSet || choice.Fields.isEmpty())
        return {};
    const TfrTextMeasure textWidth = measure ? measure : TfrTextMeasure(&MeasureOnCanvas);
    // The step divides the widths below, so a grid size of 0 has to become 1.
    const int grid = std::max(1, doc.GridSize);
    const int left = page->GetLeftMargin();
    const int top = page->GetTopMargin();
    const QSize textSize = frDefaultObjectSize(doc.GridSize, frLastAttributes.FontSize);
    bool hadPageHeader = false;
    for (const TfrView* v : page->Objects())
        if (v->ObjectType == gtBand && static_cast<const TfrBandView*>(v)->BandType() == frbtPageHeader)
            hadPageHeader = true;
    doc.UnselectAll();

    // The width set here is provisional: the loop replaces it once the font is complete, because
    // the measure needs the object's own font, bold included.
    auto newText = [&](int x, int y, const QString& text, bool bold) {
        auto* memo = static_cast<TfrMemoView*>(AddToPage(*page, frCreateObjectByType(gtMemo, QString())));
        memo->Left = x;
        memo->Top = y;
        memo->Width = textSize.width();
        memo->Height = textSize.height();
        memo->Font.Name = frLastAttributes.FontName;
        memo->Font.SetSize(frLastAttributes.FontSize);
        if (bold)
            memo->Font.Style = fsBold;
        memo->Memo = QStringList{text};
        return memo;
    };

    QList<TfrView*> headers, texts;
    int x = left, y = top;
    for (const QString& field : choice.Fields) {
        // A field that is not found still gets its objects, with the listed name as header text
        // and the substitute width below.
        const TField* f = choice.DataSet->FindField(frInsertFieldsRealName(dictionary, choice.Dataset, field));
        int displayWidth = f ? f->DisplayWidth() : 0;
        const QString displayName = f ? f->DisplayName() : field;
        // A width of 255 is kept; 0, a negative one or 256 and more count as 6 characters.
        if (displayWidth <= 0 || displayWidth >= 256)
            displayWidth = 6;
        // The reference holds the names as listed, not the real ones, for example
        // [Orders."Customer"].
        const QString reference =
            QStringLiteral("[") + choice.Dataset + QStringLiteral(".\"") + field + QStringLiteral("\"]");
        TfrView* last = nullptr;
        if (!choice.Headers) {
            TfrMemoView* text = newText(x, y, reference, false);
            // Integer division rounds down to whole grid steps: 10 characters of 7 pixels on a
            // grid of 4 are 70 / 4 = 17 steps, so 68 pixels.
            text->Width = grid * ((displayWidth * textWidth(text->Font, QStringLiteral("="))) / grid);
            texts.append(last = text);
        } else {
            TfrMemoView* header = newText(x, y, displayName, true);
            header->Width = grid * (textWidth(header->Font, displayName + QStringLiteral("   ")) / grid);
            headers.append(header);
            // In a row the text goes below its header; in a column it goes two grid steps to the
            // right of the header's end, so it needs the header's final width.
            const QPoint at = choice.Horizontal ? QPoint(x, y + kHeaderGap) : QPoint(x + 2 * grid + header->Width, y);
            TfrMemoView* text = newText(at.x(), at.y(), reference, false);
            text->Width = (displayWidth * textWidth(text->Font, QStringLiteral("="))) / grid * grid;
            texts.append(last = text);
        }
        // The cursor moves by the size of the data text plus one grid step; the header's size
        // plays no part.
        if (choice.Horizontal)
            x += grid + last->Width;
        else
            y += grid + last->Height;
    }

    // A row wider than the space between the margins is squeezed into it; headers never outgrow their texts then.
    // The row's extent is measured from the left margin, so a row that ends inside the right margin stays as is.
    const int available = page->GetRightMargin() - left;
    // Each field added one text and an empty choice returned earlier, so last() has an element
    // here.
    const int extent = texts.last()->Left + texts.last()->Width - left;
    if (choice.Horizontal && available > 0 && extent > available) {
        // With 600 pixels available and a row of 900, k is 1.5: a text 300 from the margin and 150
        // wide moves to 200 and becomes 100 wide. Only the distance from the margin is scaled, so
        // the first text keeps its place.
        const double k = double(extent) / available;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            TfrView* text = texts[i];
            text->Left = left + int(std::lround((text->Left - left) / k));
            text->Width = int(std::lround(text->Width / k));
            if (i < headers.size()) {
                TfrView* header = headers[i];
                header->Left = left + int(std::lround((header->Left - left) / k));
                header->Width = std::min(header->Width, text->Width);
            }
        }
    }

    QList<TfrView*> created;
    // The list of headers is either empty or as long as that of texts, so the index test covers
    // both cases and each header comes just before its text.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i < headers.size())
            created.append(headers[i]);
        created.append(texts[i]);
    }
    if (choice.Bands) {
        // In a row the last object stands at the top, so the height is that of one object. In a
        // column it is the lowest, so the height spans the block: three objects 18 high on a grid
        // of 4 start at 0, 22 and 44 and give 62.
        const TfrView* last = choice.Headers ? headers.last() : texts.last();
        const int height = last->Top + last->Height - top;
        const QString source = frFindDatasetNameInApp(choice.DataSet, doc.Report ? doc.Report->parent() : nullptr);
        auto newBand = [&](int type, int bandTop) {
            auto* band = static_cast<TfrBandView*>(AddToPage(*page, frCreateObjectByType(gtBand, QString())));
            band->SetBandType(type);
            band->Left = 0;
            band->Top = bandTop;
            band->Width = page->PrnInfo.PageWidth;
            band->Height = height;
            if (type == frbtMasterData)
                band->FormatText = source;
            created.append(band);
        };
        // A row with headers puts them in the page header (unless the page has one) over a data band.
        if (choice.Headers && choice.Horizontal) {
            if (!hadPageHeader)
                newBand(frbtPageHeader, top);
            newBand(frbtMasterData, top + kHeaderGap);
        } else {
            newBand(frbtMasterData, top);
        }
        frSortBands(*page);
    }
    doc.SelectionUpdated();
    doc.UpdateSelectionRect();
    return created;
}
