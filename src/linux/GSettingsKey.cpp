// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "linux/GSettingsKey.h"

#include "support/SharedLibrary.h"

namespace quillon::platform::linux_ {

namespace {

// GIO with GObject and their own dependencies cost every start a few
// milliseconds of loading and relocating, for a key or two read once a
// setting asks: libgio is opened on the first read instead (found through
// it too, the GObject and GLib calls it depends on).
#define QUILLON_GIO_FUNCTIONS(X)                                                                             \
    X(g_settings_schema_source_new_from_directory)                                                           \
    X(g_settings_schema_source_get_default)                                                                  \
    X(g_settings_schema_source_ref)                                                                          \
    X(g_settings_schema_source_unref)                                                                        \
    X(g_settings_schema_source_lookup)                                                                       \
    X(g_settings_schema_has_key)                                                                             \
    X(g_settings_schema_unref)                                                                               \
    X(g_settings_new_full)                                                                                   \
    X(g_settings_get_value)                                                                                  \
    X(g_settings_get_boolean)                                                                                \
    X(g_object_unref)                                                                                        \
    X(g_variant_is_of_type)                                                                                  \
    X(g_variant_get_string)                                                                                  \
    X(g_variant_unref)
// Declares one member per listed function; load() hands the same list to SharedLibrary::open to
// fill them in.
#define QUILLON_GIO_MEMBER(name) QUILLON_LIBRARY_MEMBER(, name)

// Entry points of GIO, GObject and GLib resolved at run time, so the program does not link against
// them.
struct Gio {
    QUILLON_GIO_FUNCTIONS(QUILLON_GIO_MEMBER)

    bool load()
    {
        // The versioned soname is opened, so only the runtime library has to be installed.
        return SharedLibrary::open("libgio-2.0.so.0", "GSettings",
                                   {QUILLON_GIO_FUNCTIONS(QUILLON_LIBRARY_SLOT)});
    }
};

const Gio* gio()
{
    // Null when the library could not be loaded; read() reports that as noSchema, as if no schema
    // existed.
    return SharedLibrary::loadedOnce<Gio>();
}

} // namespace

// Returns noSchema when GIO, the schema source or the schema is missing, noKey when the schema
// lacks the key, and key after calling `read` with settings for that schema. Each reference taken
// here is released before returning.
GSettingsKey::Found GSettingsKey::read(const char* schemaId, const char* key,
                                       const std::optional<QString>& schemaDir,
                                       const std::function<void(GSettings*)>& read)
{
    const Gio* g = gio();
    if (!g)
        return Found::noSchema;
    GSettingsSchemaSource* source = nullptr;
    if (schemaDir) {
        // Searches only the compiled schemas in schemaDir, with no parent source; a load error is
        // discarded and leaves source null.
        source = g->g_settings_schema_source_new_from_directory(schemaDir->toUtf8().constData(), nullptr,
                                                                TRUE, nullptr);
    } else if (GSettingsSchemaSource* shared = g->g_settings_schema_source_get_default()) {
        // The default source is borrowed, so a reference is taken here to let a single unref below
        // cover both branches.
        source = g->g_settings_schema_source_ref(shared);
    }
    if (!source)
        return Found::noSchema;
    GSettingsSchema* schema = g->g_settings_schema_source_lookup(source, schemaId, TRUE);
    // Released right after the lookup; the schema reference returned by the lookup is released
    // separately at the end.
    g->g_settings_schema_source_unref(source);
    if (!schema)
        return Found::noSchema;
    Found found = Found::noKey;
    // The key is checked first because GLib treats reading a key its schema lacks as a fatal
    // error.
    if (g->g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g->g_settings_new_full(schema, nullptr, nullptr);
        // Runs synchronously; `settings` is valid only during the callback, since it is released
        // right after.
        read(settings);
        g->g_object_unref(settings);
        found = Found::key;
    }
    g->g_settings_schema_unref(schema);
    return found;
}

std::optional<QString> GSettingsKey::string(const char* schemaId, const char* key,
                                            const std::optional<QString>& schemaDir)
{
    // Stays empty when the schema or the key is missing, or when the value is not a string.
    std::optional<QString> value;
    read(schemaId, key, schemaDir, [&](GSettings* settings) {
        // Only called with settings, so with the library loaded.
        const Gio* g = gio();
        GVariant* variant = g->g_settings_get_value(settings, key);
        // Checking the type first makes a key of another type yield no value instead of a GLib
        // critical.
        if (g->g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING))
            value = QString::fromUtf8(g->g_variant_get_string(variant, nullptr));
        g->g_variant_unref(variant);
    });
    return value;
}

bool GSettingsKey::boolean(GSettings* settings, const char* key)
{
    // Meant for the callback of read(), where `settings` exists only if gio() has loaded, so the
    // pointer is not checked.
    return gio()->g_settings_get_boolean(settings, key);
}

} // namespace quillon::platform::linux_
