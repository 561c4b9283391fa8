/*
 * Reads and writes settings through a store that is either an INI file or a registry key, and
 * keeps the window placement of forms in it. The StoreRead and StoreWrite functions pick the store
 * at hand, so the placement code need not know which one it is. SaveWindowPlacement and
 * RestoreWindowPlacement share key names, the screen size suffix and the order of the numbers, so
 * a change to one needs the same change in the other. The form set by SetMainForm is remembered
 * between calls and decides how a restored state is applied.
 */
#include "controls/AppUtils.h"

#include "controls/rxStrUtils.h"
#include "platform/FormatSettings.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <cmath>

namespace {

// The QPointer turns null by itself when the form is destroyed, so MainForm() then gives nullptr
// and not a dangling pointer.
QPointer<QWidget>& MainFormRef()
{
    static QPointer<QWidget> form;
    return form;
}

// Looks at the direct parent, which is the sub-window when the form was put into an MDI area. Null
// comes back for a null form and for any other parent.
QMdiSubWindow* SubWindowOf(const QWidget* form)
{
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

bool IsForm(const QWidget* w)
{
    return w && (w->isWindow() || SubWindowOf(w));
}

const QWidget* ParentForm(const QWidget* control)
{
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (IsForm(w))
            return w;
    return nullptr;
}

// The widget whose geometry and state make up the placement: the MDI sub-window of an MDI child, else the form.
QWidget* PlacedWidget(QWidget* form)
{
    if (QMdiSubWindow* sub = SubWindowOf(form))
        return sub;
    return form;
}

bool IsMdiParent(const QWidget* form)
{
    const auto* main = qobject_cast<const QMainWindow*>(form);
    return main && qobject_cast<QMdiArea*>(main->centralWidget());
}

const TCharSet& PosDelimiters()
{
    static const TCharSet delims{u' ', u','};
    return delims;
}

QString Rect4(int a, int b, int c, int d)
{
    // Chained arg() calls work here because the inserted numbers hold no % marker: 10, 20, 810 and
    // 620 give "10,20,810,620".
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// The key with the current screen size first, then the plain key.
QString ReadSized(const TStoreRef& store, const QString& section, const QString& key)
{
    // An empty value counts as missing. On a 1920x1080 screen "NormPos(1920x1080)" is tried before
    // "NormPos".
    QString value = StoreReadString(store, section, key + ScreenSizeSuffix(), QString());
    if (value.isEmpty())
        value = StoreReadString(store, section, key, QString());
    return value;
}

}  // namespace

// With a form of class TMainForm, a grid named Grid1 inside it gives "TMainFormGrid1" and a
// non-widget object Timer1 owned by it "TMainForm.Timer1". The form test comes first because a
// form may itself have a parent form. Two forms of one class share a section; a null component
// gives an empty one.
QString DefaultStorageSection(const QObject* component)
{
    if (!component)
        return {};
    if (const auto* w = qobject_cast<const QWidget*>(component)) {
        if (IsForm(w))
            return QString::fromLatin1(w->metaObject()->className());
        if (const QWidget* form = ParentForm(w))
            return QString::fromLatin1(form->metaObject()->className()) + w->objectName();
        return (w->parentWidget() ? w->parentWidget()->objectName() : QString()) + w->objectName();
    }
    const auto* owner = qobject_cast<const QWidget*>(component->parent());
    if (IsForm(owner))
        return QStringLiteral("%1.%2").arg(QString::fromLatin1(owner->metaObject()->className()),
                                           component->objectName());
    return component->objectName();
}

// completeBaseName drops just the last suffix, so "my.tool.exe" gives "my.tool.INI".
QString DefaultIniFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".INI");
}

