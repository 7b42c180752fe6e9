#include "tools/output.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/numbers.h"

namespace galton_sim {

namespace {

std::string real_text(double value) { return platform::FloatToStr(value, "."); }

template <class Values, class Format>
void print_line(std::ostream& out, std::string_view name, const Values& values, Format format) {
    out << name;
    for (const auto& value : values) {
        out << ' ' << format(value);
    }
    out << '\n';
}

class TextOutput : public Output {
  public:
    explicit TextOutput(std::ostream& out) : out_(out) {}

    void run(const RunResult& r) override {
        out_ << "run " << platform::IntToStr(r.number) << '\n';
        print_line(out_, "effectifs", r.s.effectifs, platform::IntToStr);
        print_line(out_, "frequences", r.s.frequences, real_text);
        out_ << "somme " << real_text(r.s.somme) << '\n';
        print_line(out_, "resultats", r.s.resultats, platform::IntToStr);
        if (r.stats) {
            const analysis::Statistics& st = *r.stats;
            out_ << "moyenne " << real_text(st.moyenne) << '\n';
            out_ << "ecart-type " << real_text(st.ecart_type) << '\n';
            out_ << "theorie-moyenne " << real_text(st.theorie_moyenne) << '\n';
            out_ << "theorie-ecart-type " << real_text(st.theorie_ecart_type) << '\n';
            print_line(out_, "theorie-frequences", st.theorie_frequences, real_text);
            out_ << "khi2 " << real_text(st.khi2) << " ddl " << platform::IntToStr(st.ddl) << " p "
                 << real_text(st.p) << '\n';
        }
    }

  private:
    std::ostream& out_;
};

class CsvOutput : public Output {
  public:
    CsvOutput(std::ostream& out, bool stats) : out_(out) {
        out_ << "run,case,effectif,frequence" << (stats ? ",theorie" : "") << '\n';
    }

    void run(const RunResult& r) override {
        for (std::size_t k = 0; k < r.s.effectifs.size(); ++k) {
            out_ << r.number << ',' << k << ',' << r.s.effectifs[k] << ','
                 << exact_real(r.s.frequences[k]);
            if (r.stats) {
                out_ << ',' << exact_real(r.stats->theorie_frequences[k]);
            }
            out_ << '\n';
        }
    }

  private:
    std::ostream& out_;
};

// Keys in the order they are written.
using Json = nlohmann::ordered_json;

// Written as it goes, one run a line, so that many runs need no memory.
class JsonOutput : public Output {
  public:
    JsonOutput(std::ostream& out, std::int32_t height, std::int32_t drops) : out_(out) {
        out_ << "{\"hauteur\": " << height << ", \"laches\": " << drops << ", \"runs\": [";
    }

    void run(const RunResult& r) override {
        Json run;
        run["run"] = r.number;
        run["effectifs"] = r.s.effectifs;
        run["frequences"] = r.s.frequences;
        run["somme"] = r.s.somme;
        run["resultats"] = r.s.resultats;
        if (r.stats) {
            const analysis::Statistics& st = *r.stats;
            Json& s = run["statistiques"];
            s["moyenne"] = st.moyenne;
            s["ecart_type"] = st.ecart_type;
            s["theorie"] = {{"moyenne", st.theorie_moyenne},
                            {"ecart_type", st.theorie_ecart_type},
                            {"frequences", st.theorie_frequences}};
            s["khi2"] = {{"valeur", st.khi2}, {"ddl", st.ddl}, {"p", st.p}};
        }
        out_ << (first_ ? "\n  " : ",\n  ") << run.dump();
        first_ = false;
    }

    void end() override { out_ << (first_ ? "]}\n" : "\n]}\n"); }

  private:
    std::ostream& out_;
    bool first_ = true;
};

}  // namespace

std::string exact_real(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string();
}

std::unique_ptr<Output> make_output(Format format, std::ostream& out, std::int32_t height,
                                    std::int32_t drops, bool stats) {
    switch (format) {
        case Format::csv:
            return std::make_unique<CsvOutput>(out, stats);
        case Format::json:
            return std::make_unique<JsonOutput>(out, height, drops);
        case Format::text:
            break;
    }
    return std::make_unique<TextOutput>(out);
}

}  // namespace galton_sim
