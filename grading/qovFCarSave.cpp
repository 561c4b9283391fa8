#include "grading/qovFCarSave.h"

#include <QCheckBox>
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
    // The buttons stand at the right of the boxes, not in a bottom row.
    Panel1->hide();
    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("paSave"));
    panel->setFixedSize(269, 116);
    ClientLayout()->addWidget(panel);

    auto box = [panel](const char* name, const QString& caption, int column, int line) {
        auto* cb = new QCheckBox(caption, panel);
        cb->setObjectName(QString::fromLatin1(name));
        cb->setGeometry(8 + column * 90, 8 + line * 20, 88, 17);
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

    buEsc = new QPushButton(QStringLiteral("Non salvare"), panel);
    buEsc->setObjectName(QStringLiteral("buEsc"));
    buOk->setParent(panel);
    buCancel->setParent(panel);
    buOk->setText(QStringLiteral("Salva"));
    const int left = 269 - 8 - 80;
    buOk->setGeometry(left, 8, 80, 25);
    buEsc->setGeometry(left, 41, 80, 25);
    buCancel->setGeometry(left, 74, 80, 25);
    for (QPushButton* b : {buOk, buEsc, buCancel}) {
        b->setAutoDefault(false);
        b->show();
    }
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
    if ((result == mrOk && Choice == ChoiceSave) || (result == kResultDiscard && Choice == ChoiceDiscard))
        return Choice;
    Choice = ChoiceCancel;
    return Choice;
}
