#pragma once
// Windows metafiles (placeable, 16-bit) written by our own code from a canvas recording: 96 units per inch, one
// unit per pixel, no background, texts as ExtTextOut in Windows-1252 with the recorded advances, pictures as
// stretch-DIB records, clips kept.
#include <QByteArray>
#include <QSize>

class TMetafile;

// The recording as a placeable WMF file of `size` pixels.
QByteArray ZezaMetafileToWMF(const TMetafile& metafile, QSize size);
