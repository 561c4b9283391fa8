#pragma once
// The base of every entry frame: one kind of data of the open class session in one entry grid, with what every
// kind shares: preparing for a kind, the visual parameters, the uniform warning for an invalid cell, the question
// before saving, load and save by mode, the summary of the current row in the tool bar, and a few tool-bar
// actions. Concrete frames (grades, notes, debts, credits, outcomes, judgements) override the virtual operations.
#include "controls/GridTypes.h"
#include "framework/QzRBase.h"
#include "grading/qovUHeaders.h"
#include "grading/qovUSession.h"
#include "platform/ui/CharRefusal.h"

#include <QStringList>

#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class TClientDataSet;
class TSQLClientDataSet;
class TSQLConnection;
class TSQLQuery;
class TqurStringGrid;

class TdmqovDataSets;

// The item picker as the frames see it: shown beside the grid, following the cell. One picker serves every
// frame; none is installed until the picker's window exists.
class IqovItemPicker {
public:
    virtual ~IqovItemPicker() = default;
    virtual void ShowPicker() = 0;
    virtual void HidePicker() = 0;
};
IqovItemPicker* qovItemPicker();

// Runs `statements` in a transaction of their own on the connection: committed when they pass; a refused start or
// any failure rolls back and raises with the database's text. One record's (or one link's) write in "Segreteria".
void qovRunInTransaction(TSQLConnection* connection, const std::function<void()>& statements);
void qovSetItemPicker(IqovItemPicker* picker);

class TfrqovCarBs : public TfrQzBase, public CharRefusal::Line {
    Q_OBJECT
public:
    explicit TfrqovCarBs(QWidget* parent = nullptr);
    ~TfrqovCarBs() override;

    // ---- components
    TqurStringGrid* grGrid;
    QSplitter* spHelp;
    QLabel* PanelHelp;
    QAction* aSave;
    QAction* aFormSel;
    QAction* aSingolo;
    QAction* aParVis;
    QAction* aStorico;
    QAction* tb1;
    QAction* tb2;
    QAction* tb4;
    QWidget* paMedia;
    QLabel* laMedia;
    QWidget* paName;
    QLabel* laNameCaption;
    TSQLClientDataSet* scdSitDati;
    // "Segreteria": insertion, deletion, update and the read-back of a new key, on the global connection.
    TSQLQuery* qquIns;
    TSQLQuery* qquDel;
    TSQLQuery* qquUpd;
    TSQLQuery* qquFnd;

    // ---- state
    int DataKind = 0;
    int WindowKind = 0;       // set by the window before Prepare
    QString SaveQuestion;     // set by each concrete frame's Prepare
    THeaderList SubjectPairs; // subject and component pairs the current pupil takes
    QStringList CopyTexts, CopyKeys, CopyValues;  // rows copied from and to the class window
    int ClassRow2 = 0;        // the pupil's row in the class window's grids with two header rows
    int ClassRow1 = 0;        // ... and with one
    TqovSession Session;      // handed by the window before Prepare
    // Why the frame's file could not be read at the last load; while set the frame takes no entry and refuses to
    // save with it, so that nothing typed over an unread file is lost without a word.
    QString LoadError;

    QWidget* GetMainControl() const override;

    // ---- virtual operations, in their order
    virtual void Prepare(int kind);
    virtual void LoadData() = 0;
    // The database mode's save; the statements belong to it.
    virtual void SaveToDatabase() = 0;
    virtual void LoadFromClassWindow();
    virtual void CopyToClassWindow() = 0;
    virtual void SaveToFiles() = 0;
    virtual void SetReadOnly(bool readOnly) = 0;

    void ApplyVisualParameters();
    // True when the current cell may be left; otherwise the warning built from `message` and the cell's headers.
    bool ValidateCurrentCell(const QString& message);
    // Through the mode's branch, then the class window takes the saved row. Failures raise.
    void SaveData();
    void Reload();
    // Runs a load; when it fails the frame keeps the error in LoadError, takes no entry and raises. A load that
    // succeeds gives entry back.
    void LoadOrRefuseEntry(const std::function<void()>& load);
    void UpdateRowSummary(int row);

    // ---- handlers
    void aSaveExecute();
    virtual void aFormSelExecute() {}
    void aSingoloExecute();
    void aParVisExecute();
    void aStoricoExecute();
    void grGridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // Called first by every concrete handler; the base leaves the answer as it is.
    virtual void grGridSelectCell(int col, int row, bool& canSelect);
    void FrameEnter(QObject* sender) override;
    void FrameResize();

    // The warning text for the current cell, or none when a header or record it needs is missing.
    std::optional<QString> InvalidCellText(const QString& message) const;

