/*
 * Lets the user pick one row of a query by typing: the text is looked up in the grid's selected
 * column, and OK hands back a value of the current row. SetCommandText prepares the query and its
 * field items; FormShow then opens the query, builds the columns and goes to the initial row.
 * Typing restarts a timer whose tick runs DoSearch, which moves the query, while a row change from
 * elsewhere refills the box. The flags m_changeAttached and m_recordChangeAttached keep these two
 * directions from setting each other off.
 */
#include "framework/QzFSearch.h"

#include "controls/DBGrids.h"
#include "controls/VCLUtils.h"
#include "framework/QzCDB.h"
#include "framework/QzFVuota.h"
#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUMessages.h"
#include "platform/FormatSettings.h"
#include "platform/ModalRun.h"
#include "platform/Variant.h"
#include "platform/data/Field.h"
#include "platform/data/Params.h"
#include "platform/sql/SQLConnection.h"
#include "platform/ui/DialogFlags.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr TColor kSearchColumnColor = 8716287;  // light yellow
constexpr int kSearchDelayMs = 500;

// The database-wait cursor while it lives.
struct SearchWaitCursor {
    // Qt keeps override cursors on a stack, so waits may nest, as when FormShow calls
    // grSearchColEnter; each end takes off one level.
    SearchWaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~SearchWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    SearchWaitCursor(const SearchWaitCursor&) = delete;
    SearchWaitCursor& operator=(const SearchWaitCursor&) = delete;
};

// Puts a flag back when it goes.
struct FlagOff {
    // The end sets the flag to true and not to its earlier value, so two guards on the same flag
    // must not nest: the inner one would switch it on while the outer one still lives.
    explicit FlagOff(bool& flag) : m_flag(flag) { m_flag = false; }
    ~FlagOff() { m_flag = true; }
    FlagOff(const FlagOff&) = delete;
    FlagOff& operator=(const FlagOff&) = delete;
    bool& m_flag;
};

// Changes only a to z, one character for one, so that positions found in the result also fit the
// original text. A full Unicode upper-casing could change the length.
QString SearchAsciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

