// galton-sim end to end: exact output and exit status for a table of command lines and the
// line of each refused one, the period warning, the same bytes on any number of threads, CSV and
// JSON against the text, the figure's files on any platform, and the parallel run against the
// model's drop-by-drop one. Its failures as a user meets them are in galton_sim_faults_test.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/figure.h"
#include "analysis/statistics.h"
#include "model/generator.h"
#include "model/run.h"
#include "model/simulation.h"
#include "own_folder.h"
#include "platform/numbers.h"
#include "tools/parallel_drops.h"

namespace {

using galton_sim_tests::own_folder;
using galton_sim_tests::read_file;

struct Result {
    std::string out, err;
    int status = -1;
};

std::string quoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs galton-sim with `args`; `prefix` goes before it on the shell's line (env settings).
Result run_tool(const std::vector<std::string>& args, const std::string& prefix = "") {
    const std::string err = own_folder() + "stderr";
    std::string command = prefix + quoted(GALTON_SIM);
    for (const std::string& a : args) {
        command += ' ' + quoted(a);
    }
    command += " 2>" + quoted(err);
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return r;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        r.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read_file(err);
    return r;
}

std::string joined(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) {
        line += (line.empty() ? "" : " ") + a;
    }
    return line;
}

// The texts of the good cases are those the tool printed before it had threads, CSV, JSON or
// statistics; the longest run took that tool 90 s.
TEST(GaltonSim, ExactOutputAndStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const std::string folder_png = own_folder() + "dossier.png";
    // A name longer than a file system takes (255 bytes), and the longest it takes; a name
    // that fits but not with the six characters and dot of the temporary file through which an
    // older file is replaced; a path past the system's 4096 bytes, in folders that are there.
    const std::string long_name = own_folder() + std::string(252, 'a') + ".png";
    const std::string longest_name = own_folder() + std::string(251, 'n') + ".svg";
    const std::string tight_name = own_folder() + std::string(245, 'o') + ".svg";
    std::ofstream(tight_name) << "older";
    const std::string long_folder = own_folder() + std::string(256, 'a') + "/f.png";
    std::string long_path = own_folder();
    while (long_path.size() < 4096 - 40) {
        long_path += "./";
    }
    long_path += std::string(40, 'a') + ".png";
    const std::string first_thousand =
        "série 1\n"
        "effectifs 2 19 65 177 239 258 152 72 13 3\n"
        "frequences 0.2 1.9 6.5 17.7 23.9 25.8 15.2 7.2 1.3 0.3\n"
        "somme 100\n"
        "resultats 0 0 2 6 18 24 26 15 7 1 0 100\n";
    std::filesystem::create_directories(folder_png);
    const std::vector<Case> cases = {
        {{"--height", "9", "--drops", "1000"}, 0, first_thousand, ""},
        {{"--height", "9", "--drops", "1000", "--figure", longest_name}, 0, first_thousand, ""},
        // The fields' number syntax: spaces, a sign, hexadecimal after "$" or "0x".
        {{"--height", "  +$9", "--drops", "0x3E8"}, 0, first_thousand, ""},
        {{"--height", "9", "--drops", "10", "--runs", "2"},
         0,
         "série 1\n"
         "effectifs 0 0 2 0 4 1 0 3 0 0\n"
         "frequences 0 0 20 0 40 10 0 30 0 0\n"
         "somme 100\n"
         "resultats 0 0 0 20 0 40 10 0 30 0 0 100\n"
         "série 2\n"
         "effectifs 0 0 1 1 6 1 0 1 0 0\n"
         "frequences 0 0 10 10 60 10 0 10 0 0\n"
         "somme 100\n"
         "resultats 0 0 0 10 10 60 10 0 10 0 0 100\n",
         ""},
        {{"--height", "3", "--drops", "1023", "--runs", "2", "--threads", "2"},
         0,
         "série 1\n"
         "effectifs 120 397 384 122 0 0 0 0 0 0\n"
         "frequences 11.7302052785924 38.8074291300098 37.5366568914956 11.9257086999022 0 0 0 "
         "0 0 0\n"
         "somme 100\n"
         "resultats 0 12 39 38 12 0 0 0 0 0 0 100\n"
         "série 2\n"
         "effectifs 145 372 361 145 0 0 0 0 0 0\n"
         "frequences 14.1739980449658 36.3636363636364 35.2883675464321 14.1739980449658 0 0 0 "
         "0 0 0\n"
         "somme 100\n"
         "resultats 0 14 36 35 14 0 0 0 0 0 0 100\n",
         ""},
        {{"--height", "9", "--drops", "2147483647"},
         0,
         "série 1\n"
         "effectifs 4196022 37745984 150996971 352331010 528479383 528480604 352319603 "
         "150990152 37750909 4193009\n"
         "frequences 0.195392500700146 1.75768435083222 7.03134439281716 16.4066911751436 "
         "24.6092389917975 24.6092958490408 16.4061599953129 7.0310268583852 1.75791368901632 "
         "0.195252196954215\n"
         "somme 100\n"
         "resultats 0 0 2 7 16 25 25 16 7 2 0 100\n",
         "galton-sim : attention : au-delà de 477218588 lâchés à la hauteur 9, le générateur "
         "répète ses tirages\n"},
        {{"--height", "9", "--drops", "5", "--runs", "0"}, 0, "", ""},
        {{"--height", "3", "--drops", "8", "--stats"},
         0,
         "série 1\n"
         "effectifs 2 4 2 0 0 0 0 0 0 0\n"
         "frequences 25 50 25 0 0 0 0 0 0 0\n"
         "somme 100\n"
         "resultats 0 25 50 25 0 0 0 0 0 0 0 100\n"
         "moyenne 1\n"
         "ecart-type 0.707106781186548\n"
         "theorie-moyenne 1.5\n"
         "theorie-ecart-type 0.866025403784439\n"
         "theorie-frequences 12.5 37.5 37.5 12.5 0 0 0 0 0 0\n"
         "attention effectif-theorique-min 1\n"
         "khi2 2.66666666666667 ddl 3 p 0.445921698363123\n"
         "p-simule 0.585674143258567 tirages 100000\n",
         ""},
        {{"--height", "9", "--drops", "1000", "--stats", "--simulations", "0x3E8"},
         0,
         first_thousand +
             "moyenne 4.473\n"
             "ecart-type 1.48770662430467\n"
             "theorie-moyenne 4.5\n"
             "theorie-ecart-type 1.5\n"
             "theorie-frequences 0.1953125 1.7578125 7.03125 16.40625 24.609375 24.609375 16.40625 "
             "7.03125 1.7578125 0.1953125\n"
             "attention effectif-theorique-min 1.953125\n"
             "khi2 4.99911111111111 ddl 9 p 0.834385739984904\n"
             "p-simule 0.837162837162837 tirages 1000\n",
         ""},
        // 2560 / 2^9 is 5: no expected count below 5.
        {{"--height", "9", "--drops", "2560", "--stats"},
         0,
         "série 1\n"
         "effectifs 6 54 186 419 640 627 406 173 43 6\n"
         "frequences 0.234375 2.109375 7.265625 16.3671875 25 24.4921875 15.859375 6.7578125 "
         "1.6796875 0.234375\n"
         "somme 100\n"
         "resultats 0 0 2 7 16 25 24 16 7 2 0 100\n"
         "moyenne 4.462109375\n"
         "ecart-type 1.51093987323689\n"
         "theorie-moyenne 4.5\n"
         "theorie-ecart-type 1.5\n"
         "theorie-frequences 0.1953125 1.7578125 7.03125 16.40625 24.609375 24.609375 16.40625 "
         "7.03125 1.7578125 0.1953125\n"
         "khi2 3.4031746031746 ddl 9 p 0.946147846602764\n",
         ""},
        {{"--height", "2", "--drops", "3", "--format", "csv"},
         0,
         "série,case,effectif,fréquence (%)\n"
         "1,0,1,33.333333333333336\n1,1,2,66.66666666666667\n1,2,0,0\n1,3,0,0\n1,4,0,0\n"
         "1,5,0,0\n1,6,0,0\n1,7,0,0\n1,8,0,0\n1,9,0,0\n",
         ""},
        {{"--height", "2", "--drops", "3", "--format", "csv", "--decimal-comma", "--stats"},
         0,
         "série;case;effectif;fréquence (%);loi binomiale (%);moyenne;écart-type;moyenne "
         "théorique;écart-type théorique;khi2;ddl;p;effectif théorique minimal;p simulé;tirages\n"
         "1;0;1;33,333333333333336;25;0,6666666666666666;0,4714045207910317;1;"
         "0,7071067811865476;1;2;0,6065306597126334;0,75;0,8138018619813802;100000\n"
         "1;1;2;66,66666666666667;50;;;;;;;;;;\n1;2;0;0;25;;;;;;;;;;\n1;3;0;0;0;;;;;;;;;;\n"
         "1;4;0;0;0;;;;;;;;;;\n1;5;0;0;0;;;;;;;;;;\n1;6;0;0;0;;;;;;;;;;\n1;7;0;0;0;;;;;;;;;;\n"
         "1;8;0;0;0;;;;;;;;;;\n1;9;0;0;0;;;;;;;;;;\n",
         ""},
        {{"--height", "2", "--drops", "3", "--format", "json", "--stats"},
         0,
         "{\"hauteur\": 2, \"laches\": 3, \"runs\": [\n"
         "  {\"run\":1,\"effectifs\":[1,2,0,0,0,0,0,0,0,0],\"frequences\":[33.333333333333336,"
         "66.66666666666667,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],\"somme\":100.0,\"resultats\":[0,"
         "33,67,0,0,0,0,0,0,0,0,100],\"attention\":{\"effectif_theorique_min\":0.75},"
         "\"statistiques\":{\"moyenne\":0.6666666666666666,"
         "\"ecart_type\":0.4714045207910317,\"theorie\":{\"moyenne\":1.0,\"ecart_type\":"
         "0.7071067811865476,\"frequences\":[25.0,50.0,25.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]},"
         "\"khi2\":{\"valeur\":1.0,\"ddl\":2,\"p\":0.6065306597126334,\"p_simule\":"
         "0.8138018619813802,\"simulations\":100000}}}\n"
         "]}\n",
         ""},
        {{"--height", "2", "--drops", "3", "--format", "json", "--runs", "0"},
         0,
         "{\"hauteur\": 2, \"laches\": 3, \"runs\": []}\n",
         ""},
        {{"--version"}, 0, std::string("galton-sim ") + GALTON_VERSION + "\n", ""},

    };
    for (const Case& c : cases) {
        const Result r = run_tool(c.args);
        EXPECT_EQ(r.status, c.status) << joined(c.args);
        EXPECT_EQ(r.out, c.out) << joined(c.args);
        EXPECT_EQ(r.err, c.err) << joined(c.args);
    }

    // Refused before anything is computed: status 2, nothing on stdout, one line on stderr.
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Refused> refused = {
        {{"--height", "9", "--drops"}, "--drops : valeur manquante"},
        {{"--height", "9x", "--drops", "10"},
         "--height : '9x' n'est pas une valeur entière correcte"},
        {{"--height", "9", "--drops", "10", "--speed", "3"}, "option inconnue '--speed'"},
        {{"--height", "9", "--drops", "10", "7"}, "argument en trop '7'"},
        {{"--height", "9"}, "--height et --drops sont obligatoires"},
        {{"--height", "0", "--drops", "10"}, "--height : de 1 à 9, pas 0"},
        {{"--height", "10", "--drops", "10"}, "--height : de 1 à 9, pas 10"},
        {{"--height", "$A", "--drops", "10"}, "--height : de 1 à 9, pas 10"},
        {{"--height", "9", "--drops", "0"}, "--drops : au moins 1, pas 0"},
        {{"--height", "9", "--drops", "-5"}, "--drops : au moins 1, pas -5"},
        {{"--height", "9", "--drops", "10", "--height", "3"}, "--height : donnée plusieurs fois"},
        {{"--height", "9", "--drops", "10", "--stats", "--stats"},
         "--stats : donnée plusieurs fois"},
        {{"--height", "9", "--drops", "10", "--runs", "-1"}, "--runs : jamais négatif, pas -1"},
        {{"--height", "9", "--drops", "10", "--threads", "0"}, "--threads : au moins 1, pas 0"},
        {{"--height", "9", "--drops", "10", "--threads", "-3"}, "--threads : au moins 1, pas -3"},
        {{"--height", "9", "--drops", "10", "--format", "xml"},
         "--format : 'xml' n'est ni text, ni csv, ni json"},
        {{"--height", "9", "--drops", "10", "--stats", "--simulations", "999"},
         "--simulations : au moins 1000, pas 999"},
        {{"--height", "9", "--drops", "10", "--simulations", "1000"},
         "--simulations : ne sert qu'avec --stats"},
        {{"--height", "9", "--drops", "10", "--decimal-comma"},
         "--decimal-comma : ne sert qu'avec --format csv"},
        {{"--height", "9", "--drops", "10", "--format", "json", "--decimal-comma"},
         "--decimal-comma : ne sert qu'avec --format csv"},
        {{"--height", "9", "--drops", "10", "--figure", "out.jpg"},
         "--figure : le nom du fichier doit finir par .svg ou .png"},
        {{"--height", "9", "--drops", "10", "--figure", "/no/such/folder/out.png"},
         "--figure : pas de dossier '/no/such/folder'"},
        {{"--height", "9", "--drops", "10", "--figure", folder_png},
         "--figure : '" + folder_png + "' est un dossier"},
        {{"--height", "9", "--drops", "10", "--runs", "0", "--figure", "/tmp/out.png"},
         "--figure : demande au moins une série"},
        // A folder that is there but takes no file, for root too: found before the runs.
        {{"--height", "9", "--drops", "2147483647", "--runs", "50", "--figure", "/proc/f.png"},
         "--figure : impossible d'écrire dans le dossier '/proc' : il n'accepte pas de nouveau "
         "fichier"},
        // Names the file system cannot take, before the runs too.
        {{"--height", "9", "--drops", "2147483647", "--runs", "50", "--figure", long_name},
         "--figure : '" + long_name + "' : nom de fichier trop long"},
        {{"--height", "9", "--drops", "10", "--figure", tight_name},
         "--figure : '" + tight_name + "' : nom de fichier trop long"},
        {{"--height", "9", "--drops", "10", "--figure", long_folder},
         "--figure : '" + long_folder + "' : nom de fichier trop long"},
        {{"--height", "9", "--drops", "10", "--figure", long_path},
         "--figure : '" + long_path + "' : nom de fichier trop long"},
        // A flag takes no value, not even one that reads as true or false.
        {{"--height", "9", "--drops", "10", "--stats=0"}, "--stats : ne prend pas de valeur"},
        {{"--height", "9", "--drops", "10", "--stats="}, "--stats : ne prend pas de valeur"},
        {{"--height", "9", "--drops", "10", "--format", "csv", "--decimal-comma=x"},
         "--decimal-comma : ne prend pas de valeur"},
        {{"--height", "9", "--drops", "10", "--format", "csv", "--decimal-comma=true"},
         "--decimal-comma : ne prend pas de valeur"},
        {{"--help=x"}, "--help : ne prend pas de valeur"},
        {{"--version=1"}, "--version : ne prend pas de valeur"},
        {{"--height=", "--drops", "10"}, "--height : valeur manquante"},
        {{"--height", "9", "--drops", "10", "--figure="}, "--figure : valeur manquante"},
    };
    for (const Refused& c : refused) {
        const Result r = run_tool(c.args);
        EXPECT_EQ(r.status, 2) << joined(c.args);
        EXPECT_EQ(r.out, "") << joined(c.args);
        EXPECT_EQ(r.err, "galton-sim : " + c.message + " (voir --help)\n") << joined(c.args);
    }
}

