#include "grading/qovMActivations.h"

#include "platform/Files.h"

#include <QFileInfo>

namespace {
TdmqovActivations* g_instance = nullptr;
}

TdmqovActivations* dmqovActivations()
{
    return g_instance;
}

TdmqovActivations::TdmqovActivations(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmqovActivations"));
    g_instance = this;
    DataModuleCreate();
}

TdmqovActivations::~TdmqovActivations()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void TdmqovActivations::DataModuleCreate()
{
    ClassWindowOpen = SingleWindowOpen = SubjectWindowOpen = DebtsWindowOpen = false;
    SingleFromFrame = PickerOpen = false;
}

QString TdmqovActivations::WorkFile(const QString& name) const
{
    if (WorkDir.trimmed().isEmpty())
        return name;
    QString folder = WorkDir;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    const QString found = Files::FindNoCase(folder, name);
    if (!found.isEmpty())
        return found;
    return Files::FolderPath(folder) + name;
}
