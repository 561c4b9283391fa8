#pragma once
// The class library's status bar: a row of panels of fixed widths, the last one reaching the right edge. A panel
// shows its text or is drawn by the bar's OnDrawPanel. Nothing else writes into it: no size grip, no status tips.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TStatusBar;

enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusPanel {
public:
    int Index() const { return m_index; }
    QString Text() const { return m_text; }
    void SetText(const QString& text);
    int Width() const { return m_width; }
    void SetWidth(int width);
    TStatusPanelStyle Style() const { return m_style; }
    void SetStyle(TStatusPanelStyle style);
    TStatusBar* Bar() const { return m_bar; }

private:
    friend class TStatusBar;
    explicit TStatusPanel(TStatusBar* bar) : m_bar(bar) {}
    TStatusBar* m_bar;
    int m_index = 0;
    QString m_text;
    int m_width = 50;
    TStatusPanelStyle m_style = psText;
};

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    ~TStatusBar() override;

    int PanelCount() const { return static_cast<int>(m_panels.size()); }
    // None outside 0 .. PanelCount - 1.
    TStatusPanel* Panel(int index) const;
    TStatusPanel* AddPanel();
    // A new panel at the index (appended past the end).
    TStatusPanel* InsertPanel(int index);
    void DeletePanel(int index);

    // The panel's rectangle: from the sum of the widths before it, its width wide; the last one reaches the edge.
    QRect PanelRect(int index) const;

    std::function<void(TStatusBar*, TStatusPanel*, QPainter&, const QRect&)> OnDrawPanel;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TStatusPanel;
    void Renumber();

    std::vector<std::unique_ptr<TStatusPanel>> m_panels;
};
