/*
 * Supplies what the entry frames have in common: the tool bar, the grid with its help line, the
 * summary of the current row, and the steps around loading and saving. Prepare fixes the data kind
 * and comes before Reload, which fills the grid from storage or from the open class window. A
 * failed load leaves its text in LoadError, and SaveData refuses to write while it is there.
 * Saving goes to the database in "Segreteria" and to files otherwise, with helpers here for
 * transactions, row replacement and cell visits. Session carries the ids that these steps work
 * with.
 */
#include "grading/qovRCarBs.h"

#include "controls/ImgList.h"
#include "framework/QzCAtt.h"
#include "framework/QzCToolBar.h"
#include "framework/QzFVuota.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "grading/qovFParVis.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/ModalRun.h"
#include "platform/Shell.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Beep.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Null until a picker registers itself, so callers test qovItemPicker before using it. The pointer
// is only kept here and never deleted.
IqovItemPicker* g_picker = nullptr;

bool IsIn(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The warning's "%s" places filled in order.
QString FillS(QString pattern, const QStringList& values)
{
    QString out;
    int from = 0;
    for (const QString& v : values) {
        const int at = pattern.indexOf(QStringLiteral("%s"), from);
        // With fewer places than values the remaining values are dropped. With more places than
        // values the spare "%s" stays in the text.
        if (at < 0)
            break;
        // The search goes on in the pattern, not in the output, so a "%s" inside an inserted value
        // is left alone. For "A %s B %s" with x and y the first round adds "A x" and moves from to
        // 4, the second adds " B y".
        out += pattern.mid(from, at - from) + v;
        from = at + 2;
    }
    return out + pattern.mid(from);
}

QAction* MakeAction(TfrqovCarBs* frame, const char* name, const QString& caption, const QString& hint)
{
    auto* a = new QAction(caption, frame);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    frame->alFrame->Add(a);
    return a;
}

QAction* Separator(TfrqovCarBs* frame, const char* name)
{
    QAction* s = frame->xoaCustom->addSeparator();
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

}  // namespace

IqovItemPicker* qovItemPicker()
{
    return g_picker;
}

void qovSetItemPicker(IqovItemPicker* picker)
{
    g_picker = picker;
}

TfrqovCarBs::TfrqovCarBs(QWidget* parent) : TfrQzBase(parent)
{
    // Tool bar: save | picker, single pupil | visual parameters | history; the row summary on its right.
    aSave = MakeAction(this, "aSave", QStringLiteral("Salva griglia"), QStringLiteral("Salva dati della griglia"));
    aFormSel = MakeAction(this, "aFormSel", QStringLiteral("Selezione dati..."),
                          QStringLiteral("Mostra la videata per la selezione dei dati"));
    aSingolo = MakeAction(this, "aSingolo", QStringLiteral("Singolo alunno..."),
                          QStringLiteral("Caricamento per singolo alunno"));
    aParVis = MakeAction(this, "aParVis", QStringLiteral("Parametri visualizzazione"),
                         QStringLiteral("Imposta parametri di visualizzazione"));
    aStorico = MakeAction(this, "aStorico", QStringLiteral("aStorico"), QStringLiteral("Visualizza storico dell'alunno"));
    connect(aSave, &QAction::triggered, this, [this] { aSaveExecute(); });
    connect(aFormSel, &QAction::triggered, this, [this] { aFormSelExecute(); });
    connect(aSingolo, &QAction::triggered, this, [this] { aSingoloExecute(); });
    connect(aParVis, &QAction::triggered, this, [this] { aParVisExecute(); });
    connect(aStorico, &QAction::triggered, this, [this] { aStoricoExecute(); });
    // A tool button takes no focus, but what it runs may (a question, a dialog): afterwards the keys go back to
    // the grid, where the typing and the window's shortcuts are.
    connect(xoaCustom, &QToolBar::actionTriggered, this, [this] {
        // A hidden grid cannot take the focus, for instance when the action has switched to
        // another view.
        if (!grGrid->isVisible())
            return;
        // A window the button opened (the item picker, the single-pupil window) keeps the focus.
        QWidget* own = this;
        // Climbs to the MDI subwindow or top-level window that holds this frame. Stopping at the
        // subwindow matters, because other entry windows can share the same top-level window.
        while (own->parentWidget() && !qobject_cast<QMdiSubWindow*>(own) && !own->isWindow())
            own = own->parentWidget();
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != own && !own->isAncestorOf(focus))
            return;
        // The window is asked to be active again: a closed message leaves none active where no window manager
        // hands the activation back.
        QWidget* active = QApplication::activeWindow();
        // When a different top-level window is active, its activation is left alone.
        if (!active || active == grGrid->window())
            grGrid->activateWindow();
        grGrid->setFocus(Qt::OtherFocusReason);
    });

    // The position of a name in this list is the image number used by the AddButton calls: 0 is
    // CARSAVE, 4 is CARIMPPAR, 9 is STORICOHTML, and AddItemMenuButton uses 3. Inserting a name
    // anywhere but at the end would shift the images of the buttons after it.
    LoadImageListFromImageDLL(*ilImages,
                              {QStringLiteral("CARSAVE"), QStringLiteral("CARSELDATO"),
                               QStringLiteral("DATIANAGRAFICI"), QStringLiteral("CARSELCOL"),
                               QStringLiteral("CARIMPPAR"), QStringLiteral("CARVTPVOT"), QStringLiteral("CARSUMCRE"),
                               QStringLiteral("CARTOTCRE"), QStringLiteral("CARDEBDEFAULT"),
                               QStringLiteral("STORICOHTML"), QStringLiteral("QZDELETE"),
                               QStringLiteral("RPTTEMPLATE")},
                              ImgKindIconOrBitmap);
    xoaCustom->AddButton(aSave, QStringLiteral("tbSave"), 0);
    tb1 = Separator(this, "tb1");
    xoaCustom->AddButton(aFormSel, QStringLiteral("tbSelDati"), 1);
    xoaCustom->AddButton(aSingolo, QStringLiteral("tbSing"), 2);
    // Kept as a member because Prepare hides this separator when neither of the two buttons before
    // it is shown.
    tb2 = Separator(this, "tb2");
    xoaCustom->AddButton(aParVis, QStringLiteral("tbParVis"), 4);
    tb4 = Separator(this, "tb4");
    xoaCustom->AddButton(aStorico, QStringLiteral("tbStorico"), 9);

    // This panel lies over the tool bar's frame without belonging to a layout, so FrameResize has
    // to place it.
    paMedia = new QWidget(orFrame);
    paMedia->setObjectName(QStringLiteral("paMedia"));
    auto* mediaLayout = new QHBoxLayout(paMedia);
    mediaLayout->setContentsMargins(0, 0, 4, 0);
    laMedia = new QLabel(paMedia);
    laMedia->setObjectName(QStringLiteral("laMedia"));
    QFont bold = laMedia->font();
    bold.setBold(true);
    laMedia->setFont(bold);
    laMedia->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mediaLayout->addWidget(laMedia);
    // Mouse clicks pass through the panel to the tool buttons it may cover.
    paMedia->setAttribute(Qt::WA_TransparentForMouseEvents);
    orFrame->installEventFilter(this);

    paName = new QWidget(paMain);
    paName->setObjectName(QStringLiteral("paName"));
    auto* nameLayout = new QHBoxLayout(paName);
    nameLayout->setContentsMargins(0, 2, 0, 2);
    laNameCaption = new QLabel(paName);
    laNameCaption->setObjectName(QStringLiteral("laNameCaption"));
    laNameCaption->setFont(bold);
    laNameCaption->setAlignment(Qt::AlignCenter);
    nameLayout->addWidget(laNameCaption);
    paName->hide();
    MainLayout()->addWidget(paName);

    spHelp = new QSplitter(Qt::Vertical, paMain);
    spHelp->setObjectName(QStringLiteral("Splitter1"));
    grGrid = new TqurStringGrid(spHelp);
    grGrid->setObjectName(QStringLiteral("grGrid"));
    grGrid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing
                       | goEditing);
    PanelHelp = new QLabel(spHelp);
    PanelHelp->setObjectName(QStringLiteral("PanelHelp"));
    PanelHelp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelHelp->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanelHelp->setMinimumHeight(20);
    spHelp->addWidget(grGrid);
    spHelp->addWidget(PanelHelp);
    // Extra height goes to the grid alone. The user can drag the border to the help line, but
    // neither part can be collapsed to nothing.
    spHelp->setStretchFactor(0, 1);
    spHelp->setStretchFactor(1, 0);
    spHelp->setChildrenCollapsible(false);
    MainLayout()->addWidget(spHelp, 1);
    grGrid->PanelHlp = PanelHelp;
    grGrid->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        grGridMouseUp(b, s, x, y);
    };
    // ValidateCurrentCell also calls this hook directly to ask whether the current cell is
    // acceptable, so whatever is connected here decides about saving too.
    grGrid->OnSelectCell = [this](QObject*, int c, int r, bool& can) { grGridSelectCell(c, r, can); };

    scdSitDati = new TqovSQLClientDataSet(this);
    scdSitDati->setObjectName(QStringLiteral("scdSitDati"));
    const auto statement = [this](const char* name) {
        auto* q = new TSQLQuery(this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    qquIns = statement("qquIns");
    qquDel = statement("qquDel");
    qquUpd = statement("qquUpd");
    qquFnd = statement("qquFnd");
    laNameCaption->clear();
}

TfrqovCarBs::~TfrqovCarBs() = default;

QWidget* TfrqovCarBs::GetMainControl() const
{
    return grGrid;
}

bool TfrqovCarBs::IsSegreteria() const
{
    return Mode() == QLatin1String("Segreteria");
}

TSQLConnection* TfrqovCarBs::BindStatements(const QString& loadSql)
{
    // Fetched before anything is changed: without a usable connection this raises, and scdSitDati
    // keeps its earlier binding.
    TSQLConnection* connection = qovSchoolConnection();
    scdSitDati->Close();
    // File name and filter are cleared so that the data set works from the statement alone. A
    // filter left from file use would hide rows of the result.
    scdSitDati->SetFileName({});
    scdSitDati->SetFilter({});
    scdSitDati->SetFiltered(false);
    scdSitDati->SetCommandText(loadSql);
    scdSitDati->Params().Clear();
    // The statement text passed in must use these two parameters, which ReadStoredRows fills in by
    // name for each pupil.
    scdSitDati->Params().CreateParam(ftInteger, QStringLiteral("iClsSesId"));
    scdSitDati->Params().CreateParam(ftInteger, QStringLiteral("iSitId"));
    scdSitDati->SetDBConnection(connection);
    // All four statements share one connection, which RunInTransaction relies on when it opens the
    // transaction on that of qquIns.
    for (TSQLQuery* q : {qquIns, qquDel, qquUpd, qquFnd})
        q->SetSQLConnection(connection);
    return connection;
}

void TfrqovCarBs::ReadStoredRows(const std::function<void()>& read, const std::function<int(int row)>& sitOf)
{
    scdSitDati->Close();
    scdSitDati->SetFiltered(false);
    // In the file modes read is called once with the unfiltered file open, so it has to pick out
    // the rows it wants by itself.
    if (!IsSegreteria()) {
        ReadSitDati(read);
        return;
    }
    QList<int> done;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        // In "Segreteria" read is called once per distinct pupil and must add to what earlier
        // calls found. Rows giving 12, 12, 0 and 15 lead to two reads, for 12 and 15, because 0
        // means a row without a pupil.
        const int sit = sitOf(r);
        if (sit == 0 || done.contains(sit))
            continue;
        done.append(sit);
        scdSitDati->Params().ParamByName(QStringLiteral("iClsSesId")).SetAsInteger(Session.ClsSesId);
        scdSitDati->Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(sit);
        ReadSitDati(read);
    }
}

