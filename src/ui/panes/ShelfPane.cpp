/*
 * Builds the Shelf settings pane: a feature header with help rows, drag-behaviour switches, a
 * Screenshots section, the stash shortcut and an optional file manager automation section.
 * Everything beyond the bound switches comes from the static state(), which works only on the
 * values it is given (settings, thumbnail preferences, folder facts, automation consent). That
 * lets it be computed without the platform. currentState() gathers those values from the platform
 * and ScreenshotWatcher, and reload() applies the result to widgets the constructor built.
 * reload() therefore needs every member pointer set first. The folder warning is swapped for a new
 * row whenever its text changes, never edited in place.
 */
#include "ui/panes/ShelfPane.h"

#include "permissions/AutomationPermission.h"
#include "platform/Platform.h"
#include "platform/ScreenshotPrefs.h"
#include "settings/Settings.h"
#include "shelf/ScreenshotWatcher.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/SystemSettingsLink.h"
#include "ui/controls/WarningRow.h"
#include "ui/panes/PaneKit.h"
#include "widgets/Keycap.h"
#include "widgets/ToggleSwitch.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quillon {

namespace {

// Subtitles of the skip-thumbnail row: state() picks skipOn while auto-stashing is on, skipOff
// otherwise, and the constructor starts the row with skipOff until the first reload.
const char* const skipOn = "the file, and the shelf entry, appears at once instead of ~5 s later";
const char* const skipOff =
    "turn on “Stash new screenshots automatically” first — this only matters for captures "
    "the shelf is watching for";

} // namespace

// The home is cleaned first so a trailing slash still matches: with home "/home/u/",
// "/home/u/Pictures" becomes "~/Pictures" and "/home/u" itself becomes "~".
QString ShelfPane::displayPath(const QString& path, const QString& home)
{
    const QString cleanHome = QDir::cleanPath(home);
    // An empty home, or "/", shortens nothing; with "/" the path "/" itself would otherwise read
    // "~".
    if (!cleanHome.isEmpty() && cleanHome != QStringLiteral("/")) {
        if (path == cleanHome)
            return QStringLiteral("~");
        // The separator is part of the test so a sibling such as "/home/u2" is not shortened for
        // home "/home/u"; mid() keeps the leading slash after the tilde.
        if (path.startsWith(cleanHome + QLatin1Char('/')))
            return QLatin1Char('~') + path.mid(cleanHome.size());
    }
    // Only the home is cleaned; a path that does not match is returned exactly as given.
    return path;
}

QString ShelfPane::nothingKept(const QString& root, const QString& home)
{
    return QStringLiteral("Nothing is kept: %1 belongs to another account").arg(displayPath(root, home));
}

// Pure: all platform facts arrive as arguments, so a reload and a direct call with the same inputs
// give equal states.
ShelfPaneState ShelfPane::state(const Settings& settings, const platform::ScreenshotPrefs& prefs,
                                const ScreenshotFolderFacts& folder, platform::AutomationConsent consent)
{
    const bool stashing = settings.shelfAutoScreenshots();
    ShelfPaneState state;
    // Without a known thumbnail preference the skip row and the section footer are hidden, and the
    // warning below cannot show either.
    state.showsThumbnailRows = prefs.isKnown();
    state.skipThumbnailEnabled = stashing;
    state.skipThumbnailSubtitle = QString::fromUtf8(stashing ? skipOn : skipOff);
    // Off by the person's own hand: stored, false, and not held off by the shelf.
    state.showsThumbnailWarning = prefs.isKnown() && prefs.showThumbnail() == std::optional<bool>(false) &&
                                  !settings.root().boolForKey(SettingsKeys::shelfThumbnailHeldByUs);
    // Folder warnings only while stashing: a readable folder that does not exist yet gets the
    // "waits for" text, an unreadable one the "can't read" text, and a readable existing folder
    // leaves folderWarning empty.
    if (stashing && folder.readable && !folder.exists)
        state.folderWarning = QStringLiteral("There is no screenshot folder yet. Quillon waits for ") +
                              displayPath(folder.path, folder.home) +
                              QStringLiteral(" and stashes what your screenshot tool saves there once it "
                                             "appears — pictures elsewhere are left alone.");
    else if (stashing && !folder.readable)
        state.folderWarning = QStringLiteral("Quillon can't read ") + displayPath(folder.path, folder.home) +
                              QStringLiteral(" yet, so captures saved there stay invisible to it — make that "
                                             "folder readable for your account.");
    // Where the desktop asks nothing, the grant counts as given.
    state.showsAutomation = consent == platform::AutomationConsent::denied;
    return state;
}

