/*
 * Turns a report into a template stream and back, and wraps that stream for files, blob fields,
 * form data and files with a description head. Saving goes from the report through its pages to
 * each object's own record; loading follows the same path, driven by a marker byte in front of
 * each block. The global frStreamVersion must be set before the page part is read, because the
 * page record and the object frames change shape with it. The loading entry points end in
 * LoadTemplate, which turns failures into a message and an empty or partial report. Writers build
 * the bytes in memory first, and object frames hold offsets that are patched in afterwards, so the
 * streams must be seekable.
 */
#include "report/engine/core/FR_ClassTemplate.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassMessages.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/engine/core/FR_Prntr.h"
#include "report/engine/core/FR_Utils.h"
#include "report/engine/core/FR_UtilsXml.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {

// A stream that cannot be read on: never taken for the failure of one object frame.
TV_DECLARE_EXCEPTION(ETemplateDamaged, EReadError)

[[noreturn]] void Damaged(QIODevice& stream, const QString& what)
{
    throw ETemplateDamaged(QStringLiteral("Modello danneggiato alla posizione %1: %2.").arg(stream.pos()).arg(what));
}

qint64 BytesLeft(QIODevice& stream) { return stream.size() - stream.pos(); }

// The frame end for the object being read, unset again however its reading ends.
class FrameEnd {
public:
    explicit FrameEnd(qint64 end) { frObjectFrameEnd = end; }
    // Resets to -1 rather than to the earlier value, so two of these objects must not be alive at
    // once.
    ~FrameEnd() { frObjectFrameEnd = -1; }
    FrameEnd(const FrameEnd&) = delete;
    FrameEnd& operator=(const FrameEnd&) = delete;
};

// Stored as two bytes, 0xFFFF or 0; the reader takes any non-zero word as true.
void WriteBool16(QIODevice& stream, bool value) { frWriteStreamWord(stream, value ? 0xFFFF : 0); }
bool ReadBool16(QIODevice& stream) { return frReadStreamWord(stream) != 0; }

// u16 length and the bytes, without the terminating byte of the string primitive.
void WriteCounted(QIODevice& stream, const QByteArray& bytes)
{
    // Tested before the size is narrowed to 16 bits, so an overlong text is refused before its
    // length or any of its bytes is written.
    if (bytes.size() > frMaxStreamLength)
        throw EWriteError(QStringLiteral("Testo di %1 byte troppo lungo per le informazioni del report "
                                         "(massimo %2 byte).")
                              .arg(bytes.size())
                              .arg(frMaxStreamLength));
    frWriteStreamWord(stream, static_cast<quint16>(bytes.size()));
    frWriteStreamBytes(stream, bytes);
}

// The stored length is checked against what the stream still holds before anything is read.
QByteArray ReadCounted(QIODevice& stream)
{
    const quint16 length = frReadStreamWord(stream);
    if (length > BytesLeft(stream))
        Damaged(stream, QStringLiteral("testo di %1 byte con %2 byte rimasti").arg(length).arg(BytesLeft(stream)));
    return frReadStreamBytes(stream, length);
}

}  // namespace

qint64 frObjectFrameEnd = -1;

void frTemplateStreamDamaged(QIODevice& stream, const QString& what)
{
    Damaged(stream, what);
}

namespace {

QString VirtualPrinterName() { return frLoadEngineString(55007); }

// Stored in place of the virtual printer's name, which comes from the engine's string table.
// TfrPages::LoadFromStream turns the mark back into the name that table gives at loading time.
const QString kVirtualPrinterMark = QString(QChar(1));

// The report's state after a stream that could not be read: no template but one empty page.
void EmptyTemplate(TfrReport& report)
{
    report.Pages.Clear();
    report.Dictionary->Clear();
    report.Pages.Add();
}

// A picture as a bitmap file image; other kinds are converted through their decoded image.
QByteArray BitmapFileImage(const TfrPicture& picture)
{
    if (picture.IsEmpty())
        return {};
    if (picture.Kind() == frikBitmap)
        return picture.Data();
    // A picture that cannot be decoded gives an empty result, which SaveTemplateWithDescription
    // stores as "no picture".
    const QImage image = picture.Image();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return file.readAll();
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes)
{
    QString error;
    // The writer's message names the file and the system's reason.
    if (!Files::AtomicWrite(fileName, bytes, &error))
        throw EFCreateError(error);
}

}  // namespace

