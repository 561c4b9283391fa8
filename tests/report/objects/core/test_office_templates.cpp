// Templates as another program of the same format writes them: every byte laid out here field by field from the
// format's description (little-endian integers, counted or 0-terminated strings by stream version, line lists),
// never by the engine's own writer, so that a field written and read with the same wrong size or order shows.
// Covers the versions a template may carry, every object kind with its own fields, a dialog page with its
// controls, variables and aliases of the data dictionary, Italian text in the office's code page, and templates
// cut short or damaged.
#include "ObjectsFixture.h"
#include "tests/report/engine/core/TemplateFixtures.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassSubReport.h"
#include "report/engine/core/FR_Pars.h"
#include "report/objects/core/FR_BarC.h"
#include "report/objects/core/FR_ChBox.h"
#include "report/objects/core/FR_Chart.h"
#include "report/objects/core/FR_Cross.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/core/FR_OLE.h"
#include "report/objects/core/FR_RRect.h"
#include "report/objects/core/FR_Rich.h"
#include "report/objects/core/FR_Shape.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QHash>
#include <QImage>
#include <QTextDocument>

#include <functional>

namespace {

// ---- the format's pieces, written as described --------------------------------------------------------------

// A counted string whatever the stream version (the dictionary block and the information block use it).
void Counted0(Bytes& b, const QByteArray& bytes) { b.u16(static_cast<int>(bytes.size())).raw(bytes).u8(0); }

// A current-form line list of lines given as their stored bytes.
void RawLines(Bytes& b, const QList<QByteArray>& lines)
{
    // Two bytes of line count, then for each line its length, its bytes and a closing byte, which
    // is 13 between lines and 0 after the last. The lines "ab" and "c" give 02 00, 02 00 61 62 0D,
    // 01 00 63 00.
    b.u16(static_cast<int>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        b.u16(static_cast<int>(lines[i].size())).raw(lines[i]).u8(i + 1 < lines.size() ? 13 : 0);
    // The closing 0 is written along with the last line, so a list without lines has to add it
    // here. An empty list is 00 00 00.
    if (lines.isEmpty())
        b.u8(0);
}

// The head of a template: version byte (none when `version` is 0), print to default, two-pass, printer.
Bytes Head(int version, quint16 printToDefault, quint16 twoPass, const QString& printer)
{
    // The oldest form has no version byte, yet the writers below still choose their fields by
    // b.version(). It therefore counts as 21 while the byte itself is left out.
    Bytes b(version == 0 ? 21 : version);
    if (version != 0)
        b.u8(version);
    // The two switches are 16-bit values in which 0xFFFF stands for true.
    b.u16(printToDefault).u16(twoPass).str(printer);
    return b;
}

// The values of one page record, with the defaults of a plain page. The fields stand in the order
// in which PutPage writes them, and a test changes only those it wants to see again after loading.
struct PageRec {
    bool marker = true;
    qint32 size = 9, width = 2100, height = 2970;
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    quint8 orientation = 0;
    qint32 bin = -1;
    quint16 toPrevious = 0, useMargins = 0xFFFF;
    qint32 columns = 1, columnGap = 0;
    quint8 type = 0;
    QString name;
    quint8 border = 3;
    QString caption = QStringLiteral("Form");
    // The value does not fit a positive 32-bit integer, and the cast keeps its bit pattern. It is
    // the system colour clBtnFace, which a page also gets when its record has no colour.
    qint32 color = static_cast<qint32>(0x8000000F);
    qint32 bx = 220, by = 120, bw = 380, bh = 300;
    quint8 position = 4;
    QStringList script;
};

void PutPage(Bytes& b, const PageRec& p)
{
    // The version of the byte buffer decides the layout. Versions below 23 carry six extra bytes,
    // version 24 adds the paper bin and the dialog settings, and the page script needs both
    // version 24 and the marker.
    const int v = b.version();
    // 0xFF announces a page. In the newer layout a 32-bit -1 comes next, and in the older one the
    // paper size follows at once.
    b.u8(0xFF);
    if (p.marker)
        b.i32(-1);
    b.i32(p.size).i32(p.width).i32(p.height).i32(p.left).i32(p.top).i32(p.right).i32(p.bottom).u8(p.orientation);
    // Filler bytes of the old layout. They are not zero, so a reader that failed to step over them
    // would show wrong flags and column counts instead of passing unnoticed.
    if (v < 23)
        b.hex("11 22 33 44 55 66");
    if (v > 23)
        b.i32(p.bin);
    b.u16(p.toPrevious).u16(p.useMargins).i32(p.columns).i32(p.columnGap);
    // Older pages end here. Their name and window settings are left to the loader, and whatever
    // the PageRec holds for them is ignored.
    if (v < 24)
        return;
    b.u8(p.type).str(p.name).u8(p.border).str(p.caption).i32(p.color).i32(p.bx).i32(p.by).i32(p.bw).i32(p.bh);
    b.u8(p.position);
    if (p.marker)
        b.lines(p.script);
}

// The values of the record that every object starts with. Later versions only add fields, so one
// BaseRec serves all versions and PutBase drops what a version does not store.
struct BaseRec {
    QString name;
    // The sub-version of the object's own record, stored from version 24 on. It decides about the
    // band alignment byte here, and in bands, crosstabs and combo boxes about the fields that
    // follow the base record.
    quint8 major = 2, minor = 0;
    qint32 left = 10, top = 20, width = 30, height = 40;
    quint16 flags = 1, frameTyp = 0;
    qint32 frameWidth = 1;  // as stored: whole pixels up to 10, else thousandths
    qint32 frameColor = 0;
    quint16 frameStyle = 0;
    qint32 fill = 0x1FFFFFFF;
    qint32 formatCode = 0;
    QString formatText;
    QStringList memo;
    QList<QByteArray> rawMemo;  // used instead of `memo` when not empty
    QStringList script;
    // A 16-bit truth value: 0xFFFF is visible, 0 is hidden.
    quint16 visible = 0xFFFF;
    quint16 restrictions = 0;
    QString tag;
    qint32 gapX = 2, gapY = 1;
    quint8 bandAlign = 0;
};

void PutBase(Bytes& b, const BaseRec& r)
{
    // Name, script and visibility are written from version 23 on. The sub-version, restrictions,
    // tag and gaps follow from version 24, and the band alignment only when the major sub-version
    // is above 1. A wrong limit here would shift every byte behind it.
    const int v = b.version();
    if (v >= 23)
        b.str(r.name);
    if (v > 23)
        b.u8(r.major).u8(r.minor);
    b.i32(r.left).i32(r.top).i32(r.width).i32(r.height).u16(r.flags).u16(r.frameTyp).i32(r.frameWidth);
    b.i32(r.frameColor).u16(r.frameStyle).i32(r.fill).i32(r.formatCode).str(r.formatText);
    // Before version 23 a memo is one 0-terminated string with its lines parted by a carriage
    // return: the lines "a", "" and "b" give 61 0D 0D 62 00. Taking the lines as raw bytes keeps
    // text encoding out of the writer, so that only the loader's decoding is tested.
    if (!r.rawMemo.isEmpty() && v < 23)
        b.raw(r.rawMemo.join('\r')).u8(0);
    else if (!r.rawMemo.isEmpty())
        RawLines(b, r.rawMemo);
    else
        b.lines(r.memo);
    if (v > 22)
        b.lines(r.script).u16(r.visible);
    if (v > 23) {
        // Restrictions, tag and the two gaps are tied to the stream version, whereas the alignment
        // byte behind them also depends on the record's sub-version. A record 1.x in a version 25
        // stream therefore ends after the gaps.
        b.u16(r.restrictions).str(r.tag).i32(r.gapX).i32(r.gapY);
        if (r.major > 1)
            b.u8(r.bandAlign);
    }
}

// What a text object stores after its base record. The rounded rectangle writes the same block
// before its own fields.
struct TextRec {
    QString font = QStringLiteral("Arial");
    qint32 size = 10;
    quint16 style = 0;
    qint32 color = 0;
    qint32 alignment = 0;
    quint16 charset = 1;
    quint16 highlightStyle = 2;
    qint32 highlightFont = 0, highlightFill = 0xFFFFFF;
    QString condition;
    qint32 lineSpacing = 2, charSpacing = 0;
};

void PutText(Bytes& b, const TextRec& t)
{
    // The alignment stands between the colour and the character set. The font record of the dialog
    // controls has no such field, so the two layouts cannot share a writer.
    b.str(t.font).i32(t.size).u16(t.style).i32(t.color).i32(t.alignment).u16(t.charset);
    b.u16(t.highlightStyle).i32(t.highlightFont).i32(t.highlightFill).str(t.condition);
    if (b.version() > 23)
        b.i32(t.lineSpacing).i32(t.charSpacing);
}

// The font record of the dialog controls: counted name, int32 size, int16 style bits, int32 colour, int16 charset.
void PutFont(Bytes& b, const QString& name, qint32 size, quint16 style, qint32 color, quint16 charset)
{
    b.str(name).i32(size).u16(style).i32(color).u16(charset);
}

// One object frame: type code, class name of an add-in, page index, from version 24 on the end offset (patched,
// or left 0: "not said"), then the record.
void PutFrame(Bytes& b, int type, const QString& cls, int page, bool patch, const std::function<void()>& record)
{
    // The type code 10 marks an add-in and is the only one followed by a class name. `record`
    // writes into the same buffer through its capture, so the callers must pass the very buffer
    // that their lambda refers to.
    b.u8(type);
    if (type == 10)
        b.str(cls);
    b.u8(page);
    // -1 means that there is no offset to fill in. That is the case below version 24, where frames
    // have no such field and `patch` has no effect, and also when the end is deliberately left at
    // 0.
    qsizetype at = -1;
    if (b.version() > 23) {
        if (patch)
            at = b.mark();
        else
            b.i32(0);
    }
    // The length of the record is known only after it has been written, so the end offset is
    // filled in afterwards at the marked place.
    record();
    if (at >= 0)
        b.patchHere(at);
}

// The end offset of a picture or rich-text record: absolute position after its data.
void PutWithEnd(Bytes& b, const QByteArray& data)
{
    // The offset counts from the start of the buffer and includes its own four bytes. With 100
    // bytes written so far and 50 bytes of data, it stores 154. This holds only as long as the
    // buffer starts where the stream does.
    b.i32(b.size() + 4 + data.size());
    b.raw(data);
}

struct Variable {
    QString name, value;
};

void PutDictionary(Bytes& b, const QList<Variable>& variables, const QList<Variable>& aliases,
                   const QList<Variable>& sources)
{
    // The 16-bit 0xFFFE after the tag distinguishes this dictionary from the oldest one, where a
    // 32-bit record count follows the tag directly.
    b.u8(0xFE).u16(0xFFFE);
    // Three lists in a fixed order, each with a 32-bit count and pairs of name and value. An empty
    // list still has to write its count of 0.
    for (const QList<Variable>* list : {&variables, &aliases, &sources}) {
        b.i32(static_cast<qint32>(list->size()));
        for (const Variable& e : *list) {
            Counted0(b, Win1252::Encode(e.name));
            Counted0(b, Win1252::Encode(e.value));
        }
    }
}

void PutInfo(Bytes& b, const QStringList& seven, const QByteArray& hexPassword, bool protectedFlag, double created,
             double changed)
{
    // The reader takes exactly seven texts, so `seven` must hold that many, empty ones included.
    b.u8(0xFC);
    for (const QString& text : seven)
        b.counted(text);
    // The password is stored as hexadecimal digits with a count but without the closing 0 that
    // Counted0 adds.
    b.u16(static_cast<int>(hexPassword.size())).raw(hexPassword);
    // The generator version 88, the protection flag, and two dates stored as doubles, creation
    // first and last change second.
    b.u8(88).u8(protectedFlag ? 1 : 0).f64(created).f64(changed);
}

QByteArray SmallBmp()
{
    // A tiny bitmap of 4 by 3 pixels. Each call gives the same bytes, so a test can compare a
    // loaded picture with a fresh call.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// "Perché l’alunno è già “promosso” … 5€" in the office's code page.
const char* const kItalianLine = "50 65 72 63 68 E9 20 6C 92 61 6C 75 6E 6E 6F 20 E8 20 67 69 E0 20"
                                 "93 70 72 6F 6D 6F 73 73 6F 94 20 85 20 35 80";
// The same sentence as the bytes above, once decoded. The codes 80, 85 and 92 to 94 in it are
// printable signs in Windows-1252 but control codes in Latin-1, so a loader that takes the wrong
// one of the two fails the comparison.
const QString kItalianText = QStringLiteral("Perché l’alunno è già “promosso” … 5€");
// Plain ASCII in which the accented letters are escapes for code page 1252: \'e0 is à and \'ec is
// ì. The test reads the text back from the rich edit, so the escapes have to be interpreted and
// not just copied.
const QByteArray kRtf = QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                   "Citt\\'e0 di Forl\\'ec\\par}");

const QStringList kDescription = {QStringLiteral("Pagella dell'ufficio"), QStringLiteral("con più giudizi")};

// The template an office's designer writes, version 24 or 25: a report page with every kind of object, a dialog
// page with every control, a page for a subreport, the dictionary and the information block. As the template
// part of a template-with-description file: the description, the offset of the template part and the picture
// flag (with a bitmap after it) first, then no version byte and no information block.
QByteArray OfficeTemplate(int version, bool patch, bool described = false, bool withPicture = false)
{
    Bytes b(version);
    if (described) {
        // The offset stored after the description points behind the optional bitmap, at the start
        // of the template part. A loader can then get there without knowing how long the picture
        // is.
        b.lines(kDescription);
        const qsizetype at = b.mark();
        b.u8(withPicture ? 1 : 0);
        if (withPicture)
            b.raw(SmallBmp());
        b.patchHere(at);
    } else {
        b.u8(version);
    }
    b.u16(0).u16(0xFFFF).str(QStringLiteral("Stampante della segreteria"));

    // The four margins have four different values, and most switches differ from their defaults.
    // Two fields read in the wrong order therefore cannot cancel out.
    PageRec report;
    report.left = 36;
    report.top = 37;
    report.right = 38;
    report.bottom = 39;
    report.orientation = 1;
    // This is 65535 in a 32-bit field and not the -1 that PageRec starts with. The test expects
    // this very number back.
    report.bin = 0xFFFF;
    report.toPrevious = 0xFFFF;
    report.useMargins = 0;
    report.columns = 2;
    report.columnGap = 15;
    report.name = QStringLiteral("Pagella");
    report.caption.clear();
    report.script = {QStringLiteral("begin"), QStringLiteral("  Classe := 'Quinta';"), QStringLiteral("end")};
    PutPage(b, report);

    // Type 1 makes a dialog page. All its window settings differ from the PageRec defaults, so a
    // loader that kept its own defaults would be noticed.
    PageRec dialog;
    dialog.type = 1;
    dialog.name = QStringLiteral("Scelta");
    dialog.border = 2;
    dialog.caption = QStringLiteral("Scelta della classe – più opzioni");
    dialog.color = 0x00E0FFFF;
    dialog.bx = 150;
    dialog.by = 90;
    dialog.bw = 430;
    dialog.bh = 310;
    dialog.position = 0;
    dialog.script = {QStringLiteral("ComboBox1.ItemIndex := 0;")};
    PutPage(b, dialog);

    // The third page is the target of the subreport below. All pages are written before the first
    // object, and the frames refer to them by their index from 0 to 2.
    PageRec detail;
    detail.marker = false;  // the older page layout: no marker, no page script
    detail.size = 11;
    detail.width = 1480;
    detail.height = 2100;
    detail.name = QStringLiteral("Dettaglio");
    PutPage(b, detail);

    // ---- report page objects
    PutFrame(b, 2, {}, 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("MasterData1");
        // Sub-version 2.1 is what lets the master name follow the column fields. With 2.0 the
        // record would end before it.
        r.minor = 1;
        r.left = 0, r.top = 120, r.width = 1000, r.height = 28;
        r.flags = 1 | 8 | 16 | 32;
        // A band keeps its kind in the frame type field, and 5 is read back as frbtMasterData.
        r.frameTyp = 5;
        r.formatText = QStringLiteral("frdAlunni");
        r.script = {QStringLiteral("Riga := Riga + 1;")};
        r.restrictions = 16;
        PutBase(b, r);
        // The band's own fields: child band, column count, column width, gap, the number after
        // which a new column begins, and the master.
        b.str(QStringLiteral("Child1")).i32(3).i32(250).i32(12).i32(2).str(QStringLiteral("Nessuno"));
    });
    PutFrame(b, 0, {}, 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Giudizio");
        r.left = 40, r.top = 124, r.width = 380, r.height = 24;
        r.flags = 1 | 2 | 32;
        r.frameTyp = 15;
        // Above 10 the stored number counts thousandths, so this is a width of 1.5.
        r.frameWidth = 1500;
        r.frameColor = 0x00102030;
        r.frameStyle = 1;
        r.fill = 0x00C0FFFF;
        r.formatCode = 0x0104022C;
        r.formatText = QStringLiteral("#,##0.00");
        // The last line is empty on purpose. It must come back as an empty third line and not be
        // swallowed by the closing 0.
        r.rawMemo = {Hex(kItalianLine), QByteArray("[Alunni.\"Giudizio\"]"), QByteArray()};
        r.script = {QStringLiteral("if [Voto] < 6 then"), QStringLiteral("  FillColor := clRed;")};
        r.visible = 0;
        r.restrictions = 0x24;
        r.tag = QStringLiteral("[Alunni.\"Matricola\"]");
        r.gapX = 4, r.gapY = 3;
        r.bandAlign = 2;
        PutBase(b, r);
        TextRec t;
        t.font = QStringLiteral("Times New Roman");
        t.size = 12;
        // The stored bits are 1 for italic and 2 for bold, and the test compares them with the
        // engine's fsItalic and fsBold.
        t.style = 3;  // italic and bold
        t.color = 0x00800000;
        t.alignment = 2 | 8;
        t.charset = 0;
        t.highlightStyle = 4;
        t.highlightFont = 0x0000FF00;
        t.highlightFill = 0x00FFFFC0;
        t.condition = QStringLiteral("[Voto] < 6");
        t.lineSpacing = 5;
        t.charSpacing = 1;
        PutText(b, t);
    });
    PutFrame(b, 1, {}, 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Logo");
        r.flags = 7;
        r.memo = {QStringLiteral("Alunni.\"Foto\"")};
        r.gapX = 7;
        PutBase(b, r);
        b.u8(1).u8(1);  // a bitmap; the data field holds JPEG images
        PutWithEnd(b, SmallBmp());
    });
    PutFrame(b, 3, {}, 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("SubReport1");
        PutBase(b, r);
        // The index of the page that the subreport shows, here the third one.
        b.i32(2);
    });
    PutFrame(b, 4, {}, 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Riga1");
        r.left = 40, r.top = 150, r.width = 600, r.height = 0;
        // For a line object the frame type says which side is drawn, and 8 is the top. The width 2
        // is at most 10 and so counts whole pixels.
        r.frameTyp = 8;
        r.frameWidth = 2;
        r.frameStyle = 5;
        r.fill = 0xFFFFFF;
        PutBase(b, r);
    });
    PutFrame(b, 10, QStringLiteral("TfrCheckBoxView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Ammesso");
        r.frameTyp = 15;
        r.frameWidth = 2;
        r.memo = {QStringLiteral("[Alunni.\"Ammesso\"]")};
        PutBase(b, r);
        b.u8(1).i32(0x000080FF);
    });
    PutFrame(b, 10, QStringLiteral("TfrShapeView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Ovale");
        PutBase(b, r);
        // 2 is skEllipse.
        b.u8(2);
    });
    PutFrame(b, 10, QStringLiteral("TfrRoundRectView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Riquadro");
        r.frameTyp = 255;
        r.memo = {QStringLiteral("Esito finale")};
        PutBase(b, r);
        // The text block must stand between the base record and the rectangle's own fields,
        // because the rectangle extends the text object.
        PutText(b, TextRec{});
        // The width -99 makes it a gradient, so the final 3 is the style gsRectangle and not a
        // corner size. The single bytes say that the frame is drawn and the corners are not
        // rounded.
        b.i32(0x00404040).i32(-99).u8(1).u8(0).i32(3);
    });
    PutFrame(b, 10, QStringLiteral("TfrRichView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Testo");
        PutBase(b, r);
        b.u8(1);
        PutWithEnd(b, kRtf);
    });
    PutFrame(b, 10, QStringLiteral("TfrBarCodeView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Codice");
        r.memo = {QStringLiteral("[Alunni.\"Matricola\"]")};
        PutBase(b, r);
        // No check digit, text shown, bar type 5. With marker 2 the zoom 1.5 is taken as it
        // stands.
        b.u8(0).u8(1).u8(0).u8(5).i32(2).f64(1.5).f64(90);
    });
    PutFrame(b, 10, QStringLiteral("TfrChartView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Grafico");
        r.flags = 0x8000;
        PutBase(b, r);
        // After a leading byte comes the chart type 3, then flags that alternate between 0 and 1,
        // so a reader that is off by one byte gets each of them wrong. The marks style 2 and the
        // limit 4 follow, and then 36 zero bytes that have to be stepped over.
        b.u8(0).u8(3).u8(0).u8(1).u8(0).u8(1).u8(0).u8(1).u8(2).i32(4).raw(QByteArray(36, '\0'));
        b.str(QStringLiteral("Materia")).str(QStringLiteral("Voto")).str(QStringLiteral("Altre materie"));
    });
    PutFrame(b, 10, QStringLiteral("TfrCrossView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Cross1");
        r.minor = 3;
        PutBase(b, r);
        // Four switches with alternating values, then the data width 80 and the header width 60.
        // The fourth switch and the widths are there from sub-version 2.1 on.
        b.u8(1).u8(0).u8(1).u8(0).i32(80).i32(60);
        // The dictionary is stored as one string with line breaks and becomes a list on loading.
        // It comes with 2.2, together with the name length 12, and the data caption comes with
        // 2.3.
        b.str(QStringLiteral("Materia=Disciplina\r\nVoto=Valutazione")).i32(12).str(QStringLiteral("Dati"));
    });
    PutFrame(b, 10, QStringLiteral("TfrOLEView"), 0, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Ole1");
        PutBase(b, r);
        // A single 0 says that no object is embedded, and the record ends with it.
        b.u8(0);
    });

    // ---- dialog page controls: the base record, colour, enabled, font, then each control's own fields
    auto control = [&](const QString& cls, const QString& name, quint8 minor, const std::function<void()>& own) {
        // The controls all go to page 1, the dialog, and share one beginning, so each call below
        // passes only the bytes that its own class adds.
        PutFrame(b, 10, cls, 1, patch, [&] {
            BaseRec r;
            r.name = name;
            r.minor = minor;
            r.left = 8, r.top = 16, r.width = 120, r.height = 21;
            r.fill = static_cast<qint32>(0x8000000F);
            PutBase(b, r);
            b.i32(0x00F0F0F0).u8(1);
            PutFont(b, QStringLiteral("Tahoma"), 9, 2, 0x00000080, 0);
            own();
        });
    };
    // Alignment, automatic size, caption and word wrap. With automatic size off the stored width
    // of 120 must survive the load.
    control(QStringLiteral("TfrLabelControl"), QStringLiteral("Label1"), 0,
            [&] { b.u8(2).u8(0).str(QStringLiteral("Classe e sezione:")).u8(1); });
    control(QStringLiteral("TfrEditControl"), QStringLiteral("Edit1"), 0,
            [&] { b.str(QStringLiteral("5ª B")).u8(1); });
    // The text ends with a line break, which must not produce a third, empty line.
    control(QStringLiteral("TfrMemoControl"), QStringLiteral("Memo1"), 0,
            [&] { b.str(QStringLiteral("prima riga\r\nseconda è\r\n")).u8(0); });
    // Only the caption and the modal result are stored. The result 2 has to turn on the button's
    // Cancel property by itself.
    control(QStringLiteral("TfrButtonControl"), QStringLiteral("Button1"), 0,
            [&] { b.str(QStringLiteral("Annulla")).u16(2); });
    control(QStringLiteral("TfrCheckBoxControl"), QStringLiteral("CheckBox1"), 0,
            [&] { b.u8(0).u8(1).str(QStringLiteral("Solo gli ammessi")); });
    // Same layout as the check box, but with alignment and state swapped in value, so a class that
    // read the two in the wrong order would show.
    control(QStringLiteral("TfrRadioButtonControl"), QStringLiteral("RadioButton1"), 0,
            [&] { b.u8(1).u8(0).str(QStringLiteral("Tutti")); });
    control(QStringLiteral("TfrListBoxControl"), QStringLiteral("ListBox1"), 0, [&] {
        b.lines({QStringLiteral("Italiano"), QStringLiteral("Matematica"), QStringLiteral("Storia dell'arte")});
    });
    // From sub-version 2.1 on the style byte is the style's own number, here 3 for csLookup.
    control(QStringLiteral("TfrComboBoxControl"), QStringLiteral("ComboBox1"), 1, [&] {
        b.lines({QStringLiteral("1ª A;1A"), QStringLiteral("2ª B;2B")}).u8(3);
    });
    control(QStringLiteral("TfrDateEditControl"), QStringLiteral("DateEdit1"), 0, [&] { b.u8(1); });

    // ---- a text object on the subreport's page
    PutFrame(b, 0, {}, 2, patch, [&] {
        BaseRec r;
        r.name = QStringLiteral("Voto");
        r.memo = {QStringLiteral("[Voto]")};
        PutBase(b, r);
        PutText(b, TextRec{});
    });

    // A name with a leading blank opens a category, and the names after it belong to it up to the
    // next such name. This gives Scuola two variables and Valutazione one.
    PutDictionary(b,
                  {{QStringLiteral(" Scuola"), QString()},
                   {QStringLiteral("Nome scuola"), QStringLiteral("'Liceo \"Galilei\" – Forlì'")},
                   {QStringLiteral("Classe"), QStringLiteral("frdAlunni.\"Classe\"")},
                   {QStringLiteral(" Valutazione"), QString()},
                   {QStringLiteral("Media"), QStringLiteral("(frdAlunni.\"Voto1\" + frdAlunni.\"Voto2\") / 2")}},
                  {{QStringLiteral("frdAlunni"), QStringLiteral("Alunni")},
                   {QStringLiteral("frdAlunni.Cognome"), QStringLiteral("Cognome dell'alunno")}},
                  {{QStringLiteral("frdAlunni"), QStringLiteral("Elenco alunni")}});
    if (described)
        return b;
    // The password digits E0 62 63 are the code page bytes of "àbc", which begins with an accented
    // letter to show that they are decoded as Windows-1252.
    PutInfo(b,
            {QStringLiteral("Pagella – modello dell'ufficio di segreteria"), QStringLiteral("Pagella"),
             QStringLiteral("Segreteria didattica"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1"),
             QStringLiteral("117")},
            QByteArray("E06263"), true, 45123.5, 45200.75);
    return b;
}


