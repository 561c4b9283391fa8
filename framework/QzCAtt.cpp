#include "framework/QzCAtt.h"

#include "controls/ImgList.h"
#include "framework/QzCTreeView.h"
#include "framework/QzCWoalCont.h"
#include "framework/QzCTaskBar.h"
#include "framework/QzFChildGen.h"
#include "framework/QzFMDITaskBar.h"
#include "framework/QzFVuota.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "platform/Cursor.h"
#include "platform/Help.h"
#include "platform/ModalRun.h"
#include "platform/Screen.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QIcon>
#include <QMetaObject>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

// ---- items

TQzAttControls::TQzAttControls(QObject* owner) : QObject(owner) {}

TQzCustomApg* TQzAttControls::ParentPage() const
{
    return m_parentPage;
}

QWidget* TQzAttControls::Control() const
{
    return m_control;
}

TQzAttControls::~TQzAttControls()
{
    if (m_parentPage)
        m_parentPage->m_items.removeAll(this);
}

void TQzAttControls::SetCaption(const QString& value)
{
    m_caption = value;
}

void TQzAttControls::SetEnabled(bool value)
{
    m_enabled = value;
}

void TQzAttControls::SetHelpContext(int value)
{
    m_helpContext = value;
}

void TQzAttControls::SetHint(const QString& value)
{
    m_hint = value;
}

void TQzAttControls::SetImageIndex(int value)
{
    m_imageIndex = value;
}

void TQzAttControls::SetOrder(int value)
{
    m_order = value;
}

void TQzAttControls::SetVisible(bool value)
{
    m_visible = value;
}

void TQzAttControls::ParentPageChanging(TQzCustomApg* newPage)
{
    if (OnParentPageChanging)
        OnParentPageChanging(this, newPage);
}

void TQzAttControls::SetParentPage(TQzCustomApg* page)
{
    if (m_parentPage)
        m_parentPage->m_items.removeAll(this);
    ParentPageChanging(page);
    m_parentPage = page;
    if (!page)
        return;
    QList<TQzAttControls*>& items = page->m_items;
    if (page->Sorted()) {
        // An item whose Order equals one already there goes before it.
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i]->Order() >= m_order) {
                items.insert(i, this);
                return;
            }
    }
    items.append(this);
}

void TQzAttControls::SetControl(QWidget* control)
{
    if (control == m_control)
        return;
    if (QWidget* old = m_control) {
        m_control = nullptr;
        delete old;
    }
    m_control = control;
    if (!control)
        return;
    QzSetTag(control, this);
    control->setToolTip(m_hint);
    Help::SetHelpContextOf(control, m_helpContext);
    control->setEnabled(m_enabled);
    // A control without a parent would become a window of its own if shown.
    if (!m_visible)
        control->setVisible(false);
    else if (control->parentWidget())
        control->setVisible(true);
}

namespace {
constexpr char TagProperty[] = "QzTag";
}

void QzSetTag(QObject* control, TQzAttControls* item)
{
    if (control)
        control->setProperty(TagProperty, QVariant::fromValue(QPointer<TQzAttControls>(item)));
}

TQzAttControls* QzTagOf(const QObject* control)
{
    if (!control)
        return nullptr;
    return control->property(TagProperty).value<QPointer<TQzAttControls>>();
}

// ---- pages

TQzCustomApg::TQzCustomApg(QObject* owner) : TQzAttControls(owner) {}

TQzCustomApg::~TQzCustomApg()
{
    // The items stay; they only lose their page (their guarded reference clears itself).
    if (m_container)
        m_container->PageDestroyed(this);
}

TQzCustomAtt* TQzCustomApg::GetItem(int index) const
{
    // Only activations join a page (pages do not nest).
    return static_cast<TQzCustomAtt*>(m_items.value(index));
}

TQzCustomWoalCont* TQzCustomApg::WoalContainer() const
{
    return m_container;
}

QAction* TQzCustomApg::MenuItem() const
{
    return m_menuItem;
}

void TQzCustomApg::SetMenuItem(QAction* entry)
{
    m_menuItem = entry;
}

