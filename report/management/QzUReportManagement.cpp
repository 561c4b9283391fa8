#include "report/management/QzUReportManagement.h"

#include "report/management/QzUfrQzFunction.h"

void QzReportManagementStart()
{
    QzUfrQzFunction::Initialize();
}

void QzReportManagementStop()
{
    QzUfrQzFunction::Finalize();
}
