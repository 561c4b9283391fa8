/*
 * Asks for one date in a small fixed-size dialog and hands it back in ChosenDate; an owning list
 * of generated widgets stands beside it. The picker starts at today, and confirming goes through
 * Button1Click, which stores the date and accepts only after the picker's own check succeeds.
 * Cancelling rejects and leaves ChosenDate as it was, so a caller reads it only after an accepted
 * run.
 */
#include "framework/QzFDisableTime.h"

#include "platform/Clock.h"
#include "platform/StringList.h"
#include "platform/ui/DatePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ---- TMyControls -----------------------------------------------------------------------------------------------

TMyControls::~TMyControls() { Clear(); }

int TMyControls::AddControl(QWidget* control)
{
    // The list owns a control from the call on, even when it refuses it, so the caller must not
    // use its pointer after a -1.
    if (!Parent || Blocked) {
        delete control;
        return -1;
    }
    control->setParent(Parent);
    m_controls.push_back(control);
    // With two controls held, a third gets index 2 and OnChange receives (2, 3): the new index and
    // the new count.
    const int index = Count() - 1;
    Change(index, Count());
    return index;
}

void TMyControls::Clear()
{
    // Deleting a child widget also takes it out of its Qt parent, so Parent will not delete it
    // again. OnChange is not fired for this.
    for (QWidget* c : m_controls)
        delete c;
    m_controls.clear();
    Blocked = false;
}

void TMyControls::Change(int first, int second)
{
    if (OnChange)
        OnChange(first, second);
}

// ---- TfmQzDateForTrash -----------------------------------------------------------------------------------------

TfmQzDateForTrash::TfmQzDateForTrash(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmQzDateForTrash"));
    setWindowTitle(QStringLiteral("Data di fine validità del dato"));
    // A dialog border without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    laDesc = new QLabel(QStringLiteral("Data di fine validità:"), this);
    laDesc->setObjectName(QStringLiteral("laDesc"));
    DateTimePicker1 = new TDatePicker(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDate(Clock::Today());
    laDesc->setBuddy(DateTimePicker1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button1 = new QPushButton(QStringLiteral("&Conferma"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Annulla"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laDesc);
    layout->addWidget(DateTimePicker1);
    layout->addSpacing(8);
    layout->addWidget(Panel1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Panel1->setMinimumWidth(280);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TfmQzDateForTrash::~TfmQzDateForTrash() { FormDestroy(); }

void TfmQzDateForTrash::FormCreate()
{
    m_strings = std::make_unique<TStringList>();
    m_controls = std::make_unique<TMyControls>();
}

// Only the string list goes here; m_controls is freed with the other members.
void TfmQzDateForTrash::FormDestroy() { m_strings.reset(); }

void TfmQzDateForTrash::SetKind(quint8 kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
}

void TfmQzDateForTrash::Button1Click()
{
    // The date the user chose in the picker (not today's whatever the picker shows); never another one.
    if (!DateTimePicker1->Check()) {
        // ChosenDate stays untouched and the user can correct the text at once.
        DateTimePicker1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stored before accept(), which ends the run.
    ChosenDate = DateTimeFromQDate(DateTimePicker1->date());
    accept();
}
