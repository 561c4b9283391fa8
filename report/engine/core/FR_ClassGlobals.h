#pragma once
// Engine-wide state shared by every report of the process and the objects all reports share. Only the
// user-interface thread uses it, and only one report builds at a time.
//
// frEngineStart creates the shared objects once a QGuiApplication exists; frEngineStop frees them and puts every
// global back to its start value. Program and test mains call both (static libraries drop self-registering
// objects, so nothing starts by itself).
#include "platform/Color.h"
#include "platform/FormatSettings.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;
class TCanvas;
class TfrBand;
class TfrPage;
class TfrParser;
class TfrReport;
class TfrReportDesigner;
class TInterpretator;
class TfrVariables;
class TfrView;
class TfrControl;

// ---- engine strings ------------------------------------------------------------------------------------------

// The engine's string table and the hook through which another language may replace its texts.
class TfrLocale {
public:
    // Called with (ident, text) after text is emptied; a non-empty text is the result.
    std::function<void(int ident, QString& text)> OnLocalize;
    bool Loaded = false;  // a language module replaces the built-in table (none in this program)

    QString LoadString(int ident) const;
    // The engine's own drawings by resource name ("FR_EMPTY", "FR_NONVISUALCOMPONENT", "FR_BOLD", ...);
    // a null image for an unknown name.
    QImage LoadBitmap(const QString& name) const;
};

TfrLocale* frGetLocale();
QString frLoadEngineString(int ident);

// The built-in table: the text of an id, or empty when the table has none.
QString frBuiltinEngineString(int ident);
int frBuiltinEngineStringCount();

// ---- shared objects --------------------------------------------------------------------------------------------

// Compressor of prepared pages; the engine's own one is disabled and passes data through.
class TfrCompressor {
public:
    virtual ~TfrCompressor() = default;
    bool Enabled = false;
    virtual QByteArray Compress(const QByteArray& data) { return data; }
    virtual QByteArray Decompress(const QByteArray& data) { return data; }
};

// An 8 x 8 bitmap with a canvas: the scratch bitmap's canvas measures and draws nothing.
struct TfrBitmap {
    QImage Image;
    std::unique_ptr<TCanvas> Canvas;
    TfrBitmap();
    ~TfrBitmap();
};

class TfrGlobals {
public:
    TfrGlobals();
    ~TfrGlobals();
    TfrGlobals(const TfrGlobals&) = delete;
    TfrGlobals& operator=(const TfrGlobals&) = delete;
    // Reloads the language-dependent tables (band-type names, display formats, charset).
    static void LoadStrings();
};

// Creates the shared objects; a second call without stop does nothing. Needs a QGuiApplication.
void frEngineStart();
// Frees them and resets every global; safe when not started.
void frEngineStop();
bool frEngineStarted();

// ---- globals ---------------------------------------------------------------------------------------------------

extern TfrReport* frActiveReport;
extern TfrReport* frBuildReport;
extern TfrPage* frActivePage;
extern TfrBand* frActiveBand;
extern TfrView* frActiveView;
extern int frPageNo;
extern int frTotalPages;
extern TDateTime frBuildDate;
extern TDateTime frBuildTime;
extern int frOutputMode;          // 0 designing, 1 building, previewing, printing, exporting
extern bool frMeasuringPass;
extern bool frBuildFailed;
extern QString frBuildErrorText;
extern bool frCollectingAggregates;
extern bool frDialogCancelled;
extern TfrBand* frAggregateBand;
extern bool frAppendPage;
extern int frAppendY;
extern int frAppendBottom;
extern bool frAppendFooterDone;
extern bool frNextContinues;
extern QString frEvaluatingName;
extern QVariant frCurrentValue;
extern QString frCurrentValueName;
extern int frStreamVersion;       // version byte of the stream being read or written
inline constexpr int frCurrentStreamVersion = 25;
extern QList<TfrView*> frNotifyList;

extern TfrParser* frParser;
extern TInterpretator* frInterpreter;
extern TfrVariables* frGlobalValues;
extern TfrVariables* frScriptConstants;
extern QObject* frProgressForm;   // set by the window library
extern TfrCompressor* frCompressor;
extern QStringList* frScratchStrings;
extern TfrBitmap* frScratchBitmap;
extern TfrBitmap* frCheckerBitmap;
extern QObject* frDialogForm;     // hidden host of dialog-page controls, named "DialogForm"

extern QStringList frBandTypeNames;   // 23 names
extern QStringList frBooleanFormats;  // 4
extern QStringList frDateFormats;     // 4
extern QStringList frTimeFormats;     // 4
extern int frCharset;

// ---- designer --------------------------------------------------------------------------------------------------

extern TfrReportDesigner* frDesigner;
// Creates a designer window (main instance or one prepared page); set by the designer library.
extern std::function<TfrReportDesigner*(bool mainInstance)> frDesignerClass;
extern quint16 frDesignerRestrictions;
extern bool frShowBandTitles;

using TfrEditorHook = std::function<void()>;
extern TfrEditorHook frMemoEditorHook;
extern TfrEditorHook frPictureEditorHook;
extern TfrEditorHook frTagEditorHook;
extern TfrEditorHook frRestrictionsEditorHook;
extern TfrEditorHook frHighlightEditorHook;
extern TfrEditorHook frDataFieldEditorHook;
extern TfrEditorHook frBandSourceEditorHook;
extern TfrEditorHook frCrossSourceEditorHook;
extern TfrEditorHook frFontEditorHook;
// The display-format dialog on a format code and text; true when it closed with OK (the values then changed).
extern std::function<bool(int& formatCode, QString& formatText)> frFormatDialogHook;

// Paints a dialog control into an image of its size; the window library sets it (a widget renders itself).
extern std::function<void(TfrControl& control, QImage& image)> frPaintControlHook;
// Shows or hides a dialog control's window; without a hook the control's "visible" property is set.
extern std::function<void(TfrControl& control, bool visible)> frShowControlHook;

// Running number given to every object the factory creates.
extern int frObjectCounter;