// Past 2^32 / E drops a run replays the generator's draws: said once on stderr, and in each
// run's JSON. Runs continue one another's draws, so their drops count together.
TEST(GaltonSim, PeriodWarning) {
    const std::string warning =
        "galton-sim : attention : au-delà de 477218588 lâchés à la hauteur 9, le générateur "
        "répète ses tirages\n";
    const Result within = run_tool({"--height", "9", "--drops", "477218588", "--format", "json"});
    EXPECT_EQ(within.status, 0);
    EXPECT_EQ(within.err, "");
    EXPECT_FALSE(nlohmann::json::parse(within.out)["runs"][0].contains("attention"));
    const Result past =
        run_tool({"--height", "9", "--drops", "477218589", "--format", "json", "--runs", "2"});
    EXPECT_EQ(past.status, 0);
    EXPECT_EQ(past.err, warning);
    const auto json = nlohmann::json::parse(past.out);
    ASSERT_EQ(json["runs"].size(), 2u);
    for (const auto& run : json["runs"]) {
        EXPECT_EQ(run["attention"], nlohmann::json({{"periode_depassee", true}})) << run["run"];
    }
    // Height 8: 2^29 drops exactly.
    EXPECT_EQ(run_tool({"--height", "8", "--drops", "536870913"}).err,
              "galton-sim : attention : au-delà de 536870912 lâchés à la hauteur 8, le "
              "générateur répète ses tirages\n");
    EXPECT_EQ(run_tool({"--height", "8", "--drops", "536870912"}).err, "");

    struct Runs {
        const char* name;
        std::vector<std::string> args;
        std::string err;
        std::vector<bool> repeats;  // each run's JSON flag
    };
    const std::vector<Runs> over_runs{
        {"two runs of 300000000: the second goes past",
         {"--height", "9", "--drops", "300000000", "--runs", "2"},
         "galton-sim : attention : au-delà de 477218588 lâchés à la hauteur 9, le générateur "
         "répète ses tirages : dès la série 2, les tirages reprennent ceux des séries d'avant\n",
         {false, true}},
        {"four runs of 2^27 at height 8: 2^29 exactly, none past",
         {"--height", "8", "--drops", "134217728", "--runs", "4"},
         "",
         {false, false, false, false}},
        {"four runs of 200000000 at height 8: the third goes past",
         {"--height", "8", "--drops", "200000000", "--runs", "4"},
         "galton-sim : attention : au-delà de 536870912 lâchés à la hauteur 8, le générateur "
         "répète ses tirages : dès la série 3, les tirages reprennent ceux des séries d'avant\n",
         {false, false, true, true}},
    };
    for (const Runs& c : over_runs) {
        auto args = c.args;
        args.insert(args.end(), {"--format", "json"});
        const Result r = run_tool(args);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        const auto runs = nlohmann::json::parse(r.out)["runs"];
        ASSERT_EQ(runs.size(), c.repeats.size()) << c.name;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].contains("attention"), c.repeats[i]) << c.name << ", run " << i + 1;
        }
        EXPECT_EQ(run_tool(c.args).err, c.err) << c.name << ", as text";
    }
}

