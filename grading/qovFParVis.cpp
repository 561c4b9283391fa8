/*
 * Edits how one entry grid looks, with the parameter data module on one side and the live grid on
 * the other. SetGrid binds the grid, FormShow loads its section into the controls, Apply pushes
 * the controls onto the grid and its entry window, and StoreParameters writes them back to the
 * section. The section is identified by the data kind and window kind that FormShow remembered, so
 * nothing can be stored before a successful load. The chosen font has no control of its own and
 * travels in m_font.
 */
#include "grading/qovFParVis.h"

#include "grading/qovMActivations.h"
#include "grading/qovMParVis.h"
#include "grading/qovUVisualGrid.h"
#include "platform/ModalRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace {

// Creates a widget from the given constructor arguments and names it. No parent is passed by the
// callers here, so ownership comes later, when a layout adopts the widget.
template <typename T, typename... Args>
T* Named(const char* name, Args&&... args)
{
    auto* w = new T(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QSpinBox* SizeEdit(const char* name)
{
    auto* ud = Named<QSpinBox>(name);
    // The spin box clamps what it is given: a stored size of 5 shows as 10, and OK then stores 10.
    ud->setRange(10, 400);
    ud->setFixedWidth(64);
    return ud;
}

// Gives null both for a window that is not open and for one without the highlight interface, so
// callers need a single test.
IqovHighlightWindow* HighlightOf(QWidget* window)
{
    return dynamic_cast<IqovHighlightWindow*>(window);
}

}  // namespace

TfmqovParVis::TfmqovParVis(QObject* owner) : TfmQzOkCancApplyDlg(owner)
{
    setObjectName(QStringLiteral("fmqovParVis"));
    setWindowTitle(QStringLiteral("Parametri visualizzazione"));

    udFCol = SizeEdit("udFCol");
    udCol = SizeEdit("udCol");
    udRow = SizeEdit("udRow");
    auto* sizes = Named<QGroupBox>("gbDim", QStringLiteral("Dimensione colonne - righe "));
    auto* sizesLayout = new QGridLayout(sizes);
    sizesLayout->addWidget(new QLabel(QStringLiteral("Dimensione prima colonna:")), 0, 0);
    sizesLayout->addWidget(udFCol, 0, 1);
    sizesLayout->addWidget(new QLabel(QStringLiteral("Dimensione colonne:")), 1, 0);
    sizesLayout->addWidget(udCol, 1, 1);
    sizesLayout->addWidget(new QLabel(QStringLiteral("Dimensione righe:")), 2, 0);
    sizesLayout->addWidget(udRow, 2, 1);

    rbOriz = Named<QRadioButton>("rbOriz", QStringLiteral("Orizzontale"));
    rbVert = Named<QRadioButton>("rbVert", QStringLiteral("Verticale"));
    auto* scroll = Named<QGroupBox>("gbScorr", QStringLiteral("Scorrimento "));
    auto* scrollLayout = new QHBoxLayout(scroll);
    scrollLayout->addWidget(rbOriz);
    scrollLayout->addWidget(rbVert);
    scrollLayout->addStretch();

    buFont = Named<QPushButton>("buFont", QStringLiteral("Carattere"));

    cbMat = Named<QComboBox>("cbMat");
    // The position in the list is the value that is applied and stored (0, 1 or 2), so reordering
    // the entries would change the meaning of saved parameters. The same holds for cbCmp.
    cbMat->addItems({QStringLiteral("Codice utente"), QStringLiteral("Sigla"), QStringLiteral("Descrizione ")});
    laCmp = Named<QLabel>("laCmp", QStringLiteral("Descrizione componenti:"));
    cbCmp = Named<QComboBox>("cbCmp");
    cbCmp->addItems({QStringLiteral("Sigla"), QStringLiteral("Descrizione")});

    cbRowCol = Named<QCheckBox>("cbRowCol", QStringLiteral("Riga - colonna"));
    cbInsuff = Named<QCheckBox>("cbInsuff", QStringLiteral("Insufficienze"));
    cbContr = Named<QCheckBox>("cbContr", QStringLiteral("Contrasto voti - voti proposti"));
    cbMatDeb = Named<QCheckBox>("cbMatDeb", QStringLiteral("Materie con debito"));
    auto* marks = Named<QGroupBox>("gbEvid", QStringLiteral("Evidenzia "));
    auto* marksLayout = new QVBoxLayout(marks);
    for (QCheckBox* box : {cbRowCol, cbInsuff, cbContr, cbMatDeb})
        marksLayout->addWidget(box);

    // Declared on the form but never shown; nothing reads its boxes.
    gbApplyTo = Named<QGroupBox>("gbApplyTo", QStringLiteral("Applica alle griglie "));
    auto* applyLayout = new QGridLayout(gbApplyTo);
    const char* const applyTo[] = {"Tutte", "Voti", "Voti proposti", "Tassonomie", "Assenze", "Aiuti",
                                   "Note", "Debiti", "Crediti", "Giudizi", "Esito finale"};
    int n = 0;
    for (const char* caption : applyTo) {
        // Two boxes to a row: the eleventh caption has n = 10 and lands in row 5, column 0.
        applyLayout->addWidget(new QCheckBox(QString::fromLatin1(caption)), n / 2, n % 2);
        ++n;
    }
    gbApplyTo->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(sizes);
    left->addWidget(scroll);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(buFont);
    fontRow->addStretch();
    left->addLayout(fontRow);
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Descrizione materie:")));
    right->addWidget(cbMat);
    right->addWidget(laCmp);
    right->addWidget(cbCmp);
    right->addWidget(marks);
    right->addStretch();

    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right);

    ClientLayout()->addLayout(body);
    ClientLayout()->addWidget(gbApplyTo);

    buApply->setEnabled(false);
    // The signals are connected after the lists are filled, since adding the first entry to a
    // combo box changes its index and would enable "Applica" on an untouched dialog.
    connect(buFont, &QPushButton::clicked, this, &TfmqovParVis::buFontClick);
    for (QSpinBox* ud : {udFCol, udCol, udRow})
        connect(ud, &QSpinBox::valueChanged, this, &TfmqovParVis::ValueChanged);
    for (QComboBox* cb : {cbMat, cbCmp})
        connect(cb, &QComboBox::currentIndexChanged, this, &TfmqovParVis::ValueChanged);
    for (QRadioButton* rb : {rbOriz, rbVert})
        connect(rb, &QRadioButton::toggled, this, &TfmqovParVis::ValueChanged);
    for (QCheckBox* box : {cbRowCol, cbInsuff, cbContr, cbMatDeb})
        connect(box, &QCheckBox::toggled, this, &TfmqovParVis::ValueChanged);
}

