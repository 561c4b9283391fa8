#pragma once
// Reader of a file's version texts: the ten texts of the version block, found under the block's first
// translation (Italian, Windows-1252, when the block names none).
#include <QString>

#include <array>

class TVerDllWrapper {
public:
    // The ten keys, numbered 1 to 10.
    static const char* const Keys[10];

    // `libraryName` names the platform's version library; ours is built in, so it serves only as a label.
    explicit TVerDllWrapper(const QString& libraryName = QStringLiteral("version.dll"));

    // Fills the texts from the file's version block: a value found replaces its text, a missing one leaves the
    // text as it was. False, with nothing changed, when the file has no version block.
    bool LoadVersionInfo(const QString& fileName);
    // Text 1 to 10 ("CompanyName" .. "Comments"); empty outside that range.
    QString GetString(int number) const;
    // Empties the ten texts.
    void Clear();

private:
    QString m_libraryName;
    std::array<QString, 10> m_texts;
};