// Every "##ORDERBY##", in any case, becomes "1": the order clause then sorts by the first column.
QString ReplaceOrderByMacro(const QString& text)
{
    static const QString macro = QStringLiteral("##ORDERBY##");
    const QString upper = SearchAsciiUpper(text);
    QString out;
    out.reserve(text.size());
    // Marks the end of the part already copied. For "x ##orderby## y" the macro is found at 2, "x
    // " and "1" are written, the mark moves to 2 + 11 = 13, and " y" is added after the loop.
    qsizetype from = 0;
    for (qsizetype at = upper.indexOf(macro); at >= 0; at = upper.indexOf(macro, from)) {
        out += QStringView(text).mid(from, at - from);
        out += u'1';
        from = at + macro.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

}  // namespace

// ---- field items ----

void TQzFieldItem::CopyFrom(const TQzFieldItem& other)
{
    FieldName = other.FieldName;
    Caption = other.Caption;
    Visible = other.Visible;
    Searchable = other.Searchable;
    Width = other.Width;
}

int TQzFieldItems::Add(const QString& fieldName, const QString& caption, bool visible, bool searchable)
{
    auto item = std::make_unique<TQzFieldItem>();
    item->FieldName = fieldName;
    item->Caption = caption;
    item->Visible = visible;
    item->Searchable = searchable;
    m_items.push_back(std::move(item));
    return Count() - 1;
}

void TQzFieldItems::AddTabList(const QString& text)
{
    AddStrings(text.split(u'\t'));
}

void TQzFieldItems::AddStrings(const QStringList& lines)
{
    // Items made from bare names start hidden and not searchable. If none is made visible
    // afterwards, BuildColumns lets the grid show the query's own fields.
    for (const QString& line : lines)
        Add(line, QString(), false, false);
}

int TQzFieldItems::IndexOf(const QString& fieldName) const
{
    // Names match whatever their case, and of two equal names the first one wins.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TQzFieldItem* TQzFieldItems::Find(const QString& fieldName) const
{
    const int i = IndexOf(fieldName);
    return i >= 0 ? Items(i) : nullptr;
}

QString TQzFieldItems::JoinNames(TQzJoinKinds which, const QString& separator) const
{
    QStringList names;
    for (const auto& item : m_items) {
        // The kinds are bits that add up: with both set a name must be searchable and visible,
        // with neither set every name is joined.
        if ((which & jkSearchable) && !item->Searchable)
            continue;
        if ((which & jkVisible) && !item->Visible)
            continue;
        names.append(item->FieldName);
    }
    return names.join(separator);
}

void TQzFieldItems::Assign(const TQzFieldItems& other)
{
    // Clearing the list would destroy the source if both were the same object.
    if (&other == this)
        return;
    m_items.clear();
    for (const auto& source : other.m_items) {
        auto item = std::make_unique<TQzFieldItem>();
        item->CopyFrom(*source);
        m_items.push_back(std::move(item));
    }
}

// ---- the window ----

TfmQzSearch::TfmQzSearch(QWidget* parent) : QDialog(parent, CloseOnlyDialogFlags())
{
    setObjectName(QStringLiteral("fmQzSearch"));
    setWindowTitle(QStringLiteral("Finestra di ricerca"));
    resize(491, 371);

    m_query = new TQzQueryCollection(this);
    m_query->setObjectName(QStringLiteral("xqcSearch"));
    m_dataSource = new TDataSource(this);
    m_dataSource->setObjectName(QStringLiteral("xdsSearch"));
    m_dataSource->SetDataSet(m_query);
    // A null field stands for a change of row or of the whole data set, not of one value. DoSearch
    // switches the flag off while it moves the query, so its own moves do not overwrite the text
    // being typed.
    m_dataSource->OnDataChange = [this](TDataSource*, TField* field) {
        if (!field && m_recordChangeAttached)
            QzRunGuarded([this] { RecordChanged(); });
    };

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("tmSearch"));
    m_timer->setInterval(kSearchDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { QzRunGuarded([this] { DoSearch(); }); });

    // The panel's own caption lies behind the grid: it shows only when the grid is not there.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("paGrid"));
    auto* panelLayout = new QGridLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_tooWide = new QLabel(QStringLiteral("Ricerca troppo estesa!"), m_panel);
    m_tooWide->setAlignment(Qt::AlignCenter);
    QFont bold = m_tooWide->font();
    bold.setBold(true);
    m_tooWide->setFont(bold);
    QPalette red = m_tooWide->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_tooWide->setPalette(red);
    panelLayout->addWidget(m_tooWide, 0, 0);

    m_grid = new TDBGrid(m_panel);
    m_grid->setObjectName(QStringLiteral("grSearch"));
    m_grid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
                       | dgAlwaysShowSelection | dgCancelOnExit);
    m_grid->TitleFont().Font.setBold(true);
    m_grid->SetDataSource(m_dataSource);
    m_grid->OnColEnter = [this](QObject*) { QzRunGuarded([this] { grSearchColEnter(); }); };
    // Selecting the column whose title is clicked makes it the search column.
    m_grid->OnTitleClick = [this](TColumn* column) {
        if (column)
            m_grid->SetSelectedIndex(column->Index());
    };
    m_grid->OnKeyPress = [this](QObject*, QChar& key) { grSearchKeyPress(key); };
    m_grid->OnDrawColumnCell = [this](TCustomDBGrid*, const QRect& rect, int dataCol, TColumn* column,
                                      TGridDrawState state) { DrawColumnCell(rect, dataCol, column, state); };
    panelLayout->addWidget(m_grid, 0, 0);

    m_lbSearch = new QLabel(QStringLiteral("&Cerca..."), this);
    m_lbSearch->setObjectName(QStringLiteral("lbSearch"));
    m_edValue = new QLineEdit(this);
    m_edValue->setObjectName(QStringLiteral("edValue"));
    m_lbSearch->setBuddy(m_edValue);
    // The filter sees the arrow and page keys before the box does, so the user can move through
    // the grid while the focus stays in the box.
    m_edValue->installEventFilter(this);
    // Only the user's typing searches; texts the window puts in the box itself do not.
    connect(m_edValue, &QLineEdit::textEdited, this, [this] {
        if (m_changeAttached)
            QzRunGuarded([this] { edValueChange(); });
    });

    m_acEditTab = new QAction(QStringLiteral("Modifica"), this);
    m_acEditTab->setObjectName(QStringLiteral("acEditTab"));
    m_acEditTab->setShortcut(QKeySequence(Qt::Key_F7));
    m_acEditTab->setShortcutContext(Qt::WindowShortcut);
    addAction(m_acEditTab);
    connect(m_acEditTab, &QAction::triggered, this, [this] { QzRunGuarded([this] { acEditTabExecute(); }); });

    m_buEdit = new QPushButton(QStringLiteral("Modifica"), this);
    m_buEdit->setObjectName(QStringLiteral("buEdit"));
    // Without this the button would become the default one when focused, and Enter would press it
    // instead of OK.
    m_buEdit->setAutoDefault(false);
    connect(m_buEdit, &QPushButton::clicked, m_acEditTab, &QAction::trigger);
    m_buOk = new QPushButton(QStringLiteral("OK"), this);
    m_buOk->setObjectName(QStringLiteral("buOk"));
    m_buOk->setDefault(true);
    connect(m_buOk, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buOkClick(); }); });
    m_buCancel = new QPushButton(QStringLiteral("Annulla"), this);
    m_buCancel->setObjectName(QStringLiteral("buCancel"));
    m_buCancel->setAutoDefault(false);
    connect(m_buCancel, &QPushButton::clicked, this, &TfmQzSearch::reject);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_lbSearch);
    searchRow->addWidget(m_edValue, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_buEdit);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_buOk);
    buttonRow->addWidget(m_buCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_panel, 1);
    layout->addLayout(searchRow);
    layout->addLayout(buttonRow);

    UpdateEditAction();
    setTabOrder(m_grid, m_edValue);
    setTabOrder(m_edValue, m_buEdit);
    setTabOrder(m_buEdit, m_buOk);
    setTabOrder(m_buOk, m_buCancel);
}

