/*
 * Builds the Snap settings pane: a permission gate, four snapping switches, the hold-delay choice,
 * an edge-tiling warning and one section per shortcut group with a clickable row per shortcut. The
 * static state() decides the delay entries, the tiling warning and which groups show, from the
 * settings, a screen count and a tiling test. reload() applies that to sections that were all
 * built once in the constructor. The constructor registers a handler for hot keys another program
 * holds and the destructor removes it by its token. edgeTilingEnabled and snapNow are plain
 * function members so they can be replaced.
 */
#include "ui/panes/SnapPane.h"

#include "features/snap/SnapFeature.h"
#include "features/snap/WindowSnapper.h"
#include "permissions/AccessibilityPermission.h"
#include "platform/Displays.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "ui/EdgeTiling.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/SnapShortcut.h"
#include "ui/TimeText.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/SnapNowRow.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/ChoiceValues.h"
#include "ui/panes/PaneKit.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// A group holding a next-display shortcut is pointless on a single screen; state() drops such
// groups there.
bool holdsNextDisplay(const std::vector<SnapShortcut>& shortcuts)
{
    return std::any_of(shortcuts.begin(), shortcuts.end(),
                       [](const SnapShortcut& each) { return each.position == SnapPosition::nextDisplay; });
}

// The stored delay in whole milliseconds, as the entries count it.
int delayMs(double seconds)
{
    // Seconds to rounded milliseconds, clamped before the int cast so a huge stored value cannot
    // overflow: 0.35 gives 350, 1e12 gives 1000000000.
    return int(std::clamp(std::round(seconds * 1000), -1e9, 1e9));
}

} // namespace

SnapPaneState SnapPane::state(const Settings& settings, int screenCount, const std::function<bool()>& tilingEnabled)
{
    SnapPaneState state;
    // The window manager is not asked while its answer would not be shown.
    state.showsTilingWarning = settings.snapOnDrag() && tilingEnabled && tilingEnabled();
    state.selectedDelayMs = delayMs(settings.notchHintDelay());
    // The stored delay is merged into the presets so a value such as 450 still has an entry to
    // select.
    state.delayChoicesMs = choicesWith(SnapPane::holdDelayChoicesMs, state.selectedDelayMs);
    const auto& groups = SnapShortcut::groups();
    // The index i is kept in each entry so reload() can map it back to the section built for the
    // same group.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // With zero or one screen every group containing a next-display shortcut is skipped.
        if (screenCount <= 1 && holdsNextDisplay(groups[i].second))
            continue;
        QString header = groups[i].first;
        // Only the first kept group gets the click hint; if the first group is skipped, the next
        // one shown carries it.
        if (state.groups.empty())
            header += QString::fromUtf8(clickHint);
        state.groups.push_back({i, header});
    }
    return state;
}

SnapPaneState SnapPane::currentState() const
{
    // The screen count is read at each call, so a display plugged in between reloads shows or
    // hides groups on the next reload.
    return state(model().features.settings, int(platform::platform().displays().screens().size()),
                 edgeTilingEnabled);
}

