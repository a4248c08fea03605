// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "linux/GSettingsKey.h"

namespace quillon::platform::linux_ {

GSettingsKey::Found GSettingsKey::read(const char* schemaId, const char* key,
                                       const std::optional<QString>& schemaDir,
                                       const std::function<void(GSettings*)>& read)
{
    GSettingsSchemaSource* source = nullptr;
    if (schemaDir) {
        source = g_settings_schema_source_new_from_directory(schemaDir->toUtf8().constData(), nullptr, TRUE,
                                                             nullptr);
    } else if (GSettingsSchemaSource* shared = g_settings_schema_source_get_default()) {
        source = g_settings_schema_source_ref(shared);
    }
    if (!source)
        return Found::noSchema;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    g_settings_schema_source_unref(source);
    if (!schema)
        return Found::noSchema;
    Found found = Found::noKey;
    if (g_settings_schema_has_key(schema, key)) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        read(settings);
        g_object_unref(settings);
        found = Found::key;
    }
    g_settings_schema_unref(schema);
    return found;
}

std::optional<QString> GSettingsKey::string(const char* schemaId, const char* key,
                                            const std::optional<QString>& schemaDir)
{
    std::optional<QString> value;
    read(schemaId, key, schemaDir, [&](GSettings* settings) {
        GVariant* variant = g_settings_get_value(settings, key);
        if (g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING))
            value = QString::fromUtf8(g_variant_get_string(variant, nullptr));
        g_variant_unref(variant);
    });
    return value;
}

} // namespace quillon::platform::linux_
