/*
 * Adds the task bar to the shell layout just before ubMain, with a checkable action that sets
 * whether it is shown. FormCreate runs the base step first, then makes the 16 by 16 image list and
 * fills it from the large images through CopyTaskImages.
 */
#include "framework/QzFMDITaskBar.h"

#include "controls/ImgList.h"
#include "framework/QzCTaskBar.h"
#include "platform/ui/StatusBar.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

TfmQzMDITaskBar::TfmQzMDITaskBar(QObject* owner) : TfmQzMDIOLBar(owner)
{
    xtbMain = new TQzTaskBar(ShellBody());
    xtbMain->setFixedHeight(31);
    xtbMain->SetBorderWidth(4);
    xtbMain->SetButtonWidth(120);
    xtbMain->SetShowed(true);
    xtbMain->hide();
    ShellLayout()->insertWidget(ShellLayout()->indexOf(ubMain), xtbMain);

    acTBHide = new QAction(QStringLiteral("Barra delle Applicazioni"), alMenu);
    acTBHide->setObjectName(QStringLiteral("acTBHide"));
    acTBHide->setProperty("Category", QStringLiteral("Visualizza"));
    acTBHide->setCheckable(true);
    acTBHide->setChecked(true);
    addAction(acTBHide);
    miShow->addAction(acTBHide);
    connect(acTBHide, &QAction::triggered, this, [this](bool checked) { xtbMain->SetShowed(checked); });
}

TfmQzMDITaskBar::~TfmQzMDITaskBar() = default;

void TfmQzMDITaskBar::CopyTaskImages()
{
    // The list exists only from FormCreate on, so this must not be called earlier. Clearing first
    // keeps each index equal to that of the large image when the copy is repeated.
    m_taskImages->Clear();
    for (int i = 0; i < ilLargeImages->Count(); ++i)
        m_taskImages->Add(ilLargeImages->Image(i));
}

void TfmQzMDITaskBar::FormCreate()
{
    TfmQzMDIOLBar::FormCreate();
    m_taskImages = std::make_unique<TImageList>(16, 16);
    CopyTaskImages();
    // Images given to the bar beforehand are kept.
    if (!xtbMain->Images())
        xtbMain->SetImages(m_taskImages.get());
}

void TfmQzMDITaskBar::FormResize()
{
    TfmQzMDIOLBar::FormResize();
    xtbMain->LayoutButtons();
}
