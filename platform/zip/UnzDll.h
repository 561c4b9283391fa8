#pragma once
// The extracting library "UnzDll.dll", built in.
#include "platform/zip/ZipLibraries.h"

namespace ZipLibraries {
int UnzDllExec(const UnzipParams& params);
int GetUnzDllVersion();
}
