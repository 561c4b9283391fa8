#pragma once
// The words of a PDF file as `pdftotext -bbox` places them, each with its box in points: what tests read back to
// check where and how large a printed or exported text came out.
#include <QList>
#include <QString>

#include <optional>

namespace TestSupport {

struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    int page = 0;  // from 1

    double Height() const { return yMax - yMin; }
};

// The words of the `pdftotext -bbox` output `boxes`, in its order.
QList<PdfWord> ParsePdfWords(const QString& boxes);
// The words of the file `pdf`; none when pdftotext is missing or fails.
QList<PdfWord> PdfWords(const QString& pdf);
// The first word reading `text`, none when there is none.
std::optional<PdfWord> FindPdfWord(const QList<PdfWord>& words, const QString& text);
// The words' texts in one line, for a failure message.
QString PdfWordsText(const QList<PdfWord>& words);

}  // namespace TestSupport