TfmqovParVis::~TfmqovParVis() = default;

// Only enables controls; their values are loaded by FormShow. The pointer is kept and used by
// later calls, so the grid must outlive that use or be replaced here. A null grid gives kind -1,
// which disables all the controls handled below.
void TfmqovParVis::SetGrid(IqovVisualGrid* grid)
{
    m_grid = grid;
    const int dataKind = grid ? grid->TipoDati() : -1;
    const int windowKind = grid ? grid->TipoCar() : -1;
    cbContr->setEnabled(dataKind == 0);
    // Data kinds 0, 1 and 2 use the component description and the insufficiency highlight. Kind 1
    // in window 0, for example, enables those but leaves cbContr and cbMatDeb grey.
    const bool gradeLike = dataKind >= 0 && dataKind < 3;
    cbInsuff->setEnabled(gradeLike);
    laCmp->setEnabled(gradeLike);
    cbCmp->setEnabled(gradeLike);
    cbMatDeb->setEnabled(dataKind == 7 && windowKind == 0);
}

void TfmqovParVis::FormShow()
{
    TfmQzOkCancApplyDlg::FormShow();
    TdmqovParVis* pv = dmqovParVis();
    if (!m_grid || !pv)
        return;
    // Setting the controls fires their change signals; the flag keeps ValueChanged from taking the
    // load for an edit.
    m_loading = true;
    m_dataKind = m_grid->TipoDati();
    m_windowKind = m_grid->TipoCar();
    // The section must be selected before any value is read, because the parameter objects are
    // shared between sections.
    pv->SelectSection(m_dataKind, m_windowKind);
    udFCol->setValue(pv->xpiFCol->GetValue());
    udCol->setValue(pv->xpiCol->GetValue());
    udRow->setValue(pv->xpiRow->GetValue());
    const bool alongRow = pv->xpbScorr->GetValue();
    // Both buttons are set because Qt ignores unchecking the checked button of an exclusive group.
    // When the value is false, it is checking rbVert that clears rbOriz.
    rbOriz->setChecked(alongRow);
    rbVert->setChecked(!alongRow);
    // Copied into the dialog, so a font chosen later leaves the parameter alone until
    // StoreParameters.
    m_font = pv->xpfFont->GetValue();
    cbMat->setCurrentIndex(pv->xpiDesMat->GetValue());
    cbCmp->setCurrentIndex(pv->xpiDesCmp->GetValue());
    cbRowCol->setChecked(pv->xpbRowCol->GetValue());
    cbInsuff->setChecked(pv->xpbInsuff->GetValue());
    cbContr->setChecked(pv->xpbContr->GetValue());
    cbMatDeb->setChecked(pv->xpbMatDeb->GetValue());
    m_loading = false;
}

