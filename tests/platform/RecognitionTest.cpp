#include "fakes/FakePlatform.h"
#include "linux/TesseractTextRecognizer.h"
#include "linux/ZbarBarcodeReader.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <future>
#include <gtest/gtest.h>

using namespace quillon::platform;
using namespace quillon::platform::linux_;

namespace {

QImage fixture(const char* name)
{
    QImage image(QStringLiteral(QUILLON_SOURCE_DIR "/tests/fixtures/") + QLatin1String(name));
    EXPECT_FALSE(image.isNull()) << name;
    return image;
}

// White page with `lines` of dark text, each `pixelSize` tall.
QImage textImage(const QStringList& lines, int pixelSize, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(20, 20 + pixelSize + i * pixelSize * 2), lines[i]);
    return image;
}

TEST(TextRecognizer, LargeTextIsReadBackLineByLineTopFirst)
{
    TesseractTextRecognizer recognizer;
    const auto lines = recognizer.recognize(textImage(
        {QStringLiteral("Quillon reads text"), QStringLiteral("Second line here")}, 28, QSize(600, 200)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Quillon reads text"));
    EXPECT_EQ(lines[1].text, QStringLiteral("Second line here"));
    // Normalised, origin at the bottom left: the first line sits higher.
    EXPECT_GT(lines[0].rect.center().y(), lines[1].rect.center().y());
    for (const auto& line : lines) {
        EXPECT_GE(line.rect.left(), 0.0);
        EXPECT_LE(line.rect.right(), 1.0);
        EXPECT_GT(line.rect.height(), 0.0);
    }
}

// The engine started ahead (as a selection opens) serves the read that
// follows; preparing it again while it runs changes nothing.
TEST(TextRecognizer, APreparedEngineReadsTheNextImage)
{
    TesseractTextRecognizer recognizer;
    recognizer.prepare();
    recognizer.prepare();
    const auto lines = recognizer.recognize(textImage({QStringLiteral("Loaded ahead")}, 28, QSize(400, 90)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Loaded ahead"));
}

// The engine's thread reads alone, without a team of OpenMP helper threads
// that spin while they wait. The limit is a setting of each thread, so it
// is checked on a worker that is not the first: one follows each that
// expired after a quiet spell.
TEST(TextRecognizer, ALaterEngineThreadReadsWithoutHelperThreads)
{
    const QImage image = textImage({QStringLiteral("Alone")}, 28, QSize(300, 90));
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    TesseractTextRecognizer().recognize(image);
    const auto before = threads();
    TesseractTextRecognizer recognizer;
    ASSERT_EQ(recognizer.recognize(image).size(), 1u);
    // Its own worker, nothing more (threads of earlier work may have ended).
    EXPECT_LE(threads() - before, 1);
}

// A crop of a scale-2 screen is read as it is, not enlarged once more.
TEST(TextRecognizer, ACropOfAScaleTwoScreenIsReadToo)
{
    TesseractTextRecognizer recognizer;
    QImage crop = textImage({QStringLiteral("Retina sized text")}, 44, QSize(900, 140));
    crop.setDevicePixelRatio(2.0);
    const auto lines = recognizer.recognize(crop);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Retina sized text"));
}

// Text as it is on screens: interface sizes, which read only when enlarged,
// and document sizes, which read best as they are. Each image must come back
// word for word (after whitespace is normalised).
TEST(TextRecognizer, TheAccuracySetReadsBackWordForWord)
{
    struct Case {
        int pixelSize;
        QStringList lines;
    };
    const Case cases[] = {
        {10, {QStringLiteral("Connected to the liquor store network")}},
        {11, {QStringLiteral("The liquor shop opens at 9:45, closes 21:00.")}},
        {12, {QStringLiteral("Save changes to the document before closing?")}},
        {13, {QStringLiteral("Quit after five minutes"), QStringLiteral("Show the liquor in the menu")}},
        {16, {QStringLiteral("Invoice 2041 was paid on 3 March 2025.")}},
        {20,
         {QStringLiteral("A quick brown fox jumps over the lazy dog"),
          QStringLiteral("liquor, quilt and quince")}},
    };
    TesseractTextRecognizer recognizer;
    for (const Case& c : cases) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(c.pixelSize);
        int width = 0;
        for (const QString& line : c.lines)
            width = std::max(width, QFontMetrics(font).horizontalAdvance(line));
        const QSize size(width + 40, 40 + c.pixelSize * 2 * int(c.lines.size()));
        QStringList read;
        for (const auto& line : recognizer.recognize(textImage(c.lines, c.pixelSize, size)))
            read << line.text;
        EXPECT_EQ(read.join(QLatin1Char(' ')).simplified(), c.lines.join(QLatin1Char(' ')))
            << c.pixelSize << " px";
    }
}

// Reads come from several background jobs at once; the one engine serves
// them in turn and each gets its own image's text.
TEST(TextRecognizer, ReadsFromSeveralThreadsAtOnceEachGetTheirOwnText)
{
    TesseractTextRecognizer recognizer;
    const QStringList words = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
    std::vector<std::future<QString>> reads;
    for (const QString& word : words)
        reads.push_back(std::async(std::launch::async, [&recognizer, word] {
            const auto lines = recognizer.recognize(textImage({word}, 28, QSize(300, 90)));
            return lines.size() == 1 ? lines[0].text : QString();
        }));
    for (qsizetype i = 0; i < words.size(); ++i)
        EXPECT_EQ(reads[size_t(i)].get(), words[i]);
}

TEST(TextRecognizer, EmptyAndBlankImagesGiveNoLines)
{
    quillon::fakes::FakePlatform platform; // the failure is logged
    TesseractTextRecognizer recognizer;
    EXPECT_TRUE(recognizer.recognize(QImage()).empty());
    QImage blank(300, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(recognizer.recognize(blank).empty());
}

TEST(TextRecognizer, LanguagesLeaveOsdOutAndPutEnglishFirst)
{
    EXPECT_TRUE(TesseractTextRecognizer::languages(TesseractTextRecognizer::dataFolder())
                    .startsWith(QLatin1String("eng")));
    EXPECT_FALSE(TesseractTextRecognizer::languages(TesseractTextRecognizer::dataFolder())
                     .contains(QLatin1String("osd")));
    EXPECT_TRUE(TesseractTextRecognizer::languages(QStringLiteral("/nonexistent")).isEmpty());
}

TEST(BarcodeReader, AQrCodeBesideTextYieldsItsPayload)
{
    QImage page = textImage({QStringLiteral("Scan me please")}, 24, QSize(700, 320));
    QPainter(&page).drawImage(QPoint(380, 10), fixture("qr-quillon.png"));
    ZbarBarcodeReader reader;
    EXPECT_EQ(reader.read(page), std::vector<QString>{QStringLiteral("https://quillon.app/hello")});
}

TEST(BarcodeReader, TwoCodesYieldBothAndNoneYieldsNothing)
{
    QImage page(700, 320, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(QPoint(10, 10), fixture("qr-quillon.png"));
        painter.drawImage(QPoint(380, 10), fixture("qr-second.png"));
    }
    ZbarBarcodeReader reader;
    auto payloads = reader.read(page);
    std::sort(payloads.begin(), payloads.end());
    EXPECT_EQ(payloads, (std::vector<QString>{QStringLiteral("SECOND-CODE-42"),
                                              QStringLiteral("https://quillon.app/hello")}));
    EXPECT_TRUE(reader.read(textImage({QStringLiteral("no code")}, 24, QSize(300, 100))).empty());
    EXPECT_TRUE(reader.read(QImage()).empty());
}

} // namespace
