/*
 * Brings the grading program up around its global class registrations and takes it down again.
 * TqidProgram registers the classes first, because the modules and windows built next may rely on
 * them, and unregisters them last. A constructor that throws never gets its destructor run, so the
 * constructor undoes the registrations itself.
 */
#include "grading/qidUProgram.h"

#include "framework/QzFVuota.h"
#include "grading/qidFIE.h"
#include "grading/qidFMain.h"
#include "grading/qidFPrint.h"
#include "grading/qidFWDir.h"
#include "grading/qidMActivations.h"
#include "grading/qidMReport.h"
#include "grading/qidUfrQidFunction.h"
#include "grading/qovFCarCls.h"
#include "grading/qovFCarDeb.h"
#include "grading/qovFCarMat.h"
#include "grading/qovFCarSng.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

void qidRegisterClasses()
{
    qidRegisterWDir();
    qidRegisterPrint();
    qidRegisterIE();
    qovRegisterCarMat();
    qovRegisterCarDeb();
    qovRegisterCarCls();
    qovRegisterCarSng();
    qidUfrQidFunction::Initialize();
}

// Mirrors qidRegisterClasses step by step in reverse; a registration added there needs its
// counterpart at the matching place here.
void qidUnregisterClasses()
{
    qidUfrQidFunction::Finalize();
    qovUnregisterCarSng();
    qovUnregisterCarCls();
    qovUnregisterCarDeb();
    qovUnregisterCarMat();
    qidUnregisterIE();
    qidUnregisterPrint();
    qidUnregisterWDir();
}

TqidProgram::TqidProgram()
{
    qidRegisterClasses();
    try {
        // Local owners hold both modules until the window exists. On an exception they are freed
        // while the stack unwinds, before the catch block unregisters the classes.
        std::unique_ptr<TdmqidActivations> activations(new TdmqidActivations());
        activations->RunCreate();
        std::unique_ptr<TdmqidReport> report(new TdmqidReport());
        m_main = QzCreateForm<TfmqidMain>();
        // Ownership passes to the members only after the last step that can throw.
        m_activations = activations.release();
        m_report = report.release();
    } catch (...) {
        qidUnregisterClasses();
        throw;
    }
}

TqidProgram::~TqidProgram()
{
    delete m_main;
    delete m_report;
    delete m_activations;
    qidUnregisterClasses();
}

void TqidProgram::Show()
{
    m_main->show();
    // Maximised on the whole screen also where no window manager does it (after the first show, which rescales a
    // window that is not maximised).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_main->setGeometry(screen->availableGeometry());
    m_main->raise();
    m_main->activateWindow();
}
