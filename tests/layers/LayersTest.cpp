// The layers of src/, lowest first: a file may include its own folder and
// the layers below it, never one above or beside it. The Linux side of the
// platform layer is reached only from main.cpp.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A folder directly under src/ and its rank; a file may include only folders of a lower rank, or
// its own folder.
struct Layer {
    const char* folder;
    int rank;
};

// Folders of one rank are siblings: neither includes the other.
constexpr Layer layers[] = {
    {"platform", 0}, {"support", 1},     {"linux", 2},    {"settings", 3}, {"permissions", 3},
    {"windows", 3},  {"spaceswitch", 3}, {"core", 4},     {"notch", 5},    {"input", 6},
    {"widgets", 7},  {"shelf", 8},       {"features", 8}, {"ui", 9},       {"app", 10},
};

// Linear lookup; nullopt for any folder not in the table.
std::optional<int> rankOf(const QString& folder)
{
    for (const Layer& layer : layers) {
        if (folder == QLatin1String(layer.folder))
            return layer.rank;
    }
    return std::nullopt;
}

/// Every include of a source under `root` that runs upward or sideways, as
/// "file:line: includes \"path\" (from layer to layer)"; and every folder
/// that is in no layer.
QStringList layerFaults(const QString& root)
{
    QStringList faults;
    const QDir base(root);
    // Each top-level folder missing from the table is one fault.
    for (const QString& folder : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!rankOf(folder))
            faults << QStringLiteral("%1/: a folder in no layer").arg(folder);
    }
    // Matches only quoted includes whose path has a slash and captures the first path segment,
    // e.g. "features/b/B.h" gives "features"; angle includes such as <linux/limits.h> and
    // slash-less ones such as "Local.h" never match, and leading spaces are allowed.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")"));
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = base.relativeFilePath(path);
        const QString from = relative.section(QLatin1Char('/'), 0, 0);
        // A file directly under root, such as main.cpp, has no folder and is exempt from every
        // check.
        const bool isMain = !relative.contains(QLatin1Char('/'));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            faults << QStringLiteral("%1: cannot be read").arg(relative);
            continue;
        }
        QTextStream in(&file);
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            const auto match = include.match(line);
            if (!match.hasMatch())
                continue;
            const QString to = match.captured(1);
            const auto toRank = rankOf(to);
            // Includes of unknown folders or of the file's own folder are allowed, so features/a
            // may include features/b.
            if (!toRank || to == from || isMain)
                continue;
            const auto fromRank = rankOf(from);
            // The >= makes siblings of equal rank a fault as well, e.g. shelf (8) including
            // features (8); a file in an unranked folder faults on every ranked include.
            const bool upward = !fromRank || *toRank >= *fromRank;
            // linux is a fault from every folder, even a higher one: settings (3) including linux
            // (2) would otherwise pass.
            const bool intoLinux = to == QLatin1String("linux");
            if (upward || intoLinux) {
                faults << QStringLiteral("%1:%2: includes \"%3\" (%4 may not include %5)")
                              .arg(relative)
                              .arg(number)
                              .arg(line.section(QLatin1Char('"'), 1, 1), from, to);
            }
        }
    }
    // Sorted so the result does not depend on the order the directory walk yields files.
    faults.sort();
    return faults;
}

void write(const QString& path, const QByteArray& text)
{
    // Creates parent folders first; the ASSERT only returns from this helper, so the test carries
    // on.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text);
}

} // namespace

TEST(Layers, NoSourceIncludesUpwardOrSideways)
{
    const QStringList faults = layerFaults(QStringLiteral(QUILLON_SOURCE_DIR "/src"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST(Layers, PlantedFaultsAreNamedWithTheirLine)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString src = root.path();
    write(src + "/main.cpp", "#include \"linux/LinuxPlatform.h\"\n#include \"app/AppDelegate.h\"\n");
    write(src + "/support/Log.h",
          "#pragma once\n#include \"platform/Clock.h\"\n#include \"support/Other.h\"\n");
    write(src + "/support/Up.cpp", "#include \"support/Log.h\"\n\n  #include \"ui/SettingsWindow.h\"\n");
    write(src + "/settings/Store.cpp", "#include <linux/limits.h>\n#include \"linux/XdgPaths.h\"\n");
    write(src + "/shelf/Drop.cpp",
          "#include \"features/clipboard/ClipboardStore.h\"\n#include \"core/Feature.h\"\n");
    write(src + "/features/a/A.h", "#include \"features/b/B.h\"\n#include \"Local.h\"\n");
    write(src + "/stray/Thing.h", "#include \"support/Log.h\"\n");

    EXPECT_EQ(layerFaults(src),
              (QStringList{
                  "settings/Store.cpp:2: includes \"linux/XdgPaths.h\" (settings may not include linux)",
                  "shelf/Drop.cpp:1: includes \"features/clipboard/ClipboardStore.h\" (shelf may not include "
                  "features)",
                  "stray/: a folder in no layer",
                  "stray/Thing.h:1: includes \"support/Log.h\" (stray may not include support)",
                  "support/Up.cpp:3: includes \"ui/SettingsWindow.h\" (support may not include ui)",
              }));
}
