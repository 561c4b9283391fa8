/*
 * Holds one record for the whole process, reached through S(), which every function here reads or
 * changes. The lists keep plain pointers and own nothing, so an object has to be removed before it
 * is destroyed.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

namespace Screen {

namespace {
struct State {
    QSize size;  // invalid: the real screen
    QList<QObject*> forms;
    QList<QObject*> modules;
    QObject* mainForm = nullptr;
    ActiveFormFunction activeForm;
};

State& S()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static State state;
    return state;
}
}  // namespace

QSize Size()
{
    // A size of 0 by 0 is valid to QSize and counts as set; only a negative side brings back the
    // real screen.
    if (S().size.isValid())
        return S().size;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {640, 480};
}

int Width()
{
    return Size().width();
}

int Height()
{
    return Size().height();
}

void SetSize(const QSize& size)
{
    S().size = size;
}

void AddForm(QObject* form)
{
    // Adding a form twice keeps its first place.
    if (form && !S().forms.contains(form))
        S().forms.append(form);
}

void RemoveForm(QObject* form)
{
    S().forms.removeAll(form);
    // No other form takes over the role here.
    if (S().mainForm == form)
        S().mainForm = nullptr;
}

QList<QObject*> Forms()
{
    return S().forms;
}

int FormCount()
{
    return static_cast<int>(S().forms.size());
}

void AddDataModule(QObject* module)
{
    if (module && !S().modules.contains(module))
        S().modules.append(module);
}

void RemoveDataModule(QObject* module)
{
    S().modules.removeAll(module);
}

QList<QObject*> DataModules()
{
    return S().modules;
}

QObject* MainForm()
{
    return S().mainForm;
}

void SetMainForm(QObject* form)
{
    S().mainForm = form;
}

QObject* ActiveForm()
{
    return S().activeForm ? S().activeForm() : nullptr;
}

void SetActiveFormFunction(ActiveFormFunction function)
{
    S().activeForm = std::move(function);
}

void Reset()
{
    S().size = QSize();
}

}  // namespace Screen