QString frMissingClassesMessage(const QString& names)
{
    return QStringLiteral("Report contains the following non-plugged components:\r") + names
           + QStringLiteral("You must include these components into your project.");
}

QString frChangeFileExt(const QString& fileName, const QString& extension)
{
    // A dot counts only after the last separator of either kind. "a.b/report" has its dot at 1 and
    // its slash at 3, so the extension is appended; "a/report.frf" has its dot at 8, so the text
    // from there on is replaced. With neither character both are -1 and the extension is appended.
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot > slash)
        return fileName.left(dot) + extension;
    return fileName + extension;
}

// ---- page record -------------------------------------------------------------------------------------------------

void TfrPage::SaveToStream(QIODevice& stream)
{
    // The leading -1 tells LoadFromStream that the record ends with the script lines. The order
    // and width of the fields below must match that method exactly, as nothing in the record names
    // them.
    frWriteStreamInteger(stream, -1);
    frWriteStreamInteger(stream, pgSize);
    frWriteStreamInteger(stream, pgWidth);
    frWriteStreamInteger(stream, pgHeight);
    frWriteStreamInteger(stream, LeftMargin);
    frWriteStreamInteger(stream, TopMargin);
    frWriteStreamInteger(stream, RightMargin);
    frWriteStreamInteger(stream, BottomMargin);
    frWriteStreamByte(stream, static_cast<quint8>(pgOr));
    frWriteStreamInteger(stream, pgBin);
    WriteBool16(stream, PrintToPrevPage);
    WriteBool16(stream, UseMargins);
    frWriteStreamInteger(stream, Columns);
    frWriteStreamInteger(stream, ColumnGap);
    frWriteStreamByte(stream, static_cast<quint8>(PageType));
    frWriteStreamString(stream, Name);
    frWriteStreamByte(stream, static_cast<quint8>(BorderStyle));
    frWriteStreamString(stream, Caption);
    frWriteStreamInteger(stream, static_cast<qint32>(Color));
    frWriteStreamInteger(stream, Left);
    frWriteStreamInteger(stream, Top);
    frWriteStreamInteger(stream, Width);
    frWriteStreamInteger(stream, Height);
    frWriteStreamByte(stream, static_cast<quint8>(Position));
    frWriteStreamLines(stream, Script);
}

void TfrPage::LoadFromStream(QIODevice& stream)
{
    const int version = frStreamVersion;
    const qint32 first = frReadStreamInteger(stream);
    // A record without the -1 mark starts with pgSize itself: a first value of 9 is taken as
    // pgSize 9, and no script is read at the end.
    const bool marked = first == -1;
    pgSize = marked ? frReadStreamInteger(stream) : first;
    pgWidth = frReadStreamInteger(stream);
    pgHeight = frReadStreamInteger(stream);
    LeftMargin = frReadStreamInteger(stream);
    TopMargin = frReadStreamInteger(stream);
    RightMargin = frReadStreamInteger(stream);
    BottomMargin = frReadStreamInteger(stream);
    pgOr = frReadStreamByte(stream);
    // Streams below version 23 hold six bytes here that are not used; they are consumed so that
    // the fields after them line up.
    if (version < 23)
        frReadStreamBytes(stream, 6);
    // The bin is stored from version 24 on; older records get -1.
    pgBin = version > 23 ? frReadStreamInteger(stream) : -1;
    PrintToPrevPage = ReadBool16(stream);
    UseMargins = ReadBool16(stream);
    Columns = frReadStreamInteger(stream);
    // A stored 0 is read as one column.
    if (Columns == 0)
        Columns = 1;
    ColumnGap = frReadStreamInteger(stream);
    // Records before version 24 end here and carry no name, so one is generated.
    if (version < 24) {
        CreateUniqueName();
    } else {
        PageType = frReadStreamByte(stream);
        Name = frReadStreamString(stream);
        const quint8 border = frReadStreamByte(stream);
        // Stored 0 becomes 3 and stored 1 becomes 2; other values are kept as they are.
        BorderStyle = border == 0 ? 3 : border == 1 ? 2 : border;
        Caption = frReadStreamString(stream);
        Color = frReadStreamInteger(stream);
        Left = frReadStreamInteger(stream);
        Top = frReadStreamInteger(stream);
        Width = frReadStreamInteger(stream);
        Height = frReadStreamInteger(stream);
        // Any non-zero stored position becomes 4.
        Position = frReadStreamByte(stream) != 0 ? 4 : 0;
        if (marked)
            frReadStreamLines(stream, Script);
    }
    // Comes last because it takes the paper fields read above, bin and orientation included.
    ChangePaper(pgSize, pgWidth, pgHeight, pgBin, pgOr);
}

