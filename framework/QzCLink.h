#pragma once
// The product-information component every main window carries (lkMain): the program's version texts, read once,
// its product area, the about box, and the release notes and manuals opened with the desktop's viewer.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QWidget;
class TfmQzAbout;

enum TQzAreaType { xayNone, xayAlunni, xayPersonale, xayRisorse, xayOrganizzazione };

class TQzLink : public QObject {
    Q_OBJECT
public:
    explicit TQzLink(QObject* owner = nullptr);
    ~TQzLink() override;

    // Seconds the splash window stays before the main window is built.
    int SecSleep() const { return m_secSleep; }
    void SetSecSleep(int seconds) { m_secSleep = seconds; }
    TQzAreaType AreaType() const { return m_areaType; }
    void SetAreaType(TQzAreaType area) { m_areaType = area; }
    const QString& ReleaseNotesFileName() const { return m_releaseNotesFileName; }
    void SetReleaseNotesFileName(const QString& name) { m_releaseNotesFileName = name; }
    const QString& ManualFileName() const { return m_manualFileName; }
    void SetManualFileName(const QString& name) { m_manualFileName = name; }
    // The program's picture control and the parameter manager; both are forgotten when they are destroyed.
    QLabel* BMPAppl() const { return m_bmpAppl; }
    void SetBMPAppl(QLabel* image) { m_bmpAppl = image; }
    QObject* Parametri() const { return m_parametri; }
    void SetParametri(QObject* manager) { m_parametri = manager; }

    // Reads the program's ten version texts, once; EQzError "Informazioni sul prodotto non inserite" when the
    // program has none.
    void LoadVersionInfo();
    // Text 1 to 10 of the program's version block (after LoadVersionInfo).
    QString VersionText(int number) const;
    // "FileVersion" without its last part when it has four (3.1.0.5 -> 3.1.0); 3.1.0 stays 3.1.0.
    virtual QString GetVersion();
    // "ALUNNI", "PERSONALE", "RISORSE", "ORGANIZZAZIONE"; empty for xayNone.
    static QString AreaName(TQzAreaType area);

    // The about box's program version: "FileVersion" up to its last ".", then " TEST-" and the build number when
    // it has four parts and the last is a number above 0, otherwise " - " and the program file's date.
    QString ProgramVersionLabel();
    // The about box's database version: over the framework's connection, the newest row of the version table
    // ("2.1.3TEST4 - driver", "2.1.3 - driver"), its notes in `hint`; "Non connesso al database" without one.
    virtual QString DatabaseVersionLabel(QString* hint = nullptr);
    // The date of the program file in the short date format.
    static QString ProgramFileDate();

    // Builds the about box (not shown), filled as Execute shows it; the caller owns it.
    TfmQzAbout* CreateAboutBox(QWidget* parent = nullptr);
    // Shows the about box modally (through the platform's modal runs); true.
    bool Execute();

    void ShowReleaseNotes();
    // ManualFileName when it names a folder; else main folder + "DOC/MAN/" + ManualFileName.
    QString ManualPath() const;
    void ShowManual();
    QString ReportManualPath() const;
    void ShowReportManual();

private:
    int m_secSleep = 0;
    TQzAreaType m_areaType = xayNone;
    QString m_releaseNotesFileName;
    QString m_manualFileName;
    QPointer<QLabel> m_bmpAppl;
    QPointer<QObject> m_parametri;
    bool m_loaded = false;
    std::array<QString, 10> m_texts;
};
