#pragma once
// The MDI child with a tool-bar area along its top and an image list of its own.
#include "framework/QzFChildGen.h"

class QToolBar;
class TImageList;

class TfmQzChildBase : public TfmQzChildGen {
    Q_OBJECT
public:
    explicit TfmQzChildBase(QObject* owner = nullptr);
    ~TfmQzChildBase() override;

    QWidget* orChild;  // the control bar: holds the window's tool bars, as high as they need
    TImageList* ilChildImages;
};
