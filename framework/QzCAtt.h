#pragma once
// Commands ("attivazioni") and the pages that group them, as a command module declares them. A page becomes a
// header of the outlook bar and a menu entry; a command becomes a button on its page's header and an entry under
// the page's entry (the container, QzCWoalCont.h, builds them). A command runs only through Execute: a refusal
// hook, the command's own work (open a registered window, run a handler, offer reports), a notification.
//
// Setters only store their values: a change made after the controls were built reaches neither the control nor
// the menu entry. Control is a guarded reference: a destroyed control reads as none.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/ShortCut.h"

class QAction;
class QMetaObject;
class QWidget;
class TQzCustomApg;
class TQzCustomAtt;
class TQzCustomWoalCont;

class TQzAttControls : public QObject {
    Q_OBJECT
public:
    explicit TQzAttControls(QObject* owner = nullptr);
    ~TQzAttControls() override;

    QString Caption() const { return m_caption; }
    QString Hint() const { return m_hint; }
    bool Visible() const { return m_visible; }
    bool Enabled() const { return m_enabled; }
    int ImageIndex() const { return m_imageIndex; }
    int Order() const { return m_order; }
    TQzCustomApg* ParentPage() const;
    int HelpContext() const { return m_helpContext; }
    QWidget* Control() const;

    virtual void SetCaption(const QString& value);
    virtual void SetEnabled(bool value);
    virtual void SetHelpContext(int value);
    virtual void SetHint(const QString& value);
    virtual void SetImageIndex(int value);
    virtual void SetOrder(int value);
    // Leaves the current page and joins `page`: at the end, or on a sorted page before the first item whose
    // Order is not below its own. The place is decided once.
    virtual void SetParentPage(TQzCustomApg* page);
    virtual void SetVisible(bool value);
    virtual void ParentPageChanging(TQzCustomApg* newPage);

    // The container's: frees the current control, then takes the new one, which gets the item as its tag and
    // the item's hint, help topic, enabling and visibility.
    void SetControl(QWidget* control);

    // Fired while the item changes page.
    std::function<void(TQzAttControls* item, TQzCustomApg* newPage)> OnParentPageChanging;

protected:
    QString m_caption;
    QString m_hint;
    bool m_visible = true;
    bool m_enabled = true;
    int m_imageIndex = -1;
    int m_order = 0;
    int m_helpContext = 0;

private:
    QPointer<TQzCustomApg> m_parentPage;
    QPointer<QWidget> m_control;
};

// The item a control or a menu entry stands for (its tag); none when the item is gone or was never set.
void QzSetTag(QObject* control, TQzAttControls* item);
TQzAttControls* QzTagOf(const QObject* control);

class TQzCustomApg : public TQzAttControls {
    Q_OBJECT
public:
    explicit TQzCustomApg(QObject* owner = nullptr);
    ~TQzCustomApg() override;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    TQzCustomAtt* GetItem(int index) const;

    bool InMenu() const { return m_inMenu; }
    void SetInMenu(bool value) { m_inMenu = value; }
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool value) { m_sorted = value; }

    TQzCustomWoalCont* WoalContainer() const;
    // Leaves the old container and joins the new one.
    void SetWoalContainer(TQzCustomWoalCont* container);
    // The entry under which the page's own entry is made.
    QAction* MenuItem() const;
    void SetMenuItem(QAction* entry);

    // Pages are not nested: a page's own page stays none.
    void SetParentPage(TQzCustomApg* page) override;

private:
    friend class TQzAttControls;
    QList<TQzAttControls*> m_items;
    bool m_inMenu = true;
    bool m_sorted = false;
    QPointer<TQzCustomWoalCont> m_container;
    QPointer<QAction> m_menuItem;
};

// The page a command module declares.
class TQzApgPage : public TQzCustomApg {
    Q_OBJECT
public:
    explicit TQzApgPage(QObject* owner = nullptr) : TQzCustomApg(owner) {}
};

class TQzCustomAtt : public TQzAttControls {
    Q_OBJECT
public:
    explicit TQzCustomAtt(QObject* owner = nullptr);
    ~TQzCustomAtt() override;

    // Sender, var CanContinue (true on entry): false refuses the run.
    using TQzBeforeExecEvent = std::function<void(TQzCustomAtt* sender, bool& canContinue)>;
    TQzBeforeExecEvent BeforeExecute;
    std::function<void(QObject* sender)> AfterExecute;

