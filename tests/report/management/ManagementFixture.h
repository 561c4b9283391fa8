#pragma once
// Report-management tests run between an engine start and stop with the library started, a fresh framework
// configuration and a report that answers the parser, recording every name it is asked for.
#include "framework/QzUConfig.h"
#include "platform/FormatSettings.h"
#include "platform/Registry.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_Pars.h"
#include "report/management/QzUReportManagement.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A registry of its own and an installation folder whose LIB/ holds the image library the build draws, for the
// framework's windows; the registry goes back to the default when it goes.
class InstalledImageLibrary {
public:
    // False when the folder or the library cannot be set up.
    bool Install()
    {
        RegistryStore::SetFolder(m_registry.path());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true))
            return false;
        reg.WriteString(QStringLiteral("MainDir"), m_main.path());
        return QDir().mkpath(m_main.path() + QStringLiteral("/LIB")) &&
               QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), m_main.path() + QStringLiteral("/LIB/QzLCommon.dll"));
    }
    ~InstalledImageLibrary() { RegistryStore::SetFolder({}); }

private:
    QTemporaryDir m_registry;
    QTemporaryDir m_main;
};

class ManagementTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetFormatSettings();
        QzConfig::Finalize();
        frEngineStart();
        QzReportManagementStart();
        report = std::make_unique<TfrReport>();
        report->setObjectName(QStringLiteral("frReport1"));
        report->BindParser();
        frActiveReport = report.get();
        report->OnGetValue = [this](const QString& name, QVariant& value) {
            asked.append(name);
            const auto it = answers.constFind(name.toUpper());
            if (it != answers.cend())
                value = *it;
        };
    }
    void TearDown() override
    {
        report.reset();
        QzReportManagementStop();
        frClearRegistries();
        frEngineStop();
        QzConfig::Finalize();
        ResetFormatSettings();
    }
    QVariant Eval(const QString& expression) { return frParser->EvaluateExpression(expression); }
    QString Text(const QString& expression) { return Eval(expression).toString(); }

    std::unique_ptr<TfrReport> report;
    QStringList asked;
    QHash<QString, QVariant> answers;  // upper-case names
};
