#pragma once
// The task bar of the MDI frame: one toggle button per open child window, with the window's caption and a small
// image. Pressing a button activates its window; activating a window presses its button.
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>

class QWidget;
#include "controls/ImgList.h"
class TQzTaskBar;
class TRxSpeedButton;

// One window on the bar. Its hook on the window's activation is a connection owned by its button, so it dies with
// the task.
class TQzTask {
public:
    TQzTask(QWidget* window, TQzTaskBar* bar, const QImage& glyph);
    ~TQzTask();
    TQzTask(const TQzTask&) = delete;
    TQzTask& operator=(const TQzTask&) = delete;

    QWidget* Window() const { return m_window; }
    TRxSpeedButton* Button() const { return m_button; }
    // Run when the window is activated (sender: the window) and when the button is clicked (sender: the
    // button): only that button stays down, and the window comes to the front, restored when minimised.
    void Activate(QObject* sender);

private:
    void HookActivation();

    QPointer<QWidget> m_window;
    TQzTaskBar* m_bar;
    TRxSpeedButton* m_button;
};

class TQzTaskBar : public QFrame {
    Q_OBJECT
public:
    explicit TQzTaskBar(QWidget* parent = nullptr);
    ~TQzTaskBar() override;

    int Count() const { return static_cast<int>(m_tasks.size()); }
    TQzTask* Task(int index) const { return m_tasks.value(index); }
    // The task of a window, none when it has none.
    TQzTask* TaskOf(const QObject* window) const;

    // The user wants the bar; it shows only while this is true and there is a task.
    bool Showed() const { return m_showed; }
    void SetShowed(bool value);
    bool ButtonAutosize() const { return m_buttonAutosize; }
    void SetButtonAutosize(bool value);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int value);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    int ButtonSpacing() const { return m_buttonSpacing; }
    void SetButtonSpacing(int value);
    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images) { m_images = images; }

    // A button for the window, down, with image `imageIndex` of Images; nothing for no window or one already on
    // the bar.
    void AddTask(QWidget* window, int imageIndex);
    // Removes the window's button; the bar hides with the last one.
    void RemoveTask(QWidget* window);
    // Places the buttons and gives each its window's current caption.
    void LayoutButtons();
    // Every button goes up.
    void ReleaseAll();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width that shows a task's glyph and whole caption in the button's font.
    int NeededWidth(TQzTask& task) const;

    QList<TQzTask*> m_tasks;
    QPointer<TImageList> m_images;
    bool m_showed = true;
    bool m_buttonAutosize = false;
    int m_buttonHeight = 22;
    int m_buttonWidth = 150;
    int m_borderWidth = 0;
    int m_buttonSpacing = 5;
};
