#pragma once
// The barcode generator: a text turned into a module string (one code per bar or space, of four widths) for one
// of 23 linear symbologies, then drawn side by side on a canvas at any angle.
#include "platform/Color.h"

#include <QObject>
#include <QString>

#include <functional>

class TCanvas;

enum TfrBarcodeType : int {
    bcCode_2_5_interleaved = 0, bcCode_2_5_industrial, bcCode_2_5_matrix, bcCode39, bcCode39Extended,
    bcCode128A, bcCode128B, bcCode128C, bcCode93, bcCode93Extended, bcCodeMSI, bcCodePostNet, bcCodeCodabar,
    bcCodeEAN8, bcCodeEAN13, bcCodeUPC_A, bcCodeUPC_E0, bcCodeUPC_E1, bcCodeUPC_Supp2, bcCodeUPC_Supp5,
    bcCodeEAN128A, bcCodeEAN128B, bcCodeEAN128C,
};
inline constexpr int frBarcodeTypeCount = 23;

enum TfrCheckSumMethod : int { csmNone = 0, csmModulo10 = 1 };

enum class TfrBarLineType { White, Black, BlackHalf };

class TfrBarcode : public QObject {
    Q_OBJECT
public:
    explicit TfrBarcode(QObject* owner = nullptr);

    // The class name the error texts carry.
    static QString ClassName() { return QStringLiteral("TfrBarcode"); }
    // The names the editor lists, by type value; empty beyond the last type.
    static QString DisplayName(int type);
    static bool IsNumericType(int type);

    int Height() const { return m_height; }
    void SetHeight(int value);
    const QString& Text() const { return m_text; }
    void SetText(const QString& value);
    int Top() const { return m_top; }
    void SetTop(int value);
    int Left() const { return m_left; }
    void SetLeft(int value);
    int Modul() const { return m_modul; }
    // Only 1-49 are taken; other values are ignored.
    void SetModul(int value);
    double Ratio() const { return m_ratio; }
    void SetRatio(double value);
    // The type value as stored: a value beyond the last type is kept and refused when encoding.
    int Typ() const { return m_typ; }
    void SetTyp(int value);
    bool Checksum() const { return m_checksum; }
    void SetChecksum(bool value);
    int CheckSumMethod() const { return m_checkSumMethod; }
    void SetCheckSumMethod(int value);
    double Angle() const { return m_angle; }
    void SetAngle(double value);
    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    TColor ColorBar() const { return m_colorBar; }
    void SetColorBar(TColor value);
    // Sum of the element widths in pixels (encodes the text, so it raises what encoding raises).
    int Width();
    // Scales Modul by value / current width when the current width is positive.
    void SetWidth(int value);

    std::function<void(QObject* sender)> OnChange;

    // The module string of Text by the current type (may rewrite Text: padding, check digits). Raises Exception
    // with the texts "Barcode must be numeric", "TfrBarcode: wrong BarcodeType" and the symbologies' own.
    QString MakeModules();
    // Width in pixels and kind of one module code; any other code raises "TfrBarcode: internal Error".
    void ElementOf(QChar code, int& width, TfrBarLineType& kind) const;
    int GetWidth() { return Width(); }
    // Draws the module string at (Left, Top), rotated by Angle; pen, brush and font of the canvas are restored.
    void DrawBarcode(TCanvas& canvas);
    // The first n characters of Text, or Text padded on the left with "0" to n characters.
    QString FitText(int n) const;
    // csmNone: the digits unchanged; csmModulo10: the digits and their Modulo 10 check digit.
    QString ApplyCheckSum(const QString& digits) const;

    // Check digits on digit texts.
    static int Modulo10(const QString& digits);   // weights 3, 1, ... from the right
    static int AddOnCheck(const QString& digits); // weights 3, 9, ... from the right
    static int MsiCheck(const QString& digits);   // Luhn: doubled from the rightmost digit
    // The UPC-A digits (11, without check) that six UPC-E digits stand for with that number system.
    static QString UpcEToUpcA(const QString& six, int numberSystem);

protected:
    virtual void DoChange();

private:
    void MakeWidths();
    QString Encode();
    QString Code25Interleaved();
    QString Code25Industrial();
    QString Code25Matrix();
    QString Code39();
    QString Code39Extended();
    QString Code128();
    QString Code93();
    QString Code93Extended();
    QString CodeMSI();
    QString CodePostNet();
    QString CodeCodabar();
    QString CodeEAN8();
    QString CodeEAN13();
    QString CodeUPC_A();
    QString CodeUPC_E(bool e1);
    QString CodeSupp5();
    QString CodeSupp2();

    int m_height = 0;
    QString m_text;
    int m_top = 0;
    int m_left = 0;
    int m_modul = 1;
    double m_ratio = 2.0;
    int m_typ = bcCodeEAN13;
    bool m_checksum = false;
    int m_checkSumMethod = csmModulo10;
    double m_angle = 0;
    TColor m_color = clWhite;
    TColor m_colorBar = clBlack;
    int m_widths[4] = {1, 2, 3, 4};
    QString m_checkedText;  // the EAN-128 text that already carries the check digit added here
};
