// What a finished run leaves for the results menu, whatever happens after it, and what the
// statistics say to a pupil.
#include "app/results.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/figure.h"
#include "analysis/wording.h"
#include "app/results_menu.h"
#include "platform/numbers.h"
#include "window_fixture.h"

namespace {

// Drives the real window through complete, stopped, disturbed and refused runs, then reads back
// what the results menu offers, as an enabled state, a clipboard text or a modal dialog. The
// fixture methods hide the clipboard and the nested event loop, so a test only compares texts. The
// Explain tests need no window: they build the run's results by hand, compute the statistics and
// parse numbers back out of the French sentences. Expected values come from the window's own
// boxes, from a direct call to the statistics, or from coin-toss arithmetic.
class ResultsTest : public WindowTest {
  protected:
    ResultsMenu& results() { return form->results_menu(); }

    // Enabled items: copy, save, statistics.
    std::string enabled() {
        // One character an action in the order of the list: "100" means that the run can be copied
        // but neither saved nor given statistics.
        std::string states;
        for (QAction* a :
             {results().copy_action(), results().save_action(), results().statistics_action()})
            states += a->isEnabled() ? '1' : '0';
        return states;
    }

    std::string copied_text() {
        // Cleared first, so that a copy which does nothing cannot pass with the text of an earlier
        // one. A disabled action ignores trigger().
        QGuiApplication::clipboard()->clear();
        results().copy_action()->trigger();
        return QGuiApplication::clipboard()->mimeData()->text().toStdString();
    }

    // Runs `act` on the statistics dialog once it is shown, then closes it.
    void with_statistics(const std::function<void(QDialog&)>& act) {
        bool seen = false;
        // Queued before the trigger because the modal dialog keeps trigger() from returning: the
        // timer fires in the dialog's own event loop. The captured locals are still alive then, as
        // this method is waiting inside trigger().
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only the lambda, not the test. `seen` then stays false and
            // the check after the trigger fails too.
            ASSERT_NE(dialog, nullptr) << "no statistics dialog";
            seen = true;
            act(*dialog);
            // Without this the dialog's loop would go on and trigger() would not return. It is
            // reached even when an ASSERT inside `act` fails, since that leaves `act` alone.
            dialog->reject();
        });
        results().statistics_action()->trigger();
        EXPECT_TRUE(seen);
    }

    // The text of the dialog's value named `name` for a screen reader.
    static std::string label_text(const QDialog& dialog, const std::string& name) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->accessibleName().toStdString() == name) return label->text().toStdString();
        // A text rather than an empty string, so that a failed comparison prints which value was
        // missing.
        return "(no value named " + name + ")";
    }

    // The rows of the copy that name a single value: "hauteur", "lâchés" ...
    std::string copied_row(const std::string& name) {
        const std::string text = copied_text();
        // The newline and the tab make the whole first cell match: "p" does not match inside
        // another name, and the header line, with no newline before it, is never found.
        const std::size_t at = text.find("\n" + name + "\t");
        if (at == std::string::npos) return {};
        // Skips the newline, the name and the tab. For "\nhauteur\t9\n" found at 0, the value
        // starts at 7 + 2 = 9 and ends at the newline at 10, so "9" is returned. On a last row
        // without a newline the length is huge and substr stops at the end of the text.
        const std::size_t from = at + name.size() + 2;
        return text.substr(from, text.find('\n', from) - from);
    }
};

