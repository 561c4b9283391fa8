#pragma once
// The barcode object: its first memo line (a literal, or a bracketed expression evaluated while the report is
// built) drawn as a barcode, optionally with its text, at 0, 90, 180 or 270 degrees. Its length along the code
// follows the barcode: the barcode's width times the zoom.
#include "report/engine/core/FR_ClassView.h"

#include <memory>

class TfrBarcode;

class TfrBarCodeView : public TfrView {
public:
    TfrBarCodeView();
    ~TfrBarCodeView() override;
    QString ClassName() const override { return QStringLiteral("TfrBarCodeView"); }

    // The stored parameter block.
    bool CheckSum = true;
    bool ShowText = true;
    quint8 Reserved = 0;
    quint8 BarType = 3;  // Code 39
    qint32 Marker = 2;
    double Zoom = 1.0;
    double Angle = 0;

    TfrBarcode& Barcode() { return *m_barcode; }

    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    void WritePrepared(QIODevice& stream) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    void FillPopupMenu(QList<TfrPopupItem>&) override {}
    void ShowEditor() override;

    // The text the barcode encodes for the current memo: the first line, or "12345678" without one, for an
    // unevaluated expression, and for a numeric-only type given something that is not a number.
    QString CodeText() const;

private:
    // Everything after the checks of Draw; raises what the generator raises.
    void DrawBarcodeView(TCanvas& canvas);
    std::unique_ptr<TfrBarcode> m_barcode;
};
