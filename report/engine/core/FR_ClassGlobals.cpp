/*
 * Holds the engine's process-wide state and the code that sets it up and tears it down.
 * frEngineStart creates one TfrGlobals, whose constructor resets the run-time globals, loads the
 * language-dependent texts and then creates the shared parser, interpreter, variable lists and
 * scratch bitmaps; the printer part starts after that. frEngineStop goes the other way: printer
 * first, then the shared objects. Engine texts come from the locale's OnLocalize hook when it
 * supplies one, otherwise from a binary search of the built-in table. The shared object pointers
 * are null before start and after stop, so code that can run then must test them.
 */
#include "report/engine/core/FR_ClassGlobals.h"

#include "platform/Canvas.h"
#include "platform/Variant.h"
#include "report/engine/core/FR_ClassBitmaps.h"
#include "report/engine/core/FR_ClassInterpreter.h"
#include "report/engine/core/FR_ClassStdLibrary.h"
#include "report/engine/core/FR_ClassStrings.h"
#include "report/engine/core/FR_Pars.h"
#include "report/engine/core/FR_Prntr.h"

#include <QObject>

#include <algorithm>

TfrReport* frActiveReport = nullptr;
TfrReport* frBuildReport = nullptr;
TfrPage* frActivePage = nullptr;
TfrBand* frActiveBand = nullptr;
TfrView* frActiveView = nullptr;
int frPageNo = 0;
int frTotalPages = 0;
TDateTime frBuildDate = 0;
TDateTime frBuildTime = 0;
int frOutputMode = 0;
bool frMeasuringPass = false;
bool frBuildFailed = false;
QString frBuildErrorText;
bool frCollectingAggregates = false;
bool frDialogCancelled = false;
TfrBand* frAggregateBand = nullptr;
bool frAppendPage = false;
int frAppendY = 0;
int frAppendBottom = 0;
bool frAppendFooterDone = false;
bool frNextContinues = false;
QString frEvaluatingName;
QVariant frCurrentValue;
QString frCurrentValueName;
int frStreamVersion = frCurrentStreamVersion;
QList<TfrView*> frNotifyList;

TfrParser* frParser = nullptr;
TInterpretator* frInterpreter = nullptr;
TfrVariables* frGlobalValues = nullptr;
TfrVariables* frScriptConstants = nullptr;
QObject* frProgressForm = nullptr;
TfrCompressor* frCompressor = nullptr;
QStringList* frScratchStrings = nullptr;
TfrBitmap* frScratchBitmap = nullptr;
TfrBitmap* frCheckerBitmap = nullptr;
QObject* frDialogForm = nullptr;

QStringList frBandTypeNames;
QStringList frBooleanFormats;
QStringList frDateFormats;
QStringList frTimeFormats;
int frCharset = 1;

TfrReportDesigner* frDesigner = nullptr;
std::function<TfrReportDesigner*(bool)> frDesignerClass;
quint16 frDesignerRestrictions = 0;
bool frShowBandTitles = true;

TfrEditorHook frMemoEditorHook;
TfrEditorHook frPictureEditorHook;
TfrEditorHook frTagEditorHook;
TfrEditorHook frRestrictionsEditorHook;
TfrEditorHook frHighlightEditorHook;
TfrEditorHook frDataFieldEditorHook;
TfrEditorHook frBandSourceEditorHook;
TfrEditorHook frCrossSourceEditorHook;
TfrEditorHook frFontEditorHook;
std::function<bool(int&, QString&)> frFormatDialogHook;

std::function<void(TfrControl&, QImage&)> frPaintControlHook;
std::function<void(TfrControl&, bool)> frShowControlHook;

int frObjectCounter = 0;

