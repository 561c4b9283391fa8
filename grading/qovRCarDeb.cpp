/*
 * Keeps pupils' debts by subject for one school year: loads them, shows them in a grid, lets
 * handlers change them and writes them back. Prepare binds the data sets to database statements or
 * work files, lays the grid out and has LoadData attach a TRecDeb to the data cells; the cells are
 * only a view of those records. The commands edit the record first, then redraw and set
 * Modificato. On saving, iDebId and IsDebtEmpty together choose between inserting, updating,
 * deleting and leaving alone. Session.ViewAnsId is the year shown and has to be set before Prepare
 * or LoadData runs.
 */
#include "grading/qovRCarDeb.h"

#include "framework/QzCPar.h"
#include "framework/QzCToolBar.h"
#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "grading/qovUDebtShortTexts.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// The seven items: action name, caption, hint, the single layout's column.
struct DebtItemAction {
    const char* name;
    const char* caption;
    const char* hint;
    // Index of the item's column in the ten-column layout; it has to agree with the headings array
    // in LayOut.
    int column;
};
// The position in this table is the item number used everywhere else: PickerKindOf, ClearItem,
// ItemText, the action pointers in the constructor and the names in aDataAttrExecute all rely on
// the same order. Moving an entry means changing all of them together.
const DebtItemAction kDebtItems[] = {
    {"aDebNota", "Nota", "Caricamento delle note sul debito", 9},
    {"aDataAttr", "Data attribuzione", "Caricamento della data di attribuzione del debito", 3},
    {"aDataVer", "Data verifica", "Caricamento della data di verifica del debito", 5},
    {"aDebEsito", "Esito debito", "Caricamento dell'esito del debito", 6},
    {"aDocAttr", "Docente che attribuisce", "Caricamento del nominativo del docente che attribuisce il debito", 7},
    {"aDebTipo", "Tipo debito", "Caricamento del tipo debito", 4},
    {"aDocVer", "Docente che verifica", "Caricamento del nominativo del docente che verifica il debito", 8},
};

// Column of the single and subject layouts -> item; -1 for the heading columns.
int DebtItemOfColumn(int col)
{
    // Column 6, for example, matches the fourth entry and gives item 3, the outcome. Columns 0 to
    // 2 hold the subject or pupil and the two averages, match no entry and so cannot be cleared or
    // picked.
    for (int i = 0; i < 7; ++i)
        if (kDebtItems[i].column == col)
            return i;
    return -1;
}

// The picker kind of an item.
int PickerKindOf(int item)
{
    // Indexed by item number, so the order is that of kDebtItems: item 5, the type, gives 14. An
    // item outside 0 to 6 gives -1, which callers read as nothing to pick.
    static const int kinds[] = {20, 11, 12, 15, 16, 14, 17};
    return item >= 0 && item < 7 ? kinds[item] : -1;
}

// A date of 0 stands for "no date" throughout the records, so it becomes an empty text and not the
// calendar's day zero.
QString DebtDateText(double date)
{
    return date == 0 ? QString() : DateToStr(date);
}

// The note is held as separate lines and joined with CR LF for storing and for the emptiness
// tests; DebtNoteLines is the reverse step.
QString DebtNote(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

QStringList DebtNoteLines(const QString& text)
{
    // Splitting an empty text would give a list with one empty line; returning no lines keeps a
    // missing note the same as a cleared one.
    if (text.isEmpty())
        return {};
    // The pair CR LF has to come first in the alternation. With a lone CR tried first, "a\r\nb"
    // would split into three lines with an empty one in the middle instead of two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

// A pupil's subject in the shown year.
struct DebtKey {
    // Pupil id and subject id. The year is not part of the key because each table built on it
    // holds rows of one year only.
    qint32 ana = 0, mat = 0;
    bool operator==(const DebtKey&) const = default;
};
// QHash and QSet find this overload through the argument's type; both ids enter the hash, in
// agreement with the equality above.
size_t qHash(const DebtKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.ana, k.mat);
}

// The record of a debt row of ClsDeb.xml or of the statement.
void FillDebt(TRecDeb& rec, const TDataSet& ds)
{
    // The three readers below tolerate a column that is absent: a number or a date becomes 0 and a
    // text becomes empty, so a row source with fewer columns still gives a usable record.
    const auto i = [&](const char* n) {
        TField* f = ds.FindField(QString::fromLatin1(n));
        return !f || f->IsNull() ? 0 : f->AsInteger();
    };
    const auto s = [&](const char* n) {
        TField* f = ds.FindField(QString::fromLatin1(n));
        return f ? f->AsString() : QString();
    };
    const auto d = [&](const char* n) {
        TField* f = ds.FindField(QString::fromLatin1(n));
        // The time of day is cut off, so that 45000.75 is kept as 45000 and dates compare as whole
        // days.
        return !f || f->IsNull() ? 0.0 : std::floor(f->AsDateTime());
    };
    // Only what the row stores is filled here. The lock and the two averages are left to LoadData,
    // which knows the pupil's subjects and where the averages come from.
    rec.iDebId = i("iDebId");
    rec.iMatId = i("iMatId");
    rec.dDebAttr = d("dDebAttr");
    rec.dDebVer = d("dDebVer");
    rec.iDtpDtdId = i("iDtpDtdId");
    rec.sDtdLDesc = s("sDtdLDesc");
    rec.iDesDedId = i("iDesDedId");
    rec.sDedLDesc = s("sDedLDesc");
    rec.iAnaId_Attr = i("iAnaId_Attr");
    rec.sDocAttr = s("sDocAttr");
    rec.iAnaId_Ver = i("iAnaId_Ver");
    rec.sDocVer = s("sDocVer");
    rec.bDebNota = DebtNoteLines(s("bDebNota"));
    rec.iDesSufficiente = i("iDesSufficiente") == 1;
}

// What "Cancella" leaves of a record: its key and whether it is locked.
void ClearDebt(TRecDeb& rec)
{
    // The key is taken before InitRecDeb runs and put back afterwards. An empty record that still
    // has its key is what makes the next save delete the stored row; without the key the save
    // would skip the record and the row would stay.
    const qint32 key = rec.iDebId;
    const bool locked = rec.Locked;
    InitRecDeb(rec, locked);
    rec.iDebId = key;
}

// Clears an item's value and description.
void ClearItem(TRecDeb& rec, int item)
{
    // An id and its description are cleared together, otherwise the cell could go on showing the
    // text of an id that is gone. The key is left alone: once the last item is cleared,
    // IsDebtEmpty becomes true and the save removes the stored debt.
    switch (item) {
    case 0: rec.bDebNota.clear(); break;
    case 1: rec.dDebAttr = 0; break;
    case 2: rec.dDebVer = 0; break;
    case 3: rec.iDesDedId = 0; rec.sDedLDesc.clear(); break;
    case 4: rec.iAnaId_Attr = 0; rec.sDocAttr.clear(); break;
    case 5: rec.iDtpDtdId = 0; rec.sDtdLDesc.clear(); break;
    case 6: rec.iAnaId_Ver = 0; rec.sDocVer.clear(); break;
    default: break;
    }
}

// No values gives an empty text and avoids dividing by zero. A sum of 13 over 2 values gives the
// text of 6.5.
QString AverageText(double sum, int count)
{
    return count == 0 ? QString() : FormatGeneral(sum / count);
}

// Rows of an averages file by pupil and subject of one year: the sum of the values and their count.
using AverageTable = QHash<DebtKey, std::pair<double, int>>;

AverageTable ReadAverages(TDataSet& ds, const char* valueColumn, int year)
{
    AverageTable table;
    // The data set is closed and its filter switched off before it is opened, so that the pass
    // sees every row of the file and picks the year itself.
    ds.Close();
    ds.SetFiltered(false);
    ds.Open();
    try {
        TField* ana = ds.FieldByName(QStringLiteral("iAnaId"));
        TField* ans = ds.FieldByName(QStringLiteral("iAnsId"));
        TField* mat = ds.FieldByName(QStringLiteral("iMatId"));
        TField* value = ds.FieldByName(QString::fromLatin1(valueColumn));
        for (ds.First(); !ds.Eof(); ds.Next()) {
            if (ans->AsInteger() != year)
                continue;
            // The first row of a pupil's subject creates the entry with a sum of 0 and a count of
            // 0; later rows add to it.
            auto& [sum, count] = table[DebtKey{ana->AsInteger(), mat->AsInteger()}];
            // A null value adds nothing to the sum but is still counted: 6, null and 9 give 15
            // over 3, that is 5. The database statements divide by COUNT(*) and so count such rows
            // in the same way.
            sum += value->IsNull() ? 0 : value->AsFloat();
            ++count;
        }
    } catch (...) {
        // A missing column or a failed read must not leave the file open, since the same data set
        // is closed and opened again on the next load.
        ds.Close();
        throw;
    }
    ds.Close();
    return table;
}

const char* const kYearQuestion =
    "Attenzione!\r\rI dati sono stati modificati.\rPer cambiare anno scolastico di lavoro occorre salvarli.\r\r"
    "Salvare i dati modificati?";

}  // namespace

