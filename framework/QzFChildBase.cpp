/*
 * Adds a control bar and a list for 16 x 16 images to the child window.
 */
#include "framework/QzFChildBase.h"

#include "controls/ImgList.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfmQzChildBase::TfmQzChildBase(QObject* owner) : TfmQzChildGen(owner)
{
    orChild = new QWidget(paMain);
    orChild->setObjectName(QStringLiteral("orChild"));
    auto* bar = new QHBoxLayout(orChild);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    bar->addStretch();
    // Index 0 keeps the bar above whatever derived windows append to the same layout.
    MainLayout()->insertWidget(0, orChild);
    ilChildImages = new TImageList(16, 16, this);
    ilChildImages->setObjectName(QStringLiteral("ilChildImages"));
}

TfmQzChildBase::~TfmQzChildBase() = default;
