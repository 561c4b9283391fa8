#pragma once
// What the designer's screenshot tests share: the engine with its objects and the designer's windows started, a
// report, and the designer window opened on its first page at a fixed place on the screen; mouse events sent to
// the design surface; the surface's own picture for the checks.
#include "platform/Registry.h"
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "tests/support/ScreenShots.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline QString DsgSampleFile(const char* name)
{
    return QStringLiteral(TERVALIS_SAMPLES "/school/") + QLatin1String(name);
}

class DsgShotTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegistryStore::SetFolder(dir.path());
        frEngineStart();
        frObjectsStart();
        frObjectsUiStart();
        frDesignerUiStart();
        report = std::make_unique<TfrReport>();
        frActiveReport = report.get();
    }
    void TearDown() override
    {
        designer.reset();
        frDesigner = nullptr;
        frActiveReport = nullptr;
        report.reset();
        frDesignerUiStop();
        frObjectsUiStop();
        frObjectsStop();
        frEngineStop();
        RegistryStore::SetFolder(QString());
    }
    void Open()
    {
        designer = std::make_unique<TfrDesignerForm>(true);
        designer->Page = report->Pages[0];
        frDesigner = designer.get();
        designer->FormShow();
        designer->setWindowState(Qt::WindowNoState);
        designer->setGeometry(0, 0, 1024, 740);
        designer->show();
        TestSupport::Settle();
    }
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = {})
    {
        TfrDesignerPage* s = designer->Surface();
        QMouseEvent e(type, QPointF(p), QPointF(s->mapToGlobal(p)), button, buttons, modifiers);
        QApplication::sendEvent(s, &e);
    }
    QImage Surface() { return designer->Surface()->grab().toImage(); }

    QTemporaryDir dir;
    std::unique_ptr<TfrReport> report;
    std::unique_ptr<TfrDesignerForm> designer;
};
