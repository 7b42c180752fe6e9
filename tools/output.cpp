/*
 * Writes each run to a stream as text, CSV or JSON, behind one Output interface chosen by
 * make_output. What precedes the runs, the CSV column names or the opening of the JSON object, is
 * written by the constructors, so output starts as soon as the writer is made. run() is then
 * called in order of run number, and end() once after the last, which closes the JSON. Text takes
 * its reals from platform::FloatToStr, whereas CSV and JSON keep enough digits to restore the same
 * double.
 */
#include "tools/output.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/numbers.h"

namespace galton_sim {

namespace {

std::string real_text(double value) { return platform::FloatToStr(value, "."); }

// Serves counts and reals alike, since format turns one element into text. Inside the template,
// Format is the type of that function and hides the enum.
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
        out_ << "série " << platform::IntToStr(r.number) << '\n';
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
            // The warning goes before the khi2 line and the simulated p after it, so simule is
            // tested twice.
            if (st.simule) {
                out_ << "attention effectif-theorique-min "
                     << real_text(st.simule->effectif_theorique_min) << '\n';
            }
            out_ << "khi2 " << real_text(st.khi2) << " ddl " << platform::IntToStr(st.ddl) << " p "
                 << real_text(st.p) << '\n';
            if (st.simule) {
                out_ << "p-simule " << real_text(st.simule->p) << " tirages "
                     << platform::IntToStr(st.simule->simulations) << '\n';
            }
        }
    }

  private:
    std::ostream& out_;
};

// With a decimal comma, as a French spreadsheet reads it: ";" between fields. The columns are
// named as the window's copy names its rows; the statistics of a run are on its first row.
class CsvOutput : public Output {
  public:
    // The column names are written even when no run follows. There are 4 of them, or 15 with
    // stats: the binomial one is filled on each row, the last ten belong to the run as a whole.
    CsvOutput(std::ostream& out, bool stats, bool decimal_comma)
        : out_(out), separator_(decimal_comma ? ';' : ','), comma_(decimal_comma), stats_(stats) {
        std::vector<const char*> names = {"série", "case", "effectif", "fréquence (%)"};
        if (stats) {
            names.insert(names.end(), {"loi binomiale (%)", "moyenne", "écart-type",
                                       "moyenne théorique", "écart-type théorique", "khi2", "ddl",
                                       "p", "effectif théorique minimal", "p simulé", "tirages"});
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            out_ << (i > 0 ? std::string(1, separator_) : std::string()) << names[i];
        }
        out_ << '\n';
    }

    void run(const RunResult& r) override {
        for (std::size_t k = 0; k < r.s.effectifs.size(); ++k) {
            out_ << r.number << separator_ << k << separator_ << r.s.effectifs[k] << separator_
                 << real(r.s.frequences[k]);
            if (stats_ && r.stats) {
                out_ << separator_ << real(r.stats->theorie_frequences[k]);
                if (k == 0) {
                    statistics(*r.stats);
                } else {
                    // Ten empty fields, one for each separator that statistics() writes on row 0,
                    // keep rows 1 to 9 at 15 columns. A column added there must be added here and
                    // to the names.
                    out_ << std::string(10, separator_);
                }
            }
            out_ << '\n';
        }
    }

  private:
    void statistics(const analysis::Statistics& st) {
        for (const double v :
             {st.moyenne, st.ecart_type, st.theorie_moyenne, st.theorie_ecart_type, st.khi2}) {
            out_ << separator_ << real(v);
        }
        out_ << separator_ << st.ddl << separator_ << real(st.p) << separator_;
        if (st.simule) {
            out_ << real(st.simule->effectif_theorique_min) << separator_ << real(st.simule->p)
                 << separator_ << st.simule->simulations;
        } else {
            // Both branches write two separators after the eight above, so the row has the same
            // width with or without a simulated p.
            out_ << separator_ << separator_;
        }
    }

    // With the decimal comma 12.5 becomes 12,5, which cannot split a field because the separator
    // is then a semicolon.
    std::string real(double value) const {
        std::string text = exact_real(value);
        if (comma_) {
            std::replace(text.begin(), text.end(), '.', ',');
        }
        return text;
    }

    std::ostream& out_;
    char separator_;
    bool comma_;
    bool stats_;
};

// Keys in the order they are written.
using Json = nlohmann::ordered_json;

// Written as it goes, one whole line a run, so that many runs need no memory and what is out
// is never a part of a line.
class JsonOutput : public Output {
  public:
    JsonOutput(std::ostream& out, const Settings& settings)
        : out_(out), runs_(settings.runs), first_repeating_run_(settings.first_repeating_run) {
        // The object and its array stay open until end(). With no runs the line break is left out,
        // and the output ends in "runs": []}.
        out_ << "{\"hauteur\": " << settings.height << ", \"laches\": " << settings.drops
             << ", \"runs\": [" << (runs_ > 0 ? "\n" : "");
    }

    void run(const RunResult& r) override {
        Json run;
        run["run"] = r.number;
        run["effectifs"] = r.s.effectifs;
        run["frequences"] = r.s.frequences;
        run["somme"] = r.s.somme;
        run["resultats"] = r.s.resultats;
        const bool few = r.stats && r.stats->simule;
        const bool repeats = first_repeating_run_ != 0 && r.number >= first_repeating_run_;
        // operator[] creates a missing key, so attention is touched only when it will hold
        // something. A first repeating run of 3 marks runs 3, 4 and so on; 0 marks none.
        if (repeats || few) {
            Json& attention = run["attention"];
            if (repeats) {
                attention["periode_depassee"] = true;
            }
            if (few) {
                attention["effectif_theorique_min"] = r.stats->simule->effectif_theorique_min;
            }
        }
        if (r.stats) {
            const analysis::Statistics& st = *r.stats;
            Json& s = run["statistiques"];
            s["moyenne"] = st.moyenne;
            s["ecart_type"] = st.ecart_type;
            s["theorie"] = {{"moyenne", st.theorie_moyenne},
                            {"ecart_type", st.theorie_ecart_type},
                            {"frequences", st.theorie_frequences}};
            // Taken once s has its other keys: ordered_json stores members in a vector, so a later
            // insertion into s could leave this reference dangling.
            Json& khi2 = s["khi2"];
            khi2 = {{"valeur", st.khi2}, {"ddl", st.ddl}, {"p", st.p}};
            if (st.simule) {
                khi2["p_simule"] = st.simule->p;
                khi2["simulations"] = st.simule->simulations;
            }
        }
        // dump() without an indent gives a single line. The comma depends on the number alone: of
        // 3 runs, 1 and 2 get one and 3 does not, so the numbers must go from 1 to settings.runs.
        out_ << "  " << run.dump() << (r.number < runs_ ? ",\n" : "\n");
    }

    void end() override { out_ << "]}\n"; }

  private:
    std::ostream& out_;
    std::int64_t runs_;
    std::int64_t first_repeating_run_;
};

}  // namespace

// The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars ignores
// the locale and adds no terminating zero, hence the string built from two pointers. A failed
// conversion gives an empty string.
std::string exact_real(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string();
}

std::unique_ptr<Output> make_output(const Settings& settings, std::ostream& out) {
    switch (settings.format) {
        case Format::csv:
            return std::make_unique<CsvOutput>(out, settings.stats, settings.decimal_comma);
        case Format::json:
            return std::make_unique<JsonOutput>(out, settings);
        case Format::text:
            break;
    }
    return std::make_unique<TextOutput>(out);
}

}  // namespace galton_sim
