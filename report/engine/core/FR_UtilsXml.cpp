/*
 * Writes a report as an XML template in Windows-1252, straight to the stream. The root element
 * comes first, with the scripts joined into one text, the variables packed as hexadecimal and the
 * report's options as attributes; then each page follows with its objects, which write their own
 * elements. Everything goes out through frWriteXmlRaw, which does not escape, so free text has to
 * pass frEscapeXmlText before it gets there. Pages are numbered from 1 both in the joined script
 * and in the page elements, and the two must agree, because a page refers to its procedure by
 * name. A failure on the way leaves the part already written in the stream.
 */
#include "report/engine/core/FR_UtilsXml.h"

#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

void AppendReference(QString& out, char32_t code)
{
    out += QStringLiteral("&#");
    out += QString::number(static_cast<quint32>(code));
    out += u';';
}

// Characters a Windows-1252 byte carries as itself: ASCII and the assigned upper half (not the C1 range).
bool Printable1252(char32_t c, QChar ch)
{
    if (c < 0x80)
        return true;
    // Codes above FFFF are refused before `ch` is looked at, since it then holds only half of a
    // pair. The euro sign, U+20AC, can be encoded and stays itself; U+0416 cannot and becomes
    // &#1046;.
    if (c < 0xA0 || c > 0xFFFF)
        return false;
    return Win1252::CanEncode(QStringView(&ch, 1));
}

// The converted script of one object or page: nothing for an empty script.
void AppendProcedure(QStringList& out, const QString& name, const QStringList& lines)
{
    const qsizetype n = lines.size();
    if (n == 0)
        return;
    out << QStringLiteral("procedure ") + name + QStringLiteral("OnBeforePrint(Sender: TfrComponent);")
        << QStringLiteral("begin") << QStringLiteral("  with ") + name + QStringLiteral(", Engine do")
        << QStringLiteral("  begin");
    // A script that brings its own begin and end has them merged into the procedure: its "begin"
    // is dropped and its last line closes the procedure. The lines begin, x; and end become x;, "
    // end" and "end;" after the common heading. Only a first line of exactly "begin" counts; with
    // other case or added blanks the script is wrapped whole.
    const bool block = lines[0] == QLatin1String("begin");
    if (!block)
        out << lines[0];
    for (qsizetype k = 1; k + 1 < n; ++k)
        out << lines[k];
    if (!block) {
        // With a single line, the last line is also the first, which has been written already.
        if (n > 1)
            out << lines[n - 1];
        out << QStringLiteral("  end") << QStringLiteral("end;");
    } else {
        out << QStringLiteral("  end") << lines[n - 1] + u';';
    }
    out << QString();
}

QString ConvertedScript(const TfrReport& report)
{
    QStringList out;
    const QList<TfrPage*>& pages = report.Pages.Pages();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The name must match the one WritePage puts into the page's event attribute; both use the
        // page's position plus 1. The procedures of a page's objects follow its own.
        AppendProcedure(out, QStringLiteral("Page") + QString::number(i + 1), pages[i]->Script);
        for (TfrView* view : pages[i]->Objects())
            AppendProcedure(out, view->Name, view->Script);
    }
    // An empty main block closes the program, since the work is done in the event procedures.
    out << QStringLiteral("begin") << QString() << QStringLiteral("end.");
    QString text;
    for (const QString& line : out)
        text += line + kLineEnd;
    return text;
}

// The component writer's encoding of the report's data sets and variables.
void AppendShortText(QByteArray& out, const char* text)
{
    const QByteArray bytes(text);
    // The length goes into one byte, so a text may have at most 255 bytes; the callers here pass
    // short literals only. "Name" becomes 04 and its four letters.
    out.append(static_cast<char>(bytes.size()));
    out.append(bytes);
}

void AppendStringValue(QByteArray& out, const QString& text)
{
    const QByteArray bytes = Win1252::Encode(text);
    // The length is that of the encoded bytes. The leading byte tells how wide the length is: one
    // byte after 6, four little-endian bytes after 12. A text of 300 bytes starts 0C 2C 01 00 00.
    if (bytes.size() <= 255) {
        out.append(static_cast<char>(6));
        out.append(static_cast<char>(bytes.size()));
    } else {
        out.append(static_cast<char>(12));
        char length[4];
        qToLittleEndian(static_cast<qint32>(bytes.size()), length);
        out.append(length, 4);
    }
    out.append(bytes);
}

QString PropertyData(const TfrReport& report)
{
    QByteArray data;
    AppendShortText(data, "Datasets");
    data.append(static_cast<char>(14));
    // Ends the list of data sets at once: it is written without entries.
    data.append('\0');
    AppendShortText(data, "Variables");
    data.append(static_cast<char>(14));
    const TfrVariables& variables = report.Dictionary->VariableEntries;
    for (int i = 0; i < variables.Count(); ++i) {
        // Each variable is one entry: this byte, the name and value pairs, then a 0 of its own.
        // The 0 after the loop ends the whole list, so dropping either one would make a reader run
        // into what follows.
        data.append(static_cast<char>(1));
        AppendShortText(data, "Name");
        AppendStringValue(data, variables.GetName(i));
        AppendShortText(data, "Value");
        // Values are stored as text whatever type the variable holds.
        AppendStringValue(data, VarToStr(variables.GetValue(i)));
        data.append('\0');
    }
    data.append('\0');
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return frStreamToHex(buffer);
}