void TfrqovCarBs::ReadSitDati(const std::function<void()>& read)
{
    // Opening lies outside the try block, so the close on failure concerns only errors raised by
    // read. Closing on both paths lets the next pupil's parameters take effect at the next
    // opening.
    scdSitDati->Open();
    try {
        read();
    } catch (...) {
        scdSitDati->Close();
        throw;
    }
    scdSitDati->Close();
}

void TfrqovCarBs::RunInTransaction(const std::function<void()>& statements)
{
    // Statements on another connection would not be covered by this transaction.
    qovRunInTransaction(qquIns->SQLConnection(), statements);
}

void qovRunInTransaction(TSQLConnection* connection, const std::function<void()>& statements)
{
    // Runs the statements as one unit: either all of them are committed, or the error reaches the
    // caller after an attempt to roll back. If the transaction cannot be started, none of the
    // statements is run.
    TQzTransaction transaction(connection);
    if (!transaction.Start())
        throw EQzError(QStringLiteral("Impossibile avviare la transazione del salvataggio."));
    try {
        statements();
        transaction.Commit();
    } catch (...) {
        try {
            // A failed commit or a lost connection can already have ended the transaction, so the
            // rollback is tried only while one is still open.
            if (connection && connection->InTransaction())
                transaction.Rollback();
        } catch (...) {
            // The statement's error is the one to report.
        }
        throw;
    }
}

