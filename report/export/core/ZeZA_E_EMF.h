#pragma once
// The page as an enhanced metafile, filled white first.
#include "report/export/core/ZeZA_E_Graphic.h"

class TZezaEMFExport : public TZezaGraphicExport {
    Q_OBJECT
public:
    explicit TZezaEMFExport(QObject* owner = nullptr);
    void EndPage() override;
};
