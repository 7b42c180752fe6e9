#include "analysis/figure.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "analysis/wording.h"

namespace analysis {

namespace {

constexpr int width = 1000;
constexpr int height = 600;
const QRectF plot(100, 60, 860, 400);  // inside the axes
const QColor bar_colour(70, 120, 190);
// Dark, on a white outline: it stays plain on the bars once printed in grey.
const QColor law_colour(120, 20, 20);

// A font named, not the application's, and drawn the same on every platform: grey antialiasing,
// no hinting from the desktop's settings.
QFont figure_font(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

// The law's mark at height y, from x0 to x1.
void law_mark(QPainter& p, double x0, double x1, double y) {
    p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.setPen(QPen(law_colour, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// A real with a decimal comma, as a French reader writes it.
QString french(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace('.', ',');
}

QString probability(double p) {
    return p < 0.0005 ? QStringLiteral("< 0,001") : QStringLiteral("= ") + french(p, 3);
}

QString caption(const Statistics& st) {
    QString line = QStringLiteral("khi2 = %1 ; ddl = %2 ; p %3")
                       .arg(french(st.khi2, 2))
                       .arg(st.ddl)
                       .arg(probability(st.p));
    if (st.simule) {
        line += QStringLiteral(" ; p-simule %1 (%2 tirages)")
                    .arg(probability(st.simule->p))
                    .arg(st.simule->simulations);
    }
    return line;
}

void paint(QPainter& p, const FigureData& data) {
    const std::array<double, 10> law = binomial_percentages(data.height);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, width, height), Qt::white);

    // The percent axis goes up in fives to 50, in tens beyond: the law's top is at least 24.6.
    double top = 0;
    for (std::size_t k = 0; k < data.frequences.size(); ++k) {
        top = std::max({top, data.frequences[k], law[k]});
    }
    const int step = top <= 50 ? 5 : 10;
    const int top_tick = std::max(step, static_cast<int>(std::ceil(top / step)) * step);
    const auto y_of = [&](double percent) {
        return plot.bottom() - percent / top_tick * plot.height();
    };
    const double slot = plot.width() / 10;

    p.setFont(figure_font(16));
    for (int v = 0; v <= top_tick; v += step) {
        const double y = y_of(v);
        p.setPen(QPen(QColor(220, 220, 220), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - 70, y - 10, 60, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v));
    }

    // Bars, and the law's mark over each bin it reaches, narrower than the bar so that a bar as
    // low as its mark still shows on either side of it.
    for (int k = 0; k < 10; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double left = plot.left() + k * slot;
        const double y = y_of(data.frequences[i]);
        p.fillRect(QRectF(left + slot * 0.15, y, slot * 0.7, plot.bottom() - y), bar_colour);
        p.setPen(Qt::black);
        p.drawText(QRectF(left, plot.bottom() + 6, slot, 22), Qt::AlignCenter, QString::number(k));
        if (k <= data.height) {
            law_mark(p, left + slot * 0.3, left + slot * 0.7, y_of(law[i]));
        }
    }

    // Axes and their names.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawText(QRectF(plot.left(), plot.bottom() + 30, plot.width(), 24), Qt::AlignCenter,
               QStringLiteral("case"));
    p.save();
    p.translate(30, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter,
               QStringLiteral("fréquence (%)"));
    p.restore();

    // Legend, and the test of fit when there is one.
    const double legend_y = plot.bottom() + 78;
    p.fillRect(QRectF(plot.left(), legend_y - 8, 30, 16), bar_colour);
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.left() + 40, legend_y - 12, 250, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("fréquences observées"));
    law_mark(p, plot.left() + 300, plot.left() + 330, legend_y);
    p.setPen(Qt::black);
    p.drawText(QRectF(plot.left() + 340, legend_y - 12, 400, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("loi binomiale B(%1 ; 1/2)").arg(data.height));
    if (data.stats) {
        p.drawText(QRectF(plot.left(), legend_y + 22, plot.width(), 24),
                   Qt::AlignLeft | Qt::AlignVCenter, caption(*data.stats));
    }

    p.setFont(figure_font(22, true));
    p.drawText(QRectF(0, 10, width, 40), Qt::AlignCenter,
               QStringLiteral("Planche de Galton : hauteur %1, %2")
                   .arg(data.height)
                   .arg(QString::fromStdString(drops_text(data.drops))));
}

}  // namespace

std::string drops_text(std::int32_t drops) {
    return grouped(drops) + (drops == 1 ? " lâché" : " lâchés");
}

std::string figure_format(const std::string& path) {
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.') {
        return {};
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "svg" || extension == "png" ? extension : std::string();
}

std::string figure_bytes(const FigureData& data, const std::string& format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        svg.setTitle(QStringLiteral("Planche de Galton"));
        QPainter p(&svg);
        paint(p, data);
    } else {
        QImage image(width, height, QImage::Format_RGB32);
        {
            QPainter p(&image);
            paint(p, data);
        }
        // In memory, the PNG writer cannot fail for want of room or rights.
        image.save(&buffer, "PNG");
    }
    return buffer.data().toStdString();
}

std::string write_figure(const std::string& path, const FigureData& data) {
    const std::string format = figure_format(path);
    if (format.empty()) {
        return "le nom du fichier ne finit pas par .svg ou .png";
    }
    const std::string bytes = figure_bytes(data, format);
    QSaveFile file(QString::fromStdString(path));
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return error_cause(errno);
    }
    errno = 0;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        const int error = errno;
        file.cancelWriting();
        return error_cause(error);
    }
    errno = 0;
    if (!file.commit()) {
        return error_cause(errno);
    }
    return {};
}

std::string error_cause(int error_number) {
    switch (error_number) {
        case ENOSPC:
            return "plus de place disponible";
        case EDQUOT:
            return "quota de disque dépassé";
        case EFBIG:
            return "fichier trop grand";
        case EACCES:
        case EPERM:
            return "permission refusée";
        case EROFS:
            return "système de fichiers en lecture seule";
        case ENOENT:
            return "dossier ou fichier introuvable";
        case ENOTDIR:
            return "un élément du chemin n'est pas un dossier";
        case EISDIR:
            return "c'est un dossier";
        case ENAMETOOLONG:
            return "nom de fichier trop long";
        case EIO:
            return "erreur d'entrée-sortie";
        case EPIPE:
            return "tube fermé";
        case EBADF:
            return "sortie fermée";
        case 0:
            return "erreur inconnue";
        default:
            return "erreur système " + std::to_string(error_number) + " (" +
                   std::strerror(error_number) + ")";
    }
}

}  // namespace analysis
