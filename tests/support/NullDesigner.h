#pragma once
// A designer window that answers every editing call with nothing: test designers derive from it and write only
// what their test watches (the modified flag, the modal run).
#include "report/engine/core/FR_ClassDesigner.h"

#include <QString>

class NullDesigner : public TfrReportDesigner {
public:
    using TfrReportDesigner::TfrReportDesigner;
    void BeforeChange() override {}
    void AfterChange() override {}
    void RedrawPage() override {}
    void SelectObject(const QString&) override {}
    QString InsertDBField() override { return {}; }
    QString InsertExpression() override { return {}; }
};
