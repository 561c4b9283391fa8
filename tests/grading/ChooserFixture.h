#pragma once
// The choosers and commands on a copy of the demo package: modal runs driven by a test's hand and message boxes
// recorded, so that nothing blocks.
#include "tests/grading/GradingFixture.h"

#include "controls/DBGrids.h"
#include "framework/QzCDB.h"
#include "framework/QzCDBGrid.h"
#include "grading/qovFSelCarClsMat.h"
#include "grading/qovRSelRO.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace GradingTest {

class ChooserFixture : public GradingFixture {
protected:
    void TearDown() override
    {
        FlushDeletes();
        GradingFixture::TearDown();
    }

    static void FlushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The run's end as the window reports it: its result once closed, 0 while it is still open.
    static int Outcome(TfmQzDialog* d) { return d->isVisible() ? 0 : d->result(); }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // A chooser kept by the test (not freed when it closes).
    template <class T>
    std::unique_ptr<T> Make()
    {
        std::unique_ptr<T> d(QzCreateForm<T>(nullptr));
        d->SetFreeOnClose(false);
        return d;
    }

    // Runs the chooser modally; `act` plays the user inside the run with the chooser shown.
    template <class T>
    int Run(T* d, const std::function<void(T*)>& act)
    {
        TestSupport::ModalRunRecorder runs;
        runs.Drive([&](QObject*) {
            d->show();
            QApplication::processEvents();
            act(d);
            return Outcome(d);
        });
        return d->ShowModal();
    }

    // The column texts of a data set from its current state, in its order.
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList values;
        if (!ds->Active())
            return values;
        const TBookmark at = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            values.append(ds->FieldByName(QString::fromLatin1(field))->AsString());
        ds->GotoBookmark(at);
        return values;
    }
};

}  // namespace GradingTest
