// The picture exports' options dialogs through the export library's hook, headless with simulated keys and clicks:
// captions, the settings shown and stored on OK only, nothing stored on Annulla or with a bad number.
#include "tests/report/export/ui/DialogFixture.h"

#include "platform/FormatSettings.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_BMP.h"
#include "report/export/core/ZeZA_E_EMF.h"
#include "report/export/core/ZeZA_E_GIF.h"
#include "report/export/core/ZeZA_E_JPEG.h"
#include "report/export/core/ZeZA_E_WMF.h"
#include "report/export/ui/FR_E_UiStart.h"
#include "report/export/ui/ZeZA_E_BMPDialog.h"
#include "report/export/ui/ZeZA_E_GIFDialog.h"
#include "report/export/ui/ZeZA_E_JPEGDialog.h"
#include "report/export/ui/ZeZA_E_MetafileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Checks the metafile, JPEG, BMP and GIF dialogs against the filters they edit. Options opens the
// dialog class named as its template argument on a filter, and the lambda reads the widgets,
// changes them and clicks a button. The filter is compared afterwards, so a value found there has
// gone from the widget through OK into the filter. One test walks through refused and cancelled
// entries, and the last one exports a real report with responders in place of the user.
class PictureDialogTest : public ExportDialogFixture {};

// Shared by the JPEG and BMP tests. List equality covers order and count as well as texts, so an
// entry added, dropped or moved in the combo fails both.
const QStringList kPixelFormats = {QStringLiteral("Device"), QStringLiteral("1 bit"),  QStringLiteral("4 bit"),
                                   QStringLiteral("8 bit"),  QStringLiteral("15 bit"), QStringLiteral("16 bit"),
                                   QStringLiteral("24 bit"), QStringLiteral("32 bit"), QStringLiteral("Custom")};

TEST_F(PictureDialogTest, MetafileDialogForEmfAndWmfStoresTheScalesOnOk)
{
    TZezaEMFExport emf;
    TZezaWMFExport wmf;
    // Both filters use the same dialog class, so one loop drives them through their common base.
    // The casts give the braced list a single element type, without which the range could not be
    // deduced.
    for (TZezaGraphicExport* filter : {static_cast<TZezaGraphicExport*>(&emf), static_cast<TZezaGraphicExport*>(&wmf)}) {
        // Only Scale X is changed, so a dialog that mixed up its two scale edits would show 1.5 in
        // the wrong one.
        filter->ScaleX = 1.5;
        const int result = Options<TZezaMetafileExportDialog>(*filter, [&](TZezaMetafileExportDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Metafile Export Options"));
            EXPECT_EQ(d.lblScaleX->text(), QStringLiteral("Scale X"));
            EXPECT_EQ(d.lblScaleY->text(), QStringLiteral("Scale Y"));
            EXPECT_EQ(d.btnCancel->text(), QStringLiteral("Annulla"));
            // Formatted with FloatToStr because the decimal separator depends on the format
            // settings; the plain "1" of Scale Y has none.
            EXPECT_EQ(d.edScaleX->text(), FloatToStr(1.5));
            EXPECT_EQ(d.edScaleY->text(), QStringLiteral("1"));
            // Taken in the EMF round only, as the WMF round would produce the same picture under
            // the same name.
            if (filter == &emf)
                Shot(d, QStringLiteral("metafile-export-dialog"));
            // Two different numbers, so that swapped fields cannot pass: 2 has to end in ScaleX
            // and 3 in ScaleY.
            Type(d.edScaleX, QStringLiteral("2"));
            Type(d.edScaleY, QStringLiteral("3"));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        });
        EXPECT_EQ(result, MessageBoxes::mrOk);
        EXPECT_EQ(filter->ScaleX, 2.0);
        EXPECT_EQ(filter->ScaleY, 3.0);
    }
}

