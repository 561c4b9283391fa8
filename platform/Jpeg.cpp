/*
 * Converts between JPEG bytes and 32-bit images, with libjpeg's fatal errors turned into empty
 * results. Decoding runs in two passes over the same bytes: the first reads only the header for
 * the size, the second fills an image allocated to that size. Encoding converts the source to the
 * same four-byte layout and lets libjpeg grow a memory buffer, which is then copied out. In both
 * directions rows go straight between libjpeg and the image's own scan lines.
 */
#include "platform/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through a callback that must not return: it jumps back to the caller, which
// holds nothing that needs a destructor between setjmp and the jump.
struct ErrorManager {
    // Must stay the first member: libjpeg keeps a pointer to it, and OnError casts that pointer
    // back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnError(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

// Drops libjpeg's warnings instead of printing them; damaged data that only causes a warning still
// decodes as far as it can.
void OnMessage(j_common_ptr) {}

// Decodes into `image` (already allocated by the caller once the size is known).
bool DecodeInto(const QByteArray& bytes, QImage& image, bool headerOnly, QSize& size)
{
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    // OnError's jump lands here with a nonzero value, so any fatal error in the calls below ends
    // as a plain false.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    size = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    if (headerOnly) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // libjpeg turns YCCK into CMYK but neither into RGB, so these files are read as four ink
    // channels and converted after decoding.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    // Rows are written directly into the image, so its size and the four bytes per pixel must
    // match libjpeg's output before the first row is read.
    if (image.width() != static_cast<int>(info.output_width)
        || image.height() != static_cast<int>(info.output_height) || info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (cmyk) {
        // Adobe writes CMYK inverted: each channel already holds 255 - ink.
        for (int y = 0; y < image.height(); ++y) {
            uchar* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, p += 4) {
                const int c = p[0], m = p[1], ye = p[2], k = p[3];
                // The inverted values multiply directly: c = 200 and k = 128 give r = 200 * 128 /
                // 255 = 100, and k = 0 gives black.
                const int r = c * k / 255, g = m * k / 255, b = ye * k / 255;
                p[0] = static_cast<uchar>(b);
                p[1] = static_cast<uchar>(g);
                p[2] = static_cast<uchar>(r);
                p[3] = 0xFF;
            }
        }
    }
    return true;
}

}  // namespace

namespace Jpeg {

QSize ReadSize(const QByteArray& bytes)
{
    // Stays null, since a header-only pass returns before it touches the image.
    QImage none;
    QSize size;
    if (bytes.isEmpty() || !DecodeInto(bytes, none, true, size))
        return {};
    return size;
}

QImage Decode(const QByteArray& bytes)
{
    const QSize size = ReadSize(bytes);
    // A header may claim any size: refuse what no picture of a report needs rather than allocate gigabytes.
    if (!size.isValid() || size.isEmpty() || static_cast<qint64>(size.width()) * size.height() > 200'000'000)
        return {};
    // At the limit of 200 million pixels this takes about 800 MB, so the allocation can still fail
    // and is checked.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    QSize read;
    if (!DecodeInto(bytes, image, false, read))
        return {};
    return image;
}

QByteArray Encode(const QImage& source, int quality) { return Encode(source, quality, false, false); }

QByteArray Encode(const QImage& source, int quality, bool grayscale, bool progressive)
{
    if (source.isNull())
        return {};
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct info;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    // Derives its defaults from the input colour space, so that must be set before; quality, grey
    // and progressive settings come after because this call would reset them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 0, 100), TRUE);
    if (grayscale)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copies the bytes, so the buffer that libjpeg allocated can be freed afterwards; the length
    // is final only once compression has finished.
    QByteArray result(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(length));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

}  // namespace Jpeg