// Gathers the platform facts for state(); nothing else here touches the widgets.
ShelfPaneState ShelfPane::currentState() const
{
    platform::Platform& platform = platform::platform();
    const Settings& settings = model().features.settings;
    ScreenshotFolderFacts folder;
    // The folder is only queried while auto-stashing is on; otherwise the defaults (readable,
    // existing, empty paths) go in, and state() ignores them because it tests stashing first.
    if (settings.shelfAutoScreenshots()) {
        folder.path = ScreenshotWatcher::saveDirectory();
        folder.home = platform.paths().home();
        folder.readable = ScreenshotWatcher::isFolderReadable();
        folder.exists = ScreenshotWatcher::folderExists();
    }
    return state(settings, platform.screenshotPrefs(), folder, platform.permissions().automationConsent());
}

ShelfPane::ShelfPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    using BoolPath = Settings::KeyPath<bool>;
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::shelf,
        helpRows({
            {"Getting files in",
             "start dragging anything and a landing strip grows at the top of the screen — drop onto it"},
            {"Getting them out", "click the tray at the top of the screen to open the shelf, then drag a "
                                 "file straight into any app"},
            {"Your originals stay put",
             "the shelf keeps its own copy, so clearing it never deletes anything of "
             "yours"},
            {"Clean copies",
             "Clean takes out location, camera details and comments; JPEG and PNG keep every pixel as it "
             "was, while HEIC is encoded again at high quality, as there is no way to copy it without"},
        })));

    // No haptics on this desktop: "shelf.haptics" has no row, and keeps its
    // value for export and import.
    auto* behavior = new FormSection(QStringLiteral("Behavior"));
    behavior->addToggleRow(
        new RowLabel(QStringLiteral("Convert on drop"),
                     QStringLiteral("offer HEIC/PNG → JPG, → PNG, and 2+ files → ZIP during drags")),
        model.bind(BoolPath{&Settings::shelfConvert, &Settings::setShelfConvert}));
    behavior->addToggleRow(
        new RowLabel(
            QStringLiteral("Remove on drag out"),
            QStringLiteral("dragging a file out takes it off the shelf instead of leaving a copy — only "
                           "once something accepts the drop")),
        model.bind(BoolPath{&Settings::shelfRemoveOnDragOut, &Settings::setShelfRemoveOnDragOut}));
    m_sections << behavior;

    // The section keeps a pointer so reload() can hide its footer and rows.
    m_screenshots = new FormSection(
        QStringLiteral("Screenshots"),
        paneText(
            "Screenshot tools here write the file the moment you capture, so a new screenshot reaches "
            "the shelf at once. The switch below is kept with your settings for tools that hold a "
            "capture back behind a floating thumbnail; Quillon only holds it off while the Shelf is on."));
    m_screenshots->addToggleRow(
        new RowLabel(
            QStringLiteral("Stash new screenshots automatically"),
            QStringLiteral("screenshots saved to your screenshot folder land on the shelf — originals "
                           "stay where they were saved")),
        model.bind(BoolPath{&Settings::shelfAutoScreenshots, &Settings::setShelfAutoScreenshots}));
    // Built by hand rather than with addToggleRow so reload() can hide the whole row, disable the
    // switch and rewrite the subtitle separately.
    m_skipLabel = new RowLabel(QStringLiteral("Skip the floating thumbnail"), QString::fromUtf8(skipOff));
    m_skipSwitch = new ToggleSwitch(m_skipLabel->title());
    m_skipSwitch->bind(model.bind(BoolPath{&Settings::shelfSkipThumbnail, &Settings::setShelfSkipThumbnail}));
    m_skipRow = new QWidget;
    auto* skipLayout = new QHBoxLayout(m_skipRow);
    skipLayout->setContentsMargins(0, 0, 0, 0);
    skipLayout->setSpacing(12);
    skipLayout->addWidget(m_skipLabel, 1);
    skipLayout->addWidget(m_skipSwitch, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_screenshots->addRow(m_skipRow);
    // Hidden or shown by reload() from showsThumbnailWarning; its text never changes.
    m_thumbnailWarning = new WarningRow(paneText(
        "Your screenshot tool already has its floating thumbnail off — that was set outside Quillon, "
        "in the tool's own settings — so this switch has nothing to hold and captures already appear "
        "at once. Turn the thumbnail back on there if you want it."));
    m_screenshots->addRow(m_thumbnailWarning);
    // The warning's text is fixed when it is made: a new path makes a new
    // one in this box.
    m_folderBox = new QWidget;
    // The box keeps the warning's place in the section while reload() replaces the row inside it.
    auto* folderLayout = new QVBoxLayout(m_folderBox);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    // Starts with empty text; the first reload that yields a folder warning replaces it.
    m_folderWarning = new WarningRow(QString());
    folderLayout->addWidget(m_folderWarning);
    m_screenshots->addRow(m_folderBox);
    m_sections << m_screenshots;

    m_sections << shortcutSection(
        SettingsPane::shelf,
        new RowLabel(
            QStringLiteral("Stash copied files"),
            QStringLiteral("with the file manager in front, stashes the files you copied there onto the "
                           "shelf; with none it just toggles the shelf open or closed. Duplicates pulse "
                           "instead of re-adding.")));

    m_automation = new FormSection(QStringLiteral("Optional"));
    // The permission request may answer after the model is destroyed; the QPointer turns that late
    // refresh into nothing.
    QPointer<SettingsModel> weakModel(&model);
    m_automation->addRow(new PermissionRow(
        paneText("Automation (File Manager)"), false,
        paneText("grant this and r⌘ r⌥ S stashes whatever you have selected in File Manager; without it the "
                 "shortcut "
                 "still opens and closes the shelf"),
        [weakModel] {
            // Once the request has its answer, the model is refreshed if it still exists.
            AutomationPermission::request([weakModel] {
                if (weakModel)
                    weakModel->refresh();
            });
        },
        SystemSettingsLink::opener(platform::SettingsPage::automation, this)));
    m_sections << m_automation;

    placeForm(*this, form, m_sections);
}

