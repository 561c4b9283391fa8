#pragma once
// The screen as the program sees it: its size (tests set it), the live windows and data modules, the application's
// main window and the active window. Windows and data modules enter and leave the lists themselves; the report
// engine and the command framework find them here, so nothing walks the widget tree to find a window.
#include <QList>
#include <QSize>

#include <functional>

class QObject;

namespace Screen {

// Size of the primary screen, or the size a test set.
QSize Size();
int Width();
int Height();
// Fixes the size; an invalid size goes back to the real screen.
void SetSize(const QSize& size);

// Live windows in creation order (MDI children included) and live data modules.
void AddForm(QObject* form);
void RemoveForm(QObject* form);
QList<QObject*> Forms();
int FormCount();
void AddDataModule(QObject* module);
void RemoveDataModule(QObject* module);
QList<QObject*> DataModules();

// The application's main window: the first window created while there is none. It leaves with its window.
QObject* MainForm();
void SetMainForm(QObject* form);

// The active window (the active MDI child while the main window is active), as the window layer reports it;
// none without a window layer.
using ActiveFormFunction = std::function<QObject*()>;
QObject* ActiveForm();
void SetActiveFormFunction(ActiveFormFunction function);

// Back to the real screen size (tests call it before each case). The lists keep their live objects.
void Reset();

}  // namespace Screen