TfrqovCarDeb::TfrqovCarDeb(QWidget* parent) : TfrqovCarBs(parent)
{
    pmDebiti = new QMenu(this);
    pmDebiti->setObjectName(QStringLiteral("pmDebiti"));
    // Addresses of the members in the order of kDebtItems; the loop stores the action made from
    // entry i through pointer i.
    QAction** items[] = {&aDebNota, &aDataAttr, &aDataVer, &aDebEsito, &aDocAttr, &aDebTipo, &aDocVer};
    for (int i = 0; i < 7; ++i) {
        const DebtItemAction& def = kDebtItems[i];
        QAction* a = AddItemAction(def.name, QString::fromUtf8(def.caption), QString::fromUtf8(def.hint));
        // One handler serves all seven actions. The action is captured and passed on as the sender
        // because the handler recognises the item by its object name.
        connect(a, &QAction::triggered, this, [this, a] { QzRunGuarded([this, a] { aDataAttrExecute(a); }); });
        *items[i] = a;
    }
    // The menu's entry for the type reads as the debt itself.
    for (QAction* a : {aDebTipo, aDebEsito, aDataAttr, aDataVer, aDocAttr, aDocVer, aDebNota})
        pmDebiti->addAction(a);
    // The text is changed only after the action was made. aDataAttrExecute uses this text as the
    // hint, so the bar reads "Debito" for the type, the same word Prepare shows at the start.
    aDebTipo->setText(QStringLiteral("Debito"));
    aDebTipo->setToolTip(QStringLiteral("Caricamento del debito"));
    tbSelCar = AddItemMenuButton(pmDebiti, QStringLiteral("Seleziona il dato da caricare"));

    aDebDef = AddToolAction("aDebDef", QStringLiteral("Assegna debito"),
                            QStringLiteral("Assegna debito con dati di default"), "tbDebDef", 8,
                            [this] { aDebDefExecute(); });
    aDel = AddToolAction("aDel", QStringLiteral("Cancella"), QStringLiteral("Cancella debito"), "tbDel", 10,
                         [this] { aDelExecute(); });

    // The year of the single pupil, above the grid.
    paAnno = new QWidget(paMain);
    paAnno->setObjectName(QStringLiteral("paAnno"));
    auto* row = new QHBoxLayout(paAnno);
    row->setContentsMargins(4, 2, 4, 2);
    laAnno = new QLabel(QStringLiteral(" Anno "), paAnno);
    laAnno->setObjectName(QStringLiteral("laAnno"));
    cbAns = new QComboBox(paAnno);
    cbAns->setObjectName(QStringLiteral("cbAns"));
    cbAns->setMinimumWidth(110);
    laAnno->setBuddy(cbAns);
    row->addWidget(laAnno);
    row->addWidget(cbAns);
    row->addStretch(1);
    paAnno->hide();
    // Position 0 puts the year above the grid. The panel starts hidden and Prepare shows it for
    // the single pupil only.
    MainLayout()->insertWidget(0, paAnno);
    // The activated signal comes from the user's choice, not from setCurrentIndex, and it also
    // comes when the entry already shown is chosen again; cbAnsChange therefore compares the years
    // before doing anything.
    connect(cbAns, &QComboBox::activated, this, [this] { QzRunGuarded([this] { cbAnsChange(); }); });

    // The frame is the parent of each data set and deletes it. Here they only get a name;
    // BindDataSets and ApplyDebtDefaults give them a statement or a file.
    const auto dataSet = [this](const char* name) {
        auto* ds = new TqovSQLClientDataSet(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    scdDefTip = dataSet("scdDefTip");
    scdDefEsi = dataSet("scdDefEsi");
    scdDefDoc = dataSet("scdDefDoc");
    scdMedVot = dataSet("scdMedVot");
    scdMedVtp = dataSet("scdMedVtp");
    scdAns = dataSet("scdAns");
    xIniFile = new TQzINIFile(this);
    xIniFile->setObjectName(QStringLiteral("xIniFile"));
    xIniFile->SetExeDirectory(false);
    xIniFile->SetScriviSempre(true);
    // Info.ini is read again at each use: the teacher may change the default type meanwhile.
    xIniFile->SetLeggiSempre(true);
    // Reads the default debt type from section DebDef, entry iDtpDtdId, of the file set on
    // xIniFile. ApplyDebtDefaults sets that file name before asking for the value.
    xpsStr = new TQzParString(this);
    xpsStr->setObjectName(QStringLiteral("xpsStr"));
    xpsStr->SetCFGFile(xIniFile);
    xpsStr->SetSection(QStringLiteral("DebDef"));
    xpsStr->SetIdent(QStringLiteral("iDtpDtdId"));

    grGrid->OnKeyPress = [this](QObject*, QChar& key) { grGridKeyPress(key); };
}

TfrqovCarDeb::~TfrqovCarDeb() = default;

// ---- records ------------------------------------------------------------------------------------------------------

bool TfrqovCarDeb::IsDebtEmpty(const TRecDeb& rec)
{
    // A note of blanks only counts as empty. The averages, the key and the subject are not looked
    // at, because they alone do not make a debt. Both ways of saving use this test to tell a debt
    // to write from one to remove.
    return rec.dDebAttr == 0 && rec.dDebVer == 0 && rec.iDtpDtdId == 0 && rec.iDesDedId == 0 && rec.iAnaId_Attr == 0
        && rec.iAnaId_Ver == 0 && DebtNote(rec.bDebNota).trimmed().isEmpty();
}

// Gives the cell text of one item. A note shows only as "Si", since its text does not fit a cell;
// the type shows its description only when its id is set; an item outside 0 to 6 gives an empty
// text.
QString TfrqovCarDeb::ItemText(const TRecDeb& rec, int item)
{
    switch (item) {
    case 0: return DebtNote(rec.bDebNota).trimmed().isEmpty() ? QString() : QStringLiteral("Si");
    case 1: return DebtDateText(rec.dDebAttr);
    case 2: return DebtDateText(rec.dDebVer);
    case 3: return rec.sDedLDesc;
    case 4: return rec.sDocAttr;
    case 5: return rec.iDtpDtdId == 0 ? QString() : rec.sDtdLDesc;
    case 6: return rec.sDocVer;
    default: return {};
    }
}

std::shared_ptr<TRecDeb> TfrqovCarDeb::RecordAt(int col, int row) const
{
    // Heading rows and rows past the end give no record, so handlers can pass the current cell
    // without checking it first.
    if (row < grGrid->nRowIntest || row >= grGrid->RowCount())
        return {};
    // Outside the class layout a row is one debt and its record hangs on column 1, whichever
    // column was asked for. Asking for column 6 of row 3 returns the object at column 1 of row 3.
    if (!ClassLayout())
        return grGrid->ColCount() > 1 ? grGrid->Objects<TRecDeb>(1, row) : nullptr;
    if (col < grGrid->nColIntest || col >= grGrid->ColCount())
        return {};
    return grGrid->Objects<TRecDeb>(col, row);
}

std::shared_ptr<TRecDeb> TfrqovCarDeb::CurrentRecord() const
{
    return RecordAt(grGrid->Col(), grGrid->Row());
}

std::shared_ptr<TRecMat> TfrqovCarDeb::SubjectAt(int col, int row) const
{
    // The subject is found where LayOut attached it: in the heading of the column for the class,
    // in column 0 of the row for a single pupil, and in the corner cell when the whole window is
    // about one subject. The result is null where nothing was attached.
    if (ClassLayout())
        return grGrid->Objects<TRecMat>(col, 0);
    if (Single())
        return grGrid->Objects<TRecMat>(0, row);
    return grGrid->Objects<TRecMat>(0, 0);
}

int TfrqovCarDeb::AnaIdOf(int row) const
{
    // With a single pupil the rows are subjects, so the pupil comes from the session. In the other
    // layouts the row's heading object names the pupil, and 0 means that the row has none.
    if (Single())
        return Session.AnaId;
    const auto pupil = grGrid->Objects<TRecAna>(0, row);
    return pupil ? pupil->iAnaId : 0;
}

bool TfrqovCarDeb::IsFileMode() const
{
    // These two modes work on the XML files of the activation; any other mode reads and writes
    // through the school connection.
    const QString mode = Mode();
    return mode == QLatin1String("Scrutinio") || mode == QLatin1String("Docente");
}

// ---- statements of "Segreteria" -----------------------------------------------------------------------------------

QString TfrqovCarDeb::LoadSql()
{
    // The left joins keep a debt whose type, outcome or teachers are not set. The year is found by
    // placing the situation's start date between the year's limits. The order by iDebId matters:
    // LoadData keeps the first debt it meets for a subject, which is therefore the one with the
    // lowest key.
    return QStringLiteral(
        "SELECT Deb.iDebId, Deb.iMatId, Mat.sMatSDesc, Mat.sMatLDesc, Mat.sMatCodUser, Des.iDesSufficiente, "
        "Deb.dDebAttr, Deb.dDebVer, Deb.iDesDedId, Ded.sDedLDesc, Ded.sDedSDesc, Deb.iDtpDtdId, Dtd.sDtdLDesc, "
        "Dtd.sDtdSDesc, Deb.iAnaId_Attr, %1 AS sDocAttr, %2 AS sDocVer, Deb.iAnaId_Ver, "
        "Deb.bDebNota, Deb.dInsert, Deb.dStart, Deb.dEnd, Pst.iClsId, Sit.iAnaId, Ans.iAnsId, Deb.iSitId FROM "
        "TDeb_Debiti Deb INNER JOIN TSit_Situazioni Sit ON (Sit.iSitId = Deb.iSitId) INNER JOIN TAns_AnniScolast Ans "
        "ON (Sit.dStart BETWEEN Ans.dAnsNorvaInizio AND Ans.dAnsNorvaFine) LEFT JOIN TClsPst Pst ON (Pst.iClsPstId = "
        "Sit.iClsPstId) LEFT JOIN TMat_Materie Mat ON (Mat.iMatId = Deb.iMatId) LEFT JOIN TDesDed DD ON "
        "(DD.iDesDedId = Deb.iDesDedId) LEFT JOIN TDes_DebEsito Des ON (Des.iDesId = DD.iDesId) LEFT JOIN "
        "TDed_DebEsDett Ded ON (Ded.iDedId = DD.iDedId) LEFT JOIN TDtpDtd DtpDtd ON (DtpDtd.iDtpDtdId = "
        "Deb.iDtpDtdId) LEFT JOIN TDtd_DebTpDett Dtd ON (Dtd.iDtdId = DtpDtd.iDtdId) LEFT JOIN TAna_Anagrafiche DocA "
        "ON (DocA.iAnaId = Deb.iAnaId_Attr) LEFT JOIN TAna_Anagrafiche DocV ON (DocV.iAnaId = Deb.iAnaId_Ver) "
        "WHERE Sit.iAnaId = :iAnaId AND Ans.iAnsId = :iAnsId ORDER BY Deb.iDebId")
        .arg(qovTeacherNameSql(QStringLiteral("DocA")), qovTeacherNameSql(QStringLiteral("DocV")));
}

QString TfrqovCarDeb::GradeAverageSql()
{
    // NULLIF turns a count of 0 into null, so a pupil without grades gives one row with a null
    // average and not a division error. Only levels and components flagged as part of the average
    // are summed. The condition on iSfiId uses the same value as AveragesFromGrids.
    return QStringLiteral(
        "SELECT SUM(Liv.fScaLivValore) / NULLIF(COUNT(*), 0) AS sMedVot FROM TVOT_VOTI Vot INNER JOIN "
        "TSit_Situazioni Sit ON (Sit.iSitId = Vot.iSitId) INNER JOIN TScaLiv Liv ON (Liv.iScaLivId = Vot.iScaLivId) "
        "INNER JOIN TClsMatCmp CMC ON (CMC.iClsMatCmpId = Vot.iClsMatCmpId) INNER JOIN TCmpSca CS ON (CS.iCmpScaId "
        "= CMC.iCmpScaId) INNER JOIN TClsSesMat CSM ON (CSM.iClsSesMatId = CMC.iClsSesMatId) INNER JOIN TMatRma Rma "
        "ON (Rma.iMatRmaId = CSM.iMatRmaId) INNER JOIN TClsSes CSes ON (CSes.iClsSesId = CSM.iClsSesId) INNER JOIN "
        "TAnsSesDwg Asd ON (Asd.iAnsSesDwgId = CSes.iAnsSesDwgId) WHERE Sit.iAnaId = :iAnaId AND Asd.iAnsId = "
        ":iAnsId AND Rma.iMatId = :iMatId AND Liv.iScaLivInMedia = 1 AND CS.iCmpScaInMedia = 1 AND Asd.iSfiId = 2");
}

QString TfrqovCarDeb::ProposalAverageSql()
{
    // Has the shape of GradeAverageSql and the same three parameters, so that databaseAverage can
    // run either; the values come from the proposals and their own scale, with that scale's flag
    // for the average.
    return QStringLiteral(
        "SELECT SUM(Prp.fPrpScaLivValore) / NULLIF(COUNT(*), 0) AS sMedVtp FROM TVTP_PROPOSTI Vtp INNER JOIN "
        "TSit_Situazioni Sit ON (Sit.iSitId = Vtp.iSitId) INNER JOIN TPrpScaLiv Prp ON (Prp.iPrpScaLivId = "
        "Vtp.iPrpScaLivId) INNER JOIN TClsMatCmp CMC ON (CMC.iClsMatCmpId = Vtp.iClsMatCmpId) INNER JOIN TCmpSca CS "
        "ON (CS.iCmpScaId = CMC.iCmpScaId) INNER JOIN TClsSesMat CSM ON (CSM.iClsSesMatId = CMC.iClsSesMatId) INNER "
        "JOIN TMatRma Rma ON (Rma.iMatRmaId = CSM.iMatRmaId) INNER JOIN TClsSes CSes ON (CSes.iClsSesId = "
        "CSM.iClsSesId) INNER JOIN TAnsSesDwg Asd ON (Asd.iAnsSesDwgId = CSes.iAnsSesDwgId) WHERE Sit.iAnaId = "
        ":iAnaId AND Asd.iAnsId = :iAnsId AND Rma.iMatId = :iMatId AND Prp.bPrpScaLivInMed = 1 AND "
        "CS.iCmpScaInMedia = 1 AND Asd.iSfiId = 2");
}

QString TfrqovCarDeb::YearsSql()
{
    // Ordering by the situation's start puts the years in the combo box in time order. A year may
    // come back more than once, and FillYearList drops the repeats.
    return QStringLiteral(
        "SELECT Ans.iAnsId FROM TSit_Situazioni Sit INNER JOIN TAns_AnniScolast Ans ON (Sit.dStart BETWEEN "
        "Ans.dAnsNorvaInizio AND Ans.dAnsNorvaFine) WHERE Sit.iAnaId = :iAnaId AND Sit.iSitOrdine = 1 ORDER BY "
        "Sit.dStart");
}

QString TfrqovCarDeb::DefaultTypesSql()
{
    return QStringLiteral(
        "SELECT DtpDtd.iDtpDtdId, Dtd.sDtdLDesc, Dtd.sDtdSDesc, Dtp.sDtpLDescNorva, Dtp.sDtpSDescNorva FROM TDtpDtd "
        "DtpDtd INNER JOIN TDtd_DebTpDett Dtd ON (Dtd.iDtdId = DtpDtd.iDtdId) INNER JOIN TDtp_DebTipo Dtp ON "
        "(Dtp.iDtpId = DtpDtd.iDtpId) ORDER BY DtpDtd.iDtpDtdId");
}

QString TfrqovCarDeb::DefaultOutcomesSql()
{
    return QStringLiteral(
        "SELECT DesDed.iDesDedId, Ded.sDedLDesc, Ded.sDedSDesc, Des.sDesLDescNorva, Des.sDesSDescNorva FROM TDesDed "
        "DesDed INNER JOIN TDed_DebEsDett Ded ON (Ded.iDedId = DesDed.iDedId) INNER JOIN TDes_DebEsito Des ON "
        "(Des.iDesId = DesDed.iDesId) ORDER BY DesDed.iDesDedId");
}

QString TfrqovCarDeb::DefaultTeachersSql()
{
    // All classes and subjects are returned; ApplyDebtDefaults narrows them with a filter on
    // iMatId and iClsId. That is why both ids are selected beside the teacher.
    return QStringLiteral("SELECT DISTINCT ClsMatAna.iAnaId, %1 AS sDocNome, ClsMatAna.iClsId, ClsMatAna.iMatId "
                          "FROM TClsMatAna ClsMatAna INNER JOIN TAna_Anagrafiche Ana ON (Ana.iAnaId = "
                          "ClsMatAna.iAnaId)")
        .arg(qovTeacherNameSql(QStringLiteral("Ana")));
}

// ---- preparation and layout ---------------------------------------------------------------------------------------

void TfrqovCarDeb::BindDataSets()
{
    // Everything left from an earlier call is removed, because Prepare runs again at each change
    // of year. Without clearing the parameters, bind would add a second set with the same names.
    for (TSQLClientDataSet* ds : {static_cast<TSQLClientDataSet*>(scdSitDati), scdMedVot, scdMedVtp, scdAns}) {
        ds->Close();
        ds->SetFilter({});
        ds->SetFiltered(false);
        ds->Params().Clear();
    }
    if (!IsFileMode()) {
        TSQLConnection* connection = qovSchoolConnection();
        // The file name is emptied because these data sets can also work from a file. The
        // parameters are created here as integers, and their names have to match the colon names
        // in the statement.
        const auto bind = [&](TSQLClientDataSet* ds, const QString& sql, std::initializer_list<const char*> params) {
            ds->SetFileName({});
            ds->SetCommandText(sql);
            for (const char* p : params)
                ds->Params().CreateParam(ftInteger, QString::fromLatin1(p));
            ds->SetDBConnection(connection);
        };
        bind(scdSitDati, LoadSql(), {"iAnaId", "iAnsId"});
        bind(scdMedVot, GradeAverageSql(), {"iAnaId", "iAnsId", "iMatId"});
        bind(scdMedVtp, ProposalAverageSql(), {"iAnaId", "iAnsId", "iMatId"});
        bind(scdAns, YearsSql(), {"iAnaId"});
        for (TSQLQuery* q : {qquIns, qquDel, qquUpd, qquFnd})
            q->SetSQLConnection(connection);
    } else if (TdmqovActivations* act = dmqovActivations()) {
        // Without an activations module there are no work files, and the three data sets stay
        // without a source. scdAns gets no file because FillYearList works its years out from the
        // session in this mode.
        const std::pair<TSQLClientDataSet*, const char*> files[] = {
            {scdSitDati, "ClsDeb.xml"}, {scdMedVot, "MVotDeb.xml"}, {scdMedVtp, "MVtpDeb.xml"}};
        for (const auto& [ds, name] : files) {
            // The statement is emptied so that the file is the only source, the opposite of what
            // bind does.
            ds->SetCommandText({});
            ds->SetFileName(act->WorkFile(QString::fromLatin1(name)));
        }
    }
    // The key comes from PYSetGetId inside the statement and is not returned, so SaveToDatabase
    // has to look for it afterwards with qquFnd. The sub-select finds the situation from pupil and
    // year, taking the one with iSitOrdine 1.
    qquIns->SetSQL(QStringLiteral(
        "INSERT INTO TDEB_DEBITI (iDebId, iSitId, iMatId, dDebAttr, dDebVer, iAnaId_Attr, iAnaId_Ver, iDesDedId, "
        "iDtpDtdId, bDebNota, dInsert, dStart, dEnd) VALUES ((SELECT L_iCntId FROM PYSetGetId('TDEB_DEBITI', 0)), "
        "(SELECT      iSitId  FROM TSit_Situazioni TSit      INNER JOIN TAns_AnniScolast TAns ON (TSit.dStart BETWEEN "
        "TAns.dAnsNorvaInizio AND TAns.dAnsNorvaFine)  WHERE (TSit.iAnaId = :iAnaId) AND (TAns.iAnsId = :iAnsId)    "
        "AND (TSit.iSitOrdine = 1) ), :iMatId, :dDebAttr, :dDebVer, :iAnaId_Attr, :iAnaId_Ver, :iDesDedId, "
        ":iDtpDtdId, :bDebNota, :dInsert, :dStart, :dEnd)"));
    // Pupil, subject, situation and validity dates are not updated: a stored debt keeps its place
    // and only its contents change.
    qquUpd->SetSQL(QStringLiteral(
        "UPDATE TDEB_DEBITI SET dDebAttr=:dDebAttr, dDebVer=:dDebVer, iAnaId_Attr=:iAnaId_Attr, "
        "iAnaId_Ver=:iAnaId_Ver, iDesDedId=:iDesDedId, iDtpDtdId=:iDtpDtdId, bDebNota=:bDebNota WHERE "
        "iDebId=:iDebId"));
    qquDel->SetSQL(QStringLiteral("DELETE FROM TDEB_DEBITI WHERE iDebId=:iDebId"));
    // SaveToDatabase reads these two columns by position, the key as field 0 and the outcome's
    // flag as field 1, so their order has to stay.
    qquFnd->SetSQL(QStringLiteral(
        "SELECT     Deb.iDebId, Des.iDesSufficiente FROM TDeb_Debiti Deb     LEFT JOIN TDesDed DesDed ON "
        "(DesDed.iDesDedId = Deb.iDesDedId)     LEFT JOIN TDes_DebEsito Des ON (Des.iDesId = DesDed.iDesId) WHERE "
        "Deb.iSitId=:iSitId AND Deb.iMatId=:iMatId"));
}

void TfrqovCarDeb::SetViewYear(int year)
{
    // The year shown is held twice, in the session and in the shared data module. Setting it
    // through this method keeps the two equal for code that reads either.
    Session.ViewAnsId = year;
    if (TdmqovDataSets* dm = dmqovDataSets())
        dm->ViewAnsId = year;
}

void TfrqovCarDeb::FillYearList()
{
    TdmqovDataSets* dm = dmqovDataSets();
    const auto text = [&](int year) {
        // Without the data module the year's id itself is shown, so the list can still be used.
        return dm ? VarToStr(dm->GetYearValue(year, QStringLiteral("sAnnoScol"))) : QString::number(year);
    };
    // Signals are held back while the list is emptied and refilled, since the current entry
    // changes several times on the way.
    const QSignalBlocker block(cbAns);
    cbAns->clear();
    if (IsFileMode()) {
        // School-year identifiers are consecutive: last year's is this year's less one.
        for (int year : {Session.AnsId - 1, Session.AnsId})
            cbAns->addItem(text(year), year);
    } else {
        scdAns->Close();
        scdAns->Params().ParamByName(QStringLiteral("iAnaId")).SetAsInteger(Session.AnaId);
        scdAns->Open();
        try {
            TField* f = scdAns->FieldByName(QStringLiteral("iAnsId"));
            // A year already in the list is skipped; the id is kept as the entry's data, which is
            // what cbAnsChange reads back.
            for (scdAns->First(); !scdAns->Eof(); scdAns->Next())
                if (cbAns->findData(f->AsInteger()) < 0)
                    cbAns->addItem(text(f->AsInteger()), f->AsInteger());
        } catch (...) {
            scdAns->Close();
            throw;
        }
        scdAns->Close();
    }
    // The session's year becomes the selected one, and no entry is selected if the list does not
    // contain it. The year shown is then set to match, so calling this method while another year
    // is on show would leave that year.
    cbAns->setCurrentIndex(cbAns->findData(Session.AnsId));
    SetViewYear(Session.AnsId);
}

void TfrqovCarDeb::LayOut()
{
    TdmqovDataSets* dm = dmqovDataSets();
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    grGrid->nRowIntest = 1;
    const auto tenColumns = [&] {
        // The position of each heading is the column number that kDebtItems refers to: "Esito" is
        // at 6, as is the column of aDebEsito. Entry 0 is empty because column 0 is headed by the
        // layouts themselves.
        static const char* const headings[] = {"",       "Voto prop.", "Voto",          "Data attr.",    "Debito",
                                               "Data Ver.", "Esito",   "Docente attr.", "Docente ver.", "Nota"};
        // Three fixed columns: the subject or pupil and the two averages, which are worked out and
        // not entered.
        grGrid->nColIntest = 3;
        grGrid->SetColCount(10);
        for (int c = 1; c < 10; ++c)
            grGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
    };
    if (ClassLayout()) {
        grGrid->nColIntest = 1;
        ListPupils();
        // Entry 0 of the subject list corresponds to the pupils' column, so the entries from 1 on
        // become data columns: a count of 5 gives four subjects. At least one column is kept for
        // the pupils when there are no subjects.
        const int subjects = dm ? dm->DebtSubjects.Count() : 1;
        grGrid->SetColCount(std::max(subjects, 1));
        for (int c = 1; c < subjects; ++c) {
            grGrid->SetCells(c, 0, dm->DebtSubjects.Strings(c));
            // The subject object on the heading is what SubjectAt returns for the cells below. A
            // column without it gets locked, empty records in LoadData.
            if (const auto mat = dm->DebtSubjects.Mat(c))
                grGrid->SetObjects(c, 0, mat);
        }
    } else if (Single()) {
        tenColumns();
        const int subjects = dm ? dm->PupilYearSubjects.Count() : 1;
        // Here the subjects are rows, with entry 0 standing for the heading row in the same way.
        grGrid->SetRowCount(std::max(subjects, 1));
        for (int r = 1; r < subjects; ++r) {
            grGrid->SetCells(0, r, dm->PupilYearSubjects.Strings(r));
            if (const auto mat = dm->PupilYearSubjects.Mat(r))
                grGrid->SetObjects(0, r, mat);
        }
    } else {
        tenColumns();
        ListPupils();
        // The window's subject heads the pupils' column.
        if (const auto mat = dm && dm->DebtSubjects.Count() > 1 ? dm->DebtSubjects.Mat(1) : nullptr) {
            grGrid->SetObjects(0, 0, mat);
            grGrid->SetCells(0, 0, mat->sMatLDesc);
        }
    }
    FixHeaderCells();
}

void TfrqovCarDeb::Prepare(int kind)
{
    TfrqovCarBs::Prepare(kind);
    TdmqovDataSets* dm = dmqovDataSets();
    if (dm)
        dm->PupilTakesKey = 0;
    PupilTakes.Clear();
    SaveQuestion = QStringLiteral("Confermi il salvataggio dei debiti?");
    // Cells are not typed into. Values come from the picker and the commands, and Backspace clears
    // an item; grGridKeyPress does nothing while goEditing is on.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    tbSelCar->setVisible(ClassLayout());
    paAnno->setVisible(Single());

    BindDataSets();
    // The list is filled only while the session's year is shown. After a move to another year
    // Prepare runs again, and refilling there would switch the selection and the year shown back
    // to the session's. Outside the single-pupil window the year is set to the session's each
    // time.
    if (Single() && Session.ViewAnsId == Session.AnsId)
        FillYearList();
    else if (!Single())
        SetViewYear(Session.AnsId);
    // The subjects of the year shown have to be loaded before LayOut, which makes one row for each
    // of them.
    if (Single() && dm)
        dm->LoadPupilYearSubjects(Session.ViewAnsId);
    LayOut();

    // Item 5, the type, is the one LoadData writes into the class cells and the one the hint
    // names, so the three have to agree.
    DebtItem = 5;
    Reload();
    UpdateRowSummary(grGrid->nRowIntest);
    SetHint(ClassLayout() ? QStringLiteral("Debito") : QString());
    UpdateContextBar();
    // LoadData takes only the grades' average when both grids are linked, leaving the proposals'
    // one blank; this pass fills both.
    if (AveragesFromGrids() && LinkedGradesGrid && LinkedProposalsGrid)
        RecomputeAverages();
    ApplyVisualParameters();
}

// ---- loading ------------------------------------------------------------------------------------------------------

bool TfrqovCarDeb::AveragesFromGrids() const
{
    TdmqovDataSets* dm = dmqovDataSets();
    // The linked grids belong to the session's year, so they can give the averages only while that
    // year is shown and dm->SfiId is 2, the value the average statements also ask for. Otherwise
    // the averages come from the files or the database.
    return dm && dm->SfiId == 2 && Session.ViewAnsId == Session.AnsId;
}

void TfrqovCarDeb::LoadData()
{
    // Builds a new record for every data cell in three steps: collect the stored debts by pupil
    // and subject, decide whether the pupil takes the subject, then add the averages from one
    // source. Files are read once for all rows; the database is asked pupil by pupil. Changes not
    // yet saved in the grid are replaced.
    grGrid->Modificato = false;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    TdmqovDataSets* dm = dmqovDataSets();
    const bool files = IsFileMode();
    const int year = Session.ViewAnsId;
    const int firstRow = grGrid->nRowIntest;
    const int lastRow = grGrid->RowCount();
    // At most one of these two flags is true. With the grades grid linked the proposals grid is
    // not used here, even if it is linked as well.
    const bool fromGrades = AveragesFromGrids() && LinkedGradesGrid;
    const bool fromProposals = AveragesFromGrids() && !LinkedGradesGrid && LinkedProposalsGrid;

    // Files: each read once, the pupils' debts and averages then found in memory (the first row of a pupil's
    // subject, as a search from the top finds it).
    QHash<DebtKey, std::shared_ptr<TRecDeb>> stored;
    QHash<qint32, QSet<QString>> takes;  // class and subject layouts: iAnaId -> iMatId texts
    AverageTable gradeAverages, proposalAverages;
    if (files) {
        // Only pupils who have a row in the grid are kept from the file, which may hold more.
        QSet<int> wanted;
        for (int r = firstRow; r < lastRow; ++r)
            wanted.insert(AnaIdOf(r));
        scdSitDati->Close();
        scdSitDati->SetFiltered(false);
        scdSitDati->Open();
        try {
            // Without these columns a row cannot be given to a pupil, subject and year, so the
            // load stops. The other columns may be absent, as FillDebt copes with that.
            RequireFields(*scdSitDati, {QStringLiteral("iDebId"), QStringLiteral("iMatId"), QStringLiteral("iAnaId"),
                                        QStringLiteral("iAnsId")});
            TField* fAna = scdSitDati->FieldByName(QStringLiteral("iAnaId"));
            TField* fAns = scdSitDati->FieldByName(QStringLiteral("iAnsId"));
            TField* fMat = scdSitDati->FieldByName(QStringLiteral("iMatId"));
            for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                const DebtKey key{fAna->AsInteger(), fMat->AsInteger()};
                // When a subject has several debts in the year, the first row in the file is shown
                // and the later ones are passed over. The saves go by the key, so those later rows
                // are left as they are.
                if (fAns->AsInteger() != year || !wanted.contains(key.ana) || stored.contains(key))
                    continue;
                auto rec = std::make_shared<TRecDeb>();
                FillDebt(*rec, *scdSitDati);
                stored.insert(key, rec);
            }
        } catch (...) {
            scdSitDati->Close();
            throw;
        }
        scdSitDati->Close();
        // The averages files are not needed when a linked grid gives the values.
        if (!fromGrades && !fromProposals) {
            gradeAverages = ReadAverages(*scdMedVot, "iScaLivValore", year);
            proposalAverages = ReadAverages(*scdMedVtp, "fPrpScaLivValore", year);
        }
        if (!Single() && dm)
            takes = dm->ClassTakes(Session, year, true);
    }

    // Runs one of the two average statements for a pupil and a subject. The grades' average keeps
    // the text of the database value, while the proposals' average is rounded and left blank when
    // it is 0.
    const auto databaseAverage = [&](TSQLClientDataSet* ds, int ana, int mat, bool proposals) {
        ds->Close();
        ds->Params().ParamByName(QStringLiteral("iAnaId")).SetAsInteger(ana);
        ds->Params().ParamByName(QStringLiteral("iAnsId")).SetAsInteger(year);
        ds->Params().ParamByName(QStringLiteral("iMatId")).SetAsInteger(mat);
        ds->Open();
        QString text;
        if (!ds->Eof()) {
            TField* f = ds->Field(0);
            if (!proposals) {
                text = f->IsNull() ? QString() : f->AsString();
            } else if (!f->IsNull() && f->AsFloat() != 0) {
                text = FormatRounded2(f->AsFloat());
            }
        }
        ds->Close();
        return text;
    };

    for (int r = firstRow; r < lastRow; ++r) {
        const int ana = AnaIdOf(r);
        if (!files) {
            // One statement per pupil (the single pupil's once) for the debts, and the pupil's takes.
            if (!Single() || r == firstRow) {
                stored.clear();
                scdSitDati->Close();
                scdSitDati->Params().ParamByName(QStringLiteral("iAnaId")).SetAsInteger(ana);
                scdSitDati->Params().ParamByName(QStringLiteral("iAnsId")).SetAsInteger(year);
                scdSitDati->Open();
                TField* fMat = scdSitDati->FieldByName(QStringLiteral("iMatId"));
                for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                    const DebtKey key{ana, fMat->AsInteger()};
                    if (stored.contains(key))
                        continue;
                    auto rec = std::make_shared<TRecDeb>();
                    FillDebt(*rec, *scdSitDati);
                    stored.insert(key, rec);
                }
                scdSitDati->Close();
            }
            if (!Single() && dm) {
                const auto pupil = grGrid->Objects<TRecAna>(0, r);
                // The subjects this pupil takes in the year, held as id texts; place looks up the
                // subject's id among them.
                dm->LoadPupilTakes(Session, ana, year, true, PupilTakes, pupil ? pupil->iPstId : 0);
            }
        }
        // Fills one debt's cell or row. A subject the pupil does not take, or a cell without a
        // subject, gets a locked record, which the commands and both saves pass over. A single
        // pupil's rows are that pupil's own subjects and count as taken.
        const auto place = [&](int col, int row) {
            const auto subject = SubjectAt(col, row);
            auto rec = std::make_shared<TRecDeb>();
            const QString matText = subject ? QString::number(subject->iId) : QString();
            const bool taken = Single() || (files ? takes.value(ana).contains(matText)
                                                  : PupilTakes.IndexOf(matText) >= 0);
            InitRecDeb(*rec, !taken || !subject);
            if (taken && subject) {
                if (const auto found = stored.value(DebtKey{ana, subject->iId})) {
                    *rec = *found;
                    // The copy above replaced the whole record, the lock included, so the lock is
                    // set again.
                    rec->Locked = false;
                }
                if (fromGrades) {
                    rec->sMedVot = GridAverage(LinkedGradesGrid, *subject, ana);
                } else if (fromProposals) {
                    rec->sMedVtp = GridAverage(LinkedProposalsGrid, *subject, ana);
                } else if (files) {
                    // A pupil and subject without rows give a sum and a count of 0, which
                    // AverageText turns into an empty text.
                    const auto g = gradeAverages.value(DebtKey{ana, subject->iId});
                    const auto p = proposalAverages.value(DebtKey{ana, subject->iId});
                    rec->sMedVot = AverageText(g.first, g.second);
                    rec->sMedVtp = AverageText(p.first, p.second);
                } else {
                    rec->sMedVot = databaseAverage(scdMedVot, ana, subject->iId, false);
                    rec->sMedVtp = databaseAverage(scdMedVtp, ana, subject->iId, true);
                }
            }
            if (ClassLayout()) {
                grGrid->SetObjects(col, row, rec);
                grGrid->SetCells(col, row, ItemText(*rec, 5));
            } else {
                grGrid->SetObjects(1, row, rec);
                grGrid->SetCells(1, row, rec->sMedVtp);
                grGrid->SetCells(2, row, rec->sMedVot);
                // The items are written only for a debt that has a key; a row without a stored
                // debt shows just its averages.
                for (int c = 3; c < 10; ++c)
                    grGrid->SetCells(c, row, rec->iDebId != 0 ? ItemText(*rec, DebtItemOfColumn(c)) : QString());
            }
        };
        if (ClassLayout())
            for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
                place(c, r);
        else
            place(1, r);
    }
    // Filling the grid is not a change made by the user, so the flag is put back at the end.
    grGrid->Modificato = false;
}

