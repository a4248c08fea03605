/*
 * Reads the text of a screen region the user selects. `trigger` asks the task runner whether
 * capture is possible, then shows the selection overlay, or asks for permission or a relaunch. The
 * overlay's completion passes the chosen rectangle and its still screen image to `capture`, which
 * crops and recognises on a serial queue created on first use, and reports through `onText` or
 * `onEmpty`. Every deferred callback holds `m_self` weakly, so work that finishes after
 * destruction does nothing. `m_reads` counts reads in flight, and the app that was in front gets
 * focus back once the selection ends or is cancelled.
 */
#include "features/ocr/OCRFeature.h"

#include "features/ocr/OCRReadingBadge.h"
#include "features/ocr/OCRSelectionOverlay.h"
#include "permissions/ScreenRecordingPermission.h"
#include "platform/Platform.h"
#include "support/Log.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillon {

OCRFeature::OCRFeature()
    : m_overlay(std::make_unique<OCRSelectionOverlay>())
    , m_self(std::make_shared<OCRFeature*>(this))
{
}

OCRFeature::~OCRFeature() = default;

void OCRFeature::activate()
{
    // Repeated activation is a no-op, so the debug log fires only on a real change.
    if (m_active)
        return;
    m_active = true;
    Log::debug("OCR: activated");
}

void OCRFeature::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    // Both windows close and the remembered app is dropped, so a later trigger starts clean.
    m_overlay->dismiss();
    if (m_badge)
        m_badge->dismiss();
    m_priorApp.reset();
    Log::debug("OCR: deactivated");
}

void OCRFeature::trigger()
{
    Log::debug("OCR: region selection started");
    if (!m_active || m_overlay->isShowing())
        return;
    std::weak_ptr<OCRFeature*> weak = m_self;
    auto& capture = platform::platform().screenCapture();
    platform::platform().tasks().runWithResult<bool>(
        [&capture] { return capture.canCapture(); },
        [weak](bool canCapture) {
            auto self = weak.lock();
            if (!self)
                return;
            OCRFeature& feature = **self;
            // State is checked again because it may have changed while the capture check was
            // pending: the feature deactivated, or another trigger already opened the overlay.
            if (!feature.m_active || feature.m_overlay->isShowing())
                return;
            if (canCapture) {
                // The engine loads while the region is chosen rather than
                // after: its start is most of a first read.
                platform::platform().textRecognizer().prepare();
                feature.present();
            } else if (ScreenRecordingPermission::grantedAtLaunch ||
                       platform::platform().permissions().screenCaptureAllowed()) {
                // Capture is refused although permission counts as granted, which here means the
                // grant only applies after a relaunch.
                if (feature.onRelaunchNeeded)
                    feature.onRelaunchNeeded();
            } else if (feature.onPermissionNeeded) {
                feature.onPermissionNeeded();
            }
        });
}

void OCRFeature::present()
{
    // Recorded before the overlay takes focus, so `givePriorAppFocus` can hand it back.
    m_priorApp = platform::platform().workspace().frontmostApp();
    std::weak_ptr<OCRFeature*> weak = m_self;
    m_overlay->present(
        [weak](const QRectF& rect, const platform::Screen& screen, const QImage& frozen) {
            if (auto self = weak.lock()) {
                (*self)->capture(rect, screen, frozen);
                (*self)->givePriorAppFocus();
            }
        },
        [weak] {
            if (auto self = weak.lock())
                (*self)->givePriorAppFocus();
        });
}

void OCRFeature::givePriorAppFocus()
{
    if (!m_priorApp)
        return;
    // The pid is copied and the optional cleared before activating, so a second call does nothing.
    const int32_t pid = m_priorApp->pid;
    m_priorApp.reset();
    platform::platform().workspace().activate(pid);
}

