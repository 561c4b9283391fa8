#pragma once
// The preview control: a panel an application places on its own form and sets as a report's Preview. It owns a
// hidden preview window and shows that window's page area (and, when wanted, its tool bar) inside itself.
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

class TfrPreviewForm;
class TfrReport;

enum TScrollStyle : int { ssNone = 0, ssHorizontal, ssVertical, ssBoth };

class TfrPreview : public QWidget {
    Q_OBJECT
public:
    explicit TfrPreview(QWidget* parent = nullptr);
    ~TfrPreview() override;

    TfrPreviewForm* Window() const { return m_window; }
    void Connect(TfrReport* report);
    void Disconnect();
    int GetPage() const;
    void Print();
    bool ShowToolbar() const { return m_showToolbar; }
    void SetShowToolbar(bool value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    std::function<void(TfrPreview* sender, int pageNo)> OnPageChanged;
    // The control's own pop-up menu: shown on the right button in place of the zoom menu.
    QPointer<QMenu> PopupMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The wheel anywhere on the form holding the control scrolls the pages.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrPreviewForm* m_window;
    QPointer<QWidget> m_form;
    bool m_showToolbar = false;
    TScrollStyle m_scrollBars = ssBoth;
};

// Fills the core's preview hook: preview windows for reports without a control, and the control's connect,
// disconnect and print.
void frInstallPreview();
