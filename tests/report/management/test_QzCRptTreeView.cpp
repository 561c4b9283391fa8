// The report tree filled from the report store: the folders of one application with their reports, kinds, order,
// what F5 keeps, the two errors; the commands' enabling over node kinds, the profile check, the owning command's
// veto and notification; the dialogs run through the tree; drag and drop.
#include "RptTreeFixture.h"
#include "ScriptedDesigner.h"

#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCWoalCont.h"
#include "report/designer/core/FR_DsgFile.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_ClassUi.h"
#include "framework/QzUMessages.h"
#include "platform/ui/ActnList.h"
#include "report/management/QzCfrReport.h"
#include "report/management/QzMRptFR.h"
#include "report/management/QzMRptTreeView.h"
#include "tests/framework/PrintQString.h"

#include <QAction>
#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include <ostream>

namespace {

// The tree as text: "text(kind)" per node, children in brackets, an expanded folder marked with "+".
QString TreeDump(const QTreeWidgetItem* node)
{
    QString out = node->text(0) + u'(' + QString::number(QzRptNodeKind(node)) + u')';
    if (node->isExpanded())
        out += u'+';
    if (node->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children.append(TreeDump(node->child(i)));
        out += u'[' + children.join(u' ') + u']';
    }
    return out;
}

QString TreeDump(const QTreeWidget& tree)
{
    QStringList roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots.append(TreeDump(tree.topLevelItem(i)));
    return roots.join(u' ');
}

// A tree of "QZV" as the fill makes it, owned by a report command whose events are recorded.
class FilledTreeTest : public RptTreeTest {
protected:
    void SetUp() override
    {
        RptTreeTest::SetUp();
        command = std::make_unique<TQzAttReport>();
        command->BeforeExecute = [this](TQzCustomAtt* sender, bool& canContinue) {
            EXPECT_EQ(sender, command.get());
            events.append(QStringLiteral("before:%1").arg(tree->ActionIndex()));
            canContinue = !veto;
        };
        command->AfterExecute = [this](QObject* sender) {
            EXPECT_EQ(sender, command.get());
            events.append(QStringLiteral("after"));
        };
        tree = std::make_unique<TQzRptTreeView>();
        tree->resize(320, 420);
        tree->SetActivation(command.get());
        tree->SetCodAppl(QStringLiteral("QZV"));
    }
    void TearDown() override
    {
        tree.reset();
        command.reset();
        RptTreeTest::TearDown();
    }

    TdmQzRptTreeView& Module() const { return *tree->Module(); }
    QTreeWidgetItem* Node(int id, int kind) const { return QzRptFindNode(tree.get(), id, kind); }
    QPoint Center(QTreeWidgetItem* node) const { return tree->visualItemRect(node).center(); }
    // One letter per command in list order when enabled, "-" when disabled; "n" when "Report..." is hidden (a
    // hidden action also reads as disabled).
    QString States() const
    {
        static const char letters[] = "PMSCDRFNIE";
        QString out;
        for (int i = 0; i < TdmQzRptTreeView::raCount; ++i)
            out += Module().Action(i)->isEnabled() ? QChar::fromLatin1(letters[i]) : u'-';
        if (!Module().acNewReport->isVisible())
            out += u'n';
        return out;
    }

