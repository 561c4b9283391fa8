#pragma once
// The base of the MDI child windows: a client panel, the ordered list of the frames the window holds, and keys
// that move between them (F11 and Shift+F11 to the next and previous frame, F12 to a frame chosen by name,
// Ctrl+Alt+Right and Left to the next and previous page of a data frame, Ctrl+F4 to close). The window sees those
// keys before the focused control and leaves them to it too. Closed, it frees itself and leaves the task bar.
#include "framework/QzFVuota.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TFrame;

class TfmQzChildGen : public QWidget, public TfmQzVuota {
    Q_OBJECT
public:
    explicit TfmQzChildGen(QObject* owner = nullptr);
    ~TfmQzChildGen() override;

    QWidget* paMain;  // the client panel

    // The frames, by ascending Tag (equal Tags in creation order), nested ones after their frame.
    int FrameCount() const;
    TFrame* GetFrame(int index) const;
    void RefreshFrameList();

    // Puts the focus into the frame (none: the one the frame chooser gives), where it was last.
    void FocusFrame(TFrame* frame);
    // The control that has the focus in this window, none when none has.
    QWidget* ActiveControl() const;

    virtual void BeforeFormClose() {}
    virtual void AfterFormCreate() {}

    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    // A key on its way to the focused control of this window; never consumed.
    virtual void FormKeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    // Where derived windows put their parts, inside paMain.
    QVBoxLayout* MainLayout() const { return m_mainLayout; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChangePage(TFrame* frame, int step);

    QVBoxLayout* m_mainLayout;
    QList<QPointer<TFrame>> m_frames;
    bool m_closing = false;
};
