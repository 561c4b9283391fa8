#pragma once
// The report store with a report tree shown for application "QZV", its nodes laid out by hand as a fill lays
// them out (folders of QZV nested, reports under their folders, custom report 3 at the root), and drivers that
// answer the folder and report dialogs with simulated keys and clicks.
#include "ReportStoreFixture.h"

#include "framework/QzCDBCtrls.h"
#include "framework/QzFOkCancDlg.h"
#include "report/export/core/FR_E_Start.h"
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzURptUtil.h"
#include "tests/support/TestHelpers.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

class RptTreeTest : public ReportStoreTest {
protected:
    void SetUp() override
    {
        ReportStoreTest::SetUp();
        // As the program starts them: the export filters before any tree, whose report module offers them.
        frExportStart();
        tree = std::make_unique<TQzRptTreeView>();
        tree->resize(300, 400);
        tree->SetCodAppl(QStringLiteral("QZV"));
        // Nodes laid out by hand: the fill is not under test here.
        tree->clear();
        QTreeWidgetItem* pagelle = QzRptAddNode(tree.get(), nullptr, QStringLiteral("Pagelle"), fPagelle, 0);
        QTreeWidgetItem* scrutini = QzRptAddNode(tree.get(), pagelle, QStringLiteral("Scrutini"), fScrutini, 2);
        QzRptAddNode(tree.get(), scrutini, QStringLiteral("archivio"), fArchivio, 0);
        QzRptAddNode(tree.get(), scrutini, QStringLiteral("Tabellone"), tTabellone, 4);
        QzRptAddNode(tree.get(), scrutini, QStringLiteral("Tabellone ridotto"), cRidotto, 5);
        QzRptAddNode(tree.get(), pagelle, QStringLiteral("Pagella primo periodo"), tPagella, 4);
        QzRptAddNode(tree.get(), pagelle, QStringLiteral("Pagella classi prime"), cPrime, 5);
        QTreeWidgetItem* registri = QzRptAddNode(tree.get(), nullptr, QStringLiteral("Registri"), fRegistri, 2);
        QzRptAddNode(tree.get(), registri, QStringLiteral("Elenco alunni"), tElenco, 4);
        QzRptAddNode(tree.get(), nullptr, QStringLiteral("Pagella altrove"), cAltrove, 5);
        QzRptSortTree(tree.get());
        {
            // Opened without the tree seeing it, so the kinds stay as laid out.
            const QSignalBlocker quiet(tree.get());
            tree->expandAll();
        }
        tree->TemplateReadOnly = false;
    }
    void TearDown() override
    {
        tree.reset();
        frExportStop();
        ReportStoreTest::TearDown();
    }

    QTreeWidgetItem* Select(int id, int kind)
    {
        QTreeWidgetItem* node = QzRptFindNode(tree.get(), id, kind);
        EXPECT_NE(node, nullptr) << id << " " << kind;
        tree->setCurrentItem(node);
        return node;
    }
    // The texts of the children of a node (the roots without one).
    QStringList Children(QTreeWidgetItem* parent) const
    {
        QTreeWidgetItem* root = parent ? parent : tree->invisibleRootItem();
        QStringList texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts.append(root->child(i)->text(0));
        return texts;
    }
    void ShowTree()
    {
        tree->show();
        tree->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tree.get()));
    }

    // Answers a folder or report dialog: checks its caption, types `name` over the edit's text (none: leaves it)
    // and clicks "Conferma"; with `cancel` clicks "Annulla" instead. `shown` receives the edit's text as shown.
    static TestSupport::ModalRunRecorder::Driver Dialog(const QString& caption, std::optional<QString> name,
                                                        QString* shown = nullptr, bool cancel = false)
    {
        return [=](QObject* w) {
            auto* dialog = qobject_cast<TfmQzOkCancDlg*>(w);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return int(MessageBoxes::mrCancel);
            EXPECT_EQ(dialog->windowTitle(), caption);
            EXPECT_EQ(dialog->buOk->text(), QStringLiteral("Conferma"));
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            auto* edit = dialog->findChild<TQzDBEdit*>();
            EXPECT_NE(edit, nullptr);
            if (edit && shown)
                *shown = edit->text();
            if (edit && name) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, *name);
            }
            QTest::mouseClick(cancel ? dialog->buCancel : dialog->buOk, Qt::LeftButton);
            return dialog->result();
        };
    }

    std::unique_ptr<TQzRptTreeView> tree;
};
