/*
 * Holds the window factories in a vector, in registration order, each with a lower-case key made
 * from its name. Registering, removing and looking up all compare these keys in a linear search,
 * so the spelling of a name matters only when it is handed back.
 */
#include "framework/QzUFormClasses.h"

#include <utility>
#include <vector>

namespace {

struct Entry {
    QString name;
    QString key;
    TQzFormFactory factory;
};

std::vector<Entry>& Table()
{
    // Built on the first call, so a class can be registered even during another unit's static
    // initialisation.
    static std::vector<Entry> table;
    return table;
}

// Only ASCII letters fold, as the class library compares class names.
QString KeyOf(const QString& name)
{
    QString key = name;
    for (QChar& c : key)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

// The pointer holds only until the table next grows or shrinks.
Entry* Find(const QString& name)
{
    const QString key = KeyOf(name);
    for (Entry& e : Table())
        if (e.key == key)
            return &e;
    return nullptr;
}

}  // namespace

void QzRegisterClass(const QString& className, TQzFormFactory factory)
{
    if (Entry* e = Find(className)) {
        // The key needs no update, as both spellings fold to it; the entry also keeps its place in
        // the order.
        e->name = className;
        e->factory = std::move(factory);
        return;
    }
    Table().push_back({className, KeyOf(className), std::move(factory)});
}

void QzUnRegisterClass(const QString& className)
{
    const QString key = KeyOf(className);
    auto& table = Table();
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->key == key) {
            table.erase(it);
            return;
        }
}

TQzFormFactory QzGetClass(const QString& className)
{
    const Entry* e = Find(className);
    return e ? e->factory : TQzFormFactory();
}

QString QzRegisteredClassName(const QString& className)
{
    const Entry* e = Find(className);
    return e ? e->name : QString();
}

QStringList QzRegisteredClasses()
{
    QStringList names;
    for (const Entry& e : Table())
        names.append(e.name);
    return names;
}

void QzClearClasses()
{
    Table().clear();
}
