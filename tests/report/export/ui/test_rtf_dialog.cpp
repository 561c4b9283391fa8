// The RTF export's options dialog through the export library's hook, headless with simulated keys and clicks: no
// encoding choice and no GIF, the binary box stored with the common options on OK only, nothing on Cancel or with a
// bad number.
#include "tests/report/export/ui/DialogFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/ZeZA_E_RTF.h"
#include "report/export/ui/FR_E_UiStart.h"
#include "report/export/ui/ZeZA_E_RTFDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Runs the RTF options dialog on a filter through Options, with a lambda acting as the user, and
// compares the filter before and after the closing click. The first test accepts the dialog and
// checks both what is stored and what must stay untouched. The second reuses one filter for a
// refused OK and for a plain Cancel, neither of which may change it.
class RtfDialogTest : public ExportDialogFixture {};

TEST_F(RtfDialogTest, CaptionsFormatsAndTheBinaryBoxStoredOnOk)
{
    TZezaRTFExport filter;
    // Set to a known value so that the last check can tell whether the hidden combo was written
    // back.
    filter.RichTextEncodingType = rtPlainText;
    const int result = Options(filter, [&](TZezaRTFExportDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("RTF Export Opzioni"));
        EXPECT_EQ(d.chkGraphicDataInBinary->text(), QStringLiteral("Dati Grafici In Binario"));
        EXPECT_GE(d.chkGraphicDataInBinary->minimumWidth(),
                  d.chkGraphicDataInBinary->fontMetrics().horizontalAdvance(QStringLiteral("Dati Grafici In Binario")) + 20);
        // isHidden is true only for a widget hidden explicitly, whereas a false isVisible could
        // also mean that the window is not shown.
        EXPECT_TRUE(d.cbRichTextEncodingType->isHidden());
        EXPECT_TRUE(d.lblRichTextEncodingType->isHidden());
        EXPECT_EQ(Items(d.cbImageFormat), QStringList({QStringLiteral("JPG"), QStringLiteral("BMP")}));
        EXPECT_EQ(d.cbImageFormat->currentText(), QStringLiteral("JPG"));
        EXPECT_FALSE(d.chkGraphicDataInBinary->isChecked());
        Shot(d, QStringLiteral("rtf-export-dialog"));
        Tick(d.chkGraphicDataInBinary);
        Choose(d.cbImageFormat, QStringLiteral("BMP"));
        // Braces delimit groups in RTF, but the filter's Title has to keep them as typed.
        QTest::keyClicks(d.edTitle, QStringLiteral("Voti {3A}"));
        // Nothing reaches the filter before OK.
        EXPECT_FALSE(filter.GraphicDataInBinary);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_TRUE(filter.GraphicDataInBinary);
    EXPECT_EQ(filter.ExportImageFormat, ifBMP);
    EXPECT_EQ(filter.Title, QStringLiteral("Voti {3A}"));
    // The hidden encoding is not the dialog's to store.
    EXPECT_EQ(filter.RichTextEncodingType, rtPlainText);
}

TEST_F(RtfDialogTest, CancelAndABadNumberStoreNothing)
{
    TZezaRTFExport filter;
    QList<MessageBoxes::Request> boxes;
    // Takes the place of the user at the message box for the bad number; without an answer the run
    // would have no one to close it.
    MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request& r) {
        boxes.append(r);
        return int(MessageBoxes::mrOk);
    });
    bool stayedOpen = false;
    int result = Options(filter, [&](TZezaRTFExportDialog& d) {
        Tick(d.chkGraphicDataInBinary);
        d.edImageDPI->selectAll();
        QTest::keyClick(d.edImageDPI, Qt::Key_Backspace);
        QTest::keyClicks(d.edImageDPI, QStringLiteral("x"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // Captured before Cancel is clicked, since afterwards the dialog is closed in any case.
        stayedOpen = d.isVisible() && d.result() == 0;
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    EXPECT_EQ(boxes.size(), 1);
    // The box was ticked before the number was refused, so storing field by field would have left
    // true here.
    EXPECT_FALSE(filter.GraphicDataInBinary);
    EXPECT_EQ(filter.ImageDPI, -1);

    // Second run on the same filter, now with valid entries, so Cancel alone has to keep the box
    // from being stored. The filter still holds false, so the dialog opens unticked and one Tick
    // sets it.
    result = Options(filter, [&](TZezaRTFExportDialog& d) {
        Tick(d.chkGraphicDataInBinary);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    EXPECT_FALSE(filter.GraphicDataInBinary);
}

}  // namespace
