/*
 * Builds a one-page PDF by hand around an image's raw samples. page picks the depth, colour space
 * and alpha handling; samplesOf lays the pixels out as PDF expects; flate compresses them. PdfText
 * writes numbered objects and notes their offsets, so that finish can append the cross-reference
 * table and the trailer. The objects must be written in the order page uses, because their numbers
 * come from that order and the references between them are fixed text.
 */
#include "shelf/ImagePdf.h"

#include <QImage>
#include <QList>

namespace quillon {

namespace {

bool isDeep(QImage::Format format)
{
    // Only these formats give 16 bits a sample; every other format, indexed and 8-bit ones
    // included, is written at 8 bits.
    switch (format) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
        return true;
    default:
        return false;
    }
}

/// The samples of `image`, row after row: colour (grey or RGB) and alpha
/// apart, at 8 or 16 bits a sample, 16-bit ones big-endian as PDF reads them.
struct Samples {
    QByteArray color;
    QByteArray alpha;
};

Samples samplesOf(const QImage& source, bool grey, bool alpha, bool deep)
{
    const int width = source.width(), height = source.height();
    // Example: a 3 by 2 RGB image gives 18 colour bytes at 8 bits and 36 at 16 bits; at 16 bits,
    // 0x1234 is written as 0x12 then 0x34.
    const int bytes = deep ? 2 : 1;
    Samples out;
    out.color.reserve(qsizetype(width) * height * (grey ? 1 : 3) * bytes);
    if (alpha)
        out.alpha.reserve(qsizetype(width) * height * bytes);
    const auto put16 = [](QByteArray& to, quint16 value) {
        to.append(char(value >> 8)).append(char(value & 0xff));
    };
    if (deep) {
        // Deep grey images are read through the 64-bit format as well, and the red channel is
        // taken as the grey value.
        const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgba64 p = row[x];
                if (grey) {
                    put16(out.color, p.red());
                } else {
                    put16(out.color, p.red());
                    put16(out.color, p.green());
                    put16(out.color, p.blue());
                }
                if (alpha)
                    put16(out.alpha, p.alpha());
            }
        }
        return out;
    }
    if (grey && !alpha) {
        const QImage image = source.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            out.color.append(reinterpret_cast<const char*>(image.constScanLine(y)), width);
        return out;
    }
    if (!alpha) {
        const QImage image = source.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            out.color.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(width) * 3);
        return out;
    }
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* p = row + 4 * x;
            // With alpha, each pixel is split: the first byte (red, which is the grey value in a
            // grey image) or the first three go to colour, and the fourth goes to alpha.
            if (grey)
                out.color.append(char(p[0]));
            else
                out.color.append(reinterpret_cast<const char*>(p), 3);
            out.alpha.append(char(p[3]));
        }
    }
    return out;
}

/// Objects written one after the other, their offsets noted for the table.
class PdfText {
public:
    PdfText() { m_bytes = QByteArray("%PDF-1.5\n%\xe2\xe3\xcf\xd3\n"); }

    void object(const QByteArray& body)
    {
        // The offset is taken before the text is added, and the object number is the count after
        // it, so the first object written is 1.
        m_offsets.append(m_bytes.size());
        m_bytes += QByteArray::number(m_offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    void stream(const QByteArray& dictionary, const QByteArray& data)
    {
        object("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
               "\nendstream");
    }
    QByteArray finish()
    {
        const qsizetype table = m_bytes.size();
        // The table opens with the free entry for object 0, so its size is one more than the
        // number of objects written.
        m_bytes += "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : std::as_const(m_offsets))
            m_bytes += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        m_bytes += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) +
                   " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QList<qsizetype> m_offsets;
};

/// A zlib stream, which is what FlateDecode reads.
QByteArray flate(const QByteArray& data)
{
    // qCompress puts the length in four bytes of its own before the stream.
    return qCompress(data).mid(4);
}

} // namespace

QByteArray ImagePdf::page(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    const bool deep = isDeep(image.format());
    const bool grey = image.isGrayscale();
    const Samples samples = samplesOf(image, grey, alpha, deep);
    const QByteArray w = QByteArray::number(image.width()), h = QByteArray::number(image.height());
    const QByteArray bits = deep ? "16" : "8";
    const QByteArray sizeAndDepth = "/Width " + w + " /Height " + h + " /BitsPerComponent " + bits;

    PdfText pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + ' ' + h +
               "] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>");
    // The content stream scales the image's unit square to the page, one point per pixel, between
    // a save and a restore of the graphics state.
    pdf.stream("", "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q");
    // Object 5 is the image; with alpha it points at object 6, the mask written next as a grey
    // image of the same size and depth.
    pdf.stream("/Type /XObject /Subtype /Image " + sizeAndDepth + " /ColorSpace " +
                   (grey ? "/DeviceGray" : "/DeviceRGB") + " /Filter /FlateDecode" +
                   (alpha ? " /SMask 6 0 R" : ""),
               flate(samples.color));
    if (alpha)
        pdf.stream("/Type /XObject /Subtype /Image " + sizeAndDepth +
                       " /ColorSpace /DeviceGray /Filter /FlateDecode",
                   flate(samples.alpha));
    return pdf.finish();
}

} // namespace quillon
