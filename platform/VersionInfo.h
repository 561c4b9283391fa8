#pragma once
// Version texts of files, where Windows keeps them in a version resource. Values are found by their query paths
// ("StringFileInfo\041004E4\FileVersion", "VarFileInfo\Translation" as "041004E4"). The running program's texts
// come from the build (the CMake project's version); an image library carries its own (platform/ImageLibrary.h);
// any other file has none.
#include <QHash>
#include <QString>

namespace VersionInfo {

// The translation key every block of ours is written under: Italian, Windows-1252.
inline constexpr const char* DefaultTranslation = "041004E4";

// The values of the file's version block, by query path; empty when the file has none.
QHash<QString, QString> Read(const QString& file);

// The running program's block as the build made it (product name "Tervalis", file version with four parts).
QHash<QString, QString> BuildBlock();
// The path of the value `key` ("FileVersion") in a block written under `translation`.
QString StringPath(const QString& key, const QString& translation = QString::fromLatin1(DefaultTranslation));
QString TranslationPath();

// The running program's file (its block is the build's unless a test replaced it).
QString ProgramFile();
// Replaces the running program's block (an empty one: the program has none); Reset puts the build's back.
void SetProgramBlock(const QHash<QString, QString>& block);
void Reset();

}  // namespace VersionInfo
