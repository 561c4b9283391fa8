/*
 * Registers the search, multi-select and login windows and unregisters them in the reverse order,
 * so Stop mirrors Start.
 */
#include "framework/QzUStart.h"

#include "framework/QzFLogin.h"
#include "framework/QzFMultiSelect.h"
#include "framework/QzFSearch.h"

namespace QzFramework {

void Start()
{
    TfmQzSearch::Register();
    TfmQzMultiSelect::Register();
    TfmQzLogin::Register();
}

void Stop()
{
    TfmQzLogin::Unregister();
    TfmQzMultiSelect::Unregister();
    TfmQzSearch::Unregister();
}

}  // namespace QzFramework
