#pragma once

#include "platform/TextRecognizer.h"

#include <QStringList>
#include <memory>

class QThreadPool;

namespace quillon::platform::linux_ {

/// libtesseract with one engine on one worker thread of its own. Setting an
/// engine up reads the language data, which costs more than reading a line,
/// so the first read starts it and later reads reuse it; the thread, and the
/// engine with it, ends `engineKeptMs` after the last read, so an idle
/// Quillon holds no language data. Every installed language but "osd".
class TesseractTextRecognizer final : public TextRecognizer {
public:
    TesseractTextRecognizer();
    ~TesseractTextRecognizer() override;

    /// Blocks the calling (background) thread until the worker has read the image.
    std::vector<RecognisedLine> recognize(const QImage& image) override;
    /// Queues the engine's start on the worker: the language data loads
    /// while the selection is dragged, not after its release.
    void prepare() override;

    /// How long the engine outlives the last read.
    static constexpr int engineKeptMs = 10 * 60 * 1000;
    /// Lines whose glyphs are shorter than this (ascender to descender, in
    /// pixels) are read again enlarged: smaller text loses letters.
    static constexpr int readableGlyphHeight = 12;

    /// The folder of the language data: $TESSDATA_PREFIX, else Debian's.
    static QString dataFolder();
    /// The installed languages of `folder`, as tesseract's "eng+deu" list.
    static QString languages(const QString& folder);

private:
    std::unique_ptr<QThreadPool> m_worker;
};

} // namespace quillon::platform::linux_