TEST_F(ResultsTest, TheRunsNumbersAreKeptAsTheWindowWroteThem) {
    EXPECT_EQ(enabled(), "000");
    EXPECT_FALSE(results().last_run());
    run("9", "100");
    ASSERT_EQ(form->Edit7.Text(), "100");
    // Taken before the prepare below, which sets these boxes back to zero; afterwards there would
    // be nothing to compare the kept results with.
    const std::vector<std::string> shown = output_texts();
    const auto effectifs = form->etat.effectifs;

    // A prepare clears the boxes and the frequencies; a repaint shows the snapshot.
    click(form->Button1);
    expose({0, 0, 569, 468});
    process_events();

    // Stops the test here when no run is kept, because the next line dereferences it.
    ASSERT_TRUE(results().last_run());
    const RunResults& r = *results().last_run();
    EXPECT_EQ(r.height, 9);
    EXPECT_EQ(r.drops, 100);
    EXPECT_FALSE(r.mixed_heights);
    EXPECT_EQ(r.effectifs, effectifs);
    // Rebuilds the boxes' texts in their order, the ten frequencies and then the sum. Comparing
    // texts rather than doubles also checks that the kept values are written as the window wrote
    // them.
    std::vector<std::string> written;
    for (double f : r.frequences) written.push_back(platform::FloatToStr(f, "."));
    written.push_back(platform::FloatToStr(r.somme, "."));
    EXPECT_EQ(written, shown);
    EXPECT_EQ(enabled(), "111");
}

