#pragma once
// The shared grading modules on a copy of the demo school package: an installation folder named by a private
// registry, a working folder holding the package's files, and the three modules created as the program does.
#include "framework/QzUConfig.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

namespace GradingTest {

// A box of its own that takes the activation and is gone again: where no window manager hands the activation back,
// it leaves no window of the program active, as a closed question does.
inline void BoxTakesAndLeavesTheActivation()
{
    auto box = std::make_unique<QWidget>();
    box->show();
    box->activateWindow();
    QApplication::processEvents();
}

// samples/ of the source tree.
inline QString SamplesDir()
{
    return QDir::cleanPath(TestSupport::DataFile(QStringLiteral("../../../samples")));
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A data packet as the school office writes it. Columns are "name:type" with type i4, r8, dateTime, bin.hex
// (a text memo) or string (WIDTH 100); a row gives one value per column, an empty value leaves it out (Null).
inline QByteArray Packet(const QStringList& columns, const QList<QStringList>& rows)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
                                 "<FIELDS>");
    QStringList names;
    for (const QString& c : columns) {
        const QString name = c.section(u':', 0, 0);
        const QString type = c.section(u':', 1, 1);
        names.append(name);
        xml += QStringLiteral("<FIELD attrname=\"%1\" fieldtype=\"%2\"").arg(name, type);
        if (type == u"string")
            xml += QStringLiteral(" WIDTH=\"100\"");
        if (type == u"bin.hex")
            xml += QStringLiteral(" SUBTYPE=\"Text\"");
        xml += QStringLiteral("/>");
    }
    xml += QStringLiteral("</FIELDS><PARAMS/></METADATA><ROWDATA>");
    for (const QStringList& row : rows) {
        xml += QStringLiteral("<ROW");
        for (int i = 0; i < row.size() && i < names.size(); ++i)
            if (!row[i].isEmpty())
                xml += QStringLiteral(" %1=\"%2\"").arg(names[i], row[i].toHtmlEscaped());
        xml += QStringLiteral("/>");
    }
    xml += QStringLiteral("</ROWDATA></DATAPACKET>");
    return Win1252::Encode(xml);
}

// The rows of a data packet, each as its attributes by name (Windows-1252 decoded, entities as written).
inline QList<QMap<QString, QString>> PacketFields(const QByteArray& bytes)
{
    static const QRegularExpression row(QStringLiteral("<ROW ([^>]*)/>"));
    static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    const QString xml = Win1252::Decode(bytes);
    QList<QMap<QString, QString>> rows;
    for (auto m = row.globalMatch(xml); m.hasNext();) {
        QMap<QString, QString> values;
        const QString attrs = m.next().captured(1);
        for (auto a = attr.globalMatch(attrs); a.hasNext();) {
            const auto am = a.next();
            values.insert(am.captured(1), am.captured(2));
        }
        rows.append(values);
    }
    return rows;
}

// A data packet without one of its columns: the column's definition and every row's value of it gone.
inline QByteArray WithoutColumn(const QByteArray& bytes, const QString& name)
{
    return QString::fromLatin1(bytes)
        .remove(QRegularExpression(QStringLiteral("<FIELD attrname=\"%1\"[^>]*/>").arg(name)))
        .remove(QRegularExpression(QStringLiteral(" %1=\"[^\"]*\"").arg(name)))
        .toLatin1();
}

class GradingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::ResetPlatformState();
        QzConfig::Finalize();
        ASSERT_TRUE(m_root.isValid());
        RegistryStore::SetFolder(m_root.filePath(QStringLiteral("registry")));
        QDir().mkpath(m_root.filePath(QStringLiteral("registry")));
        QDir().mkpath(MainDir() + QStringLiteral("ETC"));
        QDir().mkpath(WorkDir());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true));
        reg.WriteString(QStringLiteral("MainDir"), MainDir());
    }

    void TearDown() override
    {
        m_dataSets.reset();
        m_activations.reset();
        RegistryStore::SetFolder({});
        QzConfig::Finalize();
    }

    QString MainDir() const { return m_root.filePath(QStringLiteral("main")) + u'/'; }
    QString WorkDir() const { return m_root.filePath(QStringLiteral("work")) + u'/'; }
    QString WorkPath(const QString& name) const { return WorkDir() + name; }

    // The demo's files copied into the working folder.
    void CopyDemo()
    {
        const QDir school(SamplesDir() + QStringLiteral("/school"));
        const QStringList files = school.entryList(QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << "no demo package in " << school.path().toStdString();
        for (const QString& f : files) {
            QFile::remove(WorkPath(f));
            ASSERT_TRUE(QFile::copy(school.filePath(f), WorkPath(f)));
        }
    }

    void WriteWorkFile(const QString& name, const QByteArray& bytes) { WriteBytes(WorkPath(name), bytes); }

    // The modules as the program creates them: the command module with its mode and folder, then the data module.
    void CreateModules(const QString& mode = QStringLiteral("Docente"))
    {
        m_activations = std::make_unique<TdmqovActivations>();
        m_activations->Mode = mode;
        m_activations->WorkDir = WorkDir();
        m_dataSets = std::make_unique<TdmqovDataSets>();
    }

    // Frees the modules (data module first), so that a test can create them again in another mode.
    void ResetModules()
    {
        m_dataSets.reset();
        m_activations.reset();
    }

    TdmqovActivations& Act() { return *m_activations; }
    TdmqovDataSets& Dm() { return *m_dataSets; }

private:
    QTemporaryDir m_root;
    std::unique_ptr<TdmqovActivations> m_activations;
    std::unique_ptr<TdmqovDataSets> m_dataSets;
};

}  // namespace GradingTest
