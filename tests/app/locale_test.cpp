// Real texts under a locale whose decimal separator is a comma (CTest runs this with
// LC_ALL=fr_FR.UTF-8).
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "window_fixture.h"

namespace {

// A percentage of 1000 drops in tenths: "24,6", or "7" when it is whole.
std::string tenths(std::int32_t count, const std::string& separator) {
    std::string text = std::to_string(count / 10);
    if (count % 10 != 0) text += separator + std::to_string(count % 10);
    return text;
}

class LocaleTest : public WindowTest {
  protected:
    void TearDown() override {
        // Back to the system's locale, whatever a test set.
        platform::Application()->set_locale_source(
            [] { return QLocale::system().decimalPoint().left(1).toStdString(); });
        WindowTest::TearDown();
    }

    void run_1000_drops() {
        form->Edit1.SetText("9");
        form->Edit5.SetText("1000");
        form->Edit9.SetText("0");
        const auto start = std::chrono::steady_clock::now();
        click(form->Button2);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        RecordProperty("run_seconds", std::to_string(took.count()));
        ASSERT_EQ(form->Edit7.Text(), "1000");
    }

    std::vector<std::string> expected_frequencies(const std::string& separator) {
        std::vector<std::string> texts;
        for (std::int32_t e : form->etat.effectifs) texts.push_back(tenths(e, separator));
        texts.push_back("100");
        return texts;
    }

    static void announce_locale_change() {
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }

    // What a test's own locale source reads.
    std::string separator_ = ".";
};

TEST_F(LocaleTest, SystemLocaleGivesTheComma) {
    ASSERT_EQ(QLocale::system().decimalPoint().toStdString(), ",")
        << "run with LC_ALL=fr_FR.UTF-8, as CTest does";
    EXPECT_EQ(platform::Application()->DecimalSeparator(), ",");
}

TEST_F(LocaleTest, FrequenciesUseTheCommaSnapshotPlainDigits) {
    ASSERT_EQ(platform::Application()->DecimalSeparator(), ",");
    run_1000_drops();
    ASSERT_TRUE(errors.empty());
    const std::vector<std::string> frequencies = expected_frequencies(",");
    EXPECT_EQ(output_texts(), frequencies);
    // Some bin of 1000 drops is not a whole percentage, or the comma above was never tested.
    EXPECT_NE(std::count_if(frequencies.begin(), frequencies.end(),
                            [](const std::string& t) { return t.find(',') != t.npos; }),
              0);

    expose({216, 336, 516, 436});  // the histogram
    process_events();
    std::vector<std::string> snapshot;
    for (int i = 1; i <= 11; ++i) snapshot.push_back(platform::IntToStr(form->etat.resultats[i]));
    EXPECT_EQ(output_texts(), snapshot);
}

TEST_F(LocaleTest, SeparatorIsReadAgainWhenTheLocaleChanges) {
    platform::Application()->set_locale_source([this] { return separator_; });
    run_1000_drops();
    EXPECT_EQ(output_texts(), expected_frequencies("."));

    separator_ = ",";
    EXPECT_EQ(platform::Application()->DecimalSeparator(), ".") << "read only on announcement";
    announce_locale_change();
    run_1000_drops();
    EXPECT_EQ(output_texts(), expected_frequencies(","));
}

}  // namespace