TEST(GaltonSim, HelpListsEveryOption) {
    const Result r = run_tool({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage : galton-sim --height E --drops N", 0), 0u) << r.out;
    for (const char* option :
         {"--height", "--drops", "--runs", "--stats", "--simulations", "--format",
          "--decimal-comma", "--figure", "--threads", "--help", "--version"}) {
        EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
    // Series, as the window and the manual say; "run" only in the option's name and the JSON's
    // keys, which the help names.
    std::string rest = r.out;
    for (const std::string allowed : {"--runs", "\"runs\"", "\"run\""}) {
        EXPECT_NE(rest.find(allowed), std::string::npos) << allowed;
        for (std::size_t at; (at = rest.find(allowed)) != std::string::npos;)
            rest.erase(at, allowed.size());
    }
    EXPECT_EQ(rest.find("run"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pour chacune des K séries"), std::string::npos) << r.out;
}

TEST(GaltonSim, SameBytesOnAnyNumberOfThreads) {
    const std::vector<std::vector<std::string>> commands = {
        {"--height", "9", "--drops", "5000001", "--runs", "3", "--stats"},
        {"--height", "5", "--drops", "4194305", "--runs", "2", "--format", "json", "--stats"},
        {"--height", "1", "--drops", "77", "--runs", "4", "--format", "csv"},
    };
    for (const auto& command : commands) {
        const Result all = run_tool(command);
        ASSERT_EQ(all.status, 0) << all.err;
        for (const char* threads : {"1", "2", "3", "64"}) {
            auto args = command;
            args.insert(args.end(), {"--threads", threads});
            const Result r = run_tool(args);
            EXPECT_EQ(r.status, 0) << joined(args);
            EXPECT_EQ(r.out, all.out) << joined(args);
        }
    }
}

// The run on threads against the model's own run, drop by drop, from the same generator state,
// across the pieces the drops are shared out in (2^21 drops).
TEST(RunDropsParallel, SameAsTheModelsRun) {
    struct Case {
        std::int32_t height, drops;
    };
    for (const Case c : {Case{9, (1 << 21) * 3 + 5}, Case{4, 1 << 21}, Case{7, 999}, Case{9, 1},
                         Case{0, 50}, Case{11, 50}, Case{3, 0}, Case{3, -4}}) {
        model::Generator sequential{0x12345678};
        model::Simulation expected;
        expected.hauteur_lache = c.height;
        model::run_drops(expected, sequential, c.drops);
        for (int threads : {1, 2, 3, 7}) {
            model::Generator parallel{0x12345678};
            model::Simulation s;
            s.hauteur_lache = c.height;
            galton_sim::run_drops_parallel(s, parallel, c.drops, threads);
            const std::string name = "height " + std::to_string(c.height) + ", " +
                                     std::to_string(c.drops) + " drops, " +
                                     std::to_string(threads) + " threads";
            EXPECT_EQ(s.effectifs, expected.effectifs) << name;
            EXPECT_EQ(s.frequences, expected.frequences) << name;
            EXPECT_EQ(s.somme, expected.somme) << name;
            EXPECT_EQ(s.resultats, expected.resultats) << name;
            EXPECT_EQ(parallel.state, sequential.state) << name;
        }
    }
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> all;
    for (std::string w; in >> w;) {
        all.push_back(w);
    }
    return all;
}

std::string real_text(double value) { return platform::FloatToStr(value, "."); }

// galton-sim's text, one map a run from each line's name to its other words.
std::vector<std::map<std::string, std::vector<std::string>>> text_runs(const std::string& out) {
    std::vector<std::map<std::string, std::vector<std::string>>> text;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto w = words(line);
        EXPECT_FALSE(w.empty()) << "an empty line";
        if (w.empty()) continue;
        if (w[0] == "série") {
            text.emplace_back();
            continue;
        }
        EXPECT_FALSE(text.empty()) << "a line before the first run: " << line;
        if (text.empty()) continue;
        text.back()[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
    }
    return text;
}

// The cells of a CSV line as a spreadsheet splits them, empty ones included.
std::vector<std::string> cells(const std::string& line, char separator) {
    std::vector<std::string> all(1);
    for (const char c : line) {
        if (c == separator) {
            all.emplace_back();
        } else {
            all.back() += c;
        }
    }
    return all;
}

// The CSV as a spreadsheet reads it, with a decimal point and set to French: the columns named
// as the window's copy names them, each run's statistics on its first row, every number the
// text's.
TEST(GaltonSim, CsvReadAsASpreadsheetReadsIt) {
    const std::vector<std::string> header = {"série",
                                             "case",
                                             "effectif",
                                             "fréquence (%)",
                                             "loi binomiale (%)",
                                             "moyenne",
                                             "écart-type",
                                             "moyenne théorique",
                                             "écart-type théorique",
                                             "khi2",
                                             "ddl",
                                             "p",
                                             "effectif théorique minimal",
                                             "p simulé",
                                             "tirages"};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--height", "7", "--drops", "1471", "--runs", "2", "--stats"},
          std::vector<std::string>{"--height", "9", "--drops", "1000", "--runs", "2", "--stats",
                                   "--simulations", "1000"}}) {
        const Result plain = run_tool(args);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const auto text = text_runs(plain.out);
        ASSERT_EQ(text.size(), 2u);
        for (const bool french : {false, true}) {
            auto a = args;
            a.insert(a.end(), {"--format", "csv"});
            if (french) a.push_back("--decimal-comma");
            const std::string what = joined(a);
            const Result r = run_tool(a);
            ASSERT_EQ(r.status, 0) << r.err;
            const char separator = french ? ';' : ',';
            // A cell's number as the spreadsheet reads it, written back as the text writes it.
            const auto number = [&](std::string cell) {
                if (french) {
                    EXPECT_EQ(cell.find('.'), std::string::npos) << what << ": " << cell;
                    std::replace(cell.begin(), cell.end(), ',', '.');
                }
                return cell.empty() ? std::string("(empty)") : real_text(std::stod(cell));
            };
            std::istringstream csv(r.out);
            std::string line;
            std::getline(csv, line);
            EXPECT_EQ(cells(line, separator), header) << what;
            int rows = 0;
            while (std::getline(csv, line)) {
                const auto c = cells(line, separator);
                ASSERT_EQ(c.size(), header.size()) << what << ": " << line;
                const auto& run = text.at(std::stoul(c[0]) - 1);
                const std::size_t k = std::stoul(c[1]);
                EXPECT_EQ(c[2], run.at("effectifs").at(k)) << line;
                EXPECT_EQ(number(c[3]), run.at("frequences").at(k)) << line;
                EXPECT_EQ(number(c[4]), run.at("theorie-frequences").at(k)) << line;
                ++rows;
                if (k != 0) {
                    EXPECT_EQ(std::vector<std::string>(c.begin() + 5, c.end()),
                              std::vector<std::string>(10))
                        << what << ": statistics beyond the run's first row: " << line;
                    continue;
                }
                EXPECT_EQ(number(c[5]), run.at("moyenne").at(0)) << line;
                EXPECT_EQ(number(c[6]), run.at("ecart-type").at(0)) << line;
                EXPECT_EQ(number(c[7]), run.at("theorie-moyenne").at(0)) << line;
                EXPECT_EQ(number(c[8]), run.at("theorie-ecart-type").at(0)) << line;
                // khi2 X ddl D p P
                EXPECT_EQ(number(c[9]), run.at("khi2").at(0)) << line;
                EXPECT_EQ(c[10], run.at("khi2").at(2)) << line;
                EXPECT_EQ(number(c[11]), run.at("khi2").at(4)) << line;
                if (run.count("p-simule")) {
                    // attention effectif-theorique-min X; p-simule P tirages B
                    EXPECT_EQ(number(c[12]), run.at("attention").at(1)) << line;
                    EXPECT_EQ(number(c[13]), run.at("p-simule").at(0)) << line;
                    EXPECT_EQ(c[14], run.at("p-simule").at(2)) << line;
                } else {
                    EXPECT_EQ(c[12] + c[13] + c[14], "") << line;
                }
            }
            EXPECT_EQ(rows, 20) << what;
        }
    }
}

// JSON gives the text's numbers: each real, written as the text writes it, is the text.
TEST(GaltonSim, JsonCarriesTheTextsNumbers) {
    const std::vector<std::string> args = {"--height", "7", "--drops", "1471",
                                           "--runs",   "2", "--stats"};
    auto with = [&](const char* format) {
        auto a = args;
        a.insert(a.end(), {"--format", format});
        const Result r = run_tool(a);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    const auto text = text_runs(with("text"));
    ASSERT_EQ(text.size(), 2u);

    const auto json = nlohmann::json::parse(with("json"));
    EXPECT_EQ(json["hauteur"], 7);
    EXPECT_EQ(json["laches"], 1471);
    ASSERT_EQ(json["runs"].size(), 2u);
    // Whole lines compared, so a line of the wrong length fails here rather than being read
    // past its end.
    const auto texts = [](const nlohmann::json& values) {
        std::vector<std::string> all;
        for (const auto& v : values) {
            all.push_back(v.is_number_integer() ? std::to_string(v.get<std::int64_t>())
                                                : real_text(v.get<double>()));
        }
        return all;
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& j = json["runs"][i];
        const auto& t = text[i];
        EXPECT_EQ(j["run"], i + 1);
        EXPECT_EQ(texts(j["effectifs"]), t.at("effectifs"));
        EXPECT_EQ(texts(j["frequences"]), t.at("frequences"));
        EXPECT_EQ(texts(j["statistiques"]["theorie"]["frequences"]), t.at("theorie-frequences"));
        EXPECT_EQ(texts(j["resultats"]), t.at("resultats"));
        EXPECT_EQ(t.at("somme"), std::vector<std::string>{real_text(j["somme"])});
        const auto& st = j["statistiques"];
        EXPECT_EQ(t.at("moyenne"), std::vector<std::string>{real_text(st["moyenne"])});
        EXPECT_EQ(t.at("ecart-type"), std::vector<std::string>{real_text(st["ecart_type"])});
        EXPECT_EQ(t.at("theorie-moyenne"),
                  std::vector<std::string>{real_text(st["theorie"]["moyenne"])});
        EXPECT_EQ(t.at("theorie-ecart-type"),
                  std::vector<std::string>{real_text(st["theorie"]["ecart_type"])});
        EXPECT_EQ(t.at("khi2"),
                  (std::vector<std::string>{real_text(st["khi2"]["valeur"]), "ddl",
                                            std::to_string(st["khi2"]["ddl"].get<int>()), "p",
                                            real_text(st["khi2"]["p"])}));
    }
}

// The figure is written on the headless platform whatever the session says, with no display,
// and its bytes are the library's for the run: the window saves the same file for it.
TEST(GaltonSim, FigureFilesOnAnyPlatform) {
    int argc = 1;
    char name[] = "galton_sim_test";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    analysis::FigureData data{9, 1000, {0.2, 1.9, 6.5, 17.7, 23.9, 25.8, 15.2, 7.2, 1.3, 0.3}, {}};
    data.stats = analysis::statistics(9, {2, 19, 65, 177, 239, 258, 152, 72, 13, 3}, 1000);
    const std::vector<std::string> args = {"--height", "9", "--drops", "1000", "--stats"};
    const Result text = run_tool(args);
    ASSERT_EQ(text.status, 0);
    for (const char* session : {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ",
                                "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ",
                                "env QT_QPA_PLATFORM=no-such-platform "}) {
        for (const char* format : {"png", "svg"}) {
            const std::string file = own_folder() + "figure." + format;
            std::filesystem::remove(file);
            auto a = args;
            a.insert(a.end(), {"--figure", file});
            const Result r = run_tool(a, session);
            EXPECT_EQ(r.status, 0) << session << file;
            EXPECT_EQ(r.err, "") << session << file;
            EXPECT_EQ(r.out, text.out) << session << file;
            EXPECT_TRUE(read_file(file) == analysis::figure_bytes(data, format))
                << session << file << ": not the library's figure of the run";
        }
    }
}

}  // namespace
