/*
 * Collects user name, password and connection for a database login, and on two further pages of
 * the same dialog lets connections be added, changed and deleted. Init hands over the connection
 * object whose driver and connection stores feed the lists; without it the accessors give null.
 * ShowPage switches the page with its default and cancel buttons, and separate methods reload the
 * lists afterwards. EditedConnection carries the name being edited between the list and parameter
 * pages, empty for a new one. Ending with OK only records the user name: no login is attempted
 * here.
 */
#include "framework/QzFLogin.h"

#include "framework/QzCSQLConnection.h"
#include "framework/QzUConnParams.h"
#include "framework/QzUFormClasses.h"
#include "framework/QzUImgList.h"
#include "framework/QzUMessages.h"
#include "platform/Files.h"
#include "platform/ImageLibrary.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLoginCaption = QStringLiteral("Connessione al database");

QPushButton* LoginButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise and would become the default
    // on taking the focus, overriding the one ShowPage chose.
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    return button;
}

QLabel* LoginLabel(const char* name, const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

}  // namespace

TfmQzLogin::TfmQzLogin(QObject* owner) : TfmQzDialog(owner)
{
    setObjectName(QStringLiteral("fmQzLogin"));
    setWindowTitle(kLoginCaption);
    // Every page carries its own buttons.
    Panel1->hide();

    pcMain = new QStackedWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // Without margins the logo reaches the dialog's edges; the pages set their own margins where
    // they need them.
    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    ClientLayout()->addWidget(pcMain);

    // Login.
    tsLogin = new QWidget(pcMain);
    tsLogin->setObjectName(QStringLiteral("tsLogin"));
    imLogo = new QLabel(tsLogin);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setScaledContents(true);
    imLogo->setFixedHeight(90);
    edUserName = new QLineEdit(tsLogin);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(tsLogin);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of the style's own password
    // character.
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    cbConnections = new QComboBox(tsLogin);
    cbConnections->setObjectName(QStringLiteral("cbConnections"));
    cbConnections->setEditable(false);
    sbConfConnections = new QToolButton(tsLogin);
    sbConfConnections->setObjectName(QStringLiteral("sbConfConnections"));
    sbConfConnections->setToolTip(QStringLiteral("Configura origine dati"));
    sbConfConnections->setAutoRaise(true);
    laUserName = LoginLabel("laUserName", QStringLiteral("Nome utente"), edUserName, tsLogin);
    laPassword = LoginLabel("laPassword", QStringLiteral("Password"), edPassword, tsLogin);
    laConnections = LoginLabel("laConnections", QStringLiteral("Connessione"), cbConnections, tsLogin);
    buConnect = LoginButton("buConnect", QStringLiteral("Connetti"), tsLogin);
    buCancel = LoginButton("buCancel", QStringLiteral("Annulla"), tsLogin);
    {
        auto* fields = new QGridLayout;
        fields->setContentsMargins(16, 10, 16, 4);
        fields->addWidget(laUserName, 0, 0);
        // The two edits span columns 1 and 2, so they end flush with the configure button, which
        // has column 2 to itself in the third row.
        fields->addWidget(edUserName, 0, 1, 1, 2);
        fields->addWidget(laPassword, 1, 0);
        fields->addWidget(edPassword, 1, 1, 1, 2);
        fields->addWidget(laConnections, 2, 0);
        fields->addWidget(cbConnections, 2, 1);
        fields->addWidget(sbConfConnections, 2, 2);
        fields->setColumnStretch(1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(16, 4, 16, 10);
        buttons->addStretch(1);
        buttons->addWidget(buConnect);
        buttons->addWidget(buCancel);
        auto* page = new QVBoxLayout(tsLogin);
        page->setContentsMargins(0, 0, 0, 0);
        page->addWidget(imLogo);
        page->addLayout(fields);
        page->addStretch(1);
        page->addLayout(buttons);
    }

    // Connections.
    tsConnections = new QWidget(pcMain);
    tsConnections->setObjectName(QStringLiteral("tsConnections"));
    lbConnections = new QListWidget(tsConnections);
    lbConnections->setObjectName(QStringLiteral("lbConnections"));
    buAdd = LoginButton("buAdd", QStringLiteral("Aggiungi..."), tsConnections);
    buRemove = LoginButton("buRemove", QStringLiteral("Elimina"), tsConnections);
    buConfigure = LoginButton("buConfigure", QStringLiteral("Configura..."), tsConnections);
    buEsc = LoginButton("buEsc", QStringLiteral("Esci"), tsConnections);
    {
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(buAdd);
        buttons->addWidget(buRemove);
        buttons->addWidget(buConfigure);
        // The stretch keeps "Esci" at the bottom, apart from the buttons that act on the list.
        buttons->addStretch(1);
        buttons->addWidget(buEsc);
        auto* page = new QHBoxLayout(tsConnections);
        page->setContentsMargins(10, 10, 10, 10);
        page->addWidget(lbConnections, 1);
        page->addLayout(buttons);
    }

    // Params.
    tsParams = new QWidget(pcMain);
    tsParams->setObjectName(QStringLiteral("tsParams"));
    cbDrivers = new QComboBox(tsParams);
    cbDrivers->setObjectName(QStringLiteral("cbDrivers"));
    edConnName = new QLineEdit(tsParams);
    edConnName->setObjectName(QStringLiteral("edConnName"));
    laDriver = LoginLabel("laDriver", QStringLiteral("Driver"), cbDrivers, tsParams);
    laConnName = LoginLabel("laConnName", QStringLiteral("Nome"), edConnName, tsParams);
    vleParams = new QTableWidget(0, 2, tsParams);
    vleParams->setObjectName(QStringLiteral("vleParams"));
    vleParams->setHorizontalHeaderLabels({QStringLiteral("Parametro"), QStringLiteral("Valore")});
    vleParams->horizontalHeader()->setStretchLastSection(true);
    vleParams->verticalHeader()->hide();
    vleParams->setSelectionMode(QAbstractItemView::SingleSelection);
    buParamsOK = LoginButton("buParamsOK", QStringLiteral("Conferma"), tsParams);
    buParamsCancel = LoginButton("buParamsCancel", QStringLiteral("Annulla"), tsParams);
    {
        auto* fields = new QGridLayout;
        fields->addWidget(laDriver, 0, 0);
        fields->addWidget(cbDrivers, 0, 1);
        fields->addWidget(laConnName, 1, 0);
        fields->addWidget(edConnName, 1, 1);
        fields->setColumnStretch(1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(buParamsOK);
        buttons->addWidget(buParamsCancel);
        auto* page = new QVBoxLayout(tsParams);
        page->setContentsMargins(10, 10, 10, 10);
        page->addLayout(fields);
        page->addWidget(vleParams, 1);
        page->addLayout(buttons);
    }

    // The first page added becomes the current one; after that pages are chosen by pointer, so
    // their order has no further effect.
    pcMain->addWidget(tsLogin);
    pcMain->addWidget(tsConnections);
    pcMain->addWidget(tsParams);

    // Both buttons end the run at once with their result; the caller then takes the entries from
    // the getters.
    SetModalResult(buConnect, mrOk);
    SetModalResult(buCancel, mrCancel);
    connect(cbConnections, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            QzRunGuarded([this] { cbConnectionsChange(); });
    });
    connect(edPassword, &QLineEdit::textChanged, this, [this] { edPasswordChange(); });
    connect(sbConfConnections, &QToolButton::clicked, this, [this] { sbConfConnectionsClick(); });
    connect(buEsc, &QPushButton::clicked, this, [this] { buEscClick(); });
    connect(buAdd, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buAddClick(); }); });
    connect(buConfigure, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buConfigureClick(); }); });
    connect(buRemove, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buRemoveClick(); }); });
    // Clearing the list reports row -1, which disables both buttons until a row is current again.
    connect(lbConnections, &QListWidget::currentRowChanged, this, [this](int row) {
        buRemove->setEnabled(row >= 0);
        buConfigure->setEnabled(row >= 0);
    });
    // cbDriversChange replaces all the parameter rows with the driver's defaults, so it must stay
    // quiet while buAddClick and buConfigureClick fill the combo under m_filling.
    connect(cbDrivers, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            QzRunGuarded([this] { cbDriversChange(); });
    });
    // A cell the user committed, also one left empty as it was.
    connect(vleParams->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        // The table connected its own slot to this signal when it was built, and slots run in
        // connection order, so the cell already holds the committed text here.
        vleParamsValidate(vleParams->currentRow());
    });
    connect(buParamsOK, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buParamsOKClick(); }); });
    connect(buParamsCancel, &QPushButton::clicked, this, [this] { QzRunGuarded([this] { buParamsCancelClick(); }); });

    // Replaces the base's design width of 440 with the width this form really opens at.
    SetDesignWidth(336);
    resize(336, 300);
}