int TfrqovCarBs::InsertAndReadKey()
{
    // Text and parameters of qquIns and qquFnd must be set before the call. The key is the first
    // column of what qquFnd finds, read in the same transaction as the insertion, so a failed
    // lookup also takes the new row back.
    int key = 0;
    RunInTransaction([&] {
        qquIns->ExecSQL();
        // A query still open from an earlier call would keep its old result, so it is closed
        // before it is run again.
        qquFnd->Close();
        qquFnd->Open();
        key = qquFnd->Field(0)->AsInteger();
        qquFnd->Close();
    });
    return key;
}

std::pair<QVariant, QVariant> TfrqovCarBs::YearDates() const
{
    TdmqovDataSets* dm = dmqovDataSets();
    if (!dm)
        return {VarNull(), VarNull()};
    const auto date = [&](const char* column) {
        const QVariant v = dm->GetYearValue(Session.AnsId, QString::fromLatin1(column));
        // The whole part of a date-time value counts the days and the fraction is the time of day,
        // so 45000.75 becomes 45000. A missing year or an empty column gives Null instead of day
        // 0.
        return VarIsEmptyOrNull(v) ? VarNull() : VarFromDateTime(std::floor(VarAsDateTime(v)));
    };
    return {date("dAnsNorvaInizio"), date("dAnsNorvaFine")};
}

QString TfrqovCarBs::Mode() const
{
    TdmqovActivations* act = dmqovActivations();
    // Without the activations object the mode is empty. IsSegreteria is then false, and SaveData
    // takes the way through the files.
    return act ? act->Mode : QString();
}

void TfrqovCarBs::Prepare(int kind)
{
    // Sets the frame up for one kind of data before anything is loaded. The grid receives both the
    // window kind and the data kind, because the later steps ask the grid for them and the visual
    // parameters are chosen by that pair.
    DataKind = kind;
    SubjectPairs.Clear();
    grGrid->SetTipoCar(WindowKind);
    grGrid->SetTipoDati(kind);
    grGrid->ClearCells();

    const QString mode = Mode();
    CharRefusal::SetStore(this, IsSegreteria() ? CharRefusal::Store::SchoolDatabase : CharRefusal::Store::SchoolFiles);
    // Kinds 3 and 4 are typed in directly and have no chooser, so the button is hidden for them.
    aFormSel->setVisible(IsIn(kind, {0, 1, 2, 5, 6, 7, 8, 9, 30}));
    // Opening a single pupil makes sense only from a grid whose rows are pupils. aSingoloExecute
    // repeats the same conditions for calls that do not come from the button.
    aSingolo->setVisible((WindowKind == 0 || WindowKind == 2) && mode != QLatin1String("Docente"));
    tb2->setVisible(aFormSel->isVisible() || aSingolo->isVisible());
    aStorico->setEnabled(mode == QLatin1String("Scrutinio"));
    // The concrete frame binds scdSitDati: its file in the working folder, or its statement in "Segreteria".
    scdSitDati->Close();
    // The name bar is for "Scrutinio" in the class and single-pupil windows. grGridSelectCell
    // supplies its text.
    paName->setVisible(mode == QLatin1String("Scrutinio") && (WindowKind == 0 || WindowKind == 1));
}

void TfrqovCarBs::ApplyVisualParameters()
{
    TdmqovParVis* pv = dmqovParVis();
    if (!pv)
        return;
    // Must come before the reads below. The parameters are shared by all frames and may still
    // point at the section of another grid.
    pv->SelectSection(grGrid->TipoDati(), grGrid->TipoCar());
    grGrid->SetnNomeDim(pv->xpiFCol->GetValue());
    grGrid->SetnColDim(pv->xpiCol->GetValue());
    grGrid->SetnRowDim(pv->xpiRow->GetValue());
    grGrid->SetDescrRow1(pv->xpiDesMat->GetValue());
    grGrid->SetDescrRow2(pv->xpiDesCmp->GetValue());
    grGrid->SetEvRowCol(pv->xpbRowCol->GetValue());
    grGrid->SetScorrOrizz(pv->xpbScorr->GetValue());
    // Only the grade kinds 0 to 2 can mark insufficient values. For other kinds the option is
    // switched off, whatever the stored setting says.
    grGrid->SetEvInsuff(grGrid->TipoDati() <= 2 && grGrid->TipoDati() >= 0 ? pv->xpbInsuff->GetValue() : false);
    grGrid->SetGridFont(pv->xpfFont->GetValue());
    FixHeaderCells();
    if (isVisible() && grGrid->isVisible())
        grGrid->setFocus();
    // A grid that has only headers has no data cell to move to.
    if (grGrid->nColIntest < grGrid->ColCount() && grGrid->nRowIntest < grGrid->RowCount())
        grGrid->FocusCell(grGrid->nColIntest, grGrid->nRowIntest);
}

