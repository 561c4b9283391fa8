#pragma once
// The class library's action list: a component holding actions, in the order they were added. Windows and frames
// find their lists among their components and walk the actions in that order.
#include <QList>
#include <QObject>

class QAction;
class TImageList;

class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* owner = nullptr) : QObject(owner) {}

    // The action becomes the list's (a child of it) and goes last.
    void Add(QAction* action);
    QList<QAction*> Actions() const;
    int Count() const { return static_cast<int>(Actions().size()); }

    TImageList* Images() const { return m_images; }
    void SetImages(TImageList* images) { m_images = images; }

private:
    TImageList* m_images = nullptr;
};
