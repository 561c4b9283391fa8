/*
 * Adds to the generic frame a row with a tool bar, placed in the main layout, and one image list
 * shared by the bar and the frame's action list, so an image index means the same picture in both.
 */
#include "framework/QzRBase.h"

#include "controls/ImgList.h"
#include "framework/QzCToolBar.h"
#include "platform/ui/ActnList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfrQzBase::TfrQzBase(QWidget* parent) : TfrQzGen(parent)
{
    ilImages = new TImageList(16, 16, this);
    ilImages->setObjectName(QStringLiteral("ilImages"));
    alFrame->SetImages(ilImages);

    orFrame = new QWidget(paMain);
    orFrame->setObjectName(QStringLiteral("orFrame"));
    auto* bar = new QHBoxLayout(orFrame);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    xoaCustom = new TQzToolBar(orFrame);
    xoaCustom->setObjectName(QStringLiteral("xoaCustom"));
    xoaCustom->SetCaption(QStringLiteral("Barra degli Strumenti"));
    xoaCustom->SetImages(ilImages);
    bar->addWidget(xoaCustom);
    // The stretch takes up the spare width after the bar.
    bar->addStretch();
    MainLayout()->addWidget(orFrame);
}

TfrQzBase::~TfrQzBase() = default;