// ---- page part ---------------------------------------------------------------------------------------------------

void TfrPages::SaveToStream(QIODevice& stream)
{
    // The stream order is flags, printer name, page records, object frames, dictionary. Page
    // records come before the first object frame because a frame names its page by index, and the
    // loader checks that index against the pages it has already built.
    TfrReport* report = Parent;
    WriteBool16(stream, report && report->PrintToDefault);
    WriteBool16(stream, report && report->DoublePass);
    QString printer = frPrinter ? frPrinter->Printers.value(frPrinter->PrinterIndex) : QString();
    // Having no printer object is stored the same way as having the virtual printer selected.
    if (!frPrinter || printer == VirtualPrinterName())
        printer = kVirtualPrinterMark;
    frWriteStreamString(stream, printer);
    for (TfrPage* page : m_pages) {
        frWriteStreamByte(stream, frtmPage);
        page->SaveToStream(stream);
    }
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        // The page index takes one byte in the frame, so 255 is the last page that can hold
        // objects. Pages beyond it are accepted while they are empty, since they write no frame.
        if (!m_pages[i]->Objects().isEmpty() && i > 255)
            throw EWriteError(QStringLiteral("Un modello può avere oggetti su 256 pagine al massimo."));
        for (TfrView* view : m_pages[i]->Objects()) {
            frWriteStreamByte(stream, view->ObjectType);
            if (view->ObjectType == gtAddIn)
                frWriteStreamString(stream, view->ClassName());
            frWriteStreamByte(stream, static_cast<quint8>(i));
            // The end is not known until the object has written itself, so four bytes are reserved
            // and filled in later. With the slot at 100 and a record of 50 bytes, the record
            // covers 104 to 153 and the slot receives 154. The offset counts from the start of the
            // device, so the template must be read back at the same position at which it was
            // written.
            const qint64 offsetAt = stream.pos();
            frWriteStreamInteger(stream, 0);
            view->SaveToStream(stream);
            const qint64 end = stream.pos();
            stream.seek(offsetAt);
            frWriteStreamInteger(stream, static_cast<qint32>(end));
            // Back to the end of the record; otherwise the next frame would overwrite this one.
            stream.seek(end);
        }
    }
    frWriteStreamByte(stream, frtmDictionary);
    if (report)
        report->Dictionary->SaveToStream(stream);
}

