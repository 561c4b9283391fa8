// Feeds arbitrary bytes as a saved filter (.flt) to the filter frame. A file is taken whole or not at all: refused,
// the tree and its SQL are as before; taken, the SQL that runs holds nothing of the file but the fields and
// operators of the structure (every value a parameter of its field's kind), and the filter written back loads
// again to the same tree, the same SQL and the same bytes.
#include "framework/QzRFiltro.h"
#include "platform/Exceptions.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const char kStructure[] = R"(<Struttura GUID="{F}">
  <Campi>
    <Campo Code="N" Field="T.N" Type="integer" Caption="Numero"/>
    <Campo Code="S" Field="T.S" Type="string" Caption="Nome"/>
    <Campo Code="R" Field="T.R" Type="real" Caption="Importo"/>
    <Campo Code="D" Field="T.D" Type="datetime" Caption="Data"/>
    <Campo Code="B" Field="T.B" Type="boolean" Caption="Flag"/>
    <Campo Code="H" Field="T.H" Type="enum" Caption="Livello" EnumLookupTable="LIVELLI"/>
    <Campo Code="F" Field="T.F" Type="enumfree" Caption="Citta" EnumLookupTable="CITTA" EnumKeyField="1"
           EnumListField="1"/>
    <Campo Code="X" Field="T.X" Type="other" Caption="Altro"/>
  </Campi>
  <Fonte Code="LIVELLI" Type="sdf">1;Basso
2;Medio
</Fonte>
  <Fonte Code="CITTA" Type="sdf">0;Roma
</Fonte>
</Struttura>)";

TfrQzFiltro* g_frame = nullptr;
TfrQzFiltro* g_again = nullptr;

TfrQzFiltro* NewFrame()
{
    auto* frame = new TfrQzFiltro;
    frame->SetStructureXML(QString::fromUtf8(kStructure));
    return frame;
}

// The SQL, or the text of the error that refuses it.
QString ShownSQL(TfrQzFiltro* frame)
{
    try {
        return frame->GetFilterSQL();
    } catch (const Exception& e) {
        return QStringLiteral("! ") + e.Message();
    }
}

// Whether every condition's value is of its field's kind, as the window's editor takes it: a number for number
// fields, the key of an entry for flags and enumerations with keys, a date-time for dates. A value of the wrong
// kind would reach the database as a text it cannot compare.
bool ValuesFitTheirFields(TfrQzFiltro* frame)
{
    for (QTreeWidgetItemIterator it(frame->tvFilter); *it; ++it) {
        const TQzTreeField* condition = TfrQzFiltro::ConditionOf(*it);
        if (!condition || QzFilterIsNullTest(condition->Operator))
            continue;
        TQzFilterParams params;
        try {
            frame->ConditionRunSQL(*condition, params);
        } catch (const Exception&) {
            return false;  // the value cannot be turned into its field's kind
        }
        const TQzFilterField* field = condition->Field;
        if (field->Type == xftReal) {
            // A real: the nearest double, the whole part and the fraction's text.
            if (params.size() != 3 || params[0].DataType != ftFloat || params[1].DataType != ftLargeint ||
                params[2].DataType != ftString)
                return false;
            continue;
        }
        if (params.size() != 1)
            return false;
        const TFieldType type = params.front().DataType;
        const bool keyed = field->Type == xftBoolean || field->EnumKeyField != field->EnumListField;
        if ((field->Type == xftInteger || keyed) && type != ftLargeint)
            return false;
        if (field->Type == xftDateTime && type != ftDateTime)
            return false;
    }
    return true;
}

// Whether the running SQL holds only fields, operators, groups and parameters.
bool RunsNothingOfTheFile(TfrQzFiltro* frame)
{
    TQzFilterParams params;
    QString sql;
    try {
        sql = frame->GetFilterRunSQL(params);
    } catch (const Exception&) {
        return true;  // a group of one condition: nothing runs
    }
    static const QRegularExpression parameter(QStringLiteral(":QZRPTFILTER_[0-9]+"));
    static const QRegularExpression field(QStringLiteral("T\\.[NSRDBHFX]\\b"));
    // A real's comparison: the test for a floating-point column, whole parts and fractions.
    static const QRegularExpression real(QStringLiteral(
        "\\* 0 \\+ 1\\) / 3 \\* 3 = 1|\\b(?:CASE|WHEN|THEN|ELSE|END|CAST|TRUNC|AS|BIGINT)\\b|VARCHAR\\(21\\)|"
        "DECIMAL\\(18,18\\)|\\) - TRUNC\\("));
    static const QRegularExpression rest(QStringLiteral("^[ ()=<>]*(?:(?:AND|OR|LIKE|NOT|IS|NULL)[ ()=<>]*)*$"));
    sql.remove(parameter).remove(field).remove(real);
    return rest.match(sql).hasMatch();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    // The frame's pictures come from the image library below the main folder the registry names.
    auto* main = new QTemporaryDir;
    auto* registry = new QTemporaryDir;
    RegistryStore::SetFolder(registry->path());
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
    reg.WriteString(QStringLiteral("MainDir"), main->path());
    QDir().mkpath(main->path() + QStringLiteral("/LIB"));
    QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), main->path() + QStringLiteral("/LIB/QzLCommon.dll"));
    g_frame = NewFrame();
    g_again = NewFrame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input meets the same filter: one condition under an OR.
    {
        QByteArray start(R"(<SavedFilter GUID="{F}"><Condition Operator="OR"><Item StructItemId="N" Operator="65280" Value="7"/></Condition></SavedFilter>)");
        QBuffer in(&start);
        in.open(QIODevice::ReadOnly);
        g_frame->LoadFromStream(in);
    }
    const QString xmlBefore = g_frame->GetFilterXML();
    const QString sqlBefore = ShownSQL(g_frame);

    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    bool taken = true;
    try {
        g_frame->LoadFromStream(in);
    } catch (const Exception&) {
        taken = false;
    }
    if (!taken) {
        if (g_frame->GetFilterXML() != xmlBefore || ShownSQL(g_frame) != sqlBefore)
            std::abort();  // a refused file changed the filter
        return 0;
    }
    if (!RunsNothingOfTheFile(g_frame))
        std::abort();  // SQL of the file's own in the statement that runs
    if (!ValuesFitTheirFields(g_frame))
        std::abort();  // a value the window would refuse
    const QString xml = g_frame->GetFilterXML();
    const QString sql = ShownSQL(g_frame);

    QByteArray written;
    {
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        g_frame->SaveToStream(out);
    }
    if (QString::fromUtf8(written) != xml)
        std::abort();
    QBuffer back(&written);
    back.open(QIODevice::ReadOnly);
    try {
        g_again->LoadFromStream(back);
    } catch (const Exception&) {
        std::abort();  // what the frame wrote it does not read
    }
    if (g_again->GetFilterXML() != xml || ShownSQL(g_again) != sql)
        std::abort();  // written and read back, the filter changed
    return 0;
}