// A template of an older engine: version 23, 22 or 21, or 0 for the oldest, which has no version byte. Each object
// kind with what those versions stored; no end offsets, so every record must be read to its last byte.
QByteArray OlderTemplate(int version)
{
    // The printer name is a single character of code 1. On loading it turns into the name of the
    // virtual printer.
    Bytes b = Head(version, 0, 0, QString(QChar(1)));
    const int v = b.version();
    PageRec first;
    first.left = 10, first.top = 11, first.right = 12, first.bottom = 13;
    first.toPrevious = 0xFFFF;
    first.columns = 0;  // read as one column
    first.columnGap = 7;
    PutPage(b, first);
    PageRec second;
    second.marker = false;
    second.size = 256;
    second.width = 1000;
    second.height = 1500;
    PutPage(b, second);

    // Script and visibility are set for all versions, although PutBase writes them only for
    // version 23 here. In older streams the objects must therefore come out visible and without a
    // script.
    auto base = [&](const QString& name) {
        BaseRec r;
        r.name = name;
        r.script = {QStringLiteral("Visible := True;")};
        r.visible = 0;
        return r;
    };
    // Band type 16 is a group header. The record stops after the base fields, so child band,
    // columns and master have to come from the loader's defaults.
    PutFrame(b, 2, {}, 0, false, [&] {
        BaseRec r = base(QStringLiteral("Gruppo"));
        r.frameTyp = 16;
        r.formatCode = 0;
        r.formatText = QStringLiteral("[Classe]");
        r.flags = 48;
        PutBase(b, r);
    });
    PutFrame(b, 0, {}, 0, false, [&] {
        BaseRec r = base(QStringLiteral("Giudizio"));
        // The empty line stands in the middle, where the old form has two carriage returns in a
        // row. Losing it would leave two lines instead of three.
        r.rawMemo = {Hex(kItalianLine), QByteArray(), QByteArray("[Voto]")};
        r.flags = 1;
        r.frameWidth = 1500;
        PutBase(b, r);
        TextRec t;
        t.size = 12;
        t.style = 2;
        // Written for each of these versions but respected only from 23 on. Below that the loaded
        // font has character set 1.
        t.charset = 0xCC;
        PutText(b, t);
    });
    PutFrame(b, 1, {}, 0, false, [&] {
        PutBase(b, base(QStringLiteral("Logo")));
        b.u8(1);  // no blob type before record sub-versions
        PutWithEnd(b, SmallBmp());
    });
    PutFrame(b, 3, {}, 0, false, [&] {
        PutBase(b, base(QStringLiteral("SubReport1")));
        b.i32(1);
    });
    PutFrame(b, 4, {}, 0, false, [&] { PutBase(b, base(QStringLiteral("Riga1"))); });
    PutFrame(b, 10, QStringLiteral("TfrCheckBoxView"), 0, false, [&] {
        BaseRec r = base(QStringLiteral("Ammesso"));
        r.frameWidth = 3;
        PutBase(b, r);  // no style and colour before version 24
    });
    PutFrame(b, 10, QStringLiteral("TfrShapeView"), 0, false, [&] {
        PutBase(b, base(QStringLiteral("Ovale")));
        b.u8(3);
    });
    PutFrame(b, 10, QStringLiteral("TfrRoundRectView"), 0, false, [&] {
        BaseRec r = base(QStringLiteral("Riquadro"));
        r.memo = {QStringLiteral("Esito")};
        PutBase(b, r);
        PutText(b, TextRec{});
        // Shadow colour, width 4, no drawn frame, rounded corners of size 12. A width other than
        // -99 means a plain shadow.
        b.i32(0x00404040).i32(4).u8(0).u8(1).i32(12);
    });
    PutFrame(b, 10, QStringLiteral("TfrBarCodeView"), 0, false, [&] {
        PutBase(b, base(QStringLiteral("Codice")));
        b.u8(1).u8(0).u8(0).u8(2).i32(1).f64(3.0).f64(180);  // marker 1: the zoom counted twice
    });
    PutFrame(b, 10, QStringLiteral("TfrCrossView"), 0, false, [&] {
        PutBase(b, base(QStringLiteral("Cross1")));
        b.u8(1).u8(1).u8(0);  // sub-version 0: three bytes
    });
    PutFrame(b, 10, QStringLiteral("TfrRichView"), 0, false, [&] {
        PutBase(b, base(QStringLiteral("Testo")));
        b.u8(1);
        PutWithEnd(b, kRtf);
    });
    PutFrame(b, 10, QStringLiteral("TfrChartView"), 0, false, [&] {
        PutBase(b, base(QStringLiteral("Grafico")));
        // The first flag group is now all ones, in contrast to the alternating values of the newer
        // template, and the chart type is 5.
        b.u8(0).u8(5).u8(1).u8(1).u8(1).u8(1).u8(1).u8(1).u8(0).i32(0).raw(QByteArray(36, '\0'));
        b.str(QStringLiteral("Materia")).str(QStringLiteral("Voto")).str(QString());
    });
    PutFrame(b, 0, {}, 1, false, [&] {
        BaseRec r = base(QStringLiteral("Nota"));
        r.memo = {QStringLiteral("nota")};
        PutBase(b, r);
        PutText(b, TextRec{});
    });

    if (v >= 23) {
        PutDictionary(b, {{QStringLiteral(" Dati"), QString()}, {QStringLiteral("Classe"), QStringLiteral("frdAlunni.\"Classe\"")}},
                      {}, {});
    } else {
        // The oldest dictionary: records of a kind, a number and three short strings, then the structure lines.
        b.u8(0xFE).i32(2);
        // Kind 1 is a table field: number 0, then table, field and variable name, each after a
        // length byte. It loads as the variable Classe with the value frdAlunni."Classe".
        b.u8(1).i32(0).u8(9).raw("frdAlunni").u8(6).raw("Classe").u8(6).raw("Classe");
        // Kind 2 is a built-in value chosen by its number. The two names are empty, and number 2
        // loads as the expression DATE under the name Oggi.
        b.u8(2).i32(2).u8(0).u8(0).u8(4).raw("Oggi");
        // Here a leading blank marks a variable and its absence a category, the reverse of the
        // newer dictionary. The loader has to turn "Dati" into " Dati" and " Classe" into
        // "Classe".
        b.lines({QStringLiteral("Dati"), QStringLiteral(" Classe"), QStringLiteral(" Oggi")});
    }
    PutInfo(b, {QStringLiteral("Vecchio modello"), QStringLiteral("Registro"), QString(), QString(), QString(),
                QString(), QString()},
            QByteArray(), false, 36000.25, 36001.5);
    return b;
}