    TShortCut ShortCut() const { return m_shortCut; }
    bool MultipleInstance() const { return m_multipleInstance; }
    QString HelpFile() const { return m_helpFile; }
    virtual void SetShortCut(TShortCut value);
    virtual void SetMultipleInstance(bool value);
    virtual void SetHelpFile(const QString& value);

    // The hourglass over the whole run (put back on every path); DoBeforeExecute, then, when allowed, DoExecute
    // and DoAfterExecute. Exceptions reach the caller; a refused or failed run fires no AfterExecute.
    void Execute();

    virtual void DoExecute() = 0;
    virtual int GetInstanceCount() const = 0;
    // CanContinue := true, then BeforeExecute.
    virtual void DoBeforeExecute(bool& canContinue);
    // AfterExecute.
    virtual void DoAfterExecute();

protected:
    TShortCut m_shortCut = 0;
    bool m_multipleInstance = false;
    QString m_helpFile;
};

// A command with a caption and an image.
class TQzAttObj : public TQzCustomAtt {
    Q_OBJECT
public:
    explicit TQzAttObj(QObject* owner = nullptr) : TQzCustomAtt(owner) {}
};

// Opens the window registered under ClasseForm: modally or not, one instance unless MultipleInstance.
class TQzAttForm : public TQzAttObj {
    Q_OBJECT
public:
    explicit TQzAttForm(QObject* owner = nullptr);
    ~TQzAttForm() override;

    QString ClasseForm() const { return m_classeForm; }
    void SetClasseForm(const QString& value) { m_classeForm = value; }
    bool ModalForm() const { return m_modalForm; }
    void SetModalForm(bool value) { m_modalForm = value; }

    // Window, sender: the window made or reused, before it is shown.
    std::function<void(QWidget* form, TQzCustomAtt* sender)> OnInizializedForm;
    // Window, modal result: after a modal run, the window still alive.
    std::function<void(QWidget* form, int modalResult)> OnModalExit;

    // Opens or reuses the window: "Form non registrata" (EQzInternalError, code 0) for an unknown class.
    void DoExecute() override;
    // The windows this command made that are alive and not closing.
    int GetInstanceCount() const override;
    virtual void DoInizializedForm(QWidget* form);

private:
    bool IsOfClass(const QWidget* form, const QString& registeredName) const;
    QWidget* FindReusable(const QString& registeredName) const;
    void Track(QWidget* form);
    static void BringToFront(QWidget* form);
    // A child window under an outlook-bar main window: the command's icon, and a task button.
    void GiveChildItsLook(QWidget* form) const;

    QString m_classeForm;
    bool m_modalForm = false;
    // The windows made here; a window leaves through its destroyed signal, by then a bare QObject.
    QList<QObject*> m_own;
    const QMetaObject* m_madeClass = nullptr;
};

// Base of commands that count the runs in progress.
class TQzAttMulti : public TQzCustomAtt {
    Q_OBJECT
public:
    explicit TQzAttMulti(QObject* owner = nullptr) : TQzCustomAtt(owner) {}
};

// Offers the reports of an application code in a report tree (report management's) on its page's header.
class TQzAttReport : public TQzAttMulti {
    Q_OBJECT
public:
    explicit TQzAttReport(QObject* owner = nullptr);

    QString CodAppl() const { return m_codAppl; }
    // Stores the code; a report tree standing for the command reloads with it.
    void SetCodAppl(const QString& value);

    void DoExecute() override {}
    int GetInstanceCount() const override { return m_running; }
    void DoBeforeExecute(bool& canContinue) override;
    void DoAfterExecute() override;

private:
    int m_running = 0;
    QString m_codAppl;
};

// Runs its OnExecute handler; without one every run is refused silently.
class TQzAttComponent : public TQzAttObj {
    Q_OBJECT
public:
    explicit TQzAttComponent(QObject* owner = nullptr);

    std::function<void(QObject* sender)> OnExecute;

    void DoExecute() override;
    int GetInstanceCount() const override { return m_running; }
    void DoBeforeExecute(bool& canContinue) override;
    void DoAfterExecute() override;

private:
    int m_running = 0;
};
