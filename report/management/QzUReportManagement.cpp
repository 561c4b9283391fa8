/*
 * Start registers the function library before the tree factory; stop clears the factory first,
 * then finalizes the library.
 */
#include "report/management/QzUReportManagement.h"

#include "framework/QzCTreeView.h"
#include "report/management/QzCRptTreeView.h"
#include "report/management/QzUfrQzFunction.h"

void QzReportManagementStart()
{
    QzUfrQzFunction::Initialize();
    QzSetRptTreeFactory([] { return new TQzRptTreeView; });
}

void QzReportManagementStop()
{
    QzSetRptTreeFactory({});
    QzUfrQzFunction::Finalize();
}
