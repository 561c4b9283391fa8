#pragma once
// The frame with a client panel, a menu of its own that becomes its window's menu (merged into the main window's)
// while the frame has the focus, and an action list.
#include "framework/QzRVuoto.h"

class TMainMenu;

class TfrQzGen : public TfrQzVuoto {
    Q_OBJECT
public:
    explicit TfrQzGen(QWidget* parent = nullptr);
    ~TfrQzGen() override;

    QWidget* paMain;     // client panel, first in the tab order
    TMainMenu* mmFrame;  // merged by group into the main window's menu
    TActionList* alFrame;

    void FrameEnter(QObject* sender) override;

protected:
    // Where derived frames put their parts, inside paMain.
    QVBoxLayout* MainLayout() const { return m_mainLayout; }

private:
    QVBoxLayout* m_mainLayout;
};
