#pragma once

// A running quillon with the line-edit program focused in front of it. Include
// only from tests/desktop.

#include "common/Desktop.h"
#include "common/LineEdit.h"
#include "common/QuillonRun.h"
#include "common/WindowPing.h"
#include "linux/Ewmh.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <optional>

namespace quillon::testing {

/// Opens a text field (the line edit unless `command` names another) and
/// waits until it has the focus.
inline ::testing::AssertionResult openFocusedEdit(std::optional<LineEdit>& edit,
                                                  const QStringList& command = {})
{
    if (command.isEmpty())
        edit.emplace();
    else
        edit.emplace(command);
    if (!waitFor([&] { return edit->ready; }))
        return ::testing::AssertionFailure() << "the line edit never said it was ready";
    // It says so before it is mapped: it is in front once the window manager
    // made it active and its own request to be (sent once mapped) is out.
    const auto x = platform::linux_::X11Connection::open();
    platform::linux_::Ewmh ewmh(*x);
    if (!waitFor([&] { return ewmh.windowValue(x->root(), "_NET_ACTIVE_WINDOW") == edit->window; }))
        return ::testing::AssertionFailure() << "the line edit never became the active window";
    if (!answersPing(edit->window))
        return ::testing::AssertionFailure() << "the line edit never answered a ping";
    return ::testing::AssertionSuccess();
}

/// Settings for a quillon whose clipboard tool a test types into: the tool on
/// and the diagnostics log, which the tests read, kept.
inline QByteArray clipboardOnSettings()
{
    return QByteArray(R"({"diagnostics.logging": {"type": "bool", "value": true},
                          "clipboard.isEnabled": {"type": "bool", "value": true}})");
}

/// Starts quillon with these settings, waits for `readyLine` in its log and
/// for its launch settings window, then opens the line edit (or the text
/// field `command` names), which takes the focus.
inline ::testing::AssertionResult startOverLineEdit(const QTemporaryDir& home, const QByteArray& settings,
                                                    const QString& readyLine,
                                                    std::optional<QuillonRun>& quillon,
                                                    std::optional<LineEdit>& edit,
                                                    const QStringList& command = {})
{
    quillon.emplace(home, settings);
    if (!quillon->start())
        return ::testing::AssertionFailure() << "quillon did not start";
    if (!waitFor([&] { return quillon->log().contains(readyLine); }))
        return ::testing::AssertionFailure() << quillon->log().toStdString();
    if (!quillon->waitForSettingsWindow())
        return ::testing::AssertionFailure() << "the settings window never came forward";
    return openFocusedEdit(edit, command);
}

} // namespace quillon::testing
