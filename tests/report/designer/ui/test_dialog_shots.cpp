// The designer's dialogs as the user sees them: the script editor with a compile error in its footer, the
// expression builder under the argument dialog, the dictionary's three tabs and the band-type chooser. Each scene
// is checked in its widgets' own pictures; with TERVALIS_SHOT_DIR set the screen is also saved there.
#include "report/designer/ui/FR_Arg.h"
#include "report/designer/ui/FR_BTyp.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_Dict.h"
#include "report/designer/ui/FR_DsgEditors.h"
#include "report/designer/ui/FR_Edit.h"
#include "report/designer/ui/FR_Expr.h"
#include "report/designer/ui/FR_Funcs.h"
#include "report/designer/ui/FR_SynMemo.h"
#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "tests/report/designer/ui/DsgDialogFixture.h"
#include "tests/support/ScreenShots.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using TestSupport::Settle;
using TestSupport::Shot;

// Adds a drawn-something check and a recorder of modal runs to the dialog fixture. A driver handed
// to runs is called with the dialog while it is modal, and the value it returns becomes the
// dialog's result. So drivers have to be queued before the call that opens the dialog.
class DialogShotTest : public DsgDialogTest {
protected:
    // Colours other than the most common one in the picture: something is drawn.
    static int Drawn(const QImage& image)
    {
        // The sample two pixels in from the bottom right corner stands for the background, which
        // holds as long as no text or frame reaches that spot.
        const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
        int drawn = 0;
        // Every second pixel in both directions is looked at, about a quarter of the picture, so a
        // threshold of 200 samples means roughly 800 differing pixels. What is counted is samples,
        // not distinct colours.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                drawn += image.pixel(x, y) != background;
        return drawn;
    }
    TestSupport::ModalRunRecorder runs;
};