void TfrqovCarDeb::ShowRow(int row, const TRecDeb& rec)
{
    // Unlike the filling in LoadData this does not ask for a key, because it also shows debts that
    // were just assigned and get their key at the next save.
    grGrid->SetCells(1, row, rec.sMedVtp);
    grGrid->SetCells(2, row, rec.sMedVot);
    for (int c = 3; c < 10; ++c)
        grGrid->SetCells(c, row, ItemText(rec, DebtItemOfColumn(c)));
}

void TfrqovCarDeb::RedrawRecord(int col, int row)
{
    if (ClassLayout()) {
        // The class cell shows one item only, so the grid is written again for the item on show;
        // in the other layouts the record's whole row is rewritten.
        ShowDebtItem(DebtItem);
    } else if (const auto rec = RecordAt(col, row)) {
        ShowRow(row, *rec);
    }
    grGrid->InvalidateGrid();
}

void TfrqovCarDeb::ShowDebtItem(int item)
{
    // The item is remembered in every layout, but only the class cells depend on it. The texts are
    // made again from the records, so switching between items loses nothing.
    DebtItem = item;
    if (!ClassLayout())
        return;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
            if (const auto rec = grGrid->Objects<TRecDeb>(c, r))
                grGrid->SetCells(c, r, ItemText(*rec, item));
}

