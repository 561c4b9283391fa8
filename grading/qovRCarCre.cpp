/*
 * Shows and edits pupils' school credits in a grid that has two layouts: one pupil with a row per
 * course year, or a class with a row per pupil, a column per year and one credit item shown at a
 * time. Prepare binds the data sets, lays the grid out and loads it. From then on the TRecCre
 * objects attached to the cells are the data and the cell texts just display them. Typed text
 * reaches a record through Commit when the cursor leaves the cell, while the calculations change
 * records directly and redraw. Saving walks those records and writes them either to the database
 * ("Segreteria") or to the work file. The two item lists follow the credit key of the record under
 * the cursor.
 */
#include "grading/qovRCarCre.h"

#include "framework/QzCToolBar.h"
#include "framework/QzUMessages.h"
#include "grading/qovFSelItem.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovMParVis.h"
#include "grading/qovRCreFrm.h"
#include "grading/qovRCreSco.h"
#include "grading/qovUEntryWindow.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/Variant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/sql/SQLConnection.h"
#include "platform/sql/SQLQuery.h"
#include "platform/ui/ActnList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QSplitter>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace {

// The seven items: action name, caption, hint.
struct CreditItemAction {
    const char* name;
    const char* caption;
    const char* hint;
};
// The position in this table is the item number that CreditItem, CreditField and ItemText use: 0
// to 4 are typed numbers, 5 is the encomio and 6 the note. The constructor's itemActions and the
// names in aCrePerMediaExecute must keep the same order.
const CreditItemAction kCreditItemActions[] = {
    {"aCrePerMedia", "Credito per media", "Caricamento del credito per media"},
    {"aCreFrmSco", "Credito Formativo e Scolastico", "Caricamento del credito formativo + credito scolastico"},
    {"aCreSosp", "Credito sospeso", "Caricamento del credito sospeso"},
    {"aCreRecup", "Credito recuperato", "Caricamento del credito recuperato"},
    {"aCredito", "Credito", "Caricamento del credito attribuito"},
    {"aEncomio", "Encomio", "Caricamento dell'encomio"},
    {"aCreNota", "Nota", "Caricamento della nota sul credito"},
};

// The single layout's editable columns and the record field of each; the class layout's items 0-4 likewise.
qint32* CreditField(TRecCre& rec, int item)
{
    // The pointer leads into the caller's record, so writing through it changes that record. Items
    // 5 and 6 give null because they are not typed numbers, and Commit then has nothing to store.
    switch (item) {
    case 0: return &rec.iCrePerMedia;
    case 1: return &rec.iCreFrmSco;
    case 2: return &rec.iCreSosp;
    case 3: return &rec.iCreRecup;
    case 4: return &rec.iCreCredito;
    default: return nullptr;
    }
}

// Column of the single layout -> item; -1 for the columns that are not typed into.
int ItemOfColumn(int col)
{
    // Column 6 is skipped because it holds the debts state, which is worked out and not typed.
    // Column 9, for example, gives item 3, which CreditField turns into iCreRecup.
    switch (col) {
    case 5: return 0;
    case 7: return 1;
    case 8: return 2;
    case 9: return 3;
    case 10: return 4;
    default: return -1;
    }
}

// Zero and "nothing entered" are the same thing here: 0 is shown as a blank cell, and Commit reads
// a blank cell back as 0.
QString CreditNumber(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

// The cell says only whether there is a note. A list made of blank lines counts as no note, the
// same test that IsCreditEmpty applies.
QString CreditNoteFlag(const TRecCre& rec)
{
    return rec.bCreNota.join(u'\n').trimmed().isEmpty() ? QString() : QStringLiteral("Si");
}

QStringList CreditNoteLines(const QString& text)
{
    // Splitting an empty string would give a list holding one empty line, so the empty text is
    // answered first with an empty list. Otherwise "a\r\nb" and "a\nb" both give the lines a and
    // b; the saves join them again with "\r\n".
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// The columns the credit file must have, checked before loading and again before saving.
// SaveToFiles writes these same names, so a new stored value needs an entry here, in FillRecord
// and in that method.
const char* const kCreditColumns[] = {"iCreId",  "iSitId",      "sClsSDesc",   "sAnnoScol",    "fCreMediaVoti",
                                      "iBndId",  "sBndMed",     "sBndDesc",    "sBndCre",      "iCrePerMedia",
                                      "iCreOutBanda", "iCreFrmSco", "iCreSosp", "iCreRecup",   "iCreCredito",
                                      "iEncId",  "sEncSDesc",   "bCreNota",    "iAcsId",       "iAnsId",
                                      "iAnaId",  "dInsert",     "dStart",      "dEnd"};

QStringList CreditColumnNames()
{
    QStringList names;
    for (const char* n : kCreditColumns)
        names.append(QString::fromLatin1(n));
    return names;
}

// A pupil's stored credit of a course year.
struct CreditKey {
    // ana is the pupil's id and acs the course year's id as YearAcsId returns it.
    qint32 ana = 0, acs = 0;
    bool operator==(const CreditKey&) const = default;
};
// Lets CreditKey be used in QHash and QSet. It hashes the two fields that operator== compares; a
// field added to the key has to be added here too, or it would not help to spread the keys.
size_t qHash(const CreditKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.ana, k.acs);
}

// Gives 0 for no debts, 1 when at least one is not made up and 2 when all are made up. Three debts
// with one open give 1; three with none open give 2. grGridDrawCell turns the values into green,
// red and yellow.
int DebtsStateOf(int debts, int notMadeUp)
{
    return debts == 0 ? 0 : notMadeUp > 0 ? 1 : 2;
}

}  // namespace

