#pragma once

#include <QString>

#include <functional>
#include <optional>

using GSettings = struct _GSettings;

namespace quillon::platform::linux_ {

/// One key of a GSettings schema, read only where the schema is installed:
/// GSettings aborts the process on a schema it lacks.
class GSettingsKey {
public:
    GSettingsKey() = delete;

    enum class Found { noSchema, noKey, key };

    /// Calls `read` with the settings of `schemaId` when the schema has
    /// `key`. `schemaDir`, when given, is a compiled schema folder to look
    /// in instead of the system's.
    static Found read(const char* schemaId, const char* key, const std::optional<QString>& schemaDir,
                      const std::function<void(GSettings*)>& read);

    /// A boolean key of `settings`, as `read` hands them over.
    static bool boolean(GSettings* settings, const char* key);

    /// A string key's value; none where the schema or key is missing.
    static std::optional<QString> string(const char* schemaId, const char* key,
                                         const std::optional<QString>& schemaDir = std::nullopt);
};

} // namespace quillon::platform::linux_
