#pragma once
// The publication side of the Experiments screen: lab sync and delivery
// badges, publishing (preconditions, scope dialog, run), pending
// authorizations, details and visibility popups, visibility and lock
// toggles, one-card status refresh, the index status of trash actions and
// sending to the Mini. It lives as a child of the screen and dies with it;
// its workers hand results back through the main window and find it gone.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/comum/utils.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace veltramond::telas::experimentos {

class TelaExperimentos;

struct AcoesCard;

class PublicacaoTela : public QObject {
    Q_OBJECT
    // Its tests read and drive the steps below through this view.
    friend struct PublicacaoTelaTeste;

public:
    using json = nlohmann::ordered_json;
    // A Send to Mini (or Remove) armed for its second click is a layer over
    // the screen: Escape disarms it, and goes no further. False when none is armed.
    bool cancelar_confirmacao_pendente();

    explicit PublicacaoTela(TelaExperimentos* tela);
    ~PublicacaoTela() override;

    // Hooks the screen calls.
    void ligar_acoes(experimentos::AcoesCard& acoes);  // card buttons of this side

    // ---- pending authorizations ----
    // The pending view into the screen's `scroll` (its list drawing calls this).
    void desenhar_pendencias();

    TelaExperimentos* tela() const { return tela_; }
    // The backdrop of the open dialog, popup or progress card (null when none).
    QFrame* sobreposicao() const { return sobreposicao_; }

    // ---- what the screen's cards are drawn from ----
    // The publication status of each experiment (by id), as last fetched.
    const std::map<std::string, json>& status_pub() const { return _status_pub; }
    // True once the statuses came, or are known not to come: until then the
    // cards' publication buttons wait.
    bool status_pub_carregado() const { return _status_pub_carregado; }
    // The Mini's ids of the experiments sent to it.
    const std::set<std::string>& mini_disponiveis() const { return _mini_disponiveis; }

    // ---- the screen's steps of the same names, which it hands on here ----
    // Lab sync and badges.
    void iniciar_sync_e_badges();
    // Lays the banner's text out ahead, loading the fonts its glyphs need
    // (the symbol's comes from another font): done in the turn the banner
    // came with, that cost took its first paint over a frame.
    void preparar_banner_sync(int novos, int atualizados);
    void exibir_banner_sync(int novos, int atualizados);
    void verificar_resultado_sync();
    void sync_manual();
    // Publishing, visibility and lock.
    void publicar(const json& exp);
    void toggle_disponivel(json exp);
    void toggle_travado(json exp);
    // The index status of a trash action.
    void sync_status_servidor(const std::string& exp_id, const std::string& novo_status);
    // Pending authorizations and the Mini.
    void toggle_pendencias();
    void carregar_pendencias_contagem();
    void carregar_mini_status();

private:
    // ---- publishing ----
    void _publicar_exec(const json& exp, const std::string& grupo, const std::optional<std::string>& scope,
                        const std::string& campus_id, bool pendente = false, const std::string& campus_nome = {});

    // ---- one experiment's status ----
    void _atualizar_status_um(const std::string& exp_id);

    // ---- popups ----
    void _popup_publicacao(const json& exp);
    void _popup_estado_publicado(const json& exp);

    // The Mini's studies as last fetched.
    std::vector<json> _mini_config;
    std::map<std::string, json> _status_pub;
    bool _status_pub_carregado = false;
    std::set<std::string> _mini_disponiveis;

    // This side's own steps.
    bool _marcar_status_carregado();
    void _liberar_botoes_sem_status(unsigned long long seq);
    void _aplicar_badges(const json& mapa, unsigned long long seq);
    QString _texto_banner_sync(int novos, int atualizados) const;
    void _disparar_sync_periodico();
    bool _tem_k1_para_publicar();
    void _dialogo_escopo(const json& exp, const std::string& grupo, const std::string& campus_id,
                         const std::string& campus_nome);
    // The scope dialog's steps: the choice made, the extra panel emptied, and
    // what the panel shows after the institution choice (the request to the
    // Responsible Professor, the password, or the failed lookup).
    struct Escopo;
    static void _escopo_executar(const Escopo& d, const std::optional<std::string>& scope, bool pendente,
                                 const std::string& nome);
    static void _escopo_limpar(Escopo& d);
    static void _escopo_instituicao(std::shared_ptr<Escopo> d, QPushButton* btn_inst, QPointer<QPushButton> p_inst);
    static void _escopo_pendente(std::shared_ptr<Escopo> d, const std::string& nome);
    static void _escopo_erro_consulta(std::shared_ptr<Escopo> d);
    static void _escopo_senha(std::shared_ptr<Escopo> d);
    static void _escopo_confirmar_senha(std::shared_ptr<Escopo> d, QPointer<QLineEdit> pe, QPointer<QLabel> pl,
                                        int meu_painel);
    void _aplicar_status_um(const std::string& exp_id, const json& status);
    void _carregar_pendencias_inline(QLabel* lbl_load);
    void _card_zk_institucional_inline(const std::optional<json>& status);
    void _card_pendencia_inline(const json& p, const std::string& grupo);
    void _atualizar_btns_mini();
    void _confirmar_mini(const json& exp);
    void _reset_btn_mini(const json& exp);
    void _toggle_mini(const json& exp);
    void _erro_mini(const std::string& msg);  // redraw (the button leaves its wait), then the error dialog
    // The pending confirm timer of Send to Mini, and its experiment.
    comum::utils::IdAfter _mini_confirm_job = 0;
    json _mini_confirm_exp;

    std::string perfil() const;
    json vinculo() const;
    std::string grupo() const;
    // The record as the store holds it now (the card's copy may be stale).
    json registro_atual(const json& exp) const;
    // Refuses, with a message, an action on a locked experiment by anyone
    // but the Responsible Professor. True when the action may go on.
    bool pode_alterar(const json& exp);
    void armar_poll(int ms);
    void armar_periodico();
    // Backdrop over the whole screen with a centred card; `fecha_ao_clicar`
    // closes it on a click outside the card.
    QVBoxLayout* nova_sobreposicao(int card_w, bool fecha_ao_clicar);
    void fechar_sobreposicao();
    void atualizar_botao_disp(const std::string& id, bool visivel, bool publicado);

    TelaExperimentos* tela_;
    QPointer<QFrame> sobreposicao_;
    comum::utils::IdAfter job_poll_ = 0, job_periodico_ = 0;
    unsigned long long seq_status_ = 0, seq_status_aplicado_ = 0;
    unsigned long long seq_pendencias_ = 0;
};

}  // namespace veltramond::telas::experimentos
