/*
 * Builds the Swipe settings pane: a feature header with help rows, a permission gate for keyboard
 * and pointer access, and a Feedback section whose segmented control picks how the desktop number
 * is shown. The constructor only wires the widgets; reload later reads a SwipePaneState from the
 * settings and the permission's grant and pushes it into the gate and the control. Choices flow
 * the other way through Settings::setSpaceFeedback, so the selection the control shows comes from
 * the next reload rather than from the click itself.
 */
#include "ui/panes/SwipePane.h"

#include "permissions/AccessibilityPermission.h"
#include "settings/Settings.h"
#include "ui/FormSection.h"
#include "ui/PaneForm.h"
#include "ui/SettingsModel.h"
#include "ui/controls/FeatureHeader.h"
#include "ui/controls/PermissionRows.h"
#include "ui/controls/RowLabel.h"
#include "ui/panes/PaneKit.h"
#include "widgets/SegmentedControl.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quillon {

SwipePaneState SwipePane::currentState() const
{
    // Built again on each call from the stored settings and the live grant, so reload always
    // compares against current values.
    return SwipePaneState::read(model().features.settings, model().features.permission.isGranted());
}

SwipePane::SwipePane(SettingsModel& model, QWidget* parent)
    : PaneView(model, parent)
{
    Settings& settings = model.features.settings;
    auto* form = new PaneForm;
    form->addSection(new FeatureHeader(
        model, SettingsPane::swipe,
        helpRows({
            {"The same gesture",
             "swipe between desktops the way you always have — Quillon only removes the slide"},
            {"Nothing new to learn", "no extra shortcut; the workspace overview and your desktop's own workspace "
                                     "keys keep working as before"},
            {"Needs keyboard and pointer access",
             "the swipe is read from the X server's touchpad gestures (X.Org 21.1 or later) — without them Swipe "
             "stays silent"},
        })));

    // The gate's callback can fire after the model is gone; the guarded pointer turns such a press
    // into a no-op instead of a call on a destroyed model.
    QPointer<SettingsModel> weakModel(&model);
    m_gate = new PermissionGate(
        AccessibilityPermission::title(),
        QStringLiteral("the touchpad swipe is read from the X server — until then the desktop still changes, with "
                       "your window manager's own switch"),
        model.features.permission.isGranted(), [weakModel] {
            if (!weakModel)
                return;
            weakModel->features.permission.requestAccess();
            // The refresh makes the panes reload, so the gate shows the result of the request
            // without waiting for some other change.
            weakModel->refresh();
        });
    m_sections << m_gate;

    auto* feedback = new FormSection(
        QStringLiteral("Feedback"),
        paneText("The notch chip falls back to the on-screen number when there is nowhere to draw it. This is "
                 "also the chip Jump shows for r⌘ and a digit."));
    m_feedback =
        new SegmentedControl({QStringLiteral("In the notch"), QStringLiteral("On screen"), QStringLiteral("Nothing")});
    m_feedback->setAccessibleName(QStringLiteral("Show the desktop number"));
    connect(m_feedback, &SegmentedControl::chosen, this, [this, &settings](int index) {
        // The selected segment stands for a pair the segments may not write
        // ("In the notch" with no on-screen number): choosing it keeps that.
        const auto chosen = Settings::spaceFeedbackFromRaw(index);
        if (!chosen || index == currentState().feedbackIndex)
            return;
        settings.setSpaceFeedback(*chosen);
    });
    feedback->addLabeledRow(QStringLiteral("Show the desktop number"), m_feedback);
    m_sections << feedback;

    placeForm(*this, form, m_sections);
}

void SwipePane::reload()
{
    PaneView::reload();
    const SwipePaneState now = currentState();
    // The gate is marked granted exactly when the state does not ask for it to be shown.
    m_gate->setGranted(!now.showsGate);
    m_feedback->setSelectedIndex(now.feedbackIndex);
}

} // namespace quillon
