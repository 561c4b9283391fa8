#pragma once
// Helpers of the PDF tests: documents written into memory, and Debian's PDF tools run on files. A tool that is not
// installed fails the test (never skips it): these checks are the proof that the files are sound.
#include "tests/support/OutsidePrograms.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace PdfTest {

using TestSupport::RunTool;
using TestSupport::ToolRun;

// pdfinfo's lines as name -> value ("Pages" -> "3", "Page    1 size" -> "595.276 x 841.89 pts (A4)").
inline QMap<QString, QString> PdfInfo(const QString& file, int lastPage = 1)
{
    QMap<QString, QString> info;
    const ToolRun run = RunTool(QStringLiteral("pdfinfo"),
                                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                 QString::number(lastPage), file});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    for (const QString& line : QString::fromUtf8(run.out).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

// The offset of the n-th object in the xref table of a whole file; -1 when the table has no such entry.
inline qint64 XrefOffset(const QByteArray& pdf, int n)
{
    const qsizetype start = pdf.lastIndexOf("\r\nxref\r\n");
    if (start < 0)
        return -1;
    const qsizetype firstEntry = pdf.indexOf("\r\n", start + 8) + 2;
    const qsizetype at = firstEntry + 20 * n;
    if (at + 20 > pdf.size())
        return -1;
    return pdf.mid(at, 10).toLongLong();
}

}  // namespace PdfTest
