#pragma once
// Building a report into prepared pages: the helpers the page and the runtime band share, the hook through which
// dialog pages reach their window, and the composite report that builds several reports into one.
#include "report/engine/core/FR_ClassReport.h"

#include <QList>
#include <QPointer>

#include <exception>
#include <functional>

class QIODevice;
class TfrDataset;

// The window of a dialog page. The window library fills it; without it only the page's script runs.
struct TfrDialogPageHook {
    // Creates the page's window and places the controls of its visual objects on it.
    std::function<void(TfrPage& page)> Create;
    // Shows the window modally with the page's border style, caption, colour, bounds and position; the modal
    // result.
    std::function<int(TfrPage& page)> ShowModal;
    // Frees the window.
    std::function<void(TfrPage& page)> Free;
};
extern TfrDialogPageHook frDialogPageHook;

// The building-error path: frBuildErrorText gets 55200 with the active object's text, the report's and the
// object's names and the message; the build stops. The first error of a build is the one kept.
void frBuildError(const QString& message);
void frBuildError(const std::exception& error);
// The report being built, or the one whose template is processed, was asked to stop.
bool frStopRequested();
// The stream of prepared page frPageNo of the report receiving the pages (none past the last page).
QIODevice* frPreparedStream();
// Which unbroken run of writing `stream` is in when it is frPreparedStream's: a new number whenever the stream
// goes to another page or takes up a page changed since (also when code run after frPreparedStream changed it: the
// stream then goes on at the page's end); 0 for any other stream. A record written in a run may refer back to
// records written earlier in the same run.
quint64 frPreparedRun(const QIODevice& stream);
// The page being written holds a repeat of a text record (read back only in memory; files get full records).
void frNotePreparedRepeat();
// Every text object written to a prepared page is told to the objects that asked for it.
void frNotifyPrinted();
// A band's data-source text: a number of records 1..9... (a virtual data set made here: `owned`), or a data-set
// component by name or path from the report's owner (EInvalidCast when it is no report data set); none for an
// empty text or a name nothing answers.
TfrDataset* frResolveDataSource(const QString& text, bool& owned);

// Several reports built one after another into the prepared pages of this one.
class TfrCompositeReport : public TfrReport {
    Q_OBJECT
public:
    explicit TfrCompositeReport(QObject* owner = nullptr);
    QList<QPointer<TfrReport>> ContainedReports;  // not owned
    bool DoublePassReport() const { return DoublePass; }
    void SetDoublePassReport(bool value) { DoublePass = value; }
    void BuildReport() override;
};
