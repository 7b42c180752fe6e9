// The figure read as a reader reads it: the SVG's texts, where its bars, marks and ticks stand
// against the axes, and the PNG showing the same drawing, region by region.

#include "analysis/figure.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Draws figures and judges them from their bytes alone. parse_svg turns an SVG into a Drawing of
// texts, rectangles and line segments in page coordinates; plot_area and ticks then recover the
// axes and the scale from it, so bars and marks are measured against what a reader would see and
// not against fixed pixels. The PNG is compared with a raster of the same SVG. The tests that draw
// start with ensure_application, because Qt's fonts need a running QGuiApplication; the last one
// just checks the wording of errno values and draws nothing.
void ensure_application() {
    // QGuiApplication keeps a reference to argc and the argv pointer for its whole life, so these
    // are static and built before it; locals would dangle after the first call.
    static int argc = 1;
    static char name[] = "figure_test";
    static char* argv[] = {name, nullptr};
    // Built on the first call and reused by later ones: Qt accepts a single application object at
    // a time, and the tests can run in any order or alone.
    static QGuiApplication application(argc, argv);
}

// What the SVG draws, each item in the drawing's own coordinates.
struct Text {
    std::string text;
    QPointF at;  // start of the baseline
    // As written in font-size: parse_svg maps the position through the group's matrix but leaves
    // this number unscaled.
    double size = 0;
    bool bold = false;
    bool upright = true;  // not rotated
};
struct Rect {
    QRectF rect;
    QColor fill;
};
// One straight segment. A polyline of n points gives n - 1 of these, all with the stroke and width
// of its group.
struct Line {
    QPointF from, to;
    QColor stroke;
    double width = 0;
};
struct Drawing {
    std::vector<Text> texts;
    std::vector<Rect> rects;
    std::vector<Line> lines;

    // Exact match, first in document order, nullptr when absent. The pointer goes into texts, so
    // it holds while the Drawing lives and its vector is unchanged.
    const Text* text(const std::string& s) const {
        for (const Text& t : texts) {
            if (t.text == s) {
                return &t;
            }
        }
        return nullptr;
    }
};

// SVG lists the six numbers in the order QTransform's constructor takes them:
// "matrix(1,0,0,1,30,40)" moves by (30, 40). Anything without exactly six numbers,
// "translate(30,40)" included, comes back as the identity.
QTransform parse_matrix(const QString& attribute) {
    // matrix(a,b,c,d,e,f)
    const QString inside = attribute.section('(', 1).section(')', 0, 0);
    const QStringList v = inside.split(',');
    if (v.size() != 6) {
        return {};
    }
    return QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                      v[4].toDouble(), v[5].toDouble());
}