TfmQzSearch::~TfmQzSearch()
{
    // The child objects are freed later, by the base destructor. The timer is stopped and the
    // handlers are cleared first, so that none of them calls into a window already partly
    // destroyed.
    m_timer->stop();
    m_dataSource->OnDataChange = nullptr;
    m_grid->OnColEnter = nullptr;
    m_grid->OnDrawColumnCell = nullptr;
    m_grid->SetDataSource(nullptr);
}

void TfmQzSearch::Register()
{
    QzRegisterClass(QString::fromLatin1(ClassName), [](QObject* owner) -> QWidget* {
        // An owner that is not a widget becomes a null parent, and then whoever created the window
        // has to delete it.
        return new TfmQzSearch(qobject_cast<QWidget*>(owner));
    });
}

void TfmQzSearch::Unregister()
{
    QzUnRegisterClass(QString::fromLatin1(ClassName));
}

void TfmQzSearch::SetConnection(TSQLConnection* connection)
{
    if (connection == m_connection)
        return;
    m_connection = connection;
    m_query->SetDBConnection(connection);
    m_setupNeeded = true;
}

void TfmQzSearch::SetCommandType(TSQLCommandType type)
{
    // Refused before anything is stored, so the earlier command type stays in force.
    if (type == ctTable || type == ctStoredProc)
        throw EQzInternalError(QStringLiteral("Le tipologie ctTable e ctStoredProc non sono supportate"));
    m_commandType = type;
    m_query->SetCommandType(type);
}

void TfmQzSearch::SetCommandText(const QString& text)
{
    m_commandText = text;
    // m_commandText keeps the text as given, while the queries run the one with the macro
    // replaced.
    const QString queryText = ReplaceOrderByMacro(text);

    const bool wasOpen = m_query->Active();
    m_query->Close();
    m_query->SetCommandText(queryText);
    RebuildParamsFromCommandText(m_query);
    TParams& params = m_query->Params();
    // Parameters still without a type get the text "0", so that the query can be opened before the
    // caller gives real values.
    for (int i = 0; i < params.Count(); ++i)
        if (params[i].DataType == ftUnknown)
            params[i].SetAsString(QStringLiteral("0"));
    if (wasOpen)
        m_query->Open();

    // The columns alone, read once on the window's connection (the framework's one when it has none).
    TSQLClientDataSet columns;
    TSQLConnection* connection = m_connection ? m_connection : QzSQLConnection();
    columns.SetDBConnection(connection);
    columns.SetCommandText(queryText);
    columns.SetPacketRecords(0);
    RebuildParamsFromCommandText(&columns);
    TParams& columnParams = columns.Params();
    for (int i = 0; i < columnParams.Count(); ++i)
        if (columnParams[i].DataType == ftUnknown)
            columnParams[i].DataType = ftString;
    // The old items go with their captions, widths and flags, so a caller has to set these after
    // SetCommandText and again after each new text.
    m_fieldItems.Clear();
    columns.Open();
    QStringList names;
    if (OnGetFieldNames)
        OnGetFieldNames(this, names);
    else
        names = columns.FieldNames();
    m_fieldItems.AddTabList(names.join(u'\t'));
    for (int i = 0; i < m_fieldItems.Count(); ++i) {
        TQzFieldItem* item = m_fieldItems.Items(i);
        // Each name, also one supplied by OnGetFieldNames, must be a column of the query, because
        // its field number is looked up here.
        item->FieldNo = columns.FieldByName(item->FieldName)->FieldNo();
    }
    columns.Close();
    m_setupNeeded = true;
}

