#include "report/management/QzCRptTreeView.h"

#include "framework/QzCAtt.h"

TQzRptTreeView::TQzRptTreeView(QWidget* owner) : TQzRptTreeViewIntf(owner)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
}

TQzRptTreeView::~TQzRptTreeView() = default;

void TQzRptTreeView::SetCodAppl(const QString& code)
{
    m_codAppl = code;
    Refresh();
}

void TQzRptTreeView::SetActivation(TQzAttReport* activation)
{
    m_activation = activation;
}

TQzAttReport* TQzRptTreeView::Activation() const
{
    return m_activation;
}

void TQzRptTreeView::FillTree() {}

QIcon TQzRptTreeView::KindIcon(int) const
{
    return {};
}
