#pragma once
// Documents (manuals, release notes) open with the desktop's default application for their kind. Tests install
// an opener of their own, so nothing is launched.
#include <QString>

#include <functional>

namespace Shell {

using Opener = std::function<bool(const QString& path)>;

// Opens the document (or an http/https address in the browser); false when the desktop could not open it.
bool OpenDocument(const QString& path);

// Installs an opener; returns the one it replaces. An empty opener goes back to the desktop's.
Opener SetOpener(Opener opener);

}  // namespace Shell
