// Screen text and the loupe. The overlay frame must paint within 16 ms; a
// capture of a 2560 × 1440 screen must take under 100 ms (run under
// QUILLON_SCREEN=2560x1440x24 scripts/with-desktop); recognising a 1000 × 200
// crop of 14-pixel text (engine warm) must take under 1 s and at most half the
// time of the `tesseract` command on the same crop (single-threaded, as
// quillon reads), which BM_TesseractCommand measures in the same run.
#include "OffscreenApp.h"
#include "fakes/FakePlatform.h"
#include "features/ocr/OCRSelectionView.h"
#include "linux/TesseractTextRecognizer.h"
#include "linux/X11ScreenCapture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace quillon;

namespace {

QApplication& app()
{
    return quillon::bench::sharedApp();
}

QImage textCrop()
{
    QImage image(1000, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int line = 0; line < 6; ++line)
        painter.drawText(
            QPoint(12, 30 + line * 28),
            QStringLiteral("The quick brown fox jumps over the lazy dog, line %1 of the crop.").arg(line));
    return image;
}

} // namespace

static void BM_SelectionOverlayFrame2560x1440(benchmark::State& state)
{
    app();
    QImage frozen(2560, 1440, QImage::Format_RGB32);
    frozen.fill(QColor(40, 90, 160));
    OCRSelectionView view(frozen, nullptr);
    view.resize(2560, 1440);
    const QPointF from(400, 300), to(1400, 900);
    QMouseEvent press(QEvent::MouseButtonPress, from, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QImage target(2560, 1440, QImage::Format_RGB32);
    for (auto _ : state) {
        view.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_SelectionOverlayFrame2560x1440)->Unit(benchmark::kMillisecond);

static void BM_ScreenCapture2560x1440(benchmark::State& state)
{
    app();
    platform::linux_::X11ScreenCapture capture;
    if (!capture.canCapture()) {
        state.SkipWithError("needs an X server (scripts/with-desktop)");
        return;
    }
    for (auto _ : state) {
        QImage image = capture.captureRoot(QRect(0, 0, 2560, 1440));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScreenCapture2560x1440)->Unit(benchmark::kMillisecond);

static void BM_RecognizeTextCrop1000x200(benchmark::State& state)
{
    app();
    fakes::FakePlatform platform;
    platform::linux_::TesseractTextRecognizer recognizer;
    const QImage crop = textCrop();
    recognizer.recognize(crop); // the engine of this thread is set up once
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizer.recognize(crop));
}
BENCHMARK(BM_RecognizeTextCrop1000x200)->Unit(benchmark::kMillisecond);

static void BM_TesseractCommand1000x200(benchmark::State& state)
{
    app();
    const QString tesseract = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (tesseract.isEmpty()) {
        state.SkipWithError("the tesseract command is missing (scripts/install-deps)");
        return;
    }
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("crop.png"));
    textCrop().save(png);
    // One thread, as quillon reads: the default OpenMP team spins while it
    // waits and makes the command take a minute on a loaded machine.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(tesseract, {png, dir.filePath(QStringLiteral("out"))});
        process.waitForFinished(-1);
    }
}
BENCHMARK(BM_TesseractCommand1000x200)->Unit(benchmark::kMillisecond);