// Builds the widgets and hooks up the handlers, but loads nothing. The data sets created here get
// their files or statements from BindDataSets, which Prepare calls.
TfrqovCarCre::TfrqovCarCre(QWidget* parent) : TfrqovCarBs(parent)
{
    SetHint(QStringLiteral("Credito"));
    pmCrediti = new QMenu(this);
    pmCrediti->setObjectName(QStringLiteral("pmCrediti"));
    // Addresses of the action members, in the order of kCreditItemActions, so that entry i of the
    // table fills member i.
    QAction** itemActions[] = {&aCrePerMedia, &aCreFrmSco, &aCreSosp, &aCreRecup, &aCredito, &aEncomio, &aCreNota};
    for (int i = 0; i < 7; ++i) {
        const CreditItemAction& def = kCreditItemActions[i];
        QAction* a = AddItemAction(def.name, QString::fromUtf8(def.caption), QString::fromUtf8(def.hint));
        pmCrediti->addAction(a);
        // The seven actions share one handler, which tells them apart by object name. The action
        // is therefore passed along.
        connect(a, &QAction::triggered, this, [this, a] { QzRunGuarded([this, a] { aCrePerMediaExecute(a); }); });
        *itemActions[i] = a;
    }
    tbSelCar = AddItemMenuButton(pmCrediti, QStringLiteral("Seleziona il dato da caricare"));

    aCalcCreMed = AddToolAction("aCalcCreMed", QStringLiteral("Calcola credito per media"),
                                QStringLiteral("Calcola credito per media"), "tbCalc", 6,
                                [this] { aCalcCreMedExecute(); });
    aCalcCreAttr = AddToolAction("aCalcCreAttr", QStringLiteral("Calcola credito attribuito"),
                                 QStringLiteral("Calcola credito attribuito"), "ToolButton1", 7,
                                 [this] { aCalcCreAttrExecute(); });

    // The grid beside (class) or above (single pupil) the two item lists.
    spCre = new QSplitter(Qt::Horizontal, paMain);
    spCre->setObjectName(QStringLiteral("spCre"));
    // The main layout gives spHelp up before the splitter adopts it, so that a single owner sets
    // its geometry.
    MainLayout()->removeWidget(spHelp);
    spCre->addWidget(spHelp);
    spItems = new QSplitter(Qt::Vertical, spCre);
    spItems->setObjectName(QStringLiteral("paItems"));
    spItems->setHandleWidth(3);
    frCreSco = new TfrqovCreSco(spItems);
    frCreFrm = new TfrqovCreFrm(spItems);
    spItems->addWidget(frCreSco);
    spItems->addWidget(frCreFrm);
    spCre->addWidget(spItems);
    spCre->setChildrenCollapsible(false);
    MainLayout()->addWidget(spCre, 1);
    // Entering either list counts as entering the frame, so the picker and the debt colours are
    // refreshed from there too.
    for (TfrqovCreItems* list : {static_cast<TfrqovCreItems*>(frCreSco), static_cast<TfrqovCreItems*>(frCreFrm)})
        list->OnEnter = [this](QObject* sender) { FrameEnter(sender); };

    // The debts legend.
    paInf = new QWidget(paMain);
    paInf->setObjectName(QStringLiteral("paInf"));
    auto* legend = new QHBoxLayout(paInf);
    legend->setContentsMargins(4, 2, 4, 2);
    // These colours must stay equal to the ones grGridDrawCell paints in column 6, since this
    // legend explains them.
    const std::pair<QColor, const char*> keys[] = {{QColor(0, 128, 0), "Nessun debito"},
                                                   {QColor(255, 255, 0), "Debiti sanati"},
                                                   {QColor(255, 0, 0), "Almeno un debito non sanato"}};
    for (const auto& [colour, text] : keys) {
        auto* swatch = new QLabel(paInf);
        swatch->setFixedSize(14, 14);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, colour);
        swatch->setPalette(pal);
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(QString::fromLatin1(text), paInf));
        legend->addSpacing(12);
    }
    legend->addStretch(1);
    // Hidden until Prepare shows it for the single layout, the one that has a debts column.
    paInf->hide();
    MainLayout()->addWidget(paInf);

    const auto dataSet = [this](const char* name) {
        auto* ds = new TqovSQLClientDataSet(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    scdInfDeb = dataSet("scdInfDeb");
    scdMedVot = dataSet("scdMedVot");
    scdBnd = dataSet("scdBnd");

    grGrid->OnDrawCell = [this](QObject*, int c, int r, const QRect& rect, TGridDrawState) { grGridDrawCell(c, r, rect); };
    grGrid->OnKeyPress = [this](QObject*, QChar& key) { grGridKeyPress(key); };

    // The attributed credit is the office's own in its mode.
    if (Mode() == QLatin1String("Segreteria"))
        aCalcCreAttr->setVisible(false);
}

TfrqovCarCre::~TfrqovCarCre() = default;

// ---- records ------------------------------------------------------------------------------------------------------

bool TfrqovCarCre::IsCreditEmpty(const TRecCre& rec)
{
    // The average and iCreOutBanda are left out of the test: a record holding nothing but those is
    // still empty. SaveToDatabase relies on this to choose between deleting, inserting and doing
    // nothing.
    return rec.iCreCredito == 0 && rec.iCrePerMedia == 0 && rec.iBndId == 0 && rec.iCreFrmSco == 0
        && rec.iCreSosp == 0 && rec.iCreRecup == 0 && rec.iEncId == 0 && rec.bCreNota.join(u'\n').trimmed().isEmpty();
}

// Text of one item for a class layout cell. The numbers go blank at zero, the encomio shows its
// description and the note is reduced to its flag.
QString TfrqovCarCre::ItemText(const TRecCre& rec, int item)
{
    switch (item) {
    case 0: return CreditNumber(rec.iCrePerMedia);
    case 1: return CreditNumber(rec.iCreFrmSco);
    case 2: return CreditNumber(rec.iCreSosp);
    case 3: return CreditNumber(rec.iCreRecup);
    case 4: return CreditNumber(rec.iCreCredito);
    case 5: return rec.sEncSDesc;
    case 6: return CreditNoteFlag(rec);
    default: return {};
    }
}

std::shared_ptr<TRecCre> TfrqovCarCre::RecordAt(int col, int row) const
{
    // Heading cells and positions outside the grid give null, which callers take as "nothing to
    // edit here". This also covers a grid with no columns or rows.
    if (col < grGrid->nColIntest || row < grGrid->nRowIntest || col >= grGrid->ColCount()
        || row >= grGrid->RowCount())
        return {};
    // The single layout keeps a year's record once, on column 1, whichever column is asked for:
    // column 9 of row 2 gives the object at (1, 2). The class layout has a record on each year
    // cell.
    return grGrid->Objects<TRecCre>(Single() ? 1 : col, row);
}

std::shared_ptr<TRecCre> TfrqovCarCre::CurrentRecord() const
{
    return RecordAt(grGrid->Col(), grGrid->Row());
}

int TfrqovCarCre::YearAcsId(int index) const
{
    // Index 0 is the blank entry above the years, so it gives 0 just as an index past the end
    // does. The index is a grid row in the single layout and a grid column in the class one.
    return index > 0 && index < YearRows.Count() ? YearRows.Integer(index).value_or(0) : 0;
}

int TfrqovCarCre::AnaIdOf(int row) const
{
    // In the single layout the rows are years of the same pupil, so the session's pupil answers
    // for each of them. In the class layout the pupil hangs on column 0, and a row without one
    // gives 0, which SaveToFiles skips.
    if (Single())
        return Session.AnaId;
    const auto pupil = grGrid->Objects<TRecAna>(0, row);
    return pupil ? pupil->iAnaId : 0;
}

void TfrqovCarCre::FillRecord(TRecCre& rec, const TDataSet& ds) const
{
    // A missing column and a null both read as 0, and as an empty string in the text helper below.
    // This lets the same method serve the query and the work file. DebtsState is not filled here;
    // the caller has to set it.
    const auto i = [&](const char* n) {
        TField* f = ds.FindField(QString::fromLatin1(n));
        return !f || f->IsNull() ? 0 : f->AsInteger();
    };
    const auto s = [&](const char* n) {
        TField* f = ds.FindField(QString::fromLatin1(n));
        return f ? f->AsString() : QString();
    };
    rec.iCreId = i("iCreId");
    rec.iSitId = i("iSitId");
    rec.iAnsId = i("iAnsId");
    // The school year and the class name are cut to 10 characters; a longer class name would also
    // be written back shortened by SaveToFiles.
    rec.sAnnoScol = s("sAnnoScol").left(10);
    rec.sClsSDesc = s("sClsSDesc").left(10);
    rec.iAcsId = i("iAcsId");
    rec.iBndId = i("iBndId");
    rec.sBndDesc = s("sBndDesc");
    rec.sBndCre = s("sBndCre");
    rec.sBndMed = s("sBndMed");
    TField* average = ds.FindField(QStringLiteral("fCreMediaVoti"));
    rec.fCreMediaVoti = !average || average->IsNull() ? 0 : average->AsFloat();
    rec.iCrePerMedia = i("iCrePerMedia");
    rec.iCreOutBanda = i("iCreOutBanda");
    rec.iCreFrmSco = i("iCreFrmSco");
    rec.iCreSosp = i("iCreSosp");
    rec.iCreRecup = i("iCreRecup");
    rec.iCreCredito = i("iCreCredito");
    rec.iEncId = i("iEncId");
    rec.sEncSDesc = s("sEncSDesc");
    rec.bCreNota = CreditNoteLines(s("bCreNota"));
}

void TfrqovCarCre::ReadDebtsState(TRecCre& rec)
{
    // Without a situation there is nothing to look debts up by, so the state is 0 and the data set
    // stays untouched.
    if (rec.iSitId == 0) {
        rec.DebtsState = 0;
        return;
    }
    scdInfDeb->Close();
    int debts = 0, notMadeUp = 0;
    // The database statement takes the situation as a parameter and returns just its debts. The
    // file holds the debts of many situations and is read through, comparing iSitId. Either way
    // one call costs one opening of the set, which is why LoadData counts the file's debts once
    // for the whole grid instead.
    if (IsSegreteria()) {
        scdInfDeb->Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(rec.iSitId);
        scdInfDeb->Open();
        for (scdInfDeb->First(); !scdInfDeb->Eof(); scdInfDeb->Next()) {
            ++debts;
            if (scdInfDeb->FieldByName(QStringLiteral("iDesSufficiente"))->AsInteger() == 0)
                ++notMadeUp;
        }
    } else {
        scdInfDeb->SetFiltered(false);
        scdInfDeb->Open();
        TField* fSit = scdInfDeb->FieldByName(QStringLiteral("iSitId"));
        TField* fSuff = scdInfDeb->FieldByName(QStringLiteral("iDesSufficiente"));
        for (scdInfDeb->First(); !scdInfDeb->Eof(); scdInfDeb->Next()) {
            if (fSit->AsInteger() != rec.iSitId)
                continue;
            ++debts;
            if (fSuff->AsInteger() == 0)
                ++notMadeUp;
        }
    }
    scdInfDeb->Close();
    rec.DebtsState = DebtsStateOf(debts, notMadeUp);
}

// ---- preparation and layout --------------------------------------------------------------------------------------

void TfrqovCarCre::BindDataSets()
{
    // The sets are closed and stripped of filter and parameters before their source changes.
    // Without the clearing, a second Prepare would add the same parameter again.
    for (TSQLClientDataSet* ds : {static_cast<TSQLClientDataSet*>(scdSitDati), scdInfDeb, scdMedVot, scdBnd}) {
        ds->Close();
        ds->SetFilter({});
        ds->SetFiltered(false);
        ds->Params().Clear();
    }
    if (IsSegreteria()) {
        TSQLConnection* connection = qovSchoolConnection();
        const auto bind = [&](TSQLClientDataSet* ds, const QString& sql, const char* param) {
            // A set has either a file or a statement: this branch empties the file name and the
            // other one empties the command text, so a change of mode leaves no trace of the
            // former source.
            ds->SetFileName({});
            ds->SetCommandText(sql);
            if (param)
                ds->Params().CreateParam(ftInteger, QString::fromLatin1(param));
            ds->SetDBConnection(connection);
        };
        bind(scdSitDati, LoadSql(), "iAnaId");
        bind(scdInfDeb, DebtsSql(), "iSitId");
        bind(scdMedVot, GradesSql(), "iSitId");
        bind(scdBnd, BandsSql(), nullptr);
        for (TSQLQuery* q : {qquIns, qquDel, qquUpd, qquFnd})
            q->SetSQLConnection(connection);
    } else if (TdmqovActivations* act = dmqovActivations()) {
        const std::pair<TSQLClientDataSet*, const char*> files[] = {
            {scdSitDati, "ClsCre.xml"}, {scdInfDeb, "ClsDeb.xml"}, {scdMedVot, "AluMed.xml"}, {scdBnd, "Bnd_Bande.xml"}};
        for (const auto& [ds, name] : files) {
            ds->SetCommandText({});
            ds->SetFileName(act->WorkFile(QString::fromLatin1(name)));
        }
    }
    // Installed in every mode; only the database save runs them.
    qquIns->SetSQL(QStringLiteral(
        "INSERT INTO TCRE_CREDITI (iCreId, iSitId, iCreCredito, iCrePerMedia, iBndId, iCreOutBanda, fCreMediaVoti, "
        "iCreFrmSco, iCreSosp, iCreRecup, iEncId, bCreNota, dInsert, dStart, dEnd) VALUES ((SELECT L_iCntId FROM "
        "PYSetGetId('TCRE_CREDITI', 0)), :iSitId, :iCreCredito, :iCrePerMedia, :iBndId, :iCreOutBanda, "
        ":fCreMediaVoti, :iCreFrmSco, :iCreSosp, :iCreRecup, :iEncId, :bCreNota, :dInsert, :dStart, :dEnd)"));
    // The situation and the dates are not among the updated columns: a stored credit keeps the
    // ones it was inserted with.
    qquUpd->SetSQL(QStringLiteral(
        "UPDATE TCRE_CREDITI SET iCreCredito=:iCreCredito, iCrePerMedia=:iCrePerMedia, iBndId=:iBndId, "
        "iCreOutBanda=:iCreOutBanda, fCreMediaVoti=:fCreMediaVoti, iCreFrmSco=:iCreFrmSco, iCreSosp=:iCreSosp, "
        "iCreRecup=:iCreRecup, iEncId=:iEncId, bCreNota=:bCreNota WHERE iCreId=:iCreId"));
    qquDel->SetSQL(QStringLiteral("DELETE FROM TCRE_CREDITI WHERE iCreId=:iCreId"));
    // The INSERT draws its key from PYSetGetId inside the statement, so the caller does not know
    // it. This query finds the row again by situation and school year; SaveToDatabase sets its
    // parameters before it calls InsertAndReadKey.
    qquFnd->SetSQL(QStringLiteral(
        "SELECT Cre.iCreId FROM TCre_Crediti Cre INNER JOIN TSit_Situazioni  Sit ON (Sit.iSitId=Cre.iSitId) INNER "
        "JOIN TAns_AnniScolast Ans ON (Sit.dStart BETWEEN Ans.dAnsNorvaInizio AND Ans.dAnsNorvaFine) WHERE "
        "Sit.iSitId=:iSitId AND Ans.iAnsId=:iAnsId"));
}

void TfrqovCarCre::Prepare(int kind)
{
    // The steps depend on each other: LayOut sizes the grid from YearRows, loading needs both the
    // bound data sets and the laid-out grid, and the lists need the loaded record under the
    // cursor.
    TfrqovCarBs::Prepare(kind);
    SaveQuestion = QStringLiteral("Confermi il salvataggio dei crediti?");
    SetEditing(true);
    tbSelCar->setVisible(!Single());
    paInf->setVisible(Single());
    spCre->setOrientation(Single() ? Qt::Vertical : Qt::Horizontal);
    spItems->setOrientation(Single() ? Qt::Horizontal : Qt::Vertical);

    YearRows.Clear();
    // A blank entry for the heading, so that year k's index in YearRows equals its grid row or
    // column.
    YearRows.Add(QString());
    // Years run from the third to the current one, and their ids are counted back from the current
    // id. With AcsId 25 and AcsAnnoCorso 5, the years 3, 4 and 5 get 23, 24 and 25. This relies on
    // successive years having consecutive ids. Below the third year the loop adds nothing and the
    // grid has no year at all.
    for (int k = 3; k <= Session.AcsAnnoCorso; ++k)
        YearRows.Add(QString::number(k) + QStringLiteral(" Anno"), qint32(Session.AcsId - Session.AcsAnnoCorso + k));

    BindDataSets();
    LayOut();

    // Item 4 is the attributed credit, the value that LoadData writes into the class cells, so the
    // item number and the texts agree from the start.
    CreditItem = 4;
    Reload();
    UpdateRowSummary(grGrid->nRowIntest);
    // Stays off until an encomio or note cell (single layout) or item (class layout) is chosen,
    // because the picker serves nothing else.
    aFormSel->setEnabled(false);
    tbSelCar->setEnabled(grGrid->ColCount() > 1);
    SetHint(Single() ? QString() : QStringLiteral("Credito"));
    UpdateContextBar();
    LoadLists(CurrentRecord());
    FrameResize();
}

void TfrqovCarCre::LayOut()
{
    // The single layout's headings are words: each shows whole in the font the grid is drawn in.
    grGrid->WidenToTexts = Single();
    grGrid->SetColCount(0);
    grGrid->SetRowCount(0);
    grGrid->nRowIntest = 1;
    if (Single()) {
        static const char* const headings[] = {"Anno",    "Classe",           "Media",   "Banda",   "Min-Max",
                                               "Cr. media", "Debiti",         "Scol + Form", "Cr. Sosp.",
                                               "Rec/Integrazione", "Credito", "Encomio", "Nota"};
        static const int widths[] = {70, 50, 50, 60, 60, 60, 45, 75, 65, 110, 55, 80, 40};
        // The first five columns only inform: year, class, average, band and credit range.
        // Counting them as headings makes RecordAt return null there and keeps typing out of them.
        grGrid->nColIntest = 5;
        // The count must match the two arrays above and the column numbers used in ItemOfColumn,
        // ShowRow, grGridDrawCell and the handlers that test for columns 11 and 12.
        grGrid->SetColCount(13);
        grGrid->SetRowCount(YearRows.Count());
        for (int c = 0; c < 13; ++c) {
            grGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
            grGrid->SetColWidths(c, widths[c]);
        }
        for (int r = 1; r < YearRows.Count(); ++r)
            grGrid->SetCells(0, r, YearRows.Strings(r));
        grGrid->FitColumnWidths();
    } else {
        grGrid->nColIntest = 1;
        ListPupils();
        grGrid->SetColCount(YearRows.Count());
        for (int c = 1; c < YearRows.Count(); ++c)
            grGrid->SetCells(c, 0, YearRows.Strings(c));
    }
    FixHeaderCells();
}

void TfrqovCarCre::SetEditing(bool on)
{
    // Changes goEditing and leaves the other options alone. grGridKeyPress reads this flag to
    // decide who handles Backspace.
    const TGridOptions options = grGrid->Options();
    grGrid->SetOptions(on ? options | goEditing : options & ~TGridOptions(goEditing));
}

// ---- loading -----------------------------------------------------------------------------------------------------

void TfrqovCarCre::LoadData()
{
    // Gives each year cell a fresh record and fills it from the stored one when there is one. In
    // file mode the credits and debts are read once into hashes and looked up per cell; in
    // "Segreteria" the credits are queried per pupil and the debts per record.
    grGrid->Modificato = false;
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    const bool segreteria = IsSegreteria();
    const int firstRow = grGrid->nRowIntest;
    const int lastRow = grGrid->RowCount();

    // Files: each read once, the pupils' rows then found in memory (a search from the top finds the first).
    QHash<CreditKey, std::shared_ptr<TRecCre>> stored;
    QHash<int, std::pair<int, int>> debtsOf;  // iSitId -> debts, not made up
    std::vector<std::shared_ptr<TRecCre>> loaded;
    if (!segreteria) {
        scdSitDati->Close();
        scdSitDati->Open();
        try {
            // The columns are checked before the first row is read, so an unsuitable file stops
            // the load before any cell is filled.
            RequireFields(*scdSitDati, CreditColumnNames());
            TField* fAna = scdSitDati->FieldByName(QStringLiteral("iAnaId"));
            TField* fAcs = scdSitDati->FieldByName(QStringLiteral("iAcsId"));
            // The pupils in the grid. Rows of other pupils in the file are passed over without
            // building a record for them.
            QSet<int> wanted;
            if (Single())
                wanted.insert(Session.AnaId);
            else
                for (int r = firstRow; r < lastRow; ++r)
                    wanted.insert(AnaIdOf(r));
            for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                const CreditKey key{fAna->AsInteger(), fAcs->AsInteger()};
                // The first row found for a pupil and year wins and later ones are ignored, as in
                // the database branch below.
                if (!wanted.contains(key.ana) || stored.contains(key))
                    continue;
                auto rec = std::make_shared<TRecCre>();
                FillRecord(*rec, *scdSitDati);
                stored.insert(key, rec);
            }
        } catch (...) {
            // The set is closed before the error goes on, so that a failed load does not leave it
            // open.
            scdSitDati->Close();
            throw;
        }
        scdSitDati->Close();
        scdInfDeb->Close();
        scdInfDeb->Open();
        try {
            RequireFields(*scdInfDeb, {QStringLiteral("iSitId"), QStringLiteral("iDesSufficiente")});
            TField* fSit = scdInfDeb->FieldByName(QStringLiteral("iSitId"));
            TField* fSuff = scdInfDeb->FieldByName(QStringLiteral("iDesSufficiente"));
            for (scdInfDeb->First(); !scdInfDeb->Eof(); scdInfDeb->Next()) {
                // The first access to a situation creates its pair with both counts at 0, so no
                // separate insertion is needed.
                auto& [debts, notMadeUp] = debtsOf[fSit->AsInteger()];
                ++debts;
                if (fSuff->AsInteger() == 0)
                    ++notMadeUp;
            }
        } catch (...) {
            scdInfDeb->Close();
            throw;
        }
        scdInfDeb->Close();
    }

    for (int r = firstRow; r < lastRow; ++r) {
        // In the single layout the years belong to one pupil, so the query runs for the first row
        // and its result serves the remaining rows. In the class layout it runs again for each row
        // and replaces the previous pupil's credits.
        const int ana = Single() ? Session.AnaId : AnaIdOf(r);
        // "Segreteria": the pupil's credits, one statement per pupil.
        if (segreteria && (!Single() || r == firstRow)) {
            stored.clear();
            scdSitDati->Close();
            scdSitDati->Params().ParamByName(QStringLiteral("iAnaId")).SetAsInteger(ana);
            scdSitDati->Open();
            for (scdSitDati->First(); !scdSitDati->Eof(); scdSitDati->Next()) {
                const CreditKey key{ana, scdSitDati->FieldByName(QStringLiteral("iAcsId"))->AsInteger()};
                if (stored.contains(key))
                    continue;
                auto rec = std::make_shared<TRecCre>();
                FillRecord(*rec, *scdSitDati);
                stored.insert(key, rec);
            }
            scdSitDati->Close();
        }
        const auto place = [&](int col, int row, int yearIndex) {
            auto rec = std::make_shared<TRecCre>();
            // A year with nothing stored still gets a record, in the state InitRecCre leaves it,
            // so that the drawing and editing code finds an object on the cell.
            InitRecCre(*rec);
            // The stored record is copied into the cell's own object, not shared with the hash.
            if (const auto found = stored.value(CreditKey{ana, YearAcsId(yearIndex)}))
                *rec = *found;
            if (segreteria) {
                ReadDebtsState(*rec);
            } else {
                // A situation that does not occur in the debts file gives the pair 0, 0 and
                // therefore state 0.
                const auto d = debtsOf.value(rec->iSitId);
                rec->DebtsState = rec->iSitId == 0 ? 0 : DebtsStateOf(d.first, d.second);
            }
            grGrid->SetObjects(col, row, rec);
            if (Single())
                ShowRow(row, *rec);
            else
                grGrid->SetCells(col, row, CreditNumber(rec->iCreCredito));
        };
        // The year index is the row in the single layout and the column in the class one; the
        // single record goes on column 1, where RecordAt looks for it.
        if (Single())
            place(1, r, r);
        else
            for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
                place(c, r, c);
    }
    // Filling the grid is not a user's change, so the flag ends cleared.
    grGrid->Modificato = false;
}