TEST_F(PictureDialogTest, JpegDialogShowsAndStoresAllSixSettings)
{
    TZezaJPEGExport filter;
    // Differs from the 100 of a fresh filter, so the "80" read below must come from this filter
    // and not from a preset of the dialog.
    filter.Quality = 80;
    const int result = Options<TZezaJPEGExportDialog>(filter, [&](TZezaJPEGExportDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("JPEG Export Options"));
        EXPECT_EQ(d.chkGrayscale->text(), QStringLiteral("GrayScale"));
        EXPECT_EQ(d.chkProgressiveEncoding->text(), QStringLiteral("Progressive Encoding"));
        EXPECT_EQ(d.lblQuality->text(), QStringLiteral("Quality"));
        EXPECT_EQ(d.lblRange->text(), QStringLiteral("(1 = Max.Compression, 100 = Best Quality)"));
        EXPECT_EQ(d.lblPixelFormat->text(), QStringLiteral("PixelFormat"));
        EXPECT_GE(d.chkProgressiveEncoding->minimumWidth(),
                  d.chkProgressiveEncoding->fontMetrics().horizontalAdvance(QStringLiteral("Progressive Encoding")) + 20);
        EXPECT_EQ(Items(d.cbPixelFormat), kPixelFormats);
        // The test has not set the pixel format or the two boxes, so these lines pin down the
        // starting values: 24 bit, in colour, progressive.
        EXPECT_EQ(d.cbPixelFormat->currentText(), QStringLiteral("24 bit"));
        EXPECT_FALSE(d.chkGrayscale->isChecked());
        EXPECT_TRUE(d.chkProgressiveEncoding->isChecked());
        EXPECT_EQ(d.edQuality->text(), QStringLiteral("80"));
        Shot(d, QStringLiteral("jpeg-export-dialog"));
        // Letters never reach the quality.
        Type(d.edQuality, QStringLiteral("6a0"));
        // Of the keys 6, a and 0 only the digits are taken, which gives 60, the value expected in
        // the filter after OK.
        EXPECT_EQ(d.edQuality->text(), QStringLiteral("60"));
        // The two boxes move in opposite directions, Grayscale from off to on and Progressive from
        // on to off, so exchanging them when storing would fail.
        Tick(d.chkGrayscale);
        Tick(d.chkProgressiveEncoding);
        Type(d.edScaleX, QStringLiteral("2"));
        Choose(d.cbPixelFormat, QStringLiteral("8 bit"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_TRUE(filter.Grayscale);
    EXPECT_FALSE(filter.ProgressiveEncoding);
    EXPECT_EQ(filter.Quality, 60);
    EXPECT_EQ(filter.ScaleX, 2.0);
    EXPECT_EQ(filter.PixelFormat, pf8bit);
}

TEST_F(PictureDialogTest, BmpAndGifDialogsShowAndStoreTheirFourSettings)
{
    TZezaBMPExport bmp;
    bmp.PixelFormat = pf4bit;
    // The whole modal run is the first argument of the macro: the checks in the lambda run while
    // the dialog is open, and its result is compared with mrOk afterwards. The lambda's commas do
    // not split the macro's arguments because they stand inside the parentheses of the call.
    EXPECT_EQ(Options<TZezaBMPExportDialog>(bmp, [&](TZezaBMPExportDialog& d) {
                  EXPECT_EQ(d.windowTitle(), QStringLiteral("BMP Export Options"));
                  EXPECT_EQ(d.objectName(), QStringLiteral("ZezaBMPExportDialog"));
                  EXPECT_EQ(d.chkMonochrome->text(), QStringLiteral("Monochrome"));
                  EXPECT_GE(d.chkMonochrome->minimumWidth(),
                            d.chkMonochrome->fontMetrics().horizontalAdvance(QStringLiteral("Monochrome")) + 20);
                  EXPECT_EQ(Items(d.cbPixelFormat), kPixelFormats);
                  EXPECT_EQ(d.cbPixelFormat->currentText(), QStringLiteral("4 bit"));
                  Shot(d, QStringLiteral("bmp-export-dialog"));
                  Tick(d.chkMonochrome);
                  Type(d.edScaleY, QStringLiteral("2"));
                  Choose(d.cbPixelFormat, QStringLiteral("32 bit"));
                  QTest::mouseClick(d.btnOK, Qt::LeftButton);
              }),
              MessageBoxes::mrOk);
    EXPECT_TRUE(bmp.Monochrome);
    EXPECT_EQ(bmp.ScaleY, 2.0);
    EXPECT_EQ(bmp.PixelFormat, pf32bit);

    TZezaGIFExport gif;
    // Starts ticked, the reverse of the BMP case, so that this test also covers a box being
    // cleared and stored as false.
    gif.Monochrome = true;
    EXPECT_EQ(Options<TZezaGIFExportDialog>(gif, [&](TZezaGIFExportDialog& d) {
                  EXPECT_EQ(d.windowTitle(), QStringLiteral("GIF Export Options"));
                  EXPECT_EQ(d.objectName(), QStringLiteral("ZezaGIFExportDialog"));
                  EXPECT_TRUE(d.chkMonochrome->isChecked());
                  EXPECT_EQ(d.cbPixelFormat->currentText(), QStringLiteral("24 bit"));
                  Shot(d, QStringLiteral("gif-export-dialog"));
                  Tick(d.chkMonochrome);
                  Choose(d.cbPixelFormat, QStringLiteral("4 bit"));
                  QTest::mouseClick(d.btnOK, Qt::LeftButton);
              }),
              MessageBoxes::mrOk);
    EXPECT_FALSE(gif.Monochrome);
    EXPECT_EQ(gif.PixelFormat, pf4bit);
}

TEST_F(PictureDialogTest, ABadNumberOrAnnullaStoresNothing)
{
    // One way to leave the dialog without storing. A null field means that no edit is spoiled and
    // the dialog is simply cancelled; text and message are then unused.
    struct Case {
        const char* field;  // the edit given a bad text
        const char* text;
        const char* message;
    };
    // The scale is read as a floating point number and the quality as an integer, hence the two
    // wordings. The quality is spoiled by leaving it empty, because letters do not get into that
    // edit.
    for (const Case c : {Case{"edScaleY", "due", "'due' is not a valid floating point value"},
                         Case{"edQuality", "", "'' is not a valid integer value"},
                         Case{nullptr, "", ""}}) {
        // A new filter for each case, so a value stored wrongly in one round cannot affect the
        // checks of the next.
        TZezaJPEGExport filter;
        QList<MessageBoxes::Request> boxes;
        MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request& r) {
            boxes.append(r);
            return int(MessageBoxes::mrOk);
        });
        bool stayedOpen = false;
        const int result = Options<TZezaJPEGExportDialog>(filter, [&](TZezaJPEGExportDialog& d) {
            // Good settings first, so that storing one by one would have changed them.
            Tick(d.chkGrayscale);
            Type(d.edScaleX, QStringLiteral("3"));
            Type(d.edQuality, QStringLiteral("50"));
            if (c.field) {
                // The edit is looked up by object name, so the field in Case must match it
                // exactly; findChild gives null for an unknown name. For edQuality the empty text
                // replaces the 50 typed just before.
                Type(d.findChild<QLineEdit*>(QString::fromLatin1(c.field)), QString::fromLatin1(c.text));
                QTest::mouseClick(d.btnOK, Qt::LeftButton);
                stayedOpen = d.isVisible() && d.result() == 0;
                // After the message the focus must be on the edit that was refused. This is
                // checked before the click on Cancel, which could move it.
                EXPECT_EQ(QApplication::focusWidget(), d.findChild<QLineEdit*>(QString::fromLatin1(c.field)));
            }
            // Needed in each case: a refused OK leaves the dialog open, and this click is what
            // ends the modal run.
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(result, MessageBoxes::mrCancel);
        if (c.field) {
            EXPECT_TRUE(stayedOpen) << c.field;
            // ASSERT and not EXPECT, because boxes[0] below would be out of range on an empty
            // list. A failure leaves the test function, so the remaining cases do not run.
            ASSERT_EQ(boxes.size(), 1) << c.field;
            EXPECT_EQ(boxes[0].text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
        // Grayscale on, 3 and 50 had all been entered, yet the starting values off, 1 and 100 must
        // still stand, whether OK was refused or never clicked.
        EXPECT_FALSE(filter.Grayscale);
        EXPECT_EQ(filter.ScaleX, 1.0);
        EXPECT_EQ(filter.Quality, 100);
    }
}

TEST_F(PictureDialogTest, AReportExportsOnlyAfterOk)
{
    AddPage({Memo(QStringLiteral("M"), {QStringLiteral("Ciao")}, QRect(92, 92, 100, 18))});
    TZezaGIFExport filter;
    // The modal run is answered with mrCancel and the dialog left alone, so the missing file
    // depends on ExportTo obeying that result.
    ModalRuns::ScopedResponder cancel([](QObject*) { return int(MessageBoxes::mrCancel); });
    report->ExportTo(&filter, Path(QStringLiteral("no.gif")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.gif"))));
    // Installed over the cancel responder, which is still in scope, so the second export relies on
    // the newer one answering. It shows the dialog, clicks the real OK button and returns the
    // result that lets the export go on; the cast is unchecked and needs the window to be the GIF
    // dialog.
    ModalRuns::ScopedResponder ok([](QObject* window) {
        auto* dialog = static_cast<TZezaGIFExportDialog*>(window);
        dialog->show();
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        return int(MessageBoxes::mrOk);
    });
    // The same filter object is used again, so a cancelled export must leave it fit for another
    // one.
    report->ExportTo(&filter, Path(QStringLiteral("yes.gif")));
    // Both GIF signatures, GIF87a and GIF89a, begin with these four characters, so the check does
    // not depend on the version written.
    EXPECT_TRUE(Read(Path(QStringLiteral("yes.gif"))).startsWith("GIF8"));
}

}  // namespace
