#pragma once
// What the report options dialog shows of a report and what its OK writes back, with the password asked twice
// when protection is switched on.
#include <QString>

#include <functional>

class TfrReport;

struct TfrDocOptValues {
    bool SelectPrinterOnLoad = false;  // the report does not print to the default printer
    bool DoublePass = false;
    bool Protected = false;
    int PrinterIndex = 0;
    QString Comment, Name, Author, Major, Minor, Release, Build;
    QString Created, Changed;  // shown only
};

// Asks for a password: the first time, or (confirm) the second time with an empty edit. True when confirmed.
using TfrDsgPasswordPrompt = std::function<bool(QString& password, bool confirm)>;

void frDocOptFill(const TfrReport& report, TfrDocOptValues& values);
// Writes the values back, switching the printer when another one was chosen. Protection newly switched on asks
// for the password twice: both equal sets it; a second answer that differs or is cancelled, or a cancelled first
// one, leaves the report unprotected (`values.Protected` is then cleared). Without protection no password stays.
void frDocOptApply(TfrReport& report, TfrDocOptValues& values, const TfrDsgPasswordPrompt& ask);
