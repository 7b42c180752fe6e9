// The main window: its designed controls, the simulation state and the four handlers.
#pragma once

#include "model/simulation.h"
#include "platform/controls.h"
#include "platform/application.h"
#include "views/histogram_view.h"

using platform::TButton;
using platform::TEdit;
using platform::TLabel;
using platform::TObject;
using platform::TPaintBox;

class TForm1 : public platform::TForm {
public:
    TForm1();

    // Graphic controls first, in their designed order: that is their painting order.
    TPaintBox PaintBox1;
    TLabel Label1;
    TLabel Label2;
    TLabel Label4;
    TLabel Label7;
    TLabel Label9;
    TLabel Label12;
    TPaintBox PaintBox2;
    TLabel Label3;
    TLabel Label5;
    TLabel Label6;

    TEdit Edit1;
    TButton Button1;
    TEdit Edit5;
    TButton Button2;
    TEdit Edit7;
    TButton Button3;
    TEdit Edit9;
    TEdit Edit2;
    TEdit Edit3;
    TEdit Edit4;
    TEdit Edit6;
    TEdit Edit14;
    TEdit Edit13;
    TEdit Edit12;
    TEdit Edit11;
    TEdit Edit10;
    TEdit Edit8;
    TEdit Edit15;

    void initialisation(TObject* Sender);
    void tir(TObject* Sender);
    void arret_experiences(TObject* Sender);
    void PaintBox2Click(TObject* Sender);

    model::Simulation etat;

    // The boxes of bins 0 to 9, then the sum.
    views::OutputBoxes sorties();

    // Runs started from inside other runs; a DEPART beyond this depth does nothing, so that no
    // sequence of clicks can exhaust the stack.
    static constexpr int kMaxNestedRuns = 64;
    int run_depth() const { return run_depth_; }

private:
    void describe_for_screen_readers();
    void start_afresh();
    void mesurer_zones();
    void pause();

    int run_depth_ = 0;
};
