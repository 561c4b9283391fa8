/*
 * Splits the window's body in two: a splitter takes the client area's place in the shell layout,
 * then holds the outlook bar and that same client area side by side. One checkable action, put
 * both in a menu and on a tool-bar button, shows and hides the bar. The constructor builds the
 * widgets and an empty large-image list; FormCreate hands that list to the bar after the base
 * class has done its own creation step.
 */
#include "framework/QzFMDIOLBar.h"

#include "controls/ImgList.h"
#include "controls/mxOutlookBar.h"
#include "framework/QzCToolBar.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPixmap>
#include <QSplitter>
#include <QVBoxLayout>

TfmQzMDIOLBar::TfmQzMDIOLBar(QObject* owner) : TfmQzMDIBase(owner)
{
    ilLargeImages = new TImageList(32, 32, this);
    ilLargeImages->setObjectName(QStringLiteral("ilLargeImages"));

    spOLBar = new QSplitter(Qt::Horizontal, ShellBody());
    spOLBar->setObjectName(QStringLiteral("spOLBar"));
    spOLBar->setHandleWidth(2);
    spOLBar->setChildrenCollapsible(false);
    // The layout hands back the item it took out: it is ours to free.
    delete ShellLayout()->replaceWidget(MdiArea(), spOLBar);
    ShellLayout()->setStretchFactor(spOLBar, 1);

    mxOLBar = new TmxOutlookBar(spOLBar);
    mxOLBar->setObjectName(QStringLiteral("mxOLBar"));
    mxOLBar->SetAlign(alLeft);
    mxOLBar->SetCaption(QStringLiteral("Barra dei Menù"));
    mxOLBar->SetBorderStyle(bsSingle);
    mxOLBar->SetBorderWidth(1);
    mxOLBar->SetFlat(true);
    mxOLBar->SetCommonStyle(true);
    mxOLBar->SetHeaderHeight(22);
    THeaderSettings& settings = mxOLBar->HeaderSettings();
    settings.SetLargeWidth(60);
    settings.SetLargeHeight(60);
    settings.SetSmallHeight(20);
    settings.SetViewStyle(vsAdvanced);
    // The font is a local copy, so the white colour reaches the settings only through
    // SetButtonFont.
    TFontSpec font = settings.ButtonFont();
    font.Color = clWhite;
    settings.SetButtonFont(font);
    mxOLBar->setFocusPolicy(Qt::TabFocus);
    spOLBar->addWidget(mxOLBar);
    spOLBar->addWidget(MdiArea());
    // Index 0 is the bar and index 1 the client area, in the order they were added; the factors 0
    // and 1 give the extra width of a growing window to the client area.
    spOLBar->setStretchFactor(0, 0);
    spOLBar->setStretchFactor(1, 1);
    SetOLBarWidth(89);

    acOLHide = new QAction(QStringLiteral("Barra Menù"), alMenu);
    acOLHide->setObjectName(QStringLiteral("acOLHide"));
    acOLHide->setProperty("Category", QStringLiteral("Visualizza"));
    acOLHide->setCheckable(true);
    // Starts checked to match the visible bar. The connection below listens to triggered, which
    // setChecked does not emit, so code that only sets the check leaves the bar as it is.
    acOLHide->setChecked(true);
    addAction(acOLHide);
    miShow->addAction(acOLHide);
    // The outlook bar and its splitter handle go together.
    connect(acOLHide, &QAction::triggered, this, [this](bool checked) { mxOLBar->setVisible(checked); });

    xoaMain = new TQzToolBar(orMain);
    xoaMain->setObjectName(QStringLiteral("xoaMain"));
    xoaMain->SetCaption(QStringLiteral("Principale"));
    xoaMain->SetImages(ilImages);
    xoaMain->AddButton(acOLHide, QStringLiteral("obOLHide"), 0);
    AddToControlBar(xoaMain);
}

TfmQzMDIOLBar::~TfmQzMDIOLBar() = default;

void TfmQzMDIOLBar::SetOLBarWidth(int width)
{
    mxOLBar->resize(width, mxOLBar->height());
    // Keeps the second size at 1 or more, even before the splitter has its real width: at 50 wide
    // and a width of 89 the total is 90 and the sizes are 89 and 1; at 800 wide they are 89 and
    // 711.
    const int total = std::max(spOLBar->width(), width + 1);
    spOLBar->setSizes({width, total - width});
}

void TfmQzMDIOLBar::FormCreate()
{
    TfmQzMDIBase::FormCreate();
    mxOLBar->SetImages(ilLargeImages);
    // The tool button and the menu entry show the first picture of the window's images.
    if (ilImages->Count() > 0 && acOLHide->icon().isNull())
        acOLHide->setIcon(QIcon(QPixmap::fromImage(ilImages->Image(0))));
}
