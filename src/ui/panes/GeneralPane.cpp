/*
 * Builds and refreshes the General settings pane: keyboard permission, profiles, startup, global
 * shortcuts, needed permissions, settings backup and diagnostics. The constructor creates a
 * SettingsBackup wired to the settings, snippet store, shelf and folders, then runs the section
 * builders in order; each registers its FormSection through section(), and placeForm receives the
 * collected list. Widgets whose text depends on live state start with placeholders and are filled
 * by reload(), which runs on every model refresh. Permission state is re-read when the pane is
 * shown, and the notification status arrives asynchronously and triggers another refresh. Backup
 * results reach the status line through the backup's statusChanged signal.
 */
#include "ui/panes/GeneralPane.h"

#include "features/snippets/SnippetsFeature.h"
#include "permissions/AccessibilityPermission.h"
#include "permissions/NotificationPermission.h"
#include "permissions/ScreenRecordingPermission.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shelf/ScreenshotWatcher.h"
#include "shelf/ShelfFeature.h"
#include "support/DS.h"
#include "support/FileLog.h"
#include "support/KeyNames.h"
#include "ui/FormSection.h"
#include "ui/LoginItem.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/Glyph.h"
#include "ui/controls/LayoutItems.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/controls/SystemSettingsLink.h"
#include "ui/panes/BackupDropArea.h"
#include "ui/panes/PaneKit.h"
#include "ui/panes/SettingsBackup.h"
#include "widgets/Keycap.h"
#include "widgets/SegmentedControl.h"
#include "widgets/ToggleSwitch.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillon {

namespace {

/// A text as a person on this desktop reads it: its words and its keys.
QString text(const char* words)
{
    // Decodes the literal as UTF-8 first so the ⌘ and ⌥ symbols in it reach KeyNames::label
    // intact.
    return KeyNames::label(QString::fromUtf8(words));
}

// A small secondary line with an 11-pixel font in the palette's placeholder colour, used here for
// the backup status text and the log size.
QLabel* caption(const QString& content)
{
    auto* label = new QLabel(content);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The accessible name is set to the title so assistive tools read the visible text; any later
// retitling has to set both, as reload does for the save button.
QPushButton* button(const QString& title)
{
    auto* result = new QPushButton(title);
    result->setAccessibleName(title);
    return result;
}

// Lays the widgets out left to right with 8-pixel gaps and no margins; the trailing stretch keeps
// them packed at the left instead of spread across the width.
QWidget* row(const QList<QWidget*>& widgets)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return line;
}

} // namespace

GeneralPane::GeneralPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    AppFeatures& features = model.features;
    // The refresh callback given to the backup holds only a QPointer, so a call made after the
    // model is destroyed does nothing instead of touching a deleted object.
    QPointer<SettingsModel> weakModel(&model);
    m_backup = new SettingsBackup(
        SettingsBackup::Services{
            features.settings,
            features.snippets.store(),
            [&shelf = features.shelf] { return shelf.isActive(); },
            [&shelf = features.shelf](const QList<QUrl>& urls, SettingsBackup::Services::Stashed done) {
                // Files bound for the shelf go to the shelf's controller, and the completion
                // callback is moved in so the backup learns when they are stashed.
                shelf.controller().add(urls, std::move(done));
            },
            platform::platform().paths().desktopDir(),
            platform::platform().paths().tempDir(),
            [weakModel] {
                if (weakModel)
                    weakModel->refresh();
            },
        },
        this);
    // The status line is redrawn from m_backup->status() each time the backup reports a change.
    connect(m_backup, &SettingsBackup::statusChanged, this, &GeneralPane::showBackupStatus);

    auto* form = new PaneForm;
    auto* title = new QLabel(SettingsPane(SettingsPane::general).title());
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    form->addSection(title);

    // Builders run in the order the sections end up in m_sections, which placeForm receives; the
    // permissions section is built inline between Shortcuts and Backup.
    buildKeyboardSection();
    buildProfilesSection();
    buildStartupSection();
    buildShortcutsSection();
    m_permissionsSection = section(new FormSection(
        QStringLiteral("Permissions needed"),
        QStringLiteral("Only what the features you’ve enabled require — the full list is in About.")));
    // The permission rows get their own container so showPermissionNeeds can empty and refill
    // m_permissionLayout without rebuilding the section.
    m_permissionRows = new QWidget;
    m_permissionLayout = new QVBoxLayout(m_permissionRows);
    m_permissionLayout->setContentsMargins(0, 0, 0, 0);
    m_permissionLayout->setSpacing(10);
    m_permissionsSection->addRow(m_permissionRows);
    buildBackupSection();
    buildDiagnosticsSection();
    placeForm(*this, form, m_sections);
}

