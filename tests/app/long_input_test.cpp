// A megabyte pasted into an input field: the conversion error, shown once, a window that stays
// usable, how long it all takes, and the shortened text of the real error box.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/application.h"
#include "platform/qt/widgets.h"
#include "window_fixture.h"

namespace {

using platform::TEdit;

constexpr std::size_t kMegabyte = 1 << 20;
const std::string kNotAnInteger = "' n'est pas une valeur entière correcte.";

// Ones overflow the integer range; the page is words of letters, accents included, on lines.
std::string ones() { return std::string(kMegabyte, '1'); }

std::string page_of_letters() {
    const std::string line = "Une bille tombe à gauche ou à droite de chaque clou de la planche\n";
    std::string page;
    while (page.size() + line.size() <= kMegabyte) page += line;
    page.append(kMegabyte - page.size(), 'x');
    return page;
}

struct Field {
    const char* name;
    TEdit TForm1::*edit;
    bool read_by_prepare;  // "Préparation au départ" reads the height and the drops only
};

const Field kFields[] = {
    {"Edit1", &TForm1::Edit1, true},
    {"Edit5", &TForm1::Edit5, true},
    {"Edit9", &TForm1::Edit9, false},
};

struct Text {
    const char* name;
    std::string (*make)();
};

const Text kTexts[] = {{"Ones", ones}, {"Letters", page_of_letters}};

enum class Entry { SetText, Paste };

double ms_since(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

class LongInputTest : public WindowTest,
                      public ::testing::WithParamInterface<std::tuple<Field, Text, Entry>> {
  protected:
    // Replaces the field's text as the user would, with the clipboard and Ctrl+V, or as the
    // program's own SetText does.
    void enter(TEdit& edit, const std::string& text, Entry entry) {
        if (entry == Entry::SetText) {
            edit.SetText(text);
            return;
        }
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        platform::widget(edit)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(platform::widget(edit), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(platform::widget(edit), Qt::Key_V, Qt::ControlModifier);
    }

    // Runs `action`, lets what it posted happen, and records how long that took.
    std::size_t errors_from(const char* what, const std::function<void()>& action) {
        errors.clear();
        QElapsedTimer t;
        t.start();
        action();
        process_events();
        const double ms = ms_since(t);
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.1f", ms);
        RecordProperty(std::string(what) + "_ms", figure);
        std::cout << "  " << what << ": " << figure << " ms\n";
        return errors.size();
    }
};

TEST_P(LongInputTest, ConversionErrorOnceAndTheWindowStaysUsable) {
    const auto& [field, text_case, entry] = GetParam();
    const std::string text = text_case.make();
    const std::string message = "'" + text + kNotAnInteger;
    TEdit& edit = (*form).*field.edit;

    errors_from("entry", [&, entry = entry] { enter(edit, text, entry); });
    ASSERT_EQ(edit.Text().size(), text.size());
    ASSERT_TRUE(edit.Text() == text) << "the field does not hold the whole text";

    ASSERT_EQ(errors_from("DEPART", [&] { click(form->Button2); }), 1u);
    EXPECT_EQ(errors[0].caption, platform::Application()->Title());
    EXPECT_TRUE(errors[0].text == message)
        << "message of " << errors[0].text.size() << " bytes, expected " << message.size();

    ASSERT_EQ(errors_from("prepare", [&] { click(form->Button1); }),
              field.read_by_prepare ? 1u : 0u);
    if (field.read_by_prepare) {
        EXPECT_TRUE(errors[0].text == message);
    }

    // A repaint of the whole window prepares the board, which reads the same fields and fails
    // with the message just shown: not shown again until the user acts.
    EXPECT_EQ(errors_from("repaint", [&] { platform::client(*form)->repaint(); }), 0u);
    if (field.read_by_prepare) {
        QTest::keyClick(platform::push_button(form->Button3), Qt::Key_Space);
        EXPECT_EQ(errors_from("repaint_after_acting", [&] { platform::client(*form)->repaint(); }),
                  1u);
    }
    EXPECT_EQ(errors_from("field_repaint", [&] { platform::widget(edit)->repaint(); }), 0u);

    form->Edit1.SetText("3");
    form->Edit5.SetText("4");
    form->Edit9.SetText("0");
    EXPECT_EQ(errors_from("valid_run", [&] { click(form->Button2); }), 0u);
    EXPECT_EQ(form->Edit7.Text(), "4");
    EXPECT_EQ(form->Edit15.Text(), "100");
}

INSTANTIATE_TEST_SUITE_P(Megabyte, LongInputTest,
                         ::testing::Combine(::testing::ValuesIn(kFields),
                                            ::testing::ValuesIn(kTexts),
                                            ::testing::Values(Entry::SetText, Entry::Paste)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name +
                                    (std::get<2>(info.param) == Entry::Paste ? "Pasted" : "Set");
                         });

// A megabyte can still be a number: blanks or zeros in front of it. The run goes as usual.
TEST_F(LongInputTest, MegabyteOfLeadingBlanksOrZerosRunsAsTheNumber) {
    form->Edit1.SetText(std::string(kMegabyte, ' ') + "3");
    form->Edit5.SetText(std::string(kMegabyte, '0') + "4");
    form->Edit9.SetText(std::string(kMegabyte, '0'));
    EXPECT_EQ(errors_from("run_with_long_numbers", [&] { click(form->Button2); }), 0u);
    EXPECT_EQ(form->etat.hauteur_lache, 3);
    EXPECT_EQ(form->etat.duree_lache, 0);
    EXPECT_EQ(form->Edit7.Text(), "4");
    EXPECT_EQ(form->Edit15.Text(), "100");
    EXPECT_EQ(errors_from("repaint_with_long_numbers", [&] { platform::client(*form)->repaint(); }),
              0u);
}

// The real box's text: both ends of the message around " … ", cut between characters.
struct Shortening {
    const char* name;
    std::string text;
    std::string head, tail;  // what the box keeps of each end
};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

constexpr int kEnd = platform::kErrorBoxEndLength;

// Checks that `shown` is a start and an end of `text` around " … ", whole characters only: valid
// UTF-8 with no replacement character, at most kErrorBoxEndLength UTF-16 units at each end.
void expect_ends_of(const std::string& text, const std::string& shown) {
    const std::string mark = " … ";
    const std::size_t at = shown.find(mark);
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string head = shown.substr(0, at);
    const std::string tail = shown.substr(at + mark.size());
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << "head is not the text's start";
    ASSERT_LE(tail.size(), text.size());
    EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0)
        << "tail is not the text's end";
    for (const std::string& end : {head, tail}) {
        const QString q = QString::fromUtf8(end);
        EXPECT_EQ(q.toUtf8().toStdString(), end) << "not valid UTF-8";
        EXPECT_FALSE(q.contains(QChar::ReplacementCharacter));
        EXPECT_LE(q.size(), kEnd);
    }
}

TEST(ErrorBoxDisplayText, KeepsBothEndsOfALongTextAndWholeCharacters) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600: a surrogate pair, 4 UTF-8 bytes
    const std::string e_acute = "e\xCC\x81";       // e and a combining acute accent
    const std::string head_part(kEnd - 1, 'a'), b500(500, 'b'), tail_part(kEnd - 1, 'c');
    const int message_end = static_cast<int>(QString::fromStdString(kNotAnInteger).size());
    const std::vector<Shortening> cases{
        {"megabyte message", "'" + ones() + kNotAnInteger, "'" + std::string(kEnd - 1, '1'),
         std::string(kEnd - message_end, '1') + kNotAnInteger},
        // A pair and a letter with its accent across each cut, kEnd UTF-16 units from the ends.
        {"surrogate pairs at both cuts", head_part + emoji + b500 + emoji + tail_part, head_part,
         tail_part},
        {"accent and its letter at both cuts", head_part + e_acute + b500 + e_acute + tail_part,
         head_part, tail_part},
        {"pairs only", repeated(emoji, 1000), repeated(emoji, kEnd / 2), repeated(emoji, kEnd / 2)},
    };
    for (const Shortening& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer t;
        t.start();
        const std::string shown = platform::error_box_display_text(c.text);
        std::cout << "  shortening the " << c.name << ": " << ms_since(t) << " ms\n";
        expect_ends_of(c.text, shown);
        EXPECT_EQ(shown, c.head + " … " + c.tail);
    }
}

TEST(ErrorBoxDisplayText, ShortTextsAreShownWhole) {
    const std::string one_over = std::string(2 * kEnd - 2, 'a') + "é" + "\xF0\x9F\x98\x80";
    ASSERT_EQ(QString::fromUtf8(one_over).size(), 2 * kEnd + 1);
    for (const std::string& text :
         {std::string(), std::string("'abc'") + kNotAnInteger, std::string(2 * kEnd, 'x'),
          std::string(2 * kEnd - 2, 'a') + "é."}) {
        EXPECT_EQ(platform::error_box_display_text(text), text);
    }
    expect_ends_of(one_over, platform::error_box_display_text(one_over));
}

}  // namespace
