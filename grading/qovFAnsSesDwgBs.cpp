/*
 * Adds a session combo whose content depends on the selected year. The base FormShow fills the
 * years first, because the session query takes the selected year as a parameter. Later a change of
 * year refills the sessions, and a refill ends by running OnSessionChange directly, since the
 * combo's signals are blocked meanwhile. A session picked by the user reaches the same handler
 * through the signal.
 */
#include "grading/qovFAnsSesDwgBs.h"

#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "platform/Variant.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace {
const char* const kSessionsSql =
    "SELECT TASD.iAnsSesDwgId, TSes.sSesDesc FROM TAnsSesDwg TASD INNER JOIN TSes_Sessione TSes ON (TSes.iSesId = "
    "TASD.iSesId) WHERE TASD.iDwgId=:iDwgId AND TASD.iAnsId=:iAnsId ORDER BY TASD.iAnsSesDwgOrdine";
}  // namespace

TfmqovAnsSesDwgBs::TfmqovAnsSesDwgBs(QObject* owner) : TfmQovAnsBs(owner)
{
    cbAnsSesDwg = new QComboBox(Panel2);
    cbAnsSesDwg->setObjectName(QStringLiteral("cbAnsSesDwg"));
    cbAnsSesDwg->setFixedWidth(260);
    // Position 1 puts the combo between the years and the trailing stretch, which keeps both at
    // the left.
    Panel2Layout()->insertWidget(1, cbAnsSesDwg);
    connect(cbAns, &QComboBox::currentIndexChanged, this,
            [this] { QzRunGuarded([this] { cbAnsChange(cbAns); }); });
    connect(cbAnsSesDwg, &QComboBox::currentIndexChanged, this, [this] { QzRunGuarded([this] { RunSessionChange(); }); });
}

// The combos are child widgets and die later, in the QWidget destructor, when this class's members
// are already gone. Cutting the connections first keeps a late signal from running the lambdas.
TfmqovAnsSesDwgBs::~TfmqovAnsSesDwgBs()
{
    disconnect(cbAns, nullptr, this, nullptr);
    disconnect(cbAnsSesDwg, nullptr, this, nullptr);
}

void TfmqovAnsSesDwgBs::FormShow()
{
    TfmQovAnsBs::FormShow();
    FillSessions();
}

void TfmqovAnsSesDwgBs::cbAnsChange(QObject*)
{
    FillSessions();
}

void TfmqovAnsSesDwgBs::RunSessionChange()
{
    if (OnSessionChange)
        OnSessionChange(cbAnsSesDwg);
}

void TfmqovAnsSesDwgBs::FillSessions()
{
    if (!IsSegreteria())
        return;
    TQzGlobalValuesManager& values = QzGlobalValues();
    // An unset or empty QZUP_DwgId is bound as null; in SQL a comparison with null is never true,
    // so the query returns no sessions.
    const QVariant dwgId =
        values.IndexOf(QStringLiteral("QZUP_DwgId")) < 0 ? QVariant() : values.GetValue(QStringLiteral("QZUP_DwgId"));
    bool ok = false;
    const int current = GlobalText(QStringLiteral("QURP_AnsSesDwgId")).toInt(&ok);
    FillCombo(cbAnsSesDwg, QString::fromLatin1(kSessionsSql),
              {{QStringLiteral("iDwgId"), VarIsEmptyOrNull(dwgId) ? VarNull() : QVariant(VarAsInteger(dwgId))},
               {QStringLiteral("iAnsId"), SelectedYear()}},
              ok ? current : -1);
    // When the remembered session is not in the list, the first is taken: with 7 remembered and
    // ids 3 and 5 listed, 3 is selected. The blocker keeps the handler from running here as well
    // as below.
    if (cbAnsSesDwg->currentIndex() < 0 && cbAnsSesDwg->count() > 0) {
        const QSignalBlocker quiet(cbAnsSesDwg);
        cbAnsSesDwg->setCurrentIndex(0);
    }
    // Runs for an empty list too, so the handler also learns that no session is left.
    RunSessionChange();
}

int TfmqovAnsSesDwgBs::SelectedSession() const
{
    if (cbAnsSesDwg->count() == 0 || cbAnsSesDwg->currentIndex() < 0)
        return 0;
    return cbAnsSesDwg->currentData().toInt();
}
