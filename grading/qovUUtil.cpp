/*
 * Resets the cell records and turns averages into the text the entry windows show, with RoundTo2
 * first and FormatGeneral after it. The last functions hold the wording for a missing working
 * folder or file.
 */
#include "grading/qovUUtil.h"

#include "framework/QzUMessages.h"
#include "platform/FormatSettings.h"


#include <algorithm>

#include <cmath>

void InitRecVot(TRecVot& rec, bool locked)
{
    // The assignment resets Locked too, so the lock is set after it.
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
    // 6.125 gives 612.5 and so 6.12, while 6.375 gives 637.5 and so 6.38.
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
    // Built on the first call and kept, so the returned reference stays valid.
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

