#pragma once
// The debts frame: every debt of the class's pupils listed from ClsDeb.xml, one row per debt, with its outcome,
// the date of the check and a note, all filled through the item picker. A save updates, in their own rows of the
// file, only the debts the teacher changed; every other row and column of the file stays as the office wrote it.
#include "grading/qovRCarBs.h"

#include <QVariantList>

#include <vector>

struct TRecDeb;

class TfrqovCarDeb1 : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarDeb1(QWidget* parent = nullptr);
    ~TfrqovCarDeb1() override;

    TClientDataSet* scdAlu;
    TClientDataSet* scdDeb;

    // Loads at once: the pupils of the session's class in surname and name order, each with its debts.
    void Prepare(int kind) override;
    void LoadData() override;
    // No database branch: the window works on the files only.
    void SaveToDatabase() override {}
    void CopyToClassWindow() override {}
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;
    void aFormSelExecute() override;

    static bool IsDebtEmpty(const TRecDeb& debt);

    // The file row (0-based, in file order) a grid row was loaded from; -1 for a row without one.
    int FileRowOf(int gridRow) const;

private:
    // What a grid row was loaded from: its place in the file, the columns that name the debt there (checked before
    // the row is written) and the values the teacher may change, as loaded.
    struct Source {
        int fileRow = -1;
        QVariantList identity;
        qint32 iDesDedId = 0;
        QString sDedLDesc;
        double dDebVer = 0;
        QString note;
        // The whole row as it stood before this window deleted it (an emptied debt), to put it back should the
        // teacher fill the debt again.
        QVariantList removedRow;
    };
    std::vector<Source> m_sources;  // by data row (grid row - nRowIntest)

    Source* SourceOf(int gridRow);
    static bool Changed(const Source& source, const TRecDeb& debt);
    void WriteTitles();
};
