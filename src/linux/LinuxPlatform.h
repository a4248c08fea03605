/*
 * The Linux side of the Platform interface: one accessor for each service the rest of the program
 * uses, all overriding Platform's, so callers reach every desktop service through one object. Each
 * accessor returns a reference, never an owning pointer, so a caller holds nothing it must free.
 * All the services sit behind one pointer to a private type.
 */
#pragma once

#include "platform/Platform.h"

#include <memory>

namespace quillon::platform::linux_ {

/// The real desktop: Qt, X11 and the session's D-Bus services. Create it
/// after the QApplication.
class LinuxPlatform final : public Platform {
public:
    // Declared here but defined out of line, so the private type stays incomplete in this header.
    LinuxPlatform();
    ~LinuxPlatform() override;

    MainQueue& mainQueue() override;
    Clock& clock() override;
    Tasks& tasks() override;
    Paths& paths() override;
    UserDefaults& userDefaults() override;
    SystemLog& systemLog() override;
    // These two hand out const references: they are facts to read, with nothing for a caller to
    // change.
    const BuildInfo& buildInfo() override;
    const MachineFacts& machineFacts() override;
    Displays& displays() override;
    KeyEvents& keyEvents() override;
    Pointer& pointer() override;
    HotKeys& hotKeys() override;
    Permissions& permissions() override;
    UserNotifications& userNotifications() override;
    SystemSettings& systemSettings() override;
    AppShell& appShell() override;
    OverlayWindows& overlayWindows() override;
    MotionPreference& motionPreference() override;
    StatusBar& statusBar() override;
    WindowServer& windowServer() override;
    WindowControl& windowControl() override;
    WindowEvents& windowEvents() override;
    Spaces& spaces() override;
    Workspace& workspace() override;
    AppDirectory& appDirectory() override;
    NowPlaying& nowPlaying() override;
    MediaKeys& mediaKeys() override;
    PowerSources& powerSources() override;
    PowerAssertions& powerAssertions() override;
    Haptics& haptics() override;
    Bluetooth& bluetooth() override;
    KeyInterceptor& keyInterceptor() override;
    KeySynth& keySynth() override;
    KeyCharacters& keyCharacters() override;
    InputAccess& inputAccess() override;
    Pasteboard& pasteboard() override;
    SpaceGestures& spaceGestures() override;
    DragProbe& dragProbe() override;
    FilePromises& filePromises() override;
    Screenshots& screenshots() override;
    ScreenshotPrefs& screenshotPrefs() override;
    LoginItem& loginItem() override;
    WindowManagerPrefs& windowManagerPrefs() override;
    Volumes& volumes() override;
    XAttr& xattr() override;
    ScreenCapture& screenCapture() override;
    TextRecognizer& textRecognizer() override;
    BarcodeReader& barcodeReader() override;
    ColorSampler& colorSampler() override;
    Thumbnails& thumbnails() override;
    InputIdle& inputIdle() override;
    SessionEvents& sessionEvents() override;
    FilePreview& filePreview() override;
    ShareService& shareService() override;
    FileManagerSelection& fileManagerSelection() override;

private:
    struct Parts;
    // A std::unique_ptr to an incomplete type needs that type complete wherever it is destroyed,
    // which is why the destructor is declared here and not defaulted in the header.
    std::unique_ptr<Parts> m;
};

} // namespace quillon::platform::linux_
