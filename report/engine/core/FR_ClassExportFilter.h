#pragma once
// The base of an export filter component. A concrete filter registers itself with frRegisterExportFilter when it
// is created and unregisters when it is destroyed, so that it is offered exactly while it exists.
#include <QObject>
#include <QString>

class TfrExportFilter : public QObject {
    Q_OBJECT
public:
    explicit TfrExportFilter(QObject* owner = nullptr);
    // Drops every registry entry that still points at this instance.
    ~TfrExportFilter() override;
    // The class name the registry compares: the most derived class's meta-object name.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
};
