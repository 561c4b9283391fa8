#pragma once
// The CSV export: the text export's rows, with positions turned into fields of 64 report units, separated by the
// delimiter. A field holding the delimiter, a quotation mark, CR or LF is quoted, inner quotation marks doubled.
#include "report/export/core/FR_E_TXT.h"

class TfrCSVExport : public TfrTextExport {
    Q_OBJECT
public:
    explicit TfrCSVExport(QObject* owner = nullptr);
    ~TfrCSVExport() override;

    QChar Delimiter = u';';

    int ShowOptionsDialog() override;
    void EndPage() override;
    // The field as written: quoted when it must be.
    QString QuoteField(const QString& text) const;
};
