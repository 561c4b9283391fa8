/*
 * Runs a dialog page as a modal window that borrows the live widgets of the page's controls. The
 * create hook builds the form and takes the widgets, the show hook applies the page settings and
 * starts the run, and the free hook deletes the form, whose destructor hands the widgets back. The
 * form holds a reference to the page and walks its objects on deletion, so both must outlive it.
 */
#include "report/objects/ui/FR_DialogPageForm.h"

#include "platform/Color.h"
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "report/engine/core/FR_ClassBuild.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassView.h"
#include "report/objects/core/FR_DCtrl.h"
#include "report/objects/ui/FR_DCtrlUi.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

TfrDialogPageForm::TfrDialogPageForm(TfrPage& page) : m_page(page)
{
    setObjectName(page.Name.isEmpty() ? QStringLiteral("DialogPage") : page.Name);
}

// Taken widgets are children of the form and Qt would delete them with it, so they are handed back
// first.
TfrDialogPageForm::~TfrDialogPageForm() { ReturnControls(); }

void TfrDialogPageForm::TakeControls()
{
    for (TfrView* v : m_page.Objects()) {
        auto* control = dynamic_cast<TfrStdControl*>(v);
        QWidget* w = control ? frControlWidget(*control) : nullptr;
        if (!w)
            continue;
        w->setParent(this);
        control->Changed(true);
        // Radio buttons under one parent exclude each other while this is on. It goes off again in
        // the host, where buttons of different pages share a parent.
        if (auto* radio = qobject_cast<QRadioButton*>(w))
            radio->setAutoExclusive(true);
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // Push buttons in a QDialog are auto-default, so Enter could press one that merely has
            // the focus; the page's Default flag decides instead.
            button->setAutoDefault(false);
            button->setDefault(static_cast<TfrButtonControl*>(control)->Default);
        }
    }
}

void TfrDialogPageForm::ReturnControls()
{
    for (TfrView* v : m_page.Objects()) {
        auto* control = dynamic_cast<TfrStdControl*>(v);
        QWidget* w = control ? frControlWidget(*control) : nullptr;
        if (w && w->parentWidget() == this) {
            if (auto* radio = qobject_cast<QRadioButton*>(w))
                radio->setAutoExclusive(false);
            w->hide();
            w->setParent(frDialogControlHost());
        }
    }
}

void TfrDialogPageForm::ApplyPage()
{
    setWindowTitle(m_page.Caption);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(m_page.Color));
    setPalette(pal);
    setAutoFillBackground(true);
    const QSize size(std::max(m_page.Width, 1), std::max(m_page.Height, 1));
    if (m_page.BorderStyle == 2) {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint);
        // Lifts the limits that setFixedSize may have left from an earlier run with another border
        // style.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    } else {
        // bsDialog: a fixed frame with a title and a close button only.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        setFixedSize(size);
    }
    QPoint at(m_page.Left, m_page.Top);
    if (m_page.Position == 4) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Centres within the area free of panels: a 400 x 300 page on a 1920 x 1040 area at
            // 0,0 goes to 760,370.
            at = area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
        }
    }
    move(at);
}

TfrButtonControl* TfrDialogPageForm::FindButton(bool cancel) const
{
    for (TfrView* v : m_page.Objects()) {
        auto* button = dynamic_cast<TfrButtonControl*>(v);
        if (!button || !button->Visible || !button->Enabled || !(cancel ? button->Cancel : button->Default))
            continue;
        return button;
    }
    return nullptr;
}

void TfrDialogPageForm::CheckClose()
{
    if (m_page.ModalResult != 0)
        Finish(m_page.ModalResult);
}

void TfrDialogPageForm::Finish(int result)
{
    // Keeps closeEvent and reject from starting a second finish, and from replacing the result
    // with Cancel, if done() leads back into them.
    if (m_finishing)
        return;
    m_finishing = true;
    setProperty(ModalRuns::ResultProperty, result);
    done(result);
    m_finishing = false;
}

void TfrDialogPageForm::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (TfrButtonControl* button = FindButton(key == Qt::Key_Escape))
            frControlClicked(*button);
        // The key is consumed even when no button matches, so QDialog's own handling does not
        // close the window on Escape.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrDialogPageForm::closeEvent(QCloseEvent* event)
{
    if (!m_finishing) {
        m_page.ModalResult = MessageBoxes::mrCancel;
        Finish(MessageBoxes::mrCancel);
    }
    event->accept();
}

void TfrDialogPageForm::reject()
{
    // Reached from the window's own close: the run ends with Cancel.
    if (!m_finishing) {
        m_page.ModalResult = MessageBoxes::mrCancel;
        Finish(MessageBoxes::mrCancel);
    }
}

void frInstallDialogPageForm()
{
    frDialogPageHook.Create = [](TfrPage& page) {
        // A window left from an earlier create returns its widgets here, before the new form
        // collects them.
        delete page.DialogWindow;
        auto* form = new TfrDialogPageForm(page);
        page.DialogWindow = form;
        form->TakeControls();
    };
    frDialogPageHook.ShowModal = [](TfrPage& page) {
        auto* form = dynamic_cast<TfrDialogPageForm*>(page.DialogWindow);
        if (!form)
            return int(MessageBoxes::mrCancel);
        form->ApplyPage();
        page.ModalResult = 0;
        // Clears the previous run's result, as the same form can be shown again.
        form->setProperty(ModalRuns::ResultProperty, QVariant());
        const int result = ModalRuns::Run(form);
        // A run that ends without a result counts as Cancel, so callers do not get 0 from here.
        return result == 0 ? int(MessageBoxes::mrCancel) : result;
    };
    frDialogPageHook.Free = [](TfrPage& page) {
        delete page.DialogWindow;
        page.DialogWindow = nullptr;
    };
}
