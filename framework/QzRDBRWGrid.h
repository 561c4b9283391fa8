#pragma once
// The read-write data frame whose grid page holds the framework grid: Enter edits the row (or says the edit is
// not allowed), locked rows are written in red, and while another grid frame of the window edits, this grid is
// grey and takes no input.
#include "framework/QzRDBRW.h"

class TCustomDBGrid;
class TColumn;
class TQzDBGrid;

class TfrQzDBRWGrid : public TfrQzDBRW {
    Q_OBJECT
public:
    explicit TfrQzDBRWGrid(QWidget* parent = nullptr);
    ~TfrQzDBRWGrid() override;

    TQzDBGrid* grFrame;

    QWidget* GetMainControl() const override;
    void SyncSiblingFrame(TFrame* other) override;
    void grFrameKeyPress(QObject* sender, QChar& key);
    void grFrameDrawColumnCell(TCustomDBGrid* sender, const QRect& rect, int dataCol, TColumn* column,
                               unsigned state);
};
