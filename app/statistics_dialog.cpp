/*
 * Builds the whole dialog in its constructor: a table of the bins, a grid of explained statistics
 * and a button to close. The texts come from results_table and explain and are copied into
 * widgets, so neither the run nor its statistics need to outlive the call. The content is filled
 * before the end, where its height for the chosen width decides the size of the window.
 */
#include "app/statistics_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/figure.h"
#include "platform/qt/qt_bridge.h"

using platform::to_qstring;

namespace {

// A text that a screen reader reaches with Tab and reads with its name.
QLabel* named_label(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(name);
    // Plain text keeps Qt from guessing at markup, so the words are shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags: setting them makes Qt choose a focus policy of its own,
    // which for selectable text takes clicks but not Tab.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

}  // namespace

StatisticsDialog::StatisticsDialog(QWidget* parent, const RunResults& run,
                                   const analysis::Statistics& stats, std::string_view separator)
    : QDialog(parent) {
    setObjectName("statistiques");
    setWindowTitle(QStringLiteral("Statistiques de la dernière série"));
    // The content scrolls on a screen too small for it.
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, which lets the sentences wrap again when
    // the window is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);

    const QString heading =
        QStringLiteral("Hauteur %1, %2 : la série et la loi binomiale B(%1 ; 1/2)")
            .arg(run.height)
            .arg(to_qstring(analysis::drops_text(run.drops)));
    layout->addWidget(named_label(heading, QStringLiteral("Série"), content));

    // The bins as in the copy, to three digits: count, frequency and the law's percentage, then
    // their sums.
    const Table table = results_table(run, &stats, separator, Digits::three);
    constexpr int kBinRows = 11;  // ten bins and their sum
    auto* bins = new QTableWidget(kBinRows, 3, content);
    bins->setObjectName("cases");
    bins->setAccessibleName(QStringLiteral("Effectifs et fréquences par case"));
    bins->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList columns, rows;
    // Column 3 exists because results_table was given statistics; without them its rows would stop
    // at column 2.
    for (int c = 1; c <= 3; ++c) columns << to_qstring(table[0][static_cast<std::size_t>(c)]);
    // Row 0 and column 0 of the table become the headers, so a cell moves up and left by one: the
    // sum, row 11, lands in row 10. The later rows are left out, as the grid below explains those
    // numbers.
    for (int r = 1; r <= kBinRows; ++r) {
        const auto& row = table[static_cast<std::size_t>(r)];
        rows << to_qstring(row[0]);
        for (int c = 1; c <= 3; ++c) {
            auto* item = new QTableWidgetItem(to_qstring(row[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            bins->setItem(r - 1, c - 1, item);
        }
    }
    bins->setHorizontalHeaderLabels(columns);
    bins->setVerticalHeaderLabels(rows);
    bins->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    bins->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Set before the fixed height is computed, which reads this size back.
    bins->verticalHeader()->setDefaultSectionSize(bins->fontMetrics().height() + 4);
    bins->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bins->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, a row beyond this height could not be reached. For a font 16
    // pixels high, a row takes 20 and the eleven rows 220, to which the header and the two frame
    // edges are added.
    bins->setFixedHeight(bins->horizontalHeader()->sizeHint().height() +
                         kBinRows * bins->verticalHeader()->defaultSectionSize() +
                         2 * bins->frameWidth());
    layout->addWidget(bins);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const Explained& line : explain(run, stats, separator)) {
        const QString name = to_qstring(line.name);
        auto* name_label = new QLabel(name + " :", content);
        auto* value = named_label(to_qstring(line.value), name, content);
        auto* sentence =
            named_label(to_qstring(line.sentence), name + QStringLiteral(", explication"), content);
        // Wrapping makes the height depend on the width, which is why the content is measured for
        // a given width at the end.
        sentence->setWordWrap(true);
        name_label->setBuddy(value);
        grid->addWidget(name_label, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        grid->addWidget(sentence, row, 2, Qt::AlignTop);
        ++row;
    }
    // The sentences take the spare width, while names and values keep to what they need.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    // Spare height gathers below the grid instead of spreading its rows apart.
    layout->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fermer"));
    // The close button has the reject role, which its French text does not change, so a click
    // arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);

    // Within the screen, with room for the window manager's frame, unknown until it is shown.
    const QRect available =
        (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    constexpr int kWidth = 820;
    // On an available width of 1920 the window takes 820 and its content at least 780; on 800 it
    // takes 780 and 740.
    const int width = std::min(kWidth, available.width() - 20);
    content->setMinimumWidth(width - 40);
    int content_height = content->layout()->totalHeightForWidth(width - 40);
    // A negative height means that the layout offers none for a given width; the size hint then
    // serves.
    if (content_height < 0) content_height = content->sizeHint().height();
    const int wanted = content_height + buttons->sizeHint().height() + 40;
    // Content taller than the screen allows is reached by scrolling: with 728 pixels available,
    // the window stops at 688.
    resize(width, std::min(wanted, available.height() - 40));
}