void TfrqovCarCre::ShowRow(int row, const TRecCre& rec)
{
    // The school year of the record, such as 2023/2024, takes the place of the "3 Anno" text that
    // LayOut wrote; a year without a situation goes blank.
    grGrid->SetCells(0, row, rec.iSitId != 0 ? rec.sAnnoScol : QString());
    grGrid->SetCells(1, row, rec.sClsSDesc);
    grGrid->SetCells(2, row, rec.fCreMediaVoti == 0 ? QString() : FormatGeneral(RoundTo2(rec.fCreMediaVoti)));
    grGrid->SetCells(3, row, rec.sBndMed);
    grGrid->SetCells(4, row, rec.sBndCre);
    grGrid->SetCells(5, row, CreditNumber(rec.iCrePerMedia));
    // The number is the cell's content, but grGridDrawCell fills the cell with the matching
    // colour.
    grGrid->SetCells(6, row, QString::number(rec.DebtsState));
    grGrid->SetCells(7, row, CreditNumber(rec.iCreFrmSco));
    grGrid->SetCells(8, row, CreditNumber(rec.iCreSosp));
    grGrid->SetCells(9, row, CreditNumber(rec.iCreRecup));
    grGrid->SetCells(10, row, CreditNumber(rec.iCreCredito));
    grGrid->SetCells(11, row, rec.sEncSDesc);
    grGrid->SetCells(12, row, CreditNoteFlag(rec));
}