std::optional<QString> TfrqovCarBs::InvalidCellText(const QString& message) const
{
    // Composes the warning for the current cell from the records stored in the header cells. No
    // text is returned when one of those records is missing or the kind has no message, and
    // ValidateCurrentCell then accepts the cell.
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const int kind = grGrid->TipoDati();
    const int window = grGrid->TipoCar();
    // Components stand in the last header row: with two header rows that is row 1. The lower limit
    // keeps the index valid when there are no header rows.
    const int headerRow = std::max(grGrid->nRowIntest - 1, 0);
    if (window == 0 || window == 2) {
        // In the class and subject windows column 0 holds the pupil of each row, and row 0 holds
        // the subject of each column.
        const auto pupil = grGrid->Objects<TRecAna>(0, row);
        if (!pupil)
            return std::nullopt;
        const QString name = pupil->sAnaCognome + u' ' + pupil->sAnaNome;
        if (kind >= 0 && kind <= 4) {
            const auto subject = grGrid->Objects<TRecMat>(col, 0);
            if (!subject)
                return std::nullopt;
            if (kind <= 2) {
                const auto cmp = grGrid->Objects<TRecCmp>(col, headerRow);
                if (!cmp)
                    return std::nullopt;
                return FillS(QStringLiteral("Attenzione!\r\r%s\r\rDato non valido: \r\rAlunno: %s\rMateria: %s "
                                            "\rComponente: %s \r"),
                             {message, name.toUpper(), subject->sMatLDesc.toUpper(), cmp->sCmpLDesc.toUpper()});
            }
            return FillS(QStringLiteral("Attenzione!\r\r%s\r\rDato non valido: \r\rAlunno: %s\rMateria: %s \r"),
                         {message, name, subject->sMatLDesc});
        }
        if (kind == 6) {
            // The class window keeps a credit record in each data column, the subject window only
            // in column 1.
            const auto cre = grGrid->Objects<TRecCre>(window == 0 ? col : 1, row);
            if (!cre)
                return std::nullopt;
            return FillS(QStringLiteral("Attenzione!\r\r%s\r\rDato non valido: \r\rAlunno: %s\rAnno: %s \r"),
                         {message, name, cre->sAnnoScol});
        }
        return std::nullopt;
    }
    if (window == 1 || window == 3) {
        if (kind >= 0 && kind <= 4) {
            // In the single-pupil and debts windows the subjects run down column 0, so subject and
            // component come from different directions.
            const auto subject = grGrid->Objects<TRecMat>(0, row);
            if (!subject)
                return std::nullopt;
            if (kind <= 2) {
                const auto cmp = grGrid->Objects<TRecCmp>(col, headerRow);
                if (!cmp)
                    return std::nullopt;
                return FillS(QStringLiteral("Attenzione!\r\r%s\r\rDato non valido: \r\rMateria: %s \rComponente: %s \r"),
                             {message, subject->sMatLDesc.toUpper(), cmp->sCmpLDesc.toUpper()});
            }
            return FillS(QStringLiteral("Attenzione!\r\r%s\r\rDato non valido: \r\rMateria: %s \r"),
                         {message, subject->sMatLDesc});
        }
        if (kind == 6) {
            const auto cre = grGrid->Objects<TRecCre>(1, row);
            if (!cre)
                return std::nullopt;
            // The credits of one pupil spread over several columns of a row, so the column is
            // named by its header text.
            return FillS(QStringLiteral("Attenzione!\r\r%s\r\rDato non valido: \r\rAnno: %s \rColonna: %s \r"),
                         {message, cre->sAnnoScol, grGrid->Cells(col, headerRow)});
        }
    }
    return std::nullopt;
}

bool TfrqovCarBs::ValidateCurrentCell(const QString& message)
{
    // Starts as false, so the cell passes only if the handler sets it to true. The handler is the
    // one that runs when a cell is selected, which keeps moving about and saving under the same
    // rule.
    bool valid = false;
    if (grGrid->OnSelectCell)
        grGrid->OnSelectCell(grGrid, grGrid->Col(), grGrid->Row(), valid);
    if (valid)
        return true;
    const std::optional<QString> text = InvalidCellText(message);
    if (!text)
        return true;  // nothing to name the cell by: it counts as valid
    QzMessageDlg(*text, mtWarning, {mbOK}, mbOK);
    return false;
}

void TfrqovCarBs::ShowRefusedValue(int col, int row)
{
    // Points out the refused cell through the grid, without the dialog that ValidateCurrentCell
    // uses, so typing is not interrupted by a window to close.
    Beeps::MessageBeep();
    grGrid->ShowRefusal(col, row,
                        QStringLiteral(" Dato non valido: \"%1\". Correggere o cancellare il valore della cella "
                                       "evidenziata.")
                            .arg(grGrid->Cells(col, row).trimmed()));
}

void TfrqovCarBs::ShowCharRefusal(const QString& text)
{
    grGrid->ShowCharRefusal(text);
}

void TfrqovCarBs::aSaveExecute()
{
    // For these kinds the value still being edited is checked before the question appears. The
    // other kinds go straight to the question.
    if (IsIn(DataKind, {0, 1, 2, 3, 4, 6})
        && !ValidateCurrentCell(QStringLiteral("Impossibile eseguire il salvataggio dei dati.")))
        return;
    if (QzMessageDlg(SaveQuestion, mtInformation, {mbYes, mbNo}, mbYes) != IDYES)
        return;
    // Errors from saving are shown here rather than thrown on through the Qt signal that started
    // the action.
    try {
        SaveData();
    } catch (const std::exception& e) {
        QzShowException(e);
    }
}

void TfrqovCarBs::SaveData()
{
    // After a failed load the grid does not show what is stored. Saving it would replace the
    // stored rows with an incomplete picture.
    if (!LoadError.isEmpty())
        throw EQzError(QStringLiteral("Impossibile salvare: i dati non sono stati letti.\r\r") + LoadError);
    if (Mode() == QLatin1String("Segreteria"))
        SaveToDatabase();
    else
        SaveToFiles();
    TdmqovActivations* act = dmqovActivations();
    // After a save from the single-pupil or subject window, the class window is brought up to date
    // if it is open. Debts (kind 7) of another school year are excluded: with AnsId 5 and
    // ViewAnsId 4 nothing is copied, since the class window's data belongs to the session's year.
    if (act && act->ClassWindowOpen && (grGrid->TipoCar() == 1 || grGrid->TipoCar() == 2)
        && !(DataKind == 7 && Session.AnsId != Session.ViewAnsId))
        CopyToClassWindow();
}