// Each character lowered by 10, as the newer engines read the password.
QString ShiftedPassword(const QString& password)
{
    // The shift works on encoded bytes and wraps below 10: "A" (65) becomes "7" (55), and a byte
    // of 5 becomes 251. Markup can result, as "0" (48) turns into "&" (38), so the caller escapes
    // what comes back.
    QByteArray bytes = Win1252::Encode(password);
    for (char& c : bytes)
        c = static_cast<char>(static_cast<quint8>(c) - 10);
    return Win1252::Decode(bytes);
}

void WritePage(QIODevice& stream, TfrPage& page, int number)
{
    const QString pageName = QStringLiteral("Page") + QString::number(number);
    const bool dialog = page.PageType == 1;
    const bool hasObjects = !page.Objects().isEmpty();
    if (dialog) {
        frWriteXmlRaw(stream, QStringLiteral("<TfrDialogPage Name=\"") + pageName + QStringLiteral("\" "));
        // Written raw because the tag text above already ends in a blank, while
        // frWriteXmlAttribute puts one in front of each name.
        frWriteXmlRaw(stream, QStringLiteral("Height=\"%1\"").arg(page.Height));
        frWriteXmlAttribute(stream, QStringLiteral("Left"), page.Left);
        frWriteXmlAttribute(stream, QStringLiteral("Top"), page.Top);
        frWriteXmlAttribute(stream, QStringLiteral("Width"), page.Width);
        frWriteXmlAttribute(stream, QStringLiteral("BorderStyle"), page.BorderStyle);
        frWriteXmlAttribute(stream, QStringLiteral("Position"), page.Position);
        frWriteXmlAttribute(stream, QStringLiteral("Caption"), frEscapeXmlText(page.Caption));
        frWriteXmlAttribute(stream, QStringLiteral("Color"), static_cast<qint32>(page.Color));
        // Named only when there is a script, as AppendProcedure makes no procedure for an empty
        // one. The procedure ends in OnBeforePrint for dialog pages too, although the event here
        // is OnActivate.
        if (!page.Script.isEmpty())
            frWriteXmlAttribute(stream, QStringLiteral("OnActivate"), pageName + QStringLiteral("OnBeforePrint"));
    } else {
        const TfrPageMetrics& m = page.PrnInfo;
        frWriteXmlRaw(stream, QStringLiteral("<TfrReportPage Name=\"") + pageName + QStringLiteral("\" "));
        frWriteXmlRaw(stream, QStringLiteral("Orientation=\"%1\"")
                                  .arg(page.pgOr == 0 ? QStringLiteral("poPortrait") : QStringLiteral("poLandscape")));
        frWriteXmlAttribute(stream, QStringLiteral("PaperWidth"), frXmlPixelsToMillimetres(m.PageWidth));
        frWriteXmlAttribute(stream, QStringLiteral("PaperHeight"), frXmlPixelsToMillimetres(m.PageHeight));
        frWriteXmlAttribute(stream, QStringLiteral("PaperSize"), page.pgSize);
        frWriteXmlRaw(stream, QStringLiteral(" "));
        frWriteXmlAttribute(stream, QStringLiteral("LeftMargin"), frXmlPixelsToMillimetres(page.GetLeftMargin()));
        // GetRightMargin gives the position of the right edge, counted from the left of the page,
        // so the margin's width is what remains up to the page width. With a width of 794 and an
        // edge at 750, 44 pixels are left, written as 12. The bottom margin is worked out the same
        // way from the height.
        frWriteXmlAttribute(stream, QStringLiteral("RightMargin"),
                            frXmlPixelsToMillimetres(m.PageWidth - page.GetRightMargin()));
        frWriteXmlAttribute(stream, QStringLiteral("TopMargin"), frXmlPixelsToMillimetres(page.GetTopMargin()));
        frWriteXmlAttribute(stream, QStringLiteral("BottomMargin"),
                            frXmlPixelsToMillimetres(m.PageHeight - page.GetBottomMargin()));
        frWriteXmlAttribute(stream, QStringLiteral("Columns"), page.Columns);
        frWriteXmlAttribute(stream, QStringLiteral("ColumnWidth"), page.ColumnWidth);
        if (page.PrintToPrevPage)
            frWriteXmlAttribute(stream, QStringLiteral("PrintOnPreviousPage"), QStringLiteral("True"));
        if (!page.Script.isEmpty())
            frWriteXmlAttribute(stream, QStringLiteral("OnBeforePrint"), pageName + QStringLiteral("OnBeforePrint"));
    }
    // A page without objects closes itself here and must get no end tag, hence the return below.
    frWriteXmlRaw(stream, (hasObjects ? QStringLiteral(">") : QStringLiteral("/>")) + kLineEnd);
    if (!hasObjects)
        return;
    // Report-page positions become relative to the printable area while the objects write themselves.
    const int shift = dialog ? 0 : page.GetLeftMargin();
    for (TfrView* view : page.Objects()) {
        // The objects belong to the live report, so the position is only lent: it is put back
        // after each object and also when SaveToXml throws, before the exception goes on. With a
        // left margin of 36, an object at 100 is written at 64 and stands at 100 again afterwards.
        const int left = view->Left;
        view->Left -= shift;
        const qint64 before = stream.pos();
        try {
            view->SaveToXml(stream);
        } catch (...) {
            view->Left = left;
            throw;
        }
        view->Left = left;
        // An object leaves its element open, and it is closed here. One that wrote nothing must
        // get no "/>", which is told by the position not having moved; the stream therefore has to
        // be one that keeps a position, as a sequential QIODevice reports 0 throughout.
        if (stream.pos() != before)
            frWriteXmlRaw(stream, QStringLiteral("/>") + kLineEnd);
    }
    frWriteXmlRaw(stream, (dialog ? QStringLiteral("</TfrDialogPage>") : QStringLiteral("</TfrReportPage>")) + kLineEnd);
}

}  // namespace