TEST_F(ResultsTest, WhatEachRunLeaves) {
    struct Case {
        const char* name;
        // Follows a complete run of 100 drops at height 9, so each case shows whether the second
        // run replaces, clears or keeps those results.
        std::function<void()> second_run;
        std::string enabled;
        std::string height_row, drops_row;
    };
    const std::vector<Case> cases{
        {"STOP after three drops: the drops it did",
         [&] {
             // Edit7 still shows the first run's 100 until a drop ends. At height 5 a drop has six
             // pauses, five steps and one after it, so "3" first appears at pause 18, between two
             // drops, and STOP lets no fourth begin.
             on_each_pause([&](int pause) {
                 if (form->Edit7.Text() != "3") return true;
                 click(form->Button3);
                 return pause < 0;
             });
             run("5", "100");
         },
         "111", "5", "3"},
        {"a prepare at another height during the run: no single law",
         [&] {
             // Ten pauses a drop at height 9 put pause 20 just after the second drop. The first
             // two drops fall from height 9 and the last three from height 3, so no one binomial
             // law describes all five.
             on_each_pause([&](int pause) {
                 if (pause != 20) return true;
                 form->Edit1.SetText("3");
                 click(form->Button1);
                 return false;
             });
             run("9", "5");
         },
         "100", "changée pendant la série", "5"},
        {"a refused height: the first run's results stay", [&] { run("10", "100"); }, "111", "9",
         "100"},
        {"no drop to do: no results", [&] { run("9", "0"); }, "000", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("9", "100");
        c.second_run();
        // The refused height leaves its message here. It is expected, and must not carry over into
        // the next case.
        errors.clear();
        EXPECT_EQ(enabled(), c.enabled);
        if (c.enabled == "000") continue;
        EXPECT_EQ(copied_row("hauteur"), c.height_row);
        EXPECT_EQ(copied_row("lâchés"), c.drops_row);
        // The statistics action is enabled exactly when the run has one law, so the same flag
        // decides whether the copy has the law's column and a khi2 row.
        const bool law = c.enabled == "111";
        const std::string text = copied_text();
        EXPECT_EQ(text.substr(0, text.find('\n')),
                  law ? "case\teffectif\tfréquence (%)\tloi binomiale (%)"
                      : "case\teffectif\tfréquence (%)")
            << "the law's column, only for a run of one height";
        EXPECT_EQ(copied_row("khi2").empty(), !law);
        open_window();
    }
}

// A second run, whose statistics were asked for after the first: the copy and the dialog give
// the second run's, not the first's kept.
TEST_F(ResultsTest, EachRunHasItsOwnStatistics) {
    run("9", "100");
    const std::string first = copied_row("moyenne");
    const auto first_effectifs = form->etat.effectifs;
    run("9", "100");
    const auto second_effectifs = form->etat.effectifs;
    // With equal counts, statistics wrongly kept from the first run would pass every check below.
    ASSERT_NE(second_effectifs, first_effectifs) << "the runs must differ for this test";
    const analysis::Statistics second = analysis::statistics(9, second_effectifs, 100);
    const std::string separator = platform::Application()->DecimalSeparator();
    EXPECT_EQ(copied_row("moyenne"), platform::FloatToStr(second.moyenne, separator))
        << "the first run's: " << first;
    // The copy carries the number as FloatToStr writes it, while the dialog shows it rounded by
    // significant(), hence two expected texts for one value.
    EXPECT_EQ(copied_row("khi2"), platform::FloatToStr(second.khi2, separator));
    with_statistics([&](QDialog& dialog) {
        EXPECT_EQ(label_text(dialog, "Moyenne observée"),
                  analysis::significant(second.moyenne, separator));
        EXPECT_EQ(label_text(dialog, "Khi2"), analysis::significant(second.khi2, separator));
    });
}

// The dialog's table with its sums, its values to three digits in the window's separator, and
// the whole of it, the Fermer button included, on the screen: the content scrolls instead.
TEST_F(ResultsTest, TheStatisticsDialogShowsTheSumsAndFitsTheScreen) {
    // A comma makes a forgotten separator visible. The setting belongs to the application, not to
    // the window, so the test puts the point back at its end.
    platform::Application()->set_locale_source([] { return std::string(","); });
    run("9", "100");
    const analysis::Statistics st = analysis::statistics(9, form->etat.effectifs, 100);
    with_statistics([&](QDialog& dialog) {
        const auto* bins = dialog.findChild<QTableWidget*>("cases");
        ASSERT_NE(bins, nullptr);
        // Bins 0 to 9 take rows 0 to 9 and the sums row 10. The columns are the count, the
        // frequency and the law, so with 100 drops all three sums read 100.
        ASSERT_EQ(bins->rowCount(), 11);
        ASSERT_EQ(bins->columnCount(), 3);
        EXPECT_EQ(bins->verticalHeaderItem(10)->text().toStdString(), "somme");
        EXPECT_EQ(bins->item(10, 0)->text().toStdString(), "100");
        EXPECT_EQ(bins->item(10, 1)->text().toStdString(), "100");
        EXPECT_EQ(bins->item(10, 2)->text().toStdString(), "100");
        // Bin 0 needs all nine steps to go the same way, 1 chance in 2^9: 100 / 512 = 0.1953 %, or
        // 0,195 to three digits.
        EXPECT_EQ(bins->item(0, 2)->text().toStdString(), "0,195") << "the law, 100 / 512";
        EXPECT_EQ(label_text(dialog, "Écart-type observé"),
                  analysis::significant(st.ecart_type, ","));
        EXPECT_EQ(label_text(dialog, "p"), analysis::probability(st.p, ","));
        // One digit before the comma: nine fair steps have a standard deviation of sqrt(9) / 2 =
        // 1.5, and the observed one lies near it.
        EXPECT_EQ(label_text(dialog, "Écart-type observé").find(','), 1u);

        const QRect screen = dialog.screen()->availableGeometry();
        // frameGeometry counts the title bar and borders, which the dialog's own size leaves out.
        EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
            << "the dialog " << dialog.frameGeometry().height() << " high on a screen "
            << screen.height() << " high";
        const QPushButton* close = nullptr;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == "Fermer") close = b;
        ASSERT_NE(close, nullptr);
        // Checked apart from the frame, since a button can lie beyond the edge of a dialog that
        // itself fits. Its position is relative to its parent, so it is mapped to the screen
        // first.
        EXPECT_TRUE(screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())))
            << "Fermer off the screen";
    });
    platform::Application()->set_locale_source([] { return std::string("."); });
}

// A number of a sentence as a reader reads it: "0,195", "1 000", "moins de 0,1" (as 0).
double read_number(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\u00a0") == 0) {
            ++i;
            continue;
        }
        if (text[i] == ',')
            plain += '.';
        else if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')
            plain += text[i];
        else
            break;
    }
    // -1 can stand for "no number" because no value read in these tests is negative.
    return plain.empty() ? -1 : std::stod(plain);
}

