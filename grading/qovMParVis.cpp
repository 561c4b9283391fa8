/*
 * Builds the persistent display settings of the entry grids and decides which stored values apply
 * to which grid. The constructor creates the INI file object and the parameters bound to it,
 * publishes the instance for dmqovParVis, then picks the file from the current mode. After that
 * SelectSection must run before a parameter is read for a grid, because all parameters share one
 * current section and hold the values of whichever pair was selected last.
 */
#include "grading/qovMParVis.h"

#include "framework/QzUConfig.h"
#include "grading/qovMActivations.h"

#include <array>

namespace {

TdmqovParVis* g_qovParVisInstance = nullptr;

template <typename T>
T* MakePar(QObject* owner, const char* name, TQzCFGFile* store)
{
    // The parameter is handed to its owner as a Qt child, so nothing in this file deletes it.
    auto* par = new T(owner);
    par->setObjectName(QString::fromLatin1(name));
    par->SetCFGFile(store);
    return par;
}

}  // namespace

TdmqovParVis* dmqovParVis()
{
    return g_qovParVisInstance;
}

TdmqovParVis::TdmqovParVis(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmqovParVis"));
    xIniFilePar = new TQzINIFile(this);
    xIniFilePar->setObjectName(QStringLiteral("xIniFilePar"));
    xIniFilePar->SetExeDirectory(false);
    xIniFilePar->SetScriviSempre(true);
    xIniFilePar->SetLeggiSempre(true);

    // The keys are the parameters' identifiers, whatever the components are called.
    const auto keyed = [this](auto* par, const char* key) {
        par->SetIdent(QString::fromLatin1(key));
        return par;
    };
    // The second string is the key in the INI file and the first only the object name, so
    // xpbRowCol is stored as "EvRowCol". Changing a key would leave the values already saved under
    // the old one unread.
    xpiFCol = keyed(MakePar<TQzParInteger>(this, "xpiFCol", xIniFilePar), "FCol");
    xpiCol = keyed(MakePar<TQzParInteger>(this, "xpiCol", xIniFilePar), "Col");
    xpiRow = keyed(MakePar<TQzParInteger>(this, "xpiRow", xIniFilePar), "Row");
    xpbScorr = keyed(MakePar<TQzParBool>(this, "xpbScorr", xIniFilePar), "Scorr");
    xpfFont = keyed(MakePar<TQzParFont>(this, "xpfFont", xIniFilePar), "Font");
    xpiDesMat = keyed(MakePar<TQzParInteger>(this, "xpiDesMat", xIniFilePar), "DesMat");
    xpiDesCmp = keyed(MakePar<TQzParInteger>(this, "xpiDesCmp", xIniFilePar), "DesCmp");
    xpbRowCol = keyed(MakePar<TQzParBool>(this, "xpbRowCol", xIniFilePar), "EvRowCol");
    xpbInsuff = keyed(MakePar<TQzParBool>(this, "xpbInsuff", xIniFilePar), "EvInsuff");
    xpbContr = keyed(MakePar<TQzParBool>(this, "xpbContr", xIniFilePar), "EvContr");
    xpbMatDeb = keyed(MakePar<TQzParBool>(this, "xpbMatDeb", xIniFilePar), "EvMatDeb");
    g_qovParVisInstance = this;
    DataModuleCreate();
}

TdmqovParVis::~TdmqovParVis()
{
    // The pointer is cleared only by the instance it names, so destroying another one does not
    // hide the published object.
    if (g_qovParVisInstance == this)
        g_qovParVisInstance = nullptr;
}

void TdmqovParVis::DataModuleCreate()
{
    // The class reads the mode only here, so a later change of mode does not switch files.
    const TdmqovActivations* act = dmqovActivations();
    const QString mode = act ? act->Mode : QString();
    QString file;
    if (mode == QLatin1String("Docente"))
        file = QStringLiteral("qidParVis.ini");
    else if (mode == QLatin1String("Segreteria"))
        file = QStringLiteral("qovParVis.ini");
    else if (mode == QLatin1String("Scrutinio"))
        file = QStringLiteral("qesParVis.ini");
    // In an unknown or empty mode the file object gets no name from here.
    if (!file.isEmpty())
        xIniFilePar->SetFileName(QzParam().GetEtcDir() + file);
}

std::optional<int> TdmqovParVis::DefaultColumnWidth(int dataKind, int windowKind)
{
    // Rows: data kinds; columns: class, single pupil, subject, debts. 0 keeps the previous default.
    using Row = std::array<int, 4>;
    // Starts as zeros, so a kind without a row, such as 10, yields no width in any window.
    Row row{};
    if (dataKind >= 0 && dataKind <= 4)
        row = {20, 70, 100, 0};
    else if (dataKind == 5)
        row = {20, 120, 120, 0};
    else if (dataKind == 6)
        row = {60, 55, 0, 0};
    else if (dataKind == 7 || dataKind == 30)
        row = {50, 60, 60, 100};
    else if (dataKind == 8)
        row = {400, 400, 400, 400};
    else if (dataKind == 9)
        row = {300, 300, 300, 300};
    // Kind 7 in window 3 gives 100, while kind 6 in window 2 finds 0 and gives none. The range
    // test comes first because windowKind is then used as an index.
    if (windowKind < 0 || windowKind > 3 || row[static_cast<size_t>(windowKind)] == 0)
        return std::nullopt;
    return row[static_cast<size_t>(windowKind)];
}

void TdmqovParVis::SelectSection(int dataKind, int windowKind)
{
    m_section = QString::number(dataKind) + u'_' + QString::number(windowKind);
    const QList<TQzPar*> pars{xpiFCol, xpiCol, xpiRow, xpbScorr, xpfFont, xpiDesMat,
                              xpiDesCmp, xpbRowCol, xpbInsuff, xpbContr, xpbMatDeb};
    // A parameter left out of this list would go on using the section of the previously selected
    // pair.
    for (TQzPar* par : pars)
        par->SetSection(m_section);

    xpiFCol->SetDefault(dataKind == 6 && windowKind == 1 ? 80 : 200);
    // Going from pair 0, 2 to pair 0, 3 leaves the default at 100, since the second pair has no
    // width.
    if (const auto col = DefaultColumnWidth(dataKind, windowKind))
        xpiCol->SetDefault(*col);
    xpiRow->SetDefault(18);
    xpbScorr->SetDefault(true);
    TQzFont font;
    font.Font = QFont(QStringLiteral("MS Sans Serif"));
    font.Font.setPointSize(8);  // height -11 at 96 dpi
    font.Color = clWindowText;
    xpfFont->SetDefault(font);
    xpiDesMat->SetDefault(1);
    xpiDesCmp->SetDefault(1);
    xpbRowCol->SetDefault(false);
    xpbInsuff->SetDefault(false);
    xpbContr->SetDefault(false);
    xpbMatDeb->SetDefault(false);
}