void TfmqovParVis::ValueChanged()
{
    if (!m_loading)
        EnableApply();
}

// Reads the controls whether they are enabled or grey, so a disabled box passes on the value that
// was loaded into it.
void TfmqovParVis::Apply()
{
    if (!m_grid)
        return;
    m_grid->SetnNomeDim(udFCol->value());
    m_grid->SetnColDim(udCol->value());
    m_grid->SetnRowDim(udRow->value());
    m_grid->SetScorrOrizz(rbOriz->isChecked());
    m_grid->SetGridFont(m_font);
    m_grid->SetDescrRow1(cbMat->currentIndex());
    m_grid->SetDescrRow2(cbCmp->currentIndex());
    m_grid->SetEvRowCol(cbRowCol->isChecked());
    m_grid->SetEvInsuff(cbInsuff->isChecked());
    // The contrast and debt highlights belong to the entry window rather than the grid, so the
    // window kind picks the receiver: 0 the class window, 1 the single-pupil window, 2 the subject
    // window. Only the class window is sent the debt switch. A receiver that is not there is
    // skipped and the grid settings still apply.
    if (TdmqovActivations* act = dmqovActivations()) {
        switch (m_grid->TipoCar()) {
        case 0:
            if (IqovHighlightWindow* w = HighlightOf(act->ClassWindow)) {
                w->SetEvContr(cbContr->isChecked());
                w->SetEvMatDeb(cbMatDeb->isChecked());
            }
            break;
        case 1:
            if (IqovHighlightWindow* w = HighlightOf(act->SingleWindow))
                w->SetEvContr(cbContr->isChecked());
            break;
        case 2:
            if (IqovHighlightWindow* w = HighlightOf(act->SubjectWindow))
                w->SetEvContr(cbContr->isChecked());
            break;
        default:
            break;
        }
    }
    // Last, so that the redraw sees the new sizes and the highlight switches together.
    m_grid->Repaint();
}

void TfmqovParVis::StoreParameters()
{
    TdmqovParVis* pv = dmqovParVis();
    // A data kind of -1 means FormShow never loaded a section, so the controls hold no values
    // worth storing.
    if (!pv || m_dataKind < 0)
        return;
    // Applying may have had the grid or its window read another section meanwhile.
    if (pv->Section() != QString::number(m_dataKind) + u'_' + QString::number(m_windowKind))
        pv->SelectSection(m_dataKind, m_windowKind);
    // Disabled controls are written too, which puts back the value they were loaded with.
    pv->xpiFCol->SetValue(udFCol->value());
    pv->xpiCol->SetValue(udCol->value());
    pv->xpiRow->SetValue(udRow->value());
    pv->xpbScorr->SetValue(rbOriz->isChecked());
    pv->xpiDesMat->SetValue(cbMat->currentIndex());
    pv->xpiDesCmp->SetValue(cbCmp->currentIndex());
    pv->xpbRowCol->SetValue(cbRowCol->isChecked());
    pv->xpbInsuff->SetValue(cbInsuff->isChecked());
    pv->xpbContr->SetValue(cbContr->isChecked());
    pv->xpbMatDeb->SetValue(cbMatDeb->isChecked());
    // Name, size, style and colour, each stored at once.
    TQzFont& font = pv->xpfFont->GetValue();
    font.Font.setFamily(m_font.Name());
    pv->xpfFont->Flush();
    font.Font.setPointSize(m_font.Size());
    pv->xpfFont->Flush();
    font.SetStyle(m_font.Style());
    pv->xpfFont->Flush();
    font.Color = m_font.Color;
    pv->xpfFont->Flush();
}

// Storing comes after the first apply because applying may move the section selection, which
// StoreParameters then sets right.
void TfmqovParVis::buOkClick()
{
    TfmQzOkCancApplyDlg::buOkClick();
    StoreParameters();
    buApplyClick();
}

void TfmqovParVis::buFontClick()
{
    auto dialog = std::make_unique<QFontDialog>(m_font.Font, this);
    dialog->setObjectName(QStringLiteral("FontDialog"));
    // Any other answer leaves m_font and the "Applica" button as they were.
    if (ModalRuns::Run(dialog.get()) != mrOk)
        return;
    QFont chosen = dialog->currentFont();
    // A stored name that this system draws with another family keeps its name when that family is chosen.
    if (QFontInfo(chosen).family() == QFontInfo(m_font.Font).family())
        chosen.setFamily(m_font.Font.family());
    // Only the font part is replaced; the colour in m_font stays as loaded.
    m_font.Font = chosen;
    // Called by hand, since m_font is no control and sends no change signal.
    ValueChanged();
}