void TfrPages::LoadFromStream(QIODevice& stream)
{
    TfrReport* report = Parent;
    // The old content is dropped before anything is read, so a later failure cannot bring it back.
    if (report)
        report->Clear();
    else
        Clear();
    // The header values are collected first and applied once the printer name has been read too,
    // so a failure among them leaves the report as Clear left it.
    const bool printToDefault = ReadBool16(stream);
    const bool doublePass = ReadBool16(stream);
    QString printer = frReadVersionedString(stream);
    if (printer == kVirtualPrinterMark)
        printer = VirtualPrinterName();
    if (report) {
        report->PrintToDefault = printToDefault;
        report->DoublePass = doublePass;
        report->SelectPrinterByName(printer);
    }

    const int version = frStreamVersion;
    // Each block starts with one byte: the markers 0xFC to 0xFF, or an object type code from 0 to
    // 10. A value between, such as 11, means the reader has lost its place, and the whole template
    // is refused.
    while (stream.pos() < stream.size()) {
        const quint8 b = frReadStreamByte(stream);
        if (b == frtmPage) {
            Add()->LoadFromStream(stream);
            continue;
        }
        if (b == frtmDictionary) {
            // Without a report a temporary dictionary reads the block and is thrown away, just to
            // move the stream past it.
            if (report)
                report->Dictionary->LoadFromStream(stream);
            else
                TfrDataDictionary().LoadFromStream(stream);
            continue;
        }
        if (b == frtmDataManager) {
            // No data-manager hook exists here: the marker of the information block that follows is consumed.
            if (stream.pos() < stream.size())
                frReadStreamByte(stream);
            break;
        }
        // The marker is already consumed, so the stream stands at the first text of the
        // information block, where LoadTemplate lets ReadReportInfo go on.
        if (b == frtmInformation)
            break;
        if (b > frMaxObjectTypeCode)
            Damaged(stream, QStringLiteral("codice di oggetto %1").arg(b));

        // An object frame. From version 24 on it says where it ends: a frame that fails is skipped. An end of 0
        // says nothing: the frame is read through, as in older versions.
        bool endRead = false;
        qint64 end = 0;
        // Reads the end offset at most once per frame. The normal path calls it after the page
        // index; the handler below calls it again for a failure that came before that point, such
        // as a class that could not be created, so that the frame can still be skipped.
        auto readEnd = [&] {
            if (version <= 23 || endRead)
                return;
            // The offset itself takes four bytes, so the smallest valid end lies just past them.
            const qint64 headerEnd = stream.pos() + 4;
            if (headerEnd > stream.size())
                Damaged(stream, QStringLiteral("fine del flusso nell'intestazione di un oggetto"));
            end = frReadStreamInteger(stream);
            endRead = true;
            // The offset comes from the file: it must lie past this header and within the stream, so that every
            // frame moves the reader forward.
            if (end != 0 && (end <= headerEnd || end > stream.size()))
                Damaged(stream, QStringLiteral("fine dell'oggetto fuori posto (%1)").arg(end));
        };
        try {
            int type = b;
            QString className;
            bool framedMemo = false;
            if (b == gtAddIn) {
                className = frReadVersionedString(stream);
                // Old class names are matched without regard to case and mapped to the class that
                // reads their records now.
                const QString upper = className.toUpper();
                if (upper == QLatin1String("TFRBDELOOKUPCONTROL") || upper == QLatin1String("TFRIBXLOOKUPCONTROL")) {
                    className = QStringLiteral("TfrDBLookupControl");
                } else if (upper == QLatin1String("TFRFRAMEDMEMOVIEW")) {
                    // Built as an ordinary memo; the flag remembers that its frame is longer than
                    // a memo's record.
                    type = gtMemo;
                    framedMemo = true;
                }
            }
            const int pageIndex = frReadStreamByte(stream);
            // Up to version 23 a frame has no stated end, so an unknown page makes the rest
            // unreadable. Later versions raise an ordinary read error, which the handler below
            // answers by skipping this frame. The message counts pages from 1: index 3 is shown as
            // page 4.
            if (pageIndex >= m_pages.size()) {
                if (version <= 23)
                    Damaged(stream, QStringLiteral("oggetto della pagina %1 che non esiste").arg(pageIndex + 1));
                throw EReadError(QStringLiteral("Oggetto della pagina %1 che non esiste").arg(pageIndex + 1));
            }
            TfrPage* page = m_pages[pageIndex];
            frActivePage = page;
            TfrView* view = frCreateObjectByType(type, className);
            // The view joins its page before its record is read, so an object whose loading fails
            // stays on the page with whatever it had read.
            if (view)
                page->Add(view);
            readEnd();
            if (view) {
                const FrameEnd frameEnd(end > 0 ? end : -1);
                try {
                    view->LoadFromStream(stream);
                } catch (...) {
                    // The name goes through SetProperty on the failing path as well, because the
                    // view stays on its page.
                    view->SetProperty(QStringLiteral("Name"), QVariant(view->Name));
                    throw;
                }
                view->SetProperty(QStringLiteral("Name"), QVariant(view->Name));
                // Eight more bytes follow the memo's record here. Where no end is stated, leaving
                // them unread would make the loop take the first of them for the next marker.
                if (framedMemo)
                    frReadStreamBytes(stream, 8);
            }
            // Goes to the stated end even if the object read less or more than its record, so the
            // next marker is found in its place.
            if (end > 0)
                stream.seek(end);
        } catch (const ETemplateDamaged&) {
            throw;
        } catch (const std::exception& e) {
            if (version > 23)
                readEnd();
            const bool missingClass = dynamic_cast<const EClassNotFound*>(&e) && frBuildFailed;
            if (end > 0)
                stream.seek(end);
            else if (!missingClass)
                // Without its end the frame cannot be stepped over: what follows would be read from inside it.
                Damaged(stream, QString::fromUtf8(e.what()));
        }
    }

    // Classes that could not be created do not stop the loop; they are raised together here, after
    // the other objects have been read.
    if (frBuildFailed)
        throw EClassNotFound(frBuildErrorText);
    // Runs after the last block, when the pages and objects of the template all exist, whatever
    // their order in the stream.
    for (TfrPage* page : m_pages)
        for (TfrView* view : page->Objects())
            view->TemplateLoaded();
}