    std::unique_ptr<TQzAttReport> command;
    QStringList events;
    bool veto = false;
};

// ---- the fill

TEST_F(FilledTreeTest, FillShowsTheApplicationsFoldersNestedWithTheirReportsInOrder)
{
    // Names in lower case sort among the others without regard to case, at every level.
    AddFolder(appQzv, std::nullopt, QStringLiteral("bozze"), false);
    AddTemplate(fRegistri, QStringLiteral("alunni ritirati"), TemplateBytes(QStringLiteral("R")), {});
    tree->Refresh();
    EXPECT_EQ(TreeDump(*tree),
              QStringLiteral("bozze(2) Pagelle(0)[Scrutini(2)[archivio(0) Tabellone(4) Tabellone ridotto(5)] "
                             "Pagella classi prime(5) Pagella primo periodo(4)] "
                             "Registri(2)[alunni ritirati(4) Elenco alunni(4)] Pagella altrove(5)"));
    // Nodes carry their rows' ids; the other application's folder and template are not shown.
    EXPECT_EQ(QzRptNodeId(tree->topLevelItem(1)), fPagelle);
    EXPECT_NE(Node(cAltrove, rkCustom), nullptr);
    EXPECT_EQ(Node(cAltrove, rkCustom)->parent(), nullptr);
    EXPECT_EQ(Node(tEsterno, rkTemplate), nullptr);
    EXPECT_EQ(QzRptFindFolder(tree.get(), fAltro), nullptr);
    // The images are those of the kinds.
    EXPECT_FALSE(Node(fPagelle, rkFolderCloseLocked)->icon(0).isNull());
    EXPECT_EQ(Node(cPrime, rkCustom)->icon(0).cacheKey(), tree->KindIcon(rkCustom).cacheKey());
    // Stored templates are editable once filled; nothing is selected.
    EXPECT_FALSE(tree->TemplateReadOnly);
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(FilledTreeTest, F5KeepsExpandedFoldersAndTheSelectedNode)
{
    ShowTree();
    Node(fPagelle, rkFolderCloseLocked)->setExpanded(true);
    Node(fScrutini, rkFolderClose)->setExpanded(true);
    Select(cRidotto, rkCustom);
    // Rows added after the expanded folders leave their positions as they were.
    AddTemplate(fRegistri, QStringLiteral("Registro di classe"), TemplateBytes(QStringLiteral("R")), {});
    QTest::keyClick(tree.get(), Qt::Key_F5);
    EXPECT_EQ(TreeDump(*tree),
              QStringLiteral("Pagelle(1)+[Scrutini(3)+[archivio(0) Tabellone(4) Tabellone ridotto(5)] "
                             "Pagella classi prime(5) Pagella primo periodo(4)] "
                             "Registri(2)[Elenco alunni(4) Registro di classe(4)] Pagella altrove(5)"));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected(), Node(cRidotto, rkCustom));
    EXPECT_TRUE(Module().acModify->isEnabled());

    // A folder renamed meanwhile stays closed; the nodes after it keep their state by position.
    Select(fRegistri, rkFolderClose);
    Exec(QStringLiteral("UPDATE TYRfo_RptFolder SET sYRfoDesc = 'Pagelle 2026' WHERE iYRfoId = :ID"),
         {{QStringLiteral("ID"), fPagelle}});
    QTest::keyClick(tree.get(), Qt::Key_F5);
    EXPECT_EQ(TreeDump(*tree),
              QStringLiteral("Pagelle 2026(0)[Scrutini(3)+[archivio(0) Tabellone(4) Tabellone ridotto(5)] "
                             "Pagella classi prime(5) Pagella primo periodo(4)] "
                             "Registri(2)[Elenco alunni(4) Registro di classe(4)] Pagella altrove(5)"));
    EXPECT_EQ(tree->Selected(), Node(fRegistri, rkFolderClose));
}

TEST_F(FilledTreeTest, SelectNodeOpensTheFoldersAboveTheNodeAndSelectsIt)
{
    tree->SelectNode(tTabellone, rkTemplate);
    EXPECT_EQ(tree->Selected(), Node(tTabellone, rkTemplate));
    EXPECT_TRUE(Node(fPagelle, rkFolderOpenLocked) && Node(fScrutini, rkFolderOpen));
    // The kind must match too; no match leaves no selection.
    tree->SelectNode(fArchivio, rkFolderClose);
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(FilledTreeTest, ASelectedNodeThatIsGoneLeavesNoSelection)
{
    Select(tElenco, rkTemplate);
    Exec(QStringLiteral("DELETE FROM TYRpt_RptTemplate WHERE iYRptId = :ID"), {{QStringLiteral("ID"), tElenco}});
    tree->Refresh();
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(States(), QStringLiteral("------F---"));
}

struct TreeFillErrorCase {
    const char* name;
    const char* code;
    bool connection;
    const char* message;
};

void PrintTo(const TreeFillErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeFillErrorTable : public ReportStoreTest, public ::testing::WithParamInterface<TreeFillErrorCase> {};

TEST_P(TreeFillErrorTable, RaisesItsError)
{
    const TreeFillErrorCase& c = GetParam();
    if (!c.connection)
        SetQzSQLConnection(nullptr);
    TQzRptTreeView tree;
    try {
        tree.SetCodAppl(QString::fromLatin1(c.code));
        FAIL() << "no error";
    } catch (const EQzError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fill, TreeFillErrorTable,
    ::testing::Values(TreeFillErrorCase{"NoCode", "", true, "Manca il codice applicazione dei report"},
                      TreeFillErrorCase{"NoConnection", "QZV", false,
                                    "Variabile Globale Connessione non assegnata qqoQzGlobConn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilledTreeTest, ExpandingAndCollapsingShowTheFolderOpenOrClosedAndSelectIt)
{
    QTreeWidgetItem* pagelle = Node(fPagelle, rkFolderCloseLocked);
    QTreeWidgetItem* registri = Node(fRegistri, rkFolderClose);
    pagelle->setExpanded(true);
    EXPECT_EQ(QzRptNodeKind(pagelle), rkFolderOpenLocked);
    EXPECT_EQ(tree->Selected(), pagelle);
    registri->setExpanded(true);
    EXPECT_EQ(QzRptNodeKind(registri), rkFolderOpen);
    EXPECT_EQ(tree->Selected(), registri);
    pagelle->setExpanded(false);
    EXPECT_EQ(QzRptNodeKind(pagelle), rkFolderCloseLocked);
    EXPECT_EQ(tree->Selected(), pagelle);
    EXPECT_EQ(pagelle->icon(0).cacheKey(), tree->KindIcon(rkFolderCloseLocked).cacheKey());
}

// ---- enabling of the commands

struct TreeStateCase {
    const char* name;
    int which;  // 0 none, 1 locked empty folder, 2 locked folder with children, 3 open folder, 4 template, 5 custom
    bool readOnly;
    const char* states;
};

void PrintTo(const TreeStateCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeStateTable : public FilledTreeTest, public ::testing::WithParamInterface<TreeStateCase> {};

TEST_P(TreeStateTable, FollowsTheSelectedNodeAndTemplateReadOnly)
{
    const TreeStateCase& c = GetParam();
    // Another selection first, so the one under test is a change.
    Select(tElenco, rkTemplate);
    tree->TemplateReadOnly = c.readOnly;
    const std::pair<int, int> nodes[] = {{0, 0},
                                         {fArchivio, rkFolderCloseLocked},
                                         {fPagelle, rkFolderCloseLocked},
                                         {fScrutini, rkFolderClose},
                                         {tTabellone, rkTemplate},
                                         {cRidotto, rkCustom}};
    if (c.which == 0) {
        tree->SelectNode(QVariant(), -1);
    } else {
        Select(nodes[c.which].first, nodes[c.which].second);
    }
    EXPECT_EQ(States(), QString::fromLatin1(c.states));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TreeStateTable,
    ::testing::Values(TreeStateCase{"NoneReadOnly", 0, true, "------F---n"},
                      TreeStateCase{"NoneEditable", 0, false, "------F---"},
                      TreeStateCase{"LockedEmptyFolderReadOnly", 1, true, "------F---n"},
                      TreeStateCase{"LockedEmptyFolderEditable", 1, false, "----DRFNI-"},
                      TreeStateCase{"LockedFolderWithChildrenEditable", 2, false, "-----RFNI-"},
                      TreeStateCase{"OpenFolderWithChildrenReadOnly", 3, true, "-----RF---n"},
                      TreeStateCase{"TemplateReadOnly", 4, true, "P-SC-----En"},
                      TreeStateCase{"TemplateEditable", 4, false, "PMSCDR-NIE"},
                      TreeStateCase{"CustomReadOnly", 5, true, "PMSCDR--IEn"},
                      TreeStateCase{"CustomEditable", 5, false, "PMSCDR-NIE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilledTreeTest, ModuleHoldsTheCommandsMenuAndImagesTheTreeUses)
{
    QStringList captions;
    for (QAction* a : Module().alRptTreeView->Actions())
        captions.append(a->text());
    EXPECT_EQ(captions, (QStringList{"Anteprima", "Modifica", "Stampa", "Duplica...", "Elimina...", "Rinomina...",
                                     "Categoria...", "Report...", "Importa...", "Esporta..."}));
    const int masks[] = {192, 448, 192, 448, 448, 448, 448, 448, 448, 64};
    for (int i = 0; i < TdmQzRptTreeView::raCount; ++i)
        EXPECT_EQ(TdmQzRptTreeView::ProfileMask(i), masks[i]) << i;
    QStringList menu;
    for (QAction* a : Module().puRptTreeView->actions()) {
        if (a->isSeparator())
            menu.append(QStringLiteral("|"));
        else if (a->menu())
            menu.append(a->text() + u'{' + a->menu()->actions().value(0)->text() + u',' +
                        a->menu()->actions().value(1)->text() + u'}');
        else
            menu.append(a->text());
    }
    EXPECT_EQ(menu.join(u' '), QStringLiteral("Anteprima Modifica Stampa | Duplica... Elimina... Rinomina... | "
                                             "Nuovo{Categoria...,Report...} | Importa... Esporta..."));
    EXPECT_EQ(Module().puRptTreeView->defaultAction(), Module().acPreview);
    EXPECT_EQ(tree->PopupMenu(), Module().puRptTreeView);
    EXPECT_EQ(tree->Images(), Module().ilRptTreeView);
    EXPECT_EQ(Module().ilRptTreeView->Count(), 6);
}

// ---- running a command

TEST_F(FilledTreeTest, AUserWithoutTheProfileIsRefusedBeforeTheCommandIsAsked)
{
    TestSupport::MessageBoxRecorder boxes;
    connection->UserProfile = 192;
    Select(cPrime, rkCustom);
    ASSERT_TRUE(Module().acModify->isEnabled());
    Module().acModify->trigger();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Operazione non consentita all'utente mrossi"));
    EXPECT_TRUE(events.isEmpty());
    // The same user may preview: the command is asked (and vetoes here, so nothing runs).
    veto = true;
    Module().acPreview->trigger();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(events, QStringList{QStringLiteral("before:0")});
}

TEST_F(FilledTreeTest, AVetoStopsEveryCommandAndTellsItsIndex)
{
    TestSupport::MessageBoxRecorder boxes;
    TestSupport::ModalRunRecorder runs;
    veto = true;
    Select(cPrime, rkCustom);
    for (int i = 0; i < TdmQzRptTreeView::raCount; ++i) {
        if (i == TdmQzRptTreeView::raNewFolder)
            Select(fPagelle, rkFolderCloseLocked);
        Module().Execute(i);
    }
    QStringList expected;
    for (int i = 0; i < TdmQzRptTreeView::raCount; ++i)
        expected.append(QStringLiteral("before:%1").arg(i));
    EXPECT_EQ(events, expected);
    EXPECT_EQ(runs.Count(), 0);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpc_RptCustom")), 3);
}

TEST_F(FilledTreeTest, AfterEventFollowsADoneCommandOnly)
{
    TestSupport::ModalRunRecorder runs;
    QTreeWidgetItem* registri = Select(fRegistri, rkFolderClose);
    runs.Drive(Dialog(QStringLiteral("Categoria"), std::nullopt, nullptr, true));
    Module().acRename->trigger();
    EXPECT_EQ(events, QStringList{QStringLiteral("before:5")});
    events.clear();
    runs.Drive(Dialog(QStringLiteral("Categoria"), QStringLiteral("Registri 2026")));
    Module().acRename->trigger();
    EXPECT_EQ(events, (QStringList{QStringLiteral("before:5"), QStringLiteral("after")}));
    EXPECT_EQ(registri->text(0), QStringLiteral("Registri 2026"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sYRfoDesc FROM TYRfo_RptFolder WHERE iYRfoId = :ID"),
                     {{QStringLiteral("ID"), fRegistri}}),
              QVariant(QStringLiteral("Registri 2026")));
}

// ---- mouse

TEST_F(FilledTreeTest, RightClickSelectsAndShowsTheMenuAClickOnEmptySpaceClearsTheSelection)
{
    ShowTree();
    QWidget* viewport = tree->viewport();
    QTreeWidgetItem* registri = Node(fRegistri, rkFolderClose);
    // The click, then the menu request the platform sends after a right press.
    const auto rightClick = [&](QPoint at) {
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
    };
    rightClick(Center(registri));
    EXPECT_EQ(tree->Selected(), registri);
    EXPECT_TRUE(tree->PopupMenu()->isVisible());
    EXPECT_TRUE(Module().acNewFolder->isEnabled());
    EXPECT_FALSE(Module().acPreview->isEnabled());
    tree->PopupMenu()->hide();

    const QPoint empty(10, viewport->height() - 5);
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    rightClick(empty);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_TRUE(tree->PopupMenu()->isVisible());
    EXPECT_EQ(States(), QStringLiteral("------F---"));
    tree->PopupMenu()->hide();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, Center(registri));
    EXPECT_EQ(tree->Selected(), registri);
    EXPECT_EQ(tree->DragNode(), registri);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->DragNode(), nullptr);
}

// ---- drag and drop

struct TreeDropCase {
    const char* name;
    int node;      // 0 template "Tabellone", 1 custom "Tabellone ridotto", 2 custom at the root, 3 folder "archivio"
    bool readOnly;
    int target;    // 0 "Scrutini", 1 "Registri", 2 "Pagelle", 3 report "Elenco alunni"
    bool dragged;  // the drag begins
    bool moved;
    int profile = 0;     // the user's profile when not the fixture's
    bool veto = false;   // the owning command refuses
};

void PrintTo(const TreeDropCase& c, std::ostream* os)
{
    *os << c.name;
}

class TreeDropTable : public FilledTreeTest, public ::testing::WithParamInterface<TreeDropCase> {};

TEST_P(TreeDropTable, MovesTheRowAndTheNodeOnlyWhereAllowed)
{
    const TreeDropCase& c = GetParam();
    TestSupport::MessageBoxRecorder boxes;
    if (c.profile)
        connection->UserProfile = c.profile;
    veto = c.veto;
    ShowTree();
    for (int folder : {fPagelle, fScrutini, fRegistri})
        QzRptFindFolder(tree.get(), folder)->setExpanded(true);
    tree->TemplateReadOnly = c.readOnly;
    const std::pair<int, int> nodes[] = {
        {tTabellone, rkTemplate}, {cRidotto, rkCustom}, {cAltrove, rkCustom}, {fArchivio, rkFolderCloseLocked}};
    QTreeWidgetItem* node = Node(nodes[c.node].first, nodes[c.node].second);
    QTreeWidgetItem* const targets[] = {QzRptFindFolder(tree.get(), fScrutini),
                                        QzRptFindFolder(tree.get(), fRegistri),
                                        QzRptFindFolder(tree.get(), fPagelle), Node(tElenco, rkTemplate)};
    QTreeWidgetItem* target = targets[c.target];
    ASSERT_TRUE(node && target);
    QTreeWidgetItem* const oldParent = node->parent();
    const QString table = nodes[c.node].second == rkTemplate ? QStringLiteral("TYRpt_RptTemplate WHERE iYRptId")
                                                             : QStringLiteral("TYRpc_RptCustom WHERE iYRpcId");
    const QString folderOfRow = QStringLiteral("SELECT iYRfoId FROM ") + table + QStringLiteral(" = :ID");
    const QVariant folderBefore = Scalar(folderOfRow, {{QStringLiteral("ID"), nodes[c.node].first}});

    // Pressed, then moved with the button held far enough to begin a drag.
    QWidget* viewport = tree->viewport();
    const QPoint from = Center(node);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (const QPoint to : {from + QPoint(0, 2), from + QPoint(0, 40)}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, 40));
    EXPECT_EQ(tree->DragNode() != nullptr, c.dragged);

    // What the drag brings over the target, as the tree's own drags carry it.
    QMimeData mime;
    mime.setData(tree->model()->mimeTypes().value(0), QByteArray());
    const QPointF at = Center(target);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent over(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &over);
    // The profile and the veto are asked when the report is dropped.
    const bool asked = c.moved || c.profile || c.veto;
    EXPECT_EQ(over.isAccepted(), asked);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);

    // A move is a rename of the row: its profile, its veto (index 5) and its after-event.
    if (c.profile) {
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, QStringLiteral("Operazione non consentita all'utente mrossi"));
        EXPECT_TRUE(events.isEmpty());
    } else {
        EXPECT_EQ(boxes.Count(), 0);
        const QStringList expected = !asked   ? QStringList()
                                     : c.veto ? QStringList{QStringLiteral("before:5")}
                                              : QStringList{QStringLiteral("before:5"), QStringLiteral("after")};
        EXPECT_EQ(events, expected);
    }

    const QVariant folderAfter = Scalar(folderOfRow, {{QStringLiteral("ID"), nodes[c.node].first}});
    if (c.moved) {
        EXPECT_EQ(folderAfter.toInt(), QzRptNodeId(target));
        EXPECT_EQ(node->parent(), target);
        EXPECT_EQ(tree->Selected(), node);
        QStringList sorted = Children(target);
        std::sort(sorted.begin() + (c.target == 2 ? 1 : 0), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(Children(target), sorted);
    } else {
        EXPECT_EQ(folderAfter, folderBefore);
        EXPECT_EQ(node->parent(), oldParent);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drops, TreeDropTable,
    ::testing::Values(TreeDropCase{"CustomOntoItsOwnFolder", 1, false, 0, true, false},
                      TreeDropCase{"CustomOntoAnotherFolder", 1, true, 1, true, true},
                      TreeDropCase{"TemplateWhileReadOnly", 0, true, 1, false, false},
                      TreeDropCase{"TemplateWhileEditable", 0, false, 2, true, true},
                      TreeDropCase{"RootReportOntoAFolder", 2, false, 2, true, true},
                      TreeDropCase{"FolderIsNotDragged", 3, false, 1, false, false},
                      TreeDropCase{"OntoAReport", 1, false, 3, true, false},
                      TreeDropCase{"ByAReadOnlyUser", 1, true, 1, true, false, 192},
                      TreeDropCase{"VetoedByTheCommand", 1, true, 1, true, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the dialogs run from the tree

TEST_F(FilledTreeTest, NewFolderTakesTheKindARefillGivesIt)
{
    TestSupport::ModalRunRecorder runs;
    QTreeWidgetItem* registri = Select(fRegistri, rkFolderClose);
    runs.Drive(Dialog(QStringLiteral("Categoria"), QStringLiteral("Verbali")));
    Module().acNewFolder->trigger();
    EXPECT_EQ(events, (QStringList{QStringLiteral("before:6"), QStringLiteral("after")}));
    // Made while templates are editable, so locked: shown as a locked folder at once, as after F5.
    QTreeWidgetItem* node = tree->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), registri);
    EXPECT_EQ(node->text(0), QStringLiteral("Verbali"));
    EXPECT_EQ(QzRptNodeKind(node), rkFolderCloseLocked);
    const int id = QzRptNodeId(node);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT iLocked FROM TYRfo_RptFolder WHERE iYRfoId = :ID"),
                     {{QStringLiteral("ID"), id}})
                  .toInt(),
              1);
    tree->Refresh();
    EXPECT_EQ(tree->Selected(), Node(id, rkFolderCloseLocked));
    EXPECT_EQ(Children(Node(fRegistri, rkFolderOpen)), (QStringList{"Verbali", "Elenco alunni"}));
}

TEST_F(FilledTreeTest, NewReportRenameAndDeleteThroughTheTree)
{
    TestSupport::ModalRunRecorder runs;
    TestSupport::MessageBoxRecorder boxes;
    QTreeWidgetItem* registri = Select(fRegistri, rkFolderClose);
    runs.Drive(Dialog(QStringLiteral("Report"), QStringLiteral("Circolare")));
    Module().acNewReport->trigger();
    QTreeWidgetItem* report = tree->Selected();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->parent(), registri);
    EXPECT_EQ(QzRptNodeKind(report), rkTemplate);
    const int id = QzRptNodeId(report);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT iYRfoId FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                     {{QStringLiteral("ID"), id}})
                  .toInt(),
              fRegistri);
    EXPECT_EQ(Children(registri), (QStringList{"Circolare", "Elenco alunni"}));

    // A report's rename goes to its own row; the node is put in order again.
    runs.Drive(Dialog(QStringLiteral("Report"), QStringLiteral("Zeta circolare")));
    Module().acRename->trigger();
    EXPECT_EQ(Children(registri), (QStringList{"Elenco alunni", "Zeta circolare"}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT sYRptDesc FROM TYRpt_RptTemplate WHERE iYRptId = :ID"),
                     {{QStringLiteral("ID"), id}}),
              QVariant(QStringLiteral("Zeta circolare")));

    // Deleted after the confirmation: the row, the node, and its previous sibling selected.
    boxes.Answer(MessageBoxes::mrYes);
    Module().acDelete->trigger();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpt_RptTemplate WHERE iYRptId = %1").arg(id)), 0);
    EXPECT_EQ(Children(registri), QStringList{"Elenco alunni"});
    EXPECT_EQ(tree->Selected(), Node(tElenco, rkTemplate));
    EXPECT_EQ(events, (QStringList{"before:7", "after", "before:5", "after", "before:4", "after"}));
}

TEST_F(FilledTreeTest, ADatabaseRefusalIsShownAndLeavesTheTree)
{
    TestSupport::MessageBoxRecorder boxes;
    // Custom reports derive from this template: the database refuses to delete it.
    Select(tPagella, rkTemplate);
    boxes.Answer(MessageBoxes::mrYes);
    Module().acDelete->trigger();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().icon, MessageBoxes::Icon::Error);
    EXPECT_NE(Node(tPagella, rkTemplate), nullptr);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TYRpt_RptTemplate")), 4);
    EXPECT_EQ(events, QStringList{"before:4"});
}

// ---- two report commands in one outlook bar

class TreeBarTest : public ReportStoreTest {
protected:
    void SetUp() override
    {
        ReportStoreTest::SetUp();
        frInstallEngineUi();
        frExportStart();
        m_previousPreview = frPreviewHook;
        frPreviewHook.Show = [this](TfrReport&, const QString& caption) { shown.append(caption); };
        m_previousDesigner = frDesignerClass;
        // Each run records the report it is given and adds an object to it before saving.
        frDesignerClass = [this](bool) -> TfrReportDesigner* {
            return new ScriptedDesigner([this](ScriptedDesigner& d) {
                TfrReport* report = frActiveReport;
                designed.append(report->FileName);
                auto* memo = new TfrMemoView;
                memo->Name = QStringLiteral("Disegnato");
                report->Pages[0]->Add(memo);
                EXPECT_TRUE(d.Commands().Save());
            });
        };
        bar = std::make_unique<TmxOutlookBar>();
        bar->resize(260, 520);
        container = std::make_unique<TQzOLWoalCont>();
        container->SetRealControl(bar.get());
        page = new TQzApgPage(&owner);
        page->SetCaption(QStringLiteral("Stampe"));
        page->SetWoalContainer(container.get());
    }
    void TearDown() override
    {
        container.reset();
        bar.reset();
        frDesignerClass = m_previousDesigner;
        frPreviewHook = m_previousPreview;
        frExportStop();
        ReportStoreTest::TearDown();
    }
    TQzAttReport* AddCommand(const QString& caption, const QString& code)
    {
        auto* command = new TQzAttReport(&owner);
        command->SetCaption(caption);
        command->SetCodAppl(code);
        command->SetParentPage(page);
        return command;
    }
    static QTreeWidgetItem* Pick(TQzRptTreeView* tree, int id, int kind)
    {
        QTreeWidgetItem* node = QzRptFindNode(tree, id, kind);
        EXPECT_NE(node, nullptr);
        tree->setCurrentItem(node);
        return node;
    }
    QStringList Objects(const QString& sql, int id)
    {
        TfrReport report;
        QBuffer buffer;
        buffer.setData(Blob(sql, id));
        buffer.open(QIODevice::ReadOnly);
        report.LoadTemplateFromStream(buffer);
        QStringList names;
        for (TfrPage* p : report.Pages.Pages())
            for (TfrView* v : p->Objects())
                names.append(v->Name);
        return names;
    }

    QObject owner;
    std::unique_ptr<TmxOutlookBar> bar;
    std::unique_ptr<TQzOLWoalCont> container;
    TQzApgPage* page = nullptr;
    QStringList shown;
    QStringList designed;

private:
    TfrPreviewHook m_previousPreview;
    std::function<TfrReportDesigner*(bool)> m_previousDesigner;
};

TEST_F(TreeBarTest, TwoReportCommandsEachWithItsTreePreviewAndDesign)
{
    TQzAttReport* school = AddCommand(QStringLiteral("Report"), QStringLiteral("QZV"));
    TQzAttReport* other = AddCommand(QStringLiteral("Altri report"), QStringLiteral("ALT"));
    QStringList events;
    school->AfterExecute = [&](QObject*) { events.append(QStringLiteral("school")); };
    other->AfterExecute = [&](QObject*) { events.append(QStringLiteral("other")); };
    container->Build();
    auto* schoolTree = qobject_cast<TQzRptTreeView*>(school->Control());
    auto* otherTree = qobject_cast<TQzRptTreeView*>(other->Control());
    ASSERT_TRUE(schoolTree && otherTree);
    EXPECT_EQ(schoolTree->Activation(), school);
    EXPECT_EQ(otherTree->Activation(), other);
    EXPECT_EQ(schoolTree->topLevelItem(0)->text(0), QStringLiteral("Pagelle"));
    ASSERT_EQ(otherTree->topLevelItemCount(), 1);
    EXPECT_EQ(TreeDump(*otherTree), QStringLiteral("Altro programma(2)[Modulo esterno(4)]"));
    for (TQzRptTreeView* t : {schoolTree, otherTree})
        t->Module()->dmRptFR->frReport->ShowProgress = false;

    Pick(schoolTree, tElenco, rkTemplate);
    schoolTree->Module()->acPreview->trigger();
    Pick(otherTree, tEsterno, rkTemplate);
    otherTree->Module()->acPreview->trigger();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral(" - Elenco alunni"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral(" - Modulo esterno"))) << shown[1].toStdString();

    // Each design saves into the report of its own tree.
    Pick(schoolTree, cRidotto, rkCustom);
    schoolTree->Module()->acModify->trigger();
    Pick(otherTree, tEsterno, rkTemplate);
    otherTree->Module()->acModify->trigger();
    EXPECT_EQ(designed, (QStringList{"Tabellone ridotto", "Modulo esterno"}));
    const QString custom = QStringLiteral("SELECT bYRpcReport FROM TYRpc_RptCustom WHERE iYRpcId = :ID");
    const QString templ = QStringLiteral("SELECT bYRptReport FROM TYRpt_RptTemplate WHERE iYRptId = :ID");
    EXPECT_TRUE(Objects(custom, cRidotto).contains(QStringLiteral("Disegnato")));
    EXPECT_TRUE(Objects(templ, tEsterno).contains(QStringLiteral("Disegnato")));
    EXPECT_FALSE(Objects(templ, tTabellone).contains(QStringLiteral("Disegnato")));
    EXPECT_EQ(events, (QStringList{"school", "other", "school", "other"}));
}

TEST_F(TreeBarTest, TheLibraryEntersTheTreeAndTakesItAwayAgain)
{
    std::unique_ptr<TQzRptTreeViewIntf> made(QzCreateRptTreeView());
    EXPECT_NE(dynamic_cast<TQzRptTreeView*>(made.get()), nullptr);
    made.reset();
    QzReportManagementStop();
    EXPECT_EQ(QzCreateRptTreeView(), nullptr);
    TQzAttReport* command = AddCommand(QStringLiteral("Report"), QStringLiteral("QZV"));
    container->Build();
    EXPECT_EQ(command->Control(), nullptr);
    QzReportManagementStart();
}

TEST_F(TreeBarTest, DoubleClickPreviewsThenRunsTheCommand)
{
    TQzAttReport* school = AddCommand(QStringLiteral("Report"), QStringLiteral("QZV"));
    QStringList events;
    school->BeforeExecute = [&](TQzCustomAtt*, bool&) {
        events.append(QStringLiteral("before:%1").arg(qobject_cast<TQzRptTreeView*>(school->Control())->ActionIndex()));
    };
    school->AfterExecute = [&](QObject*) { events.append(QStringLiteral("after:%1").arg(shown.size())); };
    container->Build();
    auto* tree = qobject_cast<TQzRptTreeView*>(school->Control());
    ASSERT_NE(tree, nullptr);
    tree->Module()->dmRptFR->frReport->ShowProgress = false;
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    QTreeWidgetItem* node = Pick(tree, cAltrove, rkCustom);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(events, (QStringList{"before:0", "after:1", "before:0", "after:1"}));

    // On a folder nothing is previewed; the command still runs.
    events.clear();
    QTreeWidgetItem* folder = Pick(tree, fRegistri, rkFolderClose);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(folder).center());
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(events, (QStringList{"before:0", "after:1"}));
}

// ---- the look: with TERVALIS_SCREENSHOT_DIR naming a folder the pictures are kept there (run under Xvfb to see
// them as the screen shows them)

QString TreeShotFolder()
{
    static QTemporaryDir fallback;
    return qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR") ? qEnvironmentVariable("TERVALIS_SCREENSHOT_DIR")
                                                                 : fallback.path();
}

// The widget as drawn, and on a real display also the screen around it.
QImage TreeShot(QWidget& widget, const QString& name)
{
    const QImage shot = widget.grab().toImage();
    EXPECT_TRUE(shot.save(TreeShotFolder() + u'/' + name + QStringLiteral(".png")));
    if (qEnvironmentVariableIsSet("TERVALIS_SCREENSHOT_DIR") && QGuiApplication::platformName() != u"offscreen")
        if (QScreen* screen = widget.screen()) {
            QTest::qWait(200);
            screen->grabWindow(0).save(TreeShotFolder() + u'/' + name + QStringLiteral("-screen.png"));
        }
    return shot;
}

TEST_F(TreeBarTest, LookOfTheTreeItsMenuAndItsDialogs)
{
    TQzAttReport* school = AddCommand(QStringLiteral("Report"), QStringLiteral("QZV"));
    container->Build();
    auto* tree = qobject_cast<TQzRptTreeView*>(school->Control());
    ASSERT_NE(tree, nullptr);
    bar->move(20, 20);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    for (int folder : {fPagelle, fScrutini, fRegistri})
        QzRptFindFolder(tree, folder)->setExpanded(true);
    QTreeWidgetItem* custom = Pick(tree, cPrime, rkCustom);
    QApplication::processEvents();
    const QImage barShot = TreeShot(*bar, QStringLiteral("outlook-bar-tree"));
    // Each kind's image is drawn beside its node.
    const QRect row = tree->visualItemRect(custom);
    const QPoint iconAt = tree->viewport()->mapTo(bar.get(), QPoint(row.left() + 8, row.center().y()));
    EXPECT_NE(barShot.pixelColor(iconAt), barShot.pixelColor(iconAt.x(), iconAt.y() - row.height() / 2 + 1));

    const QPoint at = row.center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &request);
    QMenu* menu = tree->PopupMenu();
    ASSERT_TRUE(menu->isVisible());
    QApplication::processEvents();
    TreeShot(*menu, QStringLiteral("tree-menu"));
    menu->hide();

    TestSupport::ModalRunRecorder runs;
    const auto shoot = [](const QString& caption, const QString& name) {
        return [caption, name](QObject* w) {
            auto* dialog = qobject_cast<QWidget*>(w);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(MessageBoxes::mrCancel);
            EXPECT_EQ(dialog->windowTitle(), caption);
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            TreeShot(*dialog, name);
            return int(MessageBoxes::mrCancel);
        };
    };
    Pick(tree, fRegistri, rkFolderOpen);
    runs.Drive(shoot(QStringLiteral("Categoria"), QStringLiteral("dialog-categoria")));
    tree->Module()->acRename->trigger();
    Pick(tree, tElenco, rkTemplate);
    runs.Drive(shoot(QStringLiteral("Report"), QStringLiteral("dialog-report")));
    tree->Module()->acRename->trigger();
    EXPECT_EQ(runs.Classes(), (QStringList{"TfmQzRptFolder", "TfmQzRptTemplate"}));
}
}  // namespace
