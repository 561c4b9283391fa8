#pragma once
// The tool pictures of the add-in objects, by the resource names the objects ask for ("FR_CHECKBOXVIEW",
// "FR_SHAPE", "FR_ROUNDRECTVIEW", "FR_BARCODEVIEW", "FR_CHARTVIEW", "FR_OLEVIEW" and those of the dialog
// controls); a null image for another name.
#include <QImage>
#include <QString>

QImage frObjectsBitmap(const QString& name);