template <class T>
T* Find(TfrReport& r, const QString& name)
{
    // Reports an unknown name and a wrong type as separate failures. dynamic_cast of a null
    // pointer gives null, so an unknown name simply adds the second failure. The result may be
    // null, and callers that go on using it check it first.
    TfrView* view = r.FindObject(name);
    EXPECT_NE(view, nullptr) << name.toStdString();
    auto* typed = dynamic_cast<T*>(view);
    EXPECT_NE(typed, nullptr) << name.toStdString();
    return typed;
}

// Each object's record as the engine stores it, by name: what a complete object of the template reads as.
QHash<QString, QByteArray> Records(const TfrReport& r)
{
    QHash<QString, QByteArray> records;
    // Loading an older template may leave its version in this global. The records can be compared
    // with each other only when all of them are written in one version.
    frStreamVersion = frCurrentStreamVersion;
    // The object's name is the key, so two objects with the same name would leave only the later
    // one in the table. The templates used here give their objects different names.
    for (TfrPage* page : r.Pages.Pages())
        for (TfrView* view : page->Objects())
            records.insert(view->Name, Written([&](QIODevice& s) { view->SaveToStream(s); }));
    return records;
}

class OfficeTemplateTest : public TemplateTest {
protected:
    void SetUp() override
    {
        // The add-in classes have to be registered before a template is loaded, because their
        // frames name a class that must be known by then.
        TemplateTest::SetUp();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        TemplateTest::TearDown();
    }

