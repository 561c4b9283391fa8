#pragma once
// The entry grids' visual parameters: one INI file below the installation folder (chosen by the mode), one
// section per data kind and window kind ("0_2": grades of the subject window), read and written through at once.
// One instance, created and freed by the shared data module, reached through dmqovParVis() while it exists.
#include "framework/QzCPar.h"

#include <QObject>

#include <optional>

class TdmqovParVis : public QObject {
    Q_OBJECT
public:
    explicit TdmqovParVis(QObject* owner = nullptr);
    ~TdmqovParVis() override;

    TQzINIFile* xIniFilePar;
    TQzParInteger* xpiFCol;   // FCol: width of column 0
    TQzParInteger* xpiCol;    // Col: width of the data columns
    TQzParInteger* xpiRow;    // Row: height of the rows
    TQzParBool* xpbScorr;     // Scorr: Enter moves along the row
    TQzParFont* xpfFont;      // Font
    TQzParInteger* xpiDesMat; // DesMat: 0 user code, 1 short, 2 long description
    TQzParInteger* xpiDesCmp; // DesCmp: 0 short, 1 long description
    TQzParBool* xpbRowCol;    // EvRowCol
    TQzParBool* xpbInsuff;    // EvInsuff
    TQzParBool* xpbContr;     // EvContr
    TQzParBool* xpbMatDeb;    // EvMatDeb

    // Points every parameter at the section "<data kind>_<window kind>" and sets the defaults of that pair. Where
    // the table of column widths has no entry, the previous default of Col stays.
    void SelectSection(int dataKind, int windowKind);
    QString Section() const { return m_section; }

    // The default width of the data columns for a pair, or none where the table keeps the previous one.
    static std::optional<int> DefaultColumnWidth(int dataKind, int windowKind);

private:
    void DataModuleCreate();

    QString m_section;
};

TdmqovParVis* dmqovParVis();
