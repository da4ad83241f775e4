// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "FormPalette.h"

#include <QWidget>

namespace {

struct RoleColour {
    QPalette::ColorRole Role;
    QRgb Normal; // the active and inactive groups
    QRgb Disabled;
};

// Spelled out rather than taken from a style: a style's standard palette may follow the
// desktop's colour scheme, which is what these windows must not do.
constexpr RoleColour Colours[] = {
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::NoRole, 0xff000000, 0xff000000},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
};

} // namespace

QPalette FormPalette() {
    QPalette palette;
    for (const RoleColour& c : Colours) {
        const QColor normal = QColor::fromRgba(c.Normal);
        palette.setColor(QPalette::Active, c.Role, normal);
        palette.setColor(QPalette::Inactive, c.Role, normal);
        palette.setColor(QPalette::Disabled, c.Role, QColor::fromRgba(c.Disabled));
    }
    return palette;
}

void UseFormPalette(QWidget* form) {
    // The roles that the form description set stay; every other one becomes ours. Every role is
    // then the form's own, so that no desktop palette shows through, now or when it changes:
    // resolve() on a palette that sets nothing would hand back ours marked as setting nothing.
    const QPalette ours = FormPalette();
    QPalette merged = form->palette().resolve(ours);
    merged.setResolveMask(ours.resolveMask());
    form->setPalette(merged);
}
