/*
 * Builds the designer options dialog in code and carries the settings in and out of it.
 * frDsgDesignerOptions drives the round: the constructor creates the controls and reads the editor
 * fonts from the registry, SetSettings fills in the designer's values, and after OK
 * SaveEditorSettings and GetSettings take the choices back. CB9 sits on the second tab but travels
 * with the designer settings, not with the registry values. Two options live in the globals
 * frShowBandTitles and frLocalizedPropNames, which are read when the dialog is filled and written
 * when it is confirmed.
 */
#include "report/designer/ui/FR_DsOpt.h"

#include "platform/ModalRun.h"
#include "platform/Registry.h"
#include "report/designer/core/FR_DsgSettings.h"
#include "report/designer/core/FR_InspCore.h"
#include "report/designer/ui/FR_Combo.h"
#include "report/designer/ui/FR_Desgn.h"
#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/ui/FR_Dock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Loading and saving both take the key from here, so they cannot drift apart.
QString EditorKey()
{
    return QStringLiteral("\\") + frRegistryRoot + QStringLiteral("\\Form\\TfrDesignerForm");
}

// An ident of 0 gives a box without a caption. CB6 uses this because a QCheckBox does not wrap its
// text; the word-wrapped Label6 stands beside it instead.
QCheckBox* Check(QWidget* parent, const char* name, int ident, int x, int y, int w = 150)
{
    auto* c = new QCheckBox(ident ? frLoadEngineString(ident) : QString(), parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, w, 18);
    return c;
}

// Qt makes radio buttons with the same parent exclude each other, so the parent passed here
// decides which buttons form one choice. Moving a button to another group box would change that
// choice.
QRadioButton* Radio(QWidget* parent, const char* name, int ident, int x, int y, int w = 120)
{
    auto* r = new QRadioButton(frLoadEngineString(ident), parent);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(x, y, w, 18);
    return r;
}

// The box is editable, so its text need not be one of the listed sizes, nor even a number.
// UpdateSamples copes with that when it converts the text.
QComboBox* SizeBox(QWidget* parent, const char* name, int x, int y)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                 QStringLiteral("12"), QStringLiteral("14")});
    c->setGeometry(x, y, 50, 22);
    return c;
}

}  // namespace

