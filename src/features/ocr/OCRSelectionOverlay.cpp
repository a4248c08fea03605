#include "features/ocr/OCRSelectionOverlay.h"

#include "features/ocr/OCRSelectionWindow.h"
#include "input/KeyCodes.h"
#include "platform/ModifierCombinations.h"
#include "platform/Platform.h"

#include <QGuiApplication>

namespace quillon {

namespace {

platform::KeyGrab escapeGrab()
{
    platform::KeyGrab grab{{KeyCode::escape}, platform::everyModifierCombination()};
    grab.takesEveryPress = true;
    // The first Esc closes the overlay: a second one typed before it has
    // gone is the window's.
    grab.closingKeys = {KeyCode::escape};
    return grab;
}

} // namespace

// Escape is a consuming tap, not a keyboard grab: the chord's key is usually
// still down when the overlay opens and the leader holds the grab, and our
// override-redirect windows never take the focus. Esc is the overlay's
// whatever happens while it is up, so the key thread swallows it at once.
OCRSelectionOverlay::OCRSelectionOverlay()
    : m_escape(true, false, 0, escapeGrab())
{
    m_escape.onKey = [this](const TransientKeyTap::KeyEvent& key) {
        if (key.code != KeyCode::escape || key.isKeyUp)
            return false;
        // Not from inside the tap's own call: cancelling disarms it.
        platform::platform().mainQueue().post([this] {
            if (isShowing())
                cancel();
        });
        return true;
    };
}

OCRSelectionOverlay::~OCRSelectionOverlay()
{
    dismiss();
}

void OCRSelectionOverlay::present(SelectHandler onSelect, std::function<void()> onCancel)
{
    if (isShowing())
        return;
    m_onSelect = std::move(onSelect);
    m_onCancel = std::move(onCancel);
    auto& capture = platform::platform().screenCapture();
    const auto screens = platform::platform().displays().screens();
    // Every screen first: a window shown before the next capture would be in it.
    std::vector<QImage> images;
    for (const auto& screen : screens)
        images.push_back(capture.capture(screen));
    for (size_t i = 0; i < screens.size(); ++i) {
        auto window = std::make_unique<OCRSelectionWindow>(screens[i], images[i]);
        window->onFinish = [this, i](const QRectF& rect) { finish(rect, i); };
        window->onCancel = [this] { cancel(); };
        m_windows.push_back(std::move(window));
    }
    if (m_windows.empty())
        return;
    // The windows show once the desktop takes Esc: one typed as soon as
    // they are on screen closes them, under a window manager that grabs Esc
    // with some modifiers too (it may answer our grab later than a map).
    m_escape.arm();
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    const uint64_t presentation = ++*m_presentation;
    m_escape.whenTaking([this, alive = std::weak_ptr<uint64_t>(m_presentation), presentation] {
        const auto current = alive.lock();
        if (!current || *current != presentation || !isShowing())
            return;
        for (auto& window : m_windows)
            platform::platform().overlayWindows().show(*window);
    });
}

void OCRSelectionOverlay::dismiss()
{
    if (!isShowing())
        return;
    ++*m_presentation;
    QGuiApplication::restoreOverrideCursor();
    m_escape.disarm();
    for (auto& window : m_windows)
        platform::platform().overlayWindows().hide(*window);
    // The window whose view called back is still on the stack: delete later.
    for (auto& window : m_windows)
        window.release()->deleteLater();
    m_windows.clear();
    m_onSelect = nullptr;
    m_onCancel = nullptr;
}

void OCRSelectionOverlay::finish(const QRectF& rect, size_t window)
{
    auto onSelect = std::move(m_onSelect);
    const platform::Screen screen = m_windows[window]->screen();
    const QImage frozen = m_windows[window]->frozen();
    // Taking the windows down waits on the X server, which is still busy
    // with the frames just drawn: 45 to 180 ms on a loaded machine, which the
    // read need not wait for.
    if (onSelect)
        onSelect(rect, screen, frozen);
    dismiss();
}

void OCRSelectionOverlay::cancel()
{
    auto onCancel = std::move(m_onCancel);
    dismiss();
    if (onCancel)
        onCancel();
}

} // namespace quillon
