#pragma once
// The page as a Windows bitmap at the pixel format's depth, or black and white with Monochrome.
#include "report/export/core/ZeZA_E_Graphic.h"

class TZezaBMPExport : public TZezaGraphicExport {
    Q_OBJECT
public:
    explicit TZezaBMPExport(QObject* owner = nullptr);
    bool Monochrome = false;
    TPixelFormat PixelFormat = pf24bit;
    void EndPage() override;
};
