/*
 * Builds a dark palette from a few base colours, with the bevel shades derived from the window
 * colour, and picks a failure red by how light a palette's Base role is.
 */
#include "ui/dark_palette.h"

#include <QColor>

namespace gw {

QPalette darkPalette() {
    const QColor window(0x2b, 0x2d, 0x30);
    const QColor base(0x1e, 0x1f, 0x22);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor muted(0x80, 0x80, 0x80);
    const QColor highlight(0x3d, 0x7a, 0xd6);
    // Constructing from one colour fills every role from it; the calls below then overwrite the
    // roles that must differ.
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    palette.setColor(QPalette::Link, QColor(0x6c, 0xb0, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // lighter(150) raises brightness by half and darker(130) divides it by 1.3, so the bevel
    // shades stay ordered Light, Midlight, window, Mid, Dark.
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(130));
    palette.setColor(QPalette::Dark, window.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    // Disabled editors take the window colour as their ground, so they no longer stand out as
    // fields.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

// A failure text in red that stays readable on the palette's ground.
QColor failureColour(const QPalette& palette) {
    // Qt lightness runs 0 to 255. For darkPalette's Base it is (0x22 + 0x1e) / 2 = 32, below 128,
    // so the light red is chosen.
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(0xff, 0x7a, 0x7a) : QColor(0xb0, 0x00, 0x00);
}

}  // namespace gw
