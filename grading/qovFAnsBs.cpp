#include "grading/qovFAnsBs.h"

#include "framework/QzUConfig.h"
#include "framework/QzUMessages.h"
#include "grading/qovMActivations.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
IqovYearSessionSource* g_source = nullptr;
}

IqovYearSessionSource* qovSetYearSessionSource(IqovYearSessionSource* source)
{
    IqovYearSessionSource* previous = g_source;
    g_source = source;
    return previous;
}

IqovYearSessionSource* qovYearSessionSource()
{
    return g_source;
}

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

void TfmQovAnsBs::FillCombo(QComboBox* combo, const QList<TqovChoiceItem>& items, int selectId)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const TqovChoiceItem& item : items)
        combo->addItem(item.text, item.id);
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
    IqovYearSessionSource* source = qovYearSessionSource();
    if (!source)
        throw EQzError(QStringLiteral("Modalità \"Segreteria\" non disponibile: nessun archivio della segreteria "
                                      "è collegato."));
    bool ok = false;
    const int current = GlobalText(QStringLiteral("QZUP_AnsId")).toInt(&ok);
    FillCombo(cbAns, source->SchoolYears(), ok ? current : -1);
}

int TfmQovAnsBs::SelectedYear() const
{
    return cbAns->currentIndex() < 0 ? 0 : cbAns->currentData().toInt();
}
