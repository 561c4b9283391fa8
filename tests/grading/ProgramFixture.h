#pragma once
// The teacher's program on a fresh installation: a private registry naming a main folder with the built image
// library in LIB/ and an empty ETC/, the program made as its program block makes it, message boxes and modal runs
// answered by the test.
#include "report/engine/core/FR_ClassGlobals.h"
#include "tests/grading/GradingFixture.h"

#include "controls/FileEdit.h"
#include "controls/FileUtil.h"
#include "controls/ImgList.h"
#include "controls/mxOLButton.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCAtt.h"
#include "framework/QzCPar.h"
#include "framework/QzFDialog.h"
#include "framework/QzFSplash.h"
#include "grading/qidFMain.h"
#include "grading/qidFWDir.h"
#include "grading/qidMActivations.h"
#include "grading/qidUProgram.h"
#include "grading/qovFCarMat.h"
#include "grading/qovFCarSave.h"
#include "grading/qovFSelCarCls.h"
#include "grading/qovFSelCarClsMat.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "framework/QzCDBGrid.h"
#include "grading/qovRSelRO.h"
#include "grading/qovUSGGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/Screen.h"
#include "platform/ui/StatusBar.h"
#include "tests/support/ZipFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace GradingTest {

// The names and contents of an archive's entries, in the archive's order.
inline QList<std::pair<QString, QByteArray>> ArchiveEntries(const QString& path)
{
    QList<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return entries;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(za, i, 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        entries.append({QString::fromUtf8(st.name), data});
    }
    zip_close(za);
    return entries;
}

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::ResetPlatformState();
        QzConfig::Finalize();
        // The program prints through the report engine, started before it as main() does.
        frEngineStart();
        ASSERT_TRUE(m_root.isValid());
        RegistryStore::SetFolder(m_root.filePath(QStringLiteral("registry")));
        QDir().mkpath(m_root.filePath(QStringLiteral("registry")));
        QDir().mkpath(MainDir() + QStringLiteral("ETC"));
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll")));
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
        reg.WriteString(QStringLiteral("MainDir"), MainDir());
        TfmQzSplash::SetDelayOverride(0);
        Screen::SetSize({640, 480});
        boxes = std::make_unique<TestSupport::MessageBoxRecorder>();
        runs = std::make_unique<TestSupport::ModalRunRecorder>();
    }

    void TearDown() override
    {
        // Open windows leave before the program, as the user closes them.
        program.reset();
        Flush();
        frEngineStop();
        runs.reset();
        boxes.reset();
        TfmQzSplash::SetDelayOverride(-1);
        RegistryStore::SetFolder({});
        QzConfig::Finalize();
    }

    static void Flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QString Root() const { return m_root.path() + u'/'; }
    QString MainDir() const { return m_root.filePath(QStringLiteral("main")) + u'/'; }
    QString PercIni() const { return MainDir() + QStringLiteral("ETC/qidPerc.ini"); }
    QString DefaultFolder() const { return MainDir() + QStringLiteral("USR/QID/"); }

    // qidPerc.ini naming the working folder as the dialog stores it.
    void SetWorkingFolder(const QString& folder)
    {
        QDir().mkpath(folder);
        WriteBytes(PercIni(), Win1252::Encode(QStringLiteral("[Percorso]\r\nPercorso=%1\r\n").arg(folder)));
    }

    // The demo's files in the folder.
    static void CopyDemoInto(const QString& folder)
    {
        QDir().mkpath(folder);
        const QDir school(SamplesDir() + QStringLiteral("/school"));
        for (const QString& f : school.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(school.filePath(f), folder + f));
    }

    // The program made and shown; its first activation has run.
    void Start()
    {
        program = std::make_unique<TqidProgram>();
        TfmqidMain* main = program->Main();
        main->setWindowState(Qt::WindowNoState);
        main->resize(1000, 700);
        main->show();
        main->activateWindow();
        // The package's progress window may take the activation from it once the first activation has run.
        QDeadlineTimer deadline(10000);
        while (main->FirstActivation && !deadline.hasExpired())
            QTest::qWait(10);
        Flush();
        ASSERT_FALSE(main->FirstActivation);
    }

    TfmqidMain* Main() const { return program->Main(); }
    TdmqidActivations* Dm() const { return program->Activations(); }
    QString Panel(int i) const { return Main()->ubMain->Panel(i)->Text(); }
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& r : boxes->Requests())
            texts.append(r.text);
        return texts;
    }

    // The working-folder dialog's run: the edit's text as it opened, then the text typed and OK or Cancel.
    void AnswerFolderDialog(QString* shown, std::optional<QString> typed, bool ok)
    {
        runs->Drive([=](QObject* window) {
            auto* dialog = qobject_cast<TfmqidWDir*>(window);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 2;
            if (shown)
                *shown = dialog->Edit1->Text();
            if (typed) {
                dialog->Edit1->selectAll();
                QTest::keyClick(dialog->Edit1, Qt::Key_Delete);
                QTest::keyClicks(dialog->Edit1, *typed);
            }
            QTest::mouseClick(ok ? dialog->buOk : dialog->buCancel, Qt::LeftButton);
            return dialog->isVisible() ? 0 : dialog->result();
        });
    }

    // The folder browser's run choosing `folder` in its tree (or cancelled when empty).
    void AnswerFolderBrowser(const QString& folder, QString* title = nullptr)
    {
        runs->Drive([=](QObject* window) {
            if (title)
                if (auto* text = window->findChild<QLabel*>(QStringLiteral("DialogText")))
                    *title = text->text();
            if (folder.isEmpty())
                return 2;
            auto* tree = window->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
            QTreeWidgetItem* item = nullptr;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->data(0, Qt::UserRole).toString() == QStringLiteral("/"))
                    item = tree->topLevelItem(i);
            QString current;
            for (const QString& part : QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts)) {
                if (!item)
                    break;
                item->setExpanded(true);
                current += u'/' + part;
                QTreeWidgetItem* next = nullptr;
                for (int i = 0; i < item->childCount() && !next; ++i)
                    if (item->child(i)->data(0, Qt::UserRole).toString() == current)
                        next = item->child(i);
                item = next;
            }
            EXPECT_NE(item, nullptr) << folder.toStdString();
            if (!item)
                return 2;
            tree->setCurrentItem(item);
            return 1;
        });
    }

    // Clicks a command's button on its header, as the user does.
    void Click(TQzAttControls* command)
    {
        auto* button = qobject_cast<TOutlookButton*>(command->Control());
        ASSERT_NE(button, nullptr) << command->Caption().toStdString();
        if (auto* header = qobject_cast<TmxOutlookBarHeader*>(command->ParentPage()->Control()))
            Main()->mxOLBar->SetActiveHeader(header);
        QApplication::processEvents();
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        Flush();
    }

    // "Voti e Assenze" with the chooser answered: `classDowns` and `subjectDowns` steps down its two grids, then
    // OK or Annulla.
    void ChooseSubject(int classDowns, int subjectDowns, bool ok = true)
    {
        runs->Drive([=](QObject* window) {
            auto* chooser = qobject_cast<TfmqovSelCarClsMat*>(window);
            EXPECT_NE(chooser, nullptr);
            if (!chooser)
                return 2;
            // From the top of each list: the chooser opens on the last choice.
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(chooser->frqovSelCls->grFrame, Qt::Key_Up);
            for (int i = 0; i < classDowns; ++i)
                QTest::keyClick(chooser->frqovSelCls->grFrame, Qt::Key_Down);
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(chooser->frqovSelClsMat->grFrame, Qt::Key_Up);
            for (int i = 0; i < subjectDowns; ++i)
                QTest::keyClick(chooser->frqovSelClsMat->grFrame, Qt::Key_Down);
            QTest::mouseClick(ok ? chooser->buOk : chooser->buCancel, Qt::LeftButton);
            return chooser->isVisible() ? 0 : chooser->result();
        });
        Click(dmqovActivations()->xafCarMat);
    }

    static TfmqovCarMat* SubjectWindow()
    {
        return qobject_cast<TfmqovCarMat*>(dmqovActivations()->SubjectWindow.data());
    }

    // Types a value into a grid's cell and leaves the editor open on it.
    static void TypeInto(TqurStringGrid* grid, int col, int row, const QString& text)
    {
        if (grid->Col() != col || grid->Row() != row) {
            ASSERT_TRUE(grid->FocusCell(col, row));
        }
        if (!(grid->InplaceEditor() && grid->InplaceEditor()->isVisible()))
            TypeText(grid, text.left(1));
        ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_A, Qt::ControlModifier);
        TypeText(grid->InplaceEditor(), text);
    }

    // Types a text key by key, as the keyboard gives it: characters beyond ASCII ("½", "ù") come as their text.
    static void TypeText(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClick(widget, ch.toLatin1());
                continue;
            }
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    // Clicks the tool-bar button of a frame's action, as the teacher does.
    static void ClickTool(QWidget* frame, const char* name)
    {
        auto* button = frame->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The save dialog's run: `inspect` sees it as the window prepared it, then `answer` ends it.
    void AnswerSave(std::function<void(TfmqovCarSave*)> inspect, std::function<void(TfmqovCarSave*)> answer)
    {
        runs->Drive([=](QObject* window) {
            auto* dialog = qobject_cast<TfmqovCarSave*>(window);
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return 2;
            if (inspect)
                inspect(dialog);
            answer(dialog);
            return dialog->isVisible() ? 0 : dialog->result();
        });
    }

    // The save dialog's ticked boxes; each is enabled exactly when ticked.
    static QStringList Ticked(TfmqovCarSave* d)
    {
        QStringList ticked;
        for (QCheckBox* b : {d->cbVot, d->cbVtp, d->cbTas, d->cbAss, d->cbAiu, d->cbNot, d->cbDeb, d->cbFin,
                             d->cbCre, d->cbGdz}) {
            EXPECT_EQ(b->isChecked(), b->isEnabled()) << b->text().toStdString();
            if (b->isChecked())
                ticked.append(b->text());
        }
        return ticked;
    }

    std::unique_ptr<TestSupport::MessageBoxRecorder> boxes;
    std::unique_ptr<TestSupport::ModalRunRecorder> runs;
    std::unique_ptr<TqidProgram> program;

private:
    QTemporaryDir m_root;
};

}  // namespace GradingTest
