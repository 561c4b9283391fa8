#pragma once
// The application-wide cursor: a guard that shows a cursor over every window while some work runs, and one that
// gives the windows their own cursors back while the user is asked something in the middle of that work.
#include <Qt>

#include <QList>

class QCursor;

namespace Cursors {

// Shows `shape` over every window for the guard's life; its end takes away exactly the cursor it set, also when
// an exception leaves the scope. Nothing happens without a GUI application.
class ScopedOverride {
public:
    explicit ScopedOverride(Qt::CursorShape shape);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    bool m_set = false;
};

// Takes away every override cursor for the guard's life, so that a window that waits for the user shows its
// normal cursors, then puts them back in their order.
class ScopedNormal {
public:
    ScopedNormal();
    ~ScopedNormal();
    ScopedNormal(const ScopedNormal&) = delete;
    ScopedNormal& operator=(const ScopedNormal&) = delete;

private:
    QList<QCursor>* m_saved = nullptr;
};

// The shape that overrides every window now; Qt::ArrowCursor when none does (the windows' own cursors show).
Qt::CursorShape Current();

}  // namespace Cursors
