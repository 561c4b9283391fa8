// The folder ("Categoria") and report ("Report") dialogs over the report store: every variant writes its rows
// through the query collection, updates the tree (new node of the right kind, sorted and selected; new text;
// removed node with its neighbour selected), leaves everything as it was when cancelled, and gives the focus back
// to the tree whatever happens, a database refusal included.
#include "RptTreeFixture.h"

#include "framework/QzUMessages.h"
#include "platform/data/DBError.h"
#include "report/management/QzFRptFolder.h"
#include "report/management/QzFRptTemplate.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

namespace {

using Runs = TestSupport::ModalRunRecorder;
using Boxes = TestSupport::MessageBoxRecorder;

// ---- folders

TEST_F(RptTreeTest, NewFolderIsStoredAndShownWithItsLockAsARefillShowsIt)
{
    // Each case sets the two things NewFolder reads from the tree, the read-only flag and the
    // current item, and names what must come out. The lock is stored and shown the opposite way
    // round: iLocked 1 gives node kind 0, iLocked 0 gives kind 2.
    struct Case {
        const char* name;
        bool templateReadOnly;
        bool underSelected;
        int locked;  // stored iLocked
        int kind;    // the node's kind: 0 locked, 2 open, as a refill gives them
    };
    // The first and third cases differ only in the parent, which shows that the lock follows
    // TemplateReadOnly and not the level: false gives iLocked 1 in both places, and true gives
    // iLocked 0.
    const Case cases[] = {
        {"templates editable, under Registri", false, true, 1, 0},
        {"templates read-only, under Registri", true, true, 0, 2},
        {"templates editable, at the root", false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->TemplateReadOnly = c.templateReadOnly;
        QTreeWidgetItem* parent = nullptr;
        // With no current item parent stays null. This is also what QTreeWidgetItem::parent()
        // gives for a top-level node, so the comparison further down covers both levels.
        if (c.underSelected)
            parent = Select(fRegistri, 2);
        else
            tree->setCurrentItem(nullptr);
        // The case name makes every folder name different. The second case adds to Registri beside
        // the folder left there by the first, so equal names would make the order check and the
        // stored text ambiguous.
        const QString name = QStringLiteral("Nuova %1").arg(c.name);
        Runs runs;
        // The driver is queued before the call because NewFolder does not return until its modal
        // dialog has ended.
        runs.Drive(Dialog(QStringLiteral("Categoria"), QStringLiteral("A ") + name));
        ASSERT_TRUE(TfmQzRptFolder::NewFolder(tree.get()));
        EXPECT_EQ(runs.Count(), 1);
        QTreeWidgetItem* node = tree->Selected();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), QStringLiteral("A ") + name);
        EXPECT_EQ(node->parent(), parent);
        EXPECT_EQ(QzRptNodeKind(node), c.kind);
        // Sorted among its siblings: folders first, by text.
        QTreeWidgetItem* level = parent ? parent : tree->invisibleRootItem();
        // Each child is compared with the one before it, so a node may not sort below its
        // predecessor, while equal nodes pass. The index is printed on failure to show where the
        // order breaks.
        for (int i = 1; i < level->childCount(); ++i)
            EXPECT_FALSE(QzRptNodeLess(level->child(i), level->child(i - 1))) << i;
        EXPECT_LT(level->indexOfChild(node), level->childCount() - 1);  // before the reports
        // The id comes from the new node and keys all the queries below. They therefore prove that
        // the node shown and the row stored belong together, not just that some row was added.
        const int id = QzRptNodeId(node);
        EXPECT_EQ(VarToStr(Scalar(QStringLiteral("SELECT sYRfoDesc FROM TYRfo_RptFolder WHERE iYRfoId = :ID"),
                                  {{QStringLiteral("ID"), id}})),
                  QStringLiteral("A ") + name);
        EXPECT_EQ(VarAsInteger(Scalar(QStringLiteral("SELECT iLocked FROM TYRfo_RptFolder WHERE iYRfoId = :ID"),
                                      {{QStringLiteral("ID"), id}})),
                  c.locked);
        // Only the presence of a parent is compared: the column is Null for the folder made at the
        // root and filled for those made under Registri.
        const QVariant storedParent = Scalar(
            QStringLiteral("SELECT iYRfoId_p FROM TYRfo_RptFolder WHERE iYRfoId = :ID"), {{QStringLiteral("ID"), id}});
        EXPECT_EQ(VarIsNull(storedParent), !c.underSelected);
        // The application sees it.
        EXPECT_EQ(VarAsInteger(Scalar(QStringLiteral("SELECT iYAppId FROM TYApvRfo WHERE iYRfoId = :ID"),
                                      {{QStringLiteral("ID"), id}})),
                  appQzv);
    }
}