// Walks the XML once with a stack of groups, since fill, stroke, width and matrix are read from
// the enclosing g and not from the shape. Just g, text, rect and polyline are understood; a figure
// drawn with other elements, such as path, would lose those items here without an error.
Drawing parse_svg(const std::string& bytes) {
    Drawing d;
    struct Group {
        // A colour that no group sets stays an invalid QColor, which equals none of the colours
        // the tests look for.
        QColor fill, stroke;
        double width = 1;
        QTransform transform;
        std::string font_weight;
    };
    // The bottom entry stands for the document outside any g, so back() is valid from the first
    // element on. Well-formed XML pops as many groups as it pushes and leaves this one in place.
    std::vector<Group> groups{Group{}};
    QXmlStreamReader xml(QByteArray::fromStdString(bytes));
    // atEnd() is also true after a parse error, so broken XML ends the loop and is reported below.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"g") {
            groups.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const Group& g = groups.back();
        if (xml.name() == u"g") {
            // A copy, so that a nested g inherits what it does not set. It is also needed for
            // memory: push_back may move the vector's storage, after which g would dangle.
            Group next = g;
            if (a.hasAttribute("fill")) next.fill = QColor(a.value("fill").toString());
            if (a.hasAttribute("stroke")) next.stroke = QColor(a.value("stroke").toString());
            // A group's matrix replaces the inherited one instead of being multiplied by it, so
            // each matrix is read as leading straight from the group to the page.
            if (a.hasAttribute("stroke-width")) next.width = a.value("stroke-width").toDouble();
            if (a.hasAttribute("transform"))
                next.transform = parse_matrix(a.value("transform").toString());
            groups.push_back(next);
        } else if (xml.name() == u"text") {
            Text t;
            t.at = g.transform.map(QPointF(a.value("x").toDouble(), a.value("y").toDouble()));
            t.size = a.value("font-size").toDouble();
            // Weights are expected as numbers; the word "bold" would convert to 0 and count as not
            // bold.
            t.bold = a.value("font-weight").toInt() >= 600;
            // TxNone and TxTranslate are the two lowest types, so a scaled text counts as not
            // upright too, and the checks on upright texts skip it.
            t.upright = g.transform.isIdentity() || g.transform.type() <= QTransform::TxTranslate;
            // Moves the reader on to the closing tag. A child element inside the text would raise
            // an error in the reader, which the check after the loop reports.
            t.text = xml.readElementText().toStdString();
            d.texts.push_back(t);
        } else if (xml.name() == u"rect") {
            const QRectF r(a.value("x").toDouble(), a.value("y").toDouble(),
                           a.value("width").toDouble(), a.value("height").toDouble());
            // mapRect gives the upright bounding box, which is the rectangle itself as long as the
            // group's matrix does not turn it.
            d.rects.push_back({g.transform.mapRect(r), g.fill});
        } else if (xml.name() == u"polyline") {
            // Points are "x,y" pairs parted by spaces; skipping empty parts keeps a trailing space
            // from adding a false point at (0, 0).
            const QStringList points = a.value("points").toString().split(' ', Qt::SkipEmptyParts);
            std::vector<QPointF> p;
            for (const QString& xy : points) {
                p.push_back(g.transform.map(
                    QPointF(xy.section(',', 0, 0).toDouble(), xy.section(',', 1, 1).toDouble())));
            }
            // Starting at 1 pairs each point with the one before it; with no point or a single
            // one, no segment is added.
            for (std::size_t i = 1; i < p.size(); ++i) {
                d.lines.push_back({p[i - 1], p[i], g.stroke, g.width});
            }
        }
    }
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot stand
    // in a function that returns one. The caller gets what was read up to the error.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return d;
}

// Bars and marks are recognised by colour alone, so these two must equal the colours the figure is
// drawn in. With another shade the loops below would find nothing to measure.
const QColor bar_colour(70, 120, 190);
const QColor law_colour(120, 20, 20);

// The plot area: the two axes, the thick black lines from the origin.
QRectF plot_area(const Drawing& d) {
    std::optional<Line> x_axis, y_axis;
    for (const Line& l : d.lines) {
        // The width of 2 keeps thinner black lines from passing for an axis.
        if (l.stroke != QColor(Qt::black) || l.width < 2) continue;
        // Exact equality tells a horizontal line from a vertical one, and a slanted line is
        // neither. If several lines qualify, the last drawn is kept.
        if (l.from.y() == l.to.y()) x_axis = l;
        if (l.from.x() == l.to.x()) y_axis = l;
    }
    if (!x_axis || !y_axis) {
        // Recorded without stopping, as the function must return something; the SVG test then
        // stops on the empty rectangle.
        ADD_FAILURE() << "no axes";
        return {};
    }
    // The horizontal axis gives left and right, the vertical one top and bottom; min and max make
    // the result the same whichever end a line was drawn from.
    return QRectF(QPointF(std::min(x_axis->from.x(), x_axis->to.x()),
                          std::min(y_axis->from.y(), y_axis->to.y())),
                  QPointF(std::max(x_axis->from.x(), x_axis->to.x()),
                          std::max(y_axis->from.y(), y_axis->to.y())));
}

struct Tick {
    double value, y;
};

// The numbers left of the vertical axis, top to bottom, at the height of their middle.
std::vector<Tick> ticks(const Drawing& d, const QRectF& plot) {
    // Document order is not relied on: labels are picked by place and by being numbers, then
    // sorted.
    std::vector<Tick> all;
    for (const Text& t : d.texts) {
        // The margin of 10 lets in the label 0, whose middle is on the axis and whose baseline is
        // therefore lower: by 7 for a size of 20.
        if (t.upright && t.at.x() < plot.left() && t.at.y() < plot.bottom() + 10) {
            bool ok = false;
            const double v = QString::fromStdString(t.text).toDouble(&ok);
            if (ok) all.push_back({v, t.at.y() - t.size * 0.35});  // a digit's middle
        }
    }
    // y grows downwards, so the smallest y comes first and the largest value is at the front.
    std::sort(all.begin(), all.end(), [](const Tick& a, const Tick& b) { return a.y < b.y; });
    return all;
}

