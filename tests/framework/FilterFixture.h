#pragma once
// The filter frame on a shown window over a structure of nine fields: numbers, a text, a date, enumerations from
// "sdf" lists and from queries (columns by name and by number), a free enumeration and a flag. The database
// variant adds the table those fields come from, 50 pupils, and the enumeration tables.
#include "FrameworkDbTest.h"
#include "PrintQString.h"

#include "controls/DateEdit.h"
#include "framework/QzCPageControl.h"
#include "framework/QzRFiltro.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "platform/Registry.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLParamMarkers.h"
#include "platform/sql/SQLQuery.h"
#include "platform/sql/SQLRun.h"
#include "tests/support/TestHelpers.h"

#include <QApplication>
#include <QDate>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

inline const char* const kFilterStructure = R"(<Struttura GUID="{7A1C-ALUNNI}">
  <Campi>
    <Campo Code="N" Field="T.N" Type="integer" Caption="Numero"/>
    <Campo Code="S" Field="T.S" Type="String" Caption="Nome"/>
    <Campo Code="R" Field="T.R" Type="real" Caption="Importo"/>
    <Campo Code="D" Field="T.D" Type="datetime" Caption="Data"/>
    <Campo Code="H" Field="T.H" Type="enum" Caption="Livello" EnumLookupTable="livelli"/>
    <Campo Code="F" Field="T.F" Type="enumfree" Caption="Citta" EnumLookupTable="CITTA"
           EnumKeyField="1" EnumListField="1"/>
    <Campo Code="E" Field="T.E" Type="enum" Caption="Classe" EnumLookupTable="CLASSI"
           EnumKeyField="ICLASSE" EnumListField="SCLASSE"/>
    <Campo Code="G" Field="T.E" Type="enum" Caption="Sezione" EnumLookupTable="SEZIONI"/>
    <Campo Code="B" Field="T.B" Type="boolean" Caption="Attivo"/>
  </Campi>
  <Fonte Code="LIVELLI" Type="sdf">1;Basso
2; Medio
3;Alto</Fonte>
  <Fonte Code="CITTA" Type="SDF">0;Roma
0;Milano
</Fonte>
  <Fonte Code="CLASSI" Type="sql">SELECT SCLASSE, ICLASSE FROM TFLT_CLASSE ORDER BY ICLASSE</Fonte>
  <Fonte Code="SEZIONI" Type="sql">SELECT ICLASSE, SCLASSE FROM TFLT_CLASSE ORDER BY ICLASSE</Fonte>
</Struttura>)";

// The registry names a temporary main folder whose LIB/ holds the image library the build drew.
class FilterInstall {
public:
    FilterInstall()
    {
        RegistryStore::SetFolder(m_registry.path());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("SOFTWARE\\NorvaCorlano"), true);
        reg.WriteString(QStringLiteral("MainDir"), m_main.path());
        QDir().mkpath(m_main.path() + QStringLiteral("/LIB"));
        QFile::copy(QStringLiteral(TERVALIS_IMAGE_LIBRARY), m_main.path() + QStringLiteral("/LIB/QzLCommon.dll"));
    }
    ~FilterInstall() { RegistryStore::SetFolder({}); }
    QString Folder() const { return m_main.path(); }

private:
    QTemporaryDir m_registry;
    QTemporaryDir m_main;
};

// Drives a filter frame as its user does.
class FilterDriver {
public:
    explicit FilterDriver(TfrQzFiltro* frame) : f(frame) {}

    static void Choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The field, the operator and the value; an enumeration's value is chosen from its list, others typed.
    void Fill(const QString& caption, quint16 op, const QString& value = QString())
    {
        Choose(f->cbField, caption);
        Choose(f->cbOperator, QzFilterOperatorName(op));
        if (f->deValue->isVisible()) {
            f->deValue->SetDate(StrToDate(value));
        } else if (f->cbValue->isVisible()) {
            f->cbValue->setFocus();
            QApplication::processEvents();
            const int index = f->cbValue->findText(value);
            if (f->cbValue->isEditable() && index < 0) {
                f->cbValue->setEditText(value);
            } else {
                ASSERT_GE(index, 0) << value.toStdString();
                f->cbValue->setCurrentIndex(index);
            }
        }
    }
    // Aggiungi on the selected node, the condition, Conferma.
    void Add(const QString& caption, quint16 op, const QString& value = QString())
    {
        f->acAdd->trigger();
        Fill(caption, op, value);
        f->acConfirm->trigger();
    }
    // Selects the node whose text is `text` (the first in tree order).
    QTreeWidgetItem* Select(const QString& text)
    {
        for (QTreeWidgetItemIterator it(f->tvFilter); *it; ++it)
            if ((*it)->text(0) == text) {
                f->tvFilter->setCurrentItem(*it);
                return *it;
            }
        ADD_FAILURE() << "no node " << text.toStdString();
        return nullptr;
    }
    // A double click as the user makes it (the press that starts it included).
    void DoubleClick(QTreeWidgetItem* item)
    {
        const QPoint at = f->tvFilter->visualItemRect(item).center();
        QTest::mouseClick(f->tvFilter->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->tvFilter->viewport(), Qt::LeftButton, {}, at);
    }
    // The tree as indented texts, one line per node.
    QString Tree() const
    {
        QStringList lines;
        for (QTreeWidgetItemIterator it(f->tvFilter); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            lines.append(QString(depth * 2, u' ') + (*it)->text(0));
        }
        return lines.join(u'\n');
    }

