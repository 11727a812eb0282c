/*
 * Builds icons that hold several pixmap sizes, so that Qt can choose one to suit the size it
 * paints.
 */
#include "crisp_icon.h"

#include <QPixmap>

namespace pv {

QIcon CrispIcon(const QString& file) {
    const QPixmap picture(file);
    QIcon icon(picture);
    // A 16-pixel picture gains copies of 32 and 48 pixels; FastTransformation repeats pixels and
    // does not blend them.
    for (const int scale : {2, 3})
        icon.addPixmap(
            picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return icon;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/polyvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace pv
