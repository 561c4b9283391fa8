// The PDF export's options dialog through the export library's hook, headless with simulated keys and clicks: no
// GIF among the formats, the compression group following its check box, the compression level stored on OK and
// nothing stored on Cancel or with a bad number; a report exports only after OK.
#include "tests/report/export/ui/DialogFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_PDF.h"
#include "report/export/ui/FR_E_UiStart.h"
#include "report/export/ui/ZeZA_E_PDFDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Each test hands Options a filter and a lambda that plays the user on the open dialog. The lambda
// checks what the widgets show, enters values and ends on a click on OK or Cancel; Options then
// returns the modal result and the test compares the filter's fields with what was entered. The
// last test goes through the report's own ExportTo instead, where ModalRuns responders answer the
// dialog and the files on disk tell whether the export ran.
class PdfDialogTest : public ExportDialogFixture {};

TEST_F(PdfDialogTest, CaptionsFormatsAndTheCompressionGroupFollowingItsBox)
{
    TZezaPDFExport filter;
    // A fresh filter holds cmMaxCompress, as the cancel test below shows, so "Normal" in the combo
    // can only come from this assignment.
    filter.CompressionMethod = cmNormal;
    Options(filter, [&](TZezaPDFExportDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("PDF Export Opzioni"));
        EXPECT_EQ(d.chkCompressDocument->text(), QStringLiteral("Comprime Documento"));
        EXPECT_EQ(d.lblCompressionLevel->text(), QStringLiteral("Livello Compressione"));
        // The 20 pixels beyond the text width leave room for the check mark and its gap; a
        // narrower box would cut the caption.
        EXPECT_GE(d.chkCompressDocument->minimumWidth(),
                  d.chkCompressDocument->fontMetrics().horizontalAdvance(QStringLiteral("Comprime Documento")) + 20);
        EXPECT_EQ(Items(d.cbImageFormat), QStringList({QStringLiteral("JPG"), QStringLiteral("BMP")}));
        EXPECT_EQ(d.cbImageFormat->currentText(), QStringLiteral("BMP"));
        EXPECT_EQ(Items(d.cbCompressionLevel),
                  QStringList({QStringLiteral("Fastest"), QStringLiteral("Normal"), QStringLiteral("Maximum")}));
        EXPECT_EQ(d.cbCompressionLevel->currentText(), QStringLiteral("Normal"));
        EXPECT_FALSE(d.cbRichTextEncodingType->isHidden());
        EXPECT_TRUE(d.cbCompressionLevel->isEnabled());
        // The level starts enabled, so the first Tick switches it and its label off and the second
        // one brings it back.
        Tick(d.chkCompressDocument);
        EXPECT_FALSE(d.cbCompressionLevel->isEnabled());
        EXPECT_FALSE(d.lblCompressionLevel->isEnabled());
        Tick(d.chkCompressDocument);
        EXPECT_TRUE(d.cbCompressionLevel->isEnabled());
        Shot(d, QStringLiteral("pdf-export-dialog"));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    // The box is not the filter's UseCompression.
    EXPECT_TRUE(filter.UseCompression);
}

TEST_F(PdfDialogTest, OkStoresTheLevelAndTheCommonOptions)
{
    TZezaPDFExport filter;
    const int result = Options(filter, [&](TZezaPDFExportDialog& d) {
        Choose(d.cbCompressionLevel, QStringLiteral("Fastest"));
        Choose(d.cbImageFormat, QStringLiteral("JPG"));
        Choose(d.cbRichTextEncodingType, QStringLiteral("Plain Text"));
        QTest::keyClicks(d.edTitle, QStringLiteral("Voti (3\u00aa A)"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_EQ(filter.CompressionMethod, cmFastest);
    EXPECT_EQ(filter.ExportImageFormat, ifJPG);
    EXPECT_EQ(filter.RichTextEncodingType, rtPlainText);
    EXPECT_EQ(filter.Title, QStringLiteral("Voti (3\u00aa A)"));
}

TEST_F(PdfDialogTest, CancelAndABadNumberStoreNothing)
{
    TZezaPDFExport filter;
    QList<MessageBoxes::Request> boxes;
    // Answers the message box raised by the bad number, so the headless run does not wait for a
    // user, and keeps the request for counting.
    MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request& r) {
        boxes.append(r);
        return int(MessageBoxes::mrOk);
    });
    bool stayedOpen = false;
    const int result = Options(filter, [&](TZezaPDFExportDialog& d) {
        Choose(d.cbCompressionLevel, QStringLiteral("Fastest"));
        // Emptying the edit first leaves no digits of the old value beside the "x".
        d.edImageDPI->selectAll();
        QTest::keyClick(d.edImageDPI, Qt::Key_Backspace);
        QTest::keyClicks(d.edImageDPI, QStringLiteral("x"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // Read while the dialog is still open: a result of 0 means that the click on OK did not
        // end the modal run.
        stayedOpen = d.isVisible() && d.result() == 0;
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    EXPECT_EQ(boxes.size(), 1);
    // Storing the level before checking the number would leave cmFastest here.
    EXPECT_EQ(filter.CompressionMethod, cmMaxCompress);
    EXPECT_EQ(filter.ImageDPI, -1);
}

TEST_F(PdfDialogTest, AReportExportsOnlyAfterOk)
{
    AddPage({Memo(QStringLiteral("M"), {QStringLiteral("Ciao")}, QRect(92, 92, 100, 18))});
    TZezaPDFExport filter;
    // The dialog is not touched; mrCancel alone has to stop ExportTo before it creates the file.
    ModalRuns::ScopedResponder cancel([](QObject*) { return int(MessageBoxes::mrCancel); });
    report->ExportTo(&filter, Path(QStringLiteral("no.pdf")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.pdf"))));
    // The cancel responder is still in scope, so the second export relies on this newer one
    // answering. The cast is unchecked and holds only while the window passed in is the PDF
    // dialog.
    ModalRuns::ScopedResponder ok([](QObject* window) {
        QTest::mouseClick(static_cast<TZezaPDFExportDialog*>(window)->btnOK, Qt::LeftButton);
        return int(MessageBoxes::mrOk);
    });
    report->ExportTo(&filter, Path(QStringLiteral("yes.pdf")));
    EXPECT_TRUE(Read(Path(QStringLiteral("yes.pdf"))).startsWith("%PDF-1.3\r\n"));
}

}  // namespace