void TfrqovCarCre::ShowCreditItem(int item)
{
    // In the single layout the items have columns of their own, so remembering the number is
    // enough. In the class layout the year cells are written again from the records for the new
    // item.
    CreditItem = item;
    if (Single())
        return;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
        for (int c = grGrid->nColIntest; c < grGrid->ColCount(); ++c)
            if (const auto rec = grGrid->Objects<TRecCre>(c, r))
                grGrid->SetCells(c, r, ItemText(*rec, item));
}

// ---- editing -----------------------------------------------------------------------------------------------------

bool TfrqovCarCre::Commit(int col, int row)
{
    // Moves the typed text into the record. It returns false only for text that cannot be stored,
    // and the record then keeps its old value. A cell with no record or no typed item returns
    // true, so leaving it is not hindered.
    const auto rec = RecordAt(col, row);
    if (!rec)
        return true;
    // In the single layout the column decides which number is meant; in the class layout it is the
    // item on show.
    const int item = Single() ? ItemOfColumn(col) : CreditItem;
    qint32* field = item >= 0 ? CreditField(*rec, item) : nullptr;
    if (!field)
        return true;
    // Blank text counts as 0 and "12" as 12. "abc", "-3" and a number too large for an int are
    // refused.
    const QString text = grGrid->Cells(col, row).trimmed();
    int value = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toInt(&ok);
        // A non-number and a negative number alike keep the cell; the save's check names them.
        if (!ok || value < 0)
            return false;
    }
    *field = value;
    return true;
}

// Deals with unsaved list changes before the lists switch to another credit. False means the user
// cancelled, and then nothing has been saved or reloaded.
bool TfrqovCarCre::SettleLists(int newCreId)
{
    struct Step {
        TfrqovCreItems* list;
        const char* question;
        int answer = IDNO;
    };
    Step steps[] = {
        {frCreSco, "Attenzione!\r\rNon sono stati salvati i crediti scolastici. \r\rSalvare i dati modificati?"},
        {frCreFrm, "Attenzione!\r\rNon sono stati salvati i crediti formativi. \r\rSalvare i dati modificati?"},
    };
    // Both questions first: Cancel in either leaves both lists as they were.
    for (Step& s : steps) {
        // An unmodified list is not asked about and keeps the preset answer IDNO, so it is not
        // saved below but is still reloaded.
        if (!s.list->ItemsModified)
            continue;
        s.answer = QzMessageDlg(QString::fromLatin1(s.question), mtWarning, {mbYes, mbNo, mbCancel}, mbYes);
        // Whatever is neither Yes nor No counts as Cancel.
        if (s.answer != IDYES && s.answer != IDNO)
            return false;
    }
    for (Step& s : steps) {
        // The save comes before the reload because LoadForCredit switches the list to the new
        // credit. After a No, that reload is what drops the changes.
        if (s.list->ItemsModified && s.answer == IDYES)
            s.list->SaveItems();
        s.list->LoadForCredit(newCreId);
    }
    return true;
}

void TfrqovCarCre::LoadLists(const std::shared_ptr<TRecCre>& rec)
{
    // Key 0 stands for no record or a credit not yet stored. The lists are loaded without asking
    // about changes; for a move between cells SettleLists does the asking.
    const int id = rec ? rec->iCreId : 0;
    frCreSco->LoadForCredit(id);
    frCreFrm->LoadForCredit(id);
}

