#pragma once
// The frame with a tool bar along the top of its client panel and the image list of its actions.
#include "framework/QzRGen.h"

class TImageList;
class TQzToolBar;

class TfrQzBase : public TfrQzGen {
    Q_OBJECT
public:
    explicit TfrQzBase(QWidget* parent = nullptr);
    ~TfrQzBase() override;

    QWidget* orFrame;       // control bar, as high as its tool bar
    TQzToolBar* xoaCustom;  // "Barra degli Strumenti"
    TImageList* ilImages;   // also the action list's images
};
