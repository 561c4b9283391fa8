#pragma once
// The HTML export: a prepared report as HTML 4.0 transitional, every object an absolutely placed DIV in pixels,
// every output line a DIV with an inline font, pictures as files beside the document, and, with one file per page,
// a navigator of links to the first, previous, next and last page.
//
// Every report text and attribute value is escaped ("&", "<", ">" and '"' as entities, characters above 126 as
// numeric references, controls other than tab left out), so the files are ASCII and read alike whatever charset a
// reader assumes; a text opening with three code-1 characters is the report's own HTML and goes out raw.
#include "platform/Canvas.h"
#include "report/export/core/ZeZA_E_Main.h"

#include <QSizeF>

#include <functional>

enum TZezaNavigatorType : int { ntFixedToScreen = 0, ntFixedToPage = 1 };

class TZezaHTMLExport : public TZezaExportFilter, public TZezaPictureEvents {
    Q_OBJECT
public:
    explicit TZezaHTMLExport(QObject* owner = nullptr);
    ~TZezaHTMLExport() override;

    // Folder of the picture files, relative to the document's folder or absolute; empty: the document's folder.
    QString ImageDir;
    QString LinkTextFirst, LinkTextPrev, LinkTextNext, LinkTextLast;
    TFont LinkFont;
    TColor LinkBackColor = 0xFFFFFF;
    TColor LinkHoverForeColor = 0xFFFFFF;
    TColor LinkHoverBackColor = 0xFF0000;
    QString LinkImgSRCFirst, LinkImgSRCNext, LinkImgSRCPrev, LinkImgSRCLast;
    TZezaNavigatorType NavigatorType = ntFixedToScreen;
    bool PageEndLines = true;
    bool SeparateFilePerPage = true;
    bool ShowNavigator = true;
    bool UseTextLinks = true;

    void BeginExport() override;
    void EndExport() override;
    void EndPage() override;
    void AbortExport() override;
    void WriteTextRecord(const TZezaTextRec& record) override;

    // A text line or block as it goes into the body: blanks as "&nbsp;", the rest escaped; raw after three
    // code-1 characters (the prefix dropped).
    static QByteArray EscapeText(const QString& text);
    // A value inside double quotes, or any other text of the document.
    static QByteArray EscapeAttribute(const QString& text);
    // The pixel size of a picture file (Qt's readers; EMF and placeable WMF from their headers); invalid when
    // the file cannot be read.
    static QSize PictureSize(const QString& fileName);
    // The CHARSET value for a Windows code page; empty for one not in the table.
    static QString CharsetName(int codePage);

    // The page files of the running export, the first being the target.
    const QStringList& PageFiles() const { return m_pageFiles; }

private:
    void WriteHead();
    void WriteDataRecord(TZezaDataRec& rec);
    QString PictureTag(TZezaDataRec& rec);
    void WritePageEnd();
    QString Links() const;
    QString NavigatorScript() const;
    bool NavigatorFloats() const;
    bool WritesNavigator() const;
    int PageCount() const;
    int PageOffset() const;
    void Put(const char* text) { m_page += text; }
    void Put(const QString& text) { m_page += text.toLatin1(); }
    void Put(const QByteArray& bytes) { m_page += bytes; }

    struct Picture {
        QString path;
        int nameIndex;
    };
    QStringList m_pageFiles;
    std::vector<Picture> m_pictures;
    QString m_pictureFolder;  // full path with a trailing separator
    QString m_sourcePrefix;   // as written into SRC: "/" separators and a trailing "/", or empty
    QSizeF m_navigator;
    QByteArray m_page;        // the page being written
};
