/*
 * Builds the About pane: a vertically scrolling column with the app icon, name, version, tagline,
 * an optional homepage link and a plate listing permission rows. aboutPermissions turns a set of
 * facts and actions into items. permissionFacts reads some grants live and takes automation and
 * notifications from values cached by refreshAsyncPermissions. Showing the pane refreshes the
 * permission model and those cached values. reload builds a text key from the items and recreates
 * the rows only when the key differs from the last one.
 */
#include "ui/panes/AboutPane.h"

#include "permissions/AccessibilityPermission.h"
#include "permissions/NotificationPermission.h"
#include "permissions/ScreenRecordingPermission.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shelf/ScreenshotWatcher.h"
#include "support/AboutInfo.h"
#include "support/AppIcon.h"
#include "support/DS.h"
#include "ui/SettingsModel.h"
#include "ui/controls/Glyph.h"
#include "ui/controls/LayoutItems.h"
#include "ui/panes/PaneKit.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillon {

namespace {

// The widest the permission block can be; in narrower windows it shrinks.
constexpr int listWidth = 480;

/// A hairline that starts 14 in from the leading edge.
QWidget* indentedDivider()
{
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("divider"));
    auto* layout = new QHBoxLayout(divider);
    layout->setContentsMargins(14, 0, 0, 0);
    layout->addWidget(hairline());
    return divider;
}