void TQzCustomApg::SetWoalContainer(TQzCustomWoalCont* container)
{
    if (container == m_container)
        return;
    if (TQzCustomWoalCont* old = m_container) {
        m_container = nullptr;
        old->RemovePage(this);
    }
    m_container = container;
    if (container)
        container->AddPage(this);
}

void TQzCustomApg::SetParentPage(TQzCustomApg*) {}

// ---- commands

TQzCustomAtt::TQzCustomAtt(QObject* owner) : TQzAttControls(owner)
{
    // A command leaves a window's help topic alone unless one is declared.
    m_helpContext = -1;
}

TQzCustomAtt::~TQzCustomAtt() = default;

void TQzCustomAtt::SetShortCut(TShortCut value)
{
    m_shortCut = value;
}

void TQzCustomAtt::SetMultipleInstance(bool value)
{
    m_multipleInstance = value;
}

void TQzCustomAtt::SetHelpFile(const QString& value)
{
    m_helpFile = value;
}

void TQzCustomAtt::Execute()
{
    const Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    bool canContinue = true;
    DoBeforeExecute(canContinue);
    if (!canContinue)
        return;
    DoExecute();
    DoAfterExecute();
}

void TQzCustomAtt::DoBeforeExecute(bool& canContinue)
{
    canContinue = true;
    if (BeforeExecute)
        BeforeExecute(this, canContinue);
}

void TQzCustomAtt::DoAfterExecute()
{
    if (AfterExecute)
        AfterExecute(this);
}

// ---- window commands

