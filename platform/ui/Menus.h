#pragma once
// The class library's main menu: top entries (pop-up menus) that each carry a group index. Qt does not merge
// menus, so a main window shows its own menu merged with the active child's through MergeMenuGroups: a child's
// entries replace every main entry of their group, the others go in by ascending group.
#include <QList>
#include <QObject>
#include <QString>

class QMenu;

class TMainMenu : public QObject {
    Q_OBJECT
public:
    explicit TMainMenu(QObject* parent = nullptr);
    ~TMainMenu() override;

    // A new top entry owned by the menu, named `name` (its objectName) and captioned `caption`.
    QMenu* AddEntry(const QString& name, const QString& caption, int groupIndex);
    // Takes a top entry made elsewhere; the menu owns it from now on.
    void Add(QMenu* entry, int groupIndex);
    void Remove(QMenu* entry);
    QList<QMenu*> Entries() const;

    static int GroupIndex(const QMenu* entry);
    static void SetGroupIndex(QMenu* entry, int groupIndex);

signals:
    // An entry was added or removed.
    void Changed();

private:
    QList<QMenu*> m_entries;
};

// Where each entry of a merged menu comes from.
struct TMenuMergeSlot {
    bool fromChild = false;
    int index = 0;  // in the main or the child entries
    bool operator==(const TMenuMergeSlot&) const = default;
};

// The merged order of a main menu and a child's menu by their group indices: every main entry whose group some
// child entry has is left out; each child entry goes before the first entry of a higher group, after the entries
// of its own group already placed.
QList<TMenuMergeSlot> MergeMenuGroups(const QList<int>& mainGroups, const QList<int>& childGroups);
