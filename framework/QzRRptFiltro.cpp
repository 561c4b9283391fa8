/*
 * Gives the report dialog's filter frame its object name, nothing more.
 */
#include "framework/QzRRptFiltro.h"

TfrQzRptFiltro::TfrQzRptFiltro(QWidget* parent) : TfrQzFiltro(parent)
{
    setObjectName(QStringLiteral("frQzRptFiltro"));
}

TfrQzRptFiltro::~TfrQzRptFiltro() = default;
