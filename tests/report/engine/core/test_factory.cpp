// The object factory, the registries and the engine's lookups by name.
#include "EngineFixture.h"

#include "report/engine/core/FR_ClassBand.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassFactory.h"
#include "report/engine/core/FR_ClassFunctionLibrary.h"
#include "report/engine/core/FR_ClassLine.h"
#include "report/engine/core/FR_ClassMemo.h"
#include "report/engine/core/FR_ClassPicture.h"
#include "report/engine/core/FR_ClassReport.h"
#include "report/engine/core/FR_ClassSubReport.h"

#include <memory>

namespace {

// Checks the global registries and lookups the engine uses to create objects and find them by
// name: views by type code, add-ins, export filters, function libraries, object properties, and
// the build error text. The small classes here are what gets registered. Filters enter and leave
// their registry in their own constructor and destructor, while views and libraries are registered
// through a function that creates them. The active report and view are globals too, so tests that
// point them at locals set them back to null before returning.
class CheckAddIn : public TfrView {
public:
    QString ClassName() const override { return QStringLiteral("TfrCheckBoxView"); }
    void Draw(TCanvas&) override {}
};

// Two instances of this class are alive at once in the tests, which shows that the registry keeps
// one entry per class and not per object.
class FilterA : public TfrExportFilter {
    Q_OBJECT
public:
    FilterA() { frRegisterExportFilter(this, QStringLiteral("Testo (*.txt)"), QStringLiteral("*.txt")); }
    ~FilterA() override { frUnregisterExportFilter(this); }
};

// A second class, so that a test can see its entry survive when the one for FilterA goes.
class FilterB : public TfrExportFilter {
    Q_OBJECT
public:
    FilterB() { frRegisterExportFilter(this, QStringLiteral("CSV (*.csv)"), QStringLiteral("*.csv")); }
    ~FilterB() override { frUnregisterExportFilter(this); }
};

// Number of LibraryA objects alive. It shows that the registry creates one instance per class name
// and deletes it on unregistering.
int g_libraries = 0;

class LibraryA : public TfrFunctionLibrary {
public:
    LibraryA() { ++g_libraries; }
    ~LibraryA() override { --g_libraries; }
    QString ClassName() const override { return QStringLiteral("TfrLibraryA"); }
    void DoFunction(int, const QVariant&, const QVariant&, const QVariant&, QVariant&) override {}
};

// Left out of the count, so g_libraries speaks for LibraryA alone.
class LibraryB : public TfrFunctionLibrary {
public:
    QString ClassName() const override { return QStringLiteral("TfrLibraryB"); }
    void DoFunction(int, const QVariant&, const QVariant&, const QVariant&, QVariant&) override {}
};

using FactoryTest = EngineTest;

}  // namespace

TEST_F(FactoryTest, BuiltInCodesAndAddIns)
{
    struct Case {
        int type;
        QString className;
    };
    const Case builtIn[] = {{0, QStringLiteral("TfrMemoView")}, {1, QStringLiteral("TfrPictureView")},
                            {2, QStringLiteral("TfrBandView")}, {3, QStringLiteral("TfrSubReportView")},
                            {4, QStringLiteral("TfrLineView")}};
    // Ids count up from 0 with each object created. The five built-in views take 0 to 4, and the
    // add-in further down is expected to get 5, so the calls that return null in between must not
    // use up an id.
    int expectedId = 0;
    for (const Case& c : builtIn) {
        // The caller owns the object returned.
        std::unique_ptr<TfrView> v(frCreateObjectByType(c.type, QString()));
        ASSERT_TRUE(v) << c.type;
        EXPECT_EQ(v->ClassName(), c.className);
        EXPECT_EQ(v->ObjectType, c.type);
        EXPECT_EQ(v->ObjectId, expectedId++);
    }
    // These codes give null without throwing, even when a class name is passed along; the name
    // counts for type 10.
    for (int type = 5; type <= 9; ++type)
        EXPECT_EQ(frCreateObjectByType(type, QStringLiteral("TfrCheckBoxView")), nullptr) << type;
    EXPECT_EQ(frCreateObjectByType(11, QString()), nullptr);

    frRegisterAddInObject(QStringLiteral("TfrCheckBoxView"), [] { return new CheckAddIn; }, QImage(),
                          QStringLiteral("55224"));
    // A second registration under the same name is ignored: the list keeps one entry, with the
    // first one's hint.
    frRegisterAddInObject(QStringLiteral("TfrCheckBoxView"), [] { return new CheckAddIn; }, QImage(), QString());
    ASSERT_EQ(frAddIns().size(), 1u);
    EXPECT_EQ(frAddIns()[0].ButtonHint, QStringLiteral("55224"));
    EXPECT_FALSE(frAddIns()[0].IsControl);
    std::unique_ptr<TfrView> addIn(frCreateObjectByType(10, QStringLiteral("TfrCheckBoxView")));
    ASSERT_TRUE(addIn);
    EXPECT_EQ(addIn->ObjectType, gtAddIn);
    EXPECT_EQ(addIn->ObjectId, expectedId);
    // The null results above do not count as a failed build; a missing add-in class does, as the
    // next test shows.
    EXPECT_FALSE(frBuildFailed);

    // Controls share the list with the other add-ins and differ by the IsControl flag.
    frRegisterAddInControl(QStringLiteral("TfrButtonControl"), [] { return new CheckAddIn; }, QImage(), QString());
    ASSERT_EQ(frAddIns().size(), 2u);
    EXPECT_TRUE(frAddIns()[1].IsControl);
    // Removal goes by class name, and the later entry moves up to index 0.
    frUnregisterAddInObject(QStringLiteral("TfrCheckBoxView"));
    ASSERT_EQ(frAddIns().size(), 1u);
    EXPECT_EQ(frAddIns()[0].ClassName, QStringLiteral("TfrButtonControl"));
}