TEST_F(RptTreeTest, CancelledFolderDialogsChangeNothing)
{
    // The count is taken before the dialogs rather than written as a number, so the test does not
    // depend on how many folders the fixture stores.
    const int folders = Count(QStringLiteral("SELECT COUNT(*) FROM TYRfo_RptFolder"));
    QTreeWidgetItem* registri = Select(fRegistri, 2);
    Runs runs;
    // The text is given together with the cancel flag, so there is something that could be stored
    // by mistake. "Mai" must reach neither the table nor the tree.
    runs.Drive(Dialog(QStringLiteral("Categoria"), QStringLiteral("Mai"), nullptr, true));
    EXPECT_FALSE(TfmQzRptFolder::NewFolder(tree.get()));
    QString shown;
    // The string receives what the dialog offered at first, not what the driver gave it. A rename
    // must therefore start from "Registri" even though "Mai" is the text driven in.
    runs.Drive(Dialog(QStringLiteral("Categoria"), QStringLiteral("Mai"), &shown, true));
    EXPECT_FALSE(TfmQzRptFolder::RenameFolder(tree.get()));
    EXPECT_EQ(shown, QStringLiteral("Registri"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRfo_RptFolder")), folders);
    EXPECT_EQ(VarToStr(Scalar(QStringLiteral("SELECT sYRfoDesc FROM TYRfo_RptFolder WHERE iYRfoId = :ID"),
                              {{QStringLiteral("ID"), fRegistri}})),
              QStringLiteral("Registri"));
    EXPECT_EQ(registri->text(0), QStringLiteral("Registri"));
    // Registri was selected when the new folder was cancelled, so a node added too early would
    // have made this two.
    EXPECT_EQ(registri->childCount(), 1);
}

// The new name is chosen to move the node: "Archivio registri" sorts before "Pagelle". "Pagella
// altrove" stays last although its text is below "Pagelle", because folders come before reports.
TEST_F(RptTreeTest, RenameFolderWritesTheNameAndResortsTheSiblings)
{
    QTreeWidgetItem* registri = Select(fRegistri, 2);
    Runs runs;
    runs.Drive(Dialog(QStringLiteral("Categoria"), QStringLiteral("Archivio registri")));
    ASSERT_TRUE(TfmQzRptFolder::RenameFolder(tree.get()));
    // The pointer taken before the rename is still used here and below. The resort therefore has
    // to move the existing item; deleting it and building another would leave this pointer
    // dangling.
    EXPECT_EQ(registri->text(0), QStringLiteral("Archivio registri"));
    EXPECT_EQ(Children(nullptr), (QStringList{"Archivio registri", "Pagelle", "Pagella altrove"}));
    EXPECT_EQ(tree->Selected(), registri);
    EXPECT_EQ(VarToStr(Scalar(QStringLiteral("SELECT sYRfoDesc FROM TYRfo_RptFolder WHERE iYRfoId = :ID"),
                              {{QStringLiteral("ID"), fRegistri}})),
              QStringLiteral("Archivio registri"));
}

TEST_F(RptTreeTest, DeleteFolderAfterTheConfirmation)
{
    // Kind 0 is a locked folder, so the test also shows that the lock does not prevent deletion.
    // The parent is fetched now because the archivio item no longer exists after the second round.
    QTreeWidgetItem* archivio = Select(fArchivio, 0);
    QTreeWidgetItem* scrutini = archivio->parent();
    {
        // The first recorder lives only in this block. The second round then starts with its own
        // answers and its own count, untouched by the refusal.
        Boxes boxes;
        boxes.Answer(IDNO);
        EXPECT_FALSE(TfmQzRptFolder::DeleteFolder(tree.get()));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRfo_RptFolder WHERE iYRfoId = ") +
                        QString::number(fArchivio)),
                  1);
        // After No, the same item must still be selected, which the second round relies on:
        // DeleteFolder is given only the tree and works on the selected folder.
        EXPECT_EQ(tree->Selected(), archivio);
    }
    Boxes boxes;
    boxes.Answer(IDYES);
    ASSERT_TRUE(TfmQzRptFolder::DeleteFolder(tree.get()));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRfo_RptFolder WHERE iYRfoId = ") +
                    QString::number(fArchivio)),
              0);
    // The row that ties the folder to the application must go with the folder itself. NewFolder
    // writes such a row, so a leftover here would point to a folder that no longer exists.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYApvRfo WHERE iYRfoId = ") + QString::number(fArchivio)),
              0);
    // The search goes by id because the item pointer may no longer be used once the folder is
    // deleted.
    EXPECT_EQ(QzRptFindFolder(tree.get(), fArchivio), nullptr);
    // It was the first child: the node above it, its folder, is selected.
    EXPECT_EQ(tree->Selected(), scrutini);
}

