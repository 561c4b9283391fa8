/*
 * Implements the floating picker that offers a value for the current cell of a grid: a searchable
 * list, a calendar or a memo, depending on a kind number. PrepareList builds the page for a kind
 * and stores the kind in ItemCode. "Assegna" and the two arrows go through AssignAndMove, which
 * writes the choice into the cell and the record behind it, moves the grid's selection and lets
 * FollowCell load the new cell. LoadKindValue must run before PrepareList, because the list
 * selects the row whose id is in CurrentId. The grid can disappear while the picker is open, so
 * its entry points test GridGone first.
 */
#include "grading/qovFSelItem.h"

#include "controls/ImgList.h"
#include "framework/QzUConfig.h"
#include "framework/QzUImgList.h"
#include "framework/QzURptQueryText.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "grading/qovRCarDeb.h"
#include "grading/qovRCarFin.h"
#include "grading/qovRCarVot.h"
#include "grading/qovUSGGrid.h"
#include "grading/qovUUtil.h"
#include "platform/Cursor.h"
#include "platform/FormatSettings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/Variant.h"
#include "platform/sql/SQLConnection.h"
#include "platform/ui/Beep.h"
#include "platform/ui/CharRefusal.h"
#include "platform/ui/DialogFlags.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// A guarded pointer: it becomes null by itself when the picker is destroyed, so Current never
// returns a dangling one.
QPointer<TfmqovSelItem> g_current;