void TfmQzSearch::RefreshData()
{
    m_query->Refresh();
}

void TfmQzSearch::LocateKey(int key)
{
    // The key is a value of the query's first field; with the query closed the call does nothing.
    if (m_query->Active() && m_query->FieldCount() > 0)
        m_query->Locate(m_query->Field(0)->FieldName(), key);
}

int TfmQzSearch::ShowModal()
{
    // Resets the flag on every way out, an exception included. While the flag is set, showEvent
    // leaves the showing handler alone, so it does not run twice.
    struct Flag {
        bool& f;
        ~Flag() { f = false; }
    } flag{m_inShowModal};
    m_inShowModal = true;
    m_modalResult = 0;
    setProperty(ModalRuns::ResultProperty, 0);
    // Runs before the window appears: if the query cannot be opened, the exception leaves
    // ShowModal and no empty window is shown.
    FormShow();
    CenterWindowOnScreen(this);
    FormActivate();
    const int result = ModalRuns::Run(this);
    m_modalResult = result;
    return result;
}

void TfmQzSearch::SetModalResult(int result)
{
    m_modalResult = result;
    setProperty(ModalRuns::ResultProperty, result);
}

void TfmQzSearch::showEvent(QShowEvent* event)
{
    // Spontaneous show events, such as the return from a minimised state, are left out below, so
    // they neither reopen the query nor reset the search.
    QDialog::showEvent(event);
    // Shown without ShowModal (a test, a caller of its own): the showing handler runs here.
    if (!m_inShowModal && !event->spontaneous()) {
        QzRunGuarded([this] { FormShow(); });
        FormActivate();
    }
}

void TfmQzSearch::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfmQzSearch::reject()
{
    // A search still waiting must not run once the window is closing. The result is 2 here and 1
    // for OK; ResultValue is not touched.
    m_timer->stop();
    SetModalResult(2);
    QDialog::reject();
}

void TfmQzSearch::UpdateEditAction()
{
    // The button and the F7 action are offered only while a handler is set. FormShow asks again,
    // because the handler can be set after construction.
    const bool on = static_cast<bool>(OnEditForm);
    m_acEditTab->setVisible(on);
    m_acEditTab->setEnabled(on);
    m_buEdit->setVisible(on);
    m_buEdit->setEnabled(on);
}

void TfmQzSearch::FormShow()
{
    {
        FlagOff detach(m_changeAttached);
        m_edValue->clear();
    }
    SearchWaitCursor wait;
    UpdateEditAction();
    m_query->Open();
    m_setupNeeded = false;
    m_buOk->setEnabled(!m_query->IsEmpty());
    BuildColumns();
    // Sorting by the search column comes before the choice of the row, since First has to give the
    // first row in the final order.
    grSearchColEnter();
    // Zero and negative keys mean that no initial row is asked for.
    if (InitialKey > 0)
        LocateKey(InitialKey);
    else
        m_query->First();
    RefreshSearchText();
}

