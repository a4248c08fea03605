#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstdint>

namespace quillon::testing {

/// A PNG of one colour in any of the format's colour types and bit depths,
/// written byte by byte: Qt's writer only makes the few layouts it chooses,
/// and the point is to read every layout a camera or an editor may save.
struct SolidPng {
    enum ColorType : uint8_t { grey = 0, rgb = 2, palette = 3, greyAlpha = 4, rgba = 6 };

    const char* name;
    ColorType type;
    int depth;
    /// The colour at 8 bits a channel, as the image must show it.
    QColor color;

    /// The file, `width` × `height` pixels.
    QByteArray bytes(int width, int height) const
    {
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QByteArray header;
        appendBig32(header, uint32_t(width));
        appendBig32(header, uint32_t(height));
        header.append(char(depth)).append(char(type)).append('\0').append('\0').append('\0');
        appendChunk(png, "IHDR", header);
        if (type == palette) {
            // The pixels use the last entry, so that no index is zero.
            QByteArray entries;
            const int count = 1 << depth;
            for (int i = 0; i < count - 1; ++i)
                entries.append(char(i)).append(char(255 - i)).append(char(i / 2));
            entries.append(char(color.red())).append(char(color.green())).append(char(color.blue()));
            appendChunk(png, "PLTE", entries);
        }
        QByteArray rows;
        const QByteArray row = packedRow(width);
        for (int y = 0; y < height; ++y)
            rows.append('\0').append(row); // filter: none
        // qCompress is a zlib stream behind a four-byte length of its own.
        appendChunk(png, "IDAT", qCompress(rows).mid(4));
        appendChunk(png, "IEND", {});
        return png;
    }

private:
    /// The channel samples of one pixel at the file's depth.
    std::array<uint32_t, 4> samples(int& count) const
    {
        const uint32_t most = depth == 16 ? 65535 : (1u << depth) - 1;
        const auto scaled = [&](int value) { return uint32_t((value * most + 127) / 255); };
        switch (type) {
        case grey:
            count = 1;
            return {scaled(color.red())};
        case greyAlpha:
            count = 2;
            return {scaled(color.red()), most};
        case rgb:
            count = 3;
            return {scaled(color.red()), scaled(color.green()), scaled(color.blue())};
        case rgba:
            count = 4;
            return {scaled(color.red()), scaled(color.green()), scaled(color.blue()), most};
        case palette:
            count = 1;
            return {most};
        }
        return {};
    }

    QByteArray packedRow(int width) const
    {
        int count = 0;
        const std::array<uint32_t, 4> pixel = samples(count);
        QByteArray row;
        uint32_t bits = 0;
        int filled = 0;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < count; ++c) {
                if (depth == 16) {
                    row.append(char(pixel[size_t(c)] >> 8)).append(char(pixel[size_t(c)] & 0xff));
                    continue;
                }
                bits = (bits << depth) | pixel[size_t(c)];
                filled += depth;
                if (filled == 8) {
                    row.append(char(bits));
                    bits = 0;
                    filled = 0;
                }
            }
        }
        if (filled > 0)
            row.append(char(bits << (8 - filled)));
        return row;
    }

    static void appendBig32(QByteArray& out, uint32_t value)
    {
        char bytes[4];
        qToBigEndian(value, bytes);
        out.append(bytes, 4);
    }

    static uint32_t crc(const QByteArray& data)
    {
        uint32_t c = 0xffffffffu;
        for (const char byte : data) {
            c ^= uint8_t(byte);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xffffffffu;
    }

    static void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
    {
        appendBig32(png, uint32_t(data.size()));
        const QByteArray typed = QByteArray(type, 4) + data;
        png.append(typed);
        appendBig32(png, crc(typed));
    }
};

/// A solid colour in every colour type and bit depth a PNG allows, each in
/// a colour its depth holds exactly.
inline const std::array<SolidPng, 15>& everySolidPng()
{
    static const std::array<SolidPng, 15> all{{
        {"palette-1", SolidPng::palette, 1, QColor(255, 0, 0)},
        {"palette-2", SolidPng::palette, 2, QColor(0, 160, 40)},
        {"palette-4", SolidPng::palette, 4, QColor(30, 60, 220)},
        {"palette-8", SolidPng::palette, 8, QColor(250, 200, 10)},
        {"grey-1", SolidPng::grey, 1, QColor(255, 255, 255)},
        {"grey-2", SolidPng::grey, 2, QColor(170, 170, 170)},
        {"grey-4", SolidPng::grey, 4, QColor(68, 68, 68)},
        {"grey-8", SolidPng::grey, 8, QColor(123, 123, 123)},
        {"grey-16", SolidPng::grey, 16, QColor(200, 200, 200)},
        {"grey-alpha-8", SolidPng::greyAlpha, 8, QColor(90, 90, 90)},
        {"grey-alpha-16", SolidPng::greyAlpha, 16, QColor(40, 40, 40)},
        {"rgb-8", SolidPng::rgb, 8, QColor(200, 30, 120)},
        {"rgb-16", SolidPng::rgb, 16, QColor(20, 180, 160)},
        {"rgba-8", SolidPng::rgba, 8, QColor(110, 70, 230)},
        {"rgba-16", SolidPng::rgba, 16, QColor(240, 120, 0)},
    }};
    return all;
}

} // namespace quillon::testing