void TfrqovCarBs::Reload()
{
    TdmqovActivations* act = dmqovActivations();
    // A single-pupil frame takes its data from the open class window, so that entries not yet
    // saved there appear here too. Debts of a school year other than the session's have no
    // counterpart there and are loaded from storage.
    const bool fromClass = grGrid->TipoCar() == 1 && act && act->ClassWindowOpen
        && !(DataKind == 7 && Session.AnsId != Session.ViewAnsId);
    // "Segreteria": the frame's reads (a statement or two per pupil) in one transaction, committed once.
    std::optional<TQzTransaction> reading;
    // A transaction is begun only on a connected database that is not already inside one, so a
    // caller's own transaction is neither nested nor committed here.
    if (TSQLConnection* connection = QzSQLConnection();
        IsSegreteria() && connection && connection->Connected() && !connection->InTransaction()) {
        reading.emplace(connection);
        reading->Start();
    }
    LoadOrRefuseEntry([&] {
        if (fromClass)
            LoadFromClassWindow();
        else
            LoadData();
    });
    // Reached only when the load succeeded, because LoadOrRefuseEntry passes the error on.
    if (reading)
        reading->Commit();
    // With one column or none there is no data cell for which anything could be chosen.
    aFormSel->setEnabled(grGrid->ColCount() > 1);
}

void TfrqovCarBs::LoadOrRefuseEntry(const std::function<void()>& load)
{
    // Runs a load and ties the right to edit to its result. On failure the message is kept, the
    // frame becomes read-only and the caller still receives the exception. The next successful
    // load lifts the block.
    try {
        load();
    } catch (const std::exception& e) {
        // The platform's own exceptions carry their text as a QString. For others what() is read
        // as UTF-8.
        const auto* own = dynamic_cast<const Exception*>(&e);
        LoadError = own ? own->Message() : QString::fromUtf8(e.what());
        // What is left in the grid after a failed load must not count as unsaved entries.
        grGrid->Modificato = false;
        SetReadOnly(true);
        throw;
    }
    // Entry is reopened only if an earlier failure had closed it, so a frame that is read-only for
    // another reason stays so.
    if (!LoadError.isEmpty()) {
        LoadError.clear();
        SetReadOnly(false);
    }
}

void TfrqovCarBs::RequireFields(const TClientDataSet& dataSet, const QStringList& names)
{
    // Checks the fields in the given order and raises at the first one missing, with the file and
    // the field in the message. FindField returns null for an unknown name, which makes this
    // wording possible.
    for (const QString& name : names)
        if (!dataSet.FindField(name))
            throw EQzError(QStringLiteral("Il file \"%1\" non contiene il campo \"%2\": i dati non possono essere "
                                          "letti né salvati.")
                               .arg(QFileInfo(dataSet.FileName()).fileName(), name));
}

void TfrqovCarBs::LoadFromClassWindow()
{
    // Only works out which rows of the class window belong to the current pupil. If the window,
    // its tab or its row is not available, ClassRow1 and ClassRow2 keep their values.
    TdmqovActivations* act = dmqovActivations();
    QWidget* window = act ? act->ClassWindow.data() : nullptr;
    IqovEntryWindow* entry = window ? qovEntryWindow(window) : nullptr;
    if (!entry)
        return;
    const int kind = entry->ActiveTabKind();
    const int row = entry->ActiveTabRow();
    if (kind < 0 || row < 0)
        return;
    // The grids of kinds 0 to 2 have one header row more than the others, so a pupil stands one
    // row lower there. ClassRow2 is the row in those grids and ClassRow1 the row in the rest: row
    // 5 on a grades tab gives 5 and 4, row 5 on another tab gives 6 and 5.
    if (kind <= 2) {
        ClassRow2 = row;
        ClassRow1 = row - 1;
    } else {
        ClassRow1 = row;
        ClassRow2 = row + 1;
    }
}

void TfrqovCarBs::UpdateRowSummary(int row)
{
    // An earlier credit total may have left the label red, so the colour is reset before each
    // summary.
    QPalette pal = laMedia->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    laMedia->setPalette(pal);

    const int window = grGrid->TipoCar();
    const int kind = grGrid->TipoDati();
    int pupilPst = Session.PstId;
    if (window == 0 || window == 2) {
        const auto pupil = grGrid->Objects<TRecAna>(0, row);
        if (!pupil)
            return;
        pupilPst = pupil->iPstId;
    }

    // The cells visited.
    std::vector<std::pair<int, int>> cells;
    if (kind >= 0 && kind <= 4) {
        // Where rows are pupils, the summary covers the given row. In the other windows the whole
        // grid belongs to one pupil and is visited cell by cell.
        if (window == 0 || window == 2) {
            for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
                cells.emplace_back(c, row);
        } else {
            for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
                for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
                    cells.emplace_back(c, r);
        }
    } else if (kind >= 5 && kind <= 7) {
        // For kinds 5 to 7 only the class window is summed along a row. The other windows go down
        // column 1 through all data rows, so the row passed in does not limit the result.
        if (window == 0) {
            for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
                cells.emplace_back(c, row);
        } else {
            for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
                cells.emplace_back(1, r);
        }
    }

    double sum = 0;
    long long count = 0;
    TdmqovDataSets* dm = dmqovDataSets();
    for (const auto& [c, r] : cells) {
        if (kind <= 2) {
            const auto cmp = grGrid->ComponentOf(c, r);
            const auto rec = grGrid->Objects<TRecVot>(c, r);
            // A grade enters the average only if its component and its value both count and its
            // record is not locked.
            if (!cmp || !cmp->bInMedia || !rec || !rec->bValInMed || rec->Locked)
                continue;
            const auto subject = grGrid->SubjectOf(c, r);
            // The class window asks the data module whether the subject counts for this pupil's
            // PstId. The single-pupil and debts windows use the flag of the subject record, and
            // the subject window makes no such test.
            if (window == 0 && !(subject && dm && dm->IsSubjectInAverage(subject->iMatRmaId, pupilPst)))
                continue;
            if ((window == 1 || window == 3) && !(subject && subject->bInMedia))
                continue;
            sum += rec->iValDato;
            ++count;
        } else if (kind == 3 || kind == 4) {
            const auto rec = grGrid->Objects<TRecVot>(c, r);
            if (!rec)
                return;
            const QString text = rec->sValSDesc.trimmed();
            if (text.isEmpty())
                continue;
            // Kind 4 counts filled cells, while kind 3 adds the hours in them: cells with "12" and
            // "3" give 15.
            if (kind == 4) {
                ++count;
            } else {
                // Cells hold whole hours once checked; text still being typed counts for nothing.
                bool ok = false;
                const int hours = text.toInt(&ok);
                if (ok)
                    count += hours;
            }
        } else if (kind == 5) {
            const auto rec = grGrid->Objects<TRecNot>(c, r);
            if (!rec)
                return;
            // One filled part, be it text, date or teacher, is enough for a note to count.
            if (!rec->bNotNota.trimmed().isEmpty() || rec->dNotData != 0 || !rec->sDocNome.trimmed().isEmpty())
                ++count;
        } else if (kind == 6) {
            const auto rec = grGrid->Objects<TRecCre>(c, r);
            if (!rec)
                return;
            // Here the counter holds credits, not cells: a year with 6 and 2 recovered adds 8.
            count += rec->iCreCredito + rec->iCreRecup;
        } else if (kind == 7) {
            const auto rec = grGrid->Objects<TRecDeb>(c, r);
            if (!rec)
                return;
            if (!rec->sDtdLDesc.trimmed().isEmpty() || !rec->sDedLDesc.trimmed().isEmpty() || rec->dDebAttr != 0
                || rec->dDebVer != 0 || !rec->sDocAttr.trimmed().isEmpty() || !rec->sDocVer.trimmed().isEmpty()
                || !rec->bDebNota.join(u'\n').trimmed().isEmpty())
                ++count;
        }
    }
    // Nothing to report hides the label. For grades this also prevents a division by zero in the
    // average below.
    if (count < 1) {
        laMedia->clear();
        laMedia->hide();
        return;
    }
    QString text;
    switch (kind) {
    case 0:
    case 1:
    // Grades 6, 7 and 7 give the sum 20 and the count 3, so about 6.667 goes to the formatting.
    case 2: text = QStringLiteral("Media: ") + FormatRounded2(sum / static_cast<double>(count)); break;
    case 3: text = QStringLiteral("Totale assenze: ") + QString::number(count); break;
    case 4: text = QStringLiteral("Numero aiuti: ") + QString::number(count); break;
    case 5: text = QStringLiteral("Numero note: ") + QString::number(count); break;
    case 6:
        text = QStringLiteral("Credito totale: ") + QString::number(count);
        // A total of 20 is still black, 21 is red.
        pal.setColor(QPalette::WindowText, count > 20 ? Qt::red : Qt::black);
        laMedia->setPalette(pal);
        break;
    case 7: text = QStringLiteral("Numero debiti: ") + QString::number(count); break;
    default: break;
    }
    laMedia->setText(text + QStringLiteral("  "));
    laMedia->show();
}