// ---- averages and defaults ----------------------------------------------------------------------------------------

QString TfrqovCarDeb::GridAverage(TqurStringGrid* grid, const TRecMat& subject, int pupil) const
{
    // Averages the grades found in a linked grid for one subject and pupil. The class layout has
    // no column for an average and gets an empty text.
    if (!grid || ClassLayout())
        return {};
    double sum = 0;
    int count = 0;
    for (int r = grid->nRowIntest; r < grid->RowCount(); ++r) {
        if (Single()) {
            // For a single pupil the linked grid has subjects in its rows. They are matched by
            // both descriptions, trimmed, and not by id; two subjects with the same short text but
            // different long ones stay apart.
            const auto mat = grid->SubjectOf(grid->nColIntest, r);
            if (!mat || mat->sMatSDesc.trimmed() != subject.sMatSDesc.trimmed()
                || mat->sMatLDesc.trimmed() != subject.sMatLDesc.trimmed())
                continue;
        } else {
            // In the subject window the rows are pupils, so the pupil's id selects the row.
            const auto ana = grid->Objects<TRecAna>(0, r);
            if (!ana || ana->iAnaId != pupil)
                continue;
        }
        // The component's and the subject's own average flags are not looked at.
        for (int c = grid->nColIntest; c < grid->ColCount(); ++c) {
            const auto rec = grid->Objects<TRecVot>(c, r);
            // Locked grades and those whose value is not meant for the average are left out of
            // both the sum and the count: 6 and 8 beside an excluded 3 give 14 over 2, that is 7.
            if (!rec || !rec->bValInMed || rec->Locked)
                continue;
            sum += rec->iValDato;
            ++count;
        }
    }
    return count == 0 ? QString() : FormatRounded2(sum / count);
}