TfmQzLogin::~TfmQzLogin() = default;

void TfmQzLogin::Register()
{
    QzRegisterClass(QString::fromLatin1(ClassName), [](QObject* owner) -> QWidget* {
        return QzCreateForm<TfmQzLogin>(owner);
    });
}

void TfmQzLogin::Unregister()
{
    // Must use the same key as Register, or the factory would stay registered.
    QzUnRegisterClass(QString::fromLatin1(ClassName));
}

TDBXDrivers* TfmQzLogin::Drivers() const
{
    // Null stands for a form without a connection, which the callers test or rule out beforehand.
    // The object belongs to the connection's side and is not freed here.
    return m_connection ? &m_connection->Drivers() : nullptr;
}

TDBXConnections* TfmQzLogin::Connections() const
{
    return m_connection ? &m_connection->Connections() : nullptr;
}

void TfmQzLogin::Init(TQzSQLConnection* connection)
{
    // The connection is kept, not owned. cbConnections is not filled here but when the login page
    // is entered, so Init has to come before the form is shown. A null connection is accepted and
    // disables the login fields.
    m_connection = connection;
    UpdateLoginState();
}

QString TfmQzLogin::GetUserName() const { return edUserName->text(); }
QString TfmQzLogin::GetPassword() const { return edPassword->text(); }
QString TfmQzLogin::ConnectionName() const { return cbConnections->currentText(); }