TfrDesOptionsForm::TfrDesOptionsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrDesOptionsForm"));
    setFixedSize(420, 382);
    setWindowTitle(frLoadEngineString(53280));
    TabControl = new QTabWidget(this);
    TabControl->setGeometry(8, 8, 404, 330);

    auto* tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("Tab1"));
    auto* grid = new QGroupBox(frLoadEngineString(53282), tab1);
    grid->setGeometry(8, 4, 186, 62);
    CB1 = Check(grid, "CB1", 53286, 10, 18, 170);
    CB2 = Check(grid, "CB2", 53287, 10, 38, 170);
    auto* drawing = new QGroupBox(frLoadEngineString(53283), tab1);
    drawing->setGeometry(200, 4, 188, 62);
    CB6 = Check(drawing, "CB6", 0, 10, 20, 18);
    Label6 = new QLabel(frLoadEngineString(53293), drawing);
    Label6->setGeometry(30, 18, 152, 40);
    Label6->setWordWrap(true);
    // A QLabel does not react to clicks by itself; the filter sends its mouse events through
    // eventFilter first.
    Label6->installEventFilter(this);
    auto* units = new QGroupBox(frLoadEngineString(53284), tab1);
    units->setGeometry(8, 70, 186, 80);
    RB6 = Radio(units, "RB6", 53294, 10, 18);
    RB7 = Radio(units, "RB7", 53295, 10, 38);
    RB8 = Radio(units, "RB8", 53296, 10, 58);
    auto* size = new QGroupBox(frLoadEngineString(53285), tab1);
    size->setGeometry(200, 70, 188, 80);
    RB1 = Radio(size, "RB1", 53289, 10, 18);
    RB2 = Radio(size, "RB2", 53290, 10, 38);
    RB3 = Radio(size, "RB3", 53291, 10, 58);
    auto* other = new QGroupBox(frLoadEngineString(53297), tab1);
    other->setGeometry(8, 154, 230, 142);
    CB3 = Check(other, "CB3", 53288, 10, 18, 210);
    CB4 = Check(other, "CB4", 53298, 10, 42, 210);
    CB5 = Check(other, "CB5", 53299, 10, 66, 210);
    CB7 = Check(other, "CB7", 53311, 10, 90, 210);
    CB8 = Check(other, "CB8", 55652, 10, 114, 210);
    auto* position = new QGroupBox(frLoadEngineString(53300), tab1);
    position->setGeometry(244, 154, 144, 86);
    RB9 = Radio(position, "RB9", 53301, 10, 18);
    RB10 = Radio(position, "RB10", 53302, 10, 40);
    RB11 = Radio(position, "RB11", 53303, 10, 62);
    TabControl->addTab(tab1, frLoadEngineString(53281));

    auto* tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("Tab2"));
    auto* text = new QGroupBox(frLoadEngineString(53305), tab2);
    text->setGeometry(8, 4, 380, 124);
    ERB1 = Radio(text, "ERB1", 53306, 10, 18, 340);
    ERB2 = Radio(text, "ERB2", 53307, 10, 38, 340);
    TextFontNameLabel = new QLabel(frLoadEngineString(53308), text);
    TextFontNameLabel->setGeometry(28, 62, 100, 16);
    TextFontNameCB = new TfrFontComboBox(text);
    TextFontNameCB->setObjectName(QStringLiteral("TextFontNameCB"));
    TextFontNameCB->setGeometry(28, 80, 170, 22);
    TextFontSizeLabel = new QLabel(frLoadEngineString(53309), text);
    TextFontSizeLabel->setGeometry(206, 62, 60, 16);
    TextFontSizeCB = SizeBox(text, "TextFontSizeCB", 206, 80);
    SampleTextPanel = new QLabel(text);
    SampleTextPanel->setObjectName(QStringLiteral("SampleTextPanel"));
    SampleTextPanel->setGeometry(264, 62, 108, 50);
    SampleTextPanel->setFrameShape(QFrame::StyledPanel);
    SampleTextPanel->setAlignment(Qt::AlignCenter);
    auto* script = new QGroupBox(frLoadEngineString(53310), tab2);
    script->setGeometry(8, 132, 380, 80);
    ScriptFontNameCB = new TfrFontComboBox(script);
    ScriptFontNameCB->setObjectName(QStringLiteral("ScriptFontNameCB"));
    ScriptFontNameCB->setGeometry(28, 36, 170, 22);
    ScriptFontSizeCB = SizeBox(script, "ScriptFontSizeCB", 206, 36);
    SampleScriptPanel = new QLabel(script);
    SampleScriptPanel->setObjectName(QStringLiteral("SampleScriptPanel"));
    SampleScriptPanel->setGeometry(264, 18, 108, 50);
    SampleScriptPanel->setFrameShape(QFrame::StyledPanel);
    SampleScriptPanel->setAlignment(Qt::AlignCenter);
    auto* highlight = new QGroupBox(frLoadEngineString(55650), tab2);
    highlight->setGeometry(8, 216, 380, 50);
    CB9 = Check(highlight, "CB9", 55651, 10, 22, 340);
    TabControl->addTab(tab2, frLoadEngineString(53304));

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setGeometry(172, 346, 240, 28);
    Buttons->button(QDialogButtonBox::Ok)->setText(frLoadEngineString(55000));
    Buttons->button(QDialogButtonBox::Cancel)->setText(frLoadEngineString(55001));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Changing the choice fires toggled on both buttons, so ERBClick runs twice. That does no
    // harm, since it only reads the state and sets the controls to match.
    connect(ERB1, &QRadioButton::toggled, this, [this] { ERBClick(); });
    connect(ERB2, &QRadioButton::toggled, this, [this] { ERBClick(); });
    for (QComboBox* c : std::initializer_list<QComboBox*>{TextFontNameCB, ScriptFontNameCB, TextFontSizeCB,
                                                          ScriptFontSizeCB})
        connect(c, &QComboBox::currentTextChanged, this, [this] { UpdateSamples(); });
    // Has to stay last: it writes to the font boxes, the radio buttons and the sample panels,
    // which must all exist by then.
    LoadEditorSettings();
}

