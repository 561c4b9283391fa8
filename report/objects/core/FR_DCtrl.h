#pragma once
// The controls of dialog pages: label, edit, memo, button, check box, radio button, list box, combo box and date
// edit. Each object keeps its properties, records and XML attributes here, without windows; the window library
// gives it its live control through frDialogControlHooks and keeps the two in step both ways. Without that
// library a template holding them loads, saves and builds with the stored values.
#include "platform/Canvas.h"
#include "report/engine/core/FR_ClassView.h"

#include <QPointer>
#include <QSize>

#include <functional>

class TfrControlFields;
class TfrStdControl;

struct TfrDialogControlHooks {
    // Makes the live control of an object (hidden, on the window library's host).
    std::function<QObject*(TfrStdControl& control)> Create;
    // Brings the live control in line with the object's properties; `geometry` also places it (a dialog is
    // running).
    std::function<void(TfrStdControl& control, bool geometry)> Update;
    std::function<void(TfrStdControl& control)> SetFocus;
    // The size a label's text asks for.
    std::function<QSize(TfrStdControl& control)> MeasureLabel;
    // The font dialog on `font`; true when it closed with OK (the font then changed).
    std::function<bool(TFont& font)> ChooseFont;
};
extern TfrDialogControlHooks frDialogControlHooks;

enum TfrComboStyle : quint8 { csDropDown = 0, csDropDownList = 2, csLookup = 3 };

class TfrStdControl : public TfrControl {
public:
    ~TfrStdControl() override;
    QString ClassName() const override { return QStringLiteral("TfrStdControl"); }

    TColor Color = clBtnFace;
    bool Enabled = true;
    TFont Font;

    void SetProperty(const QString& name, const QVariant& value) override;
    QVariant GetProperty(const QString& name) override;
    QVariant CallMethod(const QString& name, const QVariant& p1, const QVariant& p2, const QVariant& p3) override;
    void DescribeProperties() override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void SaveToXml(QIODevice& stream) override;
    // The script editor of the designer on the object.
    void ShowEditor() override;

    // A click the live control reports: while a report runs, the object's script runs with it active.
    void DoClick();
    // The font dialog; on OK every selected control that may be modified gets the chosen font.
    void ShowFontEditor();
    // The live control, made by the window library (none without it).
    QObject* LiveControl() const { return m_live.data(); }
    // The live control follows the object's properties.
    void Changed(bool geometry = false);

protected:
    TfrStdControl(const char* baseName, int width, int height, TColor color = clBtnFace);
    // Called at the end of each subclass's constructor, once the object is whole.
    void AttachControl();
    // The properties the class adds, in the order of its record: its record, XML attributes, script properties
    // and list methods all go through this one list.
    virtual void Fields(TfrControlFields& fields);
    // Its own properties were loaded, or one was set by a script: the live control follows.
    virtual void FieldsChanged(bool byScript);
    // The lines editor of the designer on a list; on OK the list is replaced unless the object is restricted.
    void EditList(QStringList& list);

private:
    QPointer<QObject> m_live;
    bool m_clicking = false;
};

class TfrLabelControl : public TfrStdControl {
public:
    TfrLabelControl();
    QString ClassName() const override { return QStringLiteral("TfrLabelControl"); }
    quint8 Alignment = 0;  // taLeftJustify, taRightJustify, taCenter
    bool AutoSize = true;
    QString Caption = QStringLiteral("Label");
    bool WordWrap = false;

    void DescribeProperties() override;
    void Draw(TCanvas& canvas) override;
    // With AutoSize the object takes the size the label's text asks for.
    void FitToText();

protected:
    void Fields(TfrControlFields& fields) override;
    void FieldsChanged(bool byScript) override;
};

class TfrEditControl : public TfrStdControl {
public:
    TfrEditControl();
    QString ClassName() const override { return QStringLiteral("TfrEditControl"); }
    QString Text = QStringLiteral("Edit");
    bool ReadOnly = false;

    void DescribeProperties() override;

protected:
    void Fields(TfrControlFields& fields) override;
};

class TfrMemoControl : public TfrStdControl {
public:
    TfrMemoControl();
    QString ClassName() const override { return QStringLiteral("TfrMemoControl"); }
    QStringList Lines{QStringLiteral("Memo")};
    bool ReadOnly = false;
    // The lines as one text, each ended by CR LF.
    QString Text() const;

    void DescribeProperties() override;

protected:
    void Fields(TfrControlFields& fields) override;
};

class TfrButtonControl : public TfrStdControl {
public:
    TfrButtonControl();
    QString ClassName() const override { return QStringLiteral("TfrButtonControl"); }
    QString Caption = QStringLiteral("Button");
    qint16 ModalResult = 0;  // mrNone, mrOk, mrCancel
    bool Cancel = false;
    bool Default = false;
    // Also makes the button the Cancel one for mrCancel and the Default one for mrOk.
    void SetModalResult(int result);

    void DescribeProperties() override;

protected:
    void Fields(TfrControlFields& fields) override;
};

class TfrCheckBoxControl : public TfrStdControl {
public:
    TfrCheckBoxControl();
    QString ClassName() const override { return QStringLiteral("TfrCheckBoxControl"); }
    quint8 Alignment = 1;  // taLeftJustify, taRightJustify: the side of the caption
    bool Checked = false;
    QString Caption;

    void DescribeProperties() override;

protected:
    void Fields(TfrControlFields& fields) override;
    // The radio button's start: no live control yet (the radio button makes its own).
    TfrCheckBoxControl(const char* baseName, int width);
};

class TfrRadioButtonControl : public TfrCheckBoxControl {
public:
    TfrRadioButtonControl();
    QString ClassName() const override { return QStringLiteral("TfrRadioButtonControl"); }
};

class TfrListBoxControl : public TfrStdControl {
public:
    TfrListBoxControl();
    QString ClassName() const override { return QStringLiteral("TfrListBoxControl"); }
    QStringList Items;
    int ItemIndex = -1;

    void DescribeProperties() override;

protected:
    void Fields(TfrControlFields& fields) override;
};

class TfrComboBoxControl : public TfrStdControl {
public:
    TfrComboBoxControl();
    QString ClassName() const override { return QStringLiteral("TfrComboBoxControl"); }
    QStringList Items;
    int ItemIndex = -1;
    quint8 Style = csDropDown;
    // What the edit part shows (typed by the user in csDropDown).
    QString EditText;
    // TEXT: the shown text; in csLookup the trimmed part after the first ";" of the selected item, when it has one.
    QString Text() const;
    // A lookup item's shown part: the text before the first ";".
    static QString LookupCaption(const QString& item);

    void DescribeProperties() override;
    // Marks the record as one that holds the style in the current numbering.
    void SaveToStream(QIODevice& stream) override;

protected:
    void Fields(TfrControlFields& fields) override;
};

class TfrDateEditControl : public TfrStdControl {
public:
    TfrDateEditControl();
    QString ClassName() const override { return QStringLiteral("TfrDateEditControl"); }
    double Date = 0;  // day count; not stored in the template
    quint8 DateFormat = 0;  // dfShort, dfLong

    void DescribeProperties() override;

protected:
    void Fields(TfrControlFields& fields) override;
};
