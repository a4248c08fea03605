/*
 * Checks that ConvertReport::failures turns a conversion's inputs, its target format and the
 * outputs it produced into one message per input that gave nothing, naming the input and a cause
 * found in the file itself. Real files are made in a temporary folder: a whole PNG, its first
 * half, an empty file, text under a .png name, a path never written and a folder. Each table row
 * makes one call and compares the whole list, so order and wording both count.
 */
#include "shelf/ConvertReport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ConvertReport, EachInputThatGaveNothingIsNamedWithItsCause)
{
    QTemporaryDir dir;
    // Writes the bytes under the name in the temporary folder and returns its file URL; the QFile
    // closes as the lambda returns, so the data is on disk before any case reads it.
    const auto put = [&](const QString& name, const QByteArray& data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return QUrl::fromLocalFile(file.fileName());
    };
    // A real 32 by 32 PNG encoded in memory, so the truncated copy below is a valid start that
    // stops early.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(&buffer, "PNG");
    }
    QDir().mkpath(dir.filePath("folder"));
    const QUrl good = put("good.png", png);
    // Half of a good PNG: its signature still matches, so the cause expected is damage rather than
    // an unreadable type.
    const QUrl truncated = put("cut.png", png.left(png.size() / 2));
    const QUrl empty = put("empty.png", {});
    const QUrl text = put("notes.png", "plain words, not pixels");
    // Never written, so the path does not exist when failures looks at it.
    const QUrl gone = QUrl::fromLocalFile(dir.filePath("gone.png"));
    const QUrl folder = QUrl::fromLocalFile(dir.filePath("folder"));
    // The one output listed for the good input; the out folder is never made, yet the first row
    // expects no message with it listed.
    const QUrl goodOutput = QUrl::fromLocalFile(dir.filePath("out/good.jpg"));
    using Format = ShelfConvert::Format;

    struct Case {
        const char* what;
        QList<QUrl> inputs;
        Format format;
        QList<QUrl> outputs;
        QStringList expected;
    };
    // Per-file conversion names each failed input in input order, and only the inputs missing from
    // the outputs; a PDF names only the first input at fault, or good.png when no input has a
    // cause; a ZIP accepts the folder and the empty file and names only the missing path.
    const Case cases[] = {
        {"all converted", {good}, Format::Jpg, {goodOutput}, {}},
        {"each failed input, with its cause",
         {good, truncated, empty, text, gone, folder},
         Format::Jpg,
         {goodOutput},
         {"Couldn't convert cut.png: the file is damaged", "Couldn't convert empty.png: the file is empty",
          "Couldn't convert notes.png: it is not an image Quillon can read",
          "Couldn't convert gone.png: it is gone", "Couldn't convert folder: it is a folder, not an image"}},
        {"a PDF names the first input at fault",
         {good, empty},
         Format::Pdf,
         {},
         {"Couldn't make a PDF: empty.png \u2014 the file is empty"}},
        {"a PDF without a cause to show", {good}, Format::Pdf, {}, {"Couldn't make a PDF of good.png"}},
        {"a ZIP takes folders and empty files",
         {folder, empty, gone},
         Format::Zip,
         {},
         {"Couldn't make a ZIP: gone.png \u2014 it is gone"}},
    };
    for (const Case& c : cases) {
        // Tags any failed expectation with the row's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ConvertReport::failures(c.inputs, c.format, c.outputs), c.expected);
    }
}

} // namespace
} // namespace quillon
