// The main window: its designed controls, the simulation state and the four handlers.
#pragma once

#include <memory>

#include "app/run_listener.h"
#include "model/simulation.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "views/histogram_view.h"

class ResultsMenu;

class TForm1 : public platform::TForm {
  public:
    TForm1();
    ~TForm1() override;

    // Graphic controls first, in their designed order: that is their painting order.
    platform::TPaintBox PaintBox1;
    platform::TLabel Label1;
    platform::TLabel Label2;
    platform::TLabel Label4;
    platform::TLabel Label7;
    platform::TLabel Label9;
    platform::TLabel Label12;
    platform::TPaintBox PaintBox2;
    platform::TLabel Label3;
    platform::TLabel Label5;
    platform::TLabel Label6;

    platform::TEdit Edit1;
    platform::TButton Button1;
    platform::TEdit Edit5;
    platform::TButton Button2;
    platform::TEdit Edit7;
    platform::TButton Button3;
    platform::TEdit Edit9;
    platform::TEdit Edit2;
    platform::TEdit Edit3;
    platform::TEdit Edit4;
    platform::TEdit Edit6;
    platform::TEdit Edit14;
    platform::TEdit Edit13;
    platform::TEdit Edit12;
    platform::TEdit Edit11;
    platform::TEdit Edit10;
    platform::TEdit Edit8;
    platform::TEdit Edit15;

    void initialisation(platform::TObject* Sender);
    void tir(platform::TObject* Sender);
    void arret_experiences(platform::TObject* Sender);
    void PaintBox2Click(platform::TObject* Sender);

    model::Simulation etat;

    // The boxes of bins 0 to 9, then the sum.
    views::OutputBoxes sorties();

    // Whether a call of tir is under way; a DEPART meanwhile does nothing.
    bool running() const { return running_; }

    // What the last finished run leaves: the desktop's menu of the board and the histogram.
    ResultsMenu& results_menu();

  private:
    void describe_for_screen_readers();
    void start_afresh();
    void mesurer_zones();
    void pause();
    void run_drops();  // tir's drops, once it has the run to itself

    bool running_ = false;
    // Whether the ball is drawn at a ball place. A prepare that draws no ball leaves x_bille,
    // y_bille at the top peg's centre, from where a moving ball would erase pegs.
    bool ball_placed_ = false;
    std::unique_ptr<RunListener> results_menu_;
};
