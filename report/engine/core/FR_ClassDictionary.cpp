/*
 * Resolves the names used in a report to data set fields or variables, gives their values,
 * translates between real names and aliases, and stores the three lists as a binary block.
 * IsVariable does the resolving and fills the cache; GetValue looks in the cache first and then in
 * the variable list, so a field name not yet cached gives Null. Resolving starts from the data set
 * of the active band, and its result stays until the cache is cleared or the entry replaced.
 * Reading accepts three layouts of the block, while writing produces one.
 */
#include "report/engine/core/FR_ClassDictionary.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Variant.h"
#include "platform/Win1252.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "report/engine/core/FR_ClassData.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassStream.h"
#include "report/engine/core/FR_DBRel.h"
#include "report/engine/core/FR_DSet.h"
#include "report/engine/core/FR_Utils.h"

#include <QBuffer>
#include <QFile>

// Old files store the position in this table, so entries cannot be moved or removed: number 3 must
// stay TIME. ReadOldestLayout repeats the size 18 in its range test.
const char* const frBuiltInVariableNames[18] = {
    "PAGE#", "", "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES", "REPORTCOMMENT",
    "REPORTNAME", "REPORTAUTOR", "VMAJOR", "VMINOR", "VRELEASE", "VBUILD", "REPORTDATE", "REPORTLASTCHANGE",
};

namespace {

// A lone blank is a header too, of a category with an empty name; an empty text is not.
bool IsHeader(const QString& name) { return name.startsWith(QLatin1Char(' ')); }

QObject* ReportOwner(const TfrReport* report) { return report ? report->parent() : nullptr; }

// Bytes left to read; the counts of a block are checked against them before anything is read.
qint64 DictBytesLeft(QIODevice& stream) { return stream.bytesAvailable(); }

[[noreturn]] void Damaged(const QString& what)
{
    throw EReadError(QStringLiteral("Dizionario dati danneggiato: %1.").arg(what));
}

// The product is taken in 64 bits: 1,000,000,000 entries of 6 bytes would wrap to 1,705,032,704 in
// 32 bits and might pass. With 60 bytes left, 10 entries of 6 pass and 11 do not.
qint32 ReadCount(QIODevice& stream, qint64 minBytesPerEntry, const char* what)
{
    const qint32 count = frReadStreamInteger(stream);
    if (count < 0 || static_cast<qint64>(count) * minBytesPerEntry > DictBytesLeft(stream))
        Damaged(QStringLiteral("%1 voci di %2 in %3 byte rimasti")
                    .arg(count)
                    .arg(QString::fromLatin1(what))
                    .arg(DictBytesLeft(stream)));
    return count;
}

// Per entry: two stream strings of at least 3 bytes each.
void ReadList(QIODevice& stream, TfrVariables& list, const char* what)
{
    const qint32 count = ReadCount(stream, 6, what);
    for (qint32 i = 0; i < count; ++i) {
        const QString name = frReadStreamString(stream);
        const QString value = frReadStreamString(stream);
        list.SetVariable(name, value);
    }
}

void WriteList(QIODevice& stream, const TfrVariables& list)
{
    frWriteStreamInteger(stream, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        frWriteStreamString(stream, list.GetName(i));
        // Values are stored as text, so a variable holding the number 5 comes back as the string
        // "5", which GetValue then treats as an expression.
        frWriteStreamString(stream, VarToStr(list.GetValue(i)));
    }
}

// A single length byte comes first, so a text has at most 255 bytes and takes at least one; the
// minimum record size in ReadOldestLayout counts on that.
QString ReadShortString(QIODevice& stream)
{
    const int length = frReadStreamByte(stream);
    return Win1252::Decode(frReadStreamBytes(stream, length));
}

// The alias of an entry of a name list, or none (an empty alias counts as none).
QString AliasOf(const TfrVariables& list, const QString& name)
{
    const int i = list.IndexOf(name);
    return i >= 0 ? VarToStr(list.GetValue(i)) : QString();
}

// The first entry wins when two share an alias. An unknown alias comes back unchanged, which is
// how IsVariable sees that there was nothing to translate.
QString RealNameOf(const TfrVariables& list, const QString& alias)
{
    for (int i = 0; i < list.Count(); ++i)
        if (VarToStr(list.GetValue(i)).compare(alias, Qt::CaseInsensitive) == 0)
            return list.GetName(i);
    return alias;
}

// Only the names listed in `aliases` (when it has entries), shown by their alias when it is not empty; sorted.
void FilterByAliases(QStringList& names, const TfrVariables& aliases)
{
    if (aliases.Count() > 0) {
        QStringList shown;
        for (const QString& name : names) {
            const int i = aliases.IndexOf(name);
            if (i < 0)
                continue;
            const QString alias = VarToStr(aliases.GetValue(i));
            shown.append(alias.isEmpty() ? name : alias);
        }
        names = shown;
    }
    names.sort(Qt::CaseInsensitive);
}

}  // namespace

