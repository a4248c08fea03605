#include "linux/TesseractTextRecognizer.h"

#include "support/Log.h"
#include "support/SharedLibrary.h"

#include <QDir>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <future>
#include <malloc.h>
#include <optional>
#include <tesseract/capi.h>

namespace quillon::platform::linux_ {

namespace {

// libtesseract (with Leptonica, libgomp, libarchive and libcurl behind it) is
// loaded by the first read, not at start: most sessions never read the
// screen, and loading and relocating it all is a good part of a start-up.
// Its C interface is the one that is looked up by name.
struct TesseractLibrary {
#define QUILLON_TESS_FUNCTIONS(X)                                                                            \
    X(TessBaseAPICreate)                                                                                     \
    X(TessBaseAPIDelete)                                                                                     \
    X(TessBaseAPIInit2)                                                                                      \
    X(TessBaseAPISetPageSegMode)                                                                             \
    X(TessBaseAPISetImage)                                                                                   \
    X(TessBaseAPISetSourceResolution)                                                                        \
    X(TessBaseAPIRecognize)                                                                                  \
    X(TessBaseAPIGetIterator)                                                                                \
    X(TessBaseAPIClear)                                                                                      \
    X(TessBaseAPIEnd)                                                                                        \
    X(TessResultIteratorDelete)                                                                              \
    X(TessResultIteratorNext)                                                                                \
    X(TessResultIteratorGetUTF8Text)                                                                         \
    X(TessResultIteratorGetPageIteratorConst)                                                                \
    X(TessPageIteratorBoundingBox)                                                                           \
    X(TessDeleteText)
#define QUILLON_TESS_MEMBER(name) QUILLON_LIBRARY_MEMBER(, name)
    QUILLON_TESS_FUNCTIONS(QUILLON_TESS_MEMBER)
#undef QUILLON_TESS_MEMBER
    void (*setMaxActiveLevels)(int) = nullptr;

    bool load()
    {
        void* handle = nullptr;
        if (!SharedLibrary::open("libtesseract.so.5", "OCR", {QUILLON_TESS_FUNCTIONS(QUILLON_LIBRARY_SLOT)},
                                 &handle))
            return false;
        // libgomp's, which libtesseract brings; without it reading still works.
        setMaxActiveLevels = reinterpret_cast<void (*)(int)>(dlsym(handle, "omp_set_max_active_levels"));
        return true;
    }