    // Every length of `bytes` short of the whole loads either whole objects only, without a message, or nothing
    // at all with the damaged-template message.
    void EveryPrefixLoadsWholeObjectsOrNothing(const QByteArray& bytes)
    {
        // The uncut template is loaded first and must load without a message. Its records are the
        // measure for everything the cut ones yield.
        TfrReport whole;
        Load(whole, bytes);
        ASSERT_TRUE(messages.empty());
        const QHash<QString, QByteArray> complete = Records(whole);
        const qsizetype pages = whole.Pages.Count();
        // The cuts run from one byte up to one byte less than the whole, so each boundary between
        // two fields and each place inside a field is hit once.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
            messages.clear();
            TfrReport r;
            Load(r, bytes.left(cut));
            // A refused template gives exactly one message and leaves the report with one empty
            // page. Objects read before the damage must not stay behind.
            if (!messages.empty()) {
                ASSERT_EQ(messages.size(), 1u) << cut;
                ASSERT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato")) << cut;
                ASSERT_TRUE(OneEmptyPage(r)) << cut;
                continue;
            }
            // Fewer pages and fewer objects are fine, since the cut may lie before them.
            ASSERT_LE(r.Pages.Count(), pages) << cut;
            const QHash<QString, QByteArray> read = Records(r);
            // Each object that did load must have the same record as in the whole template. An
            // object that was read halfway would keep defaults in its last fields and differ here,
            // so it may not appear at all.
            for (auto it = read.cbegin(); it != read.cend(); ++it) {
                ASSERT_TRUE(complete.contains(it.key())) << cut << " " << it.key().toStdString();
                ASSERT_EQ(it.value(), complete.value(it.key())) << cut << " " << it.key().toStdString();
            }
        }
        // The messages of the last cuts would otherwise still be there for whatever the test
        // checks next.
        messages.clear();
    }
};

// ---- the current format ------------------------------------------------------------------------------------

