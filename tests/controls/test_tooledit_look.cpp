// How the edits look: a small dialog with a folder edit and a combo edit whose list drops down, and the folder
// browser with its instruction text and help button. With TERVALIS_SCREENSHOTS naming a folder the pictures are
// kept there as PNG files (run under Xvfb with QT_QPA_PLATFORM=xcb to see the real screen).
#include "controls/FileEdit.h"
#include "controls/FileUtil.h"
#include "controls/ToolEdit.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/TestHelpers.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using EditLookTest = ControlsTest;

// A drop-down list of texts: a click on an entry takes it.
class ListPopup : public TPopupWindow {
public:
    ListPopup(TCustomComboEdit* edit, const QStringList& entries) : TPopupWindow(edit), list(new QListWidget(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(list);
        list->setFocusPolicy(Qt::NoFocus);
        list->setFrameShape(QFrame::NoFrame);
        list->addItems(entries);
        QObject::connect(list, &QListWidget::itemClicked, this, [this] { FinishPopup(true); });
    }
    QVariant ReadValue() override { return list->currentItem() ? list->currentItem()->text() : QString(); }
    void WriteValue(const QVariant& value) override
    {
        const auto found = list->findItems(value.toString(), Qt::MatchExactly);
        list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    }
    QListWidget* list;
};

class SubjectEdit : public TCustomComboEdit {
public:
    explicit SubjectEdit(QWidget* parent) : TCustomComboEdit(parent)
    {
        SetGlyphKind(gkDropDown);
        popup = new ListPopup(this, {QStringLiteral("Italiano"), QStringLiteral("Storia"),
                                     QStringLiteral("Matematica"), QStringLiteral("Inglese"),
                                     QStringLiteral("Scienze motorie e sportive"), QStringLiteral("Religione")});
        SetPopup(popup);
    }
    ListPopup* popup;
};

}  // namespace

TEST_F(EditLookTest, DialogWithAFolderEditAndAnOpenComboEdit)
{
    QDialog form;
    form.setWindowTitle(QStringLiteral("Percorso di lavoro"));
    form.resize(380, 150);
    auto* folderLabel = new QLabel(QStringLiteral("Cartella di lavoro:"), &form);
    folderLabel->setGeometry(12, 14, 120, 21);
    auto* folder = new TDirectoryEdit(&form);
    folder->DialogKind = dkWin32;
    folder->setGeometry(130, 14, 238, 21);
    folder->SetText(QStringLiteral("/home/docente/Scrutinio giugno 2026 - classe 5B"));
    auto* subjectLabel = new QLabel(QStringLiteral("Materia:"), &form);
    subjectLabel->setGeometry(12, 46, 120, 21);
    auto* subject = new SubjectEdit(&form);
    subject->setGeometry(130, 46, 238, 21);
    subject->popup->resize(238, 110);
    subject->SetText(QStringLiteral("Matematica"));
    AddOkCancel(form, {212, 112});
    ASSERT_TRUE(ShowActive(form));

    subject->setFocus();
    QTest::keyClick(subject, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(subject->PopupVisible());
    ASSERT_TRUE(subject->popup->isVisible());
    // A screen shows it once exposed; the offscreen platform never exposes a window that takes no focus.
    (void)QTest::qWaitFor([&] { return subject->popup->windowHandle()->isExposed(); }, 500);
    QTest::qWait(50);

    // The list drops under the edit, right edges aligned, the current subject marked; the edit keeps the focus.
    ExpectDropsUnder(*subject->popup, *subject);
    EXPECT_EQ(subject->popup->list->currentItem()->text(), QStringLiteral("Matematica"));
    EXPECT_TRUE(subject->hasFocus());
    EXPECT_EQ(QGuiApplication::focusWindow(), form.windowHandle());
    // Long text stops before the button.
    EXPECT_EQ(folder->textMargins().right(), folder->ButtonWidth() + 2);
    EXPECT_EQ(folder->ButtonHost()->geometry().right(), folder->width() - 3);
    EXPECT_EQ(subject->ButtonWidth(), subject->DefaultButtonWidth());

    KeepShot(ScreenOf({&form, subject->popup}), "comboedit_open.png");

    // The button shows its glyph: dark pixels inside both buttons.
    const QImage folderButton = folder->Button()->grab().toImage();
    const QImage subjectButton = subject->Button()->grab().toImage();
    auto darkPixels = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                dark += qGray(image.pixel(x, y)) < 60 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkPixels(folderButton), 10);
    EXPECT_GT(darkPixels(subjectButton), 5);

    // A click on an entry takes it.
    QListWidget* list = subject->popup->list;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(subject->PopupVisible());
    EXPECT_EQ(subject->Text(), QStringLiteral("Storia"));
}

TEST_F(EditLookTest, FolderBrowserWithInstructionAndHelp)
{
    QTemporaryDir dir;
    for (const char* name : {"Scrutinio giugno 2026", "Scrutinio settembre 2025", "Documenti"})
        QDir(dir.path()).mkpath(QString::fromUtf8(name));
    TestSupport::ModalRunRecorder runs;
    TBrowseFolderDlg browser;
    browser.DialogText = QStringLiteral("Selezionare la cartella di lavoro, nella quale si trovano i file "
                                        "ricevuti dalla segreteria");
    browser.FolderName = dir.path() + QStringLiteral("/Scrutinio giugno 2026");
    browser.HelpContext = 102;
    runs.Drive([&](QObject* window) {
        auto* dialog = qobject_cast<QDialog*>(window);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(50);
        auto* text = dialog->findChild<QLabel*>(QStringLiteral("DialogText"));
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("FolderTree"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OK"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Cancel"));
        auto* help = dialog->findChild<QPushButton*>(QStringLiteral("Help"));
        EXPECT_TRUE(text->isVisible());
        EXPECT_LE(text->geometry().bottom(), tree->geometry().top());
        // The whole instruction fits in its label.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(help->x(), 12);
        EXPECT_EQ(help->y(), ok->y());
        EXPECT_LT(ok->geometry().right(), cancel->x());
        EXPECT_LE(cancel->geometry().right(), dialog->width() - 12);
        EXPECT_LE(ok->geometry().bottom(), dialog->height() - 1);
        EXPECT_TRUE(tree->visualItemRect(tree->currentItem()).intersects(tree->viewport()->rect()));
        KeepShot(dialog->grab().toImage(), "folderbrowser.png");
        dialog->hide();
        return 2;
    });
    EXPECT_FALSE(browser.RunDialog());
}
