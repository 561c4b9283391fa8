#pragma once
// The about box: logo, product name, program and database versions, rights notice and production site, with
// buttons for the details and the library versions.
#include <QDialog>

class QLabel;
class QPushButton;

class TfmQzAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmQzAbout(QWidget* parent = nullptr);
    ~TfmQzAbout() override;

    // The product name label and the caption "Informazioni su " + name.
    void SetProductName(const QString& name);
    void SetProgramVersion(const QString& text);
    void SetDatabaseVersion(const QString& text, const QString& hint = QString());
    // The bitmap `name` of the image library becomes the logo; without the library or the bitmap the designed
    // logo stays (false).
    bool LoadLogo(const QString& name);

    // The rights notice as designed: its "%d" becomes the current year.
    static QString RightsNoticeDesign();
    static QString ProductionSite();
    // The logo the box shows when the image library has none for the program's area.
    static QImage DesignedLogo();

private:
    void ShowDetails();
    void ShowVersions();

    QLabel* m_logo;
    QLabel* m_product;
    QLabel* m_version;
    QLabel* m_dbVersion;
    QLabel* m_copyright;
    QLabel* m_site;
};
