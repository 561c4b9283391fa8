// The HTML export's options dialog through the export library's hook, headless with simulated keys and clicks: its
// two pages, the navigator's enabling rules, the link pages following the radio buttons, the colour and font
// pickers, and every option stored on OK only (nothing on Cancel or with a bad number).
#include "tests/report/export/ui/DialogFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_HTML.h"
#include "report/export/ui/FR_E_UiStart.h"
#include "report/export/ui/ZeZA_E_HTMLDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

// Works the HTML options dialog by its controls and compares the filter before and after. Options
// takes the dialog class from the parameter of the drive lambda, so that parameter must name the
// concrete dialog and cannot be auto. Inside the lambda the controls depend on each other, which
// makes the order of steps matter: a field has to be filled before a later choice disables it.
// Colour and font pickers open as further windows while the lambda is still running and go to a
// second callback. The last test skips Options and answers the dialog raised by a report's
// ExportTo.
class HtmlDialogTest : public ExportDialogFixture {};

TEST_F(HtmlDialogTest, TwoPagesAndTheNavigatorsEnablingRules)
{
    TZezaHTMLExport filter;
    Options(filter, [&](TZezaHTMLExportDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("HTML Export Opzioni"));
        // The steps below switch to page 1, so a wrong count ends the lambda here.
        ASSERT_EQ(d.pcPages->count(), 2);
        EXPECT_EQ(d.lblImages->text(), QStringLiteral("Cartella Immagini"));
        EXPECT_EQ(d.cbNavigatorType->itemText(1), QStringLiteral("Fixed To Page"));
        EXPECT_EQ(d.cbImageFormat->count(), 3);
        EXPECT_TRUE(d.lblVuduzera->isHidden());
        // Checks the minimum width, not the current one: the layout then cannot squeeze the box
        // below what its caption needs.
        EXPECT_GE(d.chkSepFilePerPage->minimumWidth(),
                  d.chkSepFilePerPage->fontMetrics().horizontalAdvance(d.chkSepFilePerPage->text()) + 20);
        Shot(d, QStringLiteral("html-export-dialog-content"));
        d.pcPages->setCurrentIndex(1);
        Shot(d, QStringLiteral("html-export-dialog-navigator"));

        // One file per page and the navigator ticked: all on.
        EXPECT_TRUE(d.chkShowNavigator->isEnabled());
        EXPECT_TRUE(d.cbNavigatorType->isEnabled());
        EXPECT_EQ(d.pcLinks->currentIndex(), 0);
        // Two conditions stack here. Without one file per page the navigator box itself is
        // disabled along with everything under it, but it keeps its tick, so ticking this box
        // again revives the whole group.
        Tick(d.chkSepFilePerPage);
        EXPECT_FALSE(d.chkShowNavigator->isEnabled());
        EXPECT_FALSE(d.cbNavigatorType->isEnabled());
        EXPECT_FALSE(d.edLinkTextFirst->isEnabled());
        Tick(d.chkSepFilePerPage);
        EXPECT_TRUE(d.chkShowNavigator->isEnabled());
        EXPECT_TRUE(d.cbNavigatorType->isEnabled());
        // Now the other condition alone: the navigator box stays enabled and only the controls
        // that depend on it go off.
        Tick(d.chkShowNavigator);
        EXPECT_FALSE(d.cbNavigatorType->isEnabled());
        EXPECT_FALSE(d.rbtnUseGraphicLinks->isEnabled());
        Tick(d.chkShowNavigator);
        EXPECT_TRUE(d.rbtnUseGraphicLinks->isEnabled());

        // The radio buttons show the link page of their tag.
        QTest::mouseClick(d.rbtnUseGraphicLinks, Qt::LeftButton, {}, QPoint(6, d.rbtnUseGraphicLinks->height() / 2));
        EXPECT_EQ(d.pcLinks->currentIndex(), 1);
        QTest::mouseClick(d.rbtnUseTextLinks, Qt::LeftButton, {}, QPoint(6, d.rbtnUseTextLinks->height() / 2));
        EXPECT_EQ(d.pcLinks->currentIndex(), 0);

        // The JPEG quality only for JPG pictures, and only while pictures are exported.
        d.pcPages->setCurrentIndex(0);
        Choose(d.cbImageFormat, QStringLiteral("BMP"));
        EXPECT_FALSE(d.edJPEGQuality->isEnabled());
        Choose(d.cbImageFormat, QStringLiteral("JPG"));
        EXPECT_TRUE(d.edJPEGQuality->isEnabled());
        // The format is JPG again, so the quality field is disabled by this box and not by the
        // format.
        Tick(d.chkExportImages);
        EXPECT_FALSE(d.edJPEGQuality->isEnabled());
        EXPECT_FALSE(d.cbImagePixelFormat->isEnabled());
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    // The box was unticked when Cancel was clicked, so a true value shows that the control was not
    // written back.
    EXPECT_TRUE(filter.ExportImages);
    EXPECT_TRUE(filter.SeparateFilePerPage);
}

TEST_F(HtmlDialogTest, OkStoresEveryOptionWithTheChosenColourAndFont)
{
    TZezaHTMLExport filter;
    // Counts each window the dialog opens besides itself. The exact total of two also proves that
    // the drag on the swatch opened nothing.
    int pickers = 0;
    const int result = Options(
        filter,
        [&](TZezaHTMLExportDialog& d) {
            Type(d.edTitle, QStringLiteral("Voti <3A>"));
            Type(d.edSubject, QStringLiteral("Scrutinio"));
            Type(d.edAuthor, QStringLiteral("Rossi"));
            Type(d.edKeyWord, QStringLiteral("voti"));
            Type(d.edImages, QStringLiteral("img"));
            Type(d.edJPEGQuality, QStringLiteral("7x5"));  // the letter is refused
            // Follows the quality on purpose: with BMP chosen the quality field would be disabled
            // and take no keys. The 75 is stored even so.
            Choose(d.cbImageFormat, QStringLiteral("BMP"));
            Choose(d.cbRichTextEncodingType, QStringLiteral("Plain Text"));
            Tick(d.chkExportFrames);
            d.pcPages->setCurrentIndex(1);
            Choose(d.cbNavigatorType, QStringLiteral("Fixed To Page"));
            Type(d.edLinkTextFirst, QStringLiteral("<<"));
            QTest::mouseClick(d.rbtnUseGraphicLinks, Qt::LeftButton, {}, QPoint(6, d.rbtnUseGraphicLinks->height() / 2));
            Type(d.edImgSRCLast, QStringLiteral("last.bmp"));
            // A press and a release at one point on the swatch open the colour dialog; a drag away does not.
            QTest::mousePress(d.shpBackColor, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(d.shpBackColor, Qt::LeftButton, {}, QPoint(30, 15));
            EXPECT_EQ(pickers, 0);
            QTest::mouseClick(d.shpBackColor, Qt::LeftButton, {}, QPoint(5, 5));
            // The picked colour shows in the swatch at once, while the filter still holds the old
            // one until OK.
            EXPECT_EQ(d.SwatchColor(1), RGBColor(0, 128, 0));
            // Text links are selected for the font button and graphic links again afterwards. The
            // last choice is the one stored, hence UseTextLinks is false at the end.
            d.rbtnUseTextLinks->setChecked(true);
            QTest::mouseClick(d.btnSetFont, Qt::LeftButton);
            EXPECT_EQ(d.ChosenLinkFont().Name, QStringLiteral("DejaVu Serif"));
            d.rbtnUseGraphicLinks->setChecked(true);
            // Nothing reaches the filter before OK.
            EXPECT_EQ(filter.LinkBackColor, TColor(0xFFFFFF));
            EXPECT_TRUE(filter.Title.isEmpty());
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        },
        [&](QObject* window) {
            ++pickers;
            if (auto* colors = qobject_cast<QColorDialog*>(window)) {
                // The responder stands in for the user: it sets the picker's current colour and
                // then reports OK, and the options dialog takes over that colour.
                colors->setCurrentColor(QColor(0, 128, 0));
                return int(MessageBoxes::mrOk);
            }
            if (auto* fonts = qobject_cast<QFontDialog*>(window)) {
                QFont font(QStringLiteral("DejaVu Serif"));
                font.setPointSize(12);
                font.setBold(true);
                fonts->setCurrentFont(font);
                return int(MessageBoxes::mrOk);
            }
            // An unexpected window is cancelled but has already been counted, so the check on the
            // total would fail.
            return int(MessageBoxes::mrCancel);
        });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_EQ(pickers, 2);
    EXPECT_EQ(filter.Title, QStringLiteral("Voti <3A>"));
    EXPECT_EQ(filter.Subject, QStringLiteral("Scrutinio"));
    EXPECT_EQ(filter.Author, QStringLiteral("Rossi"));
    EXPECT_EQ(filter.Keywords, QStringLiteral("voti"));
    EXPECT_EQ(filter.ImageDir, QStringLiteral("img"));
    EXPECT_EQ(filter.JPEGQuality, 75);
    EXPECT_EQ(filter.ExportImageFormat, ifBMP);
    EXPECT_EQ(filter.RichTextEncodingType, rtPlainText);
    EXPECT_FALSE(filter.ExportFrames);
    EXPECT_EQ(filter.NavigatorType, ntFixedToPage);
    EXPECT_EQ(filter.LinkTextFirst, QStringLiteral("<<"));
    EXPECT_FALSE(filter.UseTextLinks);
    EXPECT_EQ(filter.LinkImgSRCLast, QStringLiteral("last.bmp"));
    EXPECT_EQ(filter.LinkBackColor, RGBColor(0, 128, 0));
    // No step touches the hover colour, so it must come through loading and storing unchanged.
    EXPECT_EQ(filter.LinkHoverBackColor, TColor(0xFF0000));
    // The font is stored although graphic links are the ones in use.
    EXPECT_EQ(filter.LinkFont.Name, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(filter.LinkFont.Size(), 12);
    EXPECT_EQ(filter.LinkFont.Style, fsBold);
    // A QFont carries no colour, so taking over the picked font must leave the link font's own
    // colour alone.
    EXPECT_EQ(filter.LinkFont.Color, TColor(0xFF0000));
}

TEST_F(HtmlDialogTest, CancelAndABadNumberStoreNothing)
{
    TZezaHTMLExport filter;
    QList<MessageBoxes::Request> boxes;
    MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request& r) {
        boxes.append(r);
        return int(MessageBoxes::mrOk);
    });
    bool stayedOpen = false;
    int result = Options(filter, [&](TZezaHTMLExportDialog& d) {
        Type(d.edTitle, QStringLiteral("nuovo"));
        d.pcPages->setCurrentIndex(1);
        Tick(d.chkSepFilePerPage);
        // The keys go straight to the field, although the second page was brought to the front two
        // steps earlier.
        Type(d.edImageDPI, QStringLiteral("x"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        stayedOpen = d.isVisible() && d.result() == 0;
        // The failed OK has to turn back to the first page, so that the user sees the field the
        // message is about.
        EXPECT_EQ(d.pcPages->currentIndex(), 0);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("'x' is not a valid integer value"));
    EXPECT_TRUE(filter.Title.isEmpty());
    // The box was unticked before the bad number was met, so a true value means that nothing was
    // stored ahead of the conversion.
    EXPECT_TRUE(filter.SeparateFilePerPage);
    EXPECT_EQ(filter.ImageDPI, -1);

    // A second run on the same filter, this time with valid input, separates a plain Cancel from a
    // refused OK.
    result = Options(filter, [&](TZezaHTMLExportDialog& d) {
        Type(d.edTitle, QStringLiteral("nuovo"));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    EXPECT_TRUE(filter.Title.isEmpty());
}

TEST_F(HtmlDialogTest, AReportExportsOnlyAfterOk)
{
    AddPage({Memo(QStringLiteral("M"), {QStringLiteral("Ciao")}, QRect(92, 92, 100, 18))});
    TZezaHTMLExport filter;
    // Stays installed until the test ends, since no block limits it.
    ModalRuns::ScopedResponder cancel([](QObject*) { return int(MessageBoxes::mrCancel); });
    report->ExportTo(&filter, Path(QStringLiteral("no.htm")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.htm"))));
    // Installed while the cancelling responder is still alive, so the newest one has to win;
    // otherwise yes.htm would not be written.
    ModalRuns::ScopedResponder ok([](QObject* window) {
        // Clicks the real button instead of only returning OK, so the dialog's own handling of OK
        // runs before the export. The cast relies on this dialog being the only window raised.
        QTest::mouseClick(static_cast<TZezaHTMLExportDialog*>(window)->btnOK, Qt::LeftButton);
        return int(MessageBoxes::mrOk);
    });
    report->ExportTo(&filter, Path(QStringLiteral("yes.htm")));
    EXPECT_TRUE(Read(Path(QStringLiteral("yes.htm"))).startsWith("<!DOCTYPE HTML PUBLIC"));
}

}  // namespace
