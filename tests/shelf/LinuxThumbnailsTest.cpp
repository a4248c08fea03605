#include "linux/LinuxThumbnails.h"

#include "linux/WindowFilePreview.h"

#include "common/SolidPng.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using quillon::platform::LinuxThumbnails;

namespace {

TEST(CellsViewPreviews, ImagesAndPdfPagesCoverTheCardAndEverythingElseHasNone)
{
    QTemporaryDir dir;
    const QSize box(88, 108);

    QImage wide(800, 200, QImage::Format_RGB32);
    wide.fill(Qt::green);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    const QImage fromPng = LinuxThumbnails::make(QFile::encodeName(dir.filePath("wide.png")), box);
    ASSERT_FALSE(fromPng.isNull());
    EXPECT_EQ(fromPng.height(), 108); // aspect fill: the short side meets the box
    EXPECT_GE(fromPng.width(), 88);
    EXPECT_LT(fromPng.width(), 800);

    {
        QPdfWriter writer(dir.filePath("page.pdf"));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 2000, 2000), Qt::blue);
    }
    const QImage fromPdf = LinuxThumbnails::make(QFile::encodeName(dir.filePath("page.pdf")), box);
    ASSERT_FALSE(fromPdf.isNull());
    EXPECT_GE(fromPdf.width(), 88 - 1);
    EXPECT_GE(fromPdf.height(), 108 - 1);

    QFile corrupt(dir.filePath("broken.jpg"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("\xff\xd8\xff\xe0 not really a jpeg");
    corrupt.close();
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello\n");
    text.close();
    for (const char* name : {"broken.jpg", "notes.txt", "vanished.png", "broken.pdf", "broken.heic"})
        EXPECT_TRUE(LinuxThumbnails::make(QFile::encodeName(dir.filePath(name)), box).isNull()) << name;
}

// The preview window shows a picture whole, in its own shape: scaled down
// into the window's picture area when larger, at its own size when smaller.
TEST(WindowPreviewPictures, EveryShapeShowsWholeInItsOwnProportions)
{
    QTemporaryDir dir;
    struct Row {
        QByteArray name;
        QSize size;
        const char* format;
        double ratio; // device pixels to a point
        QSize shown;  // in points
    };
    // The window's picture area at its first size: 728 × 504 points.
    const QRectF area(16, 16, 728, 504);
    const Row rows[] = {
        {"icon \xe9.png", {96, 96}, "PNG", 1, {96, 96}}, // a name that is not UTF-8
        {"icon2x.png", {96, 96}, "PNG", 2, {48, 48}},
        {"exact.png", {728, 504}, "PNG", 1, {728, 504}},
        {"square.png", {1200, 1200}, "PNG", 1, {504, 504}},
        {"panorama.png", {4000, 1000}, "PNG", 1, {728, 182}},
        {"tower.png", {500, 2000}, "PNG", 1, {126, 504}},
        {"sliver.png", {3, 1000}, "PNG", 1, {2, 504}},
        {"photo.jpg", {4000, 3000}, "JPEG", 1, {672, 504}},
        {"photo2x.jpg", {4000, 3000}, "JPEG", 2, {672, 504}},
        {"strip.jpg", {1600, 40}, "JPEG", 1, {728, 18}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        QImage picture(row.size, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        // Saved aside, then renamed to its bytes: no QString names it.
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + row.name;
        ASSERT_TRUE(picture.save(dir.filePath("aside"), row.format));
        ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("aside")).constData(), path.constData()), 0);
        const QSize pixels = (area.size() * row.ratio).toSize();
        const QImage decoded = LinuxThumbnails::make(path, pixels, LinuxThumbnails::Fit::within);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_LE(decoded.width(), pixels.width());
        EXPECT_LE(decoded.height(), pixels.height());
        const QRectF frame =
            quillon::platform::linux_::WindowFilePreview::pictureFrame(decoded.size(), row.ratio, area);
        EXPECT_NEAR(frame.width(), row.shown.width(), 1.0);
        EXPECT_NEAR(frame.height(), row.shown.height(), 1.0);
        EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(frame));
        EXPECT_NEAR(frame.center().x(), area.center().x(), 0.5);
        EXPECT_NEAR(frame.center().y(), area.center().y(), 0.5);
        // Its shape, to the rounding of a pixel either side.
        const double own = double(row.size.width()) / row.size.height();
        EXPECT_GE((frame.width() + 1) / std::max(frame.height() - 1, 1.0), own);
        EXPECT_LE(std::max(frame.width() - 1, 0.5) / (frame.height() + 1), own);
        // Nothing cut off: the middle and the corners are the picture's.
        for (const QPoint at : {QPoint(decoded.width() / 2, decoded.height() / 2), QPoint(0, 0),
                                QPoint(decoded.width() - 1, decoded.height() - 1)})
            EXPECT_GT(qRed(decoded.pixel(at)), 150) << at.x() << "," << at.y();
    }

    // A PDF's first page shows whole too: an A4 page upright in the wide window.
    {
        QPdfWriter writer(dir.filePath("letter.pdf"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 500, 500), Qt::blue);
    }
    const QImage page = LinuxThumbnails::make(QFile::encodeName(dir.filePath("letter.pdf")), QSize(728, 504),
                                              LinuxThumbnails::Fit::within);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.height(), 504);
    EXPECT_NEAR(double(page.width()) / page.height(), 210.0 / 297.0, 0.01);
}

