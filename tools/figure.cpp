/*
 * Draws a ten-bin histogram and saves it as SVG or PNG. write_figure() makes sure a Qt application
 * exists, then hands a painter on either target to paint(), so both formats share one set of
 * drawing code and coordinates. paint() finds the largest percentage, derives the vertical scale
 * from it through tick_step(), then lays grid, bars, axes, legend and title over a white ground.
 */
#include "tools/figure.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace galton_sim {

namespace {

constexpr int width = 1000;
constexpr int height = 600;
// Spans x 100 to 960 and y 70 to 500: the title goes above, the percent labels to the left, and
// the bin numbers, axis name and legend below.
const QRectF plot(100, 70, 860, 430);  // inside the axes
const QColor bar_colour(70, 120, 190);
const QColor law_colour(200, 40, 40);

// Fonts and painting need a QGuiApplication. The figure never opens a window, so the headless
// platform does, unless the user chose another.
void ensure_application() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Must come before the application is constructed, which is when Qt picks its platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The tool says what went wrong itself; Qt's notes about the session would only be noise.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "galton-sim: %s\n", qPrintable(text));
        }
    });
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "galton-sim";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QGuiApplication> application =
        std::make_unique<QGuiApplication>(argc, argv);
}

// A round step for the percent axis, and the axis' top as a whole number of steps.
double tick_step(double top) {
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        // At most ten steps fit below the top: 24.6 gives 5, since 24.6 / 2 is over 10, and 100
        // gives 10.
        if (top / step <= 10) {
            return step;
        }
    }
    return 25.0;
}

void paint(QPainter& p, const FigureData& data) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width, height), Qt::white);

    double top = 0;
    for (std::size_t k = 0; k < data.frequences.size(); ++k) {
        top = std::max(top, data.frequences[k]);
        if (data.theorie) {
            top = std::max(top, (*data.theorie)[k]);
        }
    }
    // The floor of 1 keeps the scale above zero when all frequencies are 0, as y_of divides by
    // top.
    const double step = tick_step(std::max(top, 1.0));
    // Rounds up to a whole step, so the highest bar stays inside the plot: 24.6 with step 5
    // becomes 25.
    top = std::max(step, std::ceil(top / step) * step);
    // Painter y grows downwards, hence the subtraction: with top 25, 0 % lies at 500, 10 % at 328
    // and 25 % at 70.
    const auto y_of = [&](double percent) { return plot.bottom() - percent / top * plot.height(); };
    const double slot = plot.width() / 10;

    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);

    // Grid and percent ticks.
    for (double v = 0; v <= top + step / 2; v += step) {
        const double y = y_of(v);
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - 70, y - 10, 60, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v));
    }

    // Bars, and the law as a mark across each bin.
    for (int k = 0; k < 10; ++k) {
        const double left = plot.left() + k * slot;
        const double f = data.frequences[static_cast<std::size_t>(k)];
        // The bar fills the middle 70 % of its slot; the law's mark takes 90 %, so it sticks out
        // on both sides and stays visible when it crosses the bar.
        p.fillRect(QRectF(left + slot * 0.15, y_of(f), slot * 0.7, plot.bottom() - y_of(f)),
                   bar_colour);
        p.setPen(Qt::black);
        p.drawText(QRectF(left, plot.bottom() + 6, slot, 22), Qt::AlignCenter, QString::number(k));
        if (data.theorie) {
            const double y = y_of((*data.theorie)[static_cast<std::size_t>(k)]);
            p.setPen(QPen(law_colour, 4, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(left + slot * 0.05, y), QPointF(left + slot * 0.95, y));
        }
    }

    // Axes and their names.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawText(QRectF(plot.left(), plot.bottom() + 34, plot.width(), 24), Qt::AlignCenter,
               QStringLiteral("case"));
    // After the turn, x runs up the page, so the text box is as wide as the plot is high. Without
    // the restore, the legend and title would be turned too.
    p.save();
    p.translate(30, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter,
               QStringLiteral("fréquence (%)"));
    p.restore();

    // Legend.
    const double legend_y = plot.bottom() + 70;
    p.fillRect(QRectF(plot.left(), legend_y - 8, 30, 16), bar_colour);
    p.drawText(QRectF(plot.left() + 40, legend_y - 12, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("fréquences observées"));
    if (data.theorie) {
        p.setPen(QPen(law_colour, 4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(plot.left() + 300, legend_y), QPointF(plot.left() + 330, legend_y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() + 340, legend_y - 12, 400, 24),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("loi binomiale B(%1 ; 1/2)").arg(data.height));
    }

    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 15, width, 40), Qt::AlignCenter,
               QStringLiteral("Planche de Galton : hauteur %1, %2 lachés")
                   .arg(data.height)
                   .arg(data.drops));
}

}  // namespace

bool write_figure(const std::string& path, const FigureData& data) {
    ensure_application();
    const QString file = QString::fromStdString(path);
    // Only "svg" is told apart: any other extension, or none, gets PNG data.
    if (figure_format(path) == "svg") {
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(QStringLiteral("Planche de Galton"));
        QPainter p;
        if (!p.begin(&svg)) {
            return false;
        }
        paint(p, data);
        return p.end();
    }
    QImage image(width, height, QImage::Format_RGB32);
    {
        // The painter must be gone before the image is saved, hence the inner block. The image
        // starts with undefined pixels, which paint() covers with its white fill.
        QPainter p(&image);
        paint(p, data);
    }
    return image.save(file, "PNG");
}

}  // namespace galton_sim
