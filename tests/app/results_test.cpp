// What a finished run leaves for the results menu, whatever happens after it, and what the
// statistics say to a pupil.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "app/results.h"
#include "app/results_menu.h"
#include "platform/numbers.h"
#include "window_fixture.h"

namespace {

class ResultsTest : public WindowTest {
  protected:
    ResultsMenu& results() { return form->results_menu(); }

    // Enabled items: copy, save, statistics.
    std::string enabled() {
        std::string states;
        for (QAction* a :
             {results().copy_action(), results().save_action(), results().statistics_action()})
            states += a->isEnabled() ? '1' : '0';
        return states;
    }

    std::string copied_text() {
        QGuiApplication::clipboard()->clear();
        results().copy_action()->trigger();
        return QGuiApplication::clipboard()->mimeData()->text().toStdString();
    }

    // The rows of the copy that name a single value: "hauteur", "lâchés" ...
    std::string copied_row(const std::string& name) {
        const std::string text = copied_text();
        const std::size_t at = text.find("\n" + name + "\t");
        if (at == std::string::npos) return {};
        const std::size_t from = at + name.size() + 2;
        return text.substr(from, text.find('\n', from) - from);
    }
};

TEST_F(ResultsTest, TheRunsNumbersAreKeptAsTheWindowWroteThem) {
    EXPECT_EQ(enabled(), "000");
    EXPECT_FALSE(results().last_run());
    run("9", "100");
    ASSERT_EQ(form->Edit7.Text(), "100");
    const std::vector<std::string> shown = output_texts();
    const auto effectifs = form->etat.effectifs;

    // A prepare clears the boxes and the frequencies; a repaint shows the snapshot.
    click(form->Button1);
    expose({0, 0, 569, 468});
    process_events();

    ASSERT_TRUE(results().last_run());
    const RunResults& r = *results().last_run();
    EXPECT_EQ(r.height, 9);
    EXPECT_EQ(r.drops, 100);
    EXPECT_FALSE(r.mixed_heights);
    EXPECT_EQ(r.effectifs, effectifs);
    std::vector<std::string> written;
    for (double f : r.frequences) written.push_back(platform::FloatToStr(f, "."));
    written.push_back(platform::FloatToStr(r.somme, "."));
    EXPECT_EQ(written, shown);
    EXPECT_EQ(enabled(), "111");
}

TEST_F(ResultsTest, WhatEachRunLeaves) {
    struct Case {
        const char* name;
        std::function<void()> second_run;
        std::string enabled;
        std::string height_row, drops_row;
    };
    const std::vector<Case> cases{
        {"STOP after three drops: the drops it did",
         [&] {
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
        errors.clear();
        EXPECT_EQ(enabled(), c.enabled);
        if (c.enabled == "000") continue;
        EXPECT_EQ(copied_row("hauteur"), c.height_row);
        EXPECT_EQ(copied_row("lâchés"), c.drops_row);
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

// The sentences of the statistics dialog for three kinds of run.
TEST(Explain, WhatTheStatisticsMeanForAPupil) {
    struct Case {
        const char* name;
        std::int32_t height;
        analysis::Counts effectifs;
        std::vector<std::string> said;  // in the sentences, in this order
    };
    const std::vector<Case> cases{
        {"close to the law",
         3,
         {125, 375, 375, 125},
         {"La moyenne observée (1,5) est proche de la moyenne théorique 1,5",
          "un écart au moins aussi grand arrive dans 100 % des séries : rien d'étonnant"}},
        {"far from it",
         3,
         {0, 100, 100, 800},
         {"La moyenne observée (2,7) s'écarte de la moyenne théorique 1,5 plus que le hasard",
          "dans moins de 0,1 % des séries : c'est surprenant"}},
        {"few drops: the simulated p",
         9,
         {0, 0, 2, 3, 5, 5, 3, 2, 0, 0},
         {"ce calcul n'est pas fiable", "Attention : avec seulement 20 lâchés, certaines cases attendent",
          "(0,04 au moins) : c'est le p simulé qui compte", "Sur 1000 séries de 20 lâchés"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResults r;
        r.height = c.height;
        for (std::int32_t e : c.effectifs) r.drops += e;
        r.effectifs = c.effectifs;
        const analysis::Statistics stats =
            analysis::statistics(c.height, c.effectifs, r.drops, analysis::min_simulations);
        std::string sentences;
        for (const Explained& e : explain(r, stats, ",")) sentences += e.sentence + "\n";
        std::size_t from = 0;
        for (const std::string& part : c.said) {
            const std::size_t at = sentences.find(part, from);
            EXPECT_NE(at, std::string::npos) << part << "\nin\n" << sentences;
            if (at != std::string::npos) from = at;
        }
    }
}

}  // namespace