/// One line, centred in the column.
QLabel* centred(QLabel* label)
{
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

std::vector<AboutPermItem> AboutPane::aboutPermissions(const PermissionFacts& facts, bool stashing,
                                                       const PermissionActions& actions)
{
    using platform::SettingsPage;
    // The five base items, in display order. Each one holds a title, a reason, whether it is
    // granted, a request action and an open action.
    std::vector<AboutPermItem> items{
        {AccessibilityPermission::title(),
         QStringLiteral("window control & global keys — Sweep, Swipe, Snap, Jump, Clipboard, Snippets"),
         facts.accessibility, actions.requestAccessibility,
         permissionOpener(actions, SettingsPage::accessibility)},
        {QStringLiteral("Send Keystrokes"), paneText("replays ⌘V so Clipboard & Snippets can paste"),
         facts.postEvents, actions.requestPostEvents, permissionOpener(actions, SettingsPage::accessibility)},
        {QStringLiteral("Screen Recording"), QStringLiteral("OCR reads the region you select"),
         facts.screenCaptureAtLaunch || facts.screenCapture, actions.requestScreenCapture,
         permissionOpener(actions, SettingsPage::screenCapture)},
        {paneText("Automation (File Manager)"),
         paneText("Shelf stashes the files you copied in the file manager"),
         facts.automation != platform::AutomationConsent::denied, actions.requestAutomation,
         permissionOpener(actions, SettingsPage::automation)},
        {QStringLiteral("Notifications"),
         QStringLiteral("alerts when a permission is lost or a background limit is hit"),
         facts.notifications == platform::NotificationStatus::granted,
         facts.notifications == platform::NotificationStatus::notDetermined ? actions.requestNotifications
                                                                            : std::function<void()>(),
         permissionOpener(actions, SettingsPage::notifications)},
    };
    // The files item appears only when the shelf auto-stashes screenshots, and it never has a
    // request action.
    if (stashing)
        items.push_back({QStringLiteral("Files & Folders"),
                         QStringLiteral("Shelf auto-stashes new screenshots from your capture folder"),
                         facts.screenshotFolderReadable,
                         {},
                         permissionOpener(actions, SettingsPage::filesAndFolders)});
    return items;
}

std::optional<AboutLink> AboutPane::link(const QString& homepage)
{
    const QUrl url(homepage.trimmed(), QUrl::StrictMode);
    if (homepage.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return AboutLink{url.host(), url};
}

AboutPane::AboutPane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
    , openLink([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    auto* scroll = new QScrollArea;
    // Not an unnamed Tab stop of its own; a focused control scrolls into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget takes the viewport's width, so together with the disabled horizontal bar,
    // long lines wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // The palette's own window colour, followed when the scheme changes.
    content->setBackgroundRole(QPalette::Window);
    content->setAutoFillBackground(true);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    scroll->viewport()->setAutoFillBackground(true);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 60, 24, 20);
    column->setSpacing(0);

    auto* icon = iconLabel(AppIcon::icon(), 96);
    icon->setAccessibleName(QStringLiteral("Quillon icon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(centred(paneLabel(QStringLiteral("Quillon"), 24, QFont::DemiBold)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(4);
    auto* version = centred(paneLabel(AboutInfo::current(), 12, QFont::Normal, true));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    // Wraps where the window is narrower than the line: the pane never
    // scrolls sideways.
    auto* tagline =
        paneLabel(QStringLiteral("Small utilities at the top of the screen — quiet, instant, invisible "
                                 "until needed."),
                  12.5, QFont::Normal, true);
    tagline->setWordWrap(true);
    tagline->setAlignment(Qt::AlignHCenter);
    column->addWidget(tagline);
    column->addSpacing(14);
    if (const auto site = link(platform::platform().buildInfo().homepage)) {
        m_link = paneLabel(
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(site->url.toString(QUrl::FullyEncoded).toHtmlEscaped(), site->host.toHtmlEscaped()),
            12.5);
        m_link->setTextFormat(Qt::RichText);
        m_link->setWordWrap(false);
        m_link->setAccessibleName(site->host);
        m_link->setCursor(Qt::PointingHandCursor);
        const QUrl url = site->url;
        connect(m_link, &QLabel::linkActivated, this, [this, url] {
            if (openLink)
                openLink(url);
        });
        column->addWidget(m_link, 0, Qt::AlignHCenter);
    }
    column->addSpacing(22);

    // At most the list's width, narrower in a narrow window: the wrapping
    // rows take the height they need at the width they get.
    auto* block = new QWidget;
    block->setMaximumWidth(listWidth);
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(6);
    blockLayout->addWidget(paneLabel(QStringLiteral("Permissions"), 13, QFont::DemiBold));
    blockLayout->addWidget(
        paneLabel(QStringLiteral("Granted as you enable the features that need them. Color "
                                 "Picker and the notch chips need none."),
                  11));
    blockLayout->addSpacing(4);
    auto* plate = new Plate(10, 0.04, 0.08);
    m_listLayout = new QVBoxLayout(plate);
    m_listLayout->setContentsMargins(0, 2, 0, 2);
    m_listLayout->setSpacing(0);
    blockLayout->addWidget(plate);
    // Centred between stretches rather than by alignment, so the column asks
    // the block's height for its own fixed width, where the reasons wrap.
    auto* centredBlock = new QHBoxLayout;
    centredBlock->addStretch(1);
    // A weight of 1000 against 1 on each side gives the block nearly all the spare width, up to
    // its maximum; anything beyond that is split between the two stretches.
    centredBlock->addWidget(block, 1000);
    centredBlock->addStretch(1);
    column->addLayout(centredBlock);
    column->addStretch(1);

    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

PermissionFacts AboutPane::permissionFacts() const
{
    platform::Permissions& permissions = platform::platform().permissions();
    PermissionFacts facts;
    facts.accessibility = model().features.permission.isGranted();
    facts.postEvents = permissions.postEventsAllowed();
    // When screen capture was granted at launch, the live check is skipped and screenCapture keeps
    // its default value.
    facts.screenCaptureAtLaunch = ScreenRecordingPermission::grantedAtLaunch;
    if (!facts.screenCaptureAtLaunch)
        facts.screenCapture = permissions.screenCaptureAllowed();
    // Automation and notifications come from values cached by refreshAsyncPermissions, not from a
    // live query.
    facts.automation =
        m_automationGranted ? platform::AutomationConsent::granted : platform::AutomationConsent::denied;
    facts.notifications = m_notificationsStatus;
    // The folder is checked only when auto-stashing is on, which is also the only case in which
    // aboutPermissions uses this field.
    if (model().features.settings.shelfAutoScreenshots())
        facts.screenshotFolderReadable = ScreenshotWatcher::isFolderReadable();
    return facts;
}

PermissionActions AboutPane::permissionActions() const
{
    // Const is cast away so the row actions have a pane to act on. The QPointer turns the refresh
    // into a no-op once the pane is gone.
    auto& pane = const_cast<AboutPane&>(*this);
    QPointer<AboutPane> self(&pane);
    const auto refreshAsync = [self] {
        if (self)
            self->refreshAsyncPermissions();
    };
    // The same refresh is passed for both callbacks.
    return permissionRowActions(pane, model(), refreshAsync, refreshAsync);
}

std::vector<AboutPermItem> AboutPane::currentPermissions() const
{
    return aboutPermissions(permissionFacts(), model().features.settings.shelfAutoScreenshots(),
                            permissionActions());
}

void AboutPane::showEvent(QShowEvent* event)
{
    PaneView::showEvent(event);
    // Spontaneous shows, which come from the window system, skip the refresh; only shows caused by
    // the application run it.
    if (event->spontaneous())
        return;
    // A grant given in another program shows as soon as the pane does.
    model().features.permission.refresh();
    refreshAsyncPermissions();
}

void AboutPane::refreshAsyncPermissions()
{
    // Automation consent is read synchronously here, while the notification status arrives later
    // through the callback, which refreshes the model a second time.
    m_automationGranted =
        platform::platform().permissions().automationConsent() != platform::AutomationConsent::denied;
    QPointer<AboutPane> self(this);
    NotificationPermission::status([self](platform::NotificationStatus status) {
        // The pane may be deleted before the status arrives, and the QPointer catches that case.
        if (!self)
            return;
        self->m_notificationsStatus = status;
        self->model().refresh();
    });
    // Refreshes immediately with the new automation value, without waiting for the notification
    // answer.
    model().refresh();
}

QList<AboutPermissionRow*> AboutPane::rows() const
{
    QList<AboutPermissionRow*> found;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        // qobject_cast skips the dividers and any item that holds no row.
        if (auto* row = qobject_cast<AboutPermissionRow*>(m_listLayout->itemAt(i)->widget()))
            found << row;
    }
    return found;
}

QList<QWidget*> AboutPane::dividers() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        QWidget* widget = m_listLayout->itemAt(i)->widget();
        if (widget && widget->objectName() == QStringLiteral("divider"))
            found << widget;
    }
    return found;
}

void AboutPane::reload()
{
    PaneView::reload();
    const std::vector<AboutPermItem> items = currentPermissions();
    QStringList shown;
    for (const AboutPermItem& item : items)
        shown << item.title + QLatin1Char('\n') + item.sub + (item.granted ? "\n1" : "\n0") +
                     (item.request ? "+" : "-");
    // Rows are made again only when the list changed: a reload may come from
    // a click on one of them.
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Old rows and dividers are cleared first. A divider goes before every row except the first,
    // so n items give n-1 dividers.
    discardItems(*m_listLayout);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            m_listLayout->addWidget(indentedDivider());
        auto* row = new AboutPermissionRow(items[i]);
        m_listLayout->addWidget(row);
    }
}

} // namespace quillon
