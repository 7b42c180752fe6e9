#include "app/talvo.h"

#include <limits>

#include "platform/numbers.h"
#include "views/board_view.h"

using platform::clBlue;
using platform::IntToStr;
using platform::StrToInt;
using platform::TObject;

namespace {

const platform::TFormDesign kDesign{
    .Caption = "TALVO_EQUIPROBABILITE ",
    .Left = 98,
    .Top = 37,
    .Width = 583,
    .Height = 555,
    .Font = {"MS Sans Serif", -11, platform::clBlack},
    .Color = platform::clBtnFace,
};

platform::TFont font(int height) { return {"MS Sans Serif", height, platform::clBlack}; }

const std::string& separator() { return platform::Application()->DecimalSeparator(); }

// The heights whose ball starts on the board and lands in a bin.
bool height_in_range(std::int32_t hauteur) { return hauteur >= 1 && hauteur <= 9; }

}  // namespace

TForm1::TForm1()
    : TForm(kDesign),
      PaintBox1(*this, "PaintBox1", {216, 32, 300, 300}),
      Label1(*this, "Label1", 216, 8, font(-16), ""),
      Label2(*this, "Label2", 200, 8, font(-11),
             "Planche de Galton  ( autant de chance de chute à droite qu'a gauche ) "),
      Label4(*this, "Label4", 8, 8, font(-16), "Hauteur du laché"),
      Label7(*this, "Label7", 0, 88, font(-16), "Nombre de lachés"),
      Label9(*this, "Label9", 24, 296, font(-16), "Effectués"),
      Label12(*this, "Label12", 0, 128, font(-16), "Durée laché ( ms)"),
      PaintBox2(*this, "PaintBox2", {216, 336, 300, 100}),
      Label3(*this, "Label3", 24, 32, font(-11), "( entier de 1 à 9 )"),
      Label5(*this, "Label5", 528, 416, font(-11), "Somme"),
      Label6(*this, "Label6", 88, 440, font(-16), "Fréquences ( % )"),
      Edit1(*this, "Edit1", {136, 8, 49, 28}, font(-16), 0, "1"),
      Button1(*this, "Button1", {40, 56, 145, 25}, kDesign.Font, 1, "Préparation au départ"),
      Edit5(*this, "Edit5", {136, 88, 73, 28}, font(-16), 2, "100"),
      Button2(*this, "Button2", {56, 176, 89, 33}, kDesign.Font, 3, "DEPART"),
      Edit7(*this, "Edit7", {104, 288, 57, 28}, font(-16), 4),
      Button3(*this, "Button3", {72, 224, 57, 33}, kDesign.Font, 5, "STOP"),
      Edit9(*this, "Edit9", {136, 128, 73, 28}, font(-16), 6, "1"),
      Edit2(*this, "Edit2", {216, 440, 30, 24}, font(-13), 7),
      Edit3(*this, "Edit3", {246, 440, 30, 24}, font(-13), 14),
      Edit4(*this, "Edit4", {276, 440, 30, 24}, font(-13), 15),
      Edit6(*this, "Edit6", {306, 440, 30, 24}, font(-13), 13),
      Edit14(*this, "Edit14", {336, 440, 30, 24}, font(-13), 16),
      Edit13(*this, "Edit13", {366, 440, 30, 24}, font(-13), 12),
      Edit12(*this, "Edit12", {396, 440, 30, 24}, font(-13), 11),
      Edit11(*this, "Edit11", {426, 440, 30, 24}, font(-13), 10),
      Edit10(*this, "Edit10", {456, 440, 30, 24}, font(-13), 9),
      Edit8(*this, "Edit8", {486, 440, 30, 24}, font(-13), 8),
      Edit15(*this, "Edit15", {526, 440, 43, 28}, font(-16), 17) {
    PaintBox1.OnPaint = [this](TObject* s) { initialisation(s); };
    Button1.OnClick = [this](TObject* s) { initialisation(s); };
    Button2.OnClick = [this](TObject* s) { tir(s); };
    Button3.OnClick = [this](TObject* s) { arret_experiences(s); };
    PaintBox2.OnPaint = [this](TObject* s) { PaintBox2Click(s); };
    // The output boxes show only numbers, which shaping leaves as they are; a run writes them
    // after every drop.
    Edit7.PreferNoShaping();
    for (platform::TEdit* box : sorties()) box->PreferNoShaping();
    describe_for_screen_readers();
    results_menu_ = make_results_menu(*this);
}

TForm1::~TForm1() = default;

void TForm1::describe_for_screen_readers() {
    Edit1.SetAccessibleName("Hauteur du laché (entier de 1 à 9)");
    Edit5.SetAccessibleName("Nombre de lachés");
    Edit9.SetAccessibleName("Durée laché (ms)");
    Edit7.SetAccessibleName("Effectués");
    const views::OutputBoxes boxes = sorties();
    for (int k = 0; k < 10; ++k)
        boxes[k]->SetAccessibleName("Fréquence de la case " + std::to_string(k) + " (%)");
    Edit15.SetAccessibleName("Somme des fréquences (%)");
    PaintBox1.SetAccessibleName("Planche de Galton");
    PaintBox1.SetAccessibleDescription(
        "Planche de Galton : neuf rangées de clous rouges en triangle sur fond vert ; "
        "la bille bleue tombe d'une rangée à la suivante, à gauche ou à droite.");
    PaintBox2.SetAccessibleName("Histogramme");
    PaintBox2.SetAccessibleDescription(
        "Histogramme des fréquences : dix barres bleues sur fond vert, une par case, "
        "hautes d'un pixel par pour cent.");
}