// Runs before the cursor moves, so Col() and Row() still name the cell being left while the
// arguments name the one being entered. The typed value is settled first, then the lists, then the
// editing state for the new cell; a refusal in the first two steps keeps the cursor where it is.
void TfrqovCarCre::grGridSelectCell(int col, int row, bool& canSelect)
{
    TfrqovCarBs::grGridSelectCell(col, row, canSelect);
    canSelect = true;
    if (row < grGrid->nRowIntest || col < grGrid->nColIntest)
        return;
    const int oldCol = grGrid->Col();
    const int oldRow = grGrid->Row();
    const auto entering = RecordAt(col, row);
    // A year without a situation cannot carry a credit, so its cell is not opened for typing.
    const bool situation = entering && entering->iSitId != 0;

    // The cell being left: typed numbers only where they can be typed.
    bool commit = false;
    bool editing = false;
    if (Single()) {
        // Only the five number columns are stored back; the encomio and note columns hold
        // descriptions, which Commit has no field for.
        commit = ItemOfColumn(oldCol) >= 0;
        editing = ItemOfColumn(col) >= 0 && situation;
    } else {
        TdmqovActivations* act = dmqovActivations();
        // Typing is off while act->SingleWindowOpen is set, and for items 5 and 6, whose cells
        // show a description or a flag and not the value itself.
        const bool locked = (act && act->SingleWindowOpen) || CreditItem >= 5;
        const auto leaving = RecordAt(oldCol, oldRow);
        commit = !locked && leaving && leaving->iSitId != 0;
        editing = !locked && situation;
    }
    // This comes before the lists: a refused number has to stop the move before any list is saved
    // or switched to the other credit.
    if (commit && !Commit(oldCol, oldRow)) {
        canSelect = false;
        ShowRefusedValue(oldCol, oldRow);
        return;
    }
    if (col == oldCol && row == oldRow)
        return;  // a check of the current cell, no move

    // An entered cell without a record or a stored credit gives key 0 to the lists.
    if (!SettleLists(entering ? entering->iCreId : 0)) {
        canSelect = false;
        return;
    }
    SetEditing(editing);
    // In the single layout the picker is offered by column: 11 is the encomio and 12 the note.
    if (Single())
        aFormSel->setEnabled(col == 11 || col == 12);
    UpdateRowSummary(row);
}

void TfrqovCarCre::grGridDrawCell(int col, int row, const QRect& rect)
{
    if (row < grGrid->nRowIntest || !grGrid->Canvas())
        return;
    QPainter& p = *grGrid->Canvas();
    if (Single()) {
        // The five heading columns keep their normal look, even in a year without a situation.
        if (col < 5)
            return;
        const auto rec = grGrid->Objects<TRecCre>(1, row);
        if (!rec)
            return;
        // Black marks a year in which the pupil has no situation and nothing can be typed.
        if (rec->iSitId == 0) {
            p.fillRect(rect, Qt::black);
        } else if (col == 6) {
            // State 1 is red, 2 is yellow and the rest green, in step with DebtsStateOf and the
            // legend.
            const QColor colour = rec->DebtsState == 1   ? QColor(255, 0, 0)
                                  : rec->DebtsState == 2 ? QColor(255, 255, 0)
                                                         : QColor(0, 128, 0);
            p.fillRect(rect, colour);
        }
        return;
    }
    if (col < grGrid->nColIntest)
        return;
    if (const auto rec = grGrid->Objects<TRecCre>(col, row); rec && rec->iSitId == 0)
        p.fillRect(rect, Qt::black);
}

void TfrqovCarCre::grGridKeyPress(QChar& key)
{
    // Character 8 is Backspace. While the cell is open for typing the key belongs to the editor;
    // here it removes an encomio or a note, which cannot be edited as text.
    if (key != QChar(8) || (grGrid->Options() & goEditing))
        return;
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    const auto rec = RecordAt(col, row);
    if (!rec)
        return;
    // The item comes from the column in the single layout and from CreditItem in the class one,
    // giving 5 for the encomio and 6 for the note.
    const int which = Single() ? (col == 11 ? 5 : col == 12 ? 6 : -1) : CreditItem;
    if (which == 5) {
        // Both fields go together: the saves and IsCreditEmpty look at the id, while the cell
        // shows the description.
        rec->iEncId = 0;
        rec->sEncSDesc.clear();
    } else if (which == 6) {
        rec->bCreNota.clear();
    }
    if (!Single() || which >= 5)
        grGrid->SetCells(col, row, QString());
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

void TfrqovCarCre::aCrePerMediaExecute(QAction* sender)
{
    if (!sender)
        return;
    SetHint(sender->text() + u' ');
    UpdateContextBar();
    // The action is recognised by its object name, compared in upper case, and its position in the
    // list below is the item number.
    const QString name = sender->objectName().toUpper();
    static const char* const names[] = {"ACREPERMEDIA", "ACREFRMSCO", "ACRESOSP", "ACRERECUP",
                                        "ACREDITO",     "AENCOMIO",   "ACRENOTA"};
    int item = -1;
    for (int i = 0; i < 7; ++i)
        if (name == QLatin1String(names[i]))
            item = i;
    if (item < 0)
        return;
    ShowCreditItem(item);
    aFormSel->setEnabled(item >= 5 && grGrid->ColCount() > 1);
    TdmqovActivations* act = dmqovActivations();
    // The same conditions that grGridSelectCell uses for the class layout. They are tested again
    // here because changing the item moves no cursor, so that handler does not run.
    SetEditing(item < 5 && !(act && act->SingleWindowOpen) && CurrentRecord() && CurrentRecord()->iSitId != 0);
    ItemShown();
}

void TfrqovCarCre::aFormSelExecute()
{
    TfrqovCarBs::aFormSelExecute();
    const int which = Single() ? (grGrid->Col() == 11 ? 5 : grGrid->Col() == 12 ? 6 : -1) : CreditItem;
    if (which != 5 && which != 6)
        return;
    // The picker opens on what the record holds: its encomio id, or its note as text. Without a
    // record it starts from 0 or an empty note.
    const auto rec = CurrentRecord();
    TfmqovSelItem* picker = TfmqovSelItem::ForGrid(this, grGrid);
    if (which == 5) {
        picker->CurrentId = rec ? rec->iEncId : 0;
        picker->PrepareList(21);
    } else {
        picker->meNota->setPlainText(rec ? rec->bCreNota.join(u'\n') : QString());
        picker->PrepareList(22);
    }
    picker->show();
}

void TfrqovCarCre::SetReadOnly(bool readOnly)
{
    // Leaving read-only mode does not open the cells for items 5 and 6, which are filled through
    // the picker.
    SetEditing(!readOnly && CreditItem < 5);
    for (QAction* a : {aSave, aFormSel, aCalcCreMed, aCalcCreAttr})
        a->setEnabled(!readOnly);
}

void TfrqovCarCre::FrameEnter(QObject* sender)
{
    TfrQzBase::FrameEnter(sender);
    TdmqovActivations* act = dmqovActivations();
    // With the picker open, coming back to this frame shows or hides it according to the current
    // cell, and fills it again for the current record when the cell offers a choice.
    if (act && act->PickerOpen) {
        const int col = grGrid->Col();
        const bool offers = Single() ? col == 11 || col == 12 : CreditItem == 5 || CreditItem == 6;
        if (IqovItemPicker* picker = qovItemPicker())
            offers ? picker->ShowPicker() : picker->HidePicker();
        if (offers)
            aFormSelExecute();
    }
    // The debts are read again on entry, so a change stored since the load shows up in the
    // colours. The repaint is needed because the colour comes from DebtsState through
    // grGridDrawCell.
    if (Single()) {
        for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r)
            if (const auto rec = grGrid->Objects<TRecCre>(1, r)) {
                ReadDebtsState(*rec);
                grGrid->SetCells(6, r, QString::number(rec->DebtsState));
            }
        grGrid->InvalidateGrid();
    }
}

void TfrqovCarCre::FrameResize()
{
    TfrqovCarBs::FrameResize();
    // A resize can only be shared out once the constructor has built the splitter.
    if (!spCre)
        return;
    if (Single()) {
        const int h = spCre->height();
        // The odd pixel goes to the grid: a height of 301 gives 151 and 150.
        spCre->setSizes({h - h / 2, h / 2});
        const int w = width();
        spItems->setSizes({w / 2, std::max(0, w - w / 2 - 3)});
    } else {
        const int w = spCre->width();
        spCre->setSizes({w - w / 2, w / 2});
        const int h = spItems->height();
        // The 3 is the handle width set in the constructor. A height of 403 gives 200 for each
        // list; in a very low window the second size is held at 0 instead of going negative.
        spItems->setSizes({(h - 3) / 2, std::max(0, h - (h - 3) / 2 - 3)});
    }
}