bool SelIsIn(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The kinds answered from lvItems. Of the others, 10, 11 and 12 use the calendar, and 13, 20, 22
// and 23 the memo. A new kind must be added here and in the branches of PrepareList, LoadKindValue
// and WriteChoice.
bool ListKind(int k) { return SelIsIn(k, {0, 1, 2, 8, 9, 14, 15, 16, 17, 18, 19, 21, 25}); }
// Kinds 8, 16 and 17 list the teachers of the class; 9, 18 and 19 list those of the whole school
// for the same fields.
bool TeacherKind(int k) { return SelIsIn(k, {8, 9, 16, 17, 18, 19}); }

// A note's cell: "Si" when there is a text.
QString MemoFlag(const QString& text)
{
    return text.trimmed().isEmpty() ? QString() : QStringLiteral("Si");
}

// The memo's lines; an empty memo has none, and a last line break opens no line.
QStringList MemoLines(const QString& text)
{
    // "a\nb\n" splits into "a", "b" and an empty string, and the empty one is dropped, which
    // leaves two lines. An empty text splits into one empty string and so gives an empty list.
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A stored date; 0 is none.
QDate DateOrNone(TDateTime value)
{
    return value == 0 ? QDate() : QDateFromDateTime(value);
}

// A list kind's source and columns: file, filter, caption field, sub-item field, data field.
struct ListSource {
    QString file, filter, caption, sub, data;
};

// "Segreteria": the statement and its parameters in place of the file.
struct ListStatement {
    QString sql;
    QList<std::pair<QString, QVariant>> params;
};

// The school office's lists ("Segreteria"), with the files' column names.
QString ClassTeachersSql()
{
    // There is one row per subject, so a teacher with two subjects in the class comes twice;
    // PrepareList drops the repeats. The alias sDocNome must stay, since the list looks its
    // caption up by that name.
    return QStringLiteral("SELECT ClsMatAna.iAnaId, %1 AS sDocNome, ClsMatAna.iClsId FROM TClsMatAna ClsMatAna "
                          "INNER JOIN TAna_Anagrafiche Ana ON (Ana.iAnaId = ClsMatAna.iAnaId) WHERE "
                          "ClsMatAna.iClsId=:iClsId ORDER BY ClsMatAna.iMatId, ClsMatAna.iAnaId")
        .arg(qovTeacherNameSql(QStringLiteral("Ana")));
}
QString StaffSql()
{
    // "ORDER BY 2" sorts on the second column, the name expression put in for %1, and the id
    // settles equal names.
    return QStringLiteral("SELECT DocIst.iAnaId, %1 AS sDocNome FROM TDocIst DocIst INNER JOIN TAna_Anagrafiche Ana "
                          "ON (Ana.iAnaId = DocIst.iAnaId) WHERE DocIst.iDwgId=:iDwgId AND DocIst.iAnsId=:iAnsId "
                          "ORDER BY 2, DocIst.iAnaId")
        .arg(qovTeacherNameSql(QStringLiteral("Ana")));
}
const char* const kEncomiumsSql = "SELECT iEncId, sEncLDesc, sEncSDesc FROM TEnc_Encomio ORDER BY iEncId";

// A global value as an integer; Null when it was never set or is empty.
QVariant GlobalInt(const char* name)
{
    TQzGlobalValuesManager& values = QzGlobalValues();
    const QString key = QString::fromLatin1(name);
    // Tested before the value is read, so a name that was never set ends as Null and not as a
    // number.
    if (values.IndexOf(key) < 0)
        return VarNull();
    const QVariant v = values.GetValue(key);
    return VarIsEmptyOrNull(v) || VarToStr(v).trimmed().isEmpty() ? VarNull() : QVariant(VarAsInteger(v));
}

} // namespace

TfmqovSelItem::TfmqovSelItem(QObject* owner)
    : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmqovSelItem"));
    setWindowFlags(CloseOnlyDialogFlags(Qt::Tool) | Qt::WindowStaysOnTopHint);
    // The picker frees itself on closing, so nobody should keep a plain pointer to it.
    SetFreeOnClose(true);
    buOk->setText(QStringLiteral("Assegna"));
    // The button is neither default nor auto-default, so Enter in the search box or the memo does
    // not assign. The event filter gives Enter its meaning in the list.
    buOk->setDefault(false);
    buOk->setAutoDefault(false);
    // Cuts the connections from the button to this dialog that exist so far. Without this a click
    // would also run the inherited handler, next to the one connected below.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    connect(buOk, &QPushButton::clicked, this, [this] {
        QzRunGuarded([this] { buOkClick(); });
        // A click on the button took the keyboard from the grid: the teacher's next keys go to its cell again.
        if (!GridGone()) {
            Grid->window()->activateWindow();
            Grid->setFocus(Qt::OtherFocusReason);
        }
    });
    buCancel->setText(QStringLiteral("Chiudi"));
    buCancel->setAutoDefault(false);
    disconnect(buCancel, &QPushButton::clicked, this, nullptr);
    connect(buCancel, &QPushButton::clicked, this, [this] { buCancelClick(); });
    SetDesignWidth(313);
    // The row fits the picker's width: "Doc. istituto" at the left, "Assegna" and "Chiudi" at the right.
    MoveRowButton(buOk, 150);
    MoveRowButton(buCancel, 230);
    buDocIst = AddRowButton("buDocIst", QStringLiteral("Doc. istituto"), 8);
    buDocIst->setToolTip(QStringLiteral("Carica i docneti dell'istituto"));
    buDocIst->setAutoDefault(false);
    connect(buDocIst, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buDocIstClick(); }); });

    ilImages = new TImageList(16, 16, this);
    tbTools = new QToolBar(this);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    tbPrior = tbTools->addAction(QStringLiteral("Precedente"));
    tbPrior->setObjectName(QStringLiteral("tbPrior"));
    tbPrior->setToolTip(QStringLiteral("Cella precedente"));
    tbNext = tbTools->addAction(QStringLiteral("Successiva"));
    tbNext->setObjectName(QStringLiteral("tbNext"));
    tbNext->setToolTip(QStringLiteral("Cella successiva"));
    cbAll = new QCheckBox(QStringLiteral("Applica a tutta la colonna"), tbTools);
    cbAll->setObjectName(QStringLiteral("cbAll"));
    // A widget in a toolbar is shown and hidden through its action, so the action is kept and used
    // in place of cbAll itself.
    cbAllItem = tbTools->addWidget(cbAll);
    connect(tbPrior, &QAction::triggered, this, [this] { QzRunGuarded([this] { tbPriorClick(); }); });
    connect(tbNext, &QAction::triggered, this, [this] { QzRunGuarded([this] { tbNextClick(); }); });

    pSearch = new QWidget(this);
    pSearch->setObjectName(QStringLiteral("pSearch"));
    auto* searchLayout = new QHBoxLayout(pSearch);
    searchLayout->setContentsMargins(2, 2, 2, 2);
    laFind = new QLabel(QStringLiteral("Cerca"), pSearch);
    eFind = new QLineEdit(pSearch);
    eFind->setObjectName(QStringLiteral("eFind"));
    searchLayout->addWidget(laFind);
    searchLayout->addWidget(eFind, 1);
    connect(eFind, &QLineEdit::textChanged, this, [this] { eFindChange(); });

    lvItems = new QTreeWidget(this);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setRootIsDecorated(false);
    lvItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvItems->header()->setStretchLastSection(false);  // the columns keep the widths each kind gives them
    lvItems->installEventFilter(this);
    connect(lvItems, &QTreeWidget::itemSelectionChanged, this, [this] { lvItemsClick(); });
    connect(lvItems, &QTreeWidget::itemDoubleClicked, this, [this] { QzRunGuarded([this] { lvItemsDblClick(); }); });
    mcData = new TMonthCalendar(this);
    mcData->setObjectName(QStringLiteral("mcData"));
    // The calendar emits this on a double click or Enter on a date, so either one assigns it like
    // the button.
    connect(mcData, &QCalendarWidget::activated, this, [this] { QzRunGuarded([this] { buOkClick(); }); });
    meNota = new QPlainTextEdit(this);
    meNota->setObjectName(QStringLiteral("meNota"));
    // The character check runs first, so that meNotaChange judges the text as the check leaves it.
    connect(meNota, &QPlainTextEdit::textChanged, this, [this] {
        CharRefusal::KeepWin1252(meNota);
        meNotaChange();
    });

    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    ClientLayout()->setSpacing(0);
    ClientLayout()->addWidget(tbTools);
    ClientLayout()->addWidget(pSearch);
    ClientLayout()->addWidget(lvItems, 1);
    ClientLayout()->addWidget(mcData, 1);
    ClientLayout()->addWidget(meNota, 1);
    mcData->hide();
    meNota->hide();
    cbAllItem->setVisible(false);
    buDocIst->hide();
    resize(313, 250);

    scdTab = new TSQLClientDataSet(this);

    LastScale = 0;
    // No page has this code, so the first PrepareList for a valid kind always rebuilds.
    ItemCode = -1;
    buOk->setEnabled(false);
    if (TdmqovActivations* act = dmqovActivations()) {
        // Registers the picker with the activations module. ForGrid reuses a picker only while
        // PickerOpen is set, and FormClose and the destructor take the entry back.
        act->PickerOpen = true;
        act->Picker = this;
        // The office's notes and texts go to its database, not to files.
        if (act->IsSegreteria())
            CharRefusal::SetStore(this, CharRefusal::Store::SchoolDatabase);
    }
    g_current = this;
    qovSetItemPicker(this);
}

