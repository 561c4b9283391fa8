#pragma once
// The MDI frame with the task bar of open child windows along the bottom, above the status bar and as wide as the
// window, and its own small images made from the large ones of the outlook bar.
#include "framework/QzFMDIOLBar.h"

class TQzTaskBar;

class TfmQzMDITaskBar : public TfmQzMDIOLBar {
    Q_OBJECT
public:
    explicit TfmQzMDITaskBar(QObject* owner = nullptr);
    ~TfmQzMDITaskBar() override;

    TQzTaskBar* xtbMain;
    QAction* acTBHide;
    // The task glyphs: image i is image i of ilLargeImages made small.
    TImageList* TaskImages() const { return m_taskImages.get(); }
    void CopyTaskImages();

    void FormCreate() override;
    void FormResize() override;

private:
    std::unique_ptr<TImageList> m_taskImages;
};
