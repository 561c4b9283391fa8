#pragma once
// A page control whose page changes made by the user (a click on a tab) ask OnChanging first, which may refuse,
// and tell OnChange after. Changes made in code (SetActivePageIndex) ask and tell nothing. A disabled page cannot
// be chosen; a page whose tab is hidden is not offered.
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;

class TQzPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TQzPageControl(QWidget* parent = nullptr);
    ~TQzPageControl() override;

    // A new last page (a sheet) captioned `caption`, named `name`.
    QWidget* AddPage(const QString& name, const QString& caption);
    int PageCount() const;
    QWidget* Page(int index) const;
    int IndexOf(const QWidget* page) const;
    int ActivePageIndex() const;
    QWidget* ActivePage() const { return Page(ActivePageIndex()); }
    void SetActivePageIndex(int index);
    void SetActivePage(QWidget* page) { SetActivePageIndex(IndexOf(page)); }
    bool TabVisible(int index) const;
    void SetTabVisible(int index, bool visible);
    bool PageEnabled(int index) const;
    void SetPageEnabled(int index, bool enabled);
    QTabBar* TabBar() const { return m_bar; }

    // Sender, allow (true on entry).
    std::function<void(QObject* sender, bool& allow)> OnChanging;
    std::function<void(QObject* sender)> OnChange;

    // The user's way to a page: OnChanging, then the change and OnChange; false when refused or not possible.
    bool SelectPage(int index);

private:
    class Bar;
    QTabBar* m_bar;
    QStackedWidget* m_stack;
    bool m_syncing = false;
};
