/*
 * Gives a dialog test a report with its data in place before the test body runs, and turns a typed
 * lambda into the driver of a modal window. SetUp starts the designer's windows first and then
 * builds the data and the report on one form, which Screen knows; TearDown clears the global
 * pointers before it deletes the report. The wrapped lambda gets the window when the modal run
 * reaches it, and the run ends with the result the window stored.
 */
#pragma once
// What the tests of the designer's dialogs share: a report on a form holding two data sets and a band data
// source, with a dictionary of one category; the designer's window library started; modal runs driven in order.
#include "platform/MessageBox.h"
#include "platform/ModalRun.h"
#include "platform/Registry.h"
#include "platform/Variant.h"
#include "platform/Screen.h"
#include "platform/data/ClientDataSet.h"
#include "report/designer/ui/FR_DsgDialog.h"
#include "report/designer/ui/FR_DsgUiStart.h"
#include "report/engine/core/FR_ClassDictionary.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_DBSet.h"
#include "tests/report/designer/ui/DsgWindowFixture.h"
#include "tests/support/TestHelpers.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

class DsgDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because it points the registry at the test's folder before the engine
        // starts.
        DsgTests::StartDesignerWindows(dir.path());
        form.setObjectName(QStringLiteral("fmDialogs"));
        Screen::AddForm(&form);
        customers = AddDataSet("Customers", {"Name", "City"});
        orders = AddDataSet("Orders", {"Id", "Total"});
        bandSource = new TfrDBDataSet(&form);
        bandSource->setObjectName(QStringLiteral("frCustomers"));
        bandSource->SetDataSet(customers);
        report = new TfrReport(&form);
        page = report->Pages.Add();
        frActiveReport = report;
        TfrVariables& vars = report->Dictionary->VariableEntries;
        // The name with the leading blank is the category and has no value; "Total" is a variable
        // whose value is an expression.
        vars.SetVariable(QStringLiteral(" Sales"), QString());
        vars.SetVariable(QStringLiteral("Total"), QStringLiteral("1 + 1"));
    }
    void TearDown() override
    {
        // Cleared before the delete, so that nothing reaches the dead report through the globals.
        frActiveReport = nullptr;
        frDesigner = nullptr;
        delete report;
        // Screen was given the address of a member, so the form must leave it before the fixture
        // is destroyed.
        Screen::RemoveForm(&form);
        DsgTests::StopDesignerWindows();
    }
    TClientDataSet* AddDataSet(const char* name, std::initializer_list<const char*> fields)
    {
        auto* ds = new TClientDataSet(&form);
        ds->setObjectName(QString::fromLatin1(name));
        // The fields, "Id" and "Total" included, are strings of 20, and they must be defined
        // before CreateDataSet builds the set from them.
        for (const char* f : fields)
            ds->FieldDefs().Add(QString::fromLatin1(f), ftString, 20);
        ds->CreateDataSet();
        return ds;
    }

    // A driver of the next modal run: the window as T, acted on, then OK or Cancel clicked; the run's result.
    template <typename T>
    static TestSupport::ModalRunRecorder::Driver On(std::function<void(T&)> act, bool ok = true)
    {
        // The driver runs after On has returned, so it owns `act` and a copy of `ok`.
        return [act = std::move(act), ok](QObject* window) {
            auto* w = qobject_cast<T*>(window);
            EXPECT_NE(w, nullptr) << (window ? window->metaObject()->className() : "none");
            // A window of the wrong type has already failed the test; returning Cancel ends the
            // run without touching a null pointer.
            if (!w)
                return int(MessageBoxes::mrCancel);
            w->show();
            if (act)
                act(*w);
            // `act` may have closed the dialog itself; a click now could replace that result.
            if (w->property(ModalRuns::ResultProperty).isNull())
                QTest::mouseClick(ok ? w->OkBtn : w->CancelBtn, Qt::LeftButton);
            // If the click was refused and no result was stored, this reads 0.
            const int result = w->property(ModalRuns::ResultProperty).toInt();
            w->hide();
            return result;
        };
    }

    // Declared before the form, so it is destroyed after it: the folder outlasts the data sets and
    // the band source, which TearDown does not delete.
    QTemporaryDir dir;
    QObject form;
    TClientDataSet* customers = nullptr;
    TClientDataSet* orders = nullptr;
    TfrDBDataSet* bandSource = nullptr;
    TfrReport* report = nullptr;
    TfrPage* page = nullptr;
};
