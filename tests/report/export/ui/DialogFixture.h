#pragma once
// Every export dialog test: the export library and its dialogs started, the filter's options run through the
// library's hook with the dialog shown headless, and the keys and clicks that drive it.
#include "tests/report/export/core/ExportFixture.h"

#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/export/ui/FR_E_UiStart.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace export_dialogs {
// The dialog class a drive function takes.
template <typename F>
struct DrivenForm : DrivenForm<decltype(&F::operator())> {};
template <typename C, typename R, typename A>
struct DrivenForm<R (C::*)(A&) const> {
    using type = A;
};
}  // namespace export_dialogs

class ExportDialogFixture : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        frExportUiStart();
    }
    void TearDown() override
    {
        frExportUiStop();
        ExportFixture::TearDown();
    }

    // Runs the filter's options through the hook: `drive` gets the dialog shown, `other` every other window the
    // dialog opens. The dialog's result, Cancel when `drive` left it open. A dialog of the export pack keeps its
    // "Vuduzera" label hidden.
    template <typename Form>
    int Options(TfrExportFilter& filter, const std::function<void(Form&)>& drive,
                const std::function<int(QObject*)>& other = {})
    {
        bool reached = false;
        ModalRuns::ScopedResponder run([&](QObject* window) {
            auto* form = qobject_cast<Form*>(window);
            if (!form) {
                EXPECT_TRUE(other) << "another window: " << window->metaObject()->className();
                return other ? other(window) : int(MessageBoxes::mrCancel);
            }
            reached = true;
            form->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
            if constexpr (requires(Form* f) { f->lblVuduzera; }) {
                EXPECT_TRUE(form->lblVuduzera->isHidden());
            }
            drive(*form);
            const int result = form->result();
            return result == 0 ? int(MessageBoxes::mrCancel) : result;
        });
        const int result = filter.ShowOptionsDialog();
        EXPECT_TRUE(reached);
        return result;
    }
    // The same with the dialog's class taken from `drive`.
    template <typename Drive>
    int Options(TfrExportFilter& filter, Drive drive, const std::function<int(QObject*)>& other = {})
    {
        using Form = typename export_dialogs::DrivenForm<Drive>::type;
        return Options<Form>(filter, std::function<void(Form&)>(drive), other);
    }

    // A click on a check box's indicator (its middle may lie past the caption in a stretched layout).
    static void Tick(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    static void Choose(QComboBox* combo, const QString& text)
    {
        combo->setFocus();
        while (combo->currentText() != text && combo->currentIndex() + 1 < combo->count())
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentText() != text && combo->currentIndex() > 0)
            QTest::keyClick(combo, Qt::Key_Up);
    }
    // The field's text replaced as typed.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }
    // A picture of the dialog as NAME.png in TERVALIS_SHOT_DIR when it is set.
    static void Shot(QWidget& w, const QString& name)
    {
        const QString shots = qEnvironmentVariable("TERVALIS_SHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        w.grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }
};