// Counts are for bins 0, 1, 2 and on; bins not given keep FigureData's initial value. The counts
// must not be more than frequences can hold, nor add up to 0, since their sum is the divisor.
analysis::FigureData data_of(std::int32_t height, std::vector<std::int32_t> counts) {
    analysis::FigureData data;
    data.height = height;
    // The total has to be complete before any percentage is taken, hence two loops: {1, 3, 1}
    // gives 5 drops, then 20, 60 and 20.
    for (std::size_t k = 0; k < counts.size(); ++k) {
        data.drops += counts[k];
    }
    for (std::size_t k = 0; k < counts.size(); ++k) {
        data.frequences[k] = counts[k] * 100.0 / data.drops;
    }
    return data;
}

// Puts in statistics by hand, so the wording of the caption is tested apart from their
// computation. ddl is the height; leaving simule out stands for a run with no simulated p, and so
// with no warning.
analysis::FigureData with_stats(analysis::FigureData data, double khi2, double p,
                                std::optional<analysis::SimulatedP> simule = {}) {
    analysis::Statistics st;
    st.khi2 = khi2;
    st.ddl = data.height;
    st.p = p;
    st.simule = simule;
    data.stats = st;
    return data;
}

// A run and what its drawing must say. The strings are compared to the character, no-break spaces
// and decimal commas included. In these cases a value that three digits hold exactly is written
// short (6, or 0,6), while a rounded one keeps its zeros: 4.999 becomes 5,00.
struct Case {
    const char* name;
    analysis::FigureData data;
    std::string title;
    std::string legend;
    std::vector<std::string> ticks;  // bottom to top
    // One entry per bin of the law, height + 1 in number; the test checks the length before
    // comparing.
    std::vector<double> law;         // percent, bins 0 to E
    std::string caption;             // none when empty
    std::string warning;             // the line under it when the simulated p applies
};