TfmqovSelItem::~TfmqovSelItem()
{
    // Cleared however the picker goes: closed, or destroyed with the frame that owns it.
    if (TdmqovActivations* act = dmqovActivations()) {
        // If another picker has registered itself meanwhile, its entry stays untouched.
        if (!act->Picker || act->Picker == this) {
            act->PickerOpen = false;
            act->Picker = nullptr;
        }
    }
    if (qovItemPicker() == this)
        qovSetItemPicker(nullptr);
}

TfmqovSelItem* TfmqovSelItem::Current()
{
    return g_current.data();
}

// Returns the open picker if there is one and otherwise creates it under the given owner. The
// existing picker is simply pointed at the new grid, so the caller still has to prepare the page
// for the cell.
TfmqovSelItem* TfmqovSelItem::ForGrid(QWidget* owner, TqurStringGrid* grid)
{
    TdmqovActivations* act = dmqovActivations();
    TfmqovSelItem* picker = Current();
    // A closed picker may still exist until it is freed, and g_current then still points to it.
    // PickerOpen, cleared in FormClose, keeps such a picker from being reused.
    if (!act || !act->PickerOpen || !picker)
        picker = QzCreateForm<TfmqovSelItem>(owner);
    picker->Grid = grid;
    return picker;
}

void TfmqovSelItem::FormCreate()
{
    TfmQzOkCancDlg::FormCreate();
    LoadImageListFromImageDLL(*ilImages, {QStringLiteral("PREVCELL"), QStringLiteral("NEXTCELL")}, ImgKindBitmap);
    // The icons are set only when both images were loaded; otherwise the actions keep their texts.
    if (ilImages->Count() >= 2) {
        tbPrior->setIcon(QIcon(QPixmap::fromImage(ilImages->Image(0))));
        tbNext->setIcon(QIcon(QPixmap::fromImage(ilImages->Image(1))));
    }
    LastScale = 0;
    buOk->setEnabled(false);
    ItemCode = -1;
}

void TfmqovSelItem::FormClose(TCloseAction& action)
{
    TfmQzOkCancDlg::FormClose(action);
    // Set after the inherited call so that nothing chosen there overrides it. The entry in the
    // activations module is cleared at once, because the destructor may run later.
    action = caFree;
    if (TdmqovActivations* act = dmqovActivations()) {
        act->PickerOpen = false;
        act->Picker = nullptr;
    }
}

// Tells whether the grid has been destroyed, and closes the picker in that case. After true the
// caller must return at once, without touching Grid.
bool TfmqovSelItem::GridGone()
{
    if (Grid)
        return false;
    close();
    return true;
}

// Climbs from the grid through its parents to the frame that holds it and returns that frame's
// session. The pointer refers to a member of the frame and is valid only as long as the frame
// lives; without such a frame it is null.
const TqovSession* TfmqovSelItem::GridSession() const
{
    for (QObject* o = Grid.data(); o; o = o->parent())
        if (auto* frame = qobject_cast<TfrqovCarBs*>(o))
            return &frame->Session;
    return nullptr;
}

bool TfmqovSelItem::ListShown() const
{
    // isHidden reports only the list's own state. isVisible would also be false while the whole
    // picker is hidden, and the selection would then not follow the cell.
    return !lvItems->isHidden();
}

// Gives the grid column whose object holds the record, which need not be the column of the cell.
// In window 1 with the selection in column 5 the record is in column 1, in window 3 it is in
// column 2, and in the remaining windows it is in the current column.
int TfmqovSelItem::RecordColumn() const
{
    if (!Grid)
        return 0;
    const int window = Grid->TipoCar();
    if (window == 1 || window == 2)
        return 1;
    return window == 3 ? 2 : Grid->Col();
}