void TfrPages::AlignObjects()
{
    // Alignment is done by drawing the band-aligned objects on the scratch canvas; without that
    // canvas nothing is aligned. The page being handled is made the active one for its objects'
    // drawing.
    if (!frScratchBitmap || !frScratchBitmap->Canvas)
        return;
    TfrPage* const previous = frActivePage;
    for (TfrPage* page : m_pages) {
        frActivePage = page;
        for (TfrView* view : page->Objects())
            if (view->BandAlign != baNone)
                view->Draw(*frScratchBitmap->Canvas);
    }
    frActivePage = previous;
}

// ---- report ------------------------------------------------------------------------------------------------------

void TfrReport::WriteReportInfo(QIODevice& stream)
{
    // ReadReportInfo picks these texts by position, so their order must stay the same in both
    // methods.
    for (const QString* text : {&ReportComment, &ReportName, &ReportAutor, &ReportVersionMajor, &ReportVersionMinor,
                                &ReportVersionRelease, &ReportVersionBuild})
        WriteCounted(stream, Win1252::Encode(*text));
    WriteCounted(stream, frHexEncode(ReportPassword).toLatin1());
    // Saving also changes the report itself: this field and ReportLastChange are set in the object
    // before they are written.
    ReportGeneratorVersion = 88;
    frWriteStreamByte(stream, ReportGeneratorVersion);
    frWriteStreamBoolean(stream, ReportPasswordProtected);
    frWriteStreamDouble(stream, ReportCreateDate);
    ReportLastChange = Now();
    frWriteStreamDouble(stream, ReportLastChange);
}

void TfrReport::ReadReportInfo(QIODevice& stream)
{
    // Everything is read into locals and assigned at the end, so a block that breaks off leaves
    // the previous information whole.
    QString texts[7];
    for (QString& text : texts)
        text = Win1252::Decode(ReadCounted(stream));
    const QString password = frHexDecode(QString::fromLatin1(ReadCounted(stream)));
    const quint8 generator = frReadStreamByte(stream);
    const bool protectedFlag = frReadStreamBoolean(stream);
    const double created = frReadStreamDouble(stream);
    const double changed = frReadStreamDouble(stream);
    ReportComment = texts[0];
    ReportName = texts[1];
    ReportAutor = texts[2];
    ReportVersionMajor = texts[3];
    ReportVersionMinor = texts[4];
    ReportVersionRelease = texts[5];
    ReportVersionBuild = texts[6];
    ReportPassword = password;
    ReportGeneratorVersion = generator;
    ReportPasswordProtected = protectedFlag;
    ReportCreateDate = created;
    ReportLastChange = changed;
}

void TfrReport::SaveTemplateToStream(QIODevice& stream)
{
    frActiveReport = this;
    // Set by SaveTemplateAsXml around its call; the binary version byte and the information block
    // are then not written.
    if (m_xmlWriting) {
        frWriteXmlTemplate(*this, stream);
        return;
    }
    frStreamVersion = frCurrentStreamVersion;
    frWriteStreamByte(stream, static_cast<quint8>(frStreamVersion));
    Pages.SaveToStream(stream);
    frWriteStreamByte(stream, frtmInformation);
    WriteReportInfo(stream);
}

