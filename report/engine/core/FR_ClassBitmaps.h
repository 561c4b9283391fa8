#pragma once
// The engine's own small drawings, by the resource names the engine asks for.
#include <QImage>
#include <QString>

// A null image for a name the engine has no drawing of.
QImage frEngineBitmap(const QString& name);