TEST_F(OfficeTemplateTest, EveryPageObjectAndBlockFieldByField)
{
    // Versions 24 and 25 share one layout in the writer, so all the expectations below hold for
    // each of the four combinations.
    for (const int version : {24, 25}) {
        for (const bool patch : {true, false}) {
            // Frames whose end is not said are read through: a record read one byte long or short would derail
            // every frame after it.
            SCOPED_TRACE(testing::Message() << "version " << version << (patch ? " with" : " without") << " ends");
            messages.clear();
            TfrReport r;
            Load(r, OfficeTemplate(version, patch));
            ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();

            EXPECT_FALSE(r.PrintToDefault);
            EXPECT_TRUE(r.DoublePass);
            EXPECT_EQ(r.PrinterName, QStringLiteral("Stampante della segreteria"));

            ASSERT_EQ(r.Pages.Count(), 3);
            // The expected values are those set in OfficeTemplate. A change there has to be
            // repeated here.
            const TfrPage& p0 = *r.Pages[0];
            EXPECT_EQ(p0.Name, QStringLiteral("Pagella"));
            EXPECT_EQ(p0.PageType, 0);
            EXPECT_EQ(p0.pgSize, 9);
            EXPECT_EQ(p0.pgOr, 1);
            EXPECT_GT(p0.PrnInfo.PageWidth, p0.PrnInfo.PageHeight);  // landscape
            EXPECT_EQ(p0.LeftMargin, 36);
            EXPECT_EQ(p0.TopMargin, 37);
            EXPECT_EQ(p0.RightMargin, 38);
            EXPECT_EQ(p0.BottomMargin, 39);
            EXPECT_EQ(p0.pgBin, 0xFFFF);
            EXPECT_TRUE(p0.PrintToPrevPage);
            EXPECT_FALSE(p0.UseMargins);
            EXPECT_EQ(p0.Columns, 2);
            EXPECT_EQ(p0.ColumnGap, 15);
            EXPECT_EQ(p0.Script, (QStringList{QStringLiteral("begin"), QStringLiteral("  Classe := 'Quinta';"),
                                              QStringLiteral("end")}));

            const TfrPage& p1 = *r.Pages[1];
            EXPECT_EQ(p1.PageType, 1);
            EXPECT_EQ(p1.Name, QStringLiteral("Scelta"));
            EXPECT_EQ(p1.BorderStyle, 2);
            EXPECT_EQ(p1.Caption, QStringLiteral("Scelta della classe – più opzioni"));
            EXPECT_EQ(p1.Color, 0x00E0FFFF);
            EXPECT_EQ(QRect(p1.Left, p1.Top, p1.Width, p1.Height), QRect(150, 90, 430, 310));
            EXPECT_EQ(p1.Position, 0);
            EXPECT_EQ(p1.Script, QStringList{QStringLiteral("ComboBox1.ItemIndex := 0;")});

            const TfrPage& p2 = *r.Pages[2];
            EXPECT_EQ(p2.Name, QStringLiteral("Dettaglio"));
            EXPECT_EQ(p2.pgSize, 11);
            EXPECT_EQ(p2.pgWidth, 1480);
            EXPECT_TRUE(p2.Script.isEmpty());

            auto* band = Find<TfrBandView>(r, QStringLiteral("MasterData1"));
            ASSERT_NE(band, nullptr);
            EXPECT_EQ(band->BandType(), frbtMasterData);
            EXPECT_EQ(band->Flags, 1 | 8 | 16 | 32);
            EXPECT_EQ(band->FormatText, QStringLiteral("frdAlunni"));
            EXPECT_EQ(band->Script, QStringList{QStringLiteral("Riga := Riga + 1;")});
            EXPECT_EQ(band->Restrictions, 16);
            EXPECT_EQ(band->ChildBand, QStringLiteral("Child1"));
            EXPECT_EQ(band->Columns, 3);
            EXPECT_EQ(band->ColumnWidth, 250);
            EXPECT_EQ(band->ColumnGap, 12);
            EXPECT_EQ(band->NewColumnAfter, 2);
            EXPECT_EQ(band->Master, QStringLiteral("Nessuno"));

            auto* memo = Find<TfrMemoView>(r, QStringLiteral("Giudizio"));
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(QRect(memo->Left, memo->Top, memo->Width, memo->Height), QRect(40, 124, 380, 24));
            EXPECT_EQ(memo->Flags, 1 | 2 | 32);
            EXPECT_EQ(memo->FrameTyp, 15);
            // 1500 thousandths.
            EXPECT_FLOAT_EQ(memo->FrameWidth, 1.5f);
            EXPECT_EQ(memo->FrameColor, 0x00102030);
            EXPECT_EQ(memo->FrameStyle, 1);
            EXPECT_EQ(memo->FillColor, 0x00C0FFFF);
            EXPECT_EQ(memo->FormatCode, 0x0104022C);
            EXPECT_EQ(memo->FormatText, QStringLiteral("#,##0.00"));
            // The first line was written as raw code page bytes and must equal the same sentence
            // in Unicode. The empty last line has to be there too.
            EXPECT_EQ(memo->Memo, (QStringList{kItalianText, QStringLiteral("[Alunni.\"Giudizio\"]"), QString()}));
            EXPECT_EQ(memo->Script,
                      (QStringList{QStringLiteral("if [Voto] < 6 then"), QStringLiteral("  FillColor := clRed;")}));
            EXPECT_FALSE(memo->Visible);
            EXPECT_EQ(memo->Restrictions, 0x24);
            EXPECT_EQ(memo->Tag, QStringLiteral("[Alunni.\"Matricola\"]"));
            EXPECT_EQ(memo->GapX, 4);
            EXPECT_EQ(memo->GapY, 3);
            EXPECT_EQ(memo->BandAlign, baRight);
            EXPECT_EQ(memo->Font.Name, QStringLiteral("Times New Roman"));
            EXPECT_EQ(memo->Font.Size(), 12);
            // Stored as 3, with bit 2 for bold and bit 1 for italic.
            EXPECT_EQ(memo->Font.Style, fsBold | fsItalic);
            EXPECT_EQ(memo->Font.Color, 0x00800000);
            EXPECT_EQ(memo->Font.Charset, 0);
            EXPECT_EQ(memo->Alignment, frtaCenter | frtaMiddle);
            EXPECT_EQ(memo->HighlightStyle, 4);
            EXPECT_EQ(memo->HighlightFontColor, 0x0000FF00);
            EXPECT_EQ(memo->HighlightFillColor, 0x00FFFFC0);
            EXPECT_EQ(memo->HighlightCondition, QStringLiteral("[Voto] < 6"));
            EXPECT_EQ(memo->LineSpacing, 5);
            EXPECT_EQ(memo->CharSpacing, 1);

            auto* picture = Find<TfrPictureView>(r, QStringLiteral("Logo"));
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->Flags, 7);
            EXPECT_EQ(picture->Memo, QStringList{QStringLiteral("Alunni.\"Foto\"")});
            EXPECT_EQ(picture->GapX, 7);
            EXPECT_EQ(picture->BlobType, btJPG);
            EXPECT_EQ(picture->Picture.Kind(), frikBitmap);
            // The picture's bytes are kept as they were stored, and not only an image decoded from
            // them.
            EXPECT_EQ(picture->Picture.Data(), SmallBmp());
            EXPECT_EQ(picture->Picture.Size(), QSize(4, 3));

            auto* sub = Find<TfrSubReportView>(r, QStringLiteral("SubReport1"));
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->SubPage, 2);

            auto* line = Find<TfrLineView>(r, QStringLiteral("Riga1"));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->FrameTyp, frftTop);
            EXPECT_FLOAT_EQ(line->FrameWidth, 2.0f);
            EXPECT_EQ(line->FrameStyle, 5);
            EXPECT_EQ(line->Width, 600);

            auto* check = Find<TfrCheckBoxView>(r, QStringLiteral("Ammesso"));
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->CheckStyle, csCheck);
            EXPECT_EQ(check->CheckColor, 0x000080FF);
            EXPECT_EQ(check->Memo, QStringList{QStringLiteral("[Alunni.\"Ammesso\"]")});

            auto* shape = Find<TfrShapeView>(r, QStringLiteral("Ovale"));
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->ShapeKind, skEllipse);

            auto* box = Find<TfrRoundRectView>(r, QStringLiteral("Riquadro"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->Memo, QStringList{QStringLiteral("Esito finale")});
            EXPECT_EQ(box->ShadowColor, 0x00404040);
            // The mark of gradient mode, which makes the RoundSize below a gradient style.
            EXPECT_EQ(box->ShadowWidth, -99);
            EXPECT_EQ(box->FrameDrawn, 1);
            EXPECT_EQ(box->Rounded, 0);
            EXPECT_EQ(box->RoundSize, 3);

            auto* rich = Find<TfrRichView>(r, QStringLiteral("Testo"));
            ASSERT_NE(rich, nullptr);
            EXPECT_EQ(rich->RichEdit().toPlainText(), QStringLiteral("Città di Forlì"));

            auto* code = Find<TfrBarCodeView>(r, QStringLiteral("Codice"));
            ASSERT_NE(code, nullptr);
            EXPECT_FALSE(code->CheckSum);
            EXPECT_TRUE(code->ShowText);
            EXPECT_EQ(code->BarType, 5);
            // The marker in this template is 2, so the zoom is not halved.
            EXPECT_EQ(code->Zoom, 1.5);
            EXPECT_EQ(code->Angle, 90.0);

            auto* chart = Find<TfrChartView>(r, QStringLiteral("Grafico"));
            ASSERT_NE(chart, nullptr);
            EXPECT_EQ(chart->ChartOptions.ChartType, 3);
            EXPECT_FALSE(chart->ChartOptions.Dim3D);
            EXPECT_TRUE(chart->ChartOptions.IsSingle);
            EXPECT_FALSE(chart->ChartOptions.ShowLegend);
            EXPECT_TRUE(chart->ChartOptions.ShowAxis);
            EXPECT_FALSE(chart->ChartOptions.ShowMarks);
            EXPECT_TRUE(chart->ChartOptions.Colored);
            EXPECT_EQ(chart->ChartOptions.MarksStyle, 2);
            EXPECT_EQ(chart->ChartOptions.TopNum, 4);
            EXPECT_EQ(chart->LegendObj, QStringLiteral("Materia"));
            EXPECT_EQ(chart->ValueObj, QStringLiteral("Voto"));
            EXPECT_EQ(chart->OthersLabel, QStringLiteral("Altre materie"));

            auto* cross = dynamic_cast<TfrCrossView*>(r.FindObject(QStringLiteral("Cross1")));
            ASSERT_NE(cross, nullptr);
            EXPECT_TRUE(cross->InternalFrame);
            EXPECT_FALSE(cross->RepeatCaptions);
            EXPECT_TRUE(cross->ShowHeader);
            EXPECT_FALSE(cross->ShowGrandTotal);
            EXPECT_EQ(cross->DataWidth, 80);
            EXPECT_EQ(cross->HeaderWidth, 60);
            // One stored string with a line break, split into two entries.
            EXPECT_EQ(cross->Dictionary,
                      (QStringList{QStringLiteral("Materia=Disciplina"), QStringLiteral("Voto=Valutazione")}));
            EXPECT_EQ(cross->MaxNameLen, 12);
            EXPECT_EQ(cross->DataCaption, QStringLiteral("Dati"));

            auto* ole = Find<TfrOLEView>(r, QStringLiteral("Ole1"));
            ASSERT_NE(ole, nullptr);
            EXPECT_FALSE(ole->Present);

            // The dialog page's controls.
            for (TfrView* view : r.Pages[1]->Objects()) {
                // All nine controls went through the same helper, so their common part is checked
                // in one loop. Each must be a TfrStdControl, which also shows that no frame ended
                // up on the wrong page.
                SCOPED_TRACE(view->Name.toStdString());
                auto* c = dynamic_cast<TfrStdControl*>(view);
                ASSERT_NE(c, nullptr);
                // Only the corner is compared here, as the common check does not cover the size.
                // The label's width is tested on its own further down.
                EXPECT_EQ(QRect(c->Left, c->Top, c->Width, c->Height).topLeft(), QPoint(8, 16));
                EXPECT_EQ(c->Color, 0x00F0F0F0);
                EXPECT_TRUE(c->Enabled);
                EXPECT_EQ(c->Font.Name, QStringLiteral("Tahoma"));
                EXPECT_EQ(c->Font.Size(), 9);
                EXPECT_EQ(c->Font.Style, fsBold);
                EXPECT_EQ(c->Font.Color, 0x00000080);
            }
            EXPECT_EQ(r.Pages[1]->Objects().size(), 9);
            auto* label = Find<TfrLabelControl>(r, QStringLiteral("Label1"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Alignment, 2);
            EXPECT_FALSE(label->AutoSize);
            EXPECT_EQ(label->Caption, QStringLiteral("Classe e sezione:"));
            EXPECT_TRUE(label->WordWrap);
            EXPECT_EQ(label->Width, 120);
            auto* edit = Find<TfrEditControl>(r, QStringLiteral("Edit1"));
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->Text, QStringLiteral("5ª B"));
            EXPECT_TRUE(edit->ReadOnly);
            auto* memoControl = Find<TfrMemoControl>(r, QStringLiteral("Memo1"));
            ASSERT_NE(memoControl, nullptr);
            EXPECT_EQ(memoControl->Lines, (QStringList{QStringLiteral("prima riga"), QStringLiteral("seconda è")}));
            EXPECT_FALSE(memoControl->ReadOnly);
            auto* button = Find<TfrButtonControl>(r, QStringLiteral("Button1"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->Caption, QStringLiteral("Annulla"));
            EXPECT_EQ(button->ModalResult, 2);
            // Follows from the modal result 2, since the record has no field for it.
            EXPECT_TRUE(button->Cancel);
            EXPECT_FALSE(button->Default);
            auto* checkControl = Find<TfrCheckBoxControl>(r, QStringLiteral("CheckBox1"));
            ASSERT_NE(checkControl, nullptr);
            EXPECT_EQ(checkControl->Alignment, 0);
            EXPECT_TRUE(checkControl->Checked);
            EXPECT_EQ(checkControl->Caption, QStringLiteral("Solo gli ammessi"));
            // A radio button is read as the same C++ type as a check box, and only its class name
            // tells the two apart.
            auto* radio = Find<TfrCheckBoxControl>(r, QStringLiteral("RadioButton1"));
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->ClassName(), QStringLiteral("TfrRadioButtonControl"));
            EXPECT_EQ(radio->Alignment, 1);
            EXPECT_FALSE(radio->Checked);
            EXPECT_EQ(radio->Caption, QStringLiteral("Tutti"));
            auto* list = Find<TfrListBoxControl>(r, QStringLiteral("ListBox1"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->Items, (QStringList{QStringLiteral("Italiano"), QStringLiteral("Matematica"),
                                                QStringLiteral("Storia dell'arte")}));
            auto* combo = Find<TfrComboBoxControl>(r, QStringLiteral("ComboBox1"));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->Items, (QStringList{QStringLiteral("1ª A;1A"), QStringLiteral("2ª B;2B")}));
            EXPECT_EQ(combo->Style, csLookup);
            auto* date = Find<TfrDateEditControl>(r, QStringLiteral("DateEdit1"));
            ASSERT_NE(date, nullptr);
            EXPECT_EQ(date->DateFormat, 1);

            ASSERT_EQ(r.Pages[2]->Objects().size(), 1);
            EXPECT_EQ(r.Pages[2]->Objects()[0]->Memo, QStringList{QStringLiteral("[Voto]")});

            const TfrDataDictionary& d = *r.Dictionary;
            // Two categories and three variables, all in one list. A category is an entry whose
            // name begins with a blank.
            ASSERT_EQ(d.VariableEntries.Count(), 5);
            EXPECT_EQ(d.VariableEntries.GetName(0), QStringLiteral(" Scuola"));
            EXPECT_EQ(d.VariableEntries.GetName(1), QStringLiteral("Nome scuola"));
            EXPECT_EQ(VarToStr(d.VariableEntries.GetValue(1)), QStringLiteral("'Liceo \"Galilei\" – Forlì'"));
            EXPECT_EQ(VarToStr(d.VariableEntries.GetValue(2)), QStringLiteral("frdAlunni.\"Classe\""));
            EXPECT_EQ(d.VariableEntries.GetName(3), QStringLiteral(" Valutazione"));
            EXPECT_EQ(VarToStr(d.VariableEntries.GetValue(4)),
                      QStringLiteral("(frdAlunni.\"Voto1\" + frdAlunni.\"Voto2\") / 2"));
            QStringList categories;
            d.GetCategoryList(categories);
            // The category names come out without the blank that marks them in the entry list.
            EXPECT_EQ(categories, (QStringList{QStringLiteral("Scuola"), QStringLiteral("Valutazione")}));
            QStringList school;
            d.GetVariablesList(QStringLiteral("Scuola"), school);
            // Only the names between this category and the next one, in their stored order.
            EXPECT_EQ(school, (QStringList{QStringLiteral("Nome scuola"), QStringLiteral("Classe")}));
            ASSERT_EQ(d.FieldAliasEntries.Count(), 2);
            EXPECT_EQ(VarToStr(d.FieldAliasEntries.GetValue(1)), QStringLiteral("Cognome dell'alunno"));
            // The lookup goes from the alias to the real name, opposite to the way the pair is
            // stored.
            EXPECT_EQ(d.GetRealName(QStringLiteral("Alunni")), QStringLiteral("frdAlunni"));
            ASSERT_EQ(d.BandSourceEntries.Count(), 1);
            EXPECT_EQ(d.GetRealBandDatasourceName(QStringLiteral("Elenco alunni")), QStringLiteral("frdAlunni"));

            EXPECT_EQ(r.ReportComment, QStringLiteral("Pagella – modello dell'ufficio di segreteria"));
            EXPECT_EQ(r.ReportName, QStringLiteral("Pagella"));
            EXPECT_EQ(r.ReportAutor, QStringLiteral("Segreteria didattica"));
            EXPECT_EQ(r.ReportVersionMajor, QStringLiteral("2"));
            EXPECT_EQ(r.ReportVersionMinor, QStringLiteral("0"));
            EXPECT_EQ(r.ReportVersionRelease, QStringLiteral("1"));
            EXPECT_EQ(r.ReportVersionBuild, QStringLiteral("117"));
            // The digits E06263 taken as three bytes and decoded with the code page.
            EXPECT_EQ(r.ReportPassword, QStringLiteral("àbc"));
            EXPECT_TRUE(r.ReportPasswordProtected);
            EXPECT_EQ(r.ReportGeneratorVersion, 88);
            EXPECT_EQ(r.ReportCreateDate, 45123.5);
            EXPECT_EQ(r.ReportLastChange, 45200.75);
            EXPECT_EQ(passwordAsked, 0);  // a memory stream is never asked for the password
        }
    }
}

