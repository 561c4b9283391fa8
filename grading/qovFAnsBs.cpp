/*
 * Builds the school-year strip and supplies what derived choosers need: the mode tests, global
 * values as text and a combo filler fed by a query. FormShow runs the base step and then the
 * virtual FillYears, which acts only when IsSegreteria is true. Combo items carry their id as
 * data, so selecting and reading back go by id, not by position.
 */
#include "grading/qovFAnsBs.h"

#include "framework/QzUConfig.h"
#include "framework/QzUDBUtil.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"
#include "grading/qovMDataSets.h"
#include "platform/StringList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// The id comes first and the label second, as FillCombo expects. A stored year of 2023 is shown as
// "2023/2024".
const char* const kYearsSql =
    "SELECT     TAns.iAnsId,     CAST(TAns.iAnsValore AS CHAR(4))||'/'||CAST(TAns.iAnsValore+1 AS CHAR(4)) "
    "cAnnoScol,     TAns.dAnsNorvaInizio, TAns.dAnsNorvaFine FROM TAns_AnniScolast TAns ORDER BY TAns.iAnsValore";
}  // namespace

TfmQovAnsBs::TfmQovAnsBs(QObject* owner) : TfmQzOkCancDlg(owner)
{
    Panel2 = new QWidget(ClientArea());
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(21);
    m_panel2Layout = new QHBoxLayout(Panel2);
    m_panel2Layout->setContentsMargins(0, 0, 0, 0);
    m_panel2Layout->setSpacing(4);
    cbAns = new QComboBox(Panel2);
    cbAns->setObjectName(QStringLiteral("cbAns"));
    cbAns->setFixedWidth(145);
    m_panel2Layout->addWidget(cbAns);
    m_panel2Layout->addStretch(1);
    ClientLayout()->setContentsMargins(0, 0, 0, 0);
    ClientLayout()->setSpacing(0);
    ClientLayout()->addWidget(Panel2);
}

TfmQovAnsBs::~TfmQovAnsBs() = default;

// Like the two tests below, answers false while there is no command module, so callers need no
// check of their own.
bool TfmQovAnsBs::IsDocente() const
{
    const TdmqovActivations* act = dmqovActivations();
    return act && act->IsDocente();
}

bool TfmQovAnsBs::IsScrutinio() const
{
    const TdmqovActivations* act = dmqovActivations();
    return act && act->IsScrutinio();
}

bool TfmQovAnsBs::IsSegreteria() const
{
    const TdmqovActivations* act = dmqovActivations();
    return act && act->IsSegreteria();
}

QString TfmQovAnsBs::GlobalText(const QString& name)
{
    TQzGlobalValuesManager& values = QzGlobalValues();
    if (values.IndexOf(name) < 0)
        return {};
    return values.GetValue(name).toString().trimmed();
}

void TfmQovAnsBs::FillCombo(QComboBox* combo, const QString& sql, const QList<std::pair<QString, QVariant>>& params,
                            int selectId)
{
    TStringList rows;
    FillStringsFromSQL(qovSchoolConnection(), rows, sql, params);
    // Clearing, adding and selecting would each emit currentIndexChanged and run handlers on a
    // half-filled list. A caller that wants the change acted upon must trigger that itself after
    // the fill.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (int i = 0; i < rows.Count(); ++i)
        combo->addItem(rows.Strings(i), static_cast<int>(rows.Objects(i)));
    // An absent id makes findData return -1, which leaves the combo with no selection.
    combo->setCurrentIndex(combo->findData(selectId));
}

void TfmQovAnsBs::FormShow()
{
    TfmQzOkCancDlg::FormShow();
    FillYears();
}

void TfmQovAnsBs::FillYears()
{
    if (!IsSegreteria())
        return;
    bool ok = false;
    const int current = GlobalText(QStringLiteral("QZUP_AnsId")).toInt(&ok);
    // A value that is unset or not a number becomes -1, an id meant to match no row, so the years
    // are listed with none selected.
    FillCombo(cbAns, QString::fromLatin1(kYearsSql), {}, ok ? current : -1);
}

int TfmQovAnsBs::SelectedYear() const
{
    return cbAns->currentIndex() < 0 ? 0 : cbAns->currentData().toInt();
}
