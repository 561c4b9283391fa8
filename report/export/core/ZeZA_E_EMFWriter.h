#pragma once
// Enhanced metafiles written by our own code from a canvas recording: 96 pixels per inch, one logical unit per
// pixel, texts as ExtTextOut with the recorded advances, pictures as stretch-DIB records, clips kept.
#include <QByteArray>
#include <QSize>

class TMetafile;

// The recording as an EMF file of `size` pixels; with `whiteBackground` the picture is first filled white.
QByteArray ZezaMetafileToEMF(const TMetafile& metafile, QSize size, bool whiteBackground);