// Records the section in m_sections and hands it back, so a builder can create, register and keep
// a section in one expression.
FormSection* GeneralPane::section(FormSection* section)
{
    m_sections << section;
    return section;
}

void GeneralPane::buildKeyboardSection()
{
    m_keyboardSection = section(new FormSection(
        QStringLiteral("Keyboard shortcuts need permission"),
        text("Until you grant this, r⌘ r⌥ ~ won't open this window and no other shortcut below will fire — "
             "the "
             "keystroke is left to the app you're in. The tray icon opens Settings either way.")));
    AccessibilityPermission& permission = model().features.permission;
    SettingsModel& settingsModel = model();
    m_keyboardSection->addRow(new PermissionRow(
        AccessibilityPermission::title(), false,
        QStringLiteral(
            "Global shortcuts need an X11 session with the XTEST and XInput extensions. Nothing else "
            "here needs it."),
        [&permission, &settingsModel] {
            // Asking for access is followed by a model refresh, so reload can hide this section as
            // soon as the grant is in place.
            permission.requestAccess();
            settingsModel.refresh();
        },
        SystemSettingsLink::opener(platform::SettingsPage::accessibility, this)));
}

void GeneralPane::buildProfilesSection()
{
    auto* profiles = section(new FormSection(
        QStringLiteral("Profiles"),
        QStringLiteral("Everything switches together: which features are on, and every option inside them. "
                       "Backups below read and write the profile you're on, so you can fill one from a file "
                       "without disturbing the other.")));
    QStringList titles;
    // One segment per profile in allProfiles order, each labelled with the profile's integer
    // value.
    for (const Settings::Profile profile : Settings::allProfiles)
        titles << QStringLiteral("Profile %1").arg(int(profile));
    m_profileControl = new SegmentedControl(titles);
    m_profileControl->setFixedWidth(190);
    m_profileControl->setAccessibleName(QStringLiteral("Settings profile"));
    connect(m_profileControl, &SegmentedControl::chosen, this, [this](int index) {
        // Rejects indices outside allProfiles, including -1, before they are used to index the
        // array.
        if (index < 0 || index >= int(Settings::allProfiles.size()))
            return;
        model().features.settings.setProfile(Settings::allProfiles[std::size_t(index)]);
        // A refused switch notifies nobody: the redraw shows the profile in force.
        model().refresh();
    });
    profiles->addLabeledRow(new RowLabel(QStringLiteral("Settings profile"),
                                         text("two independent sets of settings — switch with r⌘ r⌥ 1 and 2. "
                                              "Profile 2 starts empty, like a fresh install.")),
                            m_profileControl);
    // The one way into the tour: its sidebar row stays hidden.
    m_tourButton = button(QStringLiteral("Take the Tour"));
    connect(m_tourButton, &QPushButton::clicked, this, [this] {
        if (model().onRestartTour)
            model().onRestartTour();
    });
    profiles->addLabeledRow(
        new RowLabel(QStringLiteral("Getting Started"),
                     QStringLiteral("a short tour of every feature, with live demonstrations")),
        m_tourButton);
}

void GeneralPane::buildStartupSection()
{
    auto* startup = section(new FormSection(QStringLiteral("Startup")));
    m_loginLabel = new RowLabel(QStringLiteral("Launch at Login"),
                                QStringLiteral("open Quillon automatically at login"));
    SettingsModel& settingsModel = model();
    // The switch reads its state from LoginItem each time; the new value is not passed on,
    // LoginItem::toggle is called with the pane, and the refresh redraws the switch from whatever
    // isEnabled then reports.
    m_loginSwitch = startup->addToggleRow(m_loginLabel, Binding<bool>([] { return LoginItem::isEnabled(); },
                                                                      [this, &settingsModel](bool) {
                                                                          LoginItem::toggle(this);
                                                                          settingsModel.refresh();
                                                                      }));
}

