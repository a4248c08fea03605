// A damaged settings file at start: quillon moves it aside and says so at
// the notch, once, where the person looks, not only in a log.
#include "BuildInfoValues.h"
#include "common/Desktop.h"
#include "common/QuillonRun.h"
#include "common/TopWindows.h"
#include "common/Typist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

using namespace quillon::testing;

class DamagedSettingsDesktop : public ::testing::Test {
protected:
    void SetUp() override { QUILLON_REQUIRE_DESKTOP(); }
    QString folder() const { return home.path() + "/config/Quillon"; }
    /// What was moved aside, by name; empty while nothing was.
    QStringList asides() const
    {
        return QDir(folder()).entryList({QUILLON_APP_ID ".json.corrupt-*"}, QDir::AllEntries | QDir::Hidden);
    }
    QByteArray contents(const QString& name) const
    {
        QFile file(folder() + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<QRect> notchBar() { return quillon::testing::notchBar(typist.x()); }

    QTemporaryDir home;
    Typist typist;
};

// Logging is one of the settings the damage took: what the person sees is
// the notice at the notch, and the file kept aside as it was.
TEST_F(DamagedSettingsDesktop, AFileCutShortIsToldAtTheNotchAndKeptAside)
{
    const QByteArray cut = R"({"diagnostics.logging": {"type": "bool", "value": true}, "shelf.isEn)";
    QuillonRun quillon(home, cut);
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] { return asides().size() == 1; })) << "nothing moved aside";
    EXPECT_EQ(contents(asides().front()), cut);
    EXPECT_TRUE(waitFor([&] { return notchBar().has_value(); })) << "no notice at the notch";
}

// Logging survives this damage, so the log shows what the notch says.
TEST_F(DamagedSettingsDesktop, AValueThatCannotBeReadIsToldAtTheNotchAndTheFileKeptAside)
{
    const QByteArray typed = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                 "breaks.breakSeconds": {"type": "seconds", "value": 33}})";
    QuillonRun quillon(home, typed);
    ASSERT_TRUE(quillon.start());
    ASSERT_TRUE(waitFor([&] {
        return quillon.log().contains("Notice at the notch: Settings: breaks.breakSeconds in ");
    })) << quillon.log().toStdString();
    ASSERT_EQ(asides().size(), 1);
    EXPECT_TRUE(quillon.log().contains("Notice at the notch: Settings: breaks.breakSeconds in " QUILLON_APP_ID
                                       ".json can't be read; defaults stand in, and the file as it was is "
                                       "kept as " +
                                       asides().front()))
        << quillon.log().toStdString();
    EXPECT_EQ(contents(asides().front()), typed);
    EXPECT_TRUE(waitFor([&] { return notchBar().has_value(); })) << "no notice at the notch";
    EXPECT_EQ(quillon.log().count("Notice at the notch: Settings"), 1) << "told once";
}

// A value a ranged setting cannot take is read as its nearest or its
// default before logging is switched on; the debug log has the line too,
// after its header, the value as a person writes it.
TEST_F(DamagedSettingsDesktop, ASettingReadOutOfRangeAtStartIsInTheDebugLog)
{
    const QByteArray edited = R"({"diagnostics.logging": {"type": "bool", "value": true},
                                  "focus.alpha": {"type": "double", "value": 7.5},
                                  "breaks.breakSeconds": {"type": "string", "value": "abc"}})";
    QuillonRun quillon(home, edited);
    ASSERT_TRUE(quillon.start());
    const QString lines[] = {"Settings: focus.alpha was out of range; using 0.8\n",
                             "Settings: breaks.breakSeconds is not a number; using 20\n"};
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(std::begin(lines), std::end(lines),
                           [&](const QString& line) { return quillon.log().contains(line); });
    })) << quillon.log().toStdString();
    const QString log = quillon.log();
    for (const QString& line : lines)
        EXPECT_EQ(log.count(line), 1) << line.toStdString() << "\n" << log.toStdString();
}

} // namespace
