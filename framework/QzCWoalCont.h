#pragma once
// Containers that turn pages and commands into controls and menu entries. The base keeps the pages by Order,
// builds and unbuilds, makes the menu entries and dispatches their clicks; the outlook-bar container makes a
// header per page, a button per command and a report tree per report command.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;
class TQzAttControls;
class TQzCustomApg;
class TQzCustomAtt;
class TmxOutlookBar;
class TmxOutlookBarHeader;

class TQzCustomWoalCont : public QObject {
    Q_OBJECT
public:
    explicit TQzCustomWoalCont(QObject* owner = nullptr);
    // Unbuilds; pages and commands stay.
    ~TQzCustomWoalCont() override;

    // The page's index: where it already is, else before the first page whose Order is not below its own.
    int AddPage(TQzCustomApg* page);
    // EQzInternalError "La pagina non esiste: impossibile cancellarla" for a page that is not attached.
    void RemovePage(TQzCustomApg* page);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TQzCustomApg* Page(int index) const { return m_pages.value(index); }

    // The control the container builds on; its destruction takes the controls along (built becomes false).
    QWidget* RealControl() const { return m_realControl; }
    void SetRealControl(QWidget* control);
    bool Built() const { return m_built; }

    // Controls and menu entries for every page in order, then for each of its commands; nothing when built.
    void Build();
    // Frees the controls; the menu entries stay until the next build.
    void Unbuild();
    // The click of every entry made here: a command runs, a page's control comes to the front.
    void MenuClick(QAction* entry);

    virtual QWidget* CreateActivationControl(TQzCustomAtt* activation, QWidget* pageControl) = 0;
    virtual QWidget* CreatePageControl(TQzCustomApg* page) = 0;
    virtual void ActivatePage(TQzCustomApg* page) = 0;

private:
    friend class TQzCustomApg;
    void PageDestroyed(TQzCustomApg* page);
    QAction* NewEntry(QAction* parentEntry, TQzAttControls* item);
    static void ClearSubEntries(QAction* entry);

    QList<TQzCustomApg*> m_pages;
    QPointer<QWidget> m_realControl;
    bool m_built = false;
};

// Builds on an outlook bar (TmxOutlookBar); a control of another class raises EInvalidCast.
class TQzOLWoalCont : public TQzCustomWoalCont {
    Q_OBJECT
public:
    explicit TQzOLWoalCont(QObject* owner = nullptr) : TQzCustomWoalCont(owner) {}

    // A button for window and handler commands, a report tree for report commands, none for the others.
    QWidget* CreateActivationControl(TQzCustomAtt* activation, QWidget* pageControl) override;
    // A new header with the page's caption.
    QWidget* CreatePageControl(TQzCustomApg* page) override;
    // The page's header becomes the active one.
    void ActivatePage(TQzCustomApg* page) override;
    // Runs the command the sender stands for (a button's click, a report tree's double click).
    void ButtonClick(QObject* sender);

private:
    TmxOutlookBar* Bar() const;
};
