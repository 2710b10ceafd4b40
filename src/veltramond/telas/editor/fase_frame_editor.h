#pragma once
// What the phase widgets (phase form, stimulus grid) need of the editor
// screen. The screen implements it; tests and the look-at harness give a
// small stand-in, so the widgets build and run without the screen.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QWidget;

namespace veltramond::telas::editor {

class FaseFrame;

// Sizes the screen derives from its own size once, when it is built.
struct MedidasEditor {
    int sh = 768;         // screen height, pixels
    int sw = 1366;        // screen width, pixels
    int font_label = 14;  // label font size, pixels
    int font_ajuda = 11;  // help-text font size, pixels
    int entry_w = 400;    // entry width, pixels (wrap width of help texts)
};

class EditorFases {
public:
    virtual ~EditorFases() = default;

    virtual MedidasEditor medidas() const = 0;

    // The editor's phase list (every element but the open phase's is current).
    virtual int num_fases() const = 0;
    // Element idx (0-based), or nullptr outside the list.
    virtual const nlohmann::ordered_json* fase_em(int idx) const = 0;

    // The phase form on show now, or nullptr when there is none or it is
    // being destroyed.
    virtual FaseFrame* frame_fase_atual() const = 0;

    // The schedule menu of the open form changed: the conditioned
    // reinforcement tab follows.
    virtual void rc_ao_mudar_esquema(const std::string& esquema) = 0;

    // Covers the editor with the stimulus-selection overlay, `selecao`
    // preselected. On Confirm the overlay closes, then `ao_confirmar` runs
    // once with the chosen full paths in selection order; Cancel and Escape
    // never call it.
    // `origem` (the widget that asked) gets the keyboard back when it closes.
    virtual void abrir_galeria_overlay(const std::vector<std::string>& selecao,
                                       std::function<void(const std::vector<std::string>&)> ao_confirmar,
                                       QWidget* origem = nullptr) = 0;
};

}  // namespace veltramond::telas::editor