namespace {

// Created on first use by frGetLocale. Both the TfrGlobals destructor and frEngineStop delete it
// and set it to null, so whichever comes second does nothing.
TfrLocale* g_locale = nullptr;
// Non-null is what "started" means to frEngineStart and frEngineStarted.
TfrGlobals* g_globals = nullptr;

// Repeats the initial values given at the definitions above, so a new run-time global needs its
// start value in both places. Pointers are only set to null, nothing is deleted. The editor and
// control hooks, frDesignerClass, frDesignerRestrictions and frShowBandTitles are left alone and
// keep their values across a stop and a new start.
void ResetState()
{
    frActiveReport = nullptr;
    frBuildReport = nullptr;
    frActivePage = nullptr;
    frActiveBand = nullptr;
    frActiveView = nullptr;
    frPageNo = 0;
    frTotalPages = 0;
    frBuildDate = 0;
    frBuildTime = 0;
    frOutputMode = 0;
    frMeasuringPass = false;
    frBuildFailed = false;
    frBuildErrorText.clear();
    frCollectingAggregates = false;
    frDialogCancelled = false;
    frAggregateBand = nullptr;
    frAppendPage = false;
    frAppendY = 0;
    frAppendBottom = 0;
    frAppendFooterDone = false;
    frNextContinues = false;
    frEvaluatingName.clear();
    frCurrentValue = QVariant();
    frCurrentValueName.clear();
    frStreamVersion = frCurrentStreamVersion;
    frNotifyList.clear();
    frDesigner = nullptr;
    frObjectCounter = 0;
}

// Makes the names usable in scripts as ordinary variables of the list. Scripts see plain numbers,
// so sets are built by adding: fsBold + fsItalic is 2 + 1 = 3.
void FillScriptConstants(TfrVariables& c)
{
    struct IntConst {
        const char* name;
        qint64 value;
    };
    static const IntConst constants[] = {
        {"clWhite", clWhite}, {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen},
        {"clOlive", clOlive}, {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow}, {"clBlue", clBlue},
        {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clTransparent", 0x1FFFFFFF},
        {"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrYes", 6}, {"mrNo", 7},
        {"fsBold", 2}, {"fsItalic", 1}, {"fsUnderline", 4}, {"fsStrikeOut", 8},
        {"frftNone", 0}, {"frftRight", 1}, {"frftBottom", 2}, {"frftLeft", 4}, {"frftTop", 8},
        {"frtaLeft", 0}, {"frtaRight", 1}, {"frtaCenter", 2}, {"frtaVertical", 4}, {"frtaMiddle", 8},
        {"frtaDown", 16},
        {"baNone", 0}, {"baLeft", 1}, {"baRight", 2}, {"baCenter", 3}, {"baWidth", 4}, {"baBottom", 5},
        {"baTop", 6}, {"baRest", 7},
        {"psSolid", 0}, {"psDash", 1}, {"psDot", 2}, {"psDashDot", 3}, {"psDashDotDot", 4}, {"psDouble", 5},
        {"mb_Ok", 0}, {"mb_OkCancel", 1}, {"mb_YesNo", 4}, {"mb_YesNoCancel", 3}, {"mb_IconError", 16},
        {"mb_IconQuestion", 32}, {"mb_IconInformation", 64}, {"mb_IconWarning", 48},
    };
    // Narrowed to int, so each of these numbers reaches a script with the same variant type,
    // whatever type its C++ constant has.
    for (const IntConst& k : constants)
        c.SetVariable(QString::fromLatin1(k.name), QVariant(static_cast<int>(k.value)));
    // The position in this list is the value: entry i becomes clSystemColor | i, so clScrollBar
    // gets index 0, clWindow 5 and clBtnFace 15. Inserting or reordering a name changes the colour
    // of those after it.
    static const char* const systemColors[] = {
        "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption", "clMenu", "clWindow",
        "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText", "clActiveBorder", "clInactiveBorder",
        "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace", "clBtnShadow", "clGrayText", "clBtnText",
        "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText", "clInfoBk",
    };
    // 25 is the length of the list above and has to change with it; a larger bound would read past
    // its end.
    for (int i = 0; i < 25; ++i)
        c.SetVariable(QString::fromLatin1(systemColors[i]), QVariant(static_cast<int>(clSystemColor | i)));
    c.SetVariable(QStringLiteral("CRLF"), QVariant(QStringLiteral("\r\n")));
    c.SetVariable(QStringLiteral("Null"), VarNull());
}

}  // namespace

// ---- strings -------------------------------------------------------------------------------------------------

QString frBuiltinEngineString(int ident)
{
    // The search is binary, so the table must stay sorted by Id; an entry out of order may not be
    // found.
    const TfrStringEntry* begin = frStrings::kTable;
    const TfrStringEntry* end = frStrings::kTable + frStrings::kTableSize;
    const TfrStringEntry* it =
        std::lower_bound(begin, end, ident, [](const TfrStringEntry& e, int id) { return e.Id < id; });
    // lower_bound stops at the first Id not below ident, which for an unused number is the next
    // higher entry or the end. The end is tested first because it must not be dereferenced.
    if (it == end || it->Id != ident)
        return {};
    // At most 1023 characters, as the string loader's buffer holds.
    return QString::fromUtf16(it->Text).left(1023);
}

int frBuiltinEngineStringCount() { return frStrings::kTableSize; }

QString TfrLocale::LoadString(int ident) const
{
    // The hook may translate just some of the texts: one it leaves empty falls through to the
    // built-in table. For the same reason it cannot blank a text.
    if (OnLocalize) {
        QString text;
        OnLocalize(ident, text);
        if (!text.isEmpty())
            return text;
    }
    return frBuiltinEngineString(ident);
}

QImage TfrLocale::LoadBitmap(const QString& name) const { return frEngineBitmap(name); }

// Made on demand, so texts can be loaded before frEngineStart has run. A call after frEngineStop
// creates a new locale without an OnLocalize hook; the hook then has to be set again.
TfrLocale* frGetLocale()
{
    if (!g_locale)
        g_locale = new TfrLocale;
    return g_locale;
}

QString frLoadEngineString(int ident) { return frGetLocale()->LoadString(ident); }

// ---- shared objects ------------------------------------------------------------------------------------------

TfrBitmap::TfrBitmap() = default;
// Defined here and not in the header because unique_ptr needs the complete TCanvas to delete it.
// Image is declared before Canvas, so the canvas that points to the image is destroyed first.
TfrBitmap::~TfrBitmap() = default;

// Can be called again after a language change: the lists are emptied before they are filled, so
// they don't grow. A missing text is appended as an empty string, which keeps the later entries at
// their index.
void TfrGlobals::LoadStrings()
{
    // A text that is not a number gives 0.
    frCharset = frLoadEngineString(55337).toInt();
    frBandTypeNames.clear();
    // 23 names with the ids 55077 to 55099, in the order of their index in the list.
    for (int i = 0; i <= 22; ++i)
        frBandTypeNames.append(frLoadEngineString(55077 + i));
    frBooleanFormats.clear();
    frDateFormats.clear();
    frTimeFormats.clear();
    // Three runs of four ids: 55170 to 55173, 55175 to 55178 and 55179 to 55182.
    for (int i = 0; i < 4; ++i) {
        frBooleanFormats.append(frLoadEngineString(55170 + i));
        frDateFormats.append(frLoadEngineString(55175 + i));
        frTimeFormats.append(frLoadEngineString(55179 + i));
    }
}

TfrGlobals::TfrGlobals()
{
    // Comes first, so that nothing left from earlier use is seen while the shared objects are
    // created.
    ResetState();
    LoadStrings();

    frScratchStrings = new QStringList;
    frCheckerBitmap = new TfrBitmap;
    frCheckerBitmap->Image = QImage(8, 8, QImage::Format_RGB32);
    // Cells whose x + y is even are white and the others light grey: (0,0) white, (1,0) grey,
    // (1,1) white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            frCheckerBitmap->Image.setPixel(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFFC0C0C0u);
    frCheckerBitmap->Canvas = std::make_unique<TCanvas>(&frCheckerBitmap->Image);
    frScratchBitmap = new TfrBitmap;
    frScratchBitmap->Image = QImage(8, 8, QImage::Format_RGB32);
    frScratchBitmap->Image.fill(Qt::white);
    frScratchBitmap->Canvas = std::make_unique<TCanvas>();  // measures, draws nothing

    frRegisterStdFunctionLibraries();
    frParser = new TfrParser;
    frInterpreter = new TInterpretator;
    frGlobalValues = new TfrVariables;
    // Sorting is switched on while the list is still empty; the constants below are likewise added
    // to a list that is already sorted.
    frGlobalValues->SetSorted(true);
    frScriptConstants = new TfrVariables;
    frScriptConstants->SetSorted(true);
    FillScriptConstants(*frScriptConstants);

    frCompressor = new TfrCompressor;
    frDialogForm = new QObject;
    frDialogForm->setObjectName(QStringLiteral("DialogForm"));
}

// Each pointer is set to null right after its delete, so code that runs during a later delete
// finds null instead of a freed object. The function libraries are unregistered while the parser
// and interpreter still exist.
TfrGlobals::~TfrGlobals()
{
    delete g_locale;
    g_locale = nullptr;
    delete frCheckerBitmap;
    frCheckerBitmap = nullptr;
    delete frScratchBitmap;
    frScratchBitmap = nullptr;
    delete frScratchStrings;
    frScratchStrings = nullptr;
    delete frDialogForm;
    frDialogForm = nullptr;
    frUnregisterStdFunctionLibraries();
    // The window library made the progress window; it goes with the engine.
    delete frProgressForm;
    frProgressForm = nullptr;
    delete frParser;
    frParser = nullptr;
    delete frInterpreter;
    frInterpreter = nullptr;
    delete frGlobalValues;
    frGlobalValues = nullptr;
    delete frScriptConstants;
    frScriptConstants = nullptr;
    delete frCompressor;
    frCompressor = nullptr;
    frBandTypeNames.clear();
    frBooleanFormats.clear();
    frDateFormats.clear();
    frTimeFormats.clear();
    ResetState();
}

void frEngineStart()
{
    if (!g_globals) {
        // g_globals is assigned after the constructor has returned, so frEngineStarted still
        // answers false to code called from the constructor.
        g_globals = new TfrGlobals;
        // Synchronous: the printer list and paper are known before any template is read.
        frPrinterStart();
    }
}

void frEngineStop()
{
    // Runs whether or not the engine was started; the deletes that follow do nothing on null
    // pointers.
    frPrinterStop();
    delete g_globals;
    g_globals = nullptr;
    // Frees a locale that frGetLocale made without the engine being started, or one made again
    // after the TfrGlobals destructor had deleted its own.
    delete g_locale;
    g_locale = nullptr;
}

bool frEngineStarted() { return g_globals != nullptr; }