void TfmQzSearch::BuildColumns()
{
    TDBGridColumns& columns = m_grid->Columns();
    columns.Clear();
    const QFontMetrics metrics(m_grid->GridFont().Font);
    const int charWidth = metrics.horizontalAdvance(u'E');
    bool any = false;
    for (int i = 0; i < m_fieldItems.Count(); ++i) {
        const TQzFieldItem* item = m_fieldItems.Items(i);
        if (!item->Visible)
            continue;
        any = true;
        TColumn* column = columns.Add();
        column->SetFieldName(item->FieldName);
        column->Title().SetCaption(item->DisplayCaption());
        int width = item->Width;
        // A width of 0 is worked out from the field size: with an E 8 pixels wide, size 10 gives
        // 80 and size 60 gives 480, cut to 200. A field without a size leaves the column at the
        // grid's own width.
        if (width == 0) {
            const TField* field = m_query->FindField(item->FieldName);
            if (field && field->Size() > 0)
                width = qMin(200, field->Size() * charWidth);
        }
        if (width > 0)
            column->SetWidth(width);
    }
    if (!any) {
        // Every field, as the grid shows a data set without columns of its own.
        if (columns.State() == csDefault)
            columns.SetState(csCustomized);
        // The step through csCustomized above makes this a real change of state, even when the
        // columns were in the default state already.
        columns.SetState(csDefault);
    }
    // The painting of the search column needs the selected column's item: a column without one is an error of
    // the caller, told here once rather than at every painting.
    if (const TField* field = SelectedField(); field && !m_fieldItems.Find(field->FieldName()))
        throw EQzInternalError(QStringLiteral("Campo inesistente: ") + field->FieldName());
}

void TfmQzSearch::FormActivate()
{
    if (m_edValue->isEnabled())
        m_edValue->setFocus(Qt::ActiveWindowFocusReason);
    else
        m_grid->setFocus(Qt::ActiveWindowFocusReason);
}

TField* TfmQzSearch::SelectedField() const
{
    return m_grid->SelectedField();
}

TQzFieldItem* TfmQzSearch::SelectedItem() const
{
    const TField* field = SelectedField();
    return field ? m_fieldItems.Find(field->FieldName()) : nullptr;
}

QString TfmQzSearch::ExpandIndexFields(const QString& text) const
{
    // Turns a comma list into the semicolon list the index needs, replacing field numbers counted
    // from 1 by names. With CITY as the second field, "2,NAME" becomes "CITY;NAME"; a number
    // outside the field range stays as it is.
    QStringList parts = text.split(u',');
    for (QString& part : parts) {
        int n = 0;
        if (TryStrToInt(part.trimmed(), n) && n > 0 && n <= m_query->FieldCount())
            part = m_query->Field(n - 1)->FieldName();
    }
    return parts.join(u';');
}

void TfmQzSearch::grSearchColEnter()
{
    if (!m_query->Active())
        return;
    SearchWaitCursor wait;
    m_query->DisableControls();
    // Turns the controls on again at every exit, so an exception while sorting does not leave the
    // grid frozen.
    struct Enable {
        TDataSet* dataSet;
        ~Enable() { dataSet->EnableControls(); }
    } enable{m_query};
    TField* field = SelectedField();
    TQzFieldItem* item = field ? m_fieldItems.Find(field->FieldName()) : nullptr;
    if (item) {
        // On a column that is not searchable the box only shows text, and the rows keep the order
        // they had.
        m_edValue->setReadOnly(!item->Searchable);
        if (item->Searchable) {
            const bool hasRow = !m_query->IsEmpty();
            // The key is read before the order changes, because the same record has to be found
            // again afterwards at its new place. The first field must therefore be an integer that
            // identifies the row.
            const int key = hasRow ? m_query->Field(0)->AsInteger() : 0;
            m_query->SetIndexFieldNames(item->IndexFields.isEmpty() ? field->FieldName()
                                                                    : ExpandIndexFields(item->IndexFields));
            if (hasRow)
                m_query->Locate(m_query->Field(0)->FieldName(), key);
        }
    }
    m_grid->viewport()->update();
}

void TfmQzSearch::edValueChange()
{
    // OK stays off until a search has found a row, so the user cannot confirm the old row while
    // the new text is still waiting.
    m_buOk->setEnabled(false);
    const TQzFieldItem* item = SelectedItem();
    if (item && item->Searchable)
        m_timer->start(kSearchDelayMs);
}

