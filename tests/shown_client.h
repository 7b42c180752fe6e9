// What the window system shows of a form's client area: the window's backing store, not a
// repaint (QWidget::grab would repaint the client, paint handlers included).
#pragma once

#include <QImage>
#include <QScreen>
#include <QWidget>

#include "platform/form.h"
#include "platform/qt/widgets.h"

inline QImage shown_client(const platform::TForm& form) {
    QWidget* w = platform::window(form);
    const QPoint at = platform::client(form)->mapTo(w, QPoint(0, 0));
    return w->screen()
        ->grabWindow(w->winId(), at.x(), at.y(), platform::client(form)->width(),
                     platform::client(form)->height())
        .toImage();
}