TEST_F(DialogShotTest, ScriptEditorWithAnErrorInItsFooter)
{
    // The factory returns the general view type. The cast relies on gtMemo producing a
    // TfrMemoView.
    auto* memo = static_cast<TfrMemoView*>(frCreateObjectByType(gtMemo, QString()));
    memo->Memo = {QStringLiteral("[Customers.\"Name\"]")};
    page->Add(memo);
    TfrDesignerForm designer(true);
    designer.Page = page;
    frDesigner = &designer;
    runs.Drive([](QObject* w) {
        auto* e = qobject_cast<TfrEditorForm*>(w);
        EXPECT_NE(e, nullptr);
        e->setGeometry(80, 60, 640, 460);
        e->show();
        e->M2->SetLines({QStringLiteral("begin"), QStringLiteral("  { il voto si vede solo se sufficiente }"),
                         QStringLiteral("  if [Total] >= 6 Visible := True"), QStringLiteral("  else"),
                         QStringLiteral("    Visible := False;"), QStringLiteral("end")});
        // OK with a faulty script leaves the editor open, so its footer can still be read here.
        // The dialog then ends by the mrCancel returned from this driver.
        QTest::mouseClick(e->OkBtn, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(e->M2->FooterText().startsWith(QStringLiteral("Line 3/"))) << e->M2->FooterText().toStdString();
        EXPECT_GT(Drawn(e->M2->grab().toImage()), 200);
        Shot(QStringLiteral("editor_script_error"));
        return int(MessageBoxes::mrCancel);
    });
    EXPECT_EQ(frShowMemoEditor(designer, memo), MessageBoxes::mrCancel);
    // The global pointer refers to a local object, so it is cleared before the designer goes out
    // of scope.
    frDesigner = nullptr;
}

TEST_F(DialogShotTest, BuilderUnderTheArgumentDialog)
{
    // Three drivers are queued for three nested dialogs, in the order in which they open: the
    // builder, the function list, the arguments. The click on InsFuncBtn at the end of the first
    // one leads to the other two.
    runs.Drive([](QObject* w) {
        auto* f = qobject_cast<TfrExprForm*>(w);
        f->setGeometry(60, 60, 460, 360);
        f->show();
        f->ExprMemo->setPlainText(QStringLiteral("[Total] + "));
        f->ExprMemo->moveCursor(QTextCursor::End);
        QTest::mouseClick(f->InsFuncBtn, Qt::LeftButton);
        return int(MessageBoxes::mrCancel);
    });
    runs.Drive(On<TfrFuncForm>([](TfrFuncForm& f) {
        f.FuncLB->setCurrentItem(f.FuncLB->findItems(QStringLiteral("COPY"), Qt::MatchExactly).first());
    }));
    // The argument dialog is placed at 300, 250, overlapping the builder at 60, 60, so that one
    // screen picture shows both.
    runs.Drive([](QObject* w) {
        auto* a = qobject_cast<TfrFuncArgForm*>(w);
        a->setGeometry(300, 250, 420, 240);
        a->show();
        a->raise();
        a->ArgEdits[0]->setText(QStringLiteral("[Customers.\"Name\"]"));
        a->ArgEdits[1]->setText(QStringLiteral("1"));
        Settle();
        // COPY takes three arguments, so the third edit has to be usable although the driver fills
        // in just the first two.
        EXPECT_TRUE(a->ArgEdits[2]->isEnabled());
        EXPECT_GT(Drawn(a->grab().toImage()), 100);
        Shot(QStringLiteral("builder_under_arguments"));
        return int(MessageBoxes::mrCancel);
    });
    QString text;
    EXPECT_FALSE(frRunExpressionBuilder(nullptr, text));
}

TEST_F(DialogShotTest, DictionaryTabs)
{
    TfrVariables& vars = report->Dictionary->VariableEntries;
    // "Cliente" is set before " Date", whose leading space marks a category, so "Oggi" falls under
    // Date and "Cliente" does not.
    vars.SetVariable(QStringLiteral("Cliente"), QStringLiteral("Customers.\"Name\""));
    vars.SetVariable(QStringLiteral(" Date"), QString());
    vars.SetVariable(QStringLiteral("Oggi"), QStringLiteral("DATE"));
    report->Dictionary->FieldAliasEntries.SetVariable(QStringLiteral("Customers"), QStringLiteral("Clienti"));
    report->Dictionary->FieldAliasEntries.SetVariable(QStringLiteral("Customers.Name"), QStringLiteral("Nome"));
    report->Dictionary->BandSourceEntries.SetVariable(QStringLiteral("frCustomers"), QStringLiteral("Elenco"));
    runs.Drive([](QObject* w) {
        auto* f = qobject_cast<TfrDictForm*>(w);
        f->setGeometry(80, 60, 560, 420);
        f->show();
        const char* names[] = {"dictionary_variables", "dictionary_field_aliases", "dictionary_band_sources"};
        // The variable sits below a category node, which is why the search has to be recursive.
        f->VarTree->setCurrentItem(f->VarTree->findItems(QStringLiteral("Cliente"), Qt::MatchRecursive).first());
        QTreeWidgetItem* ds = f->FieldAliasesTree->topLevelItem(0)->child(0);
        // The data set is expanded before its field nodes are used. Child 0 is City and child 1 is
        // Name, the field given the alias "Nome" above.
        ds->setExpanded(true);
        f->FieldAliasesTree->setCurrentItem(ds->child(1));
        f->BandDSTree->setCurrentItem(f->BandDSTree->topLevelItem(0)->child(0));
        for (int tab = 0; tab < 3; ++tab) {
            f->PageControl1->setCurrentIndex(tab);
            Settle();
            // Each page is grabbed after its tab has been made current, so an empty page fails
            // under its own index.
            EXPECT_GT(Drawn(f->PageControl1->currentWidget()->grab().toImage()), 100);
            Shot(QString::fromLatin1(names[tab]));
        }
        return int(MessageBoxes::mrCancel);
    });
    EXPECT_FALSE(frEditDictionary(report));
}

TEST_F(DialogShotTest, BandTypeChooser)
{
    auto* title = static_cast<TfrBandView*>(frCreateObjectByType(gtBand, QString()));
    title->SetBandType(frbtReportTitle);
    // The title has to be on the page before FillButtons looks at it: a second report title is not
    // offered, and the check goes to the report summary.
    page->Add(title);
    TfrBandTypesForm chooser;
    chooser.move(100, 80);
    chooser.FillButtons(page);
    chooser.show();
    Settle();
    EXPECT_FALSE(chooser.Buttons[frbtReportTitle]->isEnabled());
    EXPECT_TRUE(chooser.Buttons[frbtReportSummary]->isChecked());
    // The two columns fit inside the group box.
    for (QRadioButton* b : chooser.Buttons)
        EXPECT_TRUE(chooser.GroupBox1->rect().contains(b->geometry())) << b->text().toStdString();
    Shot(QStringLiteral("band_type_chooser"));
}

}  // namespace
