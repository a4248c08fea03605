/*
 * Captures the settings window pane by pane for the snapshot run. run shows the window, fills an
 * empty list with every pane and, after the start delay, selects the first pane. step and next
 * then take turns on the main queue, with a pane delay between them. step writes a capture and,
 * where the pane scrolls, a second one at the bottom; next selects the following pane or calls
 * finish. finish sets the exit status from the write failures and from a blank check over the
 * recorded captures.
 */
#include "ui/SettingsSnapshotRun.h"

#include "platform/Platform.h"
#include "support/AtomicFile.h"
#include "ui/SettingsWindowController.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace quillon {

namespace {

// Searches depth first, the widget itself before its children and the children in child-list
// order, and returns the first scroll area it meets; null when there is none.
QAbstractScrollArea* firstScrollArea(QWidget& widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget))
        return area;
    for (QObject* child : widget.children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // A combo box keeps its list in a pop-up window of its own: not part
        // of the pane, and never the pane's scrolling.
        if (!childWidget || childWidget->isWindow() || childWidget->isHidden())
            continue;
        if (QAbstractScrollArea* area = firstScrollArea(*childWidget))
            return area;
    }
    return nullptr;
}

} // namespace

// m_self is the only owner of a pointer to this run. The queued callbacks keep only weak copies,
// so any callback still pending after the run is destroyed does nothing.
SettingsSnapshotRun::SettingsSnapshotRun(SettingsWindowController& controller)
    : m_controller(controller)
    , m_self(std::make_shared<SettingsSnapshotRun*>(this))
{
}

SettingsSnapshotRun::~SettingsSnapshotRun() = default;

void SettingsSnapshotRun::run(const QString& directory, std::vector<SettingsPane> only,
                           std::function<void()> completion)
{
    QDir().mkpath(directory);
    m_controller.show();
    // An empty list means every pane, in the catalogue's order.
    if (only.empty())
        only.assign(SettingsPane::allCases().begin(), SettingsPane::allCases().end());
    std::weak_ptr<SettingsSnapshotRun*> weak = m_self;
    platform::platform().mainQueue().after(
        SettingsWindowController::snapshotStartDelay, [weak, directory, only, completion] {
            auto self = weak.lock();
            if (!self)
                return;
            (*self)->m_controller.select(only.front());
            platform::platform().mainQueue().after(SettingsWindowController::snapshotPaneDelay,
                                                   [weak, directory, only, completion] {
                                                       if (auto self = weak.lock())
                                                           (*self)->step(directory, only, 0, completion);
                                                   });
        });
}

void SettingsSnapshotRun::step(const QString& directory, std::vector<SettingsPane> panes, std::size_t index,
                            std::function<void()> completion)
{
    // Index 0 starts a fresh tally. The controller keeps one run for every debugSnapshot call, so
    // a failure from an earlier run would otherwise carry over.
    if (index == 0) {
        m_failed = false;
        m_captures.clear();
    }
    // The new pane's pending show and layout first, so the capture and the
    // scroll see it as it will be drawn.
    QCoreApplication::sendPostedEvents();
    const QDir folder(directory);
    // A pane whose raw value is r is saved as r.png, and as r-bottom.png when scrolled.
    const QString raw = panes[index].rawValue();
    // A failed capture or write marks the run failed, but the run still goes on to the remaining
    // panes.
    if (!writePNG(folder.filePath(raw + QStringLiteral(".png"))))
        m_failed = true;
    // A pane with no scroll area, or one that overflows by a point or less, gets only the one
    // capture.
    if (!m_controller.scrollPaneToBottom()) {
        next(directory, std::move(panes), index, std::move(completion));
        return;
    }
    std::weak_ptr<SettingsSnapshotRun*> weak = m_self;
    platform::platform().mainQueue().after(
        SettingsWindowController::snapshotPaneDelay, [weak, directory, panes, index, completion] {
            auto self = weak.lock();
            if (!self)
                return;
            // The bottom capture passes record false, so it stays out of the blank check.
            if (!(*self)->writePNG(
                    QDir(directory).filePath(panes[index].rawValue() + QStringLiteral("-bottom.png")), false))
                (*self)->m_failed = true;
            (*self)->next(directory, panes, index, completion);
        });
}

void SettingsSnapshotRun::next(const QString& directory, std::vector<SettingsPane> panes, std::size_t index,
                            std::function<void()> completion)
{
    // finish sets the exit status before completion runs, so completion can already read
    // snapshotExitStatus.
    if (index + 1 >= panes.size()) {
        finish();
        if (completion)
            completion();
        return;
    }
    m_controller.select(panes[index + 1]);
    std::weak_ptr<SettingsSnapshotRun*> weak = m_self;
    platform::platform().mainQueue().after(SettingsWindowController::snapshotPaneDelay,
                                           [weak, directory, panes, index, completion] {
                                               if (auto self = weak.lock())
                                                   (*self)->step(directory, panes, index + 1, completion);
                                           });
}

void SettingsSnapshotRun::finish()
{
    // Panes differ, so captures that are all the same bytes mean the window
    // never drew. Equal sizes alone would fail every good run.
    const auto& captures = m_captures;
    // One capture alone is never judged blank. Three captures whose bytes all equal the first one
    // are.
    const bool blank =
        captures.size() > 1 && std::all_of(captures.begin(), captures.end(),
                                           [&](const QByteArray& c) { return c == captures.front(); });
    if (blank)
        std::fprintf(
            stderr,
            "settings-png: all %d captures are byte-identical \u2014 the window rendered blank. Unlock the "
            "display (and keep it awake) and re-run.\n",
            int(captures.size()));
    // For example, four distinct captures with one failed bottom write still exit with 1.
    m_exitStatus = blank || m_failed ? 1 : 0;
    m_captures.clear();
}

bool SettingsSnapshotRun::scrollToBottom(QWidget& pane)
{
    QAbstractScrollArea* area = firstScrollArea(pane);
    if (!area)
        return false;
    QScrollBar* bar = area->verticalScrollBar();
    // The scroll range: minimum 0 and maximum 1 give 1, which counts as not scrolling.
    const int overflow = bar->maximum() - bar->minimum();
    if (overflow <= 1)
        return false;
    bar->setValue(bar->maximum());
    return true;
}

bool SettingsSnapshotRun::writePNG(const QString& path, bool record)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QWidget* window = m_controller.window();
    // With no window, the pixmap is null and fails the same way as a grab that would not save.
    const QPixmap capture = window ? window->grab() : QPixmap();
    if (capture.isNull() || !capture.save(&buffer, "PNG")) {
        std::fputs("settings-png: window capture failed\n", stderr);
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, png, &error)) {
        std::fprintf(stderr, "settings-png: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    if (record)
        m_captures.push_back(png);
    return true;
}

} // namespace quillon
