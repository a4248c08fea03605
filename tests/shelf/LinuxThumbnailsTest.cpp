#include "linux/LinuxThumbnails.h"

#include "common/SolidPng.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