void TfrqovCarCre::resizeEvent(QResizeEvent* event)
{
    TfrqovCarBs::resizeEvent(event);
    FrameResize();
}

// ---- calculations ------------------------------------------------------------------------------------------------

double TfrqovCarCre::GradesGridAverage()
{
    // Averages the grades on the linked grades grid. It returns 0 when there is no such grid or no
    // grade counts, and ComputeAverageBand takes that as "no average".
    TqurStringGrid* grid = LinkedGradesGrid;
    if (!grid)
        return 0;
    TdmqovDataSets* dm = dmqovDataSets();
    std::vector<int> rows;
    if (Single()) {
        for (int r = grid->nRowIntest; r < grid->RowCount(); ++r)
            rows.push_back(r);
    } else {
        // In the class layout just the current pupil counts, and the linked grid has him one row
        // lower: row 4 here is row 5 there. In the single layout the rows all belong to the same
        // pupil.
        rows.push_back(grGrid->Row() + 1);
    }
    double sum = 0;
    int count = 0;
    for (int r : rows) {
        if (r < grid->nRowIntest || r >= grid->RowCount())
            continue;
        const auto pupil = Single() ? nullptr : grid->Objects<TRecAna>(0, r);
        for (int c = grid->nColIntest; c < grid->ColCount(); ++c) {
            const auto cmp = grid->ComponentOf(c, r);
            const auto rec = grid->Objects<TRecVot>(c, r);
            // A grade counts only if its component and its value both enter the average and the
            // record is not locked.
            if (!cmp || !cmp->bInMedia || !rec || !rec->bValInMed || rec->Locked)
                continue;
            const auto subject = grid->SubjectOf(c, r);
            if (!subject)
                continue;
            // The single layout reads the flag on the subject. In the class layout the data module
            // decides from the subject and the pupil's iPstId, so without a pupil or a data module
            // the grade is left out.
            if (Single() ? !subject->bInMedia
                         : !(pupil && dm && dm->IsSubjectInAverage(subject->iMatRmaId, pupil->iPstId)))
                continue;
            sum += rec->iValDato;
            ++count;
        }
    }
    // The count is tested first to avoid dividing by zero. Grades 7, 8 and 8 give 23 / 3, rounded
    // by RoundTo2.
    return count == 0 ? 0 : RoundTo2(sum / count);
}

// Works out the average, stores it in the record with the band it falls into, and returns the
// band's lowest and highest credit. The pair 0, 0 means that no band applies. The credit itself is
// left to the caller.
std::pair<int, int> TfrqovCarCre::ComputeAverageBand(TRecCre& rec, int year)
{
    TdmqovDataSets* dm = dmqovDataSets();
    double average = 0;
    // For the current school year the grades come from the linked grid instead of storage, so what
    // stands there now is what counts. The value 2 is also the iSfiId that GradesSql selects.
    if (dm && dm->SfiId == 2 && year == Session.AnsId && LinkedGradesGrid) {
        average = GradesGridAverage();
    } else {
        scdMedVot->Close();
        double sum = 0;
        int count = 0;
        const bool segreteria = IsSegreteria();
        if (segreteria)
            scdMedVot->Params().ParamByName(QStringLiteral("iSitId")).SetAsInteger(rec.iSitId);
        scdMedVot->Open();
        try {
            TField* fSit = scdMedVot->FieldByName(QStringLiteral("iSitId"));
            TField* fValue = scdMedVot->FieldByName(QStringLiteral("iScaLivValore"));
            for (scdMedVot->First(); !scdMedVot->Eof(); scdMedVot->Next()) {
                // The statement has already narrowed the rows to the situation; in the file the
                // other situations' grades must be passed over here.
                if (!segreteria && fSit->AsInteger() != rec.iSitId)
                    continue;
                sum += fValue->AsFloat();
                ++count;
            }
        } catch (...) {
            scdMedVot->Close();
            throw;
        }
        scdMedVot->Close();
        average = count == 0 ? 0 : RoundTo2(sum / count);
    }
    rec.fCreMediaVoti = average;

    // The bands have whole bounds, so they are matched on the integer part: 7.67 gives 7. A key of
    // 0 means there are no usable grades, and the record's band is cleared.
    const int key = static_cast<int>(average);
    if (key == 0) {
        rec.iBndId = 0;
        rec.sBndDesc.clear();
        rec.sBndCre.clear();
        rec.sBndMed.clear();
        return {0, 0};
    }
    struct Found {
        int id = 0, creMin = 0, creMax = 0;
        QString desc, cre, med;
    };
    // Two kinds of match are collected in one pass. A band with equal bounds fits only a whole
    // average, so 6.0 prefers a band 6-6 over 6-7. Otherwise the lower bound is included and the
    // upper one is not: key 7 falls in 7-8, key 8 does not.
    std::optional<Found> exact, within;
    const bool whole = average == std::floor(average);
    scdBnd->Close();
    scdBnd->Open();
    try {
        const auto i = [&](const char* n) { return scdBnd->FieldByName(QString::fromLatin1(n))->AsInteger(); };
        const auto s = [&](const char* n) { return scdBnd->FieldByName(QString::fromLatin1(n))->AsString(); };
        for (scdBnd->First(); !scdBnd->Eof(); scdBnd->Next()) {
            // Bands are defined per course year, so those of other years are ignored.
            if (i("iAcsId") != rec.iAcsId)
                continue;
            const int min = i("iBndMedMin");
            const int max = i("iBndMedMax");
            const Found band{i("iBndId"), i("iBndCreMin"), i("iBndCreMax"), s("sBndDesc"), s("sBndCre"), s("sBndMed")};
            // The last matching band wins in each scan.
            if (whole && min == key && max == key)
                exact = band;
            if (min <= key && key < max)
                within = band;
        }
    } catch (...) {
        scdBnd->Close();
        throw;
    }
    scdBnd->Close();
    const std::optional<Found>& band = exact ? exact : within;
    if (!band)
        return {0, 0};
    rec.iBndId = band->id;
    rec.sBndDesc = band->desc;
    rec.sBndCre = band->cre;
    rec.sBndMed = band->med;
    return {band->creMin, band->creMax};
}

void TfrqovCarCre::aCalcCreMedExecute()
{
    const auto rec = CurrentRecord();
    // A year without a situation takes nothing, as it takes no typing.
    if (!rec || rec->iSitId == 0)
        return;
    // The average and band in the record are renewed whatever the user answers below; the question
    // concerns the credit alone.
    const auto [min, max] = ComputeAverageBand(*rec, rec->iAnsId);
    // An unset credit takes the band's minimum and one within the band is kept. With a band of 9
    // to 10, a credit of 0 becomes 9, a 10 stays, and an 11 leads to the question, where Yes makes
    // it 9.
    if (rec->iCrePerMedia == 0) {
        rec->iCrePerMedia = min;
    } else if (rec->iCrePerMedia < min || rec->iCrePerMedia > max) {
        const QString question =
            QStringLiteral("Il credito per media risultante dal calcolo è diverso da quello caricato. \r\rIl credito "
                           "per media calcolato è compreso tra %1 e %2 \rIl credito per media caricato è %3 \r\r"
                           "Aggiornare con il nuovo valore? \r")
                .arg(min)
                .arg(max)
                .arg(rec->iCrePerMedia);
        if (QzMessageDlg(question, mtInformation, {mbYes, mbNo}, mbYes) == IDYES)
            rec->iCrePerMedia = min;
    }
    if (Single())
        ShowRow(grGrid->Row(), *rec);
    else
        ShowCreditItem(CreditItem);
    grGrid->Modificato = true;
    UpdateRowSummary(grGrid->Row());
}

void TfrqovCarCre::aCalcCreAttrExecute()
{
    const auto rec = CurrentRecord();
    if (!rec || rec->iSitId == 0)
        return;
    const int col = grGrid->Col();
    const int row = grGrid->Row();
    // The year before is the row above in the single layout and the column to the left in the
    // class one. The first year has none, and the test keeps the headings from being taken for it.
    std::shared_ptr<TRecCre> previous;
    if (Single() && row > grGrid->nRowIntest)
        previous = RecordAt(col, row - 1);
    else if (!Single() && col > grGrid->nColIntest)
        previous = RecordAt(col - 1, row);
    // Credit suspended in the year before becomes this year's recovered credit. If none was
    // suspended, a recovered value already entered is kept.
    if (previous && previous->iCreSosp > 0)
        rec->iCreRecup = previous->iCreSosp;
    // With 9 for the average, 1 for iCreFrmSco and 2 suspended the year before, the credit becomes
    // 10 and the recovered item 2; the recovered part is not added in.
    rec->iCreCredito = rec->iCrePerMedia + rec->iCreFrmSco;
    if (Single())
        ShowRow(row, *rec);
    else
        ShowCreditItem(CreditItem);
    // The two items changed: closing asks before dropping them.
    grGrid->Modificato = true;
    UpdateRowSummary(row);
}