void TfrqovCarDeb::RecomputeAverages()
{
    if (ClassLayout())
        return;
    // Brings both averages up to date from the linked grids, in the records and in columns 1 and
    // 2. Modificato is not set, because the averages are shown but not among the values either
    // save writes.
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto rec = RecordAt(1, r);
        const auto subject = SubjectAt(1, r);
        if (!rec || !subject || rec->Locked)
            continue;
        const int ana = AnaIdOf(r);
        rec->sMedVot = GridAverage(LinkedGradesGrid, *subject, ana);
        rec->sMedVtp = GridAverage(LinkedProposalsGrid, *subject, ana);
        grGrid->SetCells(1, r, rec->sMedVtp);
        grGrid->SetCells(2, r, rec->sMedVot);
    }
}

void TfrqovCarDeb::ApplyDebtDefaults(TRecDeb& rec, const TRecMat& subject)
{
    // The defaults are put together on a copy and assigned at the very end, so an error on the
    // way, such as a bad type in the settings, leaves the caller's record as it was. The copy also
    // keeps the key and the note, so a stored debt is updated and not inserted again.
    TRecDeb result = rec;
    TdmqovActivations* act = dmqovActivations();
    const auto work = [act](const char* name) {
        return act ? act->WorkFile(QString::fromLatin1(name)) : QString::fromLatin1(name);
    };
    // The command can be used many times, and each use leaves filters behind; they are dropped
    // before a source is set again.
    for (TSQLClientDataSet* ds : {scdDefTip, scdDefEsi, scdDefDoc}) {
        ds->Close();
        ds->Params().Clear();
        ds->SetFilter({});
        ds->SetFiltered(false);
    }
    if (!IsSegreteria()) {
        const std::pair<TSQLClientDataSet*, const char*> files[] = {
            {scdDefTip, "DebTip.xml"}, {scdDefEsi, "DebEsi.xml"}, {scdDefDoc, "DocCls.xml"}};
        for (const auto& [ds, name] : files) {
            ds->SetCommandText({});
            ds->SetFileName(work(name));
        }
        xIniFile->SetFileName(work("Info.ini"));
        // Here the debt is dated today and only the type comes from the settings. The check date
        // and the outcome keep what the record already had.
        result.dDebAttr = Date();
        const QString type = xpsStr->GetValue().trimmed();
        // An empty or zero setting means that no type was chosen, and type 1 is used.
        if (type.isEmpty() || type == QLatin1String("0")) {
            result.iDtpDtdId = 1;
        } else {
            // Any integer is taken, one that names no type too: its description stays empty.
            bool ok = false;
            result.iDtpDtdId = type.toInt(&ok);
            // A text that is not a whole number stops the command with a message instead of
            // becoming type 0.
            if (!ok)
                throw EQzError(QStringLiteral("'%1' non è un valore intero valido").arg(type));
        }
    } else {
        TSQLConnection* connection = qovSchoolConnection();
        const std::pair<TSQLClientDataSet*, QString> statements[] = {
            {scdDefTip, DefaultTypesSql()}, {scdDefEsi, DefaultOutcomesSql()}, {scdDefDoc, DefaultTeachersSql()}};
        for (const auto& [ds, sql] : statements) {
            ds->SetFileName({});
            ds->SetCommandText(sql);
            ds->SetDBConnection(connection);
        }
        TQzGlobalValuesManager& values = QzGlobalValues();
        // Values not set become 0, which the record reads as no date or no id. In this branch all
        // four values are replaced, so an unset default also empties what the debt had before.
        const auto date = [&](const char* name) {
            const QVariant v = values.GetValue(QString::fromLatin1(name));
            return VarIsEmptyOrNull(v) ? 0.0 : std::floor(VarAsDateTime(v));
        };
        const auto integer = [&](const char* name) {
            const QVariant v = values.GetValue(QString::fromLatin1(name));
            return VarIsEmptyOrNull(v) ? 0 : VarAsInteger(v);
        };
        result.dDebAttr = date("QURP_CarDeb_dAttr");
        result.dDebVer = date("QURP_CarDeb_dVer");
        result.iDtpDtdId = integer("QURP_CarDeb_Dtd");
        result.iDesDedId = integer("QURP_CarDeb_Ded");
    }
    result.iMatId = subject.iId;
    // A description: the first row whose key matches; empty when none.
    const auto describe = [](TSQLClientDataSet* ds, const char* key, int id, const char* column) {
        // For type 4 the filter reads "iDtpDtdId = 4". The data set is closed on every way out, so
        // it can be given another filter at the next use.
        ds->SetFilter(QStringLiteral("%1 = %2").arg(QString::fromLatin1(key)).arg(id));
        ds->SetFiltered(true);
        ds->Open();
        QString text;
        try {
            if (!ds->Eof())
                text = ds->FieldByName(QString::fromLatin1(column))->AsString();
        } catch (...) {
            ds->Close();
            throw;
        }
        ds->Close();
        return text;
    };
    result.sDtdLDesc = describe(scdDefTip, "iDtpDtdId", result.iDtpDtdId, "sDtdLDesc");
    result.sDedLDesc = describe(scdDefEsi, "iDesDedId", result.iDesDedId, "sDedLDesc");
    // The subject's first teacher in the class both assigns and checks the debt.
    scdDefDoc->SetFilter(QStringLiteral("iMatId = %1 AND iClsId = %2").arg(subject.iId).arg(Session.ClsId));
    scdDefDoc->SetFiltered(true);
    scdDefDoc->Open();
    try {
        const bool found = !scdDefDoc->Eof();
        // Without a teacher for this subject and class both ids become 0 and both names empty,
        // replacing any teachers the record had.
        const int teacher = found ? scdDefDoc->FieldByName(QStringLiteral("iAnaId"))->AsInteger() : 0;
        const QString name = found ? scdDefDoc->FieldByName(QStringLiteral("sDocNome"))->AsString() : QString();
        result.iAnaId_Attr = result.iAnaId_Ver = teacher;
        result.sDocAttr = result.sDocVer = name;
    } catch (...) {
        scdDefDoc->Close();
        throw;
    }
    scdDefDoc->Close();
    rec = result;
}

