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
#include <cstring>

namespace analysis {

namespace {

// Printed 16 cm wide: 1000 pixels at 159 per inch.
constexpr int svg_resolution = 159;

QColor colour(Colour c) { return QColor(c.r, c.g, c.b); }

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

Qt::Alignment alignment(Text::Align align) {
    switch (align) {
        case Text::Align::left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case Text::Align::right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Text::Align::centre:
            break;
    }
    return Qt::AlignCenter;
}

// Draws the shapes in their order. The painter's pen and font carry from one shape to the next
// and an SVG writes them out around each shape, so they are set as the figure always set them and
// its SVG stays the same to the byte: a text keeps the pen in hand when it has the text's colour
// (the axes' names, the axes' 2-pixel pen), but not after a fill.
void paint(QPainter& p, const FigureLayout& figure) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, figure.width, figure.height), colour(figure.background));
    // The first text's font from the first line on.
    const auto first_text =
        std::find_if(figure.shapes.begin(), figure.shapes.end(),
                     [](const Shape& s) { return std::holds_alternative<Text>(s); });
    int pixels = 0;
    bool bold = false;
    const auto set_font = [&](int text_pixels, bool text_bold) {
        if (pixels == text_pixels && bold == text_bold) return;
        pixels = text_pixels;
        bold = text_bold;
        p.setFont(figure_font(pixels, bold));
    };
    if (first_text != figure.shapes.end()) {
        const Text& t = std::get<Text>(*first_text);
        set_font(t.pixels, t.bold);
    }
    bool after_fill = false;
    for (const Shape& shape : figure.shapes) {
        if (const auto* box = std::get_if<FilledBox>(&shape)) {
            p.fillRect(QRectF(box->box.x, box->box.y, box->box.width, box->box.height),
                       colour(box->colour));
            after_fill = true;
            continue;
        }
        if (const auto* line = std::get_if<Line>(&shape)) {
            p.setPen(QPen(colour(line->colour), line->width, Qt::SolidLine,
                          line->flat_ends ? Qt::FlatCap : Qt::SquareCap));
            p.drawLine(QPointF(line->x0, line->y0), QPointF(line->x1, line->y1));
        } else {
            const Text& t = std::get<Text>(shape);
            if (after_fill || p.pen().color() != colour(t.colour)) p.setPen(colour(t.colour));
            set_font(t.pixels, t.bold);
            const QString text = QString::fromStdString(t.text);
            if (t.upward) {
                p.save();
                p.translate(t.box.x + t.box.width / 2, t.box.y + t.box.height / 2);
                p.rotate(-90);
                p.drawText(QRectF(-t.box.height / 2, -t.box.width / 2, t.box.height, t.box.width),
                           alignment(t.align), text);
                p.restore();
            } else {
                p.drawText(QRectF(t.box.x, t.box.y, t.box.width, t.box.height), alignment(t.align),
                           text);
            }
        }
        after_fill = false;
    }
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
    const FigureLayout figure = figure_layout(data);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (format == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(figure.width, figure.height));
        svg.setViewBox(QRect(0, 0, figure.width, figure.height));
        svg.setResolution(svg_resolution);
        // QSvgGenerator writes the title and the description as given, unescaped.
        svg.setTitle(QString::fromStdString(figure.title).toHtmlEscaped());
        svg.setDescription(QString::fromStdString(figure.description).toHtmlEscaped());
        QPainter p(&svg);
        paint(p, figure);
    } else {
        QImage image(figure.width, figure.height, QImage::Format_RGB32);
        {
            QPainter p(&image);
            paint(p, figure);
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
