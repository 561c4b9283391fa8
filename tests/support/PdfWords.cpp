/*
 * Turns the box listing that pdftotext writes for a PDF into a list of words with page and place.
 * PdfWords runs the tool and hands its output to ParsePdfWords, which works on plain text and
 * needs no tool; the other two functions search that list or write it out.
 */
#include "tests/support/PdfWords.h"

#include "tests/support/OutsidePrograms.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace TestSupport {

namespace {

QString XmlText(QString text)
{
    // The text &amp;lt; comes out as &lt; and not as a bracket, since this step runs before the
    // ampersand is restored.
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // Last, so that an escaped entity's own text stays as it is.
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

}  // namespace

QList<PdfWord> ParsePdfWords(const QString& boxes)
{
    // One pattern with two alternatives keeps page starts and words in text order, which is how a
    // word learns its page.
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    for (auto it = item.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedView(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // After a second page tag, a box from yMin 57.2 to yMax 70.5 gives a word on page 2 with a
        // Height of 13.3.
        PdfWord word;
        word.xMin = m.captured(1).toDouble();
        word.yMin = m.captured(2).toDouble();
        word.xMax = m.captured(3).toDouble();
        word.yMax = m.captured(4).toDouble();
        word.text = XmlText(m.captured(5));
        word.page = page;
        words.append(word);
    }
    return words;
}

QList<PdfWord> PdfWords(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    const ToolRun run = RunTool(tool, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // An empty list can mean a failed run as well as a PDF without words.
    if (run.status != 0)
        return {};
    return ParsePdfWords(QString::fromUtf8(run.out));
}

std::optional<PdfWord> FindPdfWord(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& word : words)
        if (word.text == text)
            return word;
    return std::nullopt;
}

QString PdfWordsText(const QList<PdfWord>& words)
{
    QStringList texts;
    for (const PdfWord& word : words)
        texts.append(word.text);
    return texts.join(u' ');
}

}  // namespace TestSupport