// ---- saving -------------------------------------------------------------------------------------------------------

void TfrqovCarDeb::SaveToDatabase()
{
    // Each record is settled by its key and its contents: key and empty is a delete, key and
    // filled an update, no key and filled an insert, no key and empty nothing. Every statement
    // group has its own transaction, so records written before an error stay written.
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    TdmqovDataSets* dm = dmqovDataSets();
    const int year = Session.ViewAnsId;
    // The limits of the year shown, without time of day; null when the data module or the value is
    // absent. They become the dates of a new debt.
    const auto date = [&](const char* column) {
        const QVariant v = dm ? dm->GetYearValue(year, QString::fromLatin1(column)) : QVariant();
        return VarIsEmptyOrNull(v) ? VarNull() : VarFromDateTime(std::floor(VarAsDateTime(v)));
    };
    const QVariant start = date("dAnsNorvaInizio");
    const QVariant end = date("dAnsNorvaFine");
    const auto param = [](TSQLQuery* q, const char* name) -> TParam& {
        return q->Params().ParamByName(QString::fromLatin1(name));
    };
    // Zero dates, ids and a blank note are stored as null.
    const auto values = [&](TSQLQuery* q, const TRecDeb& rec) {
        const auto day = [&](const char* n, double v) { param(q, n).Value = v == 0 ? VarNull() : VarFromDateTime(v); };
        const auto id = [&](const char* n, int v) { param(q, n).Value = v == 0 ? VarNull() : QVariant(v); };
        day("dDebAttr", rec.dDebAttr);
        day("dDebVer", rec.dDebVer);
        id("iAnaId_Attr", rec.iAnaId_Attr);
        id("iAnaId_Ver", rec.iAnaId_Ver);
        id("iDesDedId", rec.iDesDedId);
        id("iDtpDtdId", rec.iDtpDtdId);
        const QString note = DebtNote(rec.bDebNota);
        param(q, "bDebNota").Value = note.trimmed().isEmpty() ? VarNull() : QVariant(note);
    };
    // The situation the insertion's sub-select picks: the pupil's first of the year.
    TSQLQuery situation;
    situation.SetSQLConnection(qquIns->SQLConnection());
    situation.SetSQL(QStringLiteral(
        "SELECT iSitId FROM TSit_Situazioni TSit INNER JOIN TAns_AnniScolast TAns ON (TSit.dStart BETWEEN "
        "TAns.dAnsNorvaInizio AND TAns.dAnsNorvaFine) WHERE (TSit.iAnaId = :iAnaId) AND (TAns.iAnsId = :iAnsId) AND "
        "(TSit.iSitOrdine = 1)"));
    const auto write = [&](const std::shared_ptr<TRecDeb>& rec, const std::shared_ptr<TRecMat>& subject, int ana) {
        // Locked records stand for subjects the pupil does not take and are not written.
        if (!rec || !subject || rec->Locked)
            return;
        const bool empty = IsDebtEmpty(*rec);
        if (rec->iDebId != 0 && empty) {
            param(qquDel, "iDebId").SetAsInteger(rec->iDebId);
            RunInTransaction([&] { qquDel->ExecSQL(); });
            // Gone from the database: filled again, it is a new debt.
            rec->iDebId = 0;
        } else if (rec->iDebId != 0) {
            values(qquUpd, *rec);
            param(qquUpd, "iDebId").SetAsInteger(rec->iDebId);
            RunInTransaction([&] { qquUpd->ExecSQL(); });
        } else if (!empty) {
            values(qquIns, *rec);
            param(qquIns, "iMatId").SetAsInteger(subject->iId);
            param(qquIns, "iAnaId").SetAsInteger(ana);
            param(qquIns, "iAnsId").SetAsInteger(year);
            param(qquIns, "dInsert").Value = start;
            param(qquIns, "dStart").Value = start;
            param(qquIns, "dEnd").Value = end;
            // Filled inside the transaction and copied to the record only after it has ended, so
            // an exception there leaves the record without a key and the next save tries the
            // insert again.
            int key = 0;
            bool sufficient = false;
            RunInTransaction([&] {
                situation.Params().ParamByName(QStringLiteral("iAnaId")).SetAsInteger(ana);
                situation.Params().ParamByName(QStringLiteral("iAnsId")).SetAsInteger(year);
                situation.Open();
                // The statement looks for the same situation as the insert does, since the search
                // for the new key is by situation and subject.
                const int sit = situation.Eof() ? 0 : situation.Field(0)->AsInteger();
                situation.Close();
                qquIns->ExecSQL();
                param(qquFnd, "iSitId").SetAsInteger(sit);
                param(qquFnd, "iMatId").SetAsInteger(subject->iId);
                qquFnd->Open();
                // The new row has the highest key of the pupil's debts in the subject.
                for (; !qquFnd->Eof(); qquFnd->Next())
                    if (qquFnd->Field(0)->AsInteger() > key) {
                        // With debts 41 and 57 in the subject, 57 is taken as the new one,
                        // together with the flag of its outcome.
                        key = qquFnd->Field(0)->AsInteger();
                        sufficient = qquFnd->Field(1)->AsInteger() == 1;
                    }
                qquFnd->Close();
            });
            // From now on the debt counts as stored, so a second save updates it and does not
            // insert it twice.
            rec->iDebId = key;
            rec->iMatId = subject->iId;
            rec->iDesSufficiente = sufficient;
        }
    };
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        if (ClassLayout()) {
            for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
                write(RecordAt(c, r), SubjectAt(c, r), AnaIdOf(r));
        } else {
            write(RecordAt(1, r), SubjectAt(1, r), AnaIdOf(r));
        }
    }
    // Reached only when every record went through; an exception above leaves the grid marked as
    // changed.
    grGrid->Modificato = false;
}