// ---- saving ------------------------------------------------------------------------------------------------------

void TfrqovCarCre::SaveToFiles()
{
    // Collects the records first and then hands SaveThroughFile three steps: check the file and
    // look up the dates, replace the rows, and give the records their keys.
    TClientDataSet& ds = *scdSitDati;
    // The records in the order they are written, each with its pupil; the places the grid covers.
    struct Place {
        int ana;
        std::shared_ptr<TRecCre> rec;
    };
    std::vector<Place> places;
    QSet<CreditKey> covered;
    const auto visit = [&](int c, int r, int yearIndex) {
        const auto rec = grGrid->Objects<TRecCre>(c, r);
        const int ana = AnaIdOf(r);
        // A cell without a record or pupil is not marked as covered, so rows in the file are not
        // removed on its account.
        if (!rec || ana == 0)
            return;
        // The place is marked even if its record turns out empty; that is how a stored row
        // disappears when nothing is written in its stead.
        covered.insert(CreditKey{ana, YearAcsId(yearIndex)});
        places.push_back({ana, rec});
    };
    // A year is a row of the single layout, a column of the class one.
    ForEachSavedCell(!Single(), [&](int c, int r) { visit(c, r, Single() ? r : c); });

    // Start and end dates by school year id, looked up once per year and not once per record.
    QHash<int, std::pair<QVariant, QVariant>> years;
    std::vector<std::pair<std::shared_ptr<TRecCre>, int>> keys;
    FileSave steps;
    steps.check = [&] {
        RequireFields(ds, CreditColumnNames());
        TdmqovDataSets* dm = dmqovDataSets();
        for (const Place& p : places) {
            if (years.contains(p.rec->iAnsId))
                continue;
            const auto date = [&](const char* column) {
                const QVariant v = dm ? dm->GetYearValue(p.rec->iAnsId, QString::fromLatin1(column)) : QVariant();
                // An invalid variant marks a date that was not found, and the writing step then
                // leaves that column unset.
                return VarIsEmptyOrNull(v) ? QVariant() : v;
            };
            years.insert(p.rec->iAnsId, {date("dAnsNorvaInizio"), date("dAnsNorvaFine")});
        }
    };
    steps.replace = [&] {
        // With a filter on, hidden rows would be missed by both the search for the highest key and
        // the deletions.
        ds.SetFiltered(false);
        TField* fAna = ds.FieldByName(QStringLiteral("iAnaId"));
        TField* fAcs = ds.FieldByName(QStringLiteral("iAcsId"));
        TField* fId = ds.FieldByName(QStringLiteral("iCreId"));
        // New keys above every key of the file: an item linked to a removed credit never passes to a new one.
        int highest = 0;
        // This runs before the deletions so that the keys of rows about to go count as well. If
        // the highest is 57, the first new credit gets 58.
        for (ds.First(); !ds.Eof(); ds.Next())
            highest = std::max(highest, fId->IsNull() ? 0 : fId->AsInteger());
        ds.First();
        while (!ds.Eof()) {
            // Deleting makes the following row current, so moving on as well would skip one. Rows
            // of pupils or years outside the grid stay in the file.
            if (covered.contains(CreditKey{fAna->AsInteger(), fAcs->AsInteger()}))
                ds.Delete();
            else
                ds.Next();
        }
        for (const Place& place : places) {
            const TRecCre& rec = *place.rec;
            // An empty credit is still written when the year has a situation, because on loading
            // the file is where iSitId, class and school year come from. Without that row the year
            // would turn black and refuse typing.
            if (IsCreditEmpty(rec) && rec.iSitId == 0)
                continue;
            // A credit that already has a key keeps it, so the list items tied to that key still
            // belong to it.
            const int id = rec.iCreId != 0 ? rec.iCreId : ++highest;
            const auto year = years.value(rec.iAnsId);
            ds.Append();
            const auto set = [&](const char* n, const QVariant& v) {
                ds.FieldByName(QString::fromLatin1(n))->SetAsVariant(v);
            };
            set("iCreId", id);
            set("iSitId", rec.iSitId);
            set("sClsSDesc", rec.sClsSDesc);
            set("sAnnoScol", rec.sAnnoScol);
            set("fCreMediaVoti", rec.fCreMediaVoti);
            set("iBndId", rec.iBndId);
            set("sBndMed", rec.sBndMed);
            set("sBndDesc", rec.sBndDesc);
            set("sBndCre", rec.sBndCre);
            set("iCrePerMedia", rec.iCrePerMedia);
            set("iCreOutBanda", rec.iCreOutBanda);
            set("iCreFrmSco", rec.iCreFrmSco);
            set("iCreSosp", rec.iCreSosp);
            set("iCreRecup", rec.iCreRecup);
            set("iCreCredito", rec.iCreCredito);
            set("iEncId", rec.iEncId);
            set("sEncSDesc", rec.sEncSDesc);
            set("bCreNota", rec.bCreNota.join(QStringLiteral("\r\n")));
            set("iAcsId", rec.iAcsId);
            set("iAnsId", rec.iAnsId);
            set("iAnaId", place.ana);
            for (const auto& [n, v] : {std::pair{"dInsert", year.first}, std::pair{"dStart", year.first},
                                       std::pair{"dEnd", year.second}})
                if (v.isValid())
                    set(n, v);
            ds.Post();
            // The keys are noted and not yet put into the records, which stay as they were until
            // the commit step runs.
            keys.emplace_back(place.rec, id);
        }
    };
    steps.commit = [&] {
        for (auto& [rec, id] : keys)
            rec->iCreId = id;
    };
    SaveThroughFile(ds, steps);
}

void TfrqovCarCre::SaveToDatabase()
{
    Cursors::ScopedOverride hourglass(Qt::WaitCursor);
    TdmqovDataSets* dm = dmqovDataSets();
    const auto param = [](TSQLQuery* q, const char* name) -> TParam& {
        return q->Params().ParamByName(QString::fromLatin1(name));
    };
    // Zeros, a zero average and a blank note are stored as null.
    const auto values = [&](TSQLQuery* q, const TRecCre& rec) {
        // FillRecord reads null back as 0, so this loses nothing on the next load.
        const auto integer = [&](const char* n, int v) { param(q, n).Value = v == 0 ? VarNull() : QVariant(v); };
        integer("iCreCredito", rec.iCreCredito);
        integer("iCrePerMedia", rec.iCrePerMedia);
        integer("iBndId", rec.iBndId);
        integer("iCreOutBanda", rec.iCreOutBanda);
        integer("iCreFrmSco", rec.iCreFrmSco);
        integer("iCreSosp", rec.iCreSosp);
        integer("iCreRecup", rec.iCreRecup);
        integer("iEncId", rec.iEncId);
        param(q, "fCreMediaVoti").Value = rec.fCreMediaVoti == 0 ? VarNull() : QVariant(rec.fCreMediaVoti);
        const QString note = rec.bCreNota.join(QStringLiteral("\r\n"));
        param(q, "bCreNota").Value = note.trimmed().isEmpty() ? VarNull() : QVariant(note);
    };
    const auto save = [&](const std::shared_ptr<TRecCre>& rec) {
        if (!rec)
            return;
        // The key and the content decide together: stored and empty is deleted, stored with
        // content is updated, new with content is inserted, and new and empty is passed over.
        const bool empty = IsCreditEmpty(*rec);
        if (rec->iCreId != 0 && empty) {
            param(qquDel, "iCreId").SetAsInteger(rec->iCreId);
            RunInTransaction([&] { qquDel->ExecSQL(); });
            // With the key gone, content entered later is inserted as a new credit instead of
            // updating a row that no longer exists.
            rec->iCreId = 0;
        } else if (rec->iCreId != 0) {
            values(qquUpd, *rec);
            param(qquUpd, "iCreId").SetAsInteger(rec->iCreId);
            RunInTransaction([&] { qquUpd->ExecSQL(); });
        } else if (!empty) {
            const auto date = [&](const char* column) {
                const QVariant v = dm ? dm->GetYearValue(rec->iAnsId, QString::fromLatin1(column)) : QVariant();
                // The whole part of a date-time is the day, so flooring removes the time. A
                // missing date or data module gives null.
                return VarIsEmptyOrNull(v) ? VarNull() : VarFromDateTime(std::floor(VarAsDateTime(v)));
            };
            const QVariant start = date("dAnsNorvaInizio");
            values(qquIns, *rec);
            param(qquIns, "iSitId").SetAsInteger(rec->iSitId);
            // Insertion and start date both take the first day of the school year, not today's
            // date.
            param(qquIns, "dInsert").Value = start;
            param(qquIns, "dStart").Value = start;
            param(qquIns, "dEnd").Value = date("dAnsNorvaFine");
            // InsertAndReadKey takes no arguments, so the parameters of the insert and of the
            // query that finds its key must be set before the call.
            param(qquFnd, "iSitId").SetAsInteger(rec->iSitId);
            param(qquFnd, "iAnsId").SetAsInteger(rec->iAnsId);
            rec->iCreId = InsertAndReadKey();
        }
    };
    ForEachSavedCell(!Single(), [&](int c, int r) { save(grGrid->Objects<TRecCre>(c, r)); });
    // Reached only when no save has thrown; after a failure the grid still counts as modified.
    grGrid->Modificato = false;
    // The lists show the items of the record the teacher is on.
    LoadLists(CurrentRecord());
}