TEST_F(FactoryTest, MissingClassesAccumulate)
{
    frRegisterAddInObject(QStringLiteral("TfrCheckBoxView"), [] { return new CheckAddIn; }, QImage(), QString());
    // The comparison is exact: letter case counts.
    try {
        // The registered name differs just in case, so it counts as missing and the call throws
        // instead of returning null.
        frCreateObjectByType(10, QStringLiteral("TFRCHECKBOXVIEW"));
        FAIL() << "no error";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TFRCHECKBOXVIEW\r"));
    }
    EXPECT_TRUE(frBuildFailed);
    try {
        frCreateObjectByType(10, QStringLiteral("TfrChartView"));
        FAIL() << "no error";
    } catch (const EClassNotFound& e) {
        // Missing names pile up across calls, each ended by \r, so the second error lists both
        // classes and a whole load can be reported at once.
        EXPECT_EQ(e.Message(), QStringLiteral("TFRCHECKBOXVIEW\rTfrChartView\r"));
    }
    // The flag and the text are global and last until cleared here.
    frClearMissingClasses();
    EXPECT_FALSE(frBuildFailed);
    EXPECT_TRUE(frBuildErrorText.isEmpty());
}

TEST_F(FactoryTest, ExportFiltersRegisterWhileTheyLive)
{
    {
        auto first = std::make_unique<FilterA>();
        auto second = std::make_unique<FilterA>();
        auto other = std::make_unique<FilterB>();
        // Three filters but two entries: the second FilterA adds none, and the entry keeps
        // pointing to the first.
        ASSERT_EQ(frFilters().size(), 2u);
        EXPECT_EQ(frFilters()[0].Filter, first.get());
        EXPECT_EQ(frFilters()[0].FilterDesc, QStringLiteral("Testo (*.txt)"));
        EXPECT_EQ(frFilters()[0].FilterExt, QStringLiteral("*.txt"));
        // Destroying either component of the class removes its entry.
        second.reset();
        ASSERT_EQ(frFilters().size(), 1u);
        EXPECT_EQ(frFilters()[0].Filter, other.get());
    }
    EXPECT_TRUE(frFilters().empty());
    {
        auto first = std::make_unique<FilterA>();
        auto second = std::make_unique<FilterA>();
        // The second filter is still alive here. Its destructor later unregisters a class that is
        // no longer listed, which must do no harm.
        first.reset();
        EXPECT_TRUE(frFilters().empty());
    }
}

TEST_F(FactoryTest, FunctionLibrariesByClassName)
{
    // The exact sizes checked below need a list that starts empty.
    frClearRegistries();  // without the engine's own libraries
    frRegisterFunctionLibrary(QStringLiteral("TfrLibraryA"), [] { return new LibraryA; });
    frRegisterFunctionLibrary(QStringLiteral("TfrLibraryA"), [] { return new LibraryA; });
    frRegisterFunctionLibrary(QStringLiteral("TfrLibraryB"), [] { return new LibraryB; });
    ASSERT_EQ(frFunctionLibraries().size(), 2u);
    // The repeated registration of TfrLibraryA must not leave a second instance behind.
    EXPECT_EQ(g_libraries, 1);
    TfrFunctionLibrary* a = frFindFunctionLibrary(QStringLiteral("TfrLibraryA"));
    TfrFunctionLibrary* b = frFindFunctionLibrary(QStringLiteral("TfrLibraryB"));
    ASSERT_TRUE(a && b);
    // The functions of the two libraries are added in turn, so removing those of the first has to
    // pick entries from both sides of DUE.
    frAddFunctionDescription(a, QStringLiteral("UNO"), QStringLiteral("Cat"), QStringLiteral("UNO()/x"));
    frAddFunctionDescription(b, QStringLiteral("DUE"), QStringLiteral("Cat"), QStringLiteral("DUE()/y"));
    frAddFunctionDescription(a, QStringLiteral("TRE"), QStringLiteral("Cat"), QStringLiteral("TRE()/z"));
    // Deletes the library and drops its functions UNO and TRE with it. The pointer a is dangling
    // from here on; b stays valid.
    frUnregisterFunctionLibrary(QStringLiteral("TfrLibraryA"));
    EXPECT_EQ(g_libraries, 0);
    ASSERT_EQ(frFunctionLibraries().size(), 1u);
    EXPECT_EQ(frFunctionLibraries()[0], b);
    ASSERT_EQ(frInstalledFunctions().size(), 1u);
    EXPECT_EQ(frInstalledFunctions()[0].Name, QStringLiteral("DUE"));
    // An unknown name changes nothing.
    frUnregisterFunctionLibrary(QStringLiteral("TfrMissing"));
    EXPECT_EQ(frFunctionLibraries().size(), 1u);
}

