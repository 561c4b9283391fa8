#pragma once
// "Frame": lists the frames of a window by their hints and returns the one chosen, pre-selecting the frame that
// holds the control that had the focus when the chooser was made.
#include <QDialog>
#include <QPointer>

class QListWidget;
class QPushButton;
class TFrame;
class TfmQzChildGen;

class TfmQzFrameSelect : public QDialog {
    Q_OBJECT
public:
    enum : int { mrOk = 1, mrCancel = 2 };

    // Remembers the focused control; the owner's frames are listed when the chooser is shown.
    explicit TfmQzFrameSelect(QObject* owner);
    ~TfmQzFrameSelect() override;

    QListWidget* lbFrameList;
    QWidget* paButtons;
    QPushButton* buSelect;  // "Seleziona", default, OK
    QPushButton* buCancel;  // "Annulla", Cancel

    QObject* Owner() const { return m_owner; }
    int SelectIndex() const { return m_selectIndex; }
    // The frame of the selected item, none without a selection.
    TFrame* SelectedFrame() const;
    // Empties and fills the list from the owner.
    void FillList();

    // True when the frame is the control or one of its parents; false for no frame.
    static bool IsInside(const QWidget* control, const QWidget* frame);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddFrame(TFrame* frame);

    QPointer<QObject> m_owner;
    QPointer<QWidget> m_focused;
    int m_selectIndex = -1;
};

// Runs the chooser over the window's frames; the frame chosen, none when cancelled or for no window.
TFrame* ShowFrameChooser(TfmQzChildGen* window);