// ---- the class window --------------------------------------------------------------------------------------------

void TfrqovCarCre::LoadFromClassWindow()
{
    // Fills the single layout from row ClassRow1 of the class window's grid, so that values not
    // yet saved there come along. The year in column r of that grid becomes row r here.
    TfrqovCarBs::LoadFromClassWindow();
    TqurStringGrid* classGrid = ClassKindGrid(6);
    // Without a usable class grid or row the credits are read from storage instead.
    if (!classGrid || ClassRow1 < 1 || ClassRow1 >= classGrid->RowCount()) {
        LoadData();
        return;
    }
    grGrid->Modificato = false;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount(); ++r) {
        // The rows get copies, so edits made here do not reach the class grid until
        // CopyToClassWindow runs. Years for which that grid has no column or record keep the
        // initial state.
        auto rec = std::make_shared<TRecCre>();
        InitRecCre(*rec);
        if (r < classGrid->ColCount())
            if (const auto source = classGrid->Objects<TRecCre>(r, ClassRow1))
                *rec = *source;
        grGrid->SetObjects(1, r, rec);
        ShowRow(r, *rec);
    }
}

void TfrqovCarCre::CopyToClassWindow()
{
    // The way back from LoadFromClassWindow: row r returns to column r of the class row. The
    // records are copied again so that the two windows do not share objects.
    TqurStringGrid* classGrid = ClassKindGrid(6);
    if (!classGrid || ClassRow1 < 1 || ClassRow1 >= classGrid->RowCount())
        return;
    for (int r = grGrid->nRowIntest; r < grGrid->RowCount() && r < classGrid->ColCount(); ++r)
        if (const auto rec = grGrid->Objects<TRecCre>(1, r))
            classGrid->SetObjects(r, ClassRow1, std::make_shared<TRecCre>(*rec));
    // The frame that holds the class grid is found by climbing its parents. It rewrites its cells
    // for the item it is showing, since the new records alone do not change the texts.
    for (QObject* o = classGrid->parent(); o; o = o->parent())
        if (auto* frame = qobject_cast<TfrqovCarCre*>(o)) {
            frame->ShowCreditItem(frame->CreditItem);
            break;
        }
}

// ---- statements of "Segreteria" ----------------------------------------------------------------------------------

QString TfrqovCarCre::LoadSql()
{
    // Credits are joined with LEFT JOIN, so a year with a situation and no credit still gives a
    // row: iCreId is null but iSitId is set, and the cell can be typed into. The limit of year 3
    // matches the first year in Prepare. The sort order decides which row LoadData keeps if a year
    // occurs twice. The aliases are the names FillRecord looks for.
    return QStringLiteral(
        "SELECT Sit.iSitId, Cre.iCreId, Cls.sClsDesc AS sClsSDesc, CAST(Ans.iAnsValore AS VARCHAR(4)) || '/' || "
        "CAST(Ans.iAnsValore + 1 AS VARCHAR(4)) AS sAnnoScol, Cre.fCreMediaVoti, Cre.iBndId, "
        "CAST(Bnd.iBndMedMin AS VARCHAR(4)) || '-' || CAST(Bnd.iBndMedMax AS VARCHAR(4)) AS sBndMed, "
        "CAST(Bnd.iBndCreMin AS VARCHAR(4)) || '-' || CAST(Bnd.iBndCreMax AS VARCHAR(4)) AS sBndCre, Bnd.sBndDesc, "
        "Cre.iCrePerMedia, Cre.iCreOutBanda, Cre.iCreFrmSco, Cre.iCreSosp, Cre.iCreRecup, Cre.iCreCredito, "
        "Cre.iEncId, Enc.sEncSDesc, Cre.bCreNota, Cls.iAcsId, Ans.iAnsId, Sit.iAnaId, Cre.dInsert, Cre.dStart, "
        "Cre.dEnd FROM TSit_Situazioni Sit INNER JOIN TAns_AnniScolast Ans ON (Sit.dStart BETWEEN "
        "Ans.dAnsNorvaInizio AND Ans.dAnsNorvaFine) LEFT JOIN TClsPst Pst ON (Pst.iClsPstId = Sit.iClsPstId) "
        "LEFT JOIN TCls_Classi Cls ON (Cls.iClsId = Pst.iClsId) LEFT JOIN TAcs_AnniCorso Acs ON (Acs.iAcsId = "
        "Cls.iAcsId) LEFT JOIN TSitStaFin TStaFin ON (TStaFin.iSitId = Sit.iSitId) LEFT JOIN TCRE_CREDITI Cre ON "
        "(Cre.iSitId = Sit.iSitId) LEFT JOIN TBnd_Bande Bnd ON (Bnd.iBndId = Cre.iBndId) LEFT JOIN TEnc_Encomio "
        "Enc ON (Enc.iEncId = Cre.iEncId) WHERE Sit.iAnaId = :iAnaId AND Sit.iSitOrdine = 1 AND "
        "Acs.iAcsAnnoCorso >= 3 AND (TStaFin.iStaFinId IN (1, 3, 5) OR TStaFin.iStaFinId IS NULL) ORDER BY "
        "Cls.iClsOrdine");
}

QString TfrqovCarCre::DebtsSql()
{
    // A debt with no recorded outcome gives 0 through COALESCE and so counts as not made up.
    return QStringLiteral(
        "SELECT COALESCE(Des.iDesSufficiente, 0) AS iDesSufficiente, Deb.iSitId FROM TDeb_Debiti Deb LEFT JOIN "
        "TDesDed DD ON (DD.iDesDedId = Deb.iDesDedId) LEFT JOIN TDes_DebEsito Des ON (Des.iDesId = DD.iDesId) "
        "WHERE Deb.iSitId = :iSitId");
}

QString TfrqovCarCre::GradesSql()
{
    // The value is renamed to iScaLivValore, the field name ComputeAverageBand reads in both
    // modes; it is read as a floating-point number, so fractions are kept. Only grades whose level
    // and component count towards the average are returned.
    return QStringLiteral(
        "SELECT Liv.fScaLivValore AS iScaLivValore, Vot.iSitId FROM TVOT_VOTI Vot INNER JOIN TScaLiv Liv ON "
        "(Liv.iScaLivId = Vot.iScaLivId) INNER JOIN TClsMatCmp CMC ON (CMC.iClsMatCmpId = Vot.iClsMatCmpId) INNER "
        "JOIN TCmpSca CS ON (CS.iCmpScaId = CMC.iCmpScaId) INNER JOIN TClsSesMat CSM ON (CSM.iClsSesMatId = "
        "CMC.iClsSesMatId) INNER JOIN TClsSes CSes ON (CSes.iClsSesId = CSM.iClsSesId) INNER JOIN TAnsSesDwg TAsd "
        "ON (TAsd.iAnsSesDwgId = CSes.iAnsSesDwgId) WHERE Vot.iSitId = :iSitId AND Liv.iScaLivInMedia = 1 AND "
        "CS.iCmpScaInMedia = 1 AND TAsd.iSfiId = 2");
}

QString TfrqovCarCre::BandsSql()
{
    // Returns the bands of every course year; ComputeAverageBand picks its year by iAcsId. Sorting
    // by iBndId settles which band is last, and so which one wins when several match.
    return QStringLiteral(
        "SELECT Bnd.iBndId, Bnd.iAcsId, CAST(Acs.iAcsAnnoCorso AS VARCHAR(4)) || ' Anno' AS sAcsLDesc, "
        "Bnd.sBndDesc, Bnd.iBndMedMin, Bnd.iBndMedMax, Bnd.iBndCreMin, Bnd.iBndCreMax, CAST(Bnd.iBndMedMin AS "
        "VARCHAR(4)) || '-' || CAST(Bnd.iBndMedMax AS VARCHAR(4)) AS sBndMed, CAST(Bnd.iBndCreMin AS VARCHAR(4)) "
        "|| '-' || CAST(Bnd.iBndCreMax AS VARCHAR(4)) AS sBndCre, Bnd.dDelete, Bnd.iLocked FROM TBnd_Bande Bnd "
        "LEFT JOIN TAcs_AnniCorso Acs ON (Acs.iAcsId = Bnd.iAcsId) ORDER BY Bnd.iBndId");
}
