/*
 * Supplies the texts of the about box and opens the program's documents. The product texts come
 * from the program file's version information, are read once by LoadVersionInfo and kept in
 * m_texts; VersionText only looks them up, so its callers load first. CreateAboutBox joins them
 * with the version record of the database, and Execute shows the result modally.
 */
#include "framework/QzCLink.h"

#include "framework/QzFAbout.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "framework/QzUUtil.h"
#include "framework/QzUVerDll.h"
#include "platform/FormatSettings.h"
#include "platform/ModalRun.h"
#include "platform/Shell.h"
#include "platform/VersionInfo.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QWidget>

#include <memory>

namespace {

QString BeforeLastDot(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    // A version without parts is shown whole.
    return dot < 0 ? text : text.left(dot);
}

}  // namespace

TQzLink::TQzLink(QObject* owner) : QObject(owner) {}

TQzLink::~TQzLink() = default;

void TQzLink::LoadVersionInfo()
{
    if (m_loaded)
        return;
    TVerDllWrapper wrapper;
    if (!wrapper.LoadVersionInfo(VersionInfo::ProgramFile()))
        throw EQzError(QStringLiteral("Informazioni sul prodotto non inserite"), 0);
    // Text numbers run from 1 to 10, array positions from 0 to 9. The loaded mark follows the last
    // one, so a failed load is tried again at the next call.
    for (int i = 0; i < 10; ++i)
        m_texts[i] = wrapper.GetString(i + 1);
    m_loaded = true;
}

QString TQzLink::VersionText(int number) const
{
    return number >= 1 && number <= 10 ? m_texts[number - 1] : QString();
}

QString TQzLink::GetVersion()
{
    LoadVersionInfo();
    const QString fileVersion = VersionText(3);
    if (CountOutsideQuotes(QStringLiteral("."), fileVersion, QString()) >= 3)
        return BeforeLastDot(fileVersion);
    return fileVersion;
}

QString TQzLink::AreaName(TQzAreaType area)
{
    switch (area) {
    case xayAlunni: return QStringLiteral("ALUNNI");
    case xayPersonale: return QStringLiteral("PERSONALE");
    case xayRisorse: return QStringLiteral("RISORSE");
    case xayOrganizzazione: return QStringLiteral("ORGANIZZAZIONE");
    case xayNone: break;
    }
    return {};
}

QString TQzLink::ProgramVersionLabel()
{
    LoadVersionInfo();
    const QString fileVersion = VersionText(3);
    QString label = BeforeLastDot(fileVersion);
    bool isNumber = false;
    const int build = fileVersion.mid(fileVersion.lastIndexOf(u'.') + 1).toInt(&isNumber);
    if (CountOutsideQuotes(QStringLiteral("."), fileVersion, QString()) >= 3 && isNumber && build > 0)
        label += QStringLiteral(" TEST-") + QString::number(build);
    else
        label += QStringLiteral(" - ") + ProgramFileDate();
    return label;
}

QString TQzLink::DatabaseVersionLabel(QString* hint)
{
    TSQLConnection* connection = QzSQLConnection();
    // The hint is left untouched on this path, so the caller must start with a value it can use.
    if (!connection || !connection->Connected())
        return QStringLiteral("Non connesso al database");
    TSQLQuery query;
    query.SetSQLConnection(connection);
    query.SetSQL(QStringLiteral(
        "SELECT VER.IYVERMAJ||'.'||VER.IYVERMIN||'.'||VER.IYVERREL SYVERVERSIONE,        VER.IYVERMAJ, "
        "VER.IYVERMIN, VER.IYVERREL, VER.IVERTEST, VER.DYVERDATA,        VER.SYVERNOTE   FROM TYVER_VERSIONE VER "
        "  WHERE VER.IYVERID = (SELECT MAX(IYVERID) FROM TYVER_VERSIONE) "));
    query.Open();
    const int test = query.FieldByName(QStringLiteral("IVERTEST"))->AsInteger();
    QString label = query.FieldByName(QStringLiteral("SYVERVERSIONE"))->AsString();
    // Version 4.2.1 with test number 3 reads 4.2.1TEST3, then a dash and the driver name; with 0
    // the test part is left out.
    label += test != 0 ? QStringLiteral("TEST") + QString::number(test) + u' ' : QStringLiteral(" ");
    label += QStringLiteral("- ") + connection->DriverName;
    if (hint)
        *hint = query.FieldByName(QStringLiteral("SYVERNOTE"))->AsString();
    return label;
}

QString TQzLink::ProgramFileDate()
{
    const QFileInfo program(VersionInfo::ProgramFile());
    if (!program.exists())
        return {};
    return FormatDateTime(FormatSettings().ShortDateFormat, DateTimeFromQDateTime(program.lastModified()));
}

TfmQzAbout* TQzLink::CreateAboutBox(QWidget* parent)
{
    LoadVersionInfo();
    auto* box = new TfmQzAbout(parent);
    // Until it is returned the box belongs to this method, so a failed step deletes it and passes
    // the error on.
    try {
        box->SetProductName(VersionText(8));
        box->SetProgramVersion(ProgramVersionLabel());
        QString hint;
        // Kept as its own statement, because the order in which arguments are evaluated is not
        // fixed and the hint could be read before it is filled.
        const QString database = DatabaseVersionLabel(&hint);
        box->SetDatabaseVersion(database, hint);
        box->LoadLogo(QStringLiteral("QZABOUTLOGO_%1").arg(AreaName(m_areaType)).toUpper());
    } catch (...) {
        delete box;
        throw;
    }
    return box;
}

bool TQzLink::Execute()
{
    QWidget* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        owner = QApplication::activeWindow();
    // The box is deleted here although it may have a parent: a Qt child leaves its parent when it
    // is destroyed.
    std::unique_ptr<TfmQzAbout> box(CreateAboutBox(owner));
    ModalRuns::Run(box.get());
    return true;
}

void TQzLink::ShowReleaseNotes()
{
    Shell::OpenDocument(m_releaseNotesFileName);
}

QString TQzLink::ManualPath() const
{
    // A name with a slash is used as it stands; a bare guide.pdf is looked for under DOC/MAN. The
    // main directory must end with a separator, as none is added.
    if (m_manualFileName.contains(u'/'))
        return m_manualFileName;
    return QzParam().GetMainDir() + QStringLiteral("DOC/MAN/") + m_manualFileName;
}

void TQzLink::ShowManual()
{
    Shell::OpenDocument(ManualPath());
}

QString TQzLink::ReportManualPath() const
{
    return QzParam().GetMainDir() + QStringLiteral("DOC/") + QStringLiteral("HelpZuvaDaduri_20030708.pdf");
}

void TQzLink::ShowReportManual()
{
    Shell::OpenDocument(ReportManualPath());
}