std::vector<Case> cases() {
    return {
        {"height 9, 1000 drops: a bar above the law's top, 0.2 % bars",
         with_stats(data_of(9, {2, 19, 65, 177, 239, 258, 152, 72, 13, 3}), 4.999111111, 0.8343857,
                    analysis::SimulatedP{1.953125, 0.8348616514, 100000}),
         "Planche de Galton : hauteur 9, 1\u00a0000 lâchés",
         "loi binomiale B(9 ; 1/2)",
         {"0", "5", "10", "15", "20", "25", "30"},
         {0.1953125, 1.7578125, 7.03125, 16.40625, 24.609375, 24.609375, 16.40625, 7.03125,
          1.7578125, 0.1953125},
         "khi2 = 5,00 ; ddl = 9 ; p simulé = 0,835 (100\u00a0000 tirages)",
         "Peu de lâchés : la plus petite case n'attend que 1,95 bille ; c'est le p simulé qui "
         "compte, la loi du khi2 (p = 0,834) n'est pas fiable ici."},
        {"height 1, 2 drops: a top of 50 exactly",
         data_of(1, {1, 1}),
         "Planche de Galton : hauteur 1, 2 lâchés",
         "loi binomiale B(1 ; 1/2)",
         {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50"},
         {50, 50},
         "",
         ""},
        {"height 4, one drop: a top of 100 exactly",
         with_stats(data_of(4, {0, 0, 1}), 1.6666667, 0.7967,
                    analysis::SimulatedP{0.0625, 0.6, 1000}),
         "Planche de Galton : hauteur 4, 1 lâché",
         "loi binomiale B(4 ; 1/2)",
         {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"},
         {6.25, 25, 37.5, 25, 6.25},
         "khi2 = 1,67 ; ddl = 4 ; p simulé = 0,6 (1\u00a0000 tirages)",
         "Peu de lâchés : la plus petite case n'attend que 0,0625 bille ; c'est le p simulé qui "
         "compte, la loi du khi2 (p = 0,797) n'est pas fiable ici."},
        {"height 2, 5 drops: 60 %, a p too small to write",
         with_stats(data_of(2, {1, 3, 1}), 41.25, 0.00041),
         "Planche de Galton : hauteur 2, 5 lâchés",
         "loi binomiale B(2 ; 1/2)",
         {"0", "10", "20", "30", "40", "50", "60"},
         {25, 50, 25},
         "khi2 = 41,2 ; ddl = 2 ; p < 0,001",
         ""},
        {"height 2, 6 drops: p just below 0,05, a simulated p below 0,001",
         with_stats(data_of(2, {4, 2}), 6, 0.049787068367863944,
                    analysis::SimulatedP{1.5, 0.000999, 1000}),
         "Planche de Galton : hauteur 2, 6 lâchés",
         "loi binomiale B(2 ; 1/2)",
         {"0", "10", "20", "30", "40", "50", "60", "70"},
         {25, 50, 25},
         "khi2 = 6 ; ddl = 2 ; p simulé < 0,001 (1\u00a0000 tirages)",
         "Peu de lâchés : la plus petite case n'attend que 1,5 bille ; c'est le p simulé qui "
         "compte, la loi du khi2 (p = 0,0498) n'est pas fiable ici."},
    };
}

// The law's marks: dark lines over a wider white one, the outline that keeps them plain on a bar.
std::vector<Line> marks(const Drawing& d) {
    // The legend's sample has the law's colour and is returned as well; callers that measure marks
    // against the plot must leave it out by its height on the page.
    std::vector<Line> all;
    for (const Line& l : d.lines) {
        if (l.stroke == law_colour) all.push_back(l);
    }
    return all;
}

// The order matters: texts first, then the plot area, then the scale from the tick labels, and
// last the bars and marks measured with that scale. A failed ASSERT ends the whole test, later
// cases included, and is used where the next lines need the value.
TEST(Figure, SvgSaysWhatTheRunIs) {
    ensure_application();
    for (const Case& c : cases()) {
        const Drawing d = parse_svg(analysis::figure_bytes(c.data, "svg"));
        const Text* title = d.text(c.title);
        ASSERT_NE(title, nullptr) << c.name << ": no title '" << c.title << "'";
        EXPECT_TRUE(title->bold) << c.name;
        EXPECT_NE(d.text(c.legend), nullptr) << c.name << ": no legend '" << c.legend << "'";
        EXPECT_NE(d.text("fréquences observées"), nullptr) << c.name;
        EXPECT_NE(d.text("case"), nullptr) << c.name;
        const Text* y_name = d.text("fréquence (%)");
        ASSERT_NE(y_name, nullptr) << c.name;
        // The name is turned to run along the axis, so its matrix is more than a translation.
        EXPECT_FALSE(y_name->upright) << c.name << ": the vertical axis' name runs along it";
        if (c.caption.empty()) {
            // rfind with position 0 looks at the start of the string alone, which makes it a test
            // for a prefix.
            EXPECT_FALSE(std::any_of(d.texts.begin(), d.texts.end(), [](const Text& t) {
                return t.text.rfind("khi2", 0) == 0;
            })) << c.name;
        } else {
            const Text* caption = d.text(c.caption);
            ASSERT_NE(caption, nullptr) << c.name << ": no caption '" << c.caption << "'";
            if (!c.warning.empty()) {
                const Text* warning = d.text(c.warning);
                ASSERT_NE(warning, nullptr) << c.name << ": no warning '" << c.warning << "'";
                EXPECT_LT(warning->size, caption->size) << c.name << ": in smaller words";
                // y grows downwards, so a greater baseline is lower on the page.
                EXPECT_GT(warning->at.y(), caption->at.y()) << c.name << ": under the result";
            }
        }
        // Covers the unexpected warning; the missing one is caught above.
        EXPECT_FALSE(
            std::any_of(d.texts.begin(), d.texts.end(),
                        [](const Text& t) { return t.text.rfind("Peu de lâchés", 0) == 0; }) &&
            c.warning.empty())
            << c.name << ": a warning with no simulated p";
        // Every text within the page, whole.
        for (const Text& t : d.texts) {
            // A turned text advances along y, so its measured width says nothing about the right
            // edge.
            if (!t.upright) continue;
            // The SVG holds no text widths, so they are measured again with the font named here.
            // Pixel sizes are whole numbers in QFont: a size of 13.9 is measured as 13.
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(static_cast<int>(t.size));
            font.setBold(t.bold);
            const double right =
                t.at.x() + QFontMetricsF(font).horizontalAdvance(QString::fromStdString(t.text));
            EXPECT_LE(right, 1000) << c.name << ": '" << t.text << "' goes past the page";
            // A quarter of the size allows for descenders: at size 20, the baseline may be at 635
            // at the lowest.
            EXPECT_LE(t.at.y() + t.size * 0.25, 640) << c.name << ": '" << t.text << "'";
        }

        const QRectF plot = plot_area(d);
        ASSERT_FALSE(plot.isEmpty()) << c.name;
        // Bin numbers under the axis, one in the middle of each tenth.
        for (int k = 0; k < 10; ++k) {
            // The plot has ten slots whatever the height, so bin 3 is centred 3.5 tenths of the
            // width from the left, even in a run whose law ends at bin 1.
            const double middle = plot.left() + (k + 0.5) * plot.width() / 10;
            // Text starts at its left edge; adding 0.28 of the size, about half a digit's width,
            // gives its centre: 4.5 pixels at size 16.
            const bool found = std::any_of(d.texts.begin(), d.texts.end(), [&](const Text& t) {
                return t.text == std::to_string(k) && t.at.y() > plot.bottom() &&
                       std::abs(t.at.x() + t.size * 0.28 - middle) < 4;
            });
            EXPECT_TRUE(found) << c.name << ": bin " << k;
        }
        // The title's letters, descenders included, end above the plot.
        EXPECT_LT(title->at.y() + title->size * 0.25, plot.top()) << c.name;

        const std::vector<Tick> t = ticks(d, plot);
        std::vector<std::string> labels;
        // Read backwards, because ticks() goes from top to bottom and the expected labels from
        // bottom to top.
        for (auto it = t.rbegin(); it != t.rend(); ++it) {
            labels.push_back(QString::number(it->value).toStdString());
        }
        EXPECT_EQ(labels, c.ticks) << c.name;
        // With fewer than two labels there is no scale, and front() and back() below would not be
        // two distinct ends.
        ASSERT_GE(t.size(), 2u) << c.name;
        // The scale the ticks give: 0 on the axis, the top tick at the plot's top.
        EXPECT_NEAR(t.back().y, plot.bottom(), 1.5) << c.name;
        // The 1.5 pixels absorb the estimate of a digit's middle in ticks().
        EXPECT_NEAR(t.front().y, plot.top(), 1.5) << c.name;
        const double top = t.front().value;
        // Percent to page height: with a top of 30, 15 % is halfway up the plot. The marks are
        // read with the inverse of this further down.
        const auto y_of = [&](double percent) {
            return plot.bottom() - percent / top * plot.height();
        };
        const double slot = plot.width() / 10;
        const auto bin_of = [&](double x) { return static_cast<int>((x - plot.left()) / slot); };

        // Every bar stands on the axis, inside the plot, as tall as its frequency.
        std::vector<Rect> bars(10);
        for (const Rect& r : d.rects) {
            // The legend's sample has the bars' colour but is lower on the page. The slack of 1
            // keeps bars of no height, whose top is on the axis itself.
            if (r.fill != bar_colour || r.rect.top() > plot.bottom() + 1) continue;
            EXPECT_GE(r.rect.top(), plot.top() - 0.01) << c.name << ": a bar above the plot";
            EXPECT_NEAR(r.rect.bottom(), plot.bottom(), 0.01) << c.name;
            const int k = bin_of(r.rect.center().x());
            // Stops before k is used as an index into the frequencies and the bars.
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 10);
            EXPECT_NEAR(r.rect.top(), y_of(c.data.frequences[static_cast<std::size_t>(k)]), 0.01)
                << c.name << ": bin " << k;
            // Kept for the marks below. A bin with no rectangle keeps an empty one, of width 0.
            bars[static_cast<std::size_t>(k)] = r;
        }

        // One mark per bin of the law, none beyond E, each at the law's percentage and narrower
        // than its bin's bar, so that a bar as low as its mark shows on either side of it.
        std::vector<double> law(static_cast<std::size_t>(c.data.height + 1), -1);
        for (const Line& m : marks(d)) {
            if (m.from.y() > plot.bottom() + 10) continue;  // the legend's
            const int k = bin_of((m.from.x() + m.to.x()) / 2);
            ASSERT_GE(k, 0) << c.name;
            ASSERT_LE(k, c.data.height) << c.name << ": a mark beyond E, in bin " << k;
            // -1 means no mark seen yet; a percentage cannot be negative, so the two cannot be
            // confused.
            EXPECT_EQ(law[static_cast<std::size_t>(k)], -1) << c.name << ": two marks in bin " << k;
            // From height back to percent: with a top of 30, a mark a quarter of the way up reads
            // 7.5.
            law[static_cast<std::size_t>(k)] = (plot.bottom() - m.from.y()) / plot.height() * top;
            const QRectF bar = bars[static_cast<std::size_t>(k)].rect;
            // A bin that got no drop must still have its rectangle in the SVG: in the one-drop
            // run, four of the five bins are at 0 %, and each needs a width here.
            ASSERT_GT(bar.width(), 0) << c.name << ": no bar in bin " << k;
            // More than 5 pixels of bar are left on either side; the PNG test relies on that when
            // it reads the column 4 pixels in from a bar's left edge.
            EXPECT_GT(std::min(m.from.x(), m.to.x()), bar.left() + 5) << c.name << ": bin " << k;
            EXPECT_LT(std::max(m.from.x(), m.to.x()), bar.right() - 5) << c.name << ": bin " << k;
            // The outline: white, wider, at the same place.
            EXPECT_TRUE(std::any_of(d.lines.begin(), d.lines.end(),
                                    [&](const Line& o) {
                                        // Two more in width means at least one pixel of white
                                        // along each side of the mark.
                                        return o.stroke == QColor(Qt::white) &&
                                               o.width >= m.width + 2 && o.from == m.from &&
                                               o.to == m.to;
                                    }))
                << c.name << ": no outline in bin " << k;
        }
        // Equal lengths make the shared index valid in both. A bin whose mark is missing still
        // holds -1 and fails the comparison that follows.
        ASSERT_EQ(law.size(), c.law.size());
        for (std::size_t k = 0; k < law.size(); ++k) {
            EXPECT_NEAR(law[k], c.law[k], 0.01) << c.name << ": the law in bin " << k;
        }
    }
}

// The PNG shows what the SVG shows: the same texts in the same places, the bars within the plot,
// and the law's marks plain once printed in grey.
TEST(Figure, PngShowsTheSvgsDrawing) {
    ensure_application();
    for (const Case& c : cases()) {
        const std::string svg = analysis::figure_bytes(c.data, "svg");
        const std::string png = analysis::figure_bytes(c.data, "png");
        QImage image;
        ASSERT_TRUE(image.loadFromData(QByteArray::fromStdString(png), "PNG")) << c.name;
        ASSERT_EQ(image.size(), QSize(1000, 640)) << c.name;
        // Both images in the same format without alpha, so their pixels can be compared as they
        // are.
        image = image.convertToFormat(QImage::Format_RGB32);

        QSvgRenderer renderer(QByteArray::fromStdString(svg));
        ASSERT_TRUE(renderer.isValid()) << c.name;
        QImage expected(image.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and whatever the SVG leaves unpainted would show
        // them.
        expected.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&expected);
            renderer.render(&p);
        }
        const Drawing d = parse_svg(svg);
        const QRectF plot = plot_area(d);

        // Where each text of the SVG stands, the same ink in both, blurred over 3 x 3 pixels so
        // that rasterising text at a slightly different fraction of a pixel does not count.
        const auto darkness = [](const QImage& im, int x, int y) {
            // From 0 for white paper to 9 x 255 = 2295 for solid black. It reads one pixel beyond
            // (x, y) on each side, so callers must stay off the image's border.
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    sum += 255 - qGray(im.pixel(x + dx, y + dy));
                }
            }
            return sum;
        };
        for (const Text& t : d.texts) {
            if (!t.upright) continue;
            // From 1.1 sizes above the baseline to 0.4 below. The width is a generous guess of 0.6
            // of the size per UTF-8 byte, accented letters counting twice. The last adjustment
            // trims one pixel all round for darkness.
            const QRect box =
                QRectF(t.at.x() - 2, t.at.y() - t.size * 1.1,
                       t.size * 0.6 * static_cast<double>(t.text.size()) + 4, t.size * 1.5)
                    .toAlignedRect()
                    .intersected(image.rect().adjusted(1, 1, -1, -1));
            // Same ink in both images leaves apart at 0; ink in wholly different places makes it
            // equal to total. The limit of a quarter is between the two, closer to sameness.
            double apart = 0, total = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    const int a = darkness(image, x, y), b = darkness(expected, x, y);
                    apart += std::abs(a - b);
                    total += a + b;
                }
            }
            EXPECT_GT(total, 0) << c.name << ": no ink for '" << t.text << "'";
            EXPECT_LT(apart, total * 0.25) << c.name << ": '" << t.text << "' differs";
        }

        // No bar colour above the plot, nor anywhere outside it but the legend's sample.
        const QRect inside = plot.toAlignedRect().adjusted(-1, -1, 1, 1);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Exact colour, so edge pixels blended with their surroundings are not counted.
                if (QColor(image.pixel(x, y)) != bar_colour || inside.contains(x, y)) continue;
                // ASSERT, so that a misplaced bar gives one message and not one for each of its
                // pixels.
                ASSERT_GT(y, plot.bottom() + 40)
                    << c.name << ": a bar's colour at " << x << "," << y << ", outside the plot";
            }
        }
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        for (const Rect& r : d.rects) {
            // A bar under 2 pixels high may have no row of pure colour to find, and the legend's
            // sample is not a bar.
            if (r.fill != bar_colour || r.rect.top() > plot.bottom() || r.rect.height() < 2)
                continue;
            // The bar's top where the SVG puts it, beside the mark: near its edge.
            const int x = static_cast<int>(r.rect.left() + 4);
            // Goes down the column from the page's top. If the colour is absent, top ends at the
            // image's height and the comparison fails; the bound is tested first so that no pixel
            // outside is read.
            int top = 0;
            while (top < image.height() && QColor(image.pixel(x, top)) != bar_colour) ++top;
            EXPECT_NEAR(top, r.rect.top(), 1.0) << c.name << ": the bar at x " << x;
        }
        for (const Line& m : marks(d)) {
            // Dark in grey, with light rows just above and below it on a bar as on the paper.
            const int x = static_cast<int>((m.from.x() + m.to.x()) / 2);
            const int y = static_cast<int>(m.from.y());
            // By qGray's weights the mark's colour is about 54 and the bar's about 113, so 80
            // separates them, and 200 separates the white outline from the bar.
            EXPECT_LT(qGray(grey.pixel(x, y)), 80) << c.name << ": the mark at " << x << "," << y;
            // Nearer the axis, the row 3 pixels below could meet the axis line. At height 9 the
            // outermost marks, 0.195 % on a scale of 30, are within this margin. The legend's
            // sample, below the plot, is left out too.
            if (y < plot.bottom() - 6) {
                EXPECT_GT(qGray(grey.pixel(x, y - 3)), 200)
                    << c.name << ": above " << x << "," << y;
                EXPECT_GT(qGray(grey.pixel(x, y + 3)), 200)
                    << c.name << ": below " << x << "," << y;
            }
        }
    }
}

