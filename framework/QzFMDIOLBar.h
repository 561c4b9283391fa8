#pragma once
// The MDI frame with the outlook bar of command pages along the left edge, its splitter, and the tool bar
// "Principale" whose button shows and hides the bar.
#include "framework/QzFMDIBase.h"

class QSplitter;
class TmxOutlookBar;

class TfmQzMDIOLBar : public TfmQzMDIBase {
    Q_OBJECT
public:
    explicit TfmQzMDIOLBar(QObject* owner = nullptr);
    ~TfmQzMDIOLBar() override;

    TmxOutlookBar* mxOLBar;
    QSplitter* spOLBar;
    TQzToolBar* xoaMain;
    TImageList* ilLargeImages;
    QAction* acOLHide;

    // The outlook bar's width; the client area takes the rest.
    void SetOLBarWidth(int width);

    void FormCreate() override;
};
