// Converts files as the shelf does, on a pool thread with the app's heap
// settings, and prints the outputs and the time the conversion took;
// bench/shelf-convert-cost runs it beside the usual command-line tools.
// Also prints the processor time the conversion took, on every thread of
// the process (the encoder's pool among them), which a loaded machine does
// not stretch as it stretches the wall time.
//
//   shelf-convert FORMAT TEMP_DIR INPUT...      (FORMAT: JPG, PNG, HEIC, TIFF, PDF, Clean, ZIP)

#include "linux/LinuxXAttr.h"
#include "shelf/ShelfConvert.h"
#include "support/HeapSlack.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <sys/resource.h>

namespace {

double processorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    quillon::HeapSlack::keep();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto format = args.size() >= 4 ? quillon::ShelfConvert::fromRaw(args[1]) : std::nullopt;
    if (!format) {
        std::fprintf(stderr, "usage: shelf-convert FORMAT TEMP_DIR INPUT...\n");
        return 2;
    }
    QList<QUrl> inputs;
    for (const QString& path : args.mid(3))
        inputs.append(QUrl::fromLocalFile(path));
    quillon::platform::linux_::LinuxXAttr xattr;
    const double processorBefore = processorSeconds();
    QElapsedTimer timer;
    timer.start();
    const QList<QUrl> outputs = QtConcurrent::run([&] {
                                    return quillon::ShelfConvert::convertNow(inputs, *format, args[2], xattr);
                                }).result();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double processor = processorSeconds() - processorBefore;
    for (const QUrl& output : outputs)
        std::printf("%s\n", qPrintable(output.toLocalFile()));
    std::printf("seconds %.3f\n", seconds);
    std::printf("cpu %.3f\n", processor);
    return outputs.isEmpty() ? 1 : 0;
}
