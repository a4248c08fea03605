#pragma once

// Windows on the root of a desktop test's X server. Include only from
// tests/desktop.

#include "linux/Ewmh.h"
#include "linux/X11Connection.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdlib>
#include <optional>
#include <vector>

namespace quillon::testing {

/// The class part of WM_CLASS ("Quillon" of "quillon\0Quillon\0").
inline QString windowClass(platform::linux_::X11Connection& x, xcb_window_t window)
{
    platform::linux_::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr));
    if (!reply)
        return {};
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
}

/// The children of `window`, bottom first.
inline std::vector<xcb_window_t> childWindows(platform::linux_::X11Connection& x, xcb_window_t window)
{
    platform::linux_::XcbReply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* list = xcb_query_tree_children(reply.get());
    return {list, list + xcb_query_tree_children_length(reply.get())};
}

struct TopWindow {
    xcb_window_t id;
    QRect geometry;
};

/// Override-redirect windows mapped on the root: the window manager keeps no
/// list of them, so they are found in the window tree itself.
inline std::vector<TopWindow> overrideRedirectWindows(platform::linux_::X11Connection& x)
{
    using platform::linux_::XcbReply;
    std::vector<TopWindow> result;
    XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr));
    if (!tree)
        return result;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x.get(), xcb_get_window_attributes(x.get(), children[i]), nullptr));
        if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), children[i]), nullptr));
        if (geometry)
            result.push_back(
                {children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
    }
    return result;
}

/// The override-redirect window whose top left corner is at `corner`, within
/// a pixel (a menu opened at the pointer).
inline std::optional<QRect> overrideRedirectWindowAt(platform::linux_::X11Connection& x, QPoint corner)
{
    for (const TopWindow& w : overrideRedirectWindows(x)) {
        if (std::abs(w.geometry.left() - corner.x()) <= 1 && std::abs(w.geometry.top() - corner.y()) <= 1)
            return w.geometry;
    }
    return std::nullopt;
}

/// The root window's width.
inline int screenWidth(platform::linux_::X11Connection& x)
{
    platform::linux_::XcbReply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), x.root()), nullptr));
    return root ? root->width : 0;
}

/// A bar at the notch: at the top, across the screen's centre, as high as
/// the notch with the strip below it.
inline std::optional<QRect> notchBar(platform::linux_::X11Connection& x)
{
    const int centre = screenWidth(x) / 2;
    for (const TopWindow& w : overrideRedirectWindows(x)) {
        const QRect& g = w.geometry;
        if (g.top() == 0 && g.left() < centre && g.right() > centre && g.height() >= 20 && g.height() <= 60)
            return g;
    }
    return std::nullopt;
}

/// Light pixels (text, a glyph) in a part of the screen as it shows: none
/// where a window is mapped but nothing is drawn on the dark desktop.
inline int lightPixels(platform::linux_::X11Connection& x, const QRect& area)
{
    platform::linux_::XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        x.get(),
        xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr));
    if (!image)
        return -1;
    const uint8_t* data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    int light = 0;
    for (int i = 0; i + 3 < length; i += 4)
        light += (data[i] + data[i + 1] + data[i + 2]) > 3 * 96;
    return light;
}

/// The active window and its client area on the root; none without one.
inline std::optional<TopWindow> activeWindow(platform::linux_::X11Connection& x)
{
    using platform::linux_::XcbReply;
    const auto active = platform::linux_::Ewmh(x).windowValue(x.root(), "_NET_ACTIVE_WINDOW");
    if (!active || !*active)
        return std::nullopt;
    xcb_connection_t* c = x.get();
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, *active), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, *active, x.root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return TopWindow{*active, QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)};
}

/// The centre of the active window, on the root; none without one.
inline std::optional<QPoint> activeWindowCentre(platform::linux_::X11Connection& x)
{
    const auto active = activeWindow(x);
    if (!active)
        return std::nullopt;
    return QPoint(active->geometry.x() + active->geometry.width() / 2,
                  active->geometry.y() + active->geometry.height() / 2);
}

} // namespace quillon::testing