void TfrqovCarBs::grGridSelectCell(int col, int row, bool& canSelect)
{
    const QString mode = Mode();
    const int window = grGrid->TipoCar();
    // Only keeps the name bar in step with the selected row. canSelect stays as the caller set it.
    if (window == 1) {
        laNameCaption->setText(Session.PupilName);
    } else if (window == 0 && mode == QLatin1String("Scrutinio")) {
        const auto pupil = grGrid->Objects<TRecAna>(0, row);
        laNameCaption->setText(pupil ? pupil->sAnaCognome + u' ' + pupil->sAnaNome : QString());
    }
}

void TfrqovCarBs::grGridMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    TdmqovActivations* act = dmqovActivations();
    if (!act || !act->PickerOpen)
        return;
    // For the credits of a single pupil only columns 11 and 12 have something to choose. A click
    // elsewhere hides the picker instead of leaving it open for a cell it does not fit.
    if (DataKind == 6 && WindowKind == 1) {
        const TGridCoord cell = grGrid->MouseCoord(x, y);
        if (cell.X == 11 || cell.X == 12)
            aFormSelExecute();
        else if (IqovItemPicker* picker = qovItemPicker())
            picker->HidePicker();
        return;
    }
    aFormSelExecute();
}

void TfrqovCarBs::FrameEnter(QObject* sender)
{
    TfrQzBase::FrameEnter(sender);
    TdmqovActivations* act = dmqovActivations();
    if (!act || !act->PickerOpen)
        return;
    IqovItemPicker* picker = qovItemPicker();
    // Entering a frame that has nothing to pick hides an open picker: kinds 3 and 4, a grid
    // without data columns, and kinds 8 and 9 for a single pupil. In the other cases it is shown
    // again and the selection action runs for this frame.
    if (DataKind == 3 || DataKind == 4 || grGrid->ColCount() <= 1
        || ((DataKind == 8 || DataKind == 9) && WindowKind == 1)) {
        if (picker)
            picker->HidePicker();
        return;
    }
    if (picker)
        picker->ShowPicker();
    aFormSelExecute();
}

void TfrqovCarBs::FrameResize()
{
    // The first 150 pixels are left to the tool buttons. In a frame only 100 wide the width
    // becomes 0 instead of negative.
    paMedia->setGeometry(150, 0, std::max(0, orFrame->width() - 150), orFrame->height());
    paMedia->raise();
}

bool TfrqovCarBs::eventFilter(QObject* watched, QEvent* event)
{
    // The tool bar's frame can change size without this widget being resized, so its own event is
    // watched. The event is not consumed and goes on to the base class.
    if (watched == orFrame && event->type() == QEvent::Resize)
        FrameResize();
    return TfrQzBase::eventFilter(watched, event);
}

void TfrqovCarBs::resizeEvent(QResizeEvent* event)
{
    TfrQzBase::resizeEvent(event);
    FrameResize();
}

void TfrqovCarBs::aParVisExecute()
{
    auto* dialog = new TfmqovParVis();
    dialog->SetGrid(grGrid);
    ModalRuns::Run(dialog);
}

void TfrqovCarBs::aStoricoExecute()
{
    const int window = grGrid->TipoCar();
    int sitId = Session.SitId;
    if (window == 0 || window == 2) {
        // In windows with several pupils the row of the current cell decides, not the pupil of the
        // session. A row without a pupil gives 0, and nothing is opened.
        const auto pupil = grGrid->Objects<TRecAna>(0, grGrid->Row());
        sitId = pupil ? pupil->iSitId : 0;
    }
    if (sitId == 0)
        return;
    TdmqovActivations* act = dmqovActivations();
    // For pupil 123 this ends in "storico/123/". No separator is added after WorkDir, so it has to
    // end with one.
    const QString folder = (act ? act->WorkDir : QString()) + QStringLiteral("storico/") + QString::number(sitId) + u'/';
    Shell::OpenDocument(folder + QStringLiteral("main.html"));
}

