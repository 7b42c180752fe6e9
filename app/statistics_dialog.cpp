#include "app/statistics_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString qstring(const std::string& s) { return QString::fromStdString(s); }

// A text that a screen reader reaches with Tab and reads with its name.
QLabel* named_label(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAccessibleName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

StatisticsDialog::StatisticsDialog(QWidget* parent, const RunResults& run,
                                   const analysis::Statistics& stats, std::string_view separator)
    : QDialog(parent) {
    setObjectName("statistiques");
    setWindowTitle(QStringLiteral("Statistiques de la dernière série"));
    auto* layout = new QVBoxLayout(this);

    const QString heading =
        QStringLiteral("Hauteur %1, %2 %3 : la série et la loi binomiale B(%1 ; 1/2)")
            .arg(run.height)
            .arg(run.drops)
            .arg(run.drops == 1 ? QStringLiteral("lâché") : QStringLiteral("lâchés"));
    layout->addWidget(named_label(heading, QStringLiteral("Série"), this));

    // The bins as in the copy: count, frequency and the law's percentage, then their sums.
    const Table table = results_table(run, &stats, separator);
    constexpr int kBinRows = 11;  // ten bins and their sum
    auto* bins = new QTableWidget(kBinRows, 3, this);
    bins->setObjectName("cases");
    bins->setAccessibleName(QStringLiteral("Effectifs et fréquences par case"));
    bins->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList columns, rows;
    for (int c = 1; c <= 3; ++c) columns << qstring(table[0][static_cast<std::size_t>(c)]);
    for (int r = 1; r <= kBinRows; ++r) {
        const auto& row = table[static_cast<std::size_t>(r)];
        rows << qstring(row[0]);
        for (int c = 1; c <= 3; ++c) {
            auto* item = new QTableWidgetItem(qstring(row[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            bins->setItem(r - 1, c - 1, item);
        }
    }
    bins->setHorizontalHeaderLabels(columns);
    bins->setVerticalHeaderLabels(rows);
    bins->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    bins->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    bins->resizeRowsToContents();
    int table_height = bins->horizontalHeader()->height() + 2 * bins->frameWidth();
    for (int r = 0; r < kBinRows; ++r) table_height += bins->rowHeight(r);
    bins->setFixedHeight(table_height);
    layout->addWidget(bins);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const Explained& line : explain(run, stats, separator)) {
        const QString name = qstring(line.name);
        auto* name_label = new QLabel(name + " :", this);
        auto* value = named_label(qstring(line.value), name, this);
        auto* sentence =
            named_label(qstring(line.sentence), name + QStringLiteral(", explication"), this);
        sentence->setWordWrap(true);
        name_label->setBuddy(value);
        grid->addWidget(name_label, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        grid->addWidget(sentence, row, 2, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fermer"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, sizeHint().height());
}