SnapPane::SnapPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
    , edgeTilingEnabled([] { return EdgeTiling::isEnabled(); })
{
    using BoolPath = Settings::KeyPath<bool>;
    SnapFeature& snap = model.features.snap;
    // The default click path asks the snap feature's snapper; the feature is held by reference and
    // must outlive the pane.
    snapNow = [&snap](SnapPosition position, std::optional<int32_t> pid) { snap.snapper().snap(position, pid); };

    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::snap,
        helpRows({
            {"Three ways", "⌃⌥ plus an arrow or a letter, dragging a window to a screen edge, or holding ⌃⌥ and "
                           "flicking the mouse toward a side"},
            {"Undo", "⌃⌥ Backspace puts the window back where it was before the snap"},
            {"Forgot a key?", "hold ⌃⌥ for a moment and the available positions appear around the notch"},
        })));

    m_gate = accessibilityGate(
        model, QStringLiteral("moving other apps' windows needs an X11 session with the XTEST and XInput extensions "
                              "— until Quillon runs in one, none of the shortcuts below do anything"));
    m_sections << m_gate;

    auto* snapping = new FormSection(QStringLiteral("Snapping"));
    snapping->addToggleRow(
        new RowLabel(QStringLiteral("Keyboard shortcuts"),
                     paneText("global ⌃⌥ window shortcuts; off = the app never listens for these keys")),
        model.bind(BoolPath{&Settings::snapKeyboardShortcuts, &Settings::setSnapKeyboardShortcuts}));
    snapping->addToggleRow(new RowLabel(QStringLiteral("Snap on drag to edge"),
                                        QStringLiteral("drag a window to a screen edge or corner to snap it")),
                           model.bind(BoolPath{&Settings::snapOnDrag, &Settings::setSnapOnDrag}));
    snapping->addToggleRow(
        new RowLabel(QStringLiteral("Mouse snap"),
                     // The comma is the sentence's, not a key held with the chord.
                     paneText("hold ⌃⌥") + QStringLiteral(", move toward a direction, release to snap the front "
                                                          "window")),
        model.bind(BoolPath{&Settings::snapMouseSnap, &Settings::setSnapMouseSnap}));
    snapping->addToggleRow(
        new RowLabel(QStringLiteral("Snap hold hints"),
                     paneText("holding ⌃⌥ shows snap-position hints around the notch")),
        model.bind(BoolPath{&Settings::notchSnapHints, &Settings::setNotchSnapHints}));
    m_delay = new ChoiceBox(QStringLiteral("Hold delay"));
    Settings& settings = model.features.settings;
    // activated fires on the person's choice only; the entry's tag is milliseconds, stored back in
    // seconds, e.g. 350 becomes 0.35.
    connect(m_delay, &QComboBox::activated, this,
            [this, &settings](int index) { settings.setNotchHintDelay(m_delay->tagAt(index) / 1000.0); });
    snapping->addLabeledRow(
        new RowLabel(QStringLiteral("Hold delay"),
                     QStringLiteral("how long a chord is held before its hints appear and the mouse dial arms — "
                                    "one setting for the whole app, including Jump's")),
        m_delay);
    m_warning = new WarningRow(QStringLiteral(
        "Your window manager's own edge tiling is on and may conflict — turn off its drag-to-edge tiling in your "
        "desktop's settings."));
    // Hidden until a reload finds the tiling warning due.
    m_warning->hide();
    snapping->addRow(m_warning);
    m_sections << snapping;

    // Every group is built once; the screen count only shows or hides them.
    for (const auto& [name, shortcuts] : SnapShortcut::groups()) {
        auto* section = new FormSection(name);
        for (const SnapShortcut& shortcut : shortcuts) {
            const SnapPosition position = shortcut.position;
            // The position is captured by value so each row snaps its own target.
            auto* row = new SnapNowRow(shortcut, true, [this, position] { snapTarget(position); });
            m_rows.emplace_back(position, row);
            section->addRow(row);
        }
        m_groups << section;
        m_sections << section;
    }

    placeForm(*this, form, m_sections);
    // The token is kept so the destructor can unregister; markHeldKeys runs once now so rows are
    // flagged before any change is reported.
    m_missingToken = snap.hotKeys().addMissingHandler([this] { markHeldKeys(); });
    markHeldKeys();
}

SnapPane::~SnapPane()
{
    // Only removed when registration returned a token.
    if (m_missingToken)
        model().features.snap.hotKeys().removeMissingHandler(*m_missingToken);
}

SnapNowRow* SnapPane::row(SnapPosition position) const
{
    // Linear search over every built row; null when no group holds a shortcut for that position.
    for (const auto& [each, row] : m_rows) {
        if (each == position)
            return row;
    }
    return nullptr;
}

void SnapPane::markHeldKeys()
{
    // Each row is set, so a key that another program released is unmarked again.
    const auto missing = model().features.snap.hotKeys().missing();
    for (const auto& [position, row] : m_rows)
        row->setHeldElsewhere(std::find(missing.begin(), missing.end(), position) != missing.end());
}

void SnapPane::snapTarget(SnapPosition position)
{
    // Asked at the click: the window the person came from may have changed
    // since the pane was drawn.
    const std::optional<int32_t> pid = model().targetPID ? model().targetPID() : std::nullopt;
    if (snapNow)
        snapNow(position, pid);
}

void SnapPane::reload()
{
    PaneView::reload();
    const SnapPaneState now = currentState();
    m_gate->setGranted(model().features.permission.isGranted());
    std::vector<std::pair<QString, int>> delays;
    // Entries are rebuilt on each reload from state(), labelled by TimeText from seconds.
    for (const int ms : now.delayChoicesMs)
        delays.emplace_back(TimeText::holdDelay(ms / 1000.0), ms);
    m_delay->setChoices(delays);
    m_delay->select(now.selectedDelayMs);
    m_warning->setVisible(now.showsTilingWarning);
    // Each built section is looked up by its group index: absent means hidden; present gets its
    // header rewritten, since the click hint moves with the first shown group.
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        const auto shown = std::find_if(now.groups.begin(), now.groups.end(),
                                        [i](const SnapGroupShown& each) { return each.group == std::size_t(i); });
        m_groups[i]->setSectionHidden(shown == now.groups.end());
        if (shown != now.groups.end())
            m_groups[i]->headerLabel()->setText(shown->header);
    }
}

} // namespace quillon
