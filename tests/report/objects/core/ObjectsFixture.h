#pragma once
// Every test of the add-in objects runs between an engine start and stop with the objects registered.
#include "tests/report/engine/core/EngineFixture.h"

#include "report/engine/core/FR_ClassGlobals.h"
#include "report/engine/core/FR_ClassRegistry.h"
#include "report/objects/core/FR_ObjStart.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

class ObjectsTest : public testing::Test {
protected:
    void SetUp() override
    {
        frEngineStart();
        frObjectsStart();
    }
    void TearDown() override
    {
        frObjectsStop();
        frClearObjectEditors();
        frClearRegistries();
        frEngineStop();
    }
};

// A white 96-dpi image.
inline QImage Page(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// Keeps a picture when TERVALIS_SHOT_DIR names a folder.
inline void Keep(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVALIS_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}
