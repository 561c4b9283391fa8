#pragma once
// An export filter that writes down every call the report makes, in order, and writes one line per call into the
// file so that what reached the file can be read back. It can answer the options dialog otherwise and fail on a
// chosen text.
#include "platform/Exceptions.h"
#include "report/engine/core/FR_ClassExportFilter.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/engine/core/FR_ClassView.h"

#include <QIODevice>
#include <QStringList>

class TfrRecordingFilter : public TfrExportFilter {
    Q_OBJECT
public:
    explicit TfrRecordingFilter(const QString& description = QStringLiteral("Registro (*.rec)"),
                                const QString& mask = QStringLiteral("*.rec"))
    {
        frRegisterExportFilter(this, description, mask);
    }
    ~TfrRecordingFilter() override { frUnregisterExportFilter(this); }

    QStringList calls;
    int optionsAnswer = 1;
    QString failOnText;  // AddText of this text throws a write error
    bool streamSeenInBegin = false;

    int ShowOptionsDialog() override
    {
        calls.append(QStringLiteral("ShowOptionsDialog"));
        return optionsAnswer;
    }
    void BeginExport() override
    {
        streamSeenInBegin = Stream && Stream->isWritable();
        Log(QStringLiteral("BeginExport"));
    }
    void EndExport() override { Log(QStringLiteral("EndExport")); }
    void BeginPage() override { Log(QStringLiteral("BeginPage")); }
    void EndPage() override { Log(QStringLiteral("EndPage")); }
    void AddObject(int x, int y, TfrView* view) override
    {
        Log(QStringLiteral("AddObject %1 %2,%3").arg(view->Name).arg(x).arg(y));
    }
    void AddText(const QRect&, int x, TfrView* view, int frameTyp, const QString& text, int y, int) override
    {
        if (!failOnText.isEmpty() && text == failOnText)
            throw EWriteError(QStringLiteral("disk full"));
        Log(QStringLiteral("AddText %1 \"%2\" %3,%4 frame %5").arg(view->Name, text).arg(x).arg(y).arg(frameTyp));
    }

private:
    void Log(const QString& line)
    {
        calls.append(line);
        if (Stream)
            Stream->write((line + u'\n').toUtf8());
    }
};