QString DefaultRegistryKey()
{
    return QStringLiteral("Software\\") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString IniFilePath(const QString& iniName)
{
    // A name with a slash of either kind is taken as a path: it comes back with forward slashes,
    // and no folder is created for it.
    if (iniName.contains(u'/') || iniName.contains(u'\\') || QFileInfo(iniName).isAbsolute())
        return QString(iniName).replace(u'\\', u'/');
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tervalis");
    QDir().mkpath(folder);
    return folder + u'/' + iniName;
}

QString StoreReadString(const TStoreRef& store, const QString& section, const QString& key, const QString& def)
{
    if (store.Ini())
        return store.Ini()->ReadString(section, key, def);
    if (store.Reg())
        return store.Reg()->ReadString(section, key, def);
    return def;
}

int StoreReadInteger(const TStoreRef& store, const QString& section, const QString& key, int def)
{
    if (store.Ini())
        return store.Ini()->ReadInteger(section, key, def);
    if (store.Reg())
        return store.Reg()->ReadInteger(section, key, def);
    return def;
}

void StoreWriteString(const TStoreRef& store, const QString& section, const QString& key, const QString& value)
{
    if (store.Ini()) {
        QString text = value;
        // Both ends must carry the same kind of quote; a text with just an opening one is stored
        // as it is. The registry branch writes the value unchanged.
        if (!text.isEmpty() && ((text.startsWith(u'"') && text.endsWith(u'"')) ||
                                (text.startsWith(u'\'') && text.endsWith(u'\''))))
            text = u'"' + text + u'"';
        store.Ini()->WriteString(section, key, text);
    } else if (store.Reg()) {
        store.Reg()->WriteString(section, key, value);
    }
}

void StoreWriteInteger(const TStoreRef& store, const QString& section, const QString& key, int value)
{
    if (store.Ini())
        store.Ini()->WriteInteger(section, key, value);
    else if (store.Reg())
        store.Reg()->WriteInteger(section, key, value);
}

void StoreEraseSection(const TStoreRef& store, const QString& section)
{
    if (store.Ini())
        store.Ini()->EraseSection(section);
    else if (store.Reg())
        store.Reg()->EraseSection(section);
}

void SetMainForm(QWidget* form)
{
    MainFormRef() = form;
}

QWidget* MainForm()
{
    return MainFormRef().data();
}

QString ScreenSizeSuffix()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(0, 0);
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

void SaveWindowPlacement(QWidget* form, const TStoreRef& store, const QString& section)
{
    if (!form)
        return;
    QWidget* placed = PlacedWidget(form);
    const Qt::WindowStates state = placed->windowState();
    int showCmd = 1;  // SW_SHOWNORMAL
    // Minimized is tested first: a window minimized while maximized can carry both flags and is
    // saved as 2.
    if (state & Qt::WindowMinimized)
        showCmd = 2;  // SW_SHOWMINIMIZED
    else if (state & Qt::WindowMaximized)
        showCmd = 3;  // SW_SHOWMAXIMIZED
    int flags = 0;
    if ((state & Qt::WindowMinimized) && SubWindowOf(form))
        flags |= 1;  // WPF_SETMINPOSITION
    // geometry() of a minimized or maximized window is not its normal place, so a top-level window
    // is asked for normalGeometry(), which can be invalid.
    QRect normal = placed->geometry();
    if (placed->isWindow() && (state & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
        placed->normalGeometry().isValid())
        normal = placed->normalGeometry();
    StoreWriteInteger(store, section, QStringLiteral("Flags"), flags);
    StoreWriteInteger(store, section, QStringLiteral("ShowCmd"), showCmd);
    StoreWriteInteger(store, section, QStringLiteral("PixelsPerInch"), ScreenPixelsPerInch());
    // The window system places minimized and maximized windows itself: no positions of our own.
    const QString minMax = Rect4(-1, -1, -1, -1);
    // Right and bottom are exclusive: x 100 and width 800 store 900, and the restore gets 800 back
    // as right minus left. QRect::right() would be one less.
    const QString norm = Rect4(normal.x(), normal.y(), normal.x() + normal.width(), normal.y() + normal.height());
    const QString suffix = ScreenSizeSuffix();
    StoreWriteString(store, section, QStringLiteral("MinMaxPos"), minMax);
    StoreWriteString(store, section, QStringLiteral("MinMaxPos") + suffix, minMax);
    StoreWriteString(store, section, QStringLiteral("NormPos"), norm);
    StoreWriteString(store, section, QStringLiteral("NormPos") + suffix, norm);
}

void RestoreWindowPlacement(QWidget* form, const TStoreRef& store, const QString& section, bool loadPosition,
                            bool loadState)
{
    if (!form || (!loadPosition && !loadState))
        return;
    QWidget* placed = PlacedWidget(form);
    if (loadPosition) {
        const QString minMax = ReadSized(store, section, QStringLiteral("MinMaxPos"));
        const QString norm = ReadSized(store, section, QStringLiteral("NormPos"));
        const QRect current = placed->geometry();
        const TCharSet& delims = PosDelimiters();
        // A number that is missing or unreadable falls back to the matching edge of the present
        // geometry.
        int left = StrToIntDef(NthWord(1, norm, delims), current.x());
        int top = StrToIntDef(NthWord(2, norm, delims), current.y());
        int right = StrToIntDef(NthWord(3, norm, delims), current.x() + current.width());
        int bottom = StrToIntDef(NthWord(4, norm, delims), current.y() + current.height());
        const int ppi = StoreReadInteger(store, section, QStringLiteral("PixelsPerInch"), ScreenPixelsPerInch());
        // Pixel positions saved at another logical resolution do not fit, so they are skipped when
        // PixelsPerInch differs.
        if ((!minMax.isEmpty() || !norm.isEmpty()) && ppi == ScreenPixelsPerInch()) {
            const bool sizeable = placed->minimumSize() != placed->maximumSize();
            // Equal minimum and maximum size means a fixed size: the form moves but keeps its
            // width and height.
            if (!sizeable) {
                right = left + current.width();
                bottom = top + current.height();
            }
            if (right > left)
                placed->setGeometry(left, top, right - left, bottom - top);
        }
    }
    if (loadState) {
        // As long as no main form is set, each form counts as the main one.
        const bool isMain = MainForm() == form || MainForm() == nullptr;
        Qt::WindowState state = isMain && IsMdiParent(form) ? Qt::WindowMaximized : Qt::WindowNoState;
        // A missing ShowCmd reads as 0 and keeps the state chosen above: maximized for a main form
        // with an MDI area, else normal. The save writes 1, 2 or 3; the other values are accepted
        // on reading too.
        switch (StoreReadInteger(store, section, QStringLiteral("ShowCmd"), 0)) {
        case 1: case 5: case 9: state = Qt::WindowNoState; break;
        case 2: case 6: case 7: state = Qt::WindowMinimized; break;
        case 3: state = Qt::WindowMaximized; break;
        default: break;
        }
        if (state == Qt::WindowMinimized && isMain) {
            // The main form shows normal first and is minimized once it is up.
            placed->setWindowState(Qt::WindowNoState);
            QPointer<QWidget> guard(placed);
            QMetaObject::invokeMethod(
                placed, [guard] { if (guard) guard->setWindowState(guard->windowState() | Qt::WindowMinimized); },
                Qt::QueuedConnection);
            return;
        }
        placed->setWindowState(state);
    }
    form->update();
}