// ---- older versions ----------------------------------------------------------------------------------------

TEST_F(OfficeTemplateTest, OlderVersionsLoadWithTheDefaultsOfWhatTheyLack)
{
    for (const int version : {0, 21, 22, 23}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        // The form without a version byte follows the rules of version 21, so all comparisons
        // below use `v` and not `version`.
        const int v = version == 0 ? 21 : version;
        messages.clear();
        TfrReport r;
        Load(r, OlderTemplate(version));
        ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();
        // Comes from the single character of code 1 that the template stores as its printer name.
        EXPECT_EQ(r.PrinterName, QStringLiteral("Stampante virtuale"));
        EXPECT_FALSE(r.DoublePass);

        ASSERT_EQ(r.Pages.Count(), 2);
        for (const TfrPage* page : r.Pages.Pages()) {
            // No paper bin, dialog settings or page script before version 24.
            EXPECT_EQ(page->pgBin, 0xFFFF);
            EXPECT_EQ(page->PageType, 0);
            EXPECT_EQ(page->BorderStyle, 3);
            EXPECT_EQ(page->Caption, QStringLiteral("Form"));
            EXPECT_EQ(page->Color, clBtnFace);
            EXPECT_EQ(QRect(page->Left, page->Top, page->Width, page->Height), QRect(220, 120, 380, 300));
            EXPECT_EQ(page->Position, 4);
            EXPECT_TRUE(page->Script.isEmpty());
        }
        const TfrPage& p0 = *r.Pages[0];
        // These versions store no page name, so pages are numbered from 1.
        EXPECT_EQ(p0.Name, QStringLiteral("Page1"));
        EXPECT_EQ(r.Pages[1]->Name, QStringLiteral("Page2"));
        // The six bytes after the orientation of versions 21 and 22 are stepped over.
        EXPECT_EQ(QRect(p0.LeftMargin, p0.TopMargin, p0.RightMargin, p0.BottomMargin), QRect(10, 11, 12, 13));
        EXPECT_TRUE(p0.PrintToPrevPage);
        EXPECT_TRUE(p0.UseMargins);
        // The template stores 0 columns, which the loader raises to 1.
        EXPECT_EQ(p0.Columns, 1);
        EXPECT_EQ(p0.ColumnGap, 7);
        EXPECT_EQ(r.Pages[1]->pgSize, 256);
        EXPECT_EQ(r.Pages[1]->pgWidth, 1000);

        const QList<TfrView*>& objects = p0.Objects();
        // The objects stand in the order of their frames, and the indexes 0 to 11 below rely on
        // that. As no frame says where it ends, a record read with a wrong length would also spoil
        // the ones after it.
        ASSERT_EQ(objects.size(), 12);
        // Names are stored from version 23 on. Below that an object gets the base name of its kind
        // and a number, such as Memo1.
        const QStringList stored = {QStringLiteral("Gruppo"), QStringLiteral("Giudizio"), QStringLiteral("Logo")};
        const QStringList generated = {QStringLiteral("Band1"), QStringLiteral("Memo1"), QStringLiteral("Picture1")};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(objects[i]->Name, v >= 23 ? stored[i] : generated[i]);
        for (TfrView* view : objects) {
            SCOPED_TRACE(view->Name.toStdString());
            if (dynamic_cast<TfrCrossView*>(view))
                continue;  // born invisible and restricted: checked below
            // Script and visibility from version 23; restrictions, tag, gaps and band alignment from 24.
            EXPECT_EQ(view->Script.isEmpty(), v < 23);
            EXPECT_EQ(view->Visible, v < 23);
            EXPECT_EQ(view->Restrictions, 0);
            EXPECT_TRUE(view->Tag.isEmpty());
            EXPECT_EQ(view->GapX, 2);
            EXPECT_EQ(view->GapY, 1);
            EXPECT_EQ(view->BandAlign, baNone);
        }

        auto* band = dynamic_cast<TfrBandView*>(objects[0]);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->BandType(), frbtGroupHeader);
        EXPECT_EQ(band->FormatText, QStringLiteral("[Classe]"));
        // No band field follows the base record in these versions, so this and the column values
        // below are the loader's defaults.
        EXPECT_TRUE(band->ChildBand.isEmpty());
        EXPECT_EQ(band->Columns, 1);
        EXPECT_EQ(band->ColumnWidth, 200);
        EXPECT_EQ(band->ColumnGap, 20);
        EXPECT_EQ(band->NewColumnAfter, 1);
        EXPECT_TRUE(band->Master.isEmpty());

        auto* memo = dynamic_cast<TfrMemoView*>(objects[1]);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Memo, (QStringList{kItalianText, QString(), QStringLiteral("[Voto]")}));
        EXPECT_FLOAT_EQ(memo->FrameWidth, 1.5f);
        EXPECT_EQ(memo->Font.Size(), 12);
        EXPECT_EQ(memo->Font.Style, fsBold);
        // The stored character set counts from version 23; word wrap is forced on in version 21.
        EXPECT_EQ(memo->Font.Charset, v >= 23 ? 0xCC : 1);
        // The template stores the flags as 1, without word wrap, so the bit can come only from the
        // loader.
        EXPECT_EQ((memo->Flags & flWordWrap) != 0, v == 21);
        EXPECT_EQ(memo->LineSpacing, 2);
        EXPECT_EQ(memo->CharSpacing, 0);

        auto* picture = dynamic_cast<TfrPictureView*>(objects[2]);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->BlobType, btBMP);
        EXPECT_EQ(picture->Picture.Size(), QSize(4, 3));
        // The cast to a reference throws if the object is of another type, which fails the test
        // without a null pointer being used.
        EXPECT_EQ(dynamic_cast<TfrSubReportView&>(*objects[3]).SubPage, 1);
        EXPECT_NE(dynamic_cast<TfrLineView*>(objects[4]), nullptr);

        auto* check = dynamic_cast<TfrCheckBoxView*>(objects[5]);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->CheckStyle, csCross);
        EXPECT_EQ(check->CheckColor, clBlack);
        EXPECT_FLOAT_EQ(check->FrameWidth, 3.0f);
        EXPECT_EQ(dynamic_cast<TfrShapeView&>(*objects[6]).ShapeKind, skTriangle);

        auto* box = dynamic_cast<TfrRoundRectView*>(objects[7]);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Memo, QStringList{QStringLiteral("Esito")});
        EXPECT_EQ(box->ShadowWidth, 4);
        EXPECT_EQ(box->FrameDrawn, 0);
        EXPECT_EQ(box->RoundSize, 12);

        auto* code = dynamic_cast<TfrBarCodeView*>(objects[8]);
        ASSERT_NE(code, nullptr);
        // Stored as 3.0 with marker 1 and halved on loading. The marker below has become 2, so a
        // later save and load leaves the zoom alone.
        EXPECT_EQ(code->Zoom, 1.5);
        EXPECT_EQ(code->Marker, 2);
        EXPECT_EQ(code->Angle, 180.0);
        EXPECT_EQ(code->BarType, 2);

        auto* cross = dynamic_cast<TfrCrossView*>(objects[9]);
        ASSERT_NE(cross, nullptr);
        EXPECT_TRUE(cross->InternalFrame);
        EXPECT_TRUE(cross->RepeatCaptions);
        EXPECT_FALSE(cross->ShowHeader);
        // Not among the three stored bytes, so this is the default of the class.
        EXPECT_TRUE(cross->ShowGrandTotal);
        EXPECT_FALSE(cross->Visible);
        EXPECT_EQ(cross->Restrictions, v >= 24 ? 0 : frrfDontEditMemo | frrfDontSize);
        EXPECT_EQ(cross->DataWidth, -1);
        EXPECT_EQ(cross->MaxNameLen, 100);
        EXPECT_EQ(cross->DataCaption, QStringLiteral("Data"));

        auto* rich = dynamic_cast<TfrRichView*>(objects[10]);
        ASSERT_NE(rich, nullptr);
        EXPECT_EQ(rich->RichEdit().toPlainText(), QStringLiteral("Città di Forlì"));
        auto* chart = dynamic_cast<TfrChartView*>(objects[11]);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->ChartOptions.ChartType, 5);
        EXPECT_EQ(chart->ValueObj, QStringLiteral("Voto"));

        ASSERT_EQ(r.Pages[1]->Objects().size(), 1);
        EXPECT_EQ(r.Pages[1]->Objects()[0]->Memo, QStringList{QStringLiteral("nota")});

        const TfrVariables& vars = r.Dictionary->VariableEntries;
        EXPECT_EQ(vars.GetName(0), QStringLiteral(" Dati"));
        EXPECT_EQ(vars.GetName(1), QStringLiteral("Classe"));
        EXPECT_EQ(VarToStr(vars.GetValue(1)), QStringLiteral("frdAlunni.\"Classe\""));
        // Only the oldest dictionary has the built-in variable. The version 23 template writes two
        // entries and no third.
        if (v < 23) {
            ASSERT_EQ(vars.Count(), 3);
            EXPECT_EQ(VarToStr(vars.GetValue(2)), QStringLiteral("DATE"));
        }
        EXPECT_EQ(r.ReportComment, QStringLiteral("Vecchio modello"));
        EXPECT_EQ(r.ReportName, QStringLiteral("Registro"));
        EXPECT_EQ(r.ReportCreateDate, 36000.25);
    }
}

