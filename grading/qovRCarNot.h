#pragma once
// The entry frame of notes (data kind 5): one note per pupil and subject, made of a date, the teacher who gives it
// and a free text. Nothing is typed into the cells: the item picker writes them, Backspace and "Cancella nota"
// clear them. In the subject and single-pupil windows each row has the columns "Data", "Docente" and "Nota" with
// the note in column 1; in the class window each subject is a column and "Carica" chooses what the cells show.
#include "grading/qovRCarBs.h"

#include <memory>

class QMenu;
class QToolButton;
struct TRecNot;

class TfrqovCarNot : public TfrqovCarBs {
    Q_OBJECT
public:
    explicit TfrqovCarNot(QWidget* parent = nullptr);
    ~TfrqovCarNot() override;

    QAction* tbSelCar;  // "Carica", drop-down of pmNote (class window only)
    QMenu* pmNote;
    QAction* midNotData;
    QAction* miDocNome;
    QAction* miNota;
    QAction* aDataNota;
    QAction* aDocNome;
    QAction* aNota;
    QAction* aDel;

    // What the class window's cells show: 0 the date, 1 the teacher, 2 "Si" for a note with text.
    int NoteView = 2;

    void Prepare(int kind) override;
    void LoadData() override;
    // "Segreteria": each note's change in its own transaction (insert, update or delete by key).
    void SaveToDatabase() override;
    // "Segreteria": the notes of a class session and pupil (parameters iClsSesId, iSitId), the files' columns.
    static QString LoadSql();
    // Single-pupil window opened from the class window: the pupil's notes are the class window's, saved or not.
    void LoadFromClassWindow() override;
    // After a save in the single-pupil window: the saved notes into the class window's row, so that its own save
    // keeps them.
    void CopyToClassWindow() override;
    void SaveToFiles() override;
    void SetReadOnly(bool readOnly) override;

    void ShowNotesAs(int view);
    static bool IsNoteEmpty(const TRecNot& note);

    // ---- handlers
    void aDataNotaExecute(QAction* sender);
    void aFormSelExecute() override;
    void grGridKeyPress(QChar& key);
    void grGridSelectCell(int col, int row, bool& canSelect) override;
    void aDelExecute();

    // The note of a data cell: column 1 of the row in the subject and single-pupil windows, the cell itself in
    // the class window; none outside the data cells.
    std::shared_ptr<TRecNot> NoteAt(int col, int row) const;

private:
    void LayOut();
    // The three texts of a row (subject and single-pupil windows) from its note.
    void ShowRow(int row, const TRecNot& note);
    // The text a class-window cell shows of a note under the current view.
    QString ViewText(const TRecNot& note) const;
    std::shared_ptr<TRecAna> PupilOf(int row) const;
    std::shared_ptr<TRecMat> SubjectOf(int col, int row) const;
    int SitIdOf(int row) const;
    // The class window's column of a subject; -1 when it has none.
    static int ClassColumn(const TqurStringGrid& grid, qint32 subject);
};
