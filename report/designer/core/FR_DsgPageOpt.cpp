/*
 * Translates a page's paper, margins and columns into the texts of the options dialog and back.
 * frPageOptFill formats the page's numbers; frPageOptApply parses the texts into locals first and
 * writes to the page only when all of them convert, ending with ChangePaper. The two use inverse
 * factors, and two decimals are fine enough for a whole report unit, about 0.28 mm, to survive the
 * way there and back.
 */
#include "report/designer/core/FR_DsgPageOpt.h"

#include "platform/FormatSettings.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Utils.h"

#include <optional>

QString frDsgMillimetres(double value)
{
    return FormatFloat(QStringLiteral("0.##"), value);
}

void frPageOptFill(const TfrPage& page, bool unlimitedHeight, TfrPageOptValues& values)
{
    values.PrintToPrevPage = page.PrintToPrevPage;
    values.StretchToPrintArea = !page.UseMargins;
    values.UnlimitedHeight = unlimitedHeight;
    values.Landscape = page.pgOr != 0;
    values.PaperSize = page.pgSize;
    values.Width.clear();
    values.Height.clear();
    // Other sizes leave both texts empty; a custom pgWidth of 2100 shows as 210.
    if (page.pgSize == 256) {
        values.Width = frDsgMillimetres(page.pgWidth / 10.0);
        values.Height = frDsgMillimetres(page.pgHeight / 10.0);
    }
    values.Left = frDsgMillimetres(page.LeftMargin * 5.0 / 18.0);
    values.Top = frDsgMillimetres(page.TopMargin * 5.0 / 18.0);
    values.Right = frDsgMillimetres(page.RightMargin * 5.0 / 18.0);
    values.Bottom = frDsgMillimetres(page.BottomMargin * 5.0 / 18.0);
    values.ColumnGap = frDsgMillimetres(page.ColumnGap * 5.0 / 18.0);
    values.Columns = QString::number(page.Columns);
    values.Bin = page.pgBin;
}

namespace {

// Turns the parser's exception into an empty result, so the caller can name the field that failed.
std::optional<double> Number(const QString& text)
{
    try {
        return frParseFloat(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

bool frPageOptApply(TfrPage& page, const TfrPageOptValues& values, bool& unlimitedHeight, QString& wrongField)
{
    // For other sizes the width and height texts are not even parsed, and the page's present size
    // is passed to ChangePaper.
    const bool custom = values.PaperSize == 256;
    std::optional<double> width, height;
    if (custom) {
        width = Number(values.Width);
        height = Number(values.Height);
        if (!width) {
            wrongField = QStringLiteral("E1");
            return false;
        }
        if (!height) {
            wrongField = QStringLiteral("E2");
            return false;
        }
    }
    // The order decides which field is named when several are wrong: the custom size comes before
    // these, the columns after.
    const std::pair<const QString*, const char*> lengths[] = {{&values.Left, "E3"},   {&values.Top, "E4"},
                                                              {&values.Right, "E5"},  {&values.Bottom, "E6"},
                                                              {&values.ColumnGap, "E7"}};
    int units[5];
    for (int i = 0; i < 5; ++i) {
        const std::optional<double> mm = Number(*lengths[i].first);
        if (!mm) {
            wrongField = QLatin1String(lengths[i].second);
            return false;
        }
        // 10 mm give 36 units, 7.5 mm give 27.
        units[i] = frRound(*mm * 18.0 / 5.0);
    }
    bool ok = false;
    // Only whole numbers convert: " 2 " is accepted, "2.5" and an empty text are refused.
    const int columns = values.Columns.trimmed().toInt(&ok);
    if (!ok) {
        wrongField = QStringLiteral("Edit1");
        return false;
    }
    // All texts have converted by now, so no wrong entry can stop the writes below half way.
    wrongField.clear();
    page.PrintToPrevPage = values.PrintToPrevPage;
    page.UseMargins = !values.StretchToPrintArea;
    unlimitedHeight = values.UnlimitedHeight;
    int pgWidth = page.pgWidth, pgHeight = page.pgHeight;
    if (custom) {
        pgWidth = frRound(*width * 10.0);
        pgHeight = frRound(*height * 10.0);
    }
    page.LeftMargin = units[0];
    page.TopMargin = units[1];
    page.RightMargin = units[2];
    page.BottomMargin = units[3];
    page.ColumnGap = units[4];
    page.Columns = columns;
    page.ChangePaper(values.PaperSize, pgWidth, pgHeight, values.Bin, values.Landscape ? 1 : 0);
    return true;
}