    // The line recogniser asks OpenMP for a team of four, whose members spin
    // while they wait: on a busy machine that spinning competes with the
    // reading itself (a read took seconds instead of a tenth of one), and a
    // crop reads as fast on one thread. libgomp was loaded (and read
    // OMP_THREAD_LIMIT) long before, with Qt's hashing library; no active
    // parallel level gives every region one thread. The level is a setting
    // of the calling thread, not of the process, so every worker thread that
    // starts an engine (a new one follows each that expired) sets it again.
    void readOnThisThreadAlone() const
    {
        if (setMaxActiveLevels)
            setMaxActiveLevels(0);
    }
#undef QUILLON_TESS_FUNCTIONS
};

// Loaded once and kept: unloading libgomp while its threads wind down is unsafe.
const TesseractLibrary* library()
{
    return SharedLibrary::loadedOnce<TesseractLibrary>();
}

// A line as read, in pixels of the image that was read.
struct Line {
    QRect box;
    QString text;
};

class Engine {
public:
    explicit Engine(const TesseractLibrary& tess)
        : m_tess(tess)
        , m_api(tess.TessBaseAPICreate())
    {
    }
    ~Engine()
    {
        m_tess.TessBaseAPIEnd(m_api);
        m_tess.TessBaseAPIDelete(m_api);
        // The language data is tens of megabytes in this thread's malloc
        // arena; give it back rather than keep it for a read that may not come.
        malloc_trim(0);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool start()
    {
        const QString folder = TesseractTextRecognizer::dataFolder();
        const QString langs = TesseractTextRecognizer::languages(folder);
        if (langs.isEmpty()) {
            Log::error(QStringLiteral("OCR: no language data in %1").arg(folder));
            return false;
        }
        if (m_tess.TessBaseAPIInit2(m_api, folder.toLocal8Bit().constData(), langs.toLatin1().constData(),
                                    tesseract::OEM_DEFAULT) != 0) {
            Log::error(QStringLiteral("OCR: tesseract could not start with %1").arg(langs));
            return false;
        }
        m_tess.TessBaseAPISetPageSegMode(m_api, tesseract::PSM_AUTO);
        return true;
    }

    /// The lines of a greyscale image whose text is `ppi` pixels per inch.
    std::optional<std::vector<Line>> read(const QImage& grey, int ppi)
    {
        m_tess.TessBaseAPISetImage(m_api, grey.constBits(), grey.width(), grey.height(), 1,
                                   int(grey.bytesPerLine()));
        m_tess.TessBaseAPISetSourceResolution(m_api, ppi);
        if (m_tess.TessBaseAPIRecognize(m_api, nullptr) != 0) {
            m_tess.TessBaseAPIClear(m_api);
            return std::nullopt;
        }
        std::vector<Line> lines;
        if (TessResultIterator* it = m_tess.TessBaseAPIGetIterator(m_api)) {
            do {
                char* text = m_tess.TessResultIteratorGetUTF8Text(it, tesseract::RIL_TEXTLINE);
                int left = 0, top = 0, right = 0, bottom = 0;
                if (text &&
                    m_tess.TessPageIteratorBoundingBox(m_tess.TessResultIteratorGetPageIteratorConst(it),
                                                       tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    lines.push_back({QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                                     QString::fromUtf8(text).trimmed()});
                if (text)
                    m_tess.TessDeleteText(text);
            } while (m_tess.TessResultIteratorNext(it, tesseract::RIL_TEXTLINE));
            m_tess.TessResultIteratorDelete(it);
        }
        m_tess.TessBaseAPIClear(m_api);
        return lines;
    }

private:
    const TesseractLibrary& m_tess;
    TessBaseAPI* m_api;
};

// The engine lives and dies with the worker thread: the pool ends its thread
// `engineKeptMs` after the last job, and the thread's exit frees the engine.
Engine* engineOfThisThread()
{
    thread_local std::unique_ptr<Engine> engine;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        if (const TesseractLibrary* tess = library()) {
            tess->readOnThisThreadAlone();
            auto made = std::make_unique<Engine>(*tess);
            if (made->start())
                engine = std::move(made);
        }
    }
    return engine.get();
}

// Small text loses letters (an 11-pixel "liquor" reads as "iquor"), while
// enlarging text that is already large enough costs time and can cost a
// letter too. So the capture is read at its own scale and only the lines whose
// glyphs came out short are read again, enlarged until they are tall enough.
std::vector<Line> readAtNeededScale(Engine& engine, const QImage& grey, int ppi)
{
    constexpr double comfortableGlyphHeight = 20;
    auto lines = engine.read(grey, ppi);
    if (!lines) {
        Log::error(
            QStringLiteral("OCR: tesseract rejected a %1 × %2 image").arg(grey.width()).arg(grey.height()));
        return {};
    }
    for (Line& line : *lines) {
        const int height = line.box.height();
        if (line.text.isEmpty() || height <= 0 || height >= TesseractTextRecognizer::readableGlyphHeight)
            continue;
        const int factor = std::clamp(int(std::ceil(comfortableGlyphHeight / height)), 2, 4);
        const int margin = std::max(3, height / 2);
        const QRect region = line.box.adjusted(-margin, -margin, margin, margin) & grey.rect();
        const QImage enlarged =
            grey.copy(region).scaled(region.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (auto again = engine.read(enlarged, ppi * factor); again && !again->empty()) {
            QStringList texts;
            for (const Line& part : *again) {
                if (!part.text.isEmpty())
                    texts << part.text;
            }
            if (!texts.isEmpty())
                line.text = texts.join(QLatin1Char(' '));
        }
    }
    return *lines;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer()
    : m_worker(std::make_unique<QThreadPool>())
{
    m_worker->setMaxThreadCount(1);
    m_worker->setExpiryTimeout(engineKeptMs);
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

QString TesseractTextRecognizer::dataFolder()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        return prefix;
    for (const char* folder :
         {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata"}) {
        if (QDir(QString::fromLatin1(folder)).exists())
            return QString::fromLatin1(folder);
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

QString TesseractTextRecognizer::languages(const QString& folder)
{
    QStringList names;
    for (const QString& file :
         QDir(folder).entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name)) {
        const QString name = file.chopped(int(qstrlen(".traineddata")));
        if (name != QLatin1String("osd"))
            names << name;
    }
    // English first where it is installed: the first language leads the layout.
    if (names.removeOne(QStringLiteral("eng")))
        names.prepend(QStringLiteral("eng"));
    return names.join(QLatin1Char('+'));
}

void TesseractTextRecognizer::prepare()
{
    m_worker->start([] { engineOfThisThread(); });
}

std::vector<RecognisedLine> TesseractTextRecognizer::recognize(const QImage& image)
{
    if (image.isNull() || image.width() < 2 || image.height() < 2) {
        Log::error(QStringLiteral("OCR: an empty image cannot be read"));
        return {};
    }
    std::promise<std::vector<RecognisedLine>> done;
    auto result = done.get_future();
    m_worker->start([&image, &done] {
        std::vector<RecognisedLine> lines;
        Engine* engine = engineOfThisThread();
        if (!engine) {
            done.set_value(std::move(lines));
            return;
        }
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        // The ratio is the scale of the screen the image was taken from.
        const int ppi = int(std::lround(96 * std::max(1.0, image.devicePixelRatio())));
        const double width = grey.width();
        const double height = grey.height();
        for (const Line& line : readAtNeededScale(*engine, grey, ppi)) {
            const QRect& box = line.box;
            lines.push_back({QRectF(box.left() / width, 1.0 - (box.bottom() + 1) / height,
                                    box.width() / width, box.height() / height),
                             line.text});
        }
        done.set_value(std::move(lines));
    });
    return result.get();
}

} // namespace quillon::platform::linux_
