/*
 * Gathers settings-store changes and explicit refresh() calls into one changed() per posted
 * main-queue task, and hands out bindings onto the store. observe() registers with the store,
 * pause() and resume() detach and reattach, and each delivery emits changed() and then calls
 * onRefresh.
 */
#include "ui/SettingsModel.h"

#include "permissions/AccessibilityPermission.h"
#include "platform/Platform.h"

#include <QPointer>

namespace quillon {

SettingsModel::SettingsModel(AppFeatures bundle, QObject* parent)
    : QObject(parent)
    , features(bundle)
{
    observe();
}

SettingsModel::~SettingsModel()
{
    // Detaching here leaves no observer for this model registered in the store.
    pause();
}

void SettingsModel::observe()
{
    QPointer<SettingsModel> weak(this);
    m_observerToken = features.settings.addObserver([weak] {
        if (weak)
            weak->refresh();
    });
}

void SettingsModel::refresh()
{
    // Only one task is queued at a time, and any request made during delivery is dropped.
    if (m_refreshQueued || m_delivering)
        return;
    m_refreshQueued = true;
    QPointer<SettingsModel> weak(this);
    platform::platform().mainQueue().post([weak] {
        if (!weak)
            return;
        SettingsModel& self = *weak;
        self.m_refreshQueued = false;
        self.m_delivering = true;
        emit self.changed();
        // A slot may have destroyed the model (the window closed under it).
        if (!weak)
            return;
        if (self.onRefresh)
            self.onRefresh();
        // The flag is cleared only if the model survived onRefresh.
        if (weak)
            self.m_delivering = false;
    });
}

void SettingsModel::pause()
{
    if (!m_observerToken.isNull())
        features.settings.removeObserver(m_observerToken);
    // The token is reset to null so isObserving() answers false and resume() can observe again.
    m_observerToken = QUuid();
}

void SettingsModel::resume()
{
    if (isObserving())
        return;
    observe();
    refresh();
}

Binding<bool> SettingsModel::master(SettingsPane pane)
{
    const auto path = pane.enabledKeyPath();
    if (!path)
        return Binding<bool>::constant(false);
    Settings& settings = features.settings;
    AccessibilityPermission& permission = features.permission;
    const Settings::BoolKeyPath keyPath = *path;
    return Binding<bool>(
        [&settings, keyPath] { return keyPath.get(settings); },
        [&settings, &permission, keyPath, pane](bool on) {
            keyPath.set(settings, on);
            // Only switching on prompts for Accessibility; switching off just writes the setting.
            if (on && (pane.needsAccessibility() || pane.needsAccessibilityToTrigger()))
                permission.promptOnce();
        });
}

} // namespace quillon