void TfmQzSearch::DoSearch()
{
    // The timer repeats by itself, so it is stopped here to get one search for each pause in the
    // typing.
    m_timer->stop();
    if (!m_query->Active())
        return;
    SearchWaitCursor wait;
    FlagOff detachChange(m_changeAttached);
    // Moving the query reports a row change, which would run RefreshSearchText and select the
    // whole text. The flag holds that back, and also keeps a second guard on m_changeAttached from
    // nesting in this one.
    FlagOff detachRecord(m_recordChangeAttached);
    const QString text = m_edValue->text();
    TField* field = SelectedField();
    bool found = false;
    if (text.isEmpty()) {
        // An emptied box goes back to the first row and counts as found.
        m_query->First();
        found = true;
    } else if (field) {
        // A number that does not read as one is simply not found.
        if (dynamic_cast<TFloatField*>(field)) {
            double value = 0;
            if (TryStrToFloat(text, value))
                found = m_query->Locate(field->FieldName(), value);
        } else if (dynamic_cast<TNumericField*>(field)) {
            // In the VCL's class tree a float field is a numeric field too, so the float test has
            // to come before this one.
            qint64 value = 0;
            if (TryStrToInt64(text, value))
                found = m_query->Locate(field->FieldName(), value);
        } else {
            // Text may match in part and in any case: "ro" finds "Roma". The numeric branches
            // above need the whole value.
            found = m_query->Locate(field->FieldName(), text, loCaseInsensitive | loPartialKey);
        }
    }
    m_buOk->setEnabled(found);
    if (found && field && !m_query->IsEmpty()) {
        const QString value = field->AsString();
        m_edValue->setText(value);
        // Completes the text and selects what was not typed: after "ro" finds "Roma" the box shows
        // "Roma" with "ma" selected, so the next key replaces it. The smaller length counts, since
        // a number can be shorter than the typing: "007" finding 7 gives 1 and an empty selection.
        const int typed = static_cast<int>(qMin(text.size(), value.size()));
        m_edValue->setSelection(typed, static_cast<int>(value.size()) - typed);
    }
    m_grid->viewport()->update();
}

void TfmQzSearch::RecordChanged()
{
    // Runs for row changes that do not come from DoSearch, such as a click in the grid or an arrow
    // key.
    RefreshSearchText();
    m_buOk->setEnabled(m_query->Active() && !m_query->IsEmpty());
}

void TfmQzSearch::RefreshSearchText()
{
    FlagOff detach(m_changeAttached);
    const TQzFieldItem* item = SelectedItem();
    const TField* field = SelectedField();
    if (item && item->Searchable && field && m_query->Active() && !m_query->IsEmpty()) {
        m_edValue->setText(field->AsString());
        // With everything selected, the next key typed replaces the value and starts a new search.
        m_edValue->selectAll();
    } else {
        m_edValue->clear();
    }
}

bool TfmQzSearch::edValueKeyDown(int qtKey, Qt::KeyboardModifiers shift)
{
    // True means that the key has been used up; false leaves it to the box, where it keeps its
    // usual editing effect.
    if (!m_query->Active())
        return false;
    const bool ctrl = shift & Qt::ControlModifier;
    const int col = m_grid->SelectedIndex();
    const int recNo = m_query->RecNo();
    const int count = m_query->RecordCount();
    // Record numbers count from 1, so 1 or less is the first row. At either end the key is not
    // used here.
    const bool atStart = m_query->IsEmpty() || recNo <= 1;
    const bool atEnd = m_query->IsEmpty() || recNo >= count;
    // The rows that fit in the view: 200 pixels at 20 a row give 10. The inner limit prevents a
    // division by zero, the outer one makes a page at least one row.
    const int page = qMax(1, m_grid->viewport()->height() / qMax(1, m_grid->DefaultRowHeight()));
    switch (qtKey) {
    case Qt::Key_Right:
        // On the last column, or with none selected, the key goes on to the box and moves the text
        // cursor.
        if (col < 0 || col >= m_grid->Columns().Count() - 1)
            return false;
        m_grid->SetSelectedIndex(col + 1);
        return true;
    case Qt::Key_Left:
        if (col <= 0)
            return false;
        m_grid->SetSelectedIndex(col - 1);
        return true;
    case Qt::Key_Up:
        if (atStart)
            return false;
        m_query->Prior();
        return true;
    case Qt::Key_Down:
        if (atEnd)
            return false;
        m_query->Next();
        return true;
    case Qt::Key_PageUp:
        if (atStart)
            return false;
        m_query->MoveBy(-page);
        return true;
    case Qt::Key_PageDown:
        if (atEnd)
            return false;
        m_query->MoveBy(page);
        return true;
    case Qt::Key_Home:
        // Without Ctrl the key belongs to the text, where it moves the cursor to the start.
        if (!ctrl || atStart)
            return false;
        m_query->First();
        return true;
    case Qt::Key_End:
        if (!ctrl || atEnd)
            return false;
        m_query->Last();
        return true;
    default:
        return false;
    }
}

