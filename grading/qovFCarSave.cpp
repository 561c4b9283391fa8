/*
 * Lays out the save dialog by hand and turns the way it ends into one of three choices. The
 * calling window sets the boxes with Offer and then runs Ask. Each button handler stores Choice
 * before ending the modal run with its own result code, and Ask accepts a save or a discard only
 * when code and choice agree.
 */
#include "grading/qovFCarSave.h"

#include <QCheckBox>
#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kResultDiscard = 7;  // the class library's "No"

}  // namespace

TfmqovCarSave::TfmqovCarSave(QObject* owner)
    : TfmQzOkCancDlg(owner)
{
    setObjectName(QStringLiteral("fmqovCarSave"));
    setWindowTitle(QStringLiteral("Salva"));
    // The buttons stand in a column at the right of the boxes, not in a bottom row.
    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("paSave"));
    panel->setFixedSize(269, 116);
    ClientLayout()->addWidget(panel);
    // Panel1 leaves the base dialog's layout so it can be placed freely, as an 86-pixel column
    // starting at x = 183. Its height limits are released first, since they would otherwise
    // constrain the geometry, and it is raised because the box panel covers the same area.
    layout()->removeWidget(Panel1);
    Panel1->setMinimumHeight(0);
    Panel1->setMaximumHeight(QWIDGETSIZE_MAX);
    Panel1->setGeometry(269 - 86, 0, 86, 116);
    Panel1->raise();

    auto box = [panel](const char* name, const QString& caption, int column, int line) {
        auto* cb = new QCheckBox(caption, panel);
        cb->setObjectName(QString::fromLatin1(name));
        cb->setGeometry(8 + column * 90, 8 + line * 20, 88, 17);
        // A box stays disabled unless Offer enables it, so a kind the window never offers cannot
        // be ticked.
        cb->setEnabled(false);
        return cb;
    };
    cbVot = box("cbVot", QStringLiteral("Voti"), 0, 0);
    cbVtp = box("cbVtp", QStringLiteral("Voti proposti"), 0, 1);
    cbTas = box("cbTas", QStringLiteral("Tassonomie"), 0, 2);
    cbAss = box("cbAss", QStringLiteral("Assenze"), 0, 3);
    cbAiu = box("cbAiu", QStringLiteral("Aiuti"), 0, 4);
    cbNot = box("cbNot", QStringLiteral("Note"), 1, 0);
    cbDeb = box("cbDeb", QStringLiteral("Debiti"), 1, 1);
    cbFin = box("cbFin", QStringLiteral("Esito finale"), 1, 2);
    cbCre = box("cbCre", QStringLiteral("Crediti"), 1, 3);
    cbGdz = box("cbGdz", QStringLiteral("Giudizi"), 1, 4);

    buEsc = new QPushButton(QStringLiteral("Non salvare"), Panel1);
    buEsc->setObjectName(QStringLiteral("buEsc"));
    buOk->setText(QStringLiteral("Salva"));
    PlaceButtons();
    // An auto-default button would take over Enter when focused. With this off, Enter goes to
    // buOk, the dialog's default, whichever of the three has the focus.
    for (QPushButton* b : {buOk, buEsc, buCancel})
        b->setAutoDefault(false);
    buOk->setDefault(true);
    // Each button closes the dialog with its own choice.
    disconnect(buOk, &QPushButton::clicked, this, nullptr);
    disconnect(buCancel, &QPushButton::clicked, this, nullptr);
    connect(buOk, &QPushButton::clicked, this, [this] { buOkClick(); });
    connect(buEsc, &QPushButton::clicked, this, [this] { buEscClick(); });
    connect(buCancel, &QPushButton::clicked, this, [this] { buCancelClick(); });
    setFixedSize(269, 116);
}

TfmqovCarSave::~TfmqovCarSave() = default;

void TfmqovCarSave::PlaceButtons()
{
    buOk->setGeometry(0, 8, 80, 25);
    buEsc->setGeometry(0, 41, 80, 25);
    buCancel->setGeometry(0, 74, 80, 25);
}

bool TfmqovCarSave::eventFilter(QObject* watched, QEvent* event)
{
    // The column keeps its own places; the bottom row's placing does not apply.
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        PlaceButtons();
        return false;
    }
    return TfmQzOkCancDlg::eventFilter(watched, event);
}

void TfmqovCarSave::buOkClick()
{
    Choice = ChoiceSave;
    done(mrOk);
}

void TfmqovCarSave::buEscClick()
{
    Choice = ChoiceDiscard;
    done(kResultDiscard);
}

void TfmqovCarSave::buCancelClick()
{
    Choice = ChoiceCancel;
    done(mrCancel);
}

void TfmqovCarSave::reject()
{
    Choice = ChoiceCancel;
    TfmQzOkCancDlg::reject();
}

void TfmqovCarSave::Offer(QCheckBox* box, bool modified)
{
    box->setChecked(modified);
    box->setEnabled(modified);
}

int TfmqovCarSave::Ask()
{
    const int result = ShowModal();
    // Choice alone is not enough: it starts as ChoiceSave and keeps its value from an earlier run.
    // A run that ends with any other result code therefore becomes ChoiceCancel.
    if ((result == mrOk && Choice == ChoiceSave) || (result == kResultDiscard && Choice == ChoiceDiscard))
        return Choice;
    Choice = ChoiceCancel;
    return Choice;
}