// ---- damaged templates -------------------------------------------------------------------------------------

TEST_F(OfficeTemplateTest, CutShortAnywhereLoadsWholeObjectsOrNothing)
{
    // Each case is a complete template that the helper then cuts at every length. Those without
    // end offsets are the harder ones, since the loader cannot tell from the frame header how much
    // should follow.
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"version 25", OfficeTemplate(25, true)},
        {"version 25 without ends", OfficeTemplate(25, false)},
        {"version 23", OlderTemplate(23)},
        {"version 21", OlderTemplate(21)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EveryPrefixLoadsWholeObjectsOrNothing(c.bytes);
    }
}

TEST_F(OfficeTemplateTest, FramesThatFailOrHoldNothing)
{
    // A small text object that serves as a landmark before and after the troublesome frame.
    auto memo = [](Bytes& b, const QString& name, bool patch) {
        PutFrame(b, 0, {}, 0, patch, [&] {
            BaseRec r;
            r.name = name;
            PutBase(b, r);
            PutText(b, TextRec{});
        });
    };
    // A chart record of a kind the format does not know: its reader fails after the base record.
    auto badChart = [](Bytes& b, bool patch) {
        PutFrame(b, 10, QStringLiteral("TfrChartView"), 0, patch, [&] {
            BaseRec r;
            r.name = QStringLiteral("Grafico");
            PutBase(b, r);
            b.u8(9).hex("01 02 03 04");
        });
    };
    // Closes the template with an empty dictionary and an information block. Its creation date 1.0
    // is checked at the end, which shows that the reader got all the way through.
    auto tail = [](Bytes& b) {
        PutDictionary(b, {}, {}, {});
        PutInfo(b, QStringList(7, QString()), QByteArray(), false, 1.0, 2.0);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList names;  // empty: the template is refused
    };
    QList<Case> cases;
    {
        // With its end said, the failing frame is stepped over; its object keeps what was read before the failure.
        Bytes b = Head(25, 0, 0, QString(QChar(1)));
        PutPage(b, PageRec{});
        memo(b, QStringLiteral("Prima"), true);
        badChart(b, true);
        memo(b, QStringLiteral("Dopo"), true);
        tail(b);
        // The chart is in the list because its base record, with the name, was read before the
        // failure.
        cases.append({"a failing frame with its end", b,
                      {QStringLiteral("Prima"), QStringLiteral("Grafico"), QStringLiteral("Dopo")}});
    }
    {
        // Without it, what follows would be read from inside the failed record.
        Bytes b = Head(25, 0, 0, QString(QChar(1)));
        PutPage(b, PageRec{});
        memo(b, QStringLiteral("Prima"), false);
        badChart(b, false);
        memo(b, QStringLiteral("Dopo"), false);
        tail(b);
        // The same bytes as above except for the end offsets, and this time the whole template is
        // refused.
        cases.append({"a failing frame without its end", b, {}});
    }
    for (const int version : {25, 23}) {
        // Type codes 5 to 9 make no object: the frame is skipped by its end, or reading goes on after its header.
        Bytes b = Head(version, 0, 0, QString(QChar(1)));
        PutPage(b, PageRec{});
        memo(b, QStringLiteral("Prima"), true);
        // In version 23 the frame is only its type code and page number, because there is no
        // offset and the lambda writes nothing. In version 25 three bytes of content follow that
        // only the end offset can skip.
        PutFrame(b, 7, {}, 0, true, [&] {
            if (version > 23)
                b.hex("AA BB CC");
        });
        memo(b, QStringLiteral("Dopo"), true);
        tail(b);
        cases.append({version > 23 ? "type code 7 with its end" : "type code 7 in version 23", b,
                      {QStringLiteral("Prima"), QStringLiteral("Dopo")}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        TfrReport r;
        Load(r, c.bytes);
        // Refusal looks the same as for a template that was cut short: one message and one empty
        // page.
        if (c.names.isEmpty()) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, QStringLiteral("Formato FRF non supportato"));
            EXPECT_TRUE(OneEmptyPage(r));
            continue;
        }
        EXPECT_TRUE(messages.empty());
        QStringList names;
        for (TfrView* view : r.Pages[0]->Objects())
            names.append(view->Name);
        // The order counts as well. The landmark after the bad frame must be there, and the
        // unknown type must not have left an object.
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(r.ReportCreateDate, 1.0);
    }
}