bool TfmQzSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edValue && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Stays false if the move raises, because the guard catches the error; the key then goes
        // on to the box.
        bool acted = false;
        QzRunGuarded([&] { acted = edValueKeyDown(key->key(), key->modifiers()); });
        if (acted)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmQzSearch::grSearchKeyPress(QChar& key)
{
    // Only characters that can begin a search are taken over; other keys stay with the grid.
    const bool takes = key == u' ' || key == u'_' || key.isLetterOrNumber();
    if (!takes || !m_edValue->isEnabled())
        return;
    const QChar typed = key;
    // Clearing the key tells the grid that it has been dealt with.
    key = QChar();
    m_edValue->setFocus(Qt::OtherFocusReason);
    {
        FlagOff detach(m_changeAttached);
        // The character typed in the grid replaces the whole box text, so typing there starts a
        // new search.
        m_edValue->setText(QString(typed));
    }
    m_edValue->setCursorPosition(1);
    // Called directly, because setText does not emit textEdited and the search would not start by
    // itself.
    QzRunGuarded([this] { edValueChange(); });
}

void TfmQzSearch::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, unsigned state)
{
    // A change of the selected column repaints the whole grid, so the old search column loses its colour.
    const int selected = m_grid->SelectedIndex();
    if (selected != m_searchColumn) {
        // Stored before the repaint is asked for, so the next painting finds both values equal and
        // does not ask for another.
        m_searchColumn = selected;
        m_grid->viewport()->update();
    }
    // Selected cells keep the grid's own colours, so the current row stays visible in the search
    // column.
    if (dataCol != selected || (state & gdSelected) || !column)
        return;
    const TField* field = column->Field();
    const TQzFieldItem* item = field ? m_fieldItems.Find(field->FieldName()) : nullptr;
    if (!item || !item->Searchable)
        return;
    m_grid->Canvas().BrushColor = kSearchColumnColor;
    m_grid->DefaultDrawColumnCell(rect, dataCol, column, state);
}

void TfmQzSearch::buOkClick()
{
    m_timer->stop();
    // Starts from Null, so with a closed or empty query the caller gets Null and not the value of
    // an earlier run.
    ResultValue.SetValue(VarNull());
    if (m_query->Active() && !m_query->IsEmpty() && m_query->FieldCount() > 0) {
        // The first field is returned unless ResultField names another one.
        const TField* field = ResultField.isEmpty() ? m_query->Field(0) : m_query->FieldByName(ResultField);
        ResultValue.SetValue(field->AsVariant());
    }
    SetModalResult(1);
    done(QDialog::Accepted);
}

void TfmQzSearch::acEditTabExecute()
{
    if (!OnEditForm)
        return;
    m_edValue->setFocus(Qt::OtherFocusReason);
    EditRecords();
}

void TfmQzSearch::EditRecords()
{
    // A class name that is not registered gives no factory, and the command then does nothing.
    const TQzFormFactory factory = QzGetClass(EditFormClass);
    if (!factory)
        return;
    // The pointer turns null if the form is deleted during its own run; deleting null afterwards
    // does no harm.
    QPointer<QWidget> form = factory(this);
    if (!form)
        return;
    int result = 0;
    try {
        // The handler prepares the form before it runs, so it can still choose what is edited.
        if (OnEditForm)
            OnEditForm(this, form);
        // Framework windows run through their own ShowModal, other widgets through the general
        // modal loop.
        if (TfmQzVuota* framework = TfmQzVuota::Of(form))
            result = framework->ShowModal();
        else
            result = ModalRuns::Run(form);
    } catch (...) {
        // The form is freed on this way out as well, and the error goes on to the guard around the
        // action.
        delete form.data();
        throw;
    }
    delete form.data();
    // Only a run ended with OK reads the rows again.
    if (result == 1)
        RefreshData();
}