TfrDataDictionary::TfrDataDictionary(TfrReport* report) : m_report(report) {}

// The cache and the disabled names stay as they are: a name resolved under the old aliases keeps
// its field until ClearCache.
void TfrDataDictionary::Clear()
{
    VariableEntries.Clear();
    FieldAliasEntries.Clear();
    BandSourceEntries.Clear();
}

void TfrDataDictionary::ClearCache()
{
    m_cache.clear();
    m_asAsked.clear();
    ++m_cacheGeneration;
}

void TfrDataDictionary::AddCacheItem(const QString& name, TDataSet* dataSet, const QString& fieldName)
{
    m_cache.insert(name.toUpper(), CacheItem{dataSet, fieldName});
    // m_asAsked holds copies, so a replaced entry would still be answered from its old copy. All
    // of them go, because one upper-cased key may have been asked for as "Total", "total" and so
    // on.
    m_asAsked.clear();
    ++m_cacheGeneration;
}

// Tries the spelling as asked, then the upper-cased name, and copies a hit so that the same
// spelling is found directly next time. The pointer leads into m_asAsked and may dangle after the
// next insertion or clearing, so callers take what they need from it before resolving anything
// else.
const TfrDataDictionary::CacheItem* TfrDataDictionary::Cached(const QString& name) const
{
    const auto asked = m_asAsked.constFind(name);
    if (asked != m_asAsked.cend())
        return &*asked;
    const auto cached = m_cache.constFind(name.toUpper());
    if (cached == m_cache.cend())
        return nullptr;
    return &*m_asAsked.insert(name, *cached);
}

bool TfrDataDictionary::CachedField(const QString& name, TDataSet*& dataSet, QString& fieldName) const
{
    const CacheItem* cached = Cached(name);
    // The entry's QPointer turns null when its data set is destroyed; both outputs are then left
    // untouched.
    if (!cached || !cached->DataSet)
        return false;
    dataSet = cached->DataSet;
    fieldName = cached->FieldName;
    return true;
}

// The entry is filed under the name as asked, not under the translated reference, because GetValue
// will come with the same name. A failure leaves the cache unchanged.
bool TfrDataDictionary::ResolveAndCache(const QString& name, const QString& reference)
{
    TDataSet* ds = frGetDefaultDataSet();
    const QString field = frResolveFieldReference(reference, ds);
    if (field.isEmpty() || !ds)
        return false;
    AddCacheItem(name, ds, field);
    return true;
}

// Tries the cache, then the variable list, then a field reference, and caches the field it finds
// as a side effect. A cached name counts as known even when its data set is gone.
bool TfrDataDictionary::IsVariable(const QString& name)
{
    if (Cached(name))
        return true;
    const int index = VariableEntries.IndexOf(name);
    if (index >= 0) {
        const QVariant value = VariableEntries.GetValue(index);
        if (!VarIsNull(value)) {
            const QString text = VarToStr(value);
            // A point hints at a field reference such as Orders."Total"; once cached, GetValue
            // reads the field without the parser. A text such as 1.5 has a point too, so a failure
            // here is ignored and the value stays an expression.
            if (text.contains(QLatin1Char('.')))
                ResolveAndCache(name, text);
        }
        return true;
    }

    QString reference = name;
    // The last point outside double quotes splits a data-set part from the field part.
    qsizetype split = -1;
    // Main.Orders."Unit.Price" splits at the second point, as the third is inside quotes; the
    // data-set part is then Main.Orders.
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('"'))
            quoted = !quoted;
        else if (name[i] == QLatin1Char('.') && !quoted)
            split = i;
    }
    if (split >= 0) {
        QString dsPart = name.left(split);
        QString fieldPart = frStripQuotes(name.mid(split + 1));
        // Both parts may be aliases. With the entries Customers -> Clienti and Customers.Name ->
        // Nome, the name Clienti.Nome becomes Customers."Name". A part without an alias passes
        // through as it is, and a name without a point skips this block.
        const QString realDs = GetRealName(dsPart);
        if (realDs != dsPart)
            dsPart = realDs;
        for (int i = 0; i < FieldAliasEntries.Count(); ++i) {
            const QString entry = FieldAliasEntries.GetName(i);
            if (VarToStr(FieldAliasEntries.GetValue(i)).compare(fieldPart, Qt::CaseInsensitive) == 0 &&
                entry.startsWith(dsPart, Qt::CaseInsensitive)) {
                const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
                fieldPart = dot >= 0 ? entry.mid(dot + 1) : entry;
                break;
            }
        }
        reference = dsPart + QStringLiteral(".\"") + fieldPart + QLatin1Char('"');
    }
    return ResolveAndCache(name, reference);
}

