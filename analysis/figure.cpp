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
constexpr int height = 640;
// Printed 16 cm wide: 1000 pixels at 159 per inch.
constexpr int svg_resolution = 159;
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

QString french(double value) { return QString::fromStdString(significant(value, ",")); }

QString probability_text(double p) {
    const std::string text = probability(p, ",");
    return QString::fromStdString(text[0] == '<' ? " " + text : " = " + text);
}

// The result of the test: with few drops, the simulated p, which is the one to read.
QString caption(const Statistics& st) {
    const QString line = QStringLiteral("khi2 = %1 ; ddl = %2 ; ").arg(french(st.khi2)).arg(st.ddl);
    if (!st.simule) {
        return line + QStringLiteral("p") + probability_text(st.p);
    }
    return line + QStringLiteral("p simulé%1 (%2 tirages)")
                      .arg(probability_text(st.simule->p))
                      .arg(QString::fromStdString(grouped(st.simule->simulations)));
}

// Why the simulated p is the one shown, and the chi-square law's p that it replaces.
QString warning(const Statistics& st) {
    const double fewest = st.simule->effectif_theorique_min;
    return QStringLiteral(
               "Peu de lâchés : la plus petite case n'attend que %1 ; c'est le p simulé "
               "qui compte, la loi du khi2 (p%2) n'est pas fiable ici.")
        .arg(QString::fromStdString(counted(significant(fewest, ","), fewest, "bille")))
        .arg(probability_text(st.p));
}

QString title(const FigureData& data) {
    return QStringLiteral("Planche de Galton : hauteur %1, %2")
        .arg(data.height)
        .arg(QString::fromStdString(drops_text(data.drops)));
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
        if (data.stats->simule) {
            p.setFont(figure_font(13));
            p.drawText(QRectF(plot.left(), legend_y + 46, plot.width(), 20),
                       Qt::AlignLeft | Qt::AlignVCenter, warning(*data.stats));
        }
    }

    p.setFont(figure_font(22, true));
    p.drawText(QRectF(0, 10, width, 40), Qt::AlignCenter, title(data));
}

}  // namespace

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
        svg.setResolution(svg_resolution);
        svg.setTitle(title(data).toHtmlEscaped());
        QString description = QStringLiteral(
                                  "Histogramme des fréquences observées des dix cases, en "
                                  "pourcentage, et loi binomiale "
                                  "B(%1 ; 1/2) marquée sur chaque case.")
                                  .arg(data.height);
        if (data.stats) description += QStringLiteral(" ") + caption(*data.stats) + ".";
        // QSvgGenerator writes the title and the description as given, unescaped.
        svg.setDescription(description.toHtmlEscaped());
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