// The caption over runs that take each branch, their statistics computed: the result to read,
// in three digits, and the warning when an expected count is below 5.
TEST(Figure, TheCaptionGivesTheResultToRead) {
    ensure_application();
    struct Run {
        const char* name;
        std::int32_t height;
        std::vector<std::int32_t> counts;
        std::string caption, warning;
    };
    const std::string nbsp = "\u00a0";
    // The smallest expected count is drops / 2^height: 1 / 512 = 0,00195, while 2560 / 512 is
    // exactly 5 and brings no warning. In the run far from the law, 1000 drops expect 125, 375,
    // 375, 125, and khi2 is 125 + 201.67 + 201.67 + 3645 = 4173.
    const std::vector<Run> runs{
        {"one drop, in bin 2",
         9,
         {0, 0, 1},
         "khi2 = 13,2 ; ddl = 9 ; p simulé = 0,155 (1" + nbsp + "000 tirages)",
         "Peu de lâchés : la plus petite case n'attend que 0,00195 bille ; c'est le p simulé qui "
         "compte, la loi du khi2 (p = 0,153) n'est pas fiable ici."},
        {"far from the law: p below 0,001",
         3,
         {0, 100, 100, 800},
         "khi2 = 4" + nbsp + "173 ; ddl = 3 ; p < 0,001",
         ""},
        {"the law itself", 3, {125, 375, 375, 125}, "khi2 = 0 ; ddl = 3 ; p = 1", ""},
        {"p between 0,01 and 0,05", 1, {40, 60}, "khi2 = 4 ; ddl = 1 ; p = 0,0455", ""},
        {"19 drops: the chi-square law's 0,0328 in small, the simulated p read",
         9,
         {0, 0, 3, 1, 9, 2, 0, 4},
         "khi2 = 18,2 ; ddl = 9 ; p simulé = 0,0969 (1" + nbsp + "000 tirages)",
         "Peu de lâchés : la plus petite case n'attend que 0,0371 bille ; c'est le p simulé qui "
         "compte, la loi du khi2 (p = 0,0328) n'est pas fiable ici."},
        {"2560 drops: the fewest expected is 5",
         9,
         {6, 54, 186, 419, 640, 627, 406, 173, 43, 6},
         "khi2 = 3,40 ; ddl = 9 ; p = 0,946",
         ""},
    };
    for (const Run& r : runs) {
        analysis::FigureData data = data_of(r.height, r.counts);
        // Set to zero first, since a run may list fewer bins than the array has.
        analysis::Counts counts{};
        std::copy(r.counts.begin(), r.counts.end(), counts.begin());
        // The fewest samples allowed, for speed. The captions quote simulated p values to three
        // digits, so a change to this number or to how samples are drawn changes the expected
        // strings.
        data.stats = analysis::statistics(r.height, counts, data.drops, analysis::min_simulations);
        const Drawing d = parse_svg(analysis::figure_bytes(data, "svg"));
        std::vector<std::string> under_legend;  // the texts below the legend, top to bottom
        const Text* legend = d.text("fréquences observées");
        ASSERT_NE(legend, nullptr) << r.name;
        for (const Text& t : d.texts) {
            // The 5 pixels keep out the rest of the legend's own line. Texts are gathered in the
            // order they are drawn, so the caption must be written before the warning.
            if (t.at.y() > legend->at.y() + 5) under_legend.push_back(t.text);
        }
        std::vector<std::string> expected{r.caption};
        if (!r.warning.empty()) expected.push_back(r.warning);
        // Whole lists are compared, so an extra text under the legend fails as a missing one does.
        EXPECT_EQ(under_legend, expected) << r.name;
    }
}

