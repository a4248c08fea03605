/*
 * Tests that settings written through JsonUserDefaults survive a new database and Settings reading
 * the same folder, as on a restart. Each value keeps its kind across the restart. The active
 * profile is kept, and a profile's values stay in that profile's store. A suite name that cannot
 * be used as a file name leaves profile one and the standard store in use.
 */
#include "fakes/FakePlatform.h"
#include "linux/JsonUserDefaults.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

using namespace quillon;
namespace Keys = quillon::SettingsKeys;
using platform::PlistValue;
using platform::linux_::JsonUserDefaults;

namespace {

// The settings store over the real defaults files, across restarts of the process.
class SettingsPersistenceTest : public ::testing::Test {
protected:
    fakes::FakePlatform fake;
    const QString folder = fake.pathsImpl.configDir();
    const QString appId = QStringLiteral("app.quillon.Quillon");
};

// Profile one gets values of each kind; a switch to profile two follows, then an import that lands
// in profile two.
TEST_F(SettingsPersistenceTest, EveryStoredValueKeepsItsKindAcrossARestart)
{
    const QMap<QString, PlistValue> profileOne = {
        {Keys::snapIsEnabled, true},
        {Keys::sweepDelay, 3.0},
        {Keys::autoQuitMinutes, qint64(45)},
        {Keys::sweepListMode, "onlyListed"},
        {Keys::jumpIgnored, QStringList{"org.a", "org.b"}},
        {Keys::jumpForced, platform::StringDictionary{{"K", "org.k"}}},
    };
    {
        // The block scope ends this database before a second one reads the same files.
        JsonUserDefaults database(folder, appId);
        Settings settings(database, appId);
        for (auto it = profileOne.begin(); it != profileOne.end(); ++it)
            settings.set(it.value(), it.key());
        settings.setProfile(Settings::Profile::two);
        ASSERT_TRUE(
            settings.importJSON(R"({"app":"Quillon","values":{"focus.alpha":1,"breaks.breakSeconds":30}})"));
    }
    JsonUserDefaults database(folder, appId);
    Settings settings(database, appId);
    EXPECT_EQ(settings.profile(), Settings::Profile::two);
    // The imported value 1 lies above the 0.8 maximum, so 0.8 is what was stored.
    EXPECT_EQ(settings.defaults().storedValue(Keys::focusAlpha), PlistValue(0.8))
        << "imported, brought into range";
    EXPECT_EQ(settings.defaults().storedValue(Keys::breaksBreakSeconds), PlistValue(qint64(30)));
    // snap.isEnabled was set in profile one only, so profile two reads its default.
    EXPECT_FALSE(settings.isSnapEnabled());

    settings.setProfile(Settings::Profile::one);
    for (auto it = profileOne.begin(); it != profileOne.end(); ++it)
        EXPECT_EQ(settings.defaults().storedValue(it.key()), it.value()) << it.key().toStdString();
    // Switching back to profile one shows that profile two's import did not reach it.
    EXPECT_FALSE(settings.defaults().storedValue(Keys::focusAlpha).has_value());
}

TEST_F(SettingsPersistenceTest, ASuiteNameTheDatabaseCannotUseKeepsProfileOne)
{
    JsonUserDefaults database(folder, appId);
    // The slash and spaces keep this suite name from serving as a file name.
    Settings settings(database, QStringLiteral("not a file name/"));
    settings.setProfile(Settings::Profile::two);
    EXPECT_EQ(settings.profile(), Settings::Profile::one);
    // After the refused switch, the defaults remain the very same standard store object.
    EXPECT_EQ(&settings.defaults(), &database.standard());
}

} // namespace