    // One save to the frame's file: `check` computes everything that can fail before any row is touched,
    // `replace` deletes the rows the grid covers and appends the new ones, the file is written whole and
    // atomically, then `commit` hands the new keys to the records. Any failure drops the data set's changes and
    // raises: the file stays as it was and the grid keeps its texts, records and Modificato.
    struct FileSave {
        std::function<void()> check;
        std::function<void()> replace;
        std::function<void()> commit;
    };
    void SaveThroughFile(TClientDataSet& dataSet, const FileSave& steps);
    // Raises, naming the file and the first field missing, unless the open data set has every field named.
    static void RequireFields(const TClientDataSet& dataSet, const QStringList& names);
    // The year's validity that saved rows carry, for a save's `check` step.
    void ReadValidity(QVariant& start, QVariant& end) const;
    // For a save's `replace` step: drops the filter and deletes this class session's rows that `covered` (asked
    // with the data set on the row) claims.
    void DeleteCoveredRows(TClientDataSet& dataSet, const std::function<bool()>& covered);
    // The fields every appended grade or note row ends with: its subject, the class session and the validity.
    void StampRow(TClientDataSet& dataSet, int subject, const QVariant& start, const QVariant& end);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The control bar takes its width after the frame's own resize: the summary follows it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    QString Mode() const;
    bool IsSegreteria() const;
    // A typed value the cell check refused: no message box (the move is refused silently), but a beep, the cell
    // framed and the help line naming the value, until the selection moves.
    void ShowRefusedValue(int col, int row);
    // A character the school's files cannot hold, refused in a memo of the frame: told in the grid's help line.
    void ShowCharRefusal(const QString& text) override;

    // "Segreteria": scdSitDati on the frame's loading statement (parameters iClsSesId and iSitId) and the four
    // statements on the framework's global connection; without a connected one, the mode's error.
    TSQLConnection* BindStatements(const QString& loadSql);
    // Runs `read` over the stored rows: once over the whole file in the file modes, once per pupil of the data
    // rows (its iSitId from `sitOf`) in "Segreteria".
    void ReadStoredRows(const std::function<void()>& read, const std::function<int(int row)>& sitOf);
    // Opens scdSitDati, runs `read` over it and closes it again, also when `read` fails.
    void ReadSitDati(const std::function<void()>& read);
    // One record's statements in a transaction of their own; a refused start or any failure rolls back and
    // raises with the database's text.
    void RunInTransaction(const std::function<void()>& statements);
    // qquIns, then qquFnd's new key read back in the same transaction: a committed row always has its key.
    int InsertAndReadKey();
    // The school year's start and end of the session as dates (Null when the year is unknown).
    std::pair<QVariant, QVariant> YearDates() const;
    // The class layout of a one-column frame: the pupils down the fixed column, one column of `caption` and
    // `width`; the single layout a single cell.
    void LayOutPupilColumn(const QString& caption, int width);
    bool Single() const { return WindowKind == 1; }

    // ---- one-column frames (a record per pupil in column 1 of the class layout, in cell (0, 0) of the single one)
    // The situation of a data row: the session's pupil in the single layout, else the row's pupil (0 for none).
    int PupilSitId(int row) const;
    // The cell holding a row's record, none when the grid has no such cell.
    std::optional<TGridCoord> PupilRecordCell(int row) const;
    // `visit` for each pupil row with its situation: row 0 in the single layout, every data row in the class one.
    void ForEachPupilRow(const std::function<void(int row, int sit)>& visit) const;
    // The class window's grid of `kind`, none when the window is not open.
    TqurStringGrid* ClassKindGrid(int kind) const;
    // The same grid when the pupil's row (ClassRow1) is one of its data rows with a record column, else none.
    TqurStringGrid* ClassPupilGrid(int kind) const;
    // Backspace on a pupil of the class layout: when `clear` empties the row's record, its cell empties too and the
    // grid counts as modified. Not while editing, in the single layout or over a file that could not be read.
    void ClearPupilCell(QChar key, const std::function<bool(int row)>& clear);

    // ---- frames of several items (debts, credits, notes)
    // An action of the frame's list, `hint` its tool and status tip.
    QAction* AddItemAction(const char* name, const QString& caption, const QString& hint);
    // A command of the frame's list and tool bar (as `button` at `index`), `hint` its tool tip; `run` runs guarded.
    QAction* AddToolAction(const char* name, const QString& caption, const QString& hint, const char* button,
                           int index, const std::function<void()>& run);
    // "Carica" on the tool bar, dropping `menu` down; hidden until a layout that shows one item at a time.
    QAction* AddItemMenuButton(QMenu* menu, const QString& hint);
    // After the item shown changed: the visual parameters of its section, and an open picker follows.
    void ItemShown();
    // The session's pupils down the fixed column from row 1, each with its record; the row count follows them.
    void ListPupils();
    // The header rows and columns as the grid's fixed ones, where the grid has cells beyond them.
    void FixHeaderCells();
    // `visit` over the cells a save writes, in its order: with `wholeGrid` every data cell column by column,
    // else column 1 of each data row.
    void ForEachSavedCell(bool wholeGrid, const std::function<void(int col, int row)>& visit) const;
};