// Without a connection there is nothing remembered: the getters give an empty string and the
// setters do nothing.
QString TfmQzLogin::GetLastLoginUser() { return Connections() ? Connections()->GetLastLoginUser() : QString(); }
void TfmQzLogin::SetLastLoginUser(const QString& name)
{
    if (Connections())
        Connections()->SetLastLoginUser(name);
}
QString TfmQzLogin::GetLastConnection() { return Connections() ? Connections()->GetLastConnection() : QString(); }
void TfmQzLogin::SetLastConnection(const QString& name)
{
    if (Connections())
        Connections()->SetLastConnection(name);
}

void TfmQzLogin::SetLoginState(int state)
{
    // State 0 disables everything here, 1 opens the two fields, 2 also enables "Connetti". The
    // connection combo and its configure button are left alone, so a first connection can be
    // created while login is still impossible.
    buConnect->setEnabled(state == 2);
    edUserName->setEnabled(state == 1 || state == 2);
    edPassword->setEnabled(state == 1 || state == 2);
}

void TfmQzLogin::UpdateLoginState()
{
    // A password with no connection chosen gives state 1, and choosing one raises it to 2. An
    // empty user name does not hold "Connetti" back.
    if (!m_connection)
        SetLoginState(0);
    else
        SetLoginState(!edPassword->text().isEmpty() && cbConnections->currentIndex() >= 0 ? 2 : 1);
}

void TfmQzLogin::edPasswordChange()
{
    // An empty combo has index -1, so a typed password alone gives state 1. Deleting the last
    // character brings the state back from 2 to 1.
    SetLoginState(!edPassword->text().isEmpty() && cbConnections->currentIndex() >= 0 ? 2 : 1);
}