// What a file manager, a screen reader and a printer read of the SVG: its title and description
// in French, and a size for a page: 16 cm wide, in proportion.
TEST(Figure, SvgNamesItselfInFrenchForAPrintedPage) {
    ensure_application();
    for (const Case& c : cases()) {
        QXmlStreamReader xml(QByteArray::fromStdString(analysis::figure_bytes(c.data, "svg")));
        // An element or attribute that is absent reads as an empty string, which the checks below
        // turn into a failure.
        std::map<std::string, std::string> read;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const std::string name = xml.name().toString().toStdString();
            if (name == "svg") {
                read["width"] = xml.attributes().value("width").toString().toStdString();
                read["height"] = xml.attributes().value("height").toString().toStdString();
            } else if (name == "title" || name == "desc") {
                read[name] = xml.readElementText().toStdString();
            }
        }
        ASSERT_FALSE(xml.hasError()) << c.name << ": " << xml.errorString().toStdString();
        EXPECT_EQ(read["title"], c.title) << c.name;
        const std::string desc = read["desc"];
        EXPECT_EQ(desc.rfind("Histogramme des fréquences observées", 0), 0u) << c.name << desc;
        // From the capital B on, the legend is just the law, as in "B(9 ; 1/2)", which the
        // description may set in a sentence of its own.
        EXPECT_NE(desc.find(c.legend.substr(c.legend.find('B'))), std::string::npos) << desc;
        EXPECT_EQ(desc.find("Qt"), std::string::npos) << c.name << ": " << desc;
        if (!c.caption.empty()) {
            EXPECT_NE(desc.find(c.caption), std::string::npos) << c.name << ": " << desc;
        }
        // "160mm" gives 160; any other unit, or none, gives -1, which fails both checks on the
        // size.
        const auto millimetres = [](const std::string& length) {
            return length.size() > 2 && length.substr(length.size() - 2) == "mm"
                       ? std::stod(length.substr(0, length.size() - 2))
                       : -1;
        };
        const double width = millimetres(read["width"]);
        EXPECT_NEAR(width, 160, 1) << c.name << ": width " << read["width"];
        // In proportion to the 1000 x 640 page: a width of 160 goes with a height of 102.4.
        EXPECT_NEAR(millimetres(read["height"]), width * 640 / 1000, 0.01)
            << c.name << ": height " << read["height"];
    }
}

