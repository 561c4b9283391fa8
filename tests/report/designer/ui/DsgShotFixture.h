#pragma once
// What the designer's screenshot tests share: the engine with its objects and the designer's windows started, a
// report, and the designer window opened on its first page at a fixed place on the screen; mouse events sent to
// the design surface; the surface's own picture for the checks.
#include "report/designer/ui/FR_DesgnPage.h"
#include "report/objects/core/FR_ObjStart.h"
#include "report/objects/ui/FR_ObjUiStart.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/ScreenShots.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

inline QString DsgSampleFile(const char* name)
{
    return QStringLiteral(TERVALIS_SAMPLES "/school/") + QLatin1String(name);
}

class DsgShotTest : public DsgWindowTest {
protected:
    void SetUp() override
    {
        DsgWindowTest::SetUp();
        frObjectsStart();
        frObjectsUiStart();
    }
    void TearDown() override
    {
        designer.reset();
        frObjectsUiStop();
        frObjectsStop();
        DsgWindowTest::TearDown();
    }
    // A normal window at a fixed place, so that screenshots match.
    void Open()
    {
        DsgWindowTest::Open(DsgTests::DsgWindowState::Normal, QSize(1024, 740));
        designer->move(0, 0);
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
};
