// Writes arbitrary text lines, font names and document-information texts into a one-page PDF in memory and parses
// it back with libqpdf, in-process: the file must parse without a warning, every string shown with Tj must be the
// line's Windows-1252 bytes (controls as blanks, "?" for what the code page cannot hold), every font must be named
// by its key, and every information text must read back as it was given.
#include "report/export/core/ZeZA_E_PDFBytes.h"
#include "report/export/core/ZeZA_E_PDFDocument.h"
#include "report/export/core/ZeZA_E_PDFFonts.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QBuffer>
#include <QGuiApplication>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& got, const std::string& expected)
{
    std::fprintf(stderr, "%s: got [%s] expected [%s]\n", what, got.c_str(), expected.c_str());
    std::abort();
}

class ShownStrings : public QPDFObjectHandle::ParserCallbacks {
public:
    std::vector<std::string> shown;
    std::vector<std::string> fonts;

    void handleObject(QPDFObjectHandle obj) override
    {
        if (obj.isOperator()) {
            const std::string op = obj.getOperatorValue();
            if (op == "Tj" && m_last.isString())
                shown.push_back(m_last.getStringValue());
            if (op == "Tf" && m_prev.isName())
                fonts.push_back(m_prev.getName());
        }
        m_prev = m_last;
        m_last = obj;
    }
    void handleEOF() override {}

private:
    QPDFObjectHandle m_last, m_prev;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: the process ends inside libFuzzer, after Qt's own statics are gone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Fields separated by 0xFF (a byte UTF-8 never holds): title, author, subject, keywords, font name, lines.
    const int style = data[0] & 15;
    QList<QByteArray> fields = QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1))
                                   .split('\xFF');
    while (fields.size() < 6)
        fields.append(QByteArray());
    if (fields.size() > 40)
        return 0;
    TZezaPdfInfo info;
    info.Title = QString::fromUtf8(fields[0]);
    info.Author = QString::fromUtf8(fields[1]);
    info.Subject = QString::fromUtf8(fields[2]);
    info.Keywords = QString::fromUtf8(fields[3]);
    info.Created = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    info.BiasMinutes = (data[0] & 0x80) ? -330 : 60;
    TZezaPdfFont font;
    font.Name = QString::fromUtf8(fields[4]);
    font.Style = style;
    font.Size = 1 + data[0] % 40;

    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    std::vector<std::string> expected;
    {
        TZezaPdfDocument doc(&out);
        doc.BeginPage(595.2756, 841.8898);
        double top = 10;
        for (qsizetype i = 5; i < fields.size(); ++i) {
            const QString text = QString::fromUtf8(fields[i]);
            TZezaPdfText line;
            line.Left = 20;
            line.Top = top;
            line.Width = fields[i].size() * 3.5;
            line.Height = 12;
            line.HeightPixels = 16;
            doc.WriteText(line, text, font);
            const QByteArray shown = ZezaPdf::ShowBytes(text);
            expected.emplace_back(shown.constData(), static_cast<size_t>(shown.size()));
            top += 14;
        }
        doc.End(info, false);
    }
    // The measures of arbitrary names must not pile up over the run.
    ZezaResetFontMeasures();
    // FUZZ_PDF_DUMP=file keeps the document of the input for a look with the PDF tools.
    if (const char* dump = std::getenv("FUZZ_PDF_DUMP")) {
        if (FILE* f = std::fopen(dump, "wb")) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
            std::fclose(f);
        }
    }

    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processMemoryFile("fuzz", bytes.constData(), static_cast<size_t>(bytes.size()));
        QPDFPageDocumentHelper pages(pdf);
        auto all = pages.getAllPages();
        if (all.size() != 1)
            Fail("pages", std::to_string(all.size()), "1");
        ShownStrings shown;
        all[0].parseContents(&shown);
        if (shown.shown.size() != expected.size())
            Fail("lines", std::to_string(shown.shown.size()), std::to_string(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            if (shown.shown[i] != expected[i])
                Fail("Tj", shown.shown[i], expected[i]);
        QPDFObjectHandle infoDict = pdf.getTrailer().getKey("/Info");
        const struct {
            const char* key;
            const QString& text;
        } texts[] = {{"/Title", info.Title}, {"/Author", info.Author}, {"/Keywords", info.Keywords}};
        for (const auto& t : texts) {
            const std::string got = infoDict.getKey(t.key).getUTF8Value();
            const QByteArray want = t.text.toUtf8();
            if (got != std::string(want.constData(), static_cast<size_t>(want.size())))
                Fail(t.key, got, want.toStdString());
        }
        if (!info.Subject.isEmpty() && infoDict.getKey("/Subject").getUTF8Value() != info.Subject.toUtf8().toStdString())
            Fail("/Subject", infoDict.getKey("/Subject").getUTF8Value(), info.Subject.toUtf8().toStdString());
        // The font resource names the key, whatever characters the name holds.
        QPDFObjectHandle fontDict = pdf.getTrailer().getKey("/Root").getKey("/Pages").getKey("/Resources")
                                        .getKey("/Font").getKey("/F0");
        std::string key = "/" + ZezaFontKey(font.Name, font.Style).toUtf8().toStdString();
        key.erase(std::remove(key.begin(), key.end(), '\0'), key.end());
        if (fontDict.getKey("/BaseFont").getName() != key)
            Fail("/BaseFont", fontDict.getKey("/BaseFont").getName(), key);
        if (pdf.anyWarnings())
            Fail("warnings", pdf.getWarnings().front().what(), "none");
    } catch (const std::exception& e) {
        Fail("parse", e.what(), "a sound file");
    }
    return 0;
}
