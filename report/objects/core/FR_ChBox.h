#pragma once
// The check-box object: a check mark or a cross in a box when its value (an expression, usually a data field)
// is non-zero.
#include "report/engine/core/FR_ClassView.h"

enum TfrCheckStyle : quint8 { csCross = 0, csCheck = 1 };

class TfrCheckBoxView : public TfrView {
public:
    TfrCheckBoxView();
    QString ClassName() const override { return QStringLiteral("TfrCheckBoxView"); }

    quint8 CheckStyle = csCross;
    TColor CheckColor = clBlack;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    // The first line evaluated and written as the decimal text of its whole part (true: -1, false: 0); a value
    // that is no number raises the conversion error to the builder. An invisible box writes nothing.
    void WritePrepared(QIODevice& stream) override;
    void Export() override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>&) override {}

    // Whether the value lines show the mark: a first line that is not empty and does not begin with "0".
    static bool IsChecked(const QStringList& lines);
};