void GeneralPane::buildShortcutsSection()
{
    auto* shortcuts = section(new FormSection(
        QStringLiteral("Shortcuts that work everywhere"),
        text("The ⌘ and ⌥ to the RIGHT of the space bar. These belong to no single feature — turning Jump "
             "off, or anything else, never takes them away — but they do need keyboard and pointer access, "
             "since telling the right-hand modifiers from the left ones means reading the key event.")));
    // Adds a labelled row with the chord's chip and returns the label, so the rows whose sub-label
    // reload rewrites can be kept.
    const auto add = [shortcuts](RowLabel* label, const char* chord) {
        shortcuts->addLabeledRow(label, new KeyChip(QString::fromUtf8(chord)));
        return label;
    };
    add(new RowLabel(QStringLiteral("Switch a feature on or off"), keyList(FeatureChordTable::Kind::toggles)),
        "r⌘ r⌥ letter");
    add(new RowLabel(QStringLiteral("Run something"),
                     keyList(FeatureChordTable::Kind::tools) +
                         QStringLiteral(" — these need their feature on; with it off the key does nothing, "
                                        "shows no hint, and is left to the app you're in")),
        "r⌘ r⌥ letter");
    add(new RowLabel(QStringLiteral("Open this window"),
                     QStringLiteral("from anywhere, whatever else is switched off")),
        "r⌘ r⌥ ~");
    // Both sub-labels start as a single space and are filled in by reload, which knows the current
    // profile and whether Snippets is on.
    m_profileRowLabel =
        add(new RowLabel(QStringLiteral("Switch settings profile"), QStringLiteral(" ")), "r⌘ r⌥ 1 / 2");
    m_snippetRowLabel = add(new RowLabel(QStringLiteral("Snippet picker"), QStringLiteral(" ")), "r⌘ :");
}