// A save's failures in the words the error box and galton-sim give them.
TEST(ErrorCause, TheErrorsASaveMeetsInFrench) {
    // EACCES and EPERM share one wording. The last row builds its text at run time, since both the
    // number and strerror's message depend on the system.
    const std::vector<std::pair<int, std::string>> causes{
        {ENOSPC, "plus de place disponible"},
        {EDQUOT, "quota de disque dépassé"},
        {EFBIG, "fichier trop grand"},
        {EACCES, "permission refusée"},
        {EPERM, "permission refusée"},
        {EROFS, "système de fichiers en lecture seule"},
        {ENOENT, "dossier ou fichier introuvable"},
        {ENOTDIR, "un élément du chemin n'est pas un dossier"},
        {EISDIR, "c'est un dossier"},
        {ENAMETOOLONG, "nom de fichier trop long"},
        {EIO, "erreur d'entrée-sortie"},
        {EPIPE, "tube fermé"},
        {EBADF, "sortie fermée"},
        {0, "erreur inconnue"},
        // One no save should meet: its number and the system's own words.
        {EXDEV, "erreur système " + std::to_string(EXDEV) + " (" + std::strerror(EXDEV) + ")"},
    };
    for (const auto& [error, cause] : causes) {
        EXPECT_EQ(analysis::error_cause(error), cause) << "errno " << error;
    }
}

}  // namespace
