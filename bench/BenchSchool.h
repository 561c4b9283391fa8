#pragma once
// The school the grading benchmarks measure on: a folder of their own holding the program's folder (its image
// library, named in a registry of the benchmark's own) and a working folder, the modules over it; and what grows
// its data packets. A benchmark that includes it defines TERVALIS_IMAGE_LIBRARY.
#include "framework/QzUConfig.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovUHeaders.h"
#include "platform/Registry.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

namespace BenchSchool {

using Row = QList<QVariant>;

// Rewrites a data packet: its columns kept, its rows replaced by those `fill` appends.
inline void Rewrite(const QString& path, const std::function<void(TClientDataSet&)>& fill)
{
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    while (!ds.IsEmpty()) {
        ds.First();
        ds.Delete();
    }
    fill(ds);
    ds.SaveToFile(path);
    ds.Close();
}

inline void Set(TClientDataSet& ds, const char* name, const QVariant& value)
{
    ds.FieldByName(QString::fromLatin1(name))->SetAsVariant(value);
}

// The rows of a data packet, field by field.
inline QList<Row> ReadRows(TClientDataSet& ds)
{
    QList<Row> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        Row row;
        for (int f = 0; f < ds.FieldCount(); ++f)
            row.append(ds.Field(f)->AsVariant());
        rows.append(row);
    }
    return rows;
}

inline void AppendRow(TClientDataSet& ds, const Row& row)
{
    ds.Append();
    for (int f = 0; f < ds.FieldCount(); ++f)
        ds.Field(f)->SetAsVariant(row[f]);
    ds.Post();
}

// Opens a data packet, lets `grow` append rows after those it had, writes it back.
inline void Grow(const QString& path, const std::function<void(TClientDataSet&, const QList<Row>&)>& grow)
{
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    const QList<Row> rows = ReadRows(ds);
    grow(ds, rows);
    ds.SaveToFile(path);
    ds.Close();
}

// A data packet's record count, read whole once: the floor the benchmarks set their frames beside.
inline qint64 RecordsOf(const QString& path)
{
    TClientDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    const qint64 records = ds.RecordCount();
    ds.Close();
    return records;
}

struct School {
    QTemporaryDir root;
    std::unique_ptr<TdmqovActivations> act;
    std::unique_ptr<TdmqovDataSets> dm;

    QString MainDir() const { return root.filePath(QStringLiteral("main")) + u'/'; }
    QString WorkDir() const { return root.filePath(QStringLiteral("work")) + u'/'; }

    School()
    {
        QzConfig::Finalize();
        RegistryStore::SetFolder(root.filePath(QStringLiteral("registry")));
        QDir().mkpath(root.filePath(QStringLiteral("registry")));
        QDir().mkpath(MainDir() + QStringLiteral("ETC"));
        QDir().mkpath(MainDir() + QStringLiteral("LIB"));
        QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), MainDir() + QStringLiteral("LIB/QzLCommon.dll"));
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
        reg.WriteString(QStringLiteral("MainDir"), MainDir());
    }

    // The modules over the working folder in `mode`; no class session open yet.
    void StartModules(const QString& mode)
    {
        act = std::make_unique<TdmqovActivations>();
        act->Mode = mode;
        act->WorkDir = WorkDir();
        dm = std::make_unique<TdmqovDataSets>();
    }

    // The open session's pupils replaced by `count` of them, "Alunno01" on, pupil p of iAnaId 1101 + p and of
    // the situation `sitOf(p)`.
    void ListPupils(int count, const std::function<int(int pupil)>& sitOf)
    {
        dm->Pupils.Clear();
        for (int p = 0; p < count; ++p) {
            auto ana = std::make_shared<TRecAna>();
            ana->sPosReg = PosRegText(p + 1);
            ana->sAnaCognome = QStringLiteral("Alunno%1").arg(p + 1, 2, 10, QLatin1Char('0'));
            ana->iAnaId = 1101 + p;
            ana->iSitId = sitOf(p);
            ana->iPstId = 72;
            dm->Pupils.Add(ana->sPosReg + QStringLiteral(") ") + ana->sAnaCognome, ana);
        }
    }
};

}  // namespace BenchSchool
