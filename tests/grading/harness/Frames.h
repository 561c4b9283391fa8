#pragma once
// The entry frames of 4B in a stand-in window of their own, laid out as the class and single-pupil windows will host
// them: the command is KIND-LAYOUT[+menu][+picker], KIND one of credits, outcome, judgement, debts, LAYOUT class or
// single (the pupil of register number `pupil`); +menu opens the frame's item menu, +picker the item picker on the
// first stored entry (debts: on its outcome).
#include <QString>

#include <memory>

class QWidget;
class TdmqovDataSets;

bool IsEntryFrameCommand(const QString& command);
std::unique_ptr<QWidget> OpenEntryFrame(QWidget& main, TdmqovDataSets& dm, const QString& command, int pupil);
