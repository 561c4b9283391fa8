#pragma once
// The adding library "ZipDll.dll", built in.
#include "platform/zip/ZipLibraries.h"

namespace ZipLibraries {
int ZipDllExec(const ZipParams& params);
int GetZipDllVersion();
}
