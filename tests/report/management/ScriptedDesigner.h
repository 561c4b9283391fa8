#pragma once
// A designer window for management tests: its run is the test's script, with the designer's file commands at hand.
#include "report/designer/core/FR_DsgFile.h"
#include "report/engine/core/FR_ClassDesigner.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "tests/support/NullDesigner.h"

#include <functional>

class ScriptedDesigner : public NullDesigner, public TfrDsgFileHost {
public:
    using Script = std::function<void(ScriptedDesigner&)>;
    explicit ScriptedDesigner(Script script) : NullDesigner(true), m_script(std::move(script)) {}

    TfrDsgFileCommands Commands() { return TfrDsgFileCommands(*this); }
    quint16 Restrictions = 0;

    bool GetModified() override { return m_modified; }
    void SetModified(bool value) override { m_modified = value; }
    int ShowModal() override
    {
        Restrictions = frDesignerRestrictions;
        m_script(*this);
        return 1;
    }
    TfrReport* Report() override { return frActiveReport; }
    QString FileName() override { return frActiveReport->FileName; }
    void SetFileName(const QString& name) override { frActiveReport->FileName = name; }
    void ClearUndo() override {}
    void SelectPage(int) override {}
    bool OpenDialog(const QString&, const QString&, QString&, int&) override { return false; }
    bool SaveDialog(const QString&, const QString&, QString&, int&) override { return false; }
    bool ChooseTemplate(QString&) override { return false; }
    bool DescribeTemplate(QStringList&, TfrPicture&) override { return false; }

private:
    Script m_script;
    bool m_modified = true;
};
