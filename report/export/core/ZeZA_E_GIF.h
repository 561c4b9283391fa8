#pragma once
// The page as a GIF picture through giflib, in as many colours as its settings allow: 2 with Monochrome or at one
// bit, 16 at four bits, else 256.
#include "report/export/core/ZeZA_E_Graphic.h"

class TZezaGIFExport : public TZezaGraphicExport {
    Q_OBJECT
public:
    explicit TZezaGIFExport(QObject* owner = nullptr);
    bool Monochrome = false;
    TPixelFormat PixelFormat = pf24bit;
    void EndPage() override;
    // The palette size the settings allow.
    int MaxColors() const;
};