TEST_F(FactoryTest, FindObjectProperty)
{
    TfrReport report;
    frActiveReport = &report;
    TfrPage* page1 = report.Pages.Add();
    TfrPage* page2 = report.Pages.Add();
    auto* memo = new TfrMemoView;
    memo->Name = QStringLiteral("Memo1");
    // The memo is on the second page and the line on the first, so a lookup by object name cannot
    // stop at one page.
    page2->Add(memo);
    auto* line = new TfrLineView;
    line->Name = QStringLiteral("Line1");
    page1->Add(line);
    // Names that carry no object part, such as "Height", are looked up on this view.
    frActiveView = memo;

    struct Case {
        QString name;
        TfrObject* object;
        QString property;
    };
    // Object and page names ignore letter case, unlike the add-in class names. An unknown owner
    // gives a null object but still the property part: "Nobody.Visible" yields null and "Visible".
    // "Font.Size" is not split at its dot; the whole text goes to the active view.
    const Case cases[] = {
        {QStringLiteral("Page2.Visible"), page2, QStringLiteral("Visible")},
        {QStringLiteral("page1.Name"), page1, QStringLiteral("Name")},
        {QStringLiteral("Page9.Visible"), nullptr, QStringLiteral("Visible")},
        {QStringLiteral("Font.Size"), memo, QStringLiteral("Font.Size")},
        {QStringLiteral("LINE1.Visible"), line, QStringLiteral("Visible")},
        {QStringLiteral("Nobody.Visible"), nullptr, QStringLiteral("Visible")},
        {QStringLiteral("Height"), memo, QStringLiteral("Height")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const TfrObjectProperty found = frFindObjectProperty(c.name);
        EXPECT_EQ(found.Object, c.object);
        EXPECT_EQ(found.Property, c.property);
    }
    // The object found has its descriptor list.
    EXPECT_FALSE(line->PropList().empty());
    // Both globals point at objects of this test, which are about to be destroyed.
    frActiveView = nullptr;
    frActiveReport = nullptr;
}

TEST_F(FactoryTest, CalcErrorMessageStopsTheBuild)
{
    TfrReport report;
    report.setObjectName(QStringLiteral("frReport1"));
    frActiveReport = &report;
    TfrMemoView memo;
    memo.Name = QStringLiteral("Memo1");
    memo.Memo = QStringList{QStringLiteral("[A + 1]"), QStringLiteral("x")};
    frActiveView = &memo;
    // The message is built from the heading, the lines of the active memo, the report name, the
    // object name and the error text, with \r as line break and an empty line between the groups.
    const QString text = frCalcErrorMessage(EConvertError(QStringLiteral("'a' is not a valid floating point value")));
    EXPECT_EQ(text, QStringLiteral("Si è verificato un errore durante i calcoli\r[A + 1]\rx\r\rReport: frReport1\r"
                                   "Oggetto: Memo1\r\r'a' is not a valid floating point value"));
    // Besides returning the text, the call stores it as the build error, marks the build as failed
    // and asks the active report to stop.
    EXPECT_EQ(frBuildErrorText, text);
    EXPECT_TRUE(frBuildFailed);
    EXPECT_TRUE(report.StopRequested);

    frActiveView = nullptr;
    // Without an active view the memo lines and the object name drop out, while the report name
    // stays. The result holds just the new error, although the earlier one was stored.
    EXPECT_EQ(frCalcErrorMessage(QStringLiteral("boom")),
              QStringLiteral("Si è verificato un errore durante i calcoli\r\rReport: frReport1\r\rboom"));
    frActiveReport = nullptr;
}

TEST_F(FactoryTest, RotatedFont)
{
    TFont font;
    font.SetSize(12);
    const TFont rotated = frCreateRotatedFont(font);
    // Escapement counts tenths of a degree, so 900 is a quarter turn. Size and name must carry
    // over unchanged.
    EXPECT_EQ(rotated.Escapement, 900);
    EXPECT_EQ(rotated.Height, font.Height);
    EXPECT_EQ(rotated.Name, font.Name);
}

#include "test_factory.moc"