void TfrqovCarDeb::SaveToFiles()
{
    // Writes the debts into the work file in three steps handed to SaveThroughFile: check reads
    // what is needed, replace changes the rows, commit passes the new keys to the records. All
    // rows are visible while this goes on, because the filter is removed first.
    TClientDataSet& ds = *scdSitDati;
    ds.Close();
    ds.SetFilter({});
    ds.SetFiltered(false);
    const int year = Session.ViewAnsId;
    // The records in the order they are written (class: column by column), each with its pupil and subject.
    struct Place {
        int ana, sit;
        std::shared_ptr<TRecMat> subject;
        std::shared_ptr<TRecDeb> rec;
    };
    std::vector<Place> places;
    const auto visit = [&](int c, int r) {
        const auto rec = RecordAt(c, r);
        const auto subject = SubjectAt(c, r);
        const int ana = AnaIdOf(r);
        // Cells without record, subject or pupil are passed over, and so are locked ones; rows the
        // file may have for them are not touched.
        if (rec && subject && ana != 0 && !rec->Locked)
            places.push_back({ana, PupilSitId(r), subject, rec});
    };
    ForEachSavedCell(ClassLayout(), visit);

    QVariant start, end;
    // Pairs of record and key collected by replace. The records themselves are changed only in
    // commit, so they keep their old keys while the rows are being written.
    std::vector<std::pair<std::shared_ptr<TRecDeb>, int>> keys;
    TqovDebtShortTexts shortTexts;
    FileSave steps;
    steps.check = [&] {
        // All these columns are written for a new row, so their absence is found before the first
        // row is changed.
        RequireFields(ds, {QStringLiteral("iDebId"), QStringLiteral("iMatId"), QStringLiteral("iDesSufficiente"),
                           QStringLiteral("dDebAttr"), QStringLiteral("dDebVer"), QStringLiteral("iDesDedId"),
                           QStringLiteral("sDedLDesc"), QStringLiteral("iDtpDtdId"), QStringLiteral("sDtdLDesc"),
                           QStringLiteral("iAnaId_Attr"), QStringLiteral("sDocAttr"), QStringLiteral("iAnaId_Ver"),
                           QStringLiteral("sDocVer"), QStringLiteral("bDebNota"), QStringLiteral("iClsId"),
                           QStringLiteral("iAnaId"), QStringLiteral("iAnsId"), QStringLiteral("iSitId"),
                           QStringLiteral("dInsert"), QStringLiteral("dStart"), QStringLiteral("dEnd")});
        if (TdmqovDataSets* dm = dmqovDataSets()) {
            start = dm->GetYearValue(year, QStringLiteral("dAnsNorvaInizio"));
            end = dm->GetYearValue(year, QStringLiteral("dAnsNorvaFine"));
        }
        TdmqovActivations* act = dmqovActivations();
        shortTexts.Load([act](const QString& name) { return act ? act->WorkFile(name) : name; });
    };
    steps.replace = [&] {
        const auto field = [&](const char* n) { return ds.FieldByName(QString::fromLatin1(n)); };
        TField* fId = field("iDebId");
        TField* fAna = field("iAnaId");
        TField* fAns = field("iAnsId");
        TField* fMat = field("iMatId");
        TField* fSit = field("iSitId");
        // The file's rows of the debts the grid covers, by their key; the highest key of the file; the situation
        // a pupil's rows of the shown year carry.
        QHash<int, int> rowOfKey;  // iDebId -> record number
        QHash<int, int> sitOfPupil;
        QSet<DebtKey> covered;
        for (const Place& p : places)
            covered.insert(DebtKey{p.ana, p.subject->iId});
        int highest = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // The highest key is taken over the whole file, before the year is looked at, so a new
            // key cannot repeat that of another year's debt. With 120 as the highest, the first
            // new debts get 121 and 122.
            const int id = fId->IsNull() ? 0 : fId->AsInteger();
            highest = std::max(highest, id);
            if (fAns->AsInteger() != year)
                continue;
            // The first situation other than 0 is kept for each pupil; new debts of a year other
            // than the session's use it.
            if (!sitOfPupil.contains(fAna->AsInteger()) && !fSit->IsNull() && fSit->AsInteger() != 0)
                sitOfPupil.insert(fAna->AsInteger(), fSit->AsInteger());
            // Only rows of a pupil, subject and year that the grid covers can be changed or
            // removed. Other rows, whatever their key, stay as they are.
            if (id != 0 && covered.contains(DebtKey{fAna->AsInteger(), fMat->AsInteger()}) && !rowOfKey.contains(id))
                rowOfKey.insert(id, ds.RecNo());
        }
        const auto setValues = [&](const TRecDeb& rec, bool added) {
            const auto day = [&](const char* n, double v) {
                if (v == 0)
                    field(n)->Clear();
                else
                    field(n)->SetAsDateTime(v);
            };
            // The short descriptions a file may keep beside the ids follow the chosen type and outcome; a row whose
            // type or outcome stays keeps its own.
            const auto differs = [&](const char* n, int id) {
                // The test compares with what the row still holds, so both calls have to come
                // before the ids are overwritten further down. A null id counts as different.
                TField* f = field(n);
                return added || f->IsNull() || f->AsInteger() != id;
            };
            if (differs("iDtpDtdId", rec.iDtpDtdId))
                shortTexts.WriteType(ds, rec.iDtpDtdId);
            if (differs("iDesDedId", rec.iDesDedId))
                shortTexts.WriteOutcome(ds, rec.iDesDedId);
            day("dDebAttr", rec.dDebAttr);
            day("dDebVer", rec.dDebVer);
            field("iDtpDtdId")->SetAsInteger(rec.iDtpDtdId);
            field("sDtdLDesc")->SetAsString(rec.sDtdLDesc);
            field("iDesDedId")->SetAsInteger(rec.iDesDedId);
            field("sDedLDesc")->SetAsString(rec.sDedLDesc);
            // The flag follows from the outcome chosen, and commit applies the same rule to the
            // record, so file and record agree without a new load.
            field("iDesSufficiente")->SetAsInteger(rec.iDesDedId == 1 ? 1 : 0);
            field("iAnaId_Attr")->SetAsInteger(rec.iAnaId_Attr);
            field("sDocAttr")->SetAsString(rec.sDocAttr);
            field("iAnaId_Ver")->SetAsInteger(rec.iAnaId_Ver);
            field("sDocVer")->SetAsString(rec.sDocVer);
            field("bDebNota")->SetAsString(DebtNote(rec.bDebNota));
        };
        // A loaded debt changes in its own row only; an emptied one loses its row (deleted last, from the bottom,
        // so that the record numbers found stay right).
        std::vector<int> removed;
        for (const Place& p : places) {
            const TRecDeb& rec = *p.rec;
            // Record numbers start at 1, so 0 means that there is no row: the debt is new, or its
            // key was not found among the rows covered, and it is then added if it is not empty.
            const int at = rec.iDebId != 0 ? rowOfKey.value(rec.iDebId) : 0;
            if (at != 0) {
                if (IsDebtEmpty(rec)) {
                    removed.push_back(at);
                    // The record loses its key together with its row, so that filling it again
                    // later makes a new debt.
                    keys.emplace_back(p.rec, 0);
                } else {
                    ds.SetRecNo(at);
                    ds.Edit();
                    setValues(rec, false);
                    ds.Post();
                    keys.emplace_back(p.rec, rec.iDebId);
                }
                continue;
            }
            if (IsDebtEmpty(rec)) {
                keys.emplace_back(p.rec, 0);
                continue;
            }
            const int id = ++highest;
            ds.Append();
            fId->SetAsInteger(id);
            fMat->SetAsInteger(p.subject->iId);
            // These descriptive columns are not in the list that check requires, so each is
            // written only if the file has it.
            for (const auto& [column, text] : {std::pair{"sMatSDesc", p.subject->sMatSDesc},
                                               std::pair{"sMatLDesc", p.subject->sMatLDesc},
                                               std::pair{"sMatCodUser", p.subject->sMatCodUser}})
                if (TField* f = ds.FindField(QString::fromLatin1(column)))
                    f->SetAsString(text);
            setValues(rec, true);
            field("iClsId")->SetAsInteger(Session.ClsId);
            fAna->SetAsInteger(p.ana);
            fAns->SetAsInteger(year);
            // Another year's debt carries that year's situation, not this session's.
            const int sit = year == Session.AnsId ? p.sit : sitOfPupil.value(p.ana);
            // For a year other than the session's the number comes from the pupil's other rows of
            // that year and is 0 when there are none.
            fSit->SetAsInteger(sit);
            field("dInsert")->SetAsVariant(start);
            field("dStart")->SetAsVariant(start);
            field("dEnd")->SetAsVariant(end);
            ds.Post();
            keys.emplace_back(p.rec, id);
        }
        // With rows 4 and 9 to remove, row 9 goes first. Deleting row 4 first would move the other
        // to 8, and number 9 would then point at a different debt.
        std::sort(removed.begin(), removed.end(), std::greater<>());
        for (int at : removed) {
            ds.SetRecNo(at);
            ds.Delete();
        }
    };
    steps.commit = [&] {
        for (auto& [rec, id] : keys) {
            // Gives each record the key its row now has, or 0 if it has none, so the next save
            // finds the right row.
            rec->iDebId = id;
            rec->iDesSufficiente = rec->iDesDedId == 1;
        }
    };
    SaveThroughFile(ds, steps);
}