bool TfrDesOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The label is the check box's caption: a click or a double-click toggles it.
    if (watched == Label6 &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // Qt reports the second press of a quick pair as MouseButtonDblClick instead of
        // MouseButtonPress. With both types handled, two quick clicks toggle twice, as they would
        // on the check box itself.
        CB6->toggle();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Only the text editor's font controls follow the choice; the script font can be changed under
// either button.
void TfrDesOptionsForm::ERBClick()
{
    const bool fixed = ERB2->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{TextFontNameCB, TextFontSizeCB, TextFontNameLabel,
                                                      TextFontSizeLabel})
        w->setEnabled(fixed);
}

void TfrDesOptionsForm::UpdateSamples()
{
    const std::pair<QLabel*, std::pair<QComboBox*, QComboBox*>> samples[] = {
        {SampleTextPanel, {TextFontNameCB, TextFontSizeCB}}, {SampleScriptPanel, {ScriptFontNameCB, ScriptFontSizeCB}}};
    for (const auto& [panel, boxes] : samples) {
        QFont font(boxes.first->currentText());
        // toInt gives 0 for empty or non-numeric text, and QFont accepts only sizes above 0, so
        // the sample falls back to 1 point while the user is typing. "12" gives 12, "abc" gives 1.
        font.setPointSize(std::max(1, boxes.second->currentText().toInt()));
        panel->setFont(font);
        panel->setText(QStringLiteral("AaBbCcDdEe"));
    }
}

// Starts from built-in defaults and replaces only what the registry can supply. A missing key, a
// missing value or a read that throws leaves the default in place, so the dialog opens in any of
// these cases.
void TfrDesOptionsForm::LoadEditorSettings()
{
    QString textName = QStringLiteral("Arial"), textSize = QStringLiteral("10");
    QString scriptName = QStringLiteral("Courier New"), scriptSize = QStringLiteral("10");
    bool useDefault = true;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(EditorKey())) {
        // Each value has its own try block, so one that cannot be read does not keep the others
        // from loading.
        auto text = [&reg](const char* name, QString& value) {
            try {
                if (reg.ValueExists(QLatin1String(name)))
                    value = reg.ReadString(QLatin1String(name));
            } catch (const std::exception&) {
            }
        };
        text("TextFontName", textName);
        text("TextFontSize", textSize);
        text("ScriptFontName", scriptName);
        text("ScriptFontSize", scriptSize);
        try {
            if (reg.ValueExists(QStringLiteral("UseDefaultFont")))
                useDefault = reg.ReadBool(QStringLiteral("UseDefaultFont"));
        } catch (const std::exception&) {
        }
    }
    TextFontNameCB->setEditText(textName);
    TextFontNameCB->setCurrentText(textName);
    TextFontSizeCB->setCurrentText(textSize);
    ScriptFontNameCB->setCurrentText(scriptName);
    ScriptFontSizeCB->setCurrentText(scriptSize);
    (useDefault ? ERB1 : ERB2)->setChecked(true);
    // Called directly because the signals fire only on a change: a control that already held the
    // loaded value would otherwise leave the enabled state or the samples out of date.
    ERBClick();
    UpdateSamples();
}

// The fonts are written even when ERB1 is chosen, so they are still there when the user goes back
// to ERB2. If the key cannot be opened, nothing is stored and the caller is not told.
void TfrDesOptionsForm::SaveEditorSettings() const
{
    TRegistry reg;
    if (!reg.OpenKey(EditorKey(), true))
        return;
    reg.WriteString(QStringLiteral("TextFontName"), TextFontNameCB->currentText());
    reg.WriteString(QStringLiteral("TextFontSize"), TextFontSizeCB->currentText());
    reg.WriteString(QStringLiteral("ScriptFontName"), ScriptFontNameCB->currentText());
    reg.WriteString(QStringLiteral("ScriptFontSize"), ScriptFontSizeCB->currentText());
    reg.WriteBool(QStringLiteral("UseDefaultFont"), ERB1->isChecked());
}