void TfrReport::LoadTemplateFromStream(QIODevice& stream, bool fromFile)
{
    frOutputMode = 0;
    frActiveReport = this;
    LastErrorText.clear();
    m_passwordRefused = false;
    // An empty stream is not an error: the report keeps its pages, and only the state reset above
    // has changed.
    if (BytesLeft(stream) <= 0)
        return;
    const qint64 start = stream.pos();
    int version = frReadStreamByte(stream);
    // A first byte of 20 or less is no version number but already belongs to the page part, so the
    // reader steps back and treats the stream as version 21.
    if (version <= 20) {
        stream.seek(start);
        version = 21;
    }
    frStreamVersion = version;
    // Must come before the pages are read: TfrPages::LoadFromStream tests frBuildFailed at its end
    // and would fail because of a class missed by an earlier load.
    frClearMissingClasses();
    // Refused before the pages are touched, so the template loaded until now stays.
    if (version > frCurrentStreamVersion) {
        frShowMessage(this, frLoadEngineString(55345), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        return;
    }
    LoadTemplate(stream, true, fromFile);
}

void TfrReport::LoadTemplate(QIODevice& stream, bool withInfo, bool fromFile)
{
    // Read failures end here in a message and are not passed on, so a caller gets no exception for
    // a damaged template.
    try {
        Pages.LoadFromStream(stream);
        if (withInfo) {
            // A stream that ends right after the page part has no information block; its fields
            // are reset rather than left from the previous template.
            if (stream.pos() < stream.size())
                ReadReportInfo(stream);
            else
                ResetReportInfo();
        }
    } catch (const EClassNotFound&) {
        if (frBuildFailed) {
            // What was read stays; no information block, no TemplateLoaded, no password.
            frShowMessage(this, frMissingClassesMessage(frBuildErrorText), frLoadEngineString(55206),
                          MessageBoxes::Icon::Error);
            return;
        }
        frShowMessage(this, frLoadEngineString(55345), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        EmptyTemplate(*this);
        return;
    } catch (const std::exception&) {
        frShowMessage(this, frLoadEngineString(55345), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        EmptyTemplate(*this);
        return;
    }
    // Asked for only when fromFile is true, and only after the load, because the password lies in
    // the information block at the end of the stream.
    if (fromFile && ReportPasswordProtected) {
        QString entered;
        if (!frAskPassword(entered) || entered != ReportPassword) {
            // Nothing of the protected template stays behind.
            Clear();
            ResetReportInfo();
            FileName = frLoadEngineString(55209);
            Pages.Add();
            // Tells LoadTemplateFromFile to keep the file name set here instead of storing the
            // path.
            m_passwordRefused = true;
        }
    }
}

bool TfrReport::LoadTemplateFromFile(const QString& fileName)
{
    // Template names are matched without regard to case, as the files of the working folder are.
    const QFileInfo info(fileName);
    QString path = fileName;
    // The name is tried as given first; the search without regard to case runs only when that file
    // does not exist.
    if (!info.isFile())
        path = Files::FindNoCase(info.absolutePath(), info.fileName());
    // False means that no such file was found. Once it is found the result is true, even if
    // reading it fails, the template is damaged or the password is refused.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const Exception& e) {
        frShowMessage(this, e.Message(), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        return true;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadTemplateFromStream(buffer, true);
    if (!m_passwordRefused)
        FileName = path;
    return true;
}

void TfrReport::SaveTemplateToFile(const QString& fileName)
{
    // The template is complete in memory before the file is touched, so a failure while building
    // it leaves an existing file as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveTemplateToStream(buffer);
    buffer.close();
    WriteWholeFile(fileName, bytes);
}

void TfrReport::SaveTemplateAsXml(const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_xmlWriting = true;
    // The flag has to be cleared on both ways out; if it stayed set, the next SaveTemplateToFile
    // would write XML into a binary template file.
    try {
        SaveTemplateToStream(buffer);
    } catch (...) {
        m_xmlWriting = false;
        throw;
    }
    m_xmlWriting = false;
    buffer.close();
    WriteWholeFile(frChangeFileExt(fileName, QStringLiteral(".fr3")), bytes);
}

void TfrReport::LoadTemplateFromBlobField(TField& field)
{
    auto* blob = dynamic_cast<TBlobField*>(&field);
    // A field that is not a blob gives its text, encoded back to Windows-1252 bytes to form the
    // stream.
    QByteArray bytes = blob ? blob->AsBytes() : Win1252::Encode(field.AsString());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadTemplateFromStream(buffer, false);
}

void TfrReport::SaveTemplateWithDescription(const QString& fileName, const QStringList& description,
                                            const TfrPicture& picture)
{
    // Set here because the page part is written directly, without SaveTemplateToStream; the file
    // therefore has neither a version byte nor an information block.
    frStreamVersion = frCurrentStreamVersion;
    frActiveReport = this;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    frWriteStreamLines(buffer, description);
    const qint64 offsetAt = buffer.pos();
    // Placeholder for the start of the template. With a description of 30 bytes and an image of
    // 100, the offset lies at 30, the picture flag at 34, the image from 35 to 134, and the value
    // written back is 135.
    frWriteStreamInteger(buffer, 0);
    const QByteArray image = BitmapFileImage(picture);
    frWriteStreamBoolean(buffer, !image.isEmpty());
    frWriteStreamBytes(buffer, image);
    const qint64 templateAt = buffer.pos();
    buffer.seek(offsetAt);
    frWriteStreamInteger(buffer, static_cast<qint32>(templateAt));
    buffer.seek(templateAt);
    Pages.SaveToStream(buffer);
    buffer.close();
    WriteWholeFile(fileName, bytes);
}

void TfrReport::LoadTemplateWithDescription(const QString& fileName, QStringList& description, bool load,
                                            TfrPicture& picture)
{
    QByteArray bytes = ReadWholeFile(fileName);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The file carries no version of its own, so it is read as the current one.
    frStreamVersion = frCurrentStreamVersion;

    QStringList lines;
    qint64 templateAt = 0;
    QByteArray image;
    // Fills only the locals, so the caller's description and picture stay unchanged until the
    // whole head has been accepted.
    auto readHead = [&] {
        frReadStreamLines(buffer, lines);
        templateAt = frReadStreamInteger(buffer);
        const bool hasPicture = frReadStreamByte(buffer) != 0;
        const qint64 headEnd = buffer.pos();
        // The offset comes from the file: it must lie after the head and within the file; the picture lies
        // between them.
        if (templateAt < headEnd || templateAt > buffer.size())
            Damaged(buffer, QStringLiteral("inizio del modello fuori posto (%1)").arg(templateAt));
        if (hasPicture)
            image = bytes.mid(headEnd, templateAt - headEnd);
    };

    if (!load) {
        // When only the head is wanted, a failure goes to the caller as an exception; the loading
        // path below shows a message instead.
        readHead();
        description = lines;
        picture.Clear();
        if (!image.isEmpty())
            picture.SetData(frikBitmap, image);
        return;
    }

    // From here on the template is loaded; the caller's description and picture are not filled in
    // this mode.
    frOutputMode = 0;
    frActiveReport = this;
    LastErrorText.clear();
    m_passwordRefused = false;
    try {
        readHead();
    } catch (const std::exception&) {
        frShowMessage(this, frLoadEngineString(55345), frLoadEngineString(55206), MessageBoxes::Icon::Error);
        EmptyTemplate(*this);
        return;
    }
    buffer.seek(templateAt);
    frStreamVersion = frCurrentStreamVersion;
    frClearMissingClasses();
    LoadTemplate(buffer, false, true);
}

void TfrReport::WriteReportForm(QIODevice& stream)
{
    frWriteStreamInteger(stream, frCurrentStreamVersion);
    if (!StoreInDFM)
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SaveTemplateToStream(buffer);
    buffer.close();
    // The length goes in front so that ReadReportForm can take exactly these bytes out of the
    // surrounding form data.
    frWriteStreamInteger(stream, static_cast<qint32>(bytes.size()));
    frWriteStreamBytes(stream, bytes);
}

void TfrReport::ReadReportForm(QIODevice& stream)
{
    // This version is read only to step over it; the stored template starts with its own version
    // byte.
    frReadStreamInteger(stream);
    // StoreInDFM must have the value it had at writing; otherwise the length and the template
    // bytes would be left unread, or other data would be taken for them.
    if (!StoreInDFM)
        return;
    const qint32 length = frReadStreamInteger(stream);
    if (length < 0 || length > BytesLeft(stream))
        throw EReadError(QStringLiteral("Dati del report danneggiati: %1 byte dichiarati, %2 presenti.")
                             .arg(length)
                             .arg(BytesLeft(stream)));
    m_storedTemplate = frReadStreamBytes(stream, length);
    m_hasStoredTemplate = true;
    // The data may come before or after Loaded. If the form is loaded already, the template is
    // read now; if not, it waits in m_storedTemplate for that call.
    if (m_formLoaded)
        Loaded();
}

void TfrReport::Loaded()
{
    m_formLoaded = true;
    if (!StoreInDFM || !m_hasStoredTemplate)
        return;
    // Taken out of the member before loading, so the stored bytes are used once and a further call
    // to Loaded does not reload them.
    QByteArray bytes = std::exchange(m_storedTemplate, {});
    m_hasStoredTemplate = false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadTemplateFromStream(buffer, false);
}
