#pragma once
// The dialog in which the disable operation of a query collection gets the end-of-validity date of a row.
#include "platform/FormatSettings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;
class TDatePicker;
class TStringList;

// An owning list of generated input controls under a parent control. Without a parent nothing is added.
class TMyControls {
public:
    TMyControls() = default;
    virtual ~TMyControls();
    TMyControls(const TMyControls&) = delete;
    TMyControls& operator=(const TMyControls&) = delete;

    QWidget* Parent = nullptr;
    // While set, additions are refused.
    bool Blocked = false;
    std::function<void(int first, int second)> OnChange;

    // Takes the control; its index, or -1 (the control is freed) without a parent or while blocked.
    int AddControl(QWidget* control);
    // Frees the controls and clears the block.
    void Clear();
    int Count() const { return static_cast<int>(m_controls.size()); }
    QWidget* Controls(int index) const { return m_controls.at(static_cast<size_t>(index)); }

protected:
    // Fires OnChange.
    virtual void Change(int first, int second);

private:
    std::vector<QWidget*> m_controls;
};

class TfmQzDateForTrash : public QDialog {
    Q_OBJECT
public:
    explicit TfmQzDateForTrash(QWidget* parent = nullptr);
    ~TfmQzDateForTrash() override;

    // The date confirmed with "&Conferma": the one in the picker, which starts at today.
    TDateTime ChosenDate = 0;

    quint8 Kind() const { return m_kind; }
    // Nothing when the kind does not change; the date picker serves every kind.
    void SetKind(quint8 kind);

    QLabel* laDesc;
    TDatePicker* DateTimePicker1;
    QWidget* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Takes the picker's date and closes with OK; a text that is no date keeps the dialog open, told beside the
    // picker.
    void Button1Click();

private:
    void FormCreate();
    void FormDestroy();

    quint8 m_kind = 0;
    std::unique_ptr<TStringList> m_strings;
    std::unique_ptr<TMyControls> m_controls;
};