void TfrqovCarBs::aSingoloExecute()
{
    const QString mode = Mode();
    if (mode == QLatin1String("Docente"))
        return;
    if (WindowKind != 0 && WindowKind != 2)
        return;
    TdmqovActivations* act = dmqovActivations();
    TdmqovDataSets* dm = dmqovDataSets();
    if (!act || !dm)
        return;
    if (act->PickerOpen)
        if (IqovItemPicker* picker = qovItemPicker())
            picker->HidePicker();
    const auto pupil = grGrid->Objects<TRecAna>(0, grGrid->Row());
    if (!pupil)
        return;
    // Null when no single-pupil window is open, in which case a new one is opened at the end.
    IqovEntryWindow* single = act->SingleWindowOpen ? qovEntryWindow(act->SingleWindow) : nullptr;
    // The open single-pupil window is about to show another pupil: its unsaved entries are settled first, or
    // nothing happens.
    if (single && !single->SettleChanges())
        return;
    // The data module must describe the new pupil before the window is filled, because a window
    // copies the module's session when it opens. That is also why the unsaved entries are settled
    // first: after this point the module no longer describes the pupil they belong to.
    dm->AnaId = pupil->iAnaId;
    dm->OpenPupil(pupil->iSitId);
    dm->PstId = pupil->iPstId;
    // The class window remembers the row and the data kind from which the single pupil was opened.
    if (WindowKind == 0)
        if (IqovEntryWindow* host = qovEntryWindow(act->ClassWindow))
            host->RememberSingleOrigin(grGrid->Row(), DataKind);
    // An open window is refilled and brought to the front, so there is never a second one from
    // here.
    if (single) {
        single->OpenTabs();
        act->SingleWindow->show();
        act->SingleWindow->raise();
        return;
    }
    if (!IsIn(DataKind, {5, 7, 8, 9})
        && !ValidateCurrentCell(QStringLiteral("Impossibile visualizzare la scheda dell'alunno.")))
        return;
    // The flag is true only while the action runs and tells it that the call comes from this
    // frame. It is reset on failure as well, otherwise a later call from elsewhere would look the
    // same.
    act->SingleFromFrame = true;
    try {
        act->xafCarSng->Execute();
    } catch (...) {
        act->SingleFromFrame = false;
        throw;
    }
    act->SingleFromFrame = false;
}

void TfrqovCarBs::ReadValidity(QVariant& start, QVariant& end) const
{
    // Passes on the year's dates as they are stored, whereas YearDates cuts off the time of day.
    // Without a data module both arguments keep the values they came with.
    if (TdmqovDataSets* dm = dmqovDataSets()) {
        start = dm->GetYearValue(Session.AnsId, QStringLiteral("dAnsNorvaInizio"));
        end = dm->GetYearValue(Session.AnsId, QStringLiteral("dAnsNorvaFine"));
    }
}

void TfrqovCarBs::DeleteCoveredRows(TClientDataSet& dataSet, const std::function<bool()>& covered)
{
    // A filter would hide rows from the loop, and they would survive beside their replacements.
    dataSet.SetFiltered(false);
    TField* session = dataSet.FieldByName(QStringLiteral("iClsSesId"));
    dataSet.First();
    while (!dataSet.Eof()) {
        // covered is asked only about rows of this class session and judges the current row of the
        // data set. Deleting makes the following row current, so Next is called only when nothing
        // was deleted: with rows A, B and C, removing B already leads to C, and a further Next
        // would skip it.
        if (session->AsInteger() == Session.ClsSesId && covered())
            dataSet.Delete();
        else
            dataSet.Next();
    }
}

void TfrqovCarBs::StampRow(TClientDataSet& dataSet, int subject, const QVariant& start, const QVariant& end)
{
    // The data set must already be in insert or edit mode, as the fields are assigned directly.
    // Entry date and start of validity both get the same value.
    dataSet.FieldByName(QStringLiteral("iClsSesMatId"))->SetAsVariant(subject);
    dataSet.FieldByName(QStringLiteral("iClsSesId"))->SetAsVariant(Session.ClsSesId);
    dataSet.FieldByName(QStringLiteral("dInsert"))->SetAsVariant(start);
    dataSet.FieldByName(QStringLiteral("dStart"))->SetAsVariant(start);
    dataSet.FieldByName(QStringLiteral("dEnd"))->SetAsVariant(end);
}

void TfrqovCarBs::SaveThroughFile(TClientDataSet& dataSet, const FileSave& steps)
{
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    // The data set is left open or closed as it was found.
    const bool wasOpen = dataSet.Active();
    if (!wasOpen)
        dataSet.Open();
    try {
        // The order matters: check can refuse before anything has changed, and replace alters the
        // rows in memory only until SaveToFile writes them. A failure in any of the three discards
        // the pending changes.
        if (steps.check)
            steps.check();
        if (steps.replace)
            steps.replace();
        dataSet.SaveToFile();
    } catch (...) {
        dataSet.CancelUpdates();
        if (!wasOpen)
            dataSet.Close();
        throw;
    }
    // Runs after the file has been written, so it may treat the data as stored. It lies outside
    // the try block because CancelUpdates could no longer take back what is on disk.
    if (steps.commit)
        steps.commit();
    grGrid->Modificato = false;
    if (!wasOpen)
        dataSet.Close();
}

void TfrqovCarBs::LayOutPupilColumn(const QString& caption, int width)
{
    // Shrinking the grid to nothing first drops the cells and records of the previous layout.
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    grGrid->nRowIntest = 1;
    grGrid->nColIntest = 1;
    // For a single pupil the grid is one cell without headers, and the record sits at column 0,
    // row 0. PupilRecordCell and ForEachPupilRow depend on this.
    if (Single()) {
        grGrid->SetColCount(1);
        grGrid->SetRowCount(1);
        return;
    }
    grGrid->SetColCount(2);
    // Sets the number of rows, so it precedes the fixing of the headers.
    ListPupils();
    grGrid->SetCells(1, 0, caption);
    grGrid->SetColWidths(1, width);
    FixHeaderCells();
}

// ---- one-column frames --------------------------------------------------------------------------------------------

int TfrqovCarBs::PupilSitId(int row) const
{
    // A single pupil comes from the session, since the grid has no pupil column then. Otherwise 0
    // means that the row holds no pupil.
    if (Single())
        return Session.SitId;
    const auto pupil = grGrid->Objects<TRecAna>(0, row);
    return pupil ? pupil->iSitId : 0;
}