// Shows the page for a kind. It is rebuilt when the kind differs from ItemCode or, for the level
// kinds 0 to 2, when the column's scale has changed; otherwise only the selected row is updated.
// Set CurrentId before calling, as the list is positioned on it at the end.
void TfmqovSelItem::PrepareList(int kind)
{
    if (GridGone())
        return;
    bool rebuild = kind != ItemCode;
    if (kind >= 0 && kind <= 2) {
        // The component's record sits in header row 1 in windows 0 and 2 and in row 0 elsewhere. A
        // column without a record counts as scale 0.
        const int headerRow = Grid->TipoCar() == 0 || Grid->TipoCar() == 2 ? 1 : 0;
        const auto cmp = Grid->Objects<TRecCmp>(Grid->Col(), headerRow);
        const int scale = cmp ? cmp->iScaId : 0;
        rebuild = rebuild || scale != LastScale;
        LastScale = scale;
    }
    if (rebuild) {
        buOk->setEnabled(false);
        ItemCode = kind;
        lvItems->clear();
        lvItems->setColumnCount(0);
        // The same data set serves all the lists, so file, statement, parameters and filter of the
        // previous kind are removed. A leftover parameter or filter would narrow the next list or
        // make it fail.
        scdTab->Close();
        scdTab->SetFileName(QString());
        scdTab->SetCommandText(QString());
        scdTab->Params().Clear();
        scdTab->SetFilter(QString());
        scdTab->SetFiltered(true);
        const bool list = ListKind(kind);
        lvItems->setVisible(list);
        pSearch->setVisible(list);
        // Assigning to the whole column is offered only for outcomes in window 0. AssignAndMove
        // and WriteChoice test this visibility too, so a tick left from earlier has no effect on
        // other pages.
        cbAllItem->setVisible(kind == 25 && Grid->TipoCar() == 0);
        mcData->setVisible(SelIsIn(kind, {10, 11, 12}));
        meNota->setVisible(SelIsIn(kind, {13, 20, 22, 23}));
        buDocIst->setVisible(TeacherKind(kind));

        TdmqovActivations* act = dmqovActivations();
        auto work = [act](const char* name) { return act ? act->WorkFile(QString::fromLatin1(name)) : QString(); };
        QStringList titles;
        QList<int> widths;
        ListSource src;
        // The component's scale id, which narrows the levels to the current column; 0 when the
        // column has no record.
        const int cmpId = [&] {
            const int headerRow = Grid->TipoCar() == 0 || Grid->TipoCar() == 2 ? 1 : 0;
            const auto cmp = Grid->Objects<TRecCmp>(Grid->Col(), headerRow);
            return cmp ? cmp->iCmpScaId : 0;
        }();
        const QStringList levelTitles{QStringLiteral("Descrizione lunga"), QStringLiteral("Descrizione breve")};
        const QStringList debtTitles{QStringLiteral("Descrizione"), QStringLiteral("Stato")};
        QString caption;
        if (kind >= 0 && kind <= 2) {
            caption = QStringLiteral("Seleziona Livello");
            titles = levelTitles;
            widths = {170, 100};
            // Kind 1 has its own file, while 0 and 2 share one and are told apart by iCmpScaTass.
            // For kind 2 and component scale 7 the filter is "iCmpScaTass = 1 AND iCmpScaId = 7".
            src = {kind == 1 ? work("LivVtp.xml") : work("LivVot_Tas.xml"),
                   kind == 1 ? QStringLiteral("iCmpScaId = %1").arg(cmpId)
                             : QStringLiteral("iCmpScaTass = %1 AND iCmpScaId = %2").arg(kind == 2 ? 1 : 0).arg(cmpId),
                   QStringLiteral("sValLDesc"), QStringLiteral("sValSDesc"), QStringLiteral("iValId")};
        } else if (TeacherKind(kind)) {
            caption = QStringLiteral("Seleziona docente");
            titles = {QStringLiteral("Nominativo")};
            widths = {250};
            const bool school = SelIsIn(kind, {9, 18, 19});
            const TqovSession* session = GridSession();
            // The school's file is taken whole, the class's file only for the class of the grid's
            // session. Without a session the filter asks for class 0.
            src = {school ? work("DocIst.xml") : work("DocCls.xml"),
                   school ? QString() : QStringLiteral("iClsId = %1").arg(session ? session->ClsId : 0),
                   QStringLiteral("sDocNome"), QString(), QStringLiteral("iAnaId")};
        } else if (SelIsIn(kind, {10, 11, 12})) {
            caption = QStringLiteral("Seziona data");
            // A calendar has a date selected from the start, so it can be assigned without a
            // click.
            buOk->setEnabled(true);
        } else if (SelIsIn(kind, {13, 20, 22, 23})) {
            caption = QStringLiteral("Inserisci nota");
        } else if (kind == 14) {
            caption = QStringLiteral("Tipo debito");
            titles = debtTitles;
            widths = {170, 100};
            src = {work("DebTip.xml"), {}, QStringLiteral("sDtdLDesc"), QStringLiteral("sDtpLDescNorva"),
                   QStringLiteral("iDtpDtdId")};
        } else if (kind == 15) {
            caption = QStringLiteral("Esito debito");
            titles = debtTitles;
            widths = {170, 100};
            src = {work("DebEsi.xml"), {}, QStringLiteral("sDedLDesc"), QStringLiteral("sDesLDescNorva"),
                   QStringLiteral("iDesDedId")};
        } else if (kind == 21) {
            caption = QStringLiteral("Encomio");
            titles = levelTitles;
            widths = {170, 100};
            src = {work("Enc_Encomio.xml"), {}, QStringLiteral("sEncLDesc"), QStringLiteral("sEncSDesc"),
                   QStringLiteral("iEncId")};
        } else if (kind == 25) {
            caption = QStringLiteral("Esito");
            titles = levelTitles;
            widths = {170, 100};
            src = {work("Esi_Esito.xml"), {}, QStringLiteral("sStaFinDettLDesc"),
                   QStringLiteral("sStaFinDettSDesc"), QStringLiteral("iPosFinId")};
        }
        ListStatement stm;
        if (list && act && act->IsSegreteria()) {
            // The same lists from the school office's database: the levels by kind and component, the class's
            // teachers, the staff of the main data owner group in the working year, and the small tables.
            if (kind >= 0 && kind <= 2) {
                stm.sql = TfrqovCarVot::LevelsSql(kind);
                // The statement for kind 1 gets no parameter. The component is not a parameter in
                // any of the three kinds but stays a filter on the rows read.
                if (kind != 1)
                    stm.params = {{QStringLiteral("iCmpScaTass"), kind == 2 ? 1 : 0}};
                src.filter = QStringLiteral("iCmpScaId = %1").arg(cmpId);
            } else if (TeacherKind(kind) && SelIsIn(kind, {9, 18, 19})) {
                // The main group is looked up only when a group is set; otherwise Null goes into
                // the parameter.
                const QVariant group = GlobalInt("QZUP_DwgId");
                stm.sql = StaffSql();
                stm.params = {{QStringLiteral("iDwgId"), VarIsNull(group) ? VarNull()
                                                                          : QVariant(GetMainDataOwnerGroup(
                                                                                VarAsInteger(group)))},
                              {QStringLiteral("iAnsId"), GlobalInt("QZUP_AnsId")}};
                src.filter.clear();
            } else if (TeacherKind(kind)) {
                const TqovSession* session = GridSession();
                stm.sql = ClassTeachersSql();
                stm.params = {{QStringLiteral("iClsId"), session ? session->ClsId : 0}};
                // The class is already a parameter of the statement, so the file's filter is no
                // longer needed.
                src.filter.clear();
            } else {
                // The final positions as the outcome frame lists them.
                stm.sql = kind == 25   ? TfrqovCarFin::OutcomesSql()
                          : kind == 14 ? TfrqovCarDeb::DefaultTypesSql()
                          : kind == 15 ? TfrqovCarDeb::DefaultOutcomesSql()
                                       : QString::fromLatin1(kEncomiumsSql);
            }
            // The statement takes the file's place, and an empty name keeps the data set from
            // reading the file. The field names in src still apply, so each statement must return
            // columns with those names.
            src.file.clear();
        }
        setWindowTitle(caption);
        lvItems->setColumnCount(titles.size());
        lvItems->setHeaderLabels(titles);
        for (int i = 0; i < widths.size(); ++i)
            lvItems->setColumnWidth(i, widths[i]);

        if (list) {
            Cursors::ScopedOverride hourglass(Qt::WaitCursor);
            if (!stm.sql.isEmpty()) {
                scdTab->SetDBConnection(qovSchoolConnection());
                scdTab->SetCommandText(stm.sql);
                // The parameters were cleared above and are created here with their type, so that
                // a Null value is still passed as an integer.
                for (const auto& [name, value] : stm.params)
                    scdTab->Params().CreateParam(ftInteger, name).Value = value;
            }
            scdTab->SetFileName(src.file);
            scdTab->SetFilter(src.filter);
            scdTab->Open();
            TField* fCaption = scdTab->FieldByName(src.caption);
            TField* fSub = src.sub.isEmpty() ? nullptr : scdTab->FieldByName(src.sub);
            TField* fData = scdTab->FieldByName(src.data);
            // Name and id together decide what a repeat is. Id 5 listed for two subjects gives one
            // row, while two teachers with the same name but ids 5 and 8 both stay.
            QSet<QPair<QString, int>> seen;
            for (scdTab->First(); !scdTab->Eof(); scdTab->Next()) {
                const QString text = fCaption->AsString();
                const int data = fData->AsInteger();
                if (TeacherKind(kind)) {
                    if (seen.contains({text, data}))
                        continue;
                    seen.insert({text, data});
                }
                auto* item = new QTreeWidgetItem(lvItems);
                item->setText(0, text);
                if (fSub)
                    item->setText(1, fSub->AsString());
                // The id travels with the row. SelectItemByData searches for it and WriteChoice
                // stores it, so the data set can be closed once the rows are filled.
                item->setData(0, Qt::UserRole, data);
            }
            scdTab->Close();
        }
    }
    // Runs after a rebuild and also without one, so a call with an unchanged kind still moves the
    // selection to CurrentId.
    if (ListShown())
        SelectItemByData(CurrentId);
}