QString frEscapeXmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        char32_t code = ch.unicode();
        // A pair is joined into one code and its second half skipped, so U+1F600 gives the single
        // reference &#128512; and not two invalid ones.
        if (ch.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, text[i + 1]);
            ++i;
        } else if (ch.isSurrogate()) {
            continue;  // half a character: nothing XML can carry
        }
        switch (code) {
        // Tabs and line ends are written as references because an XML parser turns raw ones inside
        // an attribute into blanks, which would run the lines of a script together.
        case 9: case 10: case 13: case u'"': case u'<': case u'>': case u'&':
            AppendReference(out, code);
            continue;
        default:
            break;
        }
        // XML 1.0 does not allow these characters even as references, so they are left out.
        if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
            continue;
        if (Printable1252(code, ch))
            out += ch;
        else
            AppendReference(out, code);
    }
    return out;
}

void frWriteXmlRaw(QIODevice& stream, const QString& text)
{
    // Expects text that is already escaped and that Windows-1252 can hold; frEscapeXmlText sees to
    // both.
    const QByteArray bytes = Win1252::Encode(text);
    if (stream.write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error at position %1").arg(stream.pos()));
}

void frWriteXmlAttribute(QIODevice& stream, const QString& name, const QString& value)
{
    frWriteXmlRaw(stream, u' ' + name + QStringLiteral("=\"") + value + u'"');
}

void frWriteXmlAttribute(QIODevice& stream, const QString& name, qint64 value)
{
    frWriteXmlAttribute(stream, name, QString::number(value));
}

int frXmlPixelsToMillimetres(int pixels)
{
    // Rounded to a whole number, so small differences in pixels can vanish: 100 pixels give 26.458
    // * 1.04774 = 27.72, written as 28.
    return static_cast<int>(Round(pixels / 3.77953 * 1.0477419354838709677));
}

void frWriteXmlTemplate(TfrReport& report, QIODevice& stream)
{
    frWriteXmlRaw(stream, QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>") + kLineEnd);
    frWriteXmlRaw(stream, QStringLiteral("<TfrReport ScriptLanguage=\"PascalScript\""));
    // The script travels in an attribute, so each of its line ends appears as &#13;&#10;.
    frWriteXmlAttribute(stream, QStringLiteral("ScriptText.text"), frEscapeXmlText(ConvertedScript(report)));
    frWriteXmlRaw(stream, QStringLiteral(" "));
    // Hexadecimal digits need no escaping.
    frWriteXmlAttribute(stream, QStringLiteral("Propdata"), PropertyData(report));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.Name"), frEscapeXmlText(report.ReportName));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.Author"), frEscapeXmlText(report.ReportAutor));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.Description.text"),
                        frEscapeXmlText(report.ReportComment));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.CreateDate"), FloatToStr(report.ReportCreateDate));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.LastChange"), FloatToStr(report.ReportLastChange));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.VersionMajor"),
                        frEscapeXmlText(report.ReportVersionMajor));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.VersionMinor"),
                        frEscapeXmlText(report.ReportVersionMinor));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.VersionRelease"),
                        frEscapeXmlText(report.ReportVersionRelease));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.VersionBuild"),
                        frEscapeXmlText(report.ReportVersionBuild));
    frWriteXmlAttribute(stream, QStringLiteral("ReportOptions.Password"),
                        frEscapeXmlText(ShiftedPassword(report.ReportPassword)));
    // Ends the root's start tag: any further report attribute has to be written above this line.
    frWriteXmlRaw(stream, QStringLiteral(">") + kLineEnd);
    const QList<TfrPage*>& pages = report.Pages.Pages();
    for (qsizetype i = 0; i < pages.size(); ++i)
        WritePage(stream, *pages[i], static_cast<int>(i + 1));
    frWriteXmlRaw(stream, QStringLiteral("</TfrReport>") + kLineEnd);
}
