// The about box and the details window over the framework's database connection.
#include "FrameworkDbTest.h"
#include "framework/QzCLink.h"
#include "framework/QzFAbout.h"
#include "framework/QzFDetails.h"
#include "framework/QzUConfig.h"

#include <QLabel>
#include <QTextEdit>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Registers the fixture's open connection as the framework's own for the length of a test, then
// fills the version and archive tables and reads them back through TQzLink, the about box and the
// details window. The rows are written before a window is created, because the windows take their
// texts on creation. Teardown unregisters the connection before the base fixture cleans up, so the
// global pointer does not outlive it.
class AboutDbTest : public FrameworkDbTest {
protected:
    void SetUp() override
    {
        FrameworkDbTest::SetUp();
        // Only the raw pointer is handed over; the fixture keeps ownership.
        SetQzSQLConnection(connection.get());
    }
    void TearDown() override
    {
        SetQzSQLConnection(nullptr);
        FrameworkDbTest::TearDown();
    }
};

// One database for both: making it is the slow part.
TEST_F(AboutDbTest, VersionAndDetailsComeFromTheDatabase)
{
    Exec(QStringLiteral("CREATE TABLE TYVER_VERSIONE (IYVERID INTEGER NOT NULL PRIMARY KEY, IYVERMAJ INTEGER, "
                        "IYVERMIN INTEGER, IYVERREL INTEGER, IVERTEST INTEGER, DYVERDATA DATE, "
                        "SYVERNOTE VARCHAR(200))"));
    Exec(QStringLiteral("INSERT INTO TYVER_VERSIONE VALUES (1, 2, 0, 9, 0, '2025-01-10', 'Prima')"));
    // Added second but with the highest id, so taking the row inserted last would wrongly give
    // version 2.1.0.
    Exec(QStringLiteral("INSERT INTO TYVER_VERSIONE VALUES (3, 2, 1, 3, 4, '2025-06-02', 'Correzioni')"));
    Exec(QStringLiteral("INSERT INTO TYVER_VERSIONE VALUES (2, 2, 1, 0, 0, '2025-03-01', 'Seconda')"));
    const QString driver = connection->DriverName;

    TQzLink link;
    QString hint;
    // The parts 2, 1 and 3 are joined by dots, and a test number other than 0 adds TEST4. With 0,
    // as set below, the suffix disappears.
    EXPECT_EQ(link.DatabaseVersionLabel(&hint), QStringLiteral("2.1.3TEST4 - ") + driver);
    EXPECT_EQ(hint, QStringLiteral("Correzioni"));

    Exec(QStringLiteral("UPDATE TYVER_VERSIONE SET IVERTEST = 0 WHERE IYVERID = 3"));
    std::unique_ptr<TfmQzAbout> box(link.CreateAboutBox());
    auto* label = box->findChild<QLabel*>(QStringLiteral("laDBVersion"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("2.1.3 - ") + driver);
    EXPECT_EQ(label->toolTip(), QStringLiteral("Correzioni"));


    // The details window shows the newest archived notes.
    Exec(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                        "IYXARRELEASE, BYXARXMLFILE) VALUES (1, 'QZ_GZIP', 1, 0, 0, 'Vecchie note')"));
    Exec(QStringLiteral("INSERT INTO TYXAR_XMLARCHIVIO (IYXARID, SYXARCODICE, IYXARMAJOR, IYXARMINOR, "
                        "IYXARRELEASE, BYXARXMLFILE) VALUES (2, 'QZ_GZIP', 1, 2, 0, 'Note della versione 1.2')"));
    // On the heap because the window has WA_DeleteOnClose. It is never closed here, so the test
    // deletes it itself.
    auto* details = new TfmQzDetails;
    EXPECT_EQ(details->windowTitle(), QStringLiteral("Dettagli"));
    auto* text = details->findChild<QTextEdit*>(QStringLiteral("reDetails"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText().trimmed(), QStringLiteral("Note della versione 1.2"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(details->testAttribute(Qt::WA_DeleteOnClose));
    delete details;

    // A closed connection is no connection.
    connection->Close();
    // The same link showed a version before, so the state of the connection is looked up on each
    // call and not remembered.
    EXPECT_EQ(link.DatabaseVersionLabel(), QStringLiteral("Non connesso al database"));
}

}  // namespace
