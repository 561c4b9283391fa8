#pragma once
// The designer window as the tests open it: made as the engine makes it, the active designer, started and shown
// without its modal run; and the fixture of the tests that open it on a report of their own (the registry in a
// folder of the test's, the engine and the designer's windows started, stopped again after each test).
#include "platform/Registry.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "tests/support/ScreenShots.h"

#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace DsgTests {

// The registry in `folder` of the test's, the engine and the designer's windows started; stopped again after.
inline void StartDesignerWindows(const QString& folder)
{
    RegistryStore::SetFolder(folder);
    frEngineStart();
    frDesignerRestrictions = 0;
    frDesignerUiStart();
}

inline void StopDesignerWindows()
{
    frDesignerRestrictions = 0;
    frDesignerUiStop();
    frClearRegistries();
    frEngineStop();
    RegistryStore::SetFolder(QString());
}

// How the window stands once shown: maximized as its start leaves it, or a normal window.
enum class DsgWindowState { Maximized, Normal };

// `size`, when valid, is given to the window after that.
inline std::unique_ptr<TfrDesignerForm> OpenDesigner(TfrPage* page, DsgWindowState state = DsgWindowState::Maximized,
                                                     QSize size = {}, bool mainInstance = true)
{
    auto designer = std::make_unique<TfrDesignerForm>(mainInstance);
    designer->Page = page;
    frDesigner = designer.get();
    designer->FormShow();
    designer->show();
    if (state == DsgWindowState::Normal)
        designer->setWindowState(Qt::WindowNoState);
    if (size.isValid())
        designer->resize(size);
    TestSupport::Settle();
    return designer;
}

}  // namespace DsgTests

class DsgWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        DsgTests::StartDesignerWindows(dir.path());
        report = std::make_unique<TfrReport>();
        frActiveReport = report.get();
    }
    void TearDown() override
    {
        designer.reset();
        frDesigner = nullptr;
        frActiveReport = nullptr;
        report.reset();
        DsgTests::StopDesignerWindows();
    }
    // The designer on the report's first page.
    TfrDesignerForm& Open(DsgTests::DsgWindowState state = DsgTests::DsgWindowState::Maximized, QSize size = {},
                          bool mainInstance = true)
    {
        designer = DsgTests::OpenDesigner(report->Pages[0], state, size, mainInstance);
        return *designer;
    }

    QTemporaryDir dir;
    std::unique_ptr<TfrReport> report;
    std::unique_ptr<TfrDesignerForm> designer;
};