TEST(CellsViewPreviews, EveryPngLayoutShowsItsColour)
{
    QTemporaryDir dir;
    for (const auto& png : quillon::testing::everySolidPng()) {
        for (const QSize box : {QSize(44, 54), QSize(88, 108)}) { // the card at 1× and 2×
            SCOPED_TRACE(png.name);
            SCOPED_TRACE(box.width());
            const QString path = dir.filePath(QString::fromLatin1(png.name) + ".png");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Odd sizes, so rows end mid-byte; large enough that the card's part
            // is scaled down several times.
            file.write(png.bytes(901, 703));
            file.close();
            const QImage preview = LinuxThumbnails::make(QFile::encodeName(path), box);
            ASSERT_EQ(preview.size(), box);
            int wrong = 0;
            QColor first;
            for (int y = 0; y < preview.height(); ++y) {
                for (int x = 0; x < preview.width(); ++x) {
                    const QColor c = preview.pixelColor(x, y).toRgb();
                    const bool same = std::abs(c.red() - png.color.red()) <= 2 &&
                                      std::abs(c.green() - png.color.green()) <= 2 &&
                                      std::abs(c.blue() - png.color.blue()) <= 2 && c.alpha() >= 253;
                    if (!same && wrong++ == 0)
                        first = c;
                }
            }
            EXPECT_EQ(wrong, 0) << "first wrong pixel " << first.name(QColor::HexArgb).toStdString()
                                << ", expected " << png.color.name().toStdString();
        }
    }
}

// A photo's preview is decoded at a fraction of its size where libjpeg can;
// it must still show the photo's middle in the card's proportions, as a full
// decode cut and scaled down would.
TEST(CellsViewPreviews, JpegPreviewsShowTheMiddleAsAFullDecodeWould)
{
    QTemporaryDir dir;
    const QSize box(88, 108);
    // Wide and tall; sides off libjpeg's 8-pixel grid; small enough that
    // only a half or a quarter scale fits.
    for (const QSize size : {QSize(3000, 2000), QSize(2003, 3001), QSize(1001, 999), QSize(397, 251)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        // Red across, green down: a preview taken off centre or stretched shows
        // other values than the full decode's.
        QImage photo(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb(255 * x / size.width(), 255 * y / size.height(), 128);
        }
        const QString path = dir.filePath("photo.jpg");
        ASSERT_TRUE(photo.save(path, "JPG", 90));

        const QImage preview = LinuxThumbnails::make(QFile::encodeName(path), box);
        ASSERT_EQ(preview.size(), box);
        const QImage full(path);
        const QSize shown = box.scaled(size, Qt::KeepAspectRatio);
        const QImage expected =
            full.copy(QRect(QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2),
                            shown))
                .scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(preview.format());
        int worst = 0;
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x) {
                const QRgb a = preview.pixel(x, y), b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        EXPECT_LE(worst, 6);
    }
}

} // namespace
