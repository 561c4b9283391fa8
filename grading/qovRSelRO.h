#pragma once
// The choosers' read-only grid frame: only the grid page, without tabs, and the grid's columns set by the kind of
// data it shows ("ClsSes" classes, "ClsAlu" pupils, "ClsMat" subjects; any other kind: no columns).
#include "framework/QzRDBROGrid.h"

#include <QString>

class TfrqovSelRO : public TfrQzDBROGrid {
    Q_OBJECT
public:
    explicit TfrqovSelRO(QWidget* parent = nullptr);
    ~TfrqovSelRO() override;

    QString Kind() const { return m_kind; }
    // Stores the kind and replaces the grid's columns with the kind's.
    void SetKind(const QString& kind);

private:
    QString m_kind;
};
