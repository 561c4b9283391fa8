#pragma once
// The page as a JPEG picture, through libjpeg.
#include "report/export/core/ZeZA_E_Graphic.h"

class TZezaJPEGExport : public TZezaGraphicExport {
    Q_OBJECT
public:
    explicit TZezaJPEGExport(QObject* owner = nullptr);
    bool Grayscale = false;
    TPixelFormat PixelFormat = pf24bit;
    bool ProgressiveEncoding = true;
    int Quality = 100;  // 1 (most compression) to 100 (best quality)
    void EndPage() override;
};
