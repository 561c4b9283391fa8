// The export options dialogs through the export library's hook, headless with simulated keys and clicks: names
// and captions, the controls that enable others, digits only where a number goes, the author falling back to the
// login name, OK storing every option, Cancel and bad numbers storing nothing.
#include "tests/report/export/ui/DialogFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/core/FR_E_CSV.h"
#include "report/export/core/FR_E_TXT.h"
#include "report/export/core/ZeZA_E_Main.h"
#include "report/export/ui/FR_E_CSVForm.h"
#include "report/export/ui/FR_E_TXTForm.h"
#include "report/export/ui/FR_E_UiStart.h"
#include "report/export/ui/ZeZA_E_MainDialog.h"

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

// Builds a filter, lets its options dialog be driven by a lambda, and compares the filter once the
// dialog has closed. Control passes from Options through ShowOptionsDialog into the lambda, which
// reads the loaded controls, changes them and ends with a click on a button; checks after the call
// then see what the dialog wrote back. The filter is the state the two sides share, so it is
// declared before the call and can serve several runs, each starting from what the last one
// stored. Two tests leave this path: one lets a report's ExportTo raise the dialog, the other
// shows a derived dialog directly.
class DialogTest : public ExportDialogFixture {};

TEST_F(DialogTest, TextDialogNamesCaptionsAndFrameCharacters)
{
    TfrTextExport filter;
    // Off at the start, so the three ticks of CB3 below run on, off, on.
    filter.ExportFrames = false;
    const int result = Options<TfrTXTExportForm>(filter, [&](TfrTXTExportForm& form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("frTXTExportForm"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Opzioni esportazioni TXT"));
        const std::pair<const char*, const char*> captions[] = {
            {"CB1", "&Elimina linee vuote"}, {"CB2", "Converti in formato &DOS"}, {"CB3", "Espota &riquadri"},
            {"CB4", "Usa &pseudo-grafica DOS"}, {"CB5", "Inserisci &interruzioni pagine"}};
        for (const auto& [name, caption] : captions) {
            // Looked up by object name and not through the member, so the names given to the boxes
            // are checked as well as their captions.
            auto* box = form.findChild<QCheckBox*>(QString::fromLatin1(name));
            // A failed ASSERT returns from this lambda only. The dialog then gets no click,
            // Options reports Cancel, and the checks after the call still run.
            ASSERT_NE(box, nullptr) << name;
            EXPECT_EQ(box->text(), QString::fromUtf8(caption)) << name;
        }
        EXPECT_EQ(form.Label1->text(), QStringLiteral("Fattore di scala"));
        EXPECT_EQ(form.Button1->text(), QStringLiteral("OK"));
        EXPECT_EQ(form.Button2->text(), QStringLiteral("Annulla"));
        // A whole scale is shown without decimals.
        EXPECT_EQ(form.E1->text(), QStringLiteral("1"));
        EXPECT_TRUE(form.CB1->isChecked());
        EXPECT_TRUE(form.CB5->isChecked());
        // The box characters only while frames are exported.
        EXPECT_FALSE(form.CB4->isEnabled());
        Tick(form.CB3);
        EXPECT_TRUE(form.CB4->isEnabled());
        Tick(form.CB3);
        EXPECT_FALSE(form.CB4->isEnabled());
        // Leaves CB3 ticked while the filter still says false. Were both the same, the check after
        // Cancel could not tell a stored value from an untouched one.
        Tick(form.CB3);
        Shot(form, QStringLiteral("txt_export_dialog"));
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    EXPECT_FALSE(filter.ExportFrames) << "Cancel stores nothing";
}

TEST_F(DialogTest, TextDialogOkStoresEveryOption)
{
    TfrTextExport filter;
    const int result = Options<TfrTXTExportForm>(filter, [&](TfrTXTExportForm& form) {
        // The order matters: CB4 is disabled until CB3 is ticked, and a disabled box ignores
        // clicks. Each tick flips the value loaded from the filter, so CB1 and CB5 end up false
        // and the other three true.
        for (QCheckBox* box : {form.CB1, form.CB2, form.CB3, form.CB4, form.CB5})
            Tick(box);
        // The comma counts as a decimal separator here, giving 2.5. The CSV test types 1.5 with a
        // point, so both spellings have to be understood.
        Type(form.E1, QStringLiteral("2,5"));
        // A scale that cannot be read does not hold the dialog open, unlike the integer fields of
        // the common dialog, which refuse OK.
        Type(form.E2, QStringLiteral("zero"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_FALSE(filter.KillEmptyLines);
    EXPECT_TRUE(filter.ConvertToOEM);
    EXPECT_TRUE(filter.ExportFrames);
    EXPECT_TRUE(filter.UsePseudographic);
    EXPECT_FALSE(filter.PageBreaks);
    EXPECT_DOUBLE_EQ(filter.ScaleX, 2.5);
    EXPECT_DOUBLE_EQ(filter.ScaleY, 1.0) << "a scale that is no number becomes 1";
}

TEST_F(DialogTest, CsvDialogCaptionsOkAndCancel)
{
    TfrCSVExport filter;
    // Set to something other than 1, so the "2" expected in E1 can only have come from the filter.
    filter.ScaleX = 2;
    int result = Options<TfrCSVExportForm>(filter, [&](TfrCSVExportForm& form) {
        EXPECT_EQ(form.objectName(), QStringLiteral("frCSVExportForm"));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Opzioni esportazioni CSV"));
        EXPECT_EQ(form.CB1->text(), QStringLiteral("&Elimina linee vuote"));
        EXPECT_EQ(form.CB2->text(), QStringLiteral("Converti in formato &DOS"));
        EXPECT_EQ(form.Label1->text(), QStringLiteral("Fattore di scala"));
        EXPECT_EQ(form.Label2->text(), QStringLiteral("Delimitatore &CSV"));
        EXPECT_EQ(form.Button2->text(), QStringLiteral("Annulla"));
        EXPECT_EQ(form.E1->text(), QStringLiteral("2"));
        EXPECT_EQ(form.E3->text(), QStringLiteral(";"));
        Shot(form, QStringLiteral("csv_export_dialog"));
        // Both edits are thrown away by Cancel, so the next run opens with ';' and a ticked CB1
        // again.
        Type(form.E3, QStringLiteral(","));
        Tick(form.CB1);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    EXPECT_EQ(filter.Delimiter, u';');
    EXPECT_TRUE(filter.KillEmptyLines);

    result = Options<TfrCSVExportForm>(filter, [&](TfrCSVExportForm& form) {
        // Two characters are typed but Delimiter holds one: the first, '|', is kept and the x is
        // dropped.
        Type(form.E3, QStringLiteral("|x"));
        // One tick is enough to clear the option, because the cancelled run left KillEmptyLines
        // true.
        Tick(form.CB1);
        Tick(form.CB2);
        Type(form.E1, QStringLiteral("1.5"));
        Type(form.E2, QStringLiteral("3"));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_EQ(filter.Delimiter, u'|');
    EXPECT_FALSE(filter.KillEmptyLines);
    EXPECT_TRUE(filter.ConvertToOEM);
    EXPECT_DOUBLE_EQ(filter.ScaleX, 1.5);
    EXPECT_DOUBLE_EQ(filter.ScaleY, 3);

    // An empty delimiter keeps the one set.
    Options<TfrCSVExportForm>(filter, [&](TfrCSVExportForm& form) {
        form.E3->clear();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    });
    // The value comes from the run before, not the initial ';', which tells a kept delimiter apart
    // from one reset to its default.
    EXPECT_EQ(filter.Delimiter, u'|');
}

TEST_F(DialogTest, CommonDialogCaptionsListsAndEnabling)
{
    TZezaExportFilter filter;
    filter.Author = QStringLiteral("Prof. Bianchi");
    Options<TZezaExportDialog>(filter, [&](TZezaExportDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Opzioni Export"));
        const std::pair<QWidget*, const char*> captions[] = {
            {d.chkExportFrames, "Export Frames"},           {d.chkExportRichText, "Export RichText"},
            {d.lblRichTextEncodingType, "Tipo Codifica RichText"}, {d.lblImageDPI, "DPI Immagine"},
            {d.lblImagePixelFormat, "Formato Pixel Immagine"}, {d.chkExportImages, "Export Immagini"},
            {d.lblImageFormat, "Formato Immagine Export"}, {d.lblJPEGQuality, "JPEG Qualità"},
            {d.lblAuthor, "Autore"},                       {d.lblKeyWord, "Keywords"},
            {d.btnOK, "OK"},                               {d.btnCancel, "Annulla"}};
        for (const auto& [widget, caption] : captions) {
            QString text;
            // The table mixes check boxes and push buttons, which share QAbstractButton, with
            // labels. A new entry has to be one of these two kinds, since the label cast is used
            // directly.
            if (auto* b = qobject_cast<QAbstractButton*>(widget))
                text = b->text();
            else
                text = qobject_cast<QLabel*>(widget)->text();
            EXPECT_EQ(text, QString::fromUtf8(caption)) << widget->objectName().toStdString();
        }
        EXPECT_TRUE(d.lblVuduzera->isHidden());
        // The indicator stands beside the caption, so the box must be at least 20 pixels wider
        // than its text or the caption would be cut.
        for (QCheckBox* box : {d.chkExportFrames, d.chkExportRichText, d.chkExportImages})
            EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 20);
        auto items = [](QComboBox* c) {
            QStringList list;
            for (int i = 0; i < c->count(); ++i) {
                // Each entry's data equals its row. The tests pass enum constants such as ifGIF or
                // pf8bit as row numbers, which works only while the lists keep the order of the
                // enums. EXPECT is used because an ASSERT cannot return from a lambda that yields
                // a list.
                EXPECT_EQ(c->itemData(i).toInt(), i);
                list.append(c->itemText(i));
            }
            return list;
        };
        EXPECT_EQ(items(d.cbImageFormat), (QStringList{"GIF", "JPG", "BMP"}));
        EXPECT_EQ(items(d.cbRichTextEncodingType), (QStringList{"Image", "Plain Text"}));
        EXPECT_EQ(items(d.cbImagePixelFormat), (QStringList{"Device", "1 bit", "4 bit", "8 bit", "15 bit", "16 bit",
                                                           "24 bit", "32 bit", "Custom"}));
        // The filter's options in the controls.
        EXPECT_EQ(d.cbImageFormat->currentText(), QStringLiteral("JPG"));
        EXPECT_EQ(d.cbImagePixelFormat->currentText(), QStringLiteral("24 bit"));
        EXPECT_EQ(d.edJPEGQuality->text(), QStringLiteral("100"));
        EXPECT_EQ(d.edImageDPI->text(), QStringLiteral("-1"));
        EXPECT_EQ(d.edAuthor->text(), QStringLiteral("Prof. Bianchi"));
        Shot(d, QStringLiteral("common_export_dialog"));

        // Images enable their group; the quality only for JPEG.
        EXPECT_TRUE(d.edJPEGQuality->isEnabled());
        EXPECT_TRUE(d.cbImagePixelFormat->isEnabled());
        // Changing the index from code emits currentIndexChanged but not activated, so the
        // enabling rule has to hang on a signal that also fires without a user's choice.
        d.cbImageFormat->setCurrentIndex(ifGIF);
        EXPECT_FALSE(d.edJPEGQuality->isEnabled());
        EXPECT_FALSE(d.lblJPEGQuality->isEnabled());
        // The background is part of the rule: a disabled field takes the button face colour, an
        // enabled one the window colour.
        EXPECT_EQ(d.edJPEGQuality->palette().color(QPalette::Base), ColorToQColor(clBtnFace));
        d.cbImageFormat->setCurrentIndex(ifJPG);
        EXPECT_TRUE(d.edJPEGQuality->isEnabled());
        EXPECT_EQ(d.edJPEGQuality->palette().color(QPalette::Base), ColorToQColor(clWindow));
        // JPG is selected at this point, so the quality field goes off because of this box alone,
        // and comes back when the box is ticked again.
        Tick(d.chkExportImages);
        for (QWidget* w : std::initializer_list<QWidget*>{d.cbImageFormat, d.edImageDPI, d.cbImagePixelFormat,
                                                         d.edJPEGQuality, d.lblImageDPI})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(d.edImageDPI->palette().color(QPalette::Base), ColorToQColor(clBtnFace));
        Shot(d, QStringLiteral("common_export_dialog_no_images"));
        Tick(d.chkExportImages);
        EXPECT_TRUE(d.edImageDPI->isEnabled());
        EXPECT_TRUE(d.edJPEGQuality->isEnabled());

        // Digits and backspace only in the quality.
        d.edJPEGQuality->setFocus();
        d.edJPEGQuality->selectAll();
        // Of the seven characters only 7 and 5 get through, and the first digit replaces the
        // selected 100, which leaves 75.
        QTest::keyClicks(d.edJPEGQuality, QStringLiteral("7a-5 ,x"));
        EXPECT_EQ(d.edJPEGQuality->text(), QStringLiteral("75"));
        QTest::keyClick(d.edJPEGQuality, Qt::Key_Backspace);
        EXPECT_EQ(d.edJPEGQuality->text(), QStringLiteral("7"));
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    // The field held 7 when Cancel was clicked.
    EXPECT_EQ(filter.JPEGQuality, 100);
}

TEST_F(DialogTest, CommonDialogAuthorFallsBackToTheLoginName)
{
    TZezaExportFilter filter;
    const QString login = ZezaUserName();
    // With an empty login name the fallback would look the same as an author left blank, so the
    // test stops here.
    ASSERT_FALSE(login.isEmpty());
    // USER is compared only where the environment sets it; a session without it passes.
    EXPECT_TRUE(login == qEnvironmentVariable("USER") || qEnvironmentVariable("USER").isEmpty());
    Options<TZezaExportDialog>(filter, [&](TZezaExportDialog& d) {
        // The filter's Author was never set, so the name shown was supplied on the way into the
        // dialog.
        EXPECT_EQ(d.edAuthor->text(), login);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(filter.Author, login) << "OK stores the author shown";
}

TEST_F(DialogTest, CommonDialogOkStoresEveryOption)
{
    TZezaExportFilter filter;
    const int result = Options<TZezaExportDialog>(filter, [&](TZezaExportDialog& d) {
        Tick(d.chkExportFrames);
        Tick(d.chkExportRichText);
        d.cbRichTextEncodingType->setCurrentIndex(rtPlainText);
        // The quality is typed before BMP is chosen and before pictures are switched off, as
        // either step disables this field.
        Type(d.edJPEGQuality, QStringLiteral("60"));
        Type(d.edImageDPI, QStringLiteral("300"));
        d.cbImagePixelFormat->setCurrentIndex(pf8bit);
        d.cbImageFormat->setCurrentIndex(ifBMP);
        QTest::keyClicks(d.edTitle, QStringLiteral("Scrutinio"));
        QTest::keyClicks(d.edSubject, QStringLiteral("Proposte di voto"));
        // Type clears the field first because the login name is already in it. The title, subject
        // and keywords start empty, so plain key clicks do for them.
        Type(d.edAuthor, QStringLiteral("Prof. Neri"));
        QTest::keyClicks(d.edKeyWord, QStringLiteral("3A; italiano"));
        // Comes last because it disables the picture controls. Their values are stored all the
        // same: the checks below expect 60, 300, pf8bit and BMP with ExportImages false.
        Tick(d.chkExportImages);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, MessageBoxes::mrOk);
    EXPECT_FALSE(filter.ExportFrames);
    EXPECT_FALSE(filter.ExportRichText);
    EXPECT_EQ(filter.RichTextEncodingType, rtPlainText);
    EXPECT_FALSE(filter.ExportImages);
    EXPECT_EQ(filter.ExportImageFormat, ifBMP);
    EXPECT_EQ(filter.JPEGQuality, 60);
    EXPECT_EQ(filter.ImageDPI, 300);
    EXPECT_EQ(filter.ImagePixelFormat, pf8bit);
    EXPECT_EQ(filter.Title, QStringLiteral("Scrutinio"));
    EXPECT_EQ(filter.Subject, QStringLiteral("Proposte di voto"));
    EXPECT_EQ(filter.Author, QStringLiteral("Prof. Neri"));
    EXPECT_EQ(filter.Keywords, QStringLiteral("3A; italiano"));
}

TEST_F(DialogTest, CommonDialogBadNumbersAndCancelStoreNothing)
{
    TZezaExportFilter filter;
    QList<MessageBoxes::Request> boxes;
    // Answers every message box with OK and keeps a copy of the request, so texts and icons can be
    // compared after the dialog has closed.
    MessageBoxes::ScopedResponder messages([&](const MessageBoxes::Request& r) {
        boxes.append(r);
        return int(MessageBoxes::mrOk);
    });
    bool stayedOpen = false;
    const int result = Options<TZezaExportDialog>(filter, [&](TZezaExportDialog& d) {
        Tick(d.chkExportFrames);  // changed before the bad field: not stored either
        QTest::keyClicks(d.edTitle, QStringLiteral("Nuovo"));
        // These are two letters O, not zeros. The DPI field lets letters in, so the mistake comes
        // to light only when OK converts the text.
        Type(d.edImageDPI, QStringLiteral("3OO"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // A result of 0 means the dialog has been neither accepted nor rejected; Options reads it
        // the same way.
        stayedOpen = d.isVisible() && d.result() == 0;
        // The quality is emptied and the DPI made valid, so the second OK fails on a different
        // field from the first.
        d.edJPEGQuality->clear();
        Type(d.edImageDPI, QStringLiteral("150"));
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
        // Combined with the earlier value, so the flag ends true only if both failed attempts left
        // the dialog open.
        stayedOpen = stayedOpen && d.isVisible() && d.result() == 0;
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, MessageBoxes::mrCancel);
    // Checked with ASSERT since the lines below index both entries. They follow the order of the
    // clicks: the DPI first, then the quality.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, QStringLiteral("'3OO' is not a valid integer value"));
    EXPECT_EQ(boxes[0].icon, MessageBoxes::Icon::Error);
    EXPECT_EQ(boxes[1].text, QStringLiteral("'' is not a valid integer value"));
    // Frames and title were valid and changed before the bad field, so these hold only if no
    // option is written until all numbers have been converted.
    EXPECT_TRUE(filter.ExportFrames);
    EXPECT_TRUE(filter.Title.isEmpty());
    // Even the valid 150 of the second attempt stays out of the filter.
    EXPECT_EQ(filter.ImageDPI, -1);
    EXPECT_EQ(filter.JPEGQuality, 100);
}

TEST_F(DialogTest, AReportExportsOnlyWhenTheDialogSaysOk)
{
    AddPage({Memo(QStringLiteral("M"), {QStringLiteral("Ciao")}, QRect(0, 0, 100, 18))});
    TfrTextExport filter;
    int asked = 0;
    auto answer = [&](int button) {
        // The button is captured by value because the parameter is gone by the time the dialog
        // asks; the counter is captured by reference so that both responders add to one total.
        return ModalRuns::ScopedResponder([&, button](QObject* window) {
            ++asked;
            auto* form = qobject_cast<TfrTXTExportForm*>(window);
            QTest::mouseClick(button == 1 ? form->Button1 : form->Button2, Qt::LeftButton);
            return form->result();
        });
    };
    {
        // The responder must have a name: a temporary would be destroyed at the end of this
        // statement, before ExportTo runs. The block ends its life before the next one is
        // installed.
        auto cancel = answer(2);
        report->ExportTo(&filter, Path(QStringLiteral("no.txt")));
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no.txt"))));
    {
        auto ok = answer(1);
        report->ExportTo(&filter, Path(QStringLiteral("yes.txt")));
    }
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Read(Path(QStringLiteral("yes.txt"))).contains("Ciao"));
    // No dialog when the filter asks for none.
    filter.ShowDialog = false;
    // Runs after both responders have gone out of scope, and the count must stay at two.
    report->ExportTo(&filter, Path(QStringLiteral("quiet.txt")));
    EXPECT_EQ(asked, 2);
}

TEST_F(DialogTest, ADerivedDialogFillsItsOwnFieldsWhenShown)
{
    struct Derived : TZezaExportDialog {
        using TZezaExportDialog::TZezaExportDialog;
        QString own;
        void FormShow() override
        {
            // The base version runs first, so the derived dialog adds to the usual filling instead
            // of replacing it.
            TZezaExportDialog::FormShow();
            own = Filter.Title + QStringLiteral(" shown");
        }
    };
    TZezaExportFilter filter;
    filter.Title = QStringLiteral("Pagella");
    // Built without the hook or Options. The filter is declared first and so outlives the dialog.
    Derived dialog(filter);
    // FormShow has to run within show(), as no events are processed before the checks. By now the
    // object is fully constructed, so the virtual call reaches the override.
    dialog.show();
    EXPECT_EQ(dialog.own, QStringLiteral("Pagella shown"));
    EXPECT_EQ(dialog.edTitle->text(), QStringLiteral("Pagella"));
}

}  // namespace