QVariant TfrDataDictionary::GetValue(const QString& name)
{
    // Comes before the variable list so that a variable resolved to a field is read from the
    // field. An entry whose data set was destroyed gives Null and does not fall through to the
    // variables.
    if (const CacheItem* cached = Cached(name)) {
        TDataSet* ds = cached->DataSet;
        const QString fieldName = cached->FieldName;  // opening may add to the cache
        if (!ds)
            return VarNull();
        if (!ds->Active())
            ds->Open();
        // The field is looked up by name at each read and no pointer to it is kept, so a data set
        // reopened without that field gives Null.
        TField* field = ds->FindField(fieldName);
        return field ? frGetFieldValue(field) : VarNull();
    }

    const int index = VariableEntries.IndexOf(name);
    if (index < 0)
        return VarNull();
    // Global values override a variable's own value but add no names: one missing from
    // VariableEntries has already returned Null above.
    if (frGlobalValues && frGlobalValues->IndexOf(name) >= 0)
        return frGlobalValues->GetVariable(name);
    const QVariant value = VariableEntries.GetValue(index);
    // Numbers, dates and empty texts are final values. A non-empty text is an expression, returned
    // raw when there is no parser.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty() || !frParser)
        return value;

    const QString own = VariableEntries.GetName(index);
    // If evaluating A asks for B and B asks for A again, the list holds A, B and the message reads
    // "A" -> "B" -> "A". Names that led to the loop without being part of it are cut off by
    // mid(i).
    for (qsizetype i = 0; i < m_evaluating.size(); ++i) {
        if (m_evaluating[i].compare(own, Qt::CaseInsensitive) == 0) {
            QStringList chain = m_evaluating.mid(i);
            chain.append(own);
            for (QString& n : chain)
                n = QLatin1Char('"') + n + QLatin1Char('"');
            throw EParserError(QStringLiteral("Riferimento circolare: ") + chain.join(QStringLiteral(" -> ")));
        }
    }
    m_evaluating.append(own);
    // The name must also come off when evaluation throws; left behind, it would make the next
    // request for this variable look circular.
    struct Pop {
        QStringList& list;
        ~Pop() { list.removeLast(); }
    } pop{m_evaluating};
    return frParser->EvaluateExpression(value.toString());
}