void TfmqovSelItem::SelectRow(QTreeWidgetItem* item)
{
    lvItems->setCurrentItem(item);
    item->setSelected(true);
    lvItems->scrollToItem(item);
}

// Selects the row with the given id. If no row has it, the row selected before is taken again, or
// the first row if none was. With ids 4, 7 and 9 and the second row selected, 9 selects the third
// row and 5 goes back to the second. An empty list stays without a selection.
void TfmqovSelItem::SelectItemByData(int value)
{
    int remembered = 0;
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i)
        if (lvItems->topLevelItem(i)->isSelected()) {
            lvItems->topLevelItem(i)->setSelected(false);
            remembered = i;
        }
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i)
        if (lvItems->topLevelItem(i)->data(0, Qt::UserRole).toInt() == value) {
            SelectRow(lvItems->topLevelItem(i));
            return;
        }
    if (lvItems->topLevelItemCount() > 0)
        SelectRow(lvItems->topLevelItem(remembered));
}

// An invalid date means that the cell has none: PickerDate keeps that, while the calendar shows
// today as a starting point.
void TfmqovSelItem::SetPickerDate(const QDate& date)
{
    PickerDate = date;
    mcData->setSelectedDate(date.isValid() ? date : QDate::currentDate());
}

QTreeWidgetItem* TfmqovSelItem::SelectedItem() const
{
    const auto selected = lvItems->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// The common path of "Assegna" and the arrows. The choice is written while the cell is still
// current, then the selection moves, and FollowCell at last loads the value of the cell reached.
// Changing this order would write to the wrong cell or show the old cell's value.
void TfmqovSelItem::AssignAndMove(bool assign, bool forward)
{
    if (GridGone())
        return;
    TqurStringGrid& grid = *Grid;
    if (assign && ChoiceTargetLocked()) {
        // A pupil who does not take the subject gets nothing, as typing into the cell gives nothing: the save
        // would drop it. The selection moves on as it does for a typed key; the grid's help line says why.
        Beeps::MessageBeep();
        // Composed before the move, because ExemptText reads the pupil and the subject of the
        // current cell.
        const QString why = ExemptText();
        grid.MoveToNextCell();
        FollowCell();
        grid.ShowRefusal(-1, -1, why);
        return;
    }
    grid.Modificato = true;
    if (assign)
        WriteChoice();
    // An outcome given to the whole column leaves the selection where it is.
    if (assign && ItemCode == 25 && cbAllItem->isVisible() && cbAll->isChecked())
        return;
    if (forward)
        grid.MoveToNextCell();
    else
        grid.MoveToPriorCell();
    FollowCell();
}

void TfmqovSelItem::ShowCharRefusal(const QString& text)
{
    if (Grid)
        Grid->ShowCharRefusal(text);
    else
        Beeps::MessageBeep();
}

QString TfmqovSelItem::ExemptText() const
{
    const TqurStringGrid& grid = *Grid;
    QString who;
    // In window 1 no pupil is looked up, and the message then names none. The space is put before
    // the name because the text has none before %1, so without a pupil it still reads correctly.
    if (const auto pupil = grid.TipoCar() == 1 ? nullptr : grid.Objects<TRecAna>(0, grid.Row()))
        who = QStringLiteral(" %1 %2").arg(pupil->sAnaCognome, pupil->sAnaNome).trimmed().prepend(u' ');
    const auto subject = grid.SubjectOf(grid.Col(), grid.Row());
    return QStringLiteral(" Nessun valore assegnato: l'alunno%1 non segue %2.")
        .arg(who, subject ? subject->sMatLDesc.trimmed() : QStringLiteral("questa materia"));
}

// Looks at the same record that WriteChoice would fill for this kind. A cell without a record
// counts as open, and so do the kinds not named here: 21, 22, 23 and 25.
bool TfmqovSelItem::ChoiceTargetLocked() const
{
    const TqurStringGrid& grid = *Grid;
    const int kind = ItemCode;
    const int row = grid.Row();
    if (kind >= 0 && kind <= 2) {
        const auto rec = grid.Objects<TRecVot>(grid.Col(), row);
        return rec && rec->Locked;
    }
    if (SelIsIn(kind, {8, 9, 10, 13})) {
        const auto rec = grid.Objects<TRecNot>(RecordColumn(), row);
        return rec && rec->Locked;
    }
    if (SelIsIn(kind, {11, 12, 14, 15, 16, 17, 18, 19, 20})) {
        const auto rec = grid.Objects<TRecDeb>(RecordColumn(), row);
        return rec && rec->Locked;
    }
    return false;
}

// Writes the choice in two places: the text the cell shows and the fields of the record behind it.
// The cell is written even when there is no record. Each branch has its counterpart in
// LoadKindValue, and the two must agree on record type, column and field.
void TfmqovSelItem::WriteChoice()
{
    TqurStringGrid& grid = *Grid;
    const int kind = ItemCode;
    const int row = grid.Row();
    const int col = grid.Col();
    const int recCol = RecordColumn();
    // List, memo and calendar are all read here, whichever is shown; the branch for the kind uses
    // the one that applies.
    QTreeWidgetItem* item = SelectedItem();
    const QString memo = meNota->toPlainText();
    const TDateTime date = DateTimeFromQDate(mcData->selectedDate());
    const int data = item ? item->data(0, Qt::UserRole).toInt() : 0;
    const QString caption = item ? item->text(0).trimmed() : QString();
    const QString sub = item ? item->text(1).trimmed() : QString();
    // A list kind writes only what is selected.
    if (ListKind(kind) && !item)
        return;

    if (kind >= 0 && kind <= 2) {
        // The frame's check fills the record when the move leaves the cell.
        grid.SetCells(col, row, sub);
    } else if (SelIsIn(kind, {8, 9, 10, 13})) {
        const auto rec = grid.Objects<TRecNot>(recCol, row);
        if (kind == 8 || kind == 9) {
            grid.SetCells(col, row, caption);
            if (rec) {
                rec->iAnaId = data;
                rec->sDocNome = caption;
            }
        } else if (kind == 10) {
            grid.SetCells(col, row, DateToStr(date));
            if (rec)
                rec->dNotData = date;
        } else {
            // The cell only tells that a note exists; the text itself goes into the record. This
            // record keeps it as one string, while the debt, credit and judgement records keep a
            // list of lines.
            grid.SetCells(col, row, MemoFlag(memo));
            if (rec)
                rec->bNotNota = memo;
        }
    } else if (SelIsIn(kind, {11, 12, 14, 15, 16, 17, 18, 19, 20})) {
        const auto rec = grid.Objects<TRecDeb>(recCol, row);
        // Kind 11 sets dDebAttr and kind 12 sets dDebVer; the cell gets the same date text in both
        // cases.
        if (kind == 11 || kind == 12) {
            grid.SetCells(col, row, DateToStr(date));
            if (rec)
                (kind == 11 ? rec->dDebAttr : rec->dDebVer) = date;
        } else if (kind == 20) {
            grid.SetCells(col, row, MemoFlag(memo));
            if (rec)
                rec->bDebNota = MemoLines(memo);
        } else {
            grid.SetCells(col, row, caption);
            if (rec) {
                if (kind == 14) {
                    rec->iDtpDtdId = data;
                    rec->sDtdLDesc = caption;
                } else if (kind == 15) {
                    rec->iDesDedId = data;
                    rec->sDedLDesc = caption;
                } else if (kind == 16 || kind == 18) {
                    rec->iAnaId_Attr = data;
                    rec->sDocAttr = caption;
                } else {
                    rec->iAnaId_Ver = data;
                    rec->sDocVer = caption;
                }
            }
        }
    } else if (kind == 21 || kind == 22) {
        const auto rec = grid.Objects<TRecCre>(recCol, row);
        if (kind == 22) {
            grid.SetCells(col, row, MemoFlag(memo));
            if (rec)
                rec->bCreNota = MemoLines(memo);
        } else {
            grid.SetCells(col, row, sub);
            if (rec) {
                rec->iEncId = data;
                rec->sEncSDesc = sub;
            }
        }
    } else if (kind == 23) {
        // Unlike the notes, the judgement is shown in full in its cell. The record is in column 1
        // whatever the window, so RecordColumn is not used.
        grid.SetCells(col, row, memo.trimmed());
        if (const auto rec = grid.Objects<TRecGdz>(1, row))
            rec->bGdzGiudizio = MemoLines(memo);
    } else if (kind == 25) {
        // The outcome sits in column 1 of each pupil's row.
        const bool all = cbAllItem->isVisible() && cbAll->isChecked();
        // With the box ticked the rows run from nRowIntest to the last one: nRowIntest 2 and 20
        // rows give rows 2 to 19. Otherwise both ends are the current row.
        const int first = all ? grid.nRowIntest : row;
        const int last = all ? grid.RowCount() - 1 : row;
        for (int r = first; r <= last; ++r) {
            grid.SetCells(1, r, sub);
            if (const auto rec = grid.Objects<TRecFin>(1, r)) {
                rec->iPosFinId = data;
                rec->sStaFinDettSDesc = sub;
            }
        }
    }
}

// Brings the picker in line with the cell that is current after a move. Levels compare scales and
// rebuild the list only if needed. For the other kinds the window decides: either the new column
// may ask for a different kind, which PrepareForColumn finds, or the kind stays and only the value
// is loaded.
void TfmqovSelItem::FollowCell()
{
    TqurStringGrid& grid = *Grid;
    const int kind = ItemCode;
    const int window = grid.TipoCar();
    if (kind >= 0 && kind <= 2) {
        const int headerRow = window == 0 || window == 2 ? 1 : 0;
        const auto cmp = grid.Objects<TRecCmp>(grid.Col(), headerRow);
        const auto rec = grid.Objects<TRecVot>(grid.Col(), grid.Row());
        // An empty cell without a record leaves CurrentId as it was, so the list stays on the
        // level last used.
        if (rec)
            CurrentId = rec->iValId;
        // With another scale the rows themselves are wrong and are built again. With the same
        // scale it is enough to move the selection.
        if (cmp && cmp->iScaId != LastScale)
            PrepareList(kind);
        else if (ListShown())
            SelectItemByData(CurrentId);
        return;
    }
    bool byColumn = false;
    // In these windows neighbouring columns hold different fields of one record, so a move can
    // require a list, a calendar or a memo in turn.
    if (SelIsIn(kind, {8, 9, 10, 13}))
        byColumn = window == 1 || window == 2;
    else if (SelIsIn(kind, {11, 12, 14, 15, 16, 17, 18, 19, 20}))
        byColumn = window >= 1 && window <= 3;
    else if (kind == 21 || kind == 22)
        byColumn = window == 1;
    else if (kind != 23 && kind != 25)
        return;
    if (byColumn) {
        PrepareForColumn();
        return;
    }
    // The same kind, with the value of the new cell's record.
    LoadKindValue(kind);
    // For a calendar or a memo LoadKindValue has already put the value into the control; only a
    // list still has to be positioned.
    if (ListShown())
        PrepareList(kind);
}

// Finds the kind that belongs to the grid's data kind and current column, then loads its value and
// shows its page. A column that is not in the table leaves the picker as it is.
void TfmqovSelItem::PrepareForColumn()
{
    TqurStringGrid& grid = *Grid;
    const int dataKind = grid.TipoDati();
    int col = grid.Col();
    // Data kind 6 has entries for columns 11 and 12 only, so from any other column the selection
    // is sent to 11. If the grid refuses that cell, nothing changes.
    if (dataKind == 6 && col != 11 && col != 12) {
        if (!grid.FocusCell(11, grid.Row()))
            return;
        col = 11;
    }
    struct ColumnKind {
        int dataKind, col, kind;
    };
    // Each entry reads data kind, column, kind: {7, 5, 12} opens the calendar for column 5 of data
    // kind 7. The teacher entries name the class lists 8, 16 and 17, so a move handled here leaves
    // the school's list and returns to the class's.
    static constexpr ColumnKind table[] = {
        {5, 1, 10}, {5, 2, 8},   {5, 3, 13},  {7, 3, 11},  {7, 4, 14},  {7, 5, 12},  {7, 6, 15},  {7, 7, 16},
        {7, 8, 17}, {7, 9, 20},  {30, 2, 15}, {30, 3, 12}, {30, 4, 20}, {6, 11, 21}, {6, 12, 22},
    };
    for (const ColumnKind& entry : table)
        if (entry.dataKind == dataKind && entry.col == col) {
            // The value comes first: PrepareList ends by selecting the row of CurrentId, which
            // would otherwise still belong to the previous cell.
            LoadKindValue(entry.kind);
            PrepareList(entry.kind);
            return;
        }
}

// The reading side of WriteChoice: it puts the record's value for this kind into CurrentId, the
// calendar or the memo. Without a record it sets 0, no date or an empty text, so nothing from the
// previous cell remains.
void TfmqovSelItem::LoadKindValue(int kind)
{
    TqurStringGrid& grid = *Grid;
    const int row = grid.Row();
    const int recCol = RecordColumn();
    // A stored date of 0 becomes no date, and the calendar then opens on today.
    if (SelIsIn(kind, {8, 9, 10, 13})) {
        const auto rec = grid.Objects<TRecNot>(recCol, row);
        if (kind == 10)
            SetPickerDate(DateOrNone(rec ? rec->dNotData : 0));
        else if (kind == 13)
            meNota->setPlainText(rec ? rec->bNotNota : QString());
        else
            CurrentId = rec ? rec->iAnaId : 0;
    } else if (SelIsIn(kind, {11, 12, 14, 15, 16, 17, 18, 19, 20})) {
        const auto rec = grid.Objects<TRecDeb>(recCol, row);
        if (kind == 11 || kind == 12)
            SetPickerDate(DateOrNone(rec ? (kind == 11 ? rec->dDebAttr : rec->dDebVer) : 0));
        else if (kind == 20)
            meNota->setPlainText(rec ? rec->bDebNota.join(u'\n') : QString());
        else if (kind == 14)
            CurrentId = rec ? rec->iDtpDtdId : 0;
        else if (kind == 15)
            CurrentId = rec ? rec->iDesDedId : 0;
        else if (kind == 16 || kind == 18)
            CurrentId = rec ? rec->iAnaId_Attr : 0;
        else
            CurrentId = rec ? rec->iAnaId_Ver : 0;
    } else if (kind == 21 || kind == 22) {
        const auto rec = grid.Objects<TRecCre>(recCol, row);
        if (kind == 22)
            meNota->setPlainText(rec ? rec->bCreNota.join(u'\n') : QString());
        else
            CurrentId = rec ? rec->iEncId : 0;
    } else if (kind == 23) {
        const auto rec = grid.Objects<TRecGdz>(1, row);
        meNota->setPlainText(rec ? rec->bGdzGiudizio.join(u'\n') : QString());
    } else if (kind == 25) {
        const auto rec = grid.Objects<TRecFin>(1, row);
        CurrentId = rec ? rec->iPosFinId : 0;
    }
}

void TfmqovSelItem::buOkClick()
{
    AssignAndMove(true, true);
}

void TfmqovSelItem::buCancelClick()
{
    close();
}

// Exchanges the class's teachers for the school's while keeping the target field: 8 becomes 9, 16
// becomes 18 and 17 becomes 19. CurrentId is unchanged, so the cell's teacher is selected again if
// the longer list has that id. On a school list the button does nothing.
void TfmqovSelItem::buDocIstClick()
{
    if (ItemCode == 8)
        PrepareList(9);
    else if (ItemCode == 16)
        PrepareList(18);
    else if (ItemCode == 17)
        PrepareList(19);
}

void TfmqovSelItem::tbPriorClick()
{
    AssignAndMove(false, false);
}

void TfmqovSelItem::tbNextClick()
{
    AssignAndMove(false, true);
}

void TfmqovSelItem::lvItemsClick()
{
    // While a list is shown, the button needs a selected row; on the other pages the row does not
    // matter.
    buOk->setEnabled(!ListShown() || !lvItems->selectedItems().isEmpty());
}

void TfmqovSelItem::lvItemsDblClick()
{
    if (!lvItems->selectedItems().isEmpty())
        buOkClick();
}

// Selects the first row whose caption begins with the typed text, ignoring case. If no row matches
// or the box is emptied, the selection stays where it was.
void TfmqovSelItem::eFindChange()
{
    const QString text = eFind->text();
    const int count = lvItems->topLevelItemCount();
    if (text.isEmpty() || count == 0)
        return;
    const int start = 0;
    for (int n = 0; n < count; ++n) {
        QTreeWidgetItem* item = lvItems->topLevelItem((start + n) % count);
        if (item->text(0).startsWith(text, Qt::CaseInsensitive)) {
            lvItems->clearSelection();
            SelectRow(item);
            return;
        }
    }
}

void TfmqovSelItem::meNotaChange()
{
    // A memo that is shown must contain more than blanks before it can be assigned. A change of
    // text while the memo is hidden enables the button.
    buOk->setEnabled(meNota->isHidden() || !meNota->toPlainText().trimmed().isEmpty());
}

void TfmqovSelItem::ShowPicker()
{
    show();
}

void TfmqovSelItem::HidePicker()
{
    hide();
}

bool TfmqovSelItem::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the main keys or the keypad assigns the selected row, as the button does. Returning
    // true consumes the key, so the list does not handle it a second time; other keys go on to the
    // base class.
    if (watched == lvItems && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QzRunGuarded([this] { buOkClick(); });
            return true;
        }
    }
    return TfmQzOkCancDlg::eventFilter(watched, event);
}
