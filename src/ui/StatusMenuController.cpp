#include "ui/StatusMenuController.h"

#include "platform/Platform.h"
#include "support/DS.h"
#include "ui/ProgressBarImage.h"
#include "ui/Prompts.h"
#include "ui/StatusItemIcon.h"

#include <QActionGroup>
#include <QApplication>
#include <QPixmap>
#include <QTimeZone>

namespace quillon {

using Entry = StatusMenuModel::Entry;
using Action = StatusMenuModel::Action;

StatusMenuController::StatusMenuController()
    : m_awakeMenu(std::make_unique<QMenu>())
    , m_self(std::make_shared<StatusMenuController*>(this))
{
    runDurationPrompt = [] { return AwakeDurationPrompt::run(); };
    QObject::connect(&m_menu, &QMenu::aboutToShow, [this] { rebuild(); });
    rebuild();
}

StatusMenuController::~StatusMenuController()
{
    // The menu's actions point into the submenu: they go first.
    m_menu.clear();
}

StatusMenuModel::Answers StatusMenuController::answers() const
{
    StatusMenuModel::Answers answers;
    if (tourProgress)
        answers.tour = tourProgress();
    if (awakeSession)
        answers.session = awakeSession();
    answers.duration = awakeDuration ? awakeDuration() : 0;
    answers.allowsDisplaySleep = allowsDisplaySleep && allowsDisplaySleep();
    answers.canCheckForUpdates = bool(onCheckForUpdates);
    answers.now = QDateTime::currentDateTime();
    answers.locale = QLocale();
    answers.timeZone = QTimeZone::systemTimeZone();
    return answers;
}

namespace {

/// The session's detail line is a disabled entry (nothing to choose) that
/// still tells something: its text in the secondary tone, readable, not
/// the style's faint disabled grey. Set at each opening, so it follows a
/// change of appearance.
void readableDisabledText(QMenu& menu)
{
    QPalette palette = QApplication::palette(&menu);
    const QColor readable = DS::secondaryText(palette);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, readable);
    menu.setPalette(palette);
}

} // namespace

void StatusMenuController::rebuild()
{
    const StatusMenuModel::Answers now = answers();
    readableDisabledText(m_menu);
    readableDisabledText(*m_awakeMenu);
    m_menu.clear();
    m_awakeMenu->clear();
    fill(m_menu, StatusMenuModel::build(now));
}

namespace {

/// A shortcut in the chord notation of every other text ("Ctrl + ,"); Qt
/// would write "Ctrl+,".
QString chordText(const QKeySequence& keys)
{
    const QString native = keys.toString(QKeySequence::NativeText);
    const bool plusKey = native.endsWith(QStringLiteral("++"));
    QStringList parts = (plusKey ? native.chopped(1) : native).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (plusKey)
        parts << QStringLiteral("+");
    return parts.join(QStringLiteral(" + "));
}

/// The choices of one value (the awake durations) are radio items.
bool choosesOne(StatusMenuModel::Action action)
{
    return action == StatusMenuModel::Action::setIndefinite ||
           action == StatusMenuModel::Action::setDuration ||
           action == StatusMenuModel::Action::pickCustomDuration;
}

} // namespace

void StatusMenuController::fill(QMenu& menu, const std::vector<Entry>& entries)
{
    QActionGroup* choice = nullptr;
    for (const Entry& entry : entries) {
        if (entry.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry.title);
        action->setEnabled(entry.enabled);
        if (entry.checked || choosesOne(entry.action)) {
            action->setCheckable(true);
            action->setChecked(entry.checked.value_or(false));
        }
        if (choosesOne(entry.action)) {
            if (!choice) {
                choice = new QActionGroup(&menu);
                choice->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            choice->addAction(action);
        }
        if (!entry.shortcut.isEmpty()) {
            action->setShortcut(entry.shortcut);
            // After a tab, the menu draws this text in place of its own.
            action->setText(entry.title + QLatin1Char('\t') + chordText(entry.shortcut));
        }
        if (entry.progress) {
            const qreal scale = menu.devicePixelRatioF();
            QPixmap bar = QPixmap::fromImage(ProgressBarImage::make(
                *entry.progress, QSizeF(StatusMenuModel::progressWidth, StatusMenuModel::progressHeight),
                scale));
            bar.setDevicePixelRatio(scale);
            action->setIcon(QIcon(bar));
        }
        if (!entry.submenu.empty()) {
            fill(*m_awakeMenu, entry.submenu);
            m_awakeMenu->setTitle(entry.title);
            action->setMenu(m_awakeMenu.get());
            continue;
        }
        if (entry.action == Action::none)
            continue;
        QObject::connect(action, &QAction::triggered, &menu, [this, entry] { perform(entry); });
    }
}

void StatusMenuController::perform(const Entry& entry)
{
    const auto call = [](const std::function<void()>& fn) {
        if (fn)
            fn();
    };
    switch (entry.action) {
    case Action::none:
        break;
    case Action::resumeTour:
        call(onResumeTour);
        break;
    case Action::toggleAwake:
        call(onToggleAwake);
        break;
    case Action::openSettings:
        call(onOpenSettings);
        break;
    case Action::checkForUpdates:
        call(onCheckForUpdates);
        break;
    case Action::quit:
        platform::platform().appShell().terminate();
        break;
    case Action::setIndefinite:
        if (setAwakeDuration)
            setAwakeDuration(0);
        break;
    case Action::setDuration:
        if (setAwakeDuration)
            setAwakeDuration(entry.tag);
        break;
    case Action::pickCustomDuration:
        pickCustomDuration();
        break;
    case Action::toggleDisplaySleep:
        toggleDisplaySleep();
        break;
    }
}

void StatusMenuController::pickCustomDuration()
{
    // One queue turn later: the menu has closed before the prompt opens.
    std::weak_ptr<StatusMenuController*> weak = m_self;
    platform::platform().mainQueue().post([weak] {
        std::function<std::optional<int>()> prompt;
        if (const auto self = weak.lock())
            prompt = (*self)->runDurationPrompt;
        if (!prompt)
            return;
        // The prompt runs its own loop, where we may go: nothing of ours is
        // held across it, and we are looked up again after.
        const std::optional<int> minutes = prompt();
        const auto self = weak.lock();
        if (minutes && self && (*self)->setAwakeDuration)
            (*self)->setAwakeDuration(*minutes);
    });
}

void StatusMenuController::toggleDisplaySleep()
{
    if (!setAllowsDisplaySleep)
        return;
    setAllowsDisplaySleep(allowsDisplaySleep ? !allowsDisplaySleep() : true);
}

void StatusMenuController::statusItemClicked()
{
    if (statusItem)
        statusItem->popUpMenu();
}

void StatusMenuController::statusItemContextClicked()
{
    if (onToggleAwake)
        onToggleAwake();
}

void StatusMenuController::updateIcon(bool awakeActive)
{
    if (statusItem)
        statusItem->setIcon(StatusItemIcon::make(awakeActive));
}

} // namespace quillon
