#include "framework/QzUStart.h"

#include "framework/QzFSearch.h"

namespace QzFramework {

void Start()
{
    TfmQzSearch::Register();
}

void Stop()
{
    TfmQzSearch::Unregister();
}

}  // namespace QzFramework