    TfrQzFiltro* f;
};

class FilterTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        install = std::make_unique<FilterInstall>();
        MakeFrame();
    }
    void TearDown() override
    {
        window.reset();
        install.reset();
        FrameworkTest::TearDown();
    }
    void MakeFrame()
    {
        window = std::make_unique<QWidget>();
        window->resize(571, 361);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        frame = new TfrQzFiltro(window.get());
        layout->addWidget(frame);
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        frame->tvFilter->setFocus();
        ui = std::make_unique<FilterDriver>(frame);
    }

    std::unique_ptr<FilterInstall> install;
    std::unique_ptr<QWidget> window;
    TfrQzFiltro* frame = nullptr;
    std::unique_ptr<FilterDriver> ui;
};

// The same on the test database, which holds the pupils (N 1 to 50) the fields come from.
class FilterDbTest : public FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        install = std::make_unique<FilterInstall>();
        Exec(QStringLiteral("CREATE TABLE TFLT_CLASSE (ICLASSE INTEGER NOT NULL PRIMARY KEY, SCLASSE VARCHAR(20))"));
        Exec(QStringLiteral("CREATE TABLE TFLT_ALUNNO (N INTEGER NOT NULL PRIMARY KEY, S VARCHAR(30), "
                            "R NUMERIC(9,2), D TIMESTAMP, E INTEGER, F VARCHAR(20), H INTEGER, B SMALLINT)"));
        Exec(QStringLiteral("INSERT INTO TFLT_CLASSE VALUES (1, 'Prima')"));
        Exec(QStringLiteral("INSERT INTO TFLT_CLASSE VALUES (2, 'Seconda')"));
        Exec(QStringLiteral("INSERT INTO TFLT_CLASSE VALUES (3, 'Terza')"));
        // S: "AB" + n for tens, "D'Angelo" for 7, none for 13, else "Nome" + n; D: 1 March 2026 + (n - 1) days;
        // B: set for multiples of 4.
        for (int n = 1; n <= 50; ++n) {
            const QString name = n % 10 == 0 ? QStringLiteral("'AB%1'").arg(n)
                                 : n == 7    ? QStringLiteral("'D''Angelo'")
                                 : n == 13   ? QStringLiteral("NULL")
                                             : QStringLiteral("'Nome%1'").arg(n);
            Exec(QStringLiteral("INSERT INTO TFLT_ALUNNO VALUES (%1, %2, %3, TIMESTAMP '%4 00:00:00', %5, '%6', %5, %7)")
                     .arg(n)
                     .arg(name)
                     .arg(n / 2.0, 0, 'f', 2)
                     .arg(QDate(2026, 3, 1).addDays(n - 1).toString(Qt::ISODate))
                     .arg(n % 3 + 1)
                     .arg(n % 2 == 0 ? QStringLiteral("Roma") : QStringLiteral("Milano"))
                     .arg(n % 4 == 0 ? 1 : 0));
        }
        SetQzSQLConnection(connection.get());
        window = std::make_unique<QWidget>();
        window->resize(571, 361);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        frame = new TfrQzFiltro(window.get());
        layout->addWidget(frame);
        frame->SetStructureXML(QString::fromUtf8(kFilterStructure));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ui = std::make_unique<FilterDriver>(frame);
    }
    void TearDown() override
    {
        window.reset();
        SetQzSQLConnection(nullptr);
        install.reset();
        FrameworkDbTest::TearDown();
    }
    // Writes a saved filter of this structure with one condition into `file`.
    static void WriteSavedFilter(const QString& file, const QString& code, quint16 op, const QString& value)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QStringLiteral("<SavedFilter GUID=\"{7A1C-ALUNNI}\">\n"
                                 "  <Condition Operator=\"AND\">\n"
                                 "    <Item StructItemId=\"%1\" Operator=\"%2\" Value=\"%3\"/>\n"
                                 "  </Condition>\n"
                                 "</SavedFilter>\n")
                      .arg(code)
                      .arg(op)
                      .arg(value)
                      .toUtf8());
    }
    // Loading the saved filter `file` is refused, naming the item of the field `code` and the `reason`.
    void ExpectFileRefused(const QString& file, const QString& code, const QString& reason)
    {
        try {
            frame->LoadFromFile(file);
            ADD_FAILURE() << "taken";
        } catch (const EQzError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Il filtro non può essere caricato: riga 3, elemento <Item StructItemId=\"%1\">: %2.")
                          .arg(code, reason));
        }
    }
    // The keys of the pupils (or of the rows of `table` with the key `key`) the filter's running form selects.
    // `described`: the frame knows the query the condition goes into, and compares in its columns' types.
    QList<int> Selected(const QString& table = QStringLiteral("TFLT_ALUNNO T"),
                        const QString& key = QStringLiteral("T.N"), bool described = true)
    {
        frame->SetFilteredQuery(described ? connection.get() : nullptr,
                                QStringLiteral("SELECT %1 FROM %2 WHERE /*ONLY QZRPTFILTER*/ ORDER BY %1").arg(key, table));
        TQzFilterParams params;
        const QString condition = frame->GetFilterRunSQL(params);
        if (described) {
            EXPECT_FALSE(condition.contains(QLatin1String("CASE"))) << condition.toStdString();
        }
        TSQLQuery q;
        q.SetSQLConnection(connection.get());
        q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1").arg(key, table, condition));
        for (const TQzFilterParam& p : params) {
            TParam& target = q.Params().ParamByName(p.Name);
            target.DataType = p.DataType;
            target.Value = p.Value;
        }
        q.Open();
        QList<int> keys;
        for (; !q.Eof(); q.Next())
            keys.append(q.Field(0)->AsInteger());
        return keys;
    }

    // The plan the database makes for `statement` with the filter's parameters bound as they run, as its client
    // library tells it ("PLAN (L INDEX (...))").
    QString Plan(const QString& statement, const TQzFilterParams& params)
    {
        const TSQLParamMarkers markers = ParseParamMarkers(statement);
        QStringList marks;
        for (const QString& name : markers.Names) {
            const auto p = std::find_if(params.begin(), params.end(), [&](const TQzFilterParam& param) {
                return param.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
            marks.append(p == params.end() ? QString() : SQLBindValue(p->Value, p->DataType, name).Mark);
        }
        QSqlQuery query(connection->Database());
        if (!query.prepare(ReplaceMarks(markers.BoundText, marks))) {
            ADD_FAILURE() << query.lastError().text().toStdString();
            return {};
        }
        using SqlInfo = intptr_t (*)(intptr_t* status, unsigned int* statement, short itemsLength, const char* items,
                                     short bufferLength, char* buffer);
        const auto info = reinterpret_cast<SqlInfo>(QLibrary(QStringLiteral("fbclient"), 2).resolve("isc_dsql_sql_info"));
        const QVariant handle = query.result()->handle();
        if (!info || !handle.isValid() || handle.metaType().sizeOf() != static_cast<qsizetype>(sizeof(unsigned int))) {
            ADD_FAILURE() << "no statement information";
            return {};
        }
        unsigned int stmt = 0;
        std::memcpy(&stmt, handle.constData(), sizeof stmt);
        constexpr char kGetPlan = 22;
        intptr_t status[20] = {};
        QByteArray buffer(16384, '\0');
        info(status, &stmt, 1, &kGetPlan, static_cast<short>(buffer.size()), buffer.data());
        if ((status[0] == 1 && status[1] != 0) || buffer[0] != kGetPlan) {
            ADD_FAILURE() << "no plan";
            return {};
        }
        const int length = static_cast<unsigned char>(buffer[1]) | static_cast<unsigned char>(buffer[2]) << 8;
        return QString::fromUtf8(buffer.mid(3, length)).trimmed();
    }

    std::unique_ptr<FilterInstall> install;
    std::unique_ptr<QWidget> window;
    TfrQzFiltro* frame = nullptr;
    std::unique_ptr<FilterDriver> ui;
};