void OCRFeature::capture(const QRectF& rect, const platform::Screen& screen, const QImage& frozen)
{
    // Counted before queuing, so two quick selections keep the badge until both have reported.
    ++m_reads;
    std::weak_ptr<OCRFeature*> weak = m_self;
    auto text = std::make_shared<QString>();
    // Set by the completion; if the queue runs that completion before `run` returns, the badge
    // step below is skipped.
    auto finished = std::make_shared<bool>(false);
    if (!m_readQueue)
        m_readQueue = platform::platform().tasks().makeSerial();
    m_readQueue->run(
        [rect, screen, frozen, text] {
            const auto region = captureRegion(rect, screen, frozen);
            if (const QImage* image = std::get_if<QImage>(&region))
                *text = recognize(*image).trimmed();
            else
                Log::error(std::get<OCRError>(region) == OCRError::noDisplay
                               ? QStringLiteral("OCR: the screen has no image to read")
                               : QStringLiteral("OCR: the selection lies outside its screen"));
        },
        [weak, text, finished] {
            *finished = true;
            auto self = weak.lock();
            if (!self)
                return;
            OCRFeature& feature = **self;
            // Only the last outstanding read dismisses the badge.
            if (--feature.m_reads == 0 && feature.m_badge)
                feature.m_badge->dismiss();
            Log::debug([&] { return QStringLiteral("OCR: recognised %1 character(s)").arg(text->size()); });
            if (!text->isEmpty()) {
                if (feature.onText)
                    feature.onText(*text);
            } else if (feature.onEmpty) {
                feature.onEmpty();
            }
        });
    // Reading can take a moment on a busy machine: say so, once the read is
    // under way, as showing a window waits for the X server's answer. A read
    // that has already reported (work run inline) needs no badge.
    if (*finished)
        return;
    if (!m_badge)
        m_badge = std::make_unique<OCRReadingBadge>();
    m_badge->showOver(rect);
}

std::variant<QImage, OCRFeature::OCRError>
OCRFeature::captureRegion(const QRectF& rect, const platform::Screen& screen, const QImage& frozen)
{
    if (frozen.isNull())
        return OCRError::noDisplay;
    const double scale = screen.scale > 0 ? screen.scale : 1.0;
    // The y-up region is flipped into the image's top-down pixels. For example, with frame top 0,
    // height 1000, scale 2 and rect top 100, height 50, y = 2 × (1000 − 150) = 1700.
    const QRectF pixels(scale * (rect.left() - screen.frame.left()),
                        scale * (screen.frame.top() + screen.frame.height() - (rect.top() + rect.height())),
                        scale * rect.width(), scale * rect.height());
    // `toAlignedRect` grows outward to whole pixels, and the intersection clips the result to the
    // image.
    const QRect crop = pixels.toAlignedRect() & frozen.rect();
    // The crop is empty when the selection falls off the image, or when the selection itself has
    // no area.
    if (crop.isEmpty() || rect.isEmpty())
        return OCRError::cropFailed;
    // The ratio tells recognition how large the text is on the screen.
    QImage image = frozen.copy(crop);
    image.setDevicePixelRatio(scale);
    return image;
}

QString OCRFeature::recognize(const QImage& image)
{
    auto& p = platform::platform();
    // A barcode's payload wins over the text around it, and finding one is
    // quick next to reading the text.
    const std::vector<QString> barcodes = p.barcodeReader().read(image);
    // With empty text as the fallback, `codes` is empty unless some payload is non-empty.
    const QString codes = mergeResult(barcodes, QString());
    if (!codes.isEmpty())
        return codes;
    return readingOrder(p.textRecognizer().recognize(image));
}

QString OCRFeature::readingOrder(std::vector<platform::RecognisedLine> lines)
{
    // Empty lines are dropped first, so no blank entries are joined into a row.
    std::erase_if(lines, [](const platform::RecognisedLine& line) { return line.text.isEmpty(); });
    // Band numbers grow upward; the highest band is the top of the region.
    std::map<long, std::vector<platform::RecognisedLine>, std::greater<>> bands;
    for (auto& line : lines)
        bands[std::lround(line.rect.center().y() * 50.0)].push_back(std::move(line));
    QStringList rows;
    for (auto& entry : bands) {
        auto& band = entry.second;
        // The stable sort keeps the recogniser's order for lines with equal left edges.
        std::stable_sort(band.begin(), band.end(),
                         [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
        QStringList texts;
        for (const auto& line : band)
            texts << line.text;
        rows << texts.join(QLatin1Char(' '));
    }
    return rows.join(QLatin1Char('\n'));
}

QString OCRFeature::mergeResult(const std::vector<QString>& barcodes, const QString& text)
{
    QStringList payloads;
    for (const QString& payload : barcodes) {
        if (!payload.isEmpty())
            payloads << payload;
    }
    // Non-empty payloads are joined one per line; if there are none, `text` is returned unchanged.
    return payloads.isEmpty() ? text : payloads.join(QLatin1Char('\n'));
}

} // namespace quillon
