/*
 * Lets test code read a TelaMini's internal widgets, timer ids and flags, and run three of its
 * internal steps directly, through static one-line forwarders that keep no state of their own. The
 * screen is passed in on each call and is dereferenced without a null check.
 */
#pragma once
// The tests' view of the Mini screen: its tabs and panels, the health dot's
// timers, and the steps the tests start by hand.

#include <map>
#include <string>

#include "telas/mini/tela_mini.h"

namespace veltramond::telas::mini {

// Compiles only while TelaMini gives this struct access to the members named here. Getters return
// the current value, except chaves, which refers to the screen's own map: it shows later changes
// and must not outlive the screen.
struct TelaMiniTeste {
    using T = TelaMini;

    // ---- tabs, cards, form and editor ----
    static QTabWidget* inner_tabs(T* t) { return t->_inner_tabs; }
    // Returns a copy of the pointer, so one kept by a test misses a later reassignment. The flag
    // below is read separately, not worked out from this pointer.
    static QWidget* tab_inst(T* t) { return t->_tab_inst; }
    static bool tab_inst_existe(const T* t) { return t->_tab_inst_existe; }
    static comum::utils::CTkScrollRapido* scroll_inst(T* t) { return t->_scroll_inst; }
    static QWidget* scroll_p_cards(T* t) { return t->_scroll_p_cards; }
    static QPushButton* btn_nova_pesq(T* t) { return t->_btn_nova_pesq; }
    static QPushButton* btn_info(T* t) { return t->_btn_info; }
    static QWidget* fi_det(T* t) { return t->_fi_det; }
    static QFrame* form_nova(T* t) { return t->_form_nova; }
    static QLabel* lbl_form_err(T* t) { return t->_lbl_form_err; }
    static QFrame* frame_edicao(T* t) { return t->_frame_edicao; }
    static QTabWidget* tabs_edicao(T* t) { return t->_tabs_edicao; }
    static QPushButton* btn_nova_seq_ed(T* t) { return t->_btn_nova_seq_ed; }
    static const std::map<std::string, std::string>& chaves(const T* t) { return t->_chaves; }
    static void toggle_info(T* t) { t->_toggle_info(); }
    static void fechar_form_nova(T* t) { t->_fechar_form_nova(); }

    // ---- the health dot ----
    static QLabel* lbl_status(T* t) { return t->_lbl_status; }
    static comum::utils::IdAfter ping_job(const T* t) { return t->_ping_job; }
    static comum::utils::IdAfter pulse_job(const T* t) { return t->_pulse_job; }
    static bool pulse_ativo(const T* t) { return t->_pulse_ativo; }
    static int pulse_step(const T* t) { return t->_pulse_step; }
    static void atualizar_dot(T* t, bool ok) { t->_atualizar_dot(ok); }
};

}  // namespace veltramond::telas::mini