QString ShelfPane::folderWarningText() const
{
    // The row's accessible name serves as its text, so reload() compares against it to decide
    // whether a new row is needed.
    return m_folderWarning->accessibleName();
}

// The base reload runs first; then every widget built in the constructor is set from one freshly
// computed state.
void ShelfPane::reload()
{
    PaneView::reload();
    const ShelfPaneState now = currentState();
    m_skipRow->setVisible(now.showsThumbnailRows);
    m_skipSwitch->setEnabled(now.skipThumbnailEnabled);
    m_skipLabel->subLabel()->setText(now.skipThumbnailSubtitle);
    m_screenshots->footerLabel()->setVisible(now.showsThumbnailRows);
    m_thumbnailWarning->setVisible(now.showsThumbnailWarning);
    const QString folderText = now.folderWarning.value_or(QString());
    // A row is only rebuilt when the text differs, so repeated reloads with the same folder leave
    // the widget alone.
    if (folderText != folderWarningText()) {
        auto* row = new WarningRow(folderText);
        // replaceWidget hands back the layout item that held the old row; deleting that item does
        // not delete the widget, so the old row is deleted on the next line.
        delete m_folderBox->layout()->replaceWidget(m_folderWarning, row);
        delete m_folderWarning;
        m_folderWarning = row;
    }
    // An empty row may stay in the box; the box itself is what hides it.
    m_folderBox->setVisible(now.folderWarning.has_value());
    // The automation section shows only for a denied consent.
    m_automation->setSectionHidden(!now.showsAutomation);
}

} // namespace quillon
