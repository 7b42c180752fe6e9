// What the window system shows of a form's client area: the window's backing store, not a
// repaint (QWidget::grab would repaint the client, paint handlers included).
#pragma once

#include <QImage>
#include <QScreen>
#include <QWidget>

#include "platform/form.h"

inline QImage shown_client(const platform::TForm& form) {
    QWidget* w = form.window();
    const QPoint at = form.client()->mapTo(w, QPoint(0, 0));
    return w->screen()
        ->grabWindow(w->winId(), at.x(), at.y(), form.client()->width(), form.client()->height())
        .toImage();
}