void GeneralPane::buildBackupSection()
{
    // The footer starts as a space and is written by reload, since its wording depends on whether
    // saves go to the shelf or the Desktop.
    m_backupSection = section(new FormSection(QStringLiteral("Backup"), QStringLiteral(" ")));
    m_saveButton = button(QStringLiteral("Save Settings to Desktop"));
    connect(m_saveButton, &QPushButton::clicked, m_backup, &SettingsBackup::exportToFile);
    auto* importButton = button(QStringLiteral("Import from File…"));
    connect(importButton, &QPushButton::clicked, this, [this] { importFromFile(); });
    m_backupSection->addRow(row({m_saveButton, importButton}));

    m_dropArea = new BackupDropArea;
    // Files dropped on the area go straight to the backup; results come back through
    // statusChanged.
    connect(m_dropArea, &BackupDropArea::dropped, m_backup, &SettingsBackup::handleDrop);
    m_backupSection->addRow(m_dropArea);

    m_status = new QWidget;
    auto* statusLayout = new QHBoxLayout(m_status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(5);
    m_statusGlyph = new QLabel;
    m_statusText = caption({});
    statusLayout->addWidget(m_statusGlyph);
    statusLayout->addWidget(m_statusText);
    statusLayout->addStretch(1);
    // Hidden until the backup has a status to show; showBackupStatus toggles it.
    m_status->hide();
    m_backupSection->addRow(m_status);
}

void GeneralPane::buildDiagnosticsSection()
{
    auto* diagnostics = section(new FormSection(
        QStringLiteral("Diagnostics"), text("Off by default. The log stays on your computer — nothing is "
                                            "ever uploaded — and it names files, apps and "
                                            "windows you used, so read it before sending it on. "
                                            "Crashes are always recorded here, whether or not "
                                            "detailed logging is on.")));
    diagnostics->addToggleRow(
        new RowLabel(
            QStringLiteral("Detailed logging"),
            QStringLiteral("write what the app is doing to a local file — turn this on to reproduce a bug, "
                           "then send us the log")),
        model().bind(
            Settings::KeyPath<bool>{&Settings::diagnosticsLogging, &Settings::setDiagnosticsLogging}));
    auto* reveal = button(text("Reveal Log in File Manager"));
    connect(reveal, &QPushButton::clicked, this, [] { FileLog::reveal(); });
    m_clearLogButton = button(QStringLiteral("Clear"));
    // Clearing is followed by a refresh so reload recomputes the log size and disables Clear once
    // no log remains.
    connect(m_clearLogButton, &QPushButton::clicked, this, [this] {
        FileLog::clear();
        model().refresh();
    });
    m_logSizeLabel = caption({});
    diagnostics->addRow(row({reveal, m_clearLogButton, m_logSizeLabel}));
}

// Joins "letter title" for each chord key of the given kind, in allKeys order, separated by " · ";
// two matching keys give "a A-title · b B-title".
QString GeneralPane::keyList(FeatureChordTable::Kind kind)
{
    QStringList parts;
    for (const FeatureChordTable::Key key : FeatureChordTable::allKeys) {
        if (FeatureChordTable::kind(key) == kind)
            parts << FeatureChordTable::letter(key) + QLatin1Char(' ') + FeatureChordTable::pane(key).title();
    }
    return parts.join(QStringLiteral(" · "));
}

void GeneralPane::showEvent(QShowEvent* event)
{
    PaneView::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only
    // shows the application itself causes, such as switching to this pane, re-read the
    // permissions.
    if (!event->spontaneous())
        refreshPermissionStatus();
}

void GeneralPane::refreshPermissionStatus()
{
    // Re-reads the accessibility grant, starts the asynchronous notification query and redraws at
    // once; the query's answer causes a second redraw.
    model().features.permission.refresh();
    readNotificationStatus();
    model().refresh();
}

void GeneralPane::readNotificationStatus()
{
    // The status callback can arrive after the pane is deleted; the QPointer turns that case into
    // a no-op.
    QPointer<GeneralPane> self(this);
    NotificationPermission::status([self](platform::NotificationStatus status) {
        if (!self)
            return;
        self->m_notificationsStatus = status;
        self->model().refresh();
    });
}

PermissionFacts GeneralPane::permissionFacts() const
{
    platform::Permissions& permissions = platform::platform().permissions();
    const Settings& settings = model().features.settings;
    PermissionFacts facts;
    facts.accessibility = model().features.permission.isGranted();
    // Only the grants whose features are on are asked about: each is a
    // question to the desktop.
    if (settings.isClipboardEnabled() || settings.isSnippetsEnabled())
        facts.postEvents = permissions.postEventsAllowed();
    // The screen-capture grant at launch is a stored flag; the live question is asked only when
    // OCR is on and that flag is false.
    facts.screenCaptureAtLaunch = ScreenRecordingPermission::grantedAtLaunch;
    if (settings.isOCREnabled() && !facts.screenCaptureAtLaunch)
        facts.screenCapture = permissions.screenCaptureAllowed();
    if (settings.isShelfEnabled())
        facts.automation = permissions.automationConsent();
    // Notifications use the last status read asynchronously rather than a fresh query, so this
    // stays synchronous.
    facts.notifications = m_notificationsStatus;
    // The screenshot folder's readability matters only when the shelf picks up screenshots
    // automatically.
    if (settings.shelfAutoScreenshots())
        facts.screenshotFolderReadable = ScreenshotWatcher::isFolderReadable();
    return facts;
}

PermissionActions GeneralPane::permissionActions() const
{
    // permissionRowActions takes a non-const pane, so the const of this method is cast away.
    auto& pane = const_cast<GeneralPane&>(*this);
    QPointer<GeneralPane> self(&pane);
    QPointer<SettingsModel> weakModel(&model());
    // Both callbacks hold QPointers, so a row click after the model or the pane is gone does
    // nothing.
    return permissionRowActions(
        pane, model(),
        [weakModel] {
            if (weakModel)
                weakModel->refresh();
        },
        [self] {
            if (self)
                self->readNotificationStatus();
        });
}

std::vector<PermissionNeed> GeneralPane::missingRequired() const
{
    return quillon::missingRequired(permissionFacts(), model().features.settings, permissionActions());
}

void GeneralPane::showPermissionNeeds()
{
    const std::vector<PermissionNeed> needs = missingRequired();
    QStringList shown;
    for (const PermissionNeed& need : needs)
        shown << need.title + QLatin1Char('\n') + need.sub + (need.request ? "\n+" : "\n-");
    // The section's visibility is updated on every reload even when the rows stay the same.
    m_permissionsSection->setSectionHidden(needs.empty());
    // Rows are rebuilt only when the list changed: a reload may come from a
    // click on one of them.
    if (shown == m_shownNeeds)
        return;
    m_shownNeeds = shown;
    // The old rows are discarded before the new ones are added, so the layout holds only the
    // current needs.
    discardItems(*m_permissionLayout);
    for (const PermissionNeed& need : needs)
        m_permissionLayout->addWidget(
            new PermissionRow(need.title, false, need.sub, need.request, need.open));
}

void GeneralPane::showBackupStatus()
{
    const auto status = m_backup->status();
    // With no status the whole line is hidden and nothing else changes.
    m_status->setVisible(status.has_value());
    if (!status)
        return;
    // Success and failure pick both the glyph and the colour shared by the glyph and the text.
    const QColor colour = status->ok ? DS::success(palette()) : DS::failure(palette());
    QLabel* glyph =
        glyphLabel(status->ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                   11, colour);
    // The glyph label is built only to borrow its pixmap and size, then deleted because it was
    // never given a parent.
    m_statusGlyph->setPixmap(glyph->pixmap());
    m_statusGlyph->setFixedSize(glyph->size());
    delete glyph;
    m_statusText->setText(status->text);
    QPalette palette = m_statusText->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_statusText->setPalette(palette);
    m_statusText->setForegroundRole(QPalette::WindowText);
}

QFileDialog* GeneralPane::importFromFile()
{
    // With WA_DeleteOnClose and open(), the dialog is window-modal and deletes itself when closed;
    // callers receive the pointer but do not own it.
    auto* dialog = new QFileDialog(this, QStringLiteral("Import Settings"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    // The backup is held by QPointer because it may be gone by the time a file is chosen; an empty
    // path is ignored.
    QPointer<SettingsBackup> backup(m_backup);
    connect(dialog, &QFileDialog::fileSelected, this, [backup](const QString& path) {
        if (backup && !path.isEmpty())
            backup->importFile(path);
    });
    dialog->open();
    return dialog;
}

void GeneralPane::reload()
{
    PaneView::reload();
    const Settings& settings = model().features.settings;
    // The keyboard section shows only while the accessibility grant is missing.
    m_keyboardSection->setSectionHidden(model().features.permission.isGranted());

    // The active profile is read from the raw settings key; any value other than 2 selects the
    // first segment and reads as Profile 1 below.
    const bool second = settings.root().integerForKey(SettingsKeys::settingsActiveProfile) == 2;
    m_profileControl->setSelectedIndex(second ? 1 : 0);

    // The login sub-label changes only when the desktop reports that the login item still needs
    // approval.
    const bool waiting =
        platform::platform().loginItem().status() == platform::LoginItem::Status::requiresApproval;
    m_loginLabel->subLabel()->setText(waiting
                                          ? text("waiting for approval in the desktop's startup applications")
                                          : QStringLiteral("open Quillon automatically at login"));

    m_profileRowLabel->subLabel()->setText(
        QStringLiteral("two independent sets of settings — currently on Profile %1").arg(second ? 2 : 1));
    m_snippetRowLabel->subLabel()->setText(
        settings.isSnippetsEnabled() ? text("type a snippet name and press Return")
                                     : text("turn Snippets on to use this — until then r⌘: is left alone"));

    showPermissionNeeds();

    // The backup's destination sets the footer and the save button's title together, and the title
    // is written to the accessible name as well so the two stay equal.
    const bool toShelf = m_backup->savesToShelf();
    m_backupSection->footerLabel()->setText(
        QStringLiteral("Saves every setting and your saved snippets as JSON — ") +
        (toShelf ? QStringLiteral("Quillon-Settings.json onto the shelf. ")
                 : QStringLiteral("Quillon-Settings.json to your Desktop. ")) +
        QStringLiteral("Import from that file, or drop one here."));
    const QString saveTitle =
        toShelf ? QStringLiteral("Save Settings to Shelf") : QStringLiteral("Save Settings to Desktop");
    m_saveButton->setText(saveTitle);
    m_saveButton->setAccessibleName(saveTitle);

    // sizeDescription is empty when there is no log; Clear is then disabled and the caption says
    // there is no log yet.
    const auto size = FileLog::sizeDescription();
    m_clearLogButton->setEnabled(size.has_value());
    m_logSizeLabel->setText(size.value_or(QStringLiteral("no log yet")));
}

} // namespace quillon