views::OutputBoxes TForm1::sorties() {
    return {&Edit2,  &Edit3,  &Edit4,  &Edit6, &Edit14, &Edit13,
            &Edit12, &Edit11, &Edit10, &Edit8, &Edit15};
}

void TForm1::mesurer_zones() {
    etat.mesurer_zones(PaintBox1.Width, PaintBox1.Height, PaintBox2.Width, PaintBox2.Height);
}

void TForm1::pause() {
    platform::Sleep(etat.duree_lache);
    platform::Application()->ProcessMessages();
}

// What a prepare and the start of a run share: cleared outputs, the board with an empty
// histogram, the height read and the ball at its start.
void TForm1::start_afresh() {
    platform::TCanvas& planche = *PaintBox1.Canvas();
    platform::TCanvas& histo = *PaintBox2.Canvas();
    views::effacer_frequences(sorties());
    etat.frequences = {};
    mesurer_zones();
    views::dessiner_fond_planche(planche, etat);
    views::effacer_histogramme(histo, etat);
    views::dessiner_barres(histo, etat, etat.frequences, clBlue);
    views::dessiner_pions(planche, etat);
    ball_placed_ = false;
    etat.hauteur_lache = StrToInt(Edit1.Text());
    if (height_in_range(etat.hauteur_lache)) {
        etat.position_depart(etat.hauteur_lache);
        views::dessiner_bille(planche, etat, clBlue);
        ball_placed_ = true;
    }
}

void TForm1::initialisation(TObject*) {
    start_afresh();
    etat.nombre_laches = StrToInt(Edit5.Text());
}

void TForm1::PaintBox2Click(TObject*) {
    std::array<std::int32_t, 10> barres{};
    std::array<double, 10> valeurs{};
    for (int k = 0; k < 10; ++k) {
        barres[k] = etat.resultats[k + 1];
        valeurs[k] = etat.resultats[k + 1];
    }
    views::dessiner_barres(*PaintBox2.Canvas(), etat, barres, clBlue);
    views::afficher_frequences(sorties(), valeurs, etat.resultats[11], separator());
}

void TForm1::arret_experiences(TObject*) { etat.arret = true; }

void TForm1::tir(TObject*) {
    // One run at a time: a run started inside another would share its counters, and the outer
    // run would then divide them by its own drop counter.
    if (running_) return;
    struct RunningGuard {
        bool& running;
        explicit RunningGuard(bool& r) : running(r) { running = true; }
        ~RunningGuard() { running = false; }
    } guard(running_);
    run_drops();
}

// Nothing here needs destroying while the drops run: in the page, whose exceptions are the
// script's, every call made while a destructor is pending goes out through the script and back.
void TForm1::run_drops() {
    platform::TCanvas& planche = *PaintBox1.Canvas();
    platform::TCanvas& histo = *PaintBox2.Canvas();

    start_afresh();
    // Refused where a prepare would stop: the board is drawn as a prepare draws it, and no
    // counter, the snapshot nor the stop request has changed yet.
    if (!height_in_range(etat.hauteur_lache))
        throw platform::Exception("La hauteur du laché doit être un entier de 1 à 9");
    etat.duree_lache = std::min(StrToInt(Edit9.Text()), 1000);
    etat.nombre_laches = StrToInt(Edit5.Text());
    views::effacer_barres(histo, etat);
    std::int32_t n = 1;
    std::int32_t done = 0;
    etat.arret = false;
    etat.remettre_a_zero();
    views::afficher_frequences(sorties(), etat.frequences, etat.somme, separator());
    const std::int32_t run_height = etat.hauteur_lache;
    bool mixed_heights = false;
    if (results_menu_) results_menu_->run_started();

    // A prepare during the run that reads a height outside 1 to 9 ends it, as STOP does.
    while (n <= etat.nombre_laches && !etat.arret && height_in_range(etat.hauteur_lache)) {
        etat.deplacement = 0;
        // The drop keeps its height for its steps and its bin, whatever a prepare reads meanwhile:
        // it then lands in exactly one bin.
        const std::int32_t hauteur = etat.hauteur_lache;
        mixed_heights = mixed_heights || hauteur != run_height;
        for (std::int32_t i = 0; i < hauteur; ++i) {
            // A prepare that drew no ball left its place at the top peg's centre: the draws go
            // on, but no ball moves from there.
            if (ball_placed_) views::effacer_bille(planche, etat);
            etat.tirer_sens();
            if (ball_placed_) {
                etat.avancer_bille(etat.sens);
                views::dessiner_bille(planche, etat, clBlue);
            }
            views::effacer_barres(histo, etat);
            pause();
        }
        etat.classer_lache(hauteur);
        if (ball_placed_) views::effacer_bille(planche, etat);
        etat.calculer_frequences(n);
        views::dessiner_barres(histo, etat, etat.frequences, clBlue);
        if (height_in_range(etat.hauteur_lache)) {
            etat.position_depart(etat.hauteur_lache);
            views::dessiner_bille(planche, etat, clBlue);
            ball_placed_ = true;
        }
        done = n;
        Edit7.SetText(IntToStr(n));
        views::afficher_frequences(sorties(), etat.frequences, etat.somme, separator());
        pause();
        // The last possible drop ends the run rather than overflow the counter.
        if (n == std::numeric_limits<std::int32_t>::max()) break;
        ++n;
    }
    // A prepare in the last pause zeroed the frequencies: the snapshot is that of the counters.
    if (done > 0) etat.calculer_frequences(done);
    etat.figer_resultats();
    if (results_menu_)
        results_menu_->run_ended(
            {run_height, mixed_heights, done, etat.effectifs, etat.frequences, etat.somme});
    // The run's last frame: its final picture and texts, whoever started it.
    platform::Application()->FlushAll();
}
