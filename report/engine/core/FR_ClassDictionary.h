#pragma once
// A report's data dictionary: its variables grouped into categories, the aliases of data sets, fields and
// record sources, the data sets hidden from the designer, and a cache of names resolved to fields. Stored in
// templates (the dictionary block) and on its own in ".frd" files.
#include "report/engine/core/FR_Pars.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

class QIODevice;
class TDataSet;
class TfrReport;

// Built-in variables of the oldest dictionary layout, by number (1 has no name: its text is stored).
extern const char* const frBuiltInVariableNames[18];

class TfrDataDictionary {
public:
    explicit TfrDataDictionary(TfrReport* report = nullptr);
    TfrDataDictionary(const TfrDataDictionary&) = delete;
    TfrDataDictionary& operator=(const TfrDataDictionary&) = delete;

    // Categories and variables in display order: a name beginning with one blank is a category header, the
    // entries after it its variables. A variable's value is an expression or a field reference.
    TfrVariables VariableEntries;
    // Data set "DS" or field "DS.Field" -> alias; an empty alias hides a field.
    TfrVariables FieldAliasEntries;
    // Record source component name -> alias.
    TfrVariables BandSourceEntries;
    // Data sets hidden from the designer: "Name" (any letter case) or "Prefix*" (case-sensitive). Not stored.
    QStringList DisabledDataSetNames;

    TfrReport* Report() const { return m_report; }

    void Clear();        // the three lists
    void ClearCache();
    void AddCacheItem(const QString& name, TDataSet* dataSet, const QString& fieldName);
    int CacheCount() const { return static_cast<int>(m_cache.size()); }
    // Changes whenever the cache of resolved names changes: a name resolved while it had one value still reads
    // the same data set and field while it has it.
    quint64 CacheGeneration() const { return m_cacheGeneration; }
    // The data set and field cached for a name resolved earlier; false when the name has no live entry.
    bool CachedField(const QString& name, TDataSet*& dataSet, QString& fieldName) const;

    bool IsVariable(const QString& name);
    // A cached field's value, a variable's value (frGlobalValues first, a non-empty text evaluated), or Null.
    // A variable asked for again while its own value is evaluated raises EParserError
    // "Riferimento circolare: " with the chain of names.
    QVariant GetValue(const QString& name);
    bool IsDatasetEnabled(const QString& name) const;

    QString GetRealName(const QString& alias) const;
    QString GetRealBandDatasourceName(const QString& alias) const;
    QString GetRealFieldName(const QString& alias) const;
    QString GetAliasName(const QString& name) const;

    void GetDatasetList(QStringList& list) const;
    void GetFieldList(const QString& dataSet, QStringList& list) const;
    void GetBandDatasourceList(QStringList& list) const;
    void GetCategoryList(QStringList& list) const;
    void GetVariablesList(const QString& category, QStringList& list) const;

    // The dictionary block. Loading clears first; a damaged block raises EReadError and leaves the lists empty.
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    // ".frd": one version byte, then the block; written atomically (EFCreateError when it cannot be written).
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

private:
    struct CacheItem {
        QPointer<TDataSet> DataSet;
        QString FieldName;
    };
    void ReadBlock(QIODevice& stream);
    void ReadOldestLayout(QIODevice& stream);
    bool ResolveAndCache(const QString& name, const QString& reference);
    // The cache's entry for a name in any letter case, or null.
    const CacheItem* Cached(const QString& name) const;

    TfrReport* m_report;
    QHash<QString, CacheItem> m_cache;  // by upper-cased name
    // The same entries by the name as asked: a build asks the same few names on every record, and upper-casing
    // each one costs more than the lookup.
    mutable QHash<QString, CacheItem> m_asAsked;
    quint64 m_cacheGeneration = 0;
    QStringList m_evaluating;           // variables whose values are being evaluated, outermost first
};