// ---- the class window ---------------------------------------------------------------------------------------------

void TfrqovCarDeb::LoadFromClassWindow()
{
    TfrqovCarBs::LoadFromClassWindow();
    TqurStringGrid* classGrid = ClassKindGrid(7);
    // Row 0 of the class grid is its heading, so a usable pupil row starts at 1. Without a class
    // window or a valid row the debts are read from storage.
    if (!classGrid || ClassRow1 < 1 || ClassRow1 >= classGrid->RowCount()) {
        LoadData();
        return;
    }
    grGrid->Modificato = false;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto subject = SubjectAt(1, r);
        auto rec = std::make_shared<TRecDeb>();
        InitRecDeb(*rec, false);
        // A subject the class window has no column for starts empty.
        for (int c = classGrid->nColIntest; subject && c < classGrid->ColCount(); ++c) {
            // Columns of the class and rows of the pupil are matched by subject id, since the two
            // lists can differ in order and length.
            const auto mat = classGrid->Objects<TRecMat>(c, 0);
            if (mat && mat->iId == subject->iId) {
                // The contents are copied and the record is not shared, so changes made for the
                // single pupil do not appear in the class until CopyToClassWindow.
                if (const auto source = classGrid->Objects<TRecDeb>(c, ClassRow1))
                    *rec = *source;
                break;
            }
        }
        grGrid->SetObjects(1, r, rec);
        ShowRow(r, *rec);
    }
}

void TfrqovCarDeb::CopyToClassWindow()
{
    TqurStringGrid* classGrid = ClassKindGrid(7);
    if (!classGrid || ClassRow1 < 1 || ClassRow1 >= classGrid->RowCount())
        return;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        const auto subject = SubjectAt(1, r);
        const auto rec = RecordAt(1, r);
        if (!subject || !rec)
            continue;
        for (int c = classGrid->nColIntest; c < classGrid->ColCount(); ++c) {
            const auto mat = classGrid->Objects<TRecMat>(c, 0);
            if (mat && mat->iId == subject->iId) {
                // The class gets its own copy of the record, which takes the place of the one in
                // the cell. Subjects without a column in the class are passed over.
                classGrid->SetObjects(c, ClassRow1, std::make_shared<TRecDeb>(*rec));
                break;
            }
        }
    }
    // The records were replaced but the class cells still show the old texts. Going up from the
    // grid finds the frame that owns it, which then writes its cells again for the item it is
    // showing.
    for (QObject* o = classGrid->parent(); o; o = o->parent())
        if (auto* frame = qobject_cast<TfrqovCarDeb*>(o)) {
            frame->ShowDebtItem(frame->DebtItem);
            break;
        }
}

// ---- handlers -----------------------------------------------------------------------------------------------------

void TfrqovCarDeb::aDataAttrExecute(QAction* sender)
{
    if (!sender)
        return;
    // Object names in capitals in the order of kDebtItems, so the index found is the item number.
    static const char* const names[] = {"ADEBNOTA", "ADATAATTR", "ADATAVER", "ADEBESITO",
                                        "ADOCATTR", "ADEBTIPO",  "ADOCVER"};
    // The object name identifies the item, not the caption, which the constructor changes for the
    // type.
    const QString name = sender->objectName().toUpper();
    int item = -1;
    for (int i = 0; i < 7; ++i)
        if (name == QLatin1String(names[i]))
            item = i;
    if (item < 0)
        return;
    SetHint(sender->text() + u' ');
    UpdateContextBar();
    ShowDebtItem(item);
    ItemShown();
}

void TfrqovCarDeb::aFormSelExecute()
{
    TfrqovCarBs::aFormSelExecute();
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    // In the class the item is the one on show for all cells; elsewhere the current column decides
    // it.
    const int item = ClassLayout() ? DebtItem : DebtItemOfColumn(grGrid->Col());
    const auto rec = CurrentRecord();
    const int kind = PickerKindOf(item);
    // A heading column has no item and gives -1; the picker is then shown without a current value
    // and without a new list.
    if (kind >= 0) {
        // A date of 0 becomes an invalid QDate, meaning that no day is set.
        const auto day = [](double v) { return v == 0 ? QDate() : QDateFromDateTime(v); };
        switch (item) {
        case 0: picker->meNota->setPlainText(rec ? rec->bDebNota.join(u'\n') : QString()); break;
        case 1: picker->SetPickerDate(day(rec ? rec->dDebAttr : 0)); break;
        case 2: picker->SetPickerDate(day(rec ? rec->dDebVer : 0)); break;
        case 3: picker->CurrentId = rec ? rec->iDesDedId : 0; break;
        case 4: picker->CurrentId = rec ? rec->iAnaId_Attr : 0; break;
        case 5: picker->CurrentId = rec ? rec->iDtpDtdId : 0; break;
        case 6: picker->CurrentId = rec ? rec->iAnaId_Ver : 0; break;
        default: break;
        }
        // The current value is given to the picker before the list is prepared for its kind.
        picker->PrepareList(kind);
    }
    picker->show();
}

void TfrqovCarDeb::grGridKeyPress(QChar& key)
{
    // Character 8 is Backspace, which clears one item of the current debt. Other keys are left
    // alone, and nothing is cleared when the debts could not be loaded.
    if (key != QChar(8) || (grGrid->Options() & goEditing) || !LoadError.isEmpty())
        return;
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const int item = ClassLayout() ? DebtItem : DebtItemOfColumn(col);
    if (const auto rec = RecordAt(col, row); rec && item >= 0 && !rec->Locked) {
        // Only the item shown in this cell is emptied; the rest of the debt stays, and so does its
        // key.
        ClearItem(*rec, item);
        grGrid->SetCells(col, row, QString());
    }
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

void TfrqovCarDeb::grGridSelectCell(int col, int row, bool& canSelect)
{
    TfrqovCarBs::grGridSelectCell(col, row, canSelect);
    // No typed text can be waiting in a cell, so no move has to be refused.
    canSelect = true;
    // grGrid->Row() still gives the row being left at this point, so the summary is refreshed only
    // when the row really changes.
    if (row >= grGrid->nRowIntest && row != grGrid->Row())
        UpdateRowSummary(row);
}

void TfrqovCarDeb::cbAnsChange()
{
    const int index = cbAns->currentIndex();
    // With no entry selected the year shown is taken, and nothing changes.
    const int year = index >= 0 ? cbAns->itemData(index).toInt() : Session.ViewAnsId;
    const int shown = Session.ViewAnsId;
    if (year != shown) {
        // Yes saves and then moves, No moves and drops the changes, and Cancel or closing the
        // question stays on the year shown.
        bool change = true;
        if (grGrid->Modificato) {
            const int answer =
                QzMessageDlg(QString::fromLatin1(kYearQuestion), mtInformation, {mbYes, mbNo, mbCancel}, mbYes);
            if (answer == IDYES) {
                try {
                    SaveData();
                } catch (...) {
                    // Not saved: the year shown stays.
                    const QSignalBlocker block(cbAns);
                    cbAns->setCurrentIndex(cbAns->findData(shown));
                    throw;
                }
            } else if (answer != IDNO) {
                change = false;
            }
        }
        if (change) {
            // The new year has to be set first: Prepare reads it to load the subjects and debts,
            // and to decide whether to refill the list.
            SetViewYear(year);
            Prepare(7);
        } else {
            // The combo box already shows the year the user picked, so it is put back to the one
            // still on show, with its signals held back.
            const QSignalBlocker block(cbAns);
            cbAns->setCurrentIndex(cbAns->findData(shown));
        }
    }
    FrameEnter(this);
}

void TfrqovCarDeb::FrameEnter(QObject* sender)
{
    TfrqovCarBs::FrameEnter(sender);
    // The grades may have been edited while another frame was in use, so both averages are worked
    // out again on each entry.
    if (AveragesFromGrids() && LinkedGradesGrid && LinkedProposalsGrid)
        RecomputeAverages();
}

void TfrqovCarDeb::aDelExecute()
{
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const auto rec = RecordAt(col, row);
    if (!rec || rec->Locked)
        return;
    if (QzMessageDlg(QStringLiteral("Confermi la cancellazione del debito?"), mtConfirmation, {mbYes, mbNo}, mbYes)
        != IDYES)
        return;
    // Nothing is removed from storage yet: the record is emptied but keeps its key, and the next
    // save deletes the row.
    ClearDebt(*rec);
    if (ClassLayout()) {
        ShowDebtItem(DebtItem);
    } else {
        for (int c = 3; c < 10; ++c)
            grGrid->SetCells(c, row, QString());
        // The averages' cells are emptied too. With both grids linked, RecomputeAverages writes
        // them again the next time the frame is entered.
        grGrid->SetCells(1, row, QString());
        grGrid->SetCells(2, row, QString());
    }
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

void TfrqovCarDeb::aDebDefExecute()
{
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const auto rec = RecordAt(col, row);
    const auto subject = SubjectAt(col, row);
    if (!rec || !subject || rec->Locked)
        return;
    // If this throws, the lines below do not run: the record is unchanged and the grid is not
    // marked as modified.
    ApplyDebtDefaults(*rec, *subject);
    RedrawRecord(col, row);
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

void TfrqovCarDeb::SetReadOnly(bool readOnly)
{
    // Typing stays off whatever is asked for, as in Prepare; the argument only governs the
    // commands and the year.
    grGrid->SetOptions(grGrid->Options() & ~TGridOptions(goEditing));
    // A frame over debts it could not read takes no change of any kind.
    for (QAction* a : {aSave, aFormSel, aDebDef, aDel})
        a->setEnabled(!readOnly);
    // Changing the year would save or reload the debts, so it is blocked along with the commands.
    cbAns->setEnabled(!readOnly);
    laAnno->setEnabled(!readOnly);
}