std::optional<TGridCoord> TfrqovCarBs::PupilRecordCell(int row) const
{
    // Gives the cell that holds the row's record: row 3 of a class grid leads to column 1, row 3,
    // while a single pupil always has column 0, row 0, whatever row is asked for. Header rows and
    // rows past the end give no cell.
    if (Single()) {
        if (grGrid->RowCount() > 0 && grGrid->ColCount() > 0)
            return TGridCoord{0, 0};
        return std::nullopt;
    }
    if (row < grGrid->nRowIntest || row >= grGrid->RowCount() || grGrid->ColCount() < 2)
        return std::nullopt;
    return TGridCoord{1, row};
}

void TfrqovCarBs::ForEachPupilRow(const std::function<void(int row, int sit)>& visit) const
{
    if (Single()) {
        visit(0, Session.SitId);
        return;
    }
    // Rows without a pupil are visited too, with sit 0, so the visitor has to handle that value.
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
        visit(r, PupilSitId(r));
}

TqurStringGrid* TfrqovCarBs::ClassKindGrid(int kind) const
{
    TdmqovActivations* act = dmqovActivations();
    // Null is returned when the class window is closed, is not an entry window or has no grid for
    // the kind. Callers have to expect each of these.
    QWidget* window = act && act->ClassWindowOpen ? act->ClassWindow.data() : nullptr;
    IqovEntryWindow* entry = window ? qovEntryWindow(window) : nullptr;
    return entry ? entry->KindGrid(kind) : nullptr;
}

TqurStringGrid* TfrqovCarBs::ClassPupilGrid(int kind) const
{
    TqurStringGrid* grid = ClassKindGrid(kind);
    // Relies on ClassRow1 as set by LoadFromClassWindow. The grid is returned only if that row
    // lies below the header and within the grid and a data column exists, so callers can read
    // column 1 of that row directly.
    if (!grid || ClassRow1 < 1 || ClassRow1 >= grid->RowCount() || grid->ColCount() < 2)
        return nullptr;
    return grid;
}

void TfrqovCarBs::ClearPupilCell(QChar key, const std::function<bool(int row)>& clear)
{
    // Character 8 is Backspace. It clears a cell only in class grids that are not edited by
    // typing, because an editable grid needs the key for its text. After a failed load nothing may
    // be changed.
    if (key != QChar(8) || Single() || (grGrid->Options() & goEditing) || !LoadError.isEmpty())
        return;
    const int row = grGrid->Row();
    // If clear reports that there was nothing to remove, the grid is not marked as modified.
    if (!clear(row))
        return;
    grGrid->SetCells(1, row, QString());
    grGrid->Modificato = true;
}

// ---- frames of several items --------------------------------------------------------------------------------------

QAction* TfrqovCarBs::AddItemAction(const char* name, const QString& caption, const QString& hint)
{
    // The action is registered with the frame but gets no tool button, unlike one made by
    // AddToolAction.
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    alFrame->Add(a);
    return a;
}

QAction* TfrqovCarBs::AddToolAction(const char* name, const QString& caption, const QString& hint, const char* button,
                                     int index, const std::function<void()>& run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    alFrame->Add(a);
    xoaCustom->AddButton(a, QString::fromLatin1(button), index);
    // The function is copied into the connection and runs as long as the action exists, so
    // whatever it captures by reference must live that long.
    connect(a, &QAction::triggered, this, [run] { QzRunGuarded(run); });
    return a;
}

QAction* TfrqovCarBs::AddItemMenuButton(QMenu* menu, const QString& hint)
{
    auto* a = new QAction(QStringLiteral("Carica"), this);
    a->setObjectName(QStringLiteral("tbSelCar"));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    a->setMenu(menu);
    xoaCustom->AddButton(a, QStringLiteral("tbSelCar"), 3);
    // The tool button exists only once the action has been added to the bar. Instant popup opens
    // the menu at a simple click, where the default would need the button to be held down.
    if (auto* button = qobject_cast<QToolButton*>(xoaCustom->widgetForAction(a)))
        button->setPopupMode(QToolButton::InstantPopup);
    // Starts hidden, so a frame that has items to offer must show it.
    a->setVisible(false);
    return a;
}

void TfrqovCarBs::ItemShown()
{
    if (TdmqovParVis* pv = dmqovParVis()) {
        // Selected again because another frame may have moved the shared parameters to its own
        // section since. Only the column width is taken over here.
        pv->SelectSection(grGrid->TipoDati(), grGrid->TipoCar());
        grGrid->SetnColDim(pv->xpiCol->GetValue());
    }
    TdmqovActivations* act = dmqovActivations();
    if (act && act->PickerOpen)
        aFormSelExecute();
}

void TfrqovCarBs::ListPupils()
{
    TdmqovDataSets* dm = dmqovDataSets();
    const int pupils = dm ? dm->Pupils.Count() : 0;
    // Row 0 is the header, so pupil p stands in row p + 1 and 25 pupils need 26 rows. Without a
    // data module only the header row remains.
    grGrid->SetRowCount(1 + pupils);
    for (int p = 0; p < pupils; ++p) {
        grGrid->SetCells(0, 1 + p, dm->Pupils.Strings(p));
        if (const auto ana = dm->Pupils.Ana(p))
            grGrid->SetObjects(0, 1 + p, ana);
    }
}

void TfrqovCarBs::FixHeaderCells()
{
    // Headers are fixed only if at least one data row or column is left beside them. With one
    // header row and no pupils the row count is 1 and the call is left out.
    if (grGrid->nRowIntest < grGrid->RowCount())
        grGrid->SetFixedRows(grGrid->nRowIntest);
    if (grGrid->nColIntest < grGrid->ColCount())
        grGrid->SetFixedCols(grGrid->nColIntest);
}

void TfrqovCarBs::ForEachSavedCell(bool wholeGrid, const std::function<void(int col, int row)>& visit) const
{
    if (wholeGrid) {
        // Goes down one column after the other: two data columns and two data rows starting at 1
        // are visited as 1,1 then 1,2 then 2,1 then 2,2, column first. Without wholeGrid only
        // column 1 is visited, which is where the one-column layouts keep their records.
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
            for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
                visit(c, r);
    } else {
        for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
            visit(1, r);
    }
}
