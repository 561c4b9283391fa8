// Loading the parameter documents of an application of 100,000 parameters: the application document read into
// records, then a user's value for every one of them, alone and through the parameter manager on the embedded
// test database (the archive rows read, the user looked up). Target: the manager's load under a second of
// processor time. Saving: a pass setting 100,000 user values grows in proportion to their number. A document
// 20,000 levels deep is refused at once.
#include "bench/BenchSmoke.h"
#include "framework/QzCParamManager.h"
#include "framework/QzUMessages.h"
#include "framework/QzUXMLParams.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "tests/support/FirebirdDatabase.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kParams = BenchSmoke::Size(100000, 200);

QByteArray ApplicationText()
{
    QByteArray text = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<Application Code=\"VRO\" Name=\"Registro\">\n"
                      "  <Categories><Category Name=\"GEN\" Caption=\"Generale\"/></Categories>\n  <Parameters>\n";
    for (int i = 0; i < kParams; ++i)
        text += "    <Param Name=\"P" + QByteArray::number(i) + "\" Category=\"GEN\" Caption=\"Parametro " +
                QByteArray::number(i) + "\" Type=\"integer\" Visible=\"1\" ReadOnly=\"0\" Default=\"" +
                QByteArray::number(i % 97) + "\"/>\n";
    return text + "  </Parameters>\n</Application>\n";
}

QByteArray UserText()
{
    QByteArray text = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<UserMain>\n  <User Id=\"U_7\">\n"
                      "    <UserAppl Code=\"A_VRO\">\n";
    // In the reverse order of the definitions: no lookup may count on the two lists walking together.
    for (int i = kParams - 1; i >= 0; --i)
        text += "      <UserParam Name=\"p" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</UserParam>\n";
    return text + "    </UserAppl>\n  </User>\n</UserMain>\n";
}

void BM_LoadParameterDocuments(benchmark::State& state)
{
    const QString application = QString::fromUtf8(ApplicationText());
    const QString user = QString::fromUtf8(UserText());
    const QStringList codes{QStringLiteral("A_VRO")};
    for (auto _ : state) {
        TQzXMLParamList list;
        LoadApplicationParams(application, list);
        if (!LoadUserValuesText(user, QStringLiteral("U_7"), codes, list) || list.Count() != kParams
            || list.Items(kParams - 1)->Value != QString::number(kParams - 1)) {
            state.SkipWithError("wrong values");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_LoadParameterDocuments)->Unit(benchmark::kMillisecond);

// The archive holding the two documents, and the user MARIO (id 7).
struct ManagerFixture {
    TestSupport::FirebirdDatabase db;
    TSQLConnection connection;
    ManagerFixture()
    {
        QStringList schema = TestSupport::DatabaseTestSchema();
        schema << QStringLiteral("ALTER TABLE TYXAR_XMLARCHIVIO ADD ILOCKED INTEGER")
               << QStringLiteral("CREATE TABLE TYUSR_USER (IYUSRID INTEGER NOT NULL PRIMARY KEY, SYUSRLOGIN VARCHAR(30))")
               << QStringLiteral("INSERT INTO TYUSR_USER VALUES (7, 'MARIO')")
               << QStringLiteral("INSERT INTO TYXLS_XMLLISTA VALUES (1, 'QZ_PARAMS')");
        db.Create(connection, schema);
        Archive(1, "VRO", ApplicationText());
        Archive(2, "USER", UserText());
    }
    void Archive(int id, const char* code, const QByteArray& xml)
    {
        TSQLQuery q;
        q.SetSQLConnection(&connection);
        q.SetSQL(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                                "IYXARRELEASE, IYXLSID, BYXARXMLFILE) VALUES (:id, :code, 1, 0, 0, 1, :xml)"));
        q.Params().ParamByName(QStringLiteral("id")).SetAsInteger(id);
        q.Params().ParamByName(QStringLiteral("code")).SetAsString(QString::fromLatin1(code));
        q.Params().ParamByName(QStringLiteral("xml")).DataType = ftMemo;
        q.Params().ParamByName(QStringLiteral("xml")).SetAsString(QString::fromUtf8(xml));
        q.ExecSQL();
    }
};

// Processor time of the whole process: the database engine's threads count.
void BM_ManagerLoadParameters(benchmark::State& state)
{
    static ManagerFixture fixture;
    for (auto _ : state) {
        TQzParamManager manager;
        manager.ApplCodeList = QStringList{QStringLiteral("VRO=")};
        manager.SetDBConnection(&fixture.connection);
        manager.SetUserName(QStringLiteral("MARIO"));
        manager.LoadParameters(&manager.Params());
        const TQzXMLParamList& list = manager.Params();
        if (list.Count() != kParams || list.Items(kParams - 1)->Value != QString::number(kParams - 1)) {
            state.SkipWithError("wrong values");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_ManagerLoadParameters)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Categories 20,000 deep (0.6 MB): refused at the first level past the bound, without reading on.
void BM_DeepDocumentRefused(benchmark::State& state)
{
    const int levels = 20000;
    const QString text = QStringLiteral("<Application Code=\"VRO\"><Categories>")
        + QStringLiteral("<Category Name=\"C\" Caption=\"c\">").repeated(levels)
        + QStringLiteral("</Category>").repeated(levels) + QStringLiteral("</Categories></Application>");
    for (auto _ : state) {
        TQzXMLParamList list;
        QStringList lines;
        try {
            LoadApplicationParams(text, list, &lines);
            state.SkipWithError("read");
            return;
        } catch (const EQzXMLSyntaxError&) {
        }
    }
}
BENCHMARK(BM_DeepDocumentRefused)->Unit(benchmark::kMicrosecond);

// Setting every value of the user document in one pass, as a save of all of them does: once into a document
// that has them (each found by its name), once into an empty one (each added). Linear: twice the values, about
// twice the time.
void BM_SetUserParamPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool existing = state.range(1) != 0;
    QDomDocument stored;
    if (existing && !stored.setContent(UserText())) {
        state.SkipWithError("document not read");
        return;
    }
    std::vector<QString> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names.push_back(QStringLiteral("P") + QString::number(i));
    const QString value = QStringLiteral("nuovo");
    for (auto _ : state) {
        state.PauseTiming();
        QDomDocument document = existing ? stored.cloneNode(true).toDocument() : NewUserMain();
        state.ResumeTiming();
        TXMLUserParamPass pass(document);
        for (const QString& name : names)
            pass.Set(name, QStringLiteral("U_7"), value, QStringLiteral("A_VRO"));
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SetUserParamPass)
    ->ArgsProduct({{kParams / 4, kParams / 2, kParams}, {0, 1}})
    ->ArgNames({"values", "existing"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
