/*
 * Checks that each setting with a range is brought to the nearest end of what its pane offers. The
 * check happens on a direct call to SettingRanges::adjusted, when a hand-edited JSON file is read,
 * and on import. A hand-edited file is read through JsonUserDefaults and Settings in a fake config
 * folder. Reading clamps the values only in memory and logs each one, and the file keeps its bytes
 * until some later change saves the store. An import also reports which values it adjusted, by
 * their labels.
 */
#include "settings/SettingRanges.h"
#include "fakes/FakePlatform.h"
#include "linux/JsonUserDefaults.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"
#include "ui/panes/BreaksPane.h"
#include "ui/panes/SnapPane.h"
#include "ui/panes/SweepPaneState.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace quillon;
namespace Keys = quillon::SettingsKeys;
using platform::PlistValue;

namespace {

// Each case gives a stored value and the value adjusted should return. adjusted returns nullopt
// for a value already in range, for a key with no range such as snap.isEnabled, and for a value
// that is not a number, such as "loud". A NaN counts as below the range, so it gives the minimum
// 0.1. Integer keys come back as qint64 and double keys as double. For example, 600 minutes
// becomes qint64(60), and 7.5 for focus.alpha becomes 0.8.
TEST(SettingRanges, ValuesOutsideWhatThePaneOffersComeToItsNearestEnd)
{
    const struct {
        QString key;
        PlistValue value;
        // nullopt means the value stands as given.
        std::optional<PlistValue> adjusted;
    } cases[] = {
        {Keys::focusAlpha, 7.5, PlistValue(0.8)},
        {Keys::focusAlpha, -1.0, PlistValue(0.1)},
        {Keys::focusAlpha, std::numeric_limits<double>::quiet_NaN(), PlistValue(0.1)},
        {Keys::focusAlpha, 0.5, std::nullopt},
        {Keys::breaksWorkIntervalMinutes, qint64(600), PlistValue(qint64(60))},
        {Keys::breaksWorkIntervalMinutes, qint64(0), PlistValue(qint64(1))},
        {Keys::breaksWorkIntervalMinutes, qint64(1), std::nullopt},
        {Keys::breaksWorkIntervalMinutes, qint64(30), std::nullopt},
        {Keys::breaksBreakSeconds, qint64(5), PlistValue(qint64(20))},
        {Keys::notchMaxHintItems, qint64(99), PlistValue(qint64(20))},
        {Keys::notchHintDelay, 4.0, PlistValue(1.0)},
        {Keys::sweepDelay, 0.0, PlistValue(0.5)},
        {Keys::sweepDelay, 3.0, std::nullopt},
        {Keys::snapIsEnabled, true, std::nullopt},
        {Keys::focusAlpha, "loud", std::nullopt},
    };
    // The key is printed on failure, because several cases share a key.
    for (const auto& c : cases)
        EXPECT_EQ(SettingRanges::adjusted(c.key, c.value), c.adjusted) << c.key.toStdString();
}

// The limits SettingRanges uses must agree with the choices each pane shows.
TEST(SettingRanges, TheRangesAreTheEndsOfThePanesChoices)
{
    // A key without a range yields (-1, -1), so a missing range fails the comparison instead of
    // dereferencing null.
    const auto ends = [](const QString& key) {
        const SettingRange* range = SettingRanges::find(key);
        return range ? std::pair(range->minimum, range->maximum) : std::pair(-1.0, -1.0);
    };
    // The work interval's minimum is fixed at 1, while its maximum is the pane's last choice.
    EXPECT_EQ(ends(Keys::breaksWorkIntervalMinutes),
              std::pair(1.0, double(BreaksPane::workIntervalChoices.back())));
    EXPECT_EQ(ends(Keys::breaksBreakSeconds), std::pair(double(BreaksPane::breakLengthChoices.front()),
                                                        double(BreaksPane::breakLengthChoices.back())));
    EXPECT_EQ(ends(Keys::sweepDelay),
              std::pair(SweepPaneState::delayChoices.front(), SweepPaneState::delayChoices.back()));
    // The pane lists hold delays in milliseconds, but the setting is stored in seconds, hence the
    // division by 1000.
    EXPECT_EQ(ends(Keys::notchHintDelay), std::pair(SnapPane::holdDelayChoicesMs.front() / 1000.0,
                                                    SnapPane::holdDelayChoicesMs.back() / 1000.0));
}

// Points at the standard domain's file, named after appId, in the fake platform's config folder.
class SettingRangesFile : public ::testing::Test {
protected:
    // Gives an empty array when the file cannot be opened, so a missing file fails the byte
    // comparison.
    QByteArray fileBytes() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    fakes::FakePlatform fake;
    const QString folder = fake.pathsImpl.configDir();
    const QString appId = QStringLiteral("app.quillon.Quillon");
    const QString path = folder + "/" + appId + ".json";
};

TEST_F(SettingRangesFile, AHandEditedFileIsReadInRangeAndRewrittenOnlyAtTheNextChange)
{
    QDir().mkpath(folder);
    // Each key maps to an object holding its type tag and value, which is the layout
    // JsonUserDefaults reads.
    const QByteArray edited = R"({"focus.alpha": {"type": "double", "value": 7.5},
                                  "breaks.workIntervalMinutes": {"type": "int", "value": 600}})";
    {
        // The inner scope closes the file, so its bytes are on disk before the database opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(edited);
    }
    platform::linux_::JsonUserDefaults database(folder, appId);
    Settings settings(database, appId);
    // 7.5 reads back as the maximum 0.8, and 600 minutes as 60.
    EXPECT_DOUBLE_EQ(settings.defaults().doubleForKey(Keys::focusAlpha), 0.8);
    EXPECT_EQ(settings.breaksWorkIntervalMinutes(), 60);
    // Clamping on read changes only the in-memory values, never the file.
    EXPECT_EQ(fileBytes(), edited) << "reading a file never rewrites it";
    // The value as a person writes it, not as the double's 17 digits.
    EXPECT_TRUE(std::any_of(fake.log.lines.begin(), fake.log.lines.end(), [](const auto& line) {
        // The logged number is the range end as written, 0.8, rather than a long decimal
        // expansion.
        return line.message == "Settings: focus.alpha was out of range; using 0.8";
    }));

    // Changing an unrelated setting saves the store, and that save writes the clamped values too.
    settings.setSnapEnabled(true);
    // A second database reads the file from disk again, which shows what was actually written.
    platform::linux_::JsonUserDefaults reread(folder, appId);
    EXPECT_EQ(reread.standard().storedValue(Keys::focusAlpha), PlistValue(0.8));
    EXPECT_EQ(reread.standard().storedValue(Keys::breaksWorkIntervalMinutes), PlistValue(qint64(60)));
}

