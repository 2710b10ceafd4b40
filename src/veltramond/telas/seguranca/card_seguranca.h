#pragma once
// The security card of the Settings screen: whether this machine holds the
// institution key K1, the three key actions (create K1 or a new recovery
// code, type a key code, let the institution's machines receive K1) and the
// institution's coverage summary. The screen makes the card frame and hands
// it over; everything inside it, and every dialog it opens, lives here.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "telas/seguranca/cerimonia.h"
#include "telas/seguranca/janela_chave.h"
#include "telas/comum/utils.h"

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::seguranca {

// Sizes of the card, from the screen height sh and width sw.
struct MedidasCard {
    int font_small, font_botao, btn_h, btn_w, wrap;
};
MedidasCard medidas_card(int sw, int sh);

class CardSeguranca : public QObject {
    Q_OBJECT
public:
    // `tela` is the Settings screen (owner of the dialogs and timers),
    // `frame_seg` the card frame it made (a vertical layout with the title),
    // `job_cripto` the screen's slot for the key watcher's pending tick, so
    // the screen's own stop of its timers also stops the watcher.
    CardSeguranca(QWidget* tela, comum::AppTelas* app, QFrame* frame_seg, comum::utils::IdAfter* job_cripto);

    // Tests: the password checks of the gate (nullptr: the real ones).
    static std::function<bool(const std::string&)> verificar_responsavel_fn;
    static std::function<bool(const std::string&)> verificar_tecnico_fn;

    QWidget* tela;
    comum::AppTelas* app;
    QFrame* frame_seg;

    // The card's two status lines read again: this machine's key, and the
    // institution's coverage (also once a key confirmation has committed).
    void _cripto_atualizar_status();
    void _zk_atualizar_status_institucional();

private:
    // The tests' view of the card's inner state.
    friend struct CardSegurancaTeste;

    // ---- status and watcher ----
    void _cripto_vigiar_chave();
    // One fetch attempt of the key sealed for this machine (worker thread).
    static void _cripto_tentar_buscar(const std::string& grupo, const std::string& fingerprint);
    void _cripto_parar_vigia();

    // ---- generating ----
    void _cripto_gerar_codigo();
    void _cripto_gerar_prosseguir();
    void _cripto_pos_preparar(std::optional<instituicao::cripto::RotacaoK1> rot);

    // ---- the gate ----
    void _cripto_prompt_responsavel(std::function<void()> ao_autorizar = nullptr,
                                    const std::string& chave_label = "cripto.gerar_resp_label",
                                    bool aceita_tecnico = false);

    // ---- enrolment ----
    void _cripto_abrir_janela();
    void _cripto_janela_prosseguir(int horas = 4);
    void _cripto_janela_confirmar(const std::string& ate, std::optional<std::vector<Pendente>> pendentes);

    // ---- code dialogs ----
    void _abrir_fluxo_confirmacao_k1(const instituicao::cripto::RotacaoK1& rot);
    void _cripto_inserir_codigo();

    int _sh = 0;
    int _sw = 0;
    MedidasCard _m{};

    std::string _grupo_cripto;
    QLabel* _lbl_cripto_status = nullptr;
    QLabel* _lbl_impressao = nullptr;
    QPushButton* _btn_cripto_gerar = nullptr;
    QPushButton* _btn_cripto_inserir = nullptr;
    QPushButton* _btn_cripto_janela = nullptr;
    QLabel* _lbl_zk_institucional = nullptr;
    comum::utils::IdAfter* _job_cripto;
    int _ciclos_vigia = 0;
    std::string _estado_pintado;

    std::function<void()> _cripto_ao_autorizar;
    std::string _cripto_label_resp;
    bool _cripto_aceita_tecnico = false;

    // The dialog of each kind now open, if any.
    QPointer<JanelaChave> _dlg_gate;
    QPointer<JanelaChave> _dlg_codigo;
    QPointer<JanelaChave> _dlg_confirmacao;
    QPointer<JanelaChave> _dlg_janela;

    // Asks (on a worker thread) whether the institution has a Responsible
    // Professor: without one `seguir` runs at once, with one (or no answer)
    // only once the gate, worded by `chave_label`, lets it.
    void _depois_do_responsavel(std::function<void()> seguir, const std::string& chave_label, bool aceita_tecnico);
    void _aplicar(const std::string& estado);
    void _empacotar(QWidget* w, int abaixo);
    // Title of the card, two line breaks, and the text of `chave`.
    QString _msg_card(const char* chave) const;
    void _status_aguarde();

    QString _txt_cripto_gerar, _txt_cripto_gerar_ok, _txt_cripto_gerar_criar, _txt_cripto_gerar_bloq,
        _txt_cripto_inserir, _txt_cripto_janela;
    int _btn_w_cripto = 0;
};

// The card in the Settings screen: makes it in `frame_seg` and starts its
// first refreshes. The card is a child of `tela` and dies with it.
CardSeguranca* montar_card_seguranca(QWidget* tela, comum::AppTelas* app, QFrame* frame_seg,
                                     comum::utils::IdAfter* job_cripto);

// Runs `f` on a counted worker of the screens (comum::em_trabalhador).
void em_daemon(std::function<void()> f);
// Tests only: wait until every worker of the screens has ended. False when
// that did not happen within `limite`.
bool _aguardar_threads_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

}  // namespace veltramond::telas::seguranca