namespace {
// ASCII letters fold, as the class registry compares names.
bool SameClassName(const char* a, const QString& b)
{
    const QString name = QString::fromLatin1(a);
    if (name.size() != b.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t x = name[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// A framework window whose freeing close was accepted is on its way out.
bool Closing(const QObject* form)
{
    const TfmQzVuota* window = TfmQzVuota::Of(form);
    return window && window->Released();
}
}  // namespace

TQzAttForm::TQzAttForm(QObject* owner) : TQzAttObj(owner) {}

TQzAttForm::~TQzAttForm()
{
    for (QObject* form : m_own)
        disconnect(form, nullptr, this, nullptr);
}

int TQzAttForm::GetInstanceCount() const
{
    int count = 0;
    for (QObject* form : m_own)
        if (!Closing(form))
            ++count;
    return count;
}

bool TQzAttForm::IsOfClass(const QWidget* form, const QString& registeredName) const
{
    // Exactly the class: a descendant reports its own class name.
    const QMetaObject* cls = form->metaObject();
    return cls == m_madeClass || SameClassName(cls->className(), registeredName);
}

QWidget* TQzAttForm::FindReusable(const QString& registeredName) const
{
    for (QObject* object : Screen::Forms()) {
        auto* form = qobject_cast<QWidget*>(object);
        if (form && !Closing(form) && IsOfClass(form, registeredName))
            return form;
    }
    return nullptr;
}

void TQzAttForm::Track(QWidget* form)
{
    m_own.append(form);
    if (!m_madeClass)
        m_madeClass = form->metaObject();
    connect(form, &QObject::destroyed, this, [this](QObject* gone) { m_own.removeAll(gone); });
}

void TQzAttForm::BringToFront(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        form->show();
        sub->show();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

void TQzAttForm::GiveChildItsLook(QWidget* form) const
{
    auto* child = dynamic_cast<TfmQzChildGen*>(TfmQzVuota::Of(form));
    auto* main = dynamic_cast<TfmQzMDIOLBar*>(TfmQzVuota::Of(Screen::MainForm()));
    if (!child || !main)
        return;
    if (m_imageIndex >= 0 && m_imageIndex < main->ilLargeImages->Count()) {
        const QIcon icon(QPixmap::fromImage(main->ilLargeImages->Image(m_imageIndex)));
        form->setWindowIcon(icon);
        // The sub-window took the window's icon when it was made.
        if (QMdiSubWindow* sub = child->SubWindow()) {
            sub->setWindowIcon(icon);
        }
    }
    if (child->IsMDIChild())
        if (auto* shell = dynamic_cast<TfmQzMDITaskBar*>(main))
            shell->xtbMain->AddTask(form, m_imageIndex);
}

void TQzAttForm::DoInizializedForm(QWidget* form)
{
    if (OnInizializedForm)
        OnInizializedForm(form, this);
}

void TQzAttForm::DoExecute()
{
    const TQzFormFactory factory = QzGetClass(m_classeForm);
    if (!factory)
        throw EQzInternalError(QStringLiteral("Form non registrata"), 0);
    const QString registeredName = QzRegisteredClassName(m_classeForm);

    // A window is reused only when one of exactly that class is open and not closing; a count that still held
    // a window on its way out would otherwise hand no window on.
    QWidget* form = m_multipleInstance ? nullptr : FindReusable(registeredName);
    QSize designed;
    if (!form) {
        form = factory(Screen::MainForm());
        if (!form)
            throw EQzInternalError(QStringLiteral("Form non registrata"), 0);
        Track(form);
        // A child window is in the main window's MDI area from its creation on.
        // A child may have put itself there while it was created; it keeps the size it was made with either way.
        if (auto* child = dynamic_cast<TfmQzChildGen*>(TfmQzVuota::Of(form)))
            if (auto* main = dynamic_cast<TfmQzMDIGen*>(TfmQzVuota::Of(Screen::MainForm()))) {
                designed = form->size();
                if (!child->IsMDIChild())
                    main->AddMDIChild(form);
            }
        if (!m_helpFile.isEmpty())
            if (TfmQzVuota* window = TfmQzVuota::Of(form))
                window->HelpFile = m_helpFile;
        if (m_helpContext >= 0)
            Help::SetHelpContextOf(form, m_helpContext);
    }
    QPointer<QWidget> guard = form;
    DoInizializedForm(form);
    if (!guard)
        return;
    GiveChildItsLook(form);
    // The sub-window takes the size the window was made with, its frame around it (after the icon: the title
    // bar is laid out again); not when the area maximised it because the window in front was maximised: it then
    // fills the area as that one did.
    if (designed.isValid())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && !sub->isMaximized())
            sub->resize(designed + (sub->size() - form->size()));

    TfmQzVuota* window = TfmQzVuota::Of(form);
    const bool mdiChild =
        window ? window->IsMDIChild() : qobject_cast<QMdiSubWindow*>(form->parentWidget()) != nullptr;
    if (m_modalForm && !mdiChild) {
        const int result = window ? window->ShowModal() : ModalRuns::Run(form);
        if (guard && OnModalExit)
            OnModalExit(form, result);
        return;
    }
    BringToFront(form);
}

// ---- counting commands

TQzAttReport::TQzAttReport(QObject* owner) : TQzAttMulti(owner) {}

void TQzAttReport::SetCodAppl(const QString& value)
{
    m_codAppl = value;
    if (auto* tree = qobject_cast<TQzRptTreeViewIntf*>(Control()))
        tree->SetCodAppl(value);
}

void TQzAttReport::DoBeforeExecute(bool& canContinue)
{
    TQzAttMulti::DoBeforeExecute(canContinue);
    if (canContinue)
        ++m_running;
}

void TQzAttReport::DoAfterExecute()
{
    // The run ends also when the notification raises.
    struct Done {
        int& running;
        ~Done()
        {
            if (running > 0)
                --running;
        }
    } done{m_running};
    TQzAttMulti::DoAfterExecute();
}

TQzAttComponent::TQzAttComponent(QObject* owner) : TQzAttObj(owner) {}

void TQzAttComponent::DoBeforeExecute(bool& canContinue)
{
    TQzAttObj::DoBeforeExecute(canContinue);
    canContinue = canContinue && static_cast<bool>(OnExecute);
    if (canContinue)
        ++m_running;
}

void TQzAttComponent::DoExecute()
{
    try {
        if (OnExecute)
            OnExecute(this);
    } catch (...) {
        // A failed run fires no AfterExecute: it ends here.
        if (m_running > 0)
            --m_running;
        throw;
    }
}

void TQzAttComponent::DoAfterExecute()
{
    struct Done {
        int& running;
        ~Done()
        {
            if (running > 0)
                --running;
        }
    } done{m_running};
    TQzAttObj::DoAfterExecute();
}