void TfmQzLogin::FormCreate()
{
    TfmQzDialog::FormCreate();
    SetLoginState(1);
    const std::unique_ptr<ImageLibrary> library = OpenImageModule(ImageDLLFileName());
    imLogo->setPixmap(QPixmap::fromImage(library->Bitmap(QStringLiteral("LOGINLOG"))));
    // The picture may be stored as a bitmap or as an icon under the same name; the bitmap is
    // preferred, otherwise the 16x16 icon is taken.
    const QImage glyph = library->HasBitmap(QStringLiteral("CONNESSIONEDB"))
                             ? library->Bitmap(QStringLiteral("CONNESSIONEDB"))
                             : library->Icon(QStringLiteral("CONNESSIONEDB"), QSize(16, 16));
    sbConfConnections->setIcon(QIcon(QPixmap::fromImage(glyph)));
    // Sets the default and cancel buttons for the first time, and makes the login page current for
    // the test in FormShow.
    ShowPage(tsLogin);
}

void TfmQzLogin::FormShow()
{
    TfmQzDialog::FormShow();
    // The connection names are read at each show, but not while another page is current: leaving
    // that page through "Esci" loads them.
    if (pcMain->currentWidget() == tsLogin)
        tsLoginEnter();
}

void TfmQzLogin::FormActivate()
{
    // Only the first activation: coming back from a message box keeps what the user typed.
    if (m_activated)
        return;
    m_activated = true;
    ShowLastUser();
    // The focus goes to the first field still to be filled: the password when a user name was
    // remembered, otherwise the user name.
    if (!edUserName->text().isEmpty())
        edPassword->setFocus();
    else
        edUserName->setFocus();
}

void TfmQzLogin::ShowLastUser()
{
    edUserName->setText(GetLastLoginUser());
}

void TfmQzLogin::FormClose(TCloseAction& action)
{
    TfmQzDialog::FormClose(action);
    // A cancelled run keeps the name remembered before. This reads result(), so the run's result
    // must be set by the time the form closes. The password is not stored.
    if (result() == mrOk)
        SetLastLoginUser(edUserName->text());
}

void TfmQzLogin::ShowPage(QWidget* page)
{
    pcMain->setCurrentWidget(page);
    // Return must press a button of the visible page, so the default moves with the page. Going
    // from login to the connection list takes it from buConnect and gives it to buEsc.
    QPushButton* defaultButton = page == tsLogin ? buConnect : page == tsConnections ? buEsc : buParamsOK;
    for (QPushButton* b : {buConnect, buEsc, buParamsOK})
        b->setDefault(b == defaultButton);
    // Escape follows the page as well: on the parameters it goes back to the list, on the list
    // back to login, and only on the login page does it end the run.
    SetCancelButton(page == tsLogin ? buCancel : page == tsConnections ? buEsc : buParamsCancel);
}

void TfmQzLogin::tsLoginEnter()
{
    {
        // Clearing and refilling change the combo's index. Unblocked, each change would run
        // cbConnectionsChange and overwrite the remembered connection before it is looked up
        // below.
        const QSignalBlocker quiet(cbConnections);
        cbConnections->clear();
        if (Connections()) {
            cbConnections->addItems(Connections()->GetConnectionNames());
            // A remembered connection that no longer exists gives -1: nothing is chosen and
            // "Connetti" stays disabled until the user picks one.
            cbConnections->setCurrentIndex(cbConnections->findText(GetLastConnection(), Qt::MatchExactly));
        }
    }
    // The blocked signals did not update the state, so it is worked out here, also when the list
    // stayed empty.
    UpdateLoginState();
}

void TfmQzLogin::cbConnectionsChange()
{
    // Remembered as soon as it is chosen, so it stays even when the login is then cancelled.
    SetLastConnection(cbConnections->currentText());
    UpdateLoginState();
}

void TfmQzLogin::sbConfConnectionsClick()
{
    setWindowTitle(QStringLiteral("Amministrazione origine dati"));
    ShowPage(tsConnections);
    QzRunGuarded([this] { tsConnectionsShow(); });
}

void TfmQzLogin::buEscClick()
{
    setWindowTitle(kLoginCaption);
    ShowPage(tsLogin);
    // The names are read again because connections may have been added, renamed or deleted on the
    // other pages.
    QzRunGuarded([this] { tsLoginEnter(); });
}

