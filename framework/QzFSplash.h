#pragma once
// The splash window: the image library's bitmap "QZSPLASH" in a raised panel, shown while the main window is
// built.
#include <QWidget>

class QFrame;
class QLabel;

class TfmQzSplash : public QWidget {
    Q_OBJECT
public:
    // Loads the bitmap; a missing image library or bitmap fails the creation with its error. The client size is
    // the picture's plus twice the panel's border width.
    explicit TfmQzSplash(QWidget* owner = nullptr);
    ~TfmQzSplash() override;

    int BorderWidth() const;

    // Creates the splash, shows it centred on the screen, lets it paint and waits `seconds` (main windows pass
    // their link's SecSleep). The caller owns the window.
    static TfmQzSplash* ShowSplash(QWidget* owner, int seconds);
    // Waits `seconds` while the windows keep painting; input is held back. The delay override, when set, takes
    // the place of `seconds`.
    static void Wait(int seconds);
    // Tests set 0 so that no main window waits; -1 removes the override.
    static void SetDelayOverride(int seconds);
    static int DelayOverride();

private:
    QFrame* m_panel;
    QLabel* m_image;
};