// A value of another type under a key with a range is not a number: its
// default stands and the log says so; a key without a range keeps what it
// holds.
TEST_F(SettingRangesFile, ANonNumberUnderARangedKeyLeavesItsDefault)
{
    // Each case gives the stored member, the value breaksBreakSeconds() should return, and the log
    // line expected, if any.
    struct Case {
        const char* stored;
        qint64 breakSeconds;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"type": "string", "value": "abc"})", 20,
         "Settings: breaks.breakSeconds is not a number; using 20"},
        {R"({"type": "bool", "value": true})", 20, "Settings: breaks.breakSeconds is not a number; using 20"},
        {R"({"type": "string", "value": ""})", 20, "Settings: breaks.breakSeconds is not a number; using 20"},
        {R"({"type": "int", "value": 45})", 45, nullptr},
    };
    // The same fixture file is rewritten for each case, with truncation, so no case sees another's
    // data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        QDir().mkpath(folder);
        // Besides the ranged key, the file holds autoQuit.listMode, a string key with no range,
        // which must survive unchanged.
        const QByteArray edited = QByteArray(R"({"breaks.breakSeconds": )") + c.stored +
                                  R"(, "autoQuit.listMode": {"type": "string", "value": "exceptListed"}})";
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(edited);
        }
        // Clearing the log lets contains() see only this case's lines.
        fake.log.lines.clear();
        platform::linux_::JsonUserDefaults database(folder, appId);
        Settings settings(database, appId);
        // 20 is the value used when the stored member is not a number; an int 45 lies in range and
        // is kept.
        EXPECT_EQ(settings.breaksBreakSeconds(), c.breakSeconds);
        if (c.logged)
            EXPECT_TRUE(fake.log.contains(c.logged));
        else
            EXPECT_FALSE(fake.log.contains("out of range"));
        EXPECT_EQ(settings.defaults().storedValue(Keys::autoQuitListMode),
                  PlistValue(QStringLiteral("exceptListed")))
            << "a key without a range keeps its typed read";
        EXPECT_EQ(fileBytes(), edited) << "reading a file never rewrites it";
    }
}

// An import clamps as reading does, and fills the list with pane labels of the values it changed.
TEST_F(SettingRangesFile, AnImportSaysWhichValuesItAdjusted)
{
    platform::linux_::JsonUserDefaults database(folder, appId);
    Settings settings(database, appId);
    QStringList adjusted;
    ASSERT_TRUE(settings.importJSON(
        R"({"app":"Quillon","values":{"focus.alpha":7.5,"breaks.breakSeconds":30,"breaks.workIntervalMinutes":0}})",
        &adjusted));
    // breaksBreakSeconds 30 is in range, so it is not listed; workIntervalMinutes 0 is raised to
    // 1, and focus.alpha 7.5 is lowered to 0.8.
    EXPECT_EQ(adjusted, (QStringList{"Work interval", "Dim strength"}));
    EXPECT_DOUBLE_EQ(settings.defaults().doubleForKey(Keys::focusAlpha), 0.8);
    EXPECT_EQ(settings.breaksWorkIntervalMinutes(), 1);
    EXPECT_EQ(settings.breaksBreakSeconds(), 30);
}

} // namespace
