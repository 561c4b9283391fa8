#pragma once
// The page as a placeable Windows metafile, without background.
#include "report/export/core/ZeZA_E_Graphic.h"

class TZezaWMFExport : public TZezaGraphicExport {
    Q_OBJECT
public:
    explicit TZezaWMFExport(QObject* owner = nullptr);
    void EndPage() override;
};
