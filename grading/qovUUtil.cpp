#include "grading/qovUUtil.h"

#include "framework/QzUMessages.h"
#include "platform/FormatSettings.h"
#include "platform/Win1252.h"
#include "platform/ui/CharRefusal.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

#include <cmath>

void InitRecVot(TRecVot& rec, bool locked)
{
    rec = TRecVot();
    rec.Locked = locked;
}

void InitRecNot(TRecNot& rec, bool locked)
{
    rec = TRecNot();
    rec.Locked = locked;
}

void InitRecDeb(TRecDeb& rec, bool locked)
{
    rec = TRecDeb();
    rec.Locked = locked;
}

void InitRecCre(TRecCre& rec)
{
    rec = TRecCre();
}

void InitRecGdz(TRecGdz& rec)
{
    rec = TRecGdz();
}

double RoundTo2(double value)
{
    // Divided by 0.01 as the program always did, so 2.675 (stored a little below) keeps its classic result.
    const double scaled = value / 0.01;
    return std::nearbyint(scaled) * 0.01;  // the default rounding mode sends halves to even
}

QString FormatGeneral(double value)
{
    return FloatToStr(value);
}

QString FormatRounded2(double value)
{
    return FormatGeneral(RoundTo2(value));
}

const QString& qovNoWorkingFolderText()
{
    static const QString text =
        QStringLiteral("Percorso di lavoro non impostato.\r\rImpostarlo da \"Utilità - Percorso di lavoro\".");
    return text;
}

void qovShowMissingFile(const QString& fileName)
{
    QzMessageDlg(QStringLiteral("File non trovato: %1\r\rControllare che il percorso di lavoro sia corretto o eseguire "
                                "l'import dei dati. \r\r")
                     .arg(fileName),
                 mtError, TMsgDlgButtons{mbOK}, mbOK);
}

void qovKeepWin1252(QPlainTextEdit* edit)
{
    static const char* const kShown = "win1252Shown";
    const QString text = edit->toPlainText();
    if (Win1252::CanEncode(text)) {
        edit->setProperty(kShown, text);
        return;
    }
    const QString shown = edit->property(kShown).toString();
    const int at = std::clamp(edit->textCursor().position() - int(text.size() - shown.size()), 0, int(shown.size()));
    {
        const QSignalBlocker block(edit);
        edit->setPlainText(shown);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        edit->setTextCursor(cursor);
    }
    CharRefusal::TellLater(Win1252::Unencodable(text), edit);
}