// The inverse of GetSettings; the two must change together. Where a number picks a radio button,
// an unlisted value lands on the last alternative: a grid size of 5 selects RB1 and is read back
// as 4.
void TfrDesOptionsForm::SetSettings(const TfrDesignerSettings& s)
{
    CB1->setChecked(s.ShowGrid);
    CB2->setChecked(s.GridAlign);
    CB8->setChecked(s.DisableUndo);
    CB9->setChecked(s.SyntaxHighlight);
    (s.GridSize == 18 ? RB3 : s.GridSize == 8 ? RB2 : RB1)->setChecked(true);
    CB6->setChecked(s.Selection == 1);
    (s.Units == 2 ? RB8 : s.Units == 1 ? RB7 : RB6)->setChecked(true);
    // The box shows the opposite of the setting, so GetSettings negates it again.
    CB3->setChecked(!s.GrayButtons);
    CB4->setChecked(s.EditAfterInsert);
    // Taken from the global and not from s.BandTitles; CB7 does the same with
    // frLocalizedPropNames. The dialog thus shows what is in force now.
    CB5->setChecked(frShowBandTitles);
    (s.PagePosition == 3 ? RB10 : s.PagePosition == 4 ? RB11 : RB9)->setChecked(true);
    CB7->setChecked(frLocalizedPropNames);
}

// Overwrites only the fields that have a control here, so the caller passes in a filled copy and
// keeps its other fields. The globals are not touched; frDsgDesignerOptions sets them.
void TfrDesOptionsForm::GetSettings(TfrDesignerSettings& s) const
{
    s.ShowGrid = CB1->isChecked();
    s.GridAlign = CB2->isChecked();
    s.DisableUndo = CB8->isChecked();
    s.SyntaxHighlight = CB9->isChecked();
    s.GridSize = RB3->isChecked() ? 18 : RB2->isChecked() ? 8 : 4;
    s.Selection = CB6->isChecked() ? 1 : 0;
    s.Units = RB8->isChecked() ? 2 : RB7->isChecked() ? 1 : 0;
    s.GrayButtons = !CB3->isChecked();
    s.EditAfterInsert = CB4->isChecked();
    s.BandTitles = CB5->isChecked();
    // Three buttons map to 3, 4 and 5. RB9 is the fallback here as in SetSettings, so a position
    // other than 3 or 4 comes back as 5.
    s.PagePosition = RB10->isChecked() ? 3 : RB11->isChecked() ? 4 : 5;
    s.LocalizedPropNames = CB7->isChecked();
}

// Any result other than 1 leaves the designer, the globals and the registry as they were.
bool frDsgDesignerOptions(TfrDesignerForm& designer)
{
    TfrDesOptionsForm form(&designer);
    form.SetSettings(designer.Settings);
    if (ModalRuns::Run(&form) != 1)
        return false;
    form.SaveEditorSettings();
    // The form writes to a copy. ShowGrid, GridAlign, Units and GrayButtons therefore reach the
    // designer only through their setters below, which still find the old values in
    // designer.Settings when they are called.
    TfrDesignerSettings s = designer.Settings;
    form.GetSettings(s);
    designer.Settings.DisableUndo = s.DisableUndo;
    designer.Settings.SyntaxHighlight = s.SyntaxHighlight;
    designer.Settings.GridSize = s.GridSize;
    // The document holds a grid size of its own, which has to match the one in the settings.
    designer.Document.GridSize = s.GridSize;
    designer.Settings.Selection = s.Selection;
    designer.Settings.EditAfterInsert = s.EditAfterInsert;
    designer.Settings.PagePosition = s.PagePosition;
    designer.Settings.BandTitles = s.BandTitles;
    designer.Settings.LocalizedPropNames = s.LocalizedPropNames;
    frShowBandTitles = s.BandTitles;
    frLocalizedPropNames = s.LocalizedPropNames;
    designer.SetShowGrid(s.ShowGrid);
    designer.SetGridAlign(s.GridAlign);
    designer.SetUnits(s.Units);
    designer.SetGrayButtons(s.GrayButtons);
    // Selects the current page again once all settings are in place, so whatever that reads is
    // already new. A negative index means there is no page to select.
    if (designer.CurPage() >= 0)
        designer.SelectPage(designer.CurPage());
    return true;
}