// The application code has to be resolved before the dialog is opened. The user is then not asked
// for a name that cannot be stored, and the count of modal runs stays at zero.
TEST_F(RptTreeTest, NewFolderOfAnUnknownApplicationIsRefused)
{
    tree->SetCodAppl(QStringLiteral("XYZ"));
    tree->setCurrentItem(nullptr);
    Runs runs;
    try {
        TfmQzRptFolder::NewFolder(tree.get());
        // Reached only when NewFolder returns normally. Without it a call that throws nothing
        // would skip the catch block and the test would pass.
        ADD_FAILURE() << "no error";
    } catch (const EQzError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("codice applicazione non trovato XYZ"));
    }
    EXPECT_EQ(runs.Count(), 0);
}

// ---- reports

TEST_F(RptTreeTest, NewReportIsATemplateWhileTemplatesAreEditable)
{
    // TemplateReadOnly is not set in this test, so the rkTemplate expected below rests on the
    // value the fixture gives the tree.
    QTreeWidgetItem* scrutini = Select(fScrutini, 2);
    Runs runs;
    QString shown;
    runs.Drive(Dialog(QStringLiteral("Report"), QStringLiteral("Assenze"), &shown));
    ASSERT_TRUE(TfmQzRptTemplate::NewReport(fScrutini, QStringLiteral("Proposta"), tree.get()));
    // The second argument of NewReport is only a proposal: the dialog opens with "Proposta", but
    // the text confirmed, "Assenze", is what the row and the node get.
    EXPECT_EQ(shown, QStringLiteral("Proposta"));
    QTreeWidgetItem* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), scrutini);
    EXPECT_EQ(QzRptNodeKind(node), rkTemplate);
    // The folder leads and the reports follow by text, so "Assenze" lands between "archivio" and
    // "Tabellone" and not at the end where an append would put it.
    EXPECT_EQ(Children(scrutini), (QStringList{"archivio", "Assenze", "Tabellone", "Tabellone ridotto"}));
    const int id = QzRptNodeId(node);
    EXPECT_EQ(VarToStr(Scalar(QStringLiteral("SELECT sYRptDesc FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                              {{QStringLiteral("ID"), id}})),
              QStringLiteral("Assenze"));
    EXPECT_EQ(VarAsInteger(Scalar(QStringLiteral("SELECT iYRfoId FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                                  {{QStringLiteral("ID"), id}})),
              fScrutini);
    // No contents: both blobs stay Null.
    EXPECT_TRUE(VarIsNull(Scalar(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                                 {{QStringLiteral("ID"), id}})));
    EXPECT_TRUE(VarIsNull(Scalar(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                                 {{QStringLiteral("ID"), id}})));
}

TEST_F(RptTreeTest, CloneMakesACopyOfTheRightKind)
{
    // newKind selects the table and columns checked after the copy. parentTemplate is read only
    // for custom copies, so the template case leaves it at 0.
    struct Case {
        const char* name;
        bool templateReadOnly;
        int id, kind, folder;
        int newKind;     // the node and the table written
        int parentTemplate;
    };
    // A template becomes a custom report when templates are read-only and another template when
    // they are editable. A custom report stays custom, and its copy refers to the template
    // tTabellone, not to the report it was copied from.
    const Case cases[] = {
        {"template, read-only: a custom report of it", true, tPagella, rkTemplate, fPagelle, rkCustom, tPagella},
        {"template, editable: a template", false, tElenco, rkTemplate, fRegistri, rkTemplate, 0},
        {"custom report, editable: a custom report of its template", false, cRidotto, rkCustom, fScrutini,
         rkCustom, tTabellone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->TemplateReadOnly = c.templateReadOnly;
        QTreeWidgetItem* original = Select(c.id, c.kind);
        const QString originalName = original->text(0);
        Runs runs;
        QString shown;
        runs.Drive(Dialog(QStringLiteral("Report"), QStringLiteral("Copia ") + originalName, &shown));
        ASSERT_TRUE(TfmQzRptTemplate::CloneReport(c.folder, c.id, tree.get()));
        EXPECT_EQ(shown, originalName);
        QTreeWidgetItem* node = tree->Selected();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), QStringLiteral("Copia ") + originalName);
        EXPECT_EQ(node->parent(), original->parent());
        EXPECT_EQ(QzRptNodeKind(node), c.newKind);
        const int id = QzRptNodeId(node);
        const QList<std::pair<QString, QVariant>> key{{QStringLiteral("ID"), id}};
        // The source table follows the kind of the original, while the checks below follow the
        // kind of the copy. In the first case the bytes therefore cross from bYRptReport to
        // bYRpcReport.
        const QString source = c.kind == rkTemplate
                                   ? QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID")
                                   : QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID");
        const QByteArray contents = Blob(source, c.id);
        // Stops the case when the original has no contents: two empty blobs would compare equal
        // and prove nothing about the copy.
        ASSERT_FALSE(contents.isEmpty());
        if (c.newKind == rkCustom) {
            EXPECT_EQ(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), id),
                      contents);
            EXPECT_EQ(VarAsInteger(Scalar(QStringLiteral("SELECT iYRptId FROM TYRpc_RptCustom WHERE iYRpcId = :ID"),
                                          key)),
                      c.parentTemplate);
            EXPECT_EQ(VarAsInteger(Scalar(QStringLiteral("SELECT iYRfoId FROM TYRpc_RptCustom WHERE iYRpcId = :ID"),
                                          key)),
                      c.folder);
        } else {
            EXPECT_EQ(Blob(QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), id),
                      contents);
            // A template carries its own dictionary, so a template copy needs bYRptVar as well. A
            // custom copy refers to its template for that, hence the check on iYRptId in the other
            // branch.
            EXPECT_EQ(Blob(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), id),
                      Blob(QStringLiteral("SELECT bYRptVar FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), c.id));
        }
    }
}

TEST_F(RptTreeTest, EditReportRenamesAndKeepsTheContents)
{
    // Read before the edit, so that the last check can show that renaming leaves the stored
    // contents byte for byte the same.
    const QByteArray before =
        Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime);
    QTreeWidgetItem* node = Select(cPrime, rkCustom);
    Runs runs;
    QString shown;
    runs.Drive(Dialog(QStringLiteral("Report"), QStringLiteral("A pagella"), &shown));
    ASSERT_TRUE(TfmQzRptTemplate::EditReport(cPrime, std::nullopt, tree.get()));
    EXPECT_EQ(shown, QStringLiteral("Pagella classi prime"));
    EXPECT_EQ(node->text(0), QStringLiteral("A pagella"));
    // The first child is left out of the comparison. The other two show the resort: "A pagella"
    // now stands before "Pagella primo periodo".
    EXPECT_EQ(Children(node->parent()).mid(1), (QStringList{"A pagella", "Pagella primo periodo"}));
    EXPECT_EQ(VarToStr(Scalar(QStringLiteral("SELECT sYRpcDesc FROM TYRpc_RptCustom WHERE iYRpcId = :ID"),
                              {{QStringLiteral("ID"), cPrime}})),
              QStringLiteral("A pagella"));
    EXPECT_EQ(Blob(QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID"), cPrime), before);
}

TEST_F(RptTreeTest, DeleteReportRemovesRowAndNode)
{
    QTreeWidgetItem* node = Select(cRidotto, rkCustom);
    // Found before the deletion, while the node still has an index. The report is not the first
    // child, so its neighbour is the sibling above it; a first child hands the selection to its
    // folder, as in the folder test.
    QTreeWidgetItem* above = node->parent()->child(node->parent()->indexOfChild(node) - 1);
    Boxes boxes;
    boxes.Answer(IDYES);
    ASSERT_TRUE(TfmQzRptTemplate::DeleteReport(cRidotto, tree.get()));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpc_RptCustom WHERE iYRpcId = ") +
                    QString::number(cRidotto)),
              0);
    // Templates and custom reports take their ids from separate tables, so the same number may
    // occur in both and the kind has to be part of the search.
    EXPECT_EQ(QzRptFindNode(tree.get(), cRidotto, rkCustom), nullptr);
    EXPECT_EQ(tree->Selected(), above);
}

TEST_F(RptTreeTest, DeletingATemplateWithCustomReportsGivesTheDatabaseErrorAndKeepsTheTree)
{
    ShowTree();
    // The focus is dropped first, so that finding it on the tree at the end shows that it was
    // given back and had not simply stayed there.
    tree->clearFocus();
    QTreeWidgetItem* node = Select(tPagella, rkTemplate);
    Boxes boxes;
    boxes.Answer(IDYES);
    // Set only in the handler. A deletion that the database lets through would otherwise skip
    // every check in the catch block unnoticed.
    bool refused = false;
    try {
        TfmQzRptTemplate::DeleteReport(tPagella, tree.get());
    } catch (const EDatabaseError& e) {
        refused = true;
        EXPECT_TRUE(e.Message().contains(QStringLiteral("FOREIGN KEY"), Qt::CaseInsensitive))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(refused);
    // The comparison is by pointer: the node must never have been removed, rather than removed and
    // added again after the error. The order this asks for is the row first and the node only once
    // that has succeeded.
    EXPECT_EQ(QzRptFindNode(tree.get(), tPagella, rkTemplate), node);
    EXPECT_EQ(tree->Selected(), node);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpt_RptTemplate WHERE iYRptId = ") +
                    QString::number(tPagella)),
              1);
    // The dialog is gone and the tree has the focus back.
    EXPECT_EQ(tree->focusWidget(), tree.get());
    EXPECT_TRUE(tree->findChildren<TfmQzRptTemplate*>().isEmpty());
}

TEST_F(RptTreeTest, EveryDialogGivesTheFocusBackToTheTree)
{
    ShowTree();
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Declared before the cases because their lambdas capture it by reference. One recorder serves
    // all three, and its total is checked after the loop.
    Runs runs;
    const Case cases[] = {
        {"new folder, cancelled",
         [&] {
             Select(fRegistri, 2);
             runs.Drive(Dialog(QStringLiteral("Categoria"), std::nullopt, nullptr, true));
             TfmQzRptFolder::NewFolder(tree.get());
         }},
        {"rename report",
         [&] {
             Select(tElenco, rkTemplate);
             runs.Drive(Dialog(QStringLiteral("Report"), QStringLiteral("Elenco classi")));
             TfmQzRptTemplate::EditReport(tElenco, std::nullopt, tree.get());
         }},
        {"new report, cancelled",
         [&] {
             Select(fRegistri, 2);
             runs.Drive(Dialog(QStringLiteral("Report"), std::nullopt, nullptr, true));
             TfmQzRptTemplate::NewReport(fRegistri, QString(), tree.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->clearFocus();
        // Confirms the starting point of each case. If the tree still had the focus here, the
        // check after the run would pass without the dialog doing anything.
        ASSERT_EQ(tree->focusWidget(), nullptr);
        c.run();
        EXPECT_EQ(tree->focusWidget(), tree.get());
        // TfmQzOkCancDlg is the base of both the folder and the report dialog, so one search under
        // the tree finds a leftover of either kind.
        EXPECT_TRUE(tree->findChildren<TfmQzOkCancDlg*>().isEmpty());
    }
    EXPECT_EQ(runs.Count(), 3);
}

}  // namespace

namespace {

// The two dialogs as the user sees them; with TERVALIS_SHOT_DIR set the screen is saved there as well.
TEST_F(RptTreeTest, DialogsAsShown)
{
    ShowTree();
    struct Case {
        const char* shot;
        const char* caption;
        const char* text;
        std::function<void()> run;
    };
    Runs runs;
    const Case cases[] = {
        {"rpt-folder-dialog", "Categoria", "Registri",
         [&] {
             Select(fRegistri, 2);
             TfmQzRptFolder::RenameFolder(tree.get());
         }},
        {"rpt-template-dialog", "Report", "Pagella primo periodo",
         [&] {
             Select(tPagella, rkTemplate);
             // With templates read-only the clone would be a custom report, yet the dialog still
             // opens with the original's name, as the expected text shows.
             tree->TemplateReadOnly = true;
             TfmQzRptTemplate::CloneReport(fPagelle, tPagella, tree.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // The case is captured by reference, which holds because the driver is used up by c.run()
        // in the same pass of the loop.
        runs.Drive([&c](QObject* w) {
            auto* dialog = qobject_cast<TfmQzOkCancDlg*>(w);
            EXPECT_NE(dialog, nullptr);
            // A dialog of another class ends the run as cancelled, so the test fails without
            // blocking. The value is an int like dialog->result() below, since all returns of the
            // lambda must have one type.
            if (!dialog)
                return int(MessageBoxes::mrCancel);
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // A few rounds of events let layout and painting settle before positions are read and
            // the screen is taken.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            EXPECT_EQ(dialog->windowTitle(), QLatin1String(c.caption));
            auto* edit = dialog->findChild<TQzDBEdit*>();
            EXPECT_TRUE(edit && edit->isVisible());
            EXPECT_EQ(edit ? edit->text() : QString(), QString::fromUtf8(c.text));
            EXPECT_TRUE(dialog->buOk->isVisible());
            EXPECT_TRUE(dialog->buCancel->isVisible());
            EXPECT_EQ(dialog->buOk->text(), QStringLiteral("Conferma"));
            EXPECT_EQ(dialog->buCancel->text(), QStringLiteral("Annulla"));
            // Buttons on the bottom row, the edit above them, all inside the dialog.
            EXPECT_TRUE(dialog->rect().contains(dialog->buOk->geometry().translated(dialog->Panel1->pos())));
            // The bottom of the edit is brought into the dialog's coordinates. The + 1 lets the
            // two touch: with the panel at 60, a bottom edge of 60 passes and 61 fails.
            EXPECT_LT(edit->mapTo(dialog, QPoint(0, edit->height())).y(), dialog->Panel1->y() + 1);
            const QString folder = qEnvironmentVariable("TERVALIS_SHOT_DIR");
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                // execute() waits for the tool to finish, so the dialog is still open when the
                // screen is taken. Its result is not checked; a machine without the tool still
                // runs the test.
                QProcess::execute(QStringLiteral("import"),
                                  {QStringLiteral("-window"), QStringLiteral("root"),
                                   QDir(folder).filePath(QLatin1String(c.shot) + QStringLiteral(".png"))});
            }
            // Leaving by the cancel button means that neither the rename nor the clone writes
            // anything. The dialog's own result is then handed back as the outcome of the modal
            // run.
            QTest::mouseClick(dialog->buCancel, Qt::LeftButton);
            return dialog->result();
        });
        c.run();
    }
    EXPECT_EQ(runs.Count(), 2);
}

}  // namespace