void TfmQzLogin::tsConnectionsShow()
{
    // Taken as a copy before clear(), which deletes the items.
    const QString selected = lbConnections->currentItem() ? lbConnections->currentItem()->text() : QString();
    lbConnections->clear();
    if (Connections())
        lbConnections->addItems(Connections()->GetConnectionNames());
    // The connection last edited comes before the row selected earlier: after saving a new "Sud"
    // while "Nord" was selected, "Sud" becomes current. When the wanted name is gone, the first
    // row is taken.
    const QString wanted = !EditedConnection.isEmpty() ? EditedConnection : selected;
    const QList<QListWidgetItem*> found = lbConnections->findItems(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        lbConnections->setCurrentItem(found.first());
    else if (lbConnections->count() > 0)
        lbConnections->setCurrentRow(0);
    // Needed besides the currentRowChanged handler: a list that is empty before and after stays at
    // row -1 and sends no signal, which would leave the buttons enabled on the first visit.
    buRemove->setEnabled(lbConnections->currentRow() >= 0);
    buConfigure->setEnabled(lbConnections->currentRow() >= 0);
}

QStringList TfmQzLogin::GetInstalledDrivers()
{
    QStringList installed;
    if (!Drivers())
        return installed;
    // A driver counts as installed when its vendor library can be found on this machine; those
    // known by name alone are left out.
    for (const QString& name : Drivers()->GetDriverNames())
        if (!Files::FindLibrary(Drivers()->GetVendorLib(name)).isEmpty())
            installed.append(name);
    return installed;
}

QStringList TfmQzLogin::ParamLines() const
{
    QStringList lines;
    for (int row = 0; row < vleParams->rowCount(); ++row) {
        const QTableWidgetItem* name = vleParams->item(row, 0);
        const QTableWidgetItem* value = vleParams->item(row, 1);
        // Rows without a name are dropped, while a missing value cell still gives a line, such as
        // "Port=".
        if (name && !name->text().isEmpty())
            lines.append(name->text() + u'=' + (value ? value->text() : QString()));
    }
    return lines;
}

void TfmQzLogin::SetParamLines(const QStringList& lines)
{
    vleParams->setRowCount(0);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        const int row = vleParams->rowCount();
        vleParams->insertRow(row);
        // The split is at the first equals sign, so a value may contain more of them:
        // "Options=a=b" gives "Options" and "a=b". A line without one, such as "Trace", becomes a
        // name with an empty value and comes back from ParamLines as "Trace=".
        auto* name = new QTableWidgetItem(eq < 0 ? line : line.left(eq));
        // The names come from the driver or the stored connection; only the values can be edited.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        vleParams->setItem(row, 0, name);
        vleParams->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
}

void TfmQzLogin::buAddClick()
{
    const QStringList drivers = GetInstalledDrivers();
    m_filling = true;
    cbDrivers->clear();
    cbDrivers->addItems(drivers);
    m_filling = false;
    // The combo has already been emptied, but the list page stays current, so the user is not
    // taken to a form that could not be confirmed.
    if (drivers.isEmpty()) {
        QzMessageDlg(QStringLiteral("Nessun Driver installato"), mtWarning, {mbOK}, mbOK);
        return;
    }
    m_filling = true;
    cbDrivers->setCurrentIndex(0);
    m_filling = false;
    // Loaded by hand, since m_filling kept cbDriversChange from doing it. The list is not empty
    // here, so Drivers() cannot be null and first() is valid.
    SetParamLines(Drivers()->GetDriverParams(drivers.first()));
    cbDrivers->setEnabled(true);
    // Only a proposal: the user can change it, and buParamsOKClick refuses it when the list
    // already has that name.
    edConnName->setText(QStringLiteral("VirazOzuravar"));
    // Marks the entry as new, so confirming adds it without deleting another.
    EditedConnection.clear();
    ShowPage(tsParams);
}

void TfmQzLogin::buConfigureClick()
{
    const QListWidgetItem* item = lbConnections->currentItem();
    if (!item || !Connections())
        return;
    const QString name = item->text();
    m_filling = true;
    cbDrivers->clear();
    // All known drivers are offered, not just the installed ones, so a connection whose library is
    // absent here still shows its driver. A driver missing from the names gives index -1, which
    // buParamsOKClick refuses.
    cbDrivers->addItems(Drivers()->GetDriverNames());
    cbDrivers->setCurrentIndex(cbDrivers->findText(Connections()->GetConnectionDriver(name), Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_filling = false;
    // The driver of an existing connection is fixed; choosing another would replace its stored
    // parameters with defaults.
    cbDrivers->setEnabled(false);
    edConnName->setText(name);
    EditedConnection = name;
    SetParamLines(Connections()->GetConnectionParams(name));
    ShowPage(tsParams);
}

void TfmQzLogin::buRemoveClick()
{
    const QListWidgetItem* item = lbConnections->currentItem();
    if (!item || !Connections())
        return;
    // "No" is the preselected answer, and anything other than yes leaves the connection in place.
    if (QzMessageDlg(QStringLiteral("Confermi la cancellazione"), mtConfirmation, {mbYes, mbNo}, mbNo) != IDYES)
        return;
    Connections()->DeleteConnection(item->text());
    // Keeps the refresh from looking for an earlier edited name; the deleted one is not found
    // either, so the first row becomes current.
    EditedConnection.clear();
    tsConnectionsShow();
}

void TfmQzLogin::cbDriversChange()
{
    // Values already typed for the previous driver are discarded, because each driver brings its
    // own set of parameters.
    if (Drivers())
        SetParamLines(Drivers()->GetDriverParams(cbDrivers->currentText()));
}

void TfmQzLogin::vleParamsValidate(int row)
{
    const QTableWidgetItem* name = vleParams->item(row, 0);
    QTableWidgetItem* value = vleParams->item(row, 1);
    // Only this parameter gets a value when left blank, whatever the case of its name. A row of -1
    // has no name item and ends here too.
    if (!name || name->text().compare(u"HostCheck", Qt::CaseInsensitive) != 0)
        return;
    // A cell without an item needs a new one, which the table then owns; an existing item is only
    // given the text.
    if (!value)
        vleParams->setItem(row, 1, new QTableWidgetItem(QStringLiteral("localhost")));
    else if (value->text().isEmpty())
        value->setText(QStringLiteral("localhost"));
}

void TfmQzLogin::buParamsOKClick()
{
    // Trimmed before every check, so " Sud " is compared and stored as "Sud" and a name of blanks
    // counts as missing.
    const QString name = edConnName->text().trimmed();
    if (cbDrivers->currentIndex() < 0 || cbDrivers->currentText().isEmpty() || name.isEmpty()) {
        QzMessageBox(QStringLiteral("Driver e Database obbligatori"), MB_OK);
        return;
    }
    // Two entries of one name would read as the last and be deleted together: a name already taken by another
    // connection is refused, also when renaming.
    bool taken = false;
    for (int i = 0; i < lbConnections->count(); ++i) {
        const QString other = lbConnections->item(i)->text();
        // While "Nord" is edited, "nord" passes, since the only match is the entry itself, but
        // "SUD" is refused if "Sud" exists. For a new connection EditedConnection is empty, so any
        // match counts.
        taken = taken || (other.compare(name, Qt::CaseInsensitive) == 0 && other != EditedConnection);
    }
    if (taken) {
        QzMessageBox(QStringLiteral("Nome connessione gia' presente"), MB_OK);
        return;
    }
    // The deletion comes first: with the name unchanged, deleting after adding would remove the
    // new entry as well. Both ways to this page need a connection object, so Connections() is not
    // null here.
    if (!EditedConnection.isEmpty())
        Connections()->DeleteConnection(EditedConnection);
    Connections()->AddConnection(name, cbDrivers->currentText(), ParamLines());
    // Lets the refresh below select the saved connection under its new name.
    EditedConnection = name;
    ShowPage(tsConnections);
    tsConnectionsShow();
}

void TfmQzLogin::buParamsCancelClick()
{
    // Nothing has been written yet, so the list is still right and keeps its selection without a
    // reload.
    ShowPage(tsConnections);
}
