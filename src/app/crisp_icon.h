// Icons drawn as 16-pixel pictures, kept sharp on screens that scale the window.
#pragma once

#include <QIcon>
#include <QString>

namespace pv {

/// The picture of `file` as an icon that also holds it enlarged two and three times, pixel
/// for pixel: a screen at twice the scale shows square pixels, not a blurred enlargement.
QIcon CrispIcon(const QString& file);

/// The program's own icon at every size the package ships, for the window's caption and the
/// task bar.
QIcon ProgramIcon();

} // namespace pv