// The number that follows `before` in `sentence`, -1 when there is none.
double number_after(const std::string& sentence, const std::string& before) {
    const std::size_t at = sentence.find(before);
    if (at == std::string::npos) return -1;
    const std::string rest = sentence.substr(at + before.size());
    // The rfind from 0 is a test for a prefix. A share given only as "moins de 0,1 %" becomes 0,
    // which shown_as accepts just for values under its floor.
    return rest.rfind("moins de ", 0) == 0 ? 0 : read_number(rest);
}

bool says(const std::string& sentence, const std::string& part) {
    return sentence.find(part) != std::string::npos;
}

// Three significant digits of `expected`, or the share "moins de 0,1 %" for one below 0.001.
::testing::AssertionResult shown_as(double shown, double expected, double floor = 0) {
    // Rounding to three digits errs by at most half a unit of the third, which is 0.5 % of a
    // number starting 1,00. So 0.195 passes for 0.1953125, off by 0.0003 with 0.00098 allowed. The
    // 1e-12 leaves room when the expected value is 0.
    if (expected < floor ? shown == 0 : std::abs(shown - expected) <= 0.005 * expected + 1e-12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown << " shown for " << expected;
}

// What a p's verdict must say, by the share it gives.
void expect_verdict(const std::string& sentence, double p) {
    // Each check compares presence with the condition, so a verdict must appear in its band and be
    // absent from the others. The lower bounds are included: p = 0.05 is still no surprise, and p
    // = 0.01 is the middle verdict.
    EXPECT_EQ(says(sentence, "rien d'étonnant, c'est compatible avec le hasard"), p >= 0.05)
        << sentence;
    EXPECT_EQ(says(sentence, "c'est surprenant (moins d'une série sur 20)"), p >= 0.01 && p < 0.05)
        << sentence;
    EXPECT_EQ(says(sentence,
                   "très surprenant (moins d'une série sur 100), la série est loin de "
                   "ce que prévoit la loi"),
              p < 0.01)
        << sentence;
}

// Every sentence of the statistics dialog set against the numbers it speaks of, over runs that
// take each branch: one drop, far from the law, close to it, p below 0,05 and below 0,01, the
// smallest expected count below 5 and not.
TEST(Explain, EverySentenceIsTrueOfItsRun) {
    enum Band { above_5_percent, below_5_percent, below_1_percent };
    struct Case {
        const char* name;
        std::int32_t height;
        analysis::Counts effectifs;
        double p_moyenne;  // exact: the n E steps as fair coins
        Band band;         // of the p that counts: the simulated one when it applies
        bool few;          // an expected count below 5
    };
    // The exact values can be worked by hand. One drop in bin 2 is 2.5 from the mean 4.5; bins 0,
    // 1, 2 and 7, 8, 9 are as far, giving 2 * (1 + 9 + 36) / 512 = 92 / 512. Twenty drops in bin 0
    // are 180 equal steps, 2 / 2^180 = 1.3e-54. With 2560 drops the end bins expect 2560 / 512 = 5
    // exactly, the limit itself.
    const std::vector<Case> cases{
        {"one drop, in bin 2", 9, {0, 0, 1}, 92.0 / 512, above_5_percent, true},
        {"far from the law", 3, {0, 100, 100, 800}, 0, below_1_percent, false},
        {"the law itself", 3, {125, 375, 375, 125}, 1, above_5_percent, false},
        {"p between 0,01 and 0,05, a mean within chance",
         1,
         {40, 60},
         0.0568879336409808,
         below_5_percent,
         false},
        {"19 drops: the chi-square law's 0,033 against the simulated p",
         9,
         {0, 0, 3, 1, 9, 2, 0, 4},
         0.7597940341218284,
         above_5_percent,
         true},
        {"2560 drops: the fewest expected is 5",
         9,
         {6, 54, 186, 419, 640, 627, 406, 173, 43, 6},
         0.20355012401638317,
         above_5_percent,
         false},
        {"20 drops, all in bin 0", 9, {20}, 1.305060893599705e-54, below_1_percent, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResults r;
        r.height = c.height;
        // Summed from the bins, so that a case cannot give a number of drops that disagrees with
        // its counts.
        for (std::int32_t e : c.effectifs) r.drops += e;
        r.effectifs = c.effectifs;
        const analysis::Statistics st =
            analysis::statistics(c.height, c.effectifs, r.drops, analysis::min_simulations);
        // The simulated p must exist exactly when an expected count is below 5. An ASSERT, because
        // the later checks read it on the strength of `few`.
        ASSERT_EQ(st.simule.has_value(), c.few);
        EXPECT_NEAR(st.p_moyenne, c.p_moyenne, 1e-12 + 1e-9 * c.p_moyenne);
        const double p = st.simule ? st.simule->p : st.p;
        // Guards the table itself: a case whose p fell in another band would leave its intended
        // verdict untested while still passing.
        EXPECT_EQ(p < 0.01   ? below_1_percent
                  : p < 0.05 ? below_5_percent
                             : above_5_percent,
                  c.band)
            << "the case's run does not take its branch: p " << p;

        // Keyed by name, so the order of the lines does not matter here. A missing name yields an
        // empty sentence, in which number_after finds nothing and returns -1, failing the check.
        std::map<std::string, std::string> said, shown;
        for (const Explained& e : explain(r, st, ",")) {
            said[e.name] = e.sentence;
            shown[e.name] = e.value;
        }
        const std::string drops = " des séries de " + analysis::drops_text(r.drops);

        const std::string mean = said["Moyenne observée"];
        EXPECT_TRUE(shown_as(read_number(shown["Moyenne observée"]), st.moyenne));
        EXPECT_TRUE(shown_as(number_after(mean, "La moyenne observée ("), st.moyenne)) << mean;
        EXPECT_EQ(number_after(mean, "la moyenne théorique "), c.height / 2.0) << mean;
        const double off = std::abs(st.moyenne - c.height / 2.0);
        // An exact comparison, met by the case of the law itself: (375 + 750 + 375) / 1000 is
        // exactly 1.5.
        if (off == 0) {
            EXPECT_TRUE(says(mean, "est égale à la moyenne théorique")) << mean;
        } else {
            EXPECT_TRUE(shown_as(number_after(mean, "s'écarte de "), off)) << mean;
            // French takes the plural only from 2 on: 2,5 cases, but 0,1 case for a mean of 0.6
            // against 0.5.
            EXPECT_TRUE(says(mean, off >= 2 ? " cases de " : " case de ")) << mean;
            EXPECT_TRUE(shown_as(number_after(mean, "arrive dans ") / 100, st.p_moyenne, 0.001))
                << mean;
            EXPECT_TRUE(says(mean, drops)) << mean;
        }
        // The mean is judged by its own p, not by the chi-square's. For 40 and 60 drops the mean's
        // 0.0569 agrees with chance while the chi-square's p is below 0.05.
        EXPECT_EQ(says(mean, "compatible avec le hasard"), st.p_moyenne >= 0.05) << mean;
        EXPECT_EQ(says(mean, "la moyenne est loin de ce que prévoit la loi"), st.p_moyenne < 0.05)
            << mean;

        const std::string spread = said["Écart-type observé"];
        // A single drop has no spread, so its sentence states the 0 in words instead of giving the
        // value in brackets.
        EXPECT_TRUE(r.drops == 1 ? says(spread, "l'écart-type est 0")
                                 : shown_as(number_after(spread, "L'écart-type ("), st.ecart_type))
            << spread;
        const std::string khi2 = said["Khi2"];
        EXPECT_TRUE(shown_as(number_after(khi2, "Le khi2 ("), st.khi2)) << khi2;

        const std::string ddl = said["Degrés de liberté"];
        EXPECT_EQ(shown["Degrés de liberté"], std::to_string(c.height));
        // A height of n gives n + 1 bins, from 0 to n, and the chi-square has one degree of
        // freedom fewer than bins, hence n.
        EXPECT_EQ(number_after(ddl, ""), c.height + 1) << ddl;
        EXPECT_EQ(number_after(ddl, "cases possibles (de 0 à "), c.height) << ddl;

        // The two end bins are the rarest, each reached by one path in 2^height.
        const double fewest = r.drops / std::pow(2.0, c.height);
        const std::string smallest = said["Effectif théorique minimal"];
        EXPECT_TRUE(shown_as(number_after(smallest, "la plus petite case n'attend que "), fewest) ||
                    shown_as(number_after(smallest, "La plus petite case attend "), fewest))
            << smallest;
        EXPECT_TRUE(says(smallest, fewest >= 2 ? " billes," : " bille,")) << smallest;
        EXPECT_EQ(says(smallest, "moins de\u00a05 : la loi du khi2 décrit mal"), c.few) << smallest;
        EXPECT_EQ(says(smallest, "au moins\u00a05 : la loi du khi2 convient"), !c.few) << smallest;

        const std::string chi = said["p"];
        // "< 0,001" needs its own branch: read_number stops at the "<" and returns -1, which
        // matches no p.
        EXPECT_TRUE(shown_as(read_number(shown["p"]), st.p, 0.001) ||
                    (st.p < 0.001 && shown["p"] == "< 0,001"))
            << shown["p"];
        EXPECT_TRUE(shown_as(number_after(chi, "arriverait dans ") / 100, st.p, 0.001) ||
                    shown_as(number_after(chi, "arrive dans ") / 100, st.p, 0.001))
            << chi;
        EXPECT_TRUE(says(chi, "sur une planche équilibrée") ||
                    says(chi, "Sur une planche équilibrée"))
            << chi;
        EXPECT_TRUE(says(chi, drops)) << chi;
        EXPECT_EQ(says(chi, "ce calcul n'est pas fiable : lisez le p simulé"), c.few) << chi;
        // Found by prefix, because the name also carries the number of simulated draws.
        const auto simulated = std::find_if(said.begin(), said.end(), [](const auto& line) {
            return line.first.rfind("p simulé", 0) == 0;
        });
        ASSERT_EQ(simulated != said.end(), c.few);
        if (!c.few) {
            expect_verdict(chi, st.p);
            continue;
        }
        // When the chi-square law does not apply, its p must be given without a verdict, so that
        // the pupil finds only the simulated one's.
        EXPECT_FALSE(says(chi, "surprenant") || says(chi, "étonnant")) << "no verdict on it";
        const std::string sim = simulated->second;
        EXPECT_EQ(simulated->first, "p simulé (1\u00a0000 tirages)");
        EXPECT_EQ(number_after(sim, "Sur "), analysis::min_simulations) << sim;
        EXPECT_TRUE(says(sim, " séries de " + analysis::drops_text(r.drops) +
                                  " tirées au hasard sur une planche équilibrée, "))
            << sim;
        EXPECT_TRUE(shown_as(number_after(sim, "planche équilibrée, ") / 100, st.simule->p, 0.001))
            << sim;
        expect_verdict(sim, st.simule->p);
    }
}

// The one drop, word for word: what a pupil reads first.
TEST(Explain, OneDropWordForWord) {
    RunResults r;
    r.height = 9;
    r.drops = 1;
    r.effectifs = {0, 0, 1};
    const analysis::Statistics st = analysis::statistics(9, r.effectifs, 1, 1000);
    const std::vector<Explained> lines = explain(r, st, ",");
    ASSERT_GE(lines.size(), 7u);
    // 92 / 512 = 17.97 %, written 18,0 because three digits are kept even when the last is a zero.
    EXPECT_EQ(
        lines[0].sentence,
        "La moyenne observée (2) s'écarte de 2,5 cases de la moyenne théorique 4,5. Sur une "
        "planche équilibrée, un écart au moins aussi grand arrive dans 18,0\u00a0% des séries de "
        "1 lâché : c'est compatible avec le hasard.");
    // One drop over 512 paths: 1 / 512 = 0.001953, or 0,00195 to three significant digits, with
    // the singular "bille" as it is under 2.
    EXPECT_EQ(lines[6].sentence,
              "Attention : avec seulement 1 lâché, la plus petite case n'attend que 0,00195 "
              "bille, moins de\u00a05 : la loi du khi2 décrit mal un si petit effectif, c'est le p "
              "simulé qui compte.");
}

}  // namespace