bool TfrDataDictionary::IsDatasetEnabled(const QString& name) const
{
    for (const QString& entry : DisabledDataSetNames) {
        // "Tmp*" hides TmpOrders but not tmpOrders. A lone "*" leaves an empty prefix and hides
        // all data sets.
        if (entry.endsWith(QLatin1Char('*'))) {
            if (name.startsWith(entry.chopped(1), Qt::CaseSensitive))
                return false;
        } else if (name.compare(entry, Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    return true;
}

QString TfrDataDictionary::GetRealName(const QString& alias) const { return RealNameOf(FieldAliasEntries, alias); }

QString TfrDataDictionary::GetRealBandDatasourceName(const QString& alias) const
{
    return RealNameOf(BandSourceEntries, alias);
}

QString TfrDataDictionary::GetRealFieldName(const QString& alias) const
{
    // An alias for Main.Customers.Name gives Name, the part after the last point. An unknown alias
    // is cut the same way.
    const QString real = GetRealName(alias);
    const qsizetype dot = real.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? real.mid(dot + 1) : real;
}

// Field aliases go before record-source aliases. A hidden field, whose alias is empty, gets its
// real name back rather than an empty text.
QString TfrDataDictionary::GetAliasName(const QString& name) const
{
    QString alias = AliasOf(FieldAliasEntries, name);
    if (alias.isEmpty())
        alias = AliasOf(BandSourceEntries, name);
    return alias.isEmpty() ? name : alias;
}

void TfrDataDictionary::GetDatasetList(QStringList& list) const
{
    QStringList names;
    frListComponentsOfClass(ReportOwner(m_report), TDataSet::staticMetaObject, names);
    list.clear();
    // The disabled names are compared with real names, so this test has to run before the aliases
    // replace them.
    for (const QString& n : names)
        if (IsDatasetEnabled(n))
            list.append(n);
    FilterByAliases(list, FieldAliasEntries);
}

void TfrDataDictionary::GetFieldList(const QString& dataSet, QStringList& list) const
{
    list.clear();
    QObject* owner = ReportOwner(m_report);
    QString dsName = dataSet;
    // The text is tried as a component path first and as an alias second. dsName ends up as the
    // name that was found, which the keys "DS.Field" below are built from.
    auto* ds = qobject_cast<TDataSet*>(frFindComponentByPath(owner, dsName));
    if (!ds) {
        dsName = GetRealName(dataSet);
        ds = qobject_cast<TDataSet*>(frFindComponentByPath(owner, dsName));
    }
    if (!ds)
        return;
    QStringList fields;
    frListFieldNames(ds, fields);
    for (const QString& f : fields) {
        // A field without an entry is listed by its own name, one with an alias by the alias, and
        // one with an empty alias not at all. Data sets differ: once aliases exist,
        // FilterByAliases drops those without an entry.
        const int i = FieldAliasEntries.IndexOf(dsName + QLatin1Char('.') + f);
        if (i < 0) {
            list.append(f);
            continue;
        }
        const QString alias = VarToStr(FieldAliasEntries.GetValue(i));
        if (!alias.isEmpty())
            list.append(alias);
    }
}

void TfrDataDictionary::GetBandDatasourceList(QStringList& list) const
{
    frListComponentsOfClass(ReportOwner(m_report), TfrDataset::staticMetaObject, list);
    FilterByAliases(list, BandSourceEntries);
}

void TfrDataDictionary::GetCategoryList(QStringList& list) const
{
    list.clear();
    for (int i = 0; i < VariableEntries.Count(); ++i) {
        const QString name = VariableEntries.GetName(i);
        if (IsHeader(name))
            list.append(name.mid(1));
    }
}

void TfrDataDictionary::GetVariablesList(const QString& category, QStringList& list) const
{
    list.clear();
    int i = 0;
    while (i < VariableEntries.Count() &&
           !(IsHeader(VariableEntries.GetName(i)) &&
             VariableEntries.GetName(i).mid(1).compare(category, Qt::CaseInsensitive) == 0))
        ++i;
    // Steps past the header first. For an unknown category i already equals the count, so the loop
    // does not run and the list stays empty.
    for (++i; i < VariableEntries.Count(); ++i) {
        const QString name = VariableEntries.GetName(i);
        if (name.isEmpty() || IsHeader(name))
            break;
        list.append(name);
    }
}

// ---- stored forms ------------------------------------------------------------------------------------------------

void TfrDataDictionary::LoadFromStream(QIODevice& stream)
{
    Clear();
    try {
        ReadBlock(stream);
    } catch (...) {
        // ReadBlock fills the lists as it goes, so an error in the third would otherwise leave the
        // first two loaded.
        Clear();
        throw;
    }
}

void TfrDataDictionary::ReadBlock(QIODevice& stream)
{
    const qint16 marker = static_cast<qint16>(frReadStreamWord(stream));
    if (marker == -2 || marker == -1) {
        ReadList(stream, VariableEntries, "variabili");
        ReadList(stream, FieldAliasEntries, "alias dei campi");
        ReadList(stream, BandSourceEntries, "origini dati");
    } else {
        // The oldest layout has no marker: the two bytes just read belong to its int32 count, so
        // they are read again. This needs a stream that can seek.
        stream.seek(stream.pos() - 2);
        ReadOldestLayout(stream);
    }

    // The older convention gave variables the blank and categories none.
    if (VariableEntries.Count() > 0 && !IsHeader(VariableEntries.GetName(0))) {
        // The first entry is taken to be a category, so its blank tells which convention the block
        // follows. "Sales", " Total" becomes " Sales", "Total".
        for (int i = 0; i < VariableEntries.Count(); ++i) {
            const QString name = VariableEntries.GetName(i);
            VariableEntries.SetName(i, IsHeader(name) ? name.mid(1) : QLatin1Char(' ') + name);
        }
    }

    if (marker == -1) {
        // Entries with an empty alias survive here if their name resolves to a field, since they
        // hide it; the others are dropped. The loop runs backwards so that a deletion does not
        // shift entries still to be visited.
        for (int i = FieldAliasEntries.Count() - 1; i >= 0; --i) {
            if (!VarToStr(FieldAliasEntries.GetValue(i)).isEmpty())
                continue;
            TDataSet* ds = nullptr;
            if (frResolveFieldReference(FieldAliasEntries.GetName(i), ds).isEmpty())
                FieldAliasEntries.Delete(i);
        }
        for (int i = BandSourceEntries.Count() - 1; i >= 0; --i)
            if (VarToStr(BandSourceEntries.GetValue(i)).isEmpty())
                BandSourceEntries.Delete(i);
    }
}

void TfrDataDictionary::ReadOldestLayout(QIODevice& stream)
{
    // Per record: kind byte, int32 number, three length bytes at least.
    const qint32 count = ReadCount(stream, 8, "variabili");
    QHash<QString, QString> values;  // by upper-cased name
    for (qint32 i = 0; i < count; ++i) {
        const quint8 kind = frReadStreamByte(stream);
        const qint32 number = frReadStreamInteger(stream);
        const QString s1 = ReadShortString(stream);
        const QString s2 = ReadShortString(stream);
        const QString s3 = ReadShortString(stream);
        QString value;
        // Kind 1 with "Orders" and "Total" gives Orders."Total". Kind 2 takes a built-in name by
        // number, so 2 gives DATE, while 1 takes the stored text. A number outside 0 to 17, or
        // another kind, gives an empty text.
        if (kind == 1)
            value = s1 + QStringLiteral(".\"") + s2 + QLatin1Char('"');
        else if (kind == 2)
            value = number == 1 ? s2
                    : number >= 0 && number < 18 ? QString::fromLatin1(frBuiltInVariableNames[number])
                                                 : QString();
        // The blank is put in front because variables carry it in the lines read below. Of two
        // records with the same name the later one stays.
        values.insert((QLatin1Char(' ') + s3).toUpper(), value);
    }
    QStringList lines;
    frReadVersionedLines(stream, lines);
    // The lines give the order and the categories; the records merely supply values. Headers have
    // no blank in this layout, and ReadBlock swaps the convention afterwards. A variable line
    // without a record gets Null.
    for (const QString& line : lines) {
        if (!line.isEmpty() && !IsHeader(line)) {
            VariableEntries.SetVariable(line, QString());
        } else {
            const auto it = values.constFind(line.toUpper());
            VariableEntries.SetVariable(line, it != values.cend() ? QVariant(*it) : VarNull());
        }
    }
}

void TfrDataDictionary::SaveToStream(QIODevice& stream) const
{
    // Marker -2 spares the block the clean-up that ReadBlock does for -1, so empty aliases are
    // kept on reloading.
    frWriteStreamWord(stream, static_cast<quint16>(-2));
    // A first entry without the blank would read back as the older convention and turn every name inside out:
    // an empty category header goes first instead.
    if (VariableEntries.Count() > 0 && !IsHeader(VariableEntries.GetName(0))) {
        // Works on a copy, as saving must not change the live list. "A", "B" is written as " ",
        // "A", "B" and reads back with the header included.
        TfrVariables withHeader;
        withHeader.SetVariable(QStringLiteral(" "), QString());
        for (int i = 0; i < VariableEntries.Count(); ++i)
            withHeader.SetVariable(VariableEntries.GetName(i), VariableEntries.GetValue(i));
        WriteList(stream, withHeader);
    } else {
        WriteList(stream, VariableEntries);
    }
    WriteList(stream, FieldAliasEntries);
    WriteList(stream, BandSourceEntries);
}

void TfrDataDictionary::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Clearing here too means that a failure on the version byte also leaves the lists empty; a
    // file that cannot be opened has left them untouched. The version is not used, as the block's
    // own marker decides the layout.
    Clear();
    frReadStreamByte(buffer);  // version
    LoadFromStream(buffer);
}

void TfrDataDictionary::SaveToFile(const QString& fileName) const
{
    // The block is built in memory first, so an exception while writing the lists comes before the
    // file is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    frWriteStreamByte(buffer, static_cast<quint8>(frCurrentStreamVersion));
    SaveToStream(buffer);
    buffer.close();
    QString error;
    // The writer's message names the file and the system's reason.
    if (!Files::AtomicWrite(fileName, bytes, &error))
        throw EFCreateError(error);
}
