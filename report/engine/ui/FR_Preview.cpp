/*
 * Embeds the report preview in an ordinary widget by borrowing the panels of a TfrPreviewForm it
 * owns, and installs the engine's preview hooks. Connect moves the form's panels into this
 * widget's layout and attaches the report's pages; Disconnect hands the pages back. The form keeps
 * doing the paging, printing and layout, so calls, resizes and wheel turns are passed on to it.
 * The Show hook instead opens a form of its own for each report.
 */
#include "report/engine/ui/FR_Preview.h"

#include "report/engine/core/FR_ClassEMFPages.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/ui/FR_PreviewDialogs.h"
#include "report/engine/ui/FR_PreviewForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QWheelEvent>

TfrPreview::TfrPreview(QWidget* parent) : QWidget(parent), m_window(new TfrPreviewForm)
{
    // The destructor deletes the form, so closing must not.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->WheelStepCount = 3;
    m_window->OnPageChanged = [this](int page) {
        if (OnPageChanged)
            OnPageChanged(this, page);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
}

TfrPreview::~TfrPreview()
{
    // The borrowed panels are children of this widget and go only with its base class, so they
    // still exist while the form is destroyed.
    delete m_window;
}

void TfrPreview::Connect(TfrReport* report)
{
    if (!report)
        return;
    layout()->addWidget(m_window->PreviewPanel);
    m_window->PreviewPanel->show();
    SetShowToolbar(m_showToolbar);
    m_window->AttachPages(report);
    m_window->ApplyReportSettings();
    m_window->ResetView(true);
    if (PopupMenu)
        m_window->PopupMenu = PopupMenu;
    QWidget* form = window();
    // The filter follows the control when it has moved to another top-level window. A preview that
    // is itself the window gets none.
    if (form != this && form != m_form) {
        if (m_form)
            m_form->removeEventFilter(this);
        m_form = form;
        form->installEventFilter(this);
    }
}

bool TfrPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form && event->type() == QEvent::Wheel) {
        m_window->WheelSteps(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrPreview::Disconnect() { m_window->ReturnPages(); }

int TfrPreview::GetPage() const { return m_window->CurrentPage(); }

void TfrPreview::Print() { m_window->PrintCommand(); }

void TfrPreview::SetShowToolbar(bool value)
{
    m_showToolbar = value;
    auto* box = static_cast<QVBoxLayout*>(layout());
    if (value) {
        box->insertWidget(0, m_window->TPanel);
        m_window->TPanel->show();
        // Tells the form that its toolbar now sits outside it. The branch below moves the bar back
        // only if this widget holds it, so hiding before the first Connect just records the
        // setting.
        m_window->ToolbarInside = false;
    } else if (m_window->TPanel->parentWidget() == this) {
        static_cast<QVBoxLayout*>(m_window->layout())->insertWidget(0, m_window->TPanel);
        m_window->ToolbarInside = true;
    }
    m_window->ApplyReportSettings();
}

void TfrPreview::SetScrollBars(TScrollStyle value)
{
    m_scrollBars = value;
    m_window->RPanel->setVisible(value == ssVertical || value == ssBoth);
    m_window->BPanel->setVisible(value == ssHorizontal || value == ssBoth);
    m_window->PlaceAreas();
    m_window->FormResize();
}

void TfrPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The form is not in this layout and gets no resize of its own from it, so its handler is
    // called by hand.
    m_window->FormResize();
}

void frInstallPreview()
{
    frInstallPreviewDialogs();
    frPreviewHook.Show = [](TfrReport& report, const QString&) {
        auto* form = new TfrPreviewForm;
        if (report.MDIPreview) {
            // A child of the main window's MDI area when there is one.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // The first main window with an MDI area takes the form; if none has one, the form
                // stays a window of its own.
                if (auto* main = qobject_cast<QMainWindow*>(top)) {
                    if (auto* area = main->findChild<QMdiArea*>()) {
                        QMdiSubWindow* sub = area->addSubWindow(form);
                        sub->setAttribute(Qt::WA_DeleteOnClose);
                        break;
                    }
                }
            }
        }
        form->ShowReport(&report);
    };
    frPreviewHook.Connect = [](QObject* preview, TfrReport& report) {
        // The hook receives a plain QObject, and anything but a TfrPreview is ignored.
        if (auto* control = qobject_cast<TfrPreview*>(preview))
            control->Connect(&report);
    };
    frPreviewHook.Disconnect = [](QObject* preview, TfrReport&) {
        if (auto* control = qobject_cast<TfrPreview*>(preview))
            control->Disconnect();
    };
    frPreviewHook.Print = [](QObject* preview) {
        if (auto* control = qobject_cast<TfrPreview*>(preview))
            control->Print();
    };
}
