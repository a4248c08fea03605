/*
 * Runs quillon with --settings-png and checks the PNG written for each SettingsPane. Each file
 * must exist and decode. Sampling every third pixel must find more than 20 colours. Feature panes
 * other than notch must show a tile near their tint in the header. No two files may share a SHA-1
 * hash. showsTint is the header check: it looks for one near-tint pixel in the top rows, right of
 * the sidebar's quarter.
 */
#include "common/Desktop.h"
#include "common/QuillonRun.h"
#include "core/SettingsPane.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Whether a colour near `tint` shows right of the sidebar: the header's tile.
bool showsTint(const QImage& image, const QColor& tint)
{
    // Only the top 160 rows (fewer on a short image), and only x from a quarter of the width, are
    // searched.
    for (int y = 0; y < std::min(image.height(), 160); ++y) {
        for (int x = image.width() / 4; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Near means a summed channel difference under 12: pixel (250,100,10) against tint
            // (245,102,14) gives 5+2+4 = 11 and matches.
            if (std::abs(pixel.red() - tint.red()) + std::abs(pixel.green() - tint.green()) +
                    std::abs(pixel.blue() - tint.blue()) <
                12)
                return true;
        }
    }
    return false;
}

TEST(SettingsPng, WritesEveryPaneWithItsHeader)
{
    QUILLON_REQUIRE_DESKTOP();
    QTemporaryDir home;
    quillon::testing::QuillonRun quillon(home, false);
    const QString out = home.path() + "/png";
    ASSERT_TRUE(quillon.start({"--settings-png", out}));
    ASSERT_TRUE(quillon.process.waitForFinished(60000));
    EXPECT_EQ(quillon.process.exitCode(), 0) << quillon.process.readAllStandardError().toStdString();

    QSet<QByteArray> hashes;
    for (const SettingsPane pane : SettingsPane::allCases()) {
        SCOPED_TRACE(pane.rawValue().toStdString());
        QFile file(out + "/" + pane.rawValue() + ".png");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        hashes.insert(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
        const QImage image = QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        QSet<QRgb> colours;
        // Every third pixel in both directions is enough to tell a blank or flat image from a
        // drawn pane.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 20) << "a blank image";
        const auto& features = SettingsPane::features();
        if (std::find(features.begin(), features.end(), pane) != features.end() &&
            pane != SettingsPane::notch) {
            EXPECT_TRUE(showsTint(image, pane.tint())) << "no tinted tile";
        }
    }
    // Equal byte hashes collapse in the set, so fewer hashes than panes means some pane was
    // written twice over.
    EXPECT_EQ(hashes.size(), SettingsPane::allCases().size()) << "two panes look the same";
}

} // namespace
