#pragma once
// What the splash's tests read and drive inside it: the start-up lines and
// bar, the update notice and its action row, and the update check's answer.

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "telas/splash/tela_splash.h"

namespace veltramond::telas::splash {

struct TelaSplashTeste {
    static QLabel* lbl_tarefa(const TelaSplash* t) { return t->_lbl_tarefa; }
    static QLabel* lbl_contagem(const TelaSplash* t) { return t->_lbl_contagem; }
    static QLabel* lbl_nota(const TelaSplash* t) { return t->_lbl_nota; }
    static QProgressBar* barra_arranque(const TelaSplash* t) { return t->_barra_arranque; }
    static QPushButton* btn_entrar(const TelaSplash* t) { return t->_btn_entrar; }
    static QLabel* lbl_update(const TelaSplash* t) { return t->_lbl_update; }
    static QFrame* frame_acao(const TelaSplash* t) { return t->_frame_acao; }
    static QPushButton* btn_auto_cancelar(const TelaSplash* t) { return t->_btn_auto_cancelar; }
    static QFrame* frame_erro(const TelaSplash* t) { return t->_frame_erro; }
    static int larg_nome(const TelaSplash* t) { return t->_larg_nome; }
    static bool avancou(const TelaSplash* t) { return t->_avancou; }
    static bool mostrar_erro_init(const TelaSplash* t) { return t->_mostrar_erro_init; }
    static void resultado_update(TelaSplash* t, const nlohmann::ordered_json& info) { t->_on_resultado_update(info); }
};

}  // namespace veltramond::telas::splash