TEST_F(OfficeTemplateTest, TemplateWithDescriptionFromTheOffice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pagella.frt"));
    for (const bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture ? "with a picture" : "without a picture");
        {
            // The inner block closes the file before the report opens it by name. Until then the
            // bytes might still be in the buffer of QFile.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(OfficeTemplate(25, true, true, withPicture));
        }
        TfrReport r;
        // Both outputs start with old content, so the test sees that the load replaces the
        // description and empties the picture when the file has none.
        QStringList description{QStringLiteral("vecchia")};
        TfrPicture picture;
        picture.SetData(frikBitmap, SmallBmp());
        // With false only the description and the picture are read, and the report stays without
        // pages. The second call, with true, loads the template part.
        r.LoadTemplateWithDescription(path, description, false, picture);
        EXPECT_EQ(description, kDescription);
        EXPECT_EQ(picture.IsEmpty(), !withPicture);
        if (withPicture) {
            EXPECT_EQ(picture.Size(), QSize(4, 3));
        }
        EXPECT_EQ(r.Pages.Count(), 0);

        QStringList unused;
        TfrPicture none;
        r.LoadTemplateWithDescription(path, unused, true, none);
        ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();
        ASSERT_EQ(r.Pages.Count(), 3);
        EXPECT_EQ(r.Pages[1]->Caption, QStringLiteral("Scelta della classe – più opzioni"));
        EXPECT_EQ(r.Pages[1]->Objects().size(), 9);
        auto* memo = Find<TfrMemoView>(r, QStringLiteral("Giudizio"));
        ASSERT_NE(memo, nullptr);
        // The template part starts at an offset here and not at the beginning of the file, and
        // still each text must come out as in the plain template.
        EXPECT_EQ(memo->Memo.value(0), kItalianText);
        EXPECT_EQ(memo->CharSpacing, 1);
        auto* combo = Find<TfrComboBoxControl>(r, QStringLiteral("ComboBox1"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Style, csLookup);
        EXPECT_EQ(r.Dictionary->VariableEntries.Count(), 5);
        EXPECT_TRUE(r.ReportName.isEmpty());  // the template part has no information block
    }
}

TEST_F(OfficeTemplateTest, RecordSubVersionsDecideWhichFieldsFollow)
{
    // Every frame without its end: a field read that the sub-version says is absent derails what follows.
    Bytes b = Head(25, 0, 0, QString(QChar(1)));
    PutPage(b, PageRec{});
    PutFrame(b, 2, {}, 0, false, [&] {
        BaseRec r;
        r.name = QStringLiteral("Banda20");
        r.frameTyp = 16;
        PutBase(b, r);  // 2.0: no master after the columns
        // The four column numbers end the record. Reading a master name here would take the
        // beginning of the next frame for a string.
        b.str(QStringLiteral("Figlio")).i32(2).i32(300).i32(10).i32(1);
    });
    PutFrame(b, 1, {}, 0, false, [&] {
        BaseRec r;
        r.name = QStringLiteral("Foto10");
        r.major = 1;  // no band alignment byte, no blob type
        PutBase(b, r);
        // Kind 0 with no data. The end offset is still written and points directly behind itself.
        b.u8(0);
        PutWithEnd(b, QByteArray());
    });
    PutFrame(b, 0, {}, 0, false, [&] {
        BaseRec r;
        r.name = QStringLiteral("Testo19");
        // A record 1.9 has no band alignment byte, because only the major number counts for it.
        // The text block follows directly after the gaps.
        r.major = 1;
        r.minor = 9;
        PutBase(b, r);
        PutText(b, TextRec{});
    });
    struct CrossCase {
        quint8 minor;
        const char* name;
    };
    // Three crosstabs with the sub-versions 2.0, 2.1 and 2.2, each with one more group of fields
    // than the one before.
    for (const CrossCase c : {CrossCase{0, "CrossA"}, CrossCase{1, "CrossB"}, CrossCase{2, "CrossC"}}) {
        PutFrame(b, 10, QStringLiteral("TfrCrossView"), 0, false, [&] {
            BaseRec r;
            r.name = QString::fromLatin1(c.name);
            r.minor = c.minor;
            PutBase(b, r);
            // Present in all three sub-versions: inner frame off, repeated captions on, header on.
            b.u8(0).u8(1).u8(1);
            if (c.minor >= 1)
                b.u8(0).i32(70).i32(50);
            if (c.minor >= 2)
                b.str(QStringLiteral("Voto=Valutazione")).i32(9);
        });
    }
    struct ComboCase {
        quint8 major, minor;
        int stored;  // -1: no style byte
        const char* name;
    };
    // The stored byte 1 appears under 1.5 and under 2.1 and has to give two different styles, so
    // the reader must look at the sub-version before it uses the byte.
    for (const ComboCase c : {ComboCase{1, 0, -1, "Combo10"}, ComboCase{1, 5, 1, "Combo15"},
                              ComboCase{2, 1, 1, "Combo21"}}) {
        PutFrame(b, 10, QStringLiteral("TfrComboBoxControl"), 0, false, [&] {
            BaseRec r;
            r.name = QString::fromLatin1(c.name);
            r.major = c.major;
            r.minor = c.minor;
            PutBase(b, r);
            b.i32(0xFFFFFF).u8(1);
            PutFont(b, QStringLiteral("Arial"), 8, 0, 0, 1);
            b.lines({QStringLiteral("uno"), QStringLiteral("due")});
            if (c.stored >= 0)
                b.u8(c.stored);
        });
    }
    // The last object shows that the chain held. It can have its name, text and alignment only if
    // each frame before it was read to exactly its last byte.
    PutFrame(b, 0, {}, 0, false, [&] {
        BaseRec r;
        r.name = QStringLiteral("Fine");
        r.memo = {QStringLiteral("ultima")};
        r.bandAlign = baWidth;
        PutBase(b, r);
        PutText(b, TextRec{});
    });
    // The template ends after the dictionary, and loading has to accept that without a message.
    PutDictionary(b, {}, {}, {});

    TfrReport r;
    Load(r, b);
    ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();
    auto* band = Find<TfrBandView>(r, QStringLiteral("Banda20"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->ChildBand, QStringLiteral("Figlio"));
    EXPECT_EQ(band->ColumnWidth, 300);
    EXPECT_TRUE(band->Master.isEmpty());
    auto* picture = Find<TfrPictureView>(r, QStringLiteral("Foto10"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->BlobType, btBMP);
    EXPECT_TRUE(picture->Picture.IsEmpty());
    EXPECT_NE(Find<TfrMemoView>(r, QStringLiteral("Testo19")), nullptr);

    auto* a = dynamic_cast<TfrCrossView*>(r.FindObject(QStringLiteral("CrossA")));
    auto* c1 = dynamic_cast<TfrCrossView*>(r.FindObject(QStringLiteral("CrossB")));
    auto* c2 = dynamic_cast<TfrCrossView*>(r.FindObject(QStringLiteral("CrossC")));
    ASSERT_TRUE(a && c1 && c2);
    // Sub-version 2.0 stores neither this switch nor the widths, so the defaults true and -1
    // remain.
    EXPECT_TRUE(a->ShowGrandTotal);
    EXPECT_EQ(a->DataWidth, -1);
    EXPECT_FALSE(c1->ShowGrandTotal);
    EXPECT_EQ(c1->DataWidth, 70);
    EXPECT_EQ(c1->HeaderWidth, 50);
    // The dictionary and the name length start with 2.2, so 2.1 keeps an empty list and the length
    // 100.
    EXPECT_TRUE(c1->Dictionary.isEmpty());
    EXPECT_EQ(c1->MaxNameLen, 100);
    EXPECT_EQ(c2->Dictionary, QStringList{QStringLiteral("Voto=Valutazione")});
    EXPECT_EQ(c2->MaxNameLen, 9);
    // The caption is stored only from 2.3 on, so the default is still in place here.
    EXPECT_EQ(c2->DataCaption, QStringLiteral("Data"));

    // Styles: none stored before 1.1; numbered without the gap of csDropDownList up to 2.0.
    EXPECT_EQ(Find<TfrComboBoxControl>(r, QStringLiteral("Combo10"))->Style, csDropDown);
    EXPECT_EQ(Find<TfrComboBoxControl>(r, QStringLiteral("Combo15"))->Style, csDropDownList);
    EXPECT_EQ(Find<TfrComboBoxControl>(r, QStringLiteral("Combo21"))->Style, 1);

    auto* last = Find<TfrMemoView>(r, QStringLiteral("Fine"));
    ASSERT_NE(last, nullptr);
    // Reaching this text confirms the lengths of all eight frames before it.
    EXPECT_EQ(last->Memo, QStringList{QStringLiteral("ultima")});
    EXPECT_EQ(last->BandAlign, baWidth);
}

}  // namespace
