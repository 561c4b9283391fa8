#pragma once
// The entry frame of the five cell-per-component kinds: grades (0), proposed grades (1), taxonomies (2),
// absences (3) and helps (4). Every cell the teacher leaves is checked against its column's scale (grades,
// proposed grades, taxonomies), a whole number of hours (absences) or a short text (helps); a save rewrites the
// rows the grid covers and nothing else.
#include "grading/qovRCarBs.h"

#include <memory>

struct TRecVot;

class TfrqovCarVot : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarVot(QWidget* parent = nullptr);
    ~TfrqovCarVot() override;

    QAction* tb3;
    QAction* aPass;
    TSQLClientDataSet* scdLivelli;

    void Prepare(int kind) override;
    void LoadData() override;
    // "Segreteria": each cell's change in its own transaction (insert, update or delete by key).
    void SaveToDatabase() override;
    void LoadFromClassWindow() override;
    void CopyToClassWindow() override;
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;

    void grGridSelectCell(int col, int row, bool& canSelect) override;
    void grGridKeyUp(int& key, Qt::KeyboardModifiers shift);
    void aFormSelExecute() override;

    // The data file and the levels file with their filter, by data kind.
    static QString DataFileName(int kind);
    static QString LevelsFileName(int kind);
    static QString LevelsFilter(int kind);
    // "Segreteria": the loading statement (parameters iClsSesId, iSitId) and the levels statement of a kind
    // (grades and taxonomies with the parameter iCmpScaTass), with the files' column names.
    static QString LoadSql(int kind);
    static QString LevelsSql(int kind);

private:
    // The subject and component of a data cell, by window kind; none for a cell without a subject.
    std::shared_ptr<TRecMat> SubjectOf(int col, int row) const;
    std::shared_ptr<TRecCmp> CmpOf(int col, int row) const;
    std::shared_ptr<TRecAna> PupilOf(int row) const;
    // The pupil (iSitId) of a row: the row header in window kinds 0 and 2, the chosen pupil in kind 1.
    int SitIdOf(int row) const;
    // Checks the text of the cell being left and fills its record; false refuses the move.
    bool CheckCell(int col, int row);
    void ClearRecord(TRecVot& rec);
    void LayOut();
    // Does the pupil whose pairs are in SubjectPairs take this subject (and component)?
    bool Takes(qint32 subject, const TRecCmp* cmp) const;
    // The class window's grid of this frame's kind, none when it is not open; and its column of a subject
    // (and component), -1 when it has none.
    TqurStringGrid* ClassGrid() const;
    int ClassColumn(const TqurStringGrid& grid, qint32 subject, const TRecCmp* cmp) const;
};
