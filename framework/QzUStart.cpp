#include "framework/QzUStart.h"

#include "framework/QzFMultiSelect.h"
#include "framework/QzFSearch.h"

namespace QzFramework {

void Start()
{
    TfmQzSearch::Register();
    TfmQzMultiSelect::Register();
}

void Stop()
{
    TfmQzMultiSelect::Unregister();
    TfmQzSearch::Unregister();
}

}  // namespace QzFramework
