#pragma once
// The read-only grid frame: no insert, delete, edit, post or cancel, and no editing started by typing.
#include "framework/QzRDBRWGrid.h"

class TfrQzDBROGrid : public TfrQzDBRWGrid {
    Q_OBJECT
public:
    explicit TfrQzDBROGrid(QWidget* parent = nullptr);
    ~TfrQzDBROGrid() override;
};
