// Conversions between the platform's types and Qt's, shared by the Qt half of the layer.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>

#include "platform/canvas.h"
#include "platform/controls.h"

namespace platform {

inline QColor to_qcolor(TColor c) { return QColor(red_of(c), green_of(c), blue_of(c)); }
inline QRect to_qrect(const TRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline QString to_qstring(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A rectangle of device pixels in Qt's logical pixels, grown to whole pixels.
inline QRect from_device_pixels(const QRect& device, qreal ratio) {
    return QRectF(device.x() / ratio, device.y() / ratio, device.width() / ratio,
                  device.height() / ratio)
        .toAlignedRect();
}

// The designer's face does not exist here; this one has close metrics and ships everywhere.
QFont to_qfont(const TFont& font);

}  // namespace platform
