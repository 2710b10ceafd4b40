#pragma once
// The Experiments screen: staff's home, the experiments of one environment
// as cards on one canvas, with the trash beside them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "dados/gerenciador.h"
#include "telas/experimentos/carga_lista.h"
#include "telas/experimentos/lista_modelo.h"
#include "telas/experimentos/tela_experimentos_modelo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_canvas_lista.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QGraphicsPathItem;
class QGraphicsSimpleTextItem;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::comum::utils {
class CTkScrollRapido;
}

namespace veltramond::telas::experimentos {

using comum::utils::CTkScrollRapido;

// The view of the list's model: the cards are laid out whole (heights and
// columns are cheap to compute) but drawn only in and near the viewport: the
// rest is drawn as the list scrolls, and what scrolled far away is taken off
// the scene again.
class _ListaExperimentos : public comum::utils::CanvasListaBase {
    Q_OBJECT
public:
    // What the list keeps of every drawn button; a click always calls `cb`
    // as it is at that moment.
    struct RegistroBotao {
        std::function<void()> cb;
        QColor fg;
        QColor hover;
        QGraphicsPathItem* rect = nullptr;
        QGraphicsSimpleTextItem* txt = nullptr;
    };

    _ListaExperimentos(QWidget* master, int sh, int font_item, int font_botao, int btn_h);
    ~_ListaExperimentos() override;

    // What laying the cards out needs of each, none of it width-bound: a
    // caller making cards across turns measures each as it is made, so that
    // the list takes them all at once without going over them again.
    struct Medidas {
        std::vector<int> larg_col;              // widest natural button per column
        std::vector<int> alturas;               // per card, in order
        ModeloLista::Indice indice;             // exp_id -> first position
        std::map<std::string, int> larg_texto;  // natural button width per text
    };
    void medir(Medidas& m, const experimentos::SpecCard& spec) const;

    // Hands back the cards it replaces, for the caller to free where it suits.
    // `medidas`, when given, holds every card of `specs` measured in order.
    std::vector<experimentos::SpecCard> repopular(std::vector<experimentos::SpecCard> specs,
                                                  const std::string& texto_vazio = "",
                                                  std::optional<Medidas> medidas = std::nullopt);
    // Changes a button in place; the change also holds when its card is drawn
    // again (scrolled back into view, a new width). False when no card has it.
    bool atualizar_botao(const std::string& exp_id, const std::string& chave,
                         const std::optional<std::string>& texto = std::nullopt,
                         const std::optional<std::string>& fg = std::nullopt,
                         const std::optional<std::string>& hover = std::nullopt, std::function<void()> cb = nullptr);

    void _ao_mover(const QPoint& pos_vista) override;

    // Read by tests and by the screen.
    const std::vector<experimentos::SpecCard>& specs() const { return _modelo.specs(); }
    // The buttons of the cards drawn now.
    const std::map<std::pair<std::string, std::string>, std::shared_ptr<RegistroBotao>>& botoes() const;
    // One band per card, in order; `card` is null while the card is not drawn.
    struct Faixa {
        int topo;
        int base;
        QGraphicsPathItem* card;
    };
    const std::vector<Faixa>& faixas() const;
    int cards_desenhados() const { return static_cast<int>(_desenhados.size()); }
    QGraphicsItem* hover_card() const;
    int largura_botao_min() const { return std::max(80, _sh / 12); }
    // How long the cards off the viewport wait for the paint of those in it
    // (a list not painted, being hidden, gets them then).
    static inline int espera_pela_pintura_ms = 40;

protected:
    int _desenhar_conteudo(int w) override;
    void _ao_sair() override;
    void _ao_configurar(int largura) override;
    void _apos_pintar() override;

private:
    int _altura_botoes(const experimentos::SpecCard& spec) const;
    int _alt_card(const experimentos::SpecCard& spec, int lh_tit, int lh_sub, int lh_fase, int btn_h) const;
    QGraphicsItem* _card_sob(const QPoint& pos_vista) const;
    // What one drawn card put on the scene.
    struct Desenho {
        std::vector<QGraphicsItem*> itens;      // top-level items, each deleted with the card
        std::vector<QGraphicsItem*> clicaveis;  // keys in the base's actions
        std::vector<std::shared_ptr<RegistroBotao>> registros;
    };
    void _registrar(const std::shared_ptr<RegistroBotao>& reg);
    // The cards near the viewport; with `so_a_vista`, only those in it (the
    // rest a turn later).
    void _desenhar_janela(bool so_a_vista = false);
    void _desenhar_card(std::size_t i);
    void _apagar_card(std::size_t i);
    int _natural(const std::string& texto);
    int _natural_em(std::map<std::string, int>& cache, const std::string& texto) const;

    int _sh;
    int _font_item;
    int _btn_h;
    int _w = 0;
    bool _desenhou_visivel = false;
    QTimer* _resto_da_janela = nullptr;
    bool _resto_apos_pintura = false;
    QFont _f_tit, _f_item, _f_sub, _f_btn, _f_badge, _f_fase;
    ModeloLista _modelo;
    Medidas _medidas;  // of the model's cards (its index went to the model)
    std::string _texto_vazio;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<RegistroBotao>> _botoes;
    std::vector<Faixa> _faixas;
    std::vector<int> _larg_col;  // the columns at the width drawn; empty when they do not fit
    std::map<std::size_t, Desenho> _desenhados;
    QGraphicsItem* _hover_card = nullptr;
};

inline const std::map<std::pair<std::string, std::string>, std::shared_ptr<_ListaExperimentos::RegistroBotao>>&
_ListaExperimentos::botoes() const
{
    return _botoes;
}
inline const std::vector<_ListaExperimentos::Faixa>& _ListaExperimentos::faixas() const { return _faixas; }
inline QGraphicsItem* _ListaExperimentos::hover_card() const { return _hover_card; }

class FiltroCliqueFora;
class PublicacaoTela;

class TelaExperimentos : public QFrame {
    Q_OBJECT
    // Its tests read and drive the state and steps below through this view.
    friend struct TelaExperimentosTeste;

public:
    using json = nlohmann::ordered_json;

    TelaExperimentos(comum::AppTelas* app, const json& kwargs = json::object());
    ~TelaExperimentos() override;

    comum::AppTelas* app;
    std::string ambiente;
    QLabel* lbl_titulo = nullptr;
    // The list's view and the publication side, as the tests drive them.
    _ListaExperimentos* lista() const;
    PublicacaoTela* publicacao() const;
    // The screen's height, from which its fonts and buttons are sized.
    int altura_tela() const;
    CTkScrollRapido* scroll = nullptr;
    QPushButton* btn_lixeira = nullptr;

    // What writes one of this screen's log lines (tests replace it).
    static std::function<void(const std::string& nivel, const std::string& msg)> escrever_log_fn;

    bool redesenho_em_curso() const { return _carga.redesenhando(); }
    // True until the opening has drawn its first list (the screen answers meanwhile).
    bool lista_carregando() const { return _carga.carregando(); }
    // True once the opening's last step, the count of what is new since the
    // last visit, has come back from its worker.
    bool abertura_concluida() const { return _carga.novidades() == CargaDaLista::Novidades::Contadas; }
    // A store file at least this large that is not held ready is read on a
    // worker, with a placeholder shown meanwhile; a smaller one is read at once.
    static inline std::uintmax_t limite_leitura_direta = 256u << 10;
    // How long one turn makes cards for (at least one card per turn); tests
    // shorten it to hold a drawing half-way.
    static inline std::int64_t fatia_montagem_ns = 4'000'000;
    // From how many cards a drawing that took most of its slice hands them to
    // the list in a turn of its own; a shorter one is shown in the same turn.
    static inline std::size_t cards_de_turno_proprio = 256;
    // How long the opening waits for the screen's first paint before it
    // draws the list anyway.
    static inline int espera_pela_primeira_pintura_ms = 40;
    // The worker's reading (tests replace it to hold it half-way).
    static std::function<dados::gerenciador::Lista(const std::string& ambiente, bool lixeira)> ler_lista_fn;

    // What the sync's banner saves the ids it announced with, on a worker (tests wrap it).
    static std::function<void(const std::string& ambiente, const std::set<std::string>& ids)> salvar_ids_conhecidos_fn;

    // Installed by the program (and by the areas that own them): the analysis
    // launcher, the one-time cloud-data notice, the picture import dialog.
    static std::function<void(comum::AppTelas*)> abrir_analisador_fn;
    static std::function<void(comum::AppTelas*, const std::string& perfil)> aviso_sync_fn;
    static std::function<void(TelaExperimentos*)> importar_imagens_fn;
    // The package installation (tests replace it); the callbacks run on its thread.
    using FnInstalar = std::function<void(const json& pacote, const std::string& ambiente,
                                          std::function<void(const std::string&)> progresso,
                                          std::function<void(bool, const std::string&)> done)>;
    static FnInstalar instalar_pacote_fn;

    // Native file dialogs (tests answer them): a path, or "" when cancelled.
    struct SeletorArquivos {
        std::function<QString(const QString& titulo, const QString& sugestao)> salvar;
        std::function<QString(const QString& titulo)> abrir;
        std::function<QString(const QString& titulo)> pasta;
    };
    static SeletorArquivos seletor;

    // ---- what its publication side reads of it and asks of it ----
    // The session's role as the screen opened.
    bool eh_responsavel() const;
    // The cards' text and button font sizes (the screen's height is altura_tela()).
    int fonte_item() const;
    int fonte_botao() const;
    // True once a list has been drawn: a redraw asked for from then on is drawn.
    bool lista_desenhada() const;
    bool modo_pendencias() const;
    // The pending authorizations in place of the cards (out of the trash), or
    // the cards again, scrolled to the top.
    void mostrar_pendencias(bool sim);
    // Redraws the cards from the store. While the opening still reads the
    // list, a redraw asked for is done when the reading ends, from the store
    // as it is then.
    void renderizar_lista();
    // The redraw a delivery asks for (a sync, a status fetch, the Mini): the
    // cards are made across turns, a listing not held ready is read on a
    // worker, and the cards shown stay until the new ones replace them. One
    // asked for meanwhile is drawn when it ends, from the store as it is then;
    // a direct redraw meanwhile replaces it.
    void redesenhar_em_turnos();
    void atualizar_card(const std::string& exp_id);
    // The bar's Sync button, and the Responsible Professor's pending button (null for anyone else).
    QPushButton* botao_sync() const;
    QPushButton* botao_pendencias() const;
    // The sync banner's text laid out ahead in its font, and the banner shown with it.
    void preparar_banner_sync(const QString& texto) const;
    void mostrar_banner_sync(const QString& texto);
    // A diagnostic line for the log, written on a worker in the order asked for.
    static void log_diagnostico(const std::string& msg) noexcept;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // ---- the screen's state ----
    bool _modo_lixeira = false;
    bool _modo_pendencias = false;
    QPointer<QFrame> _overlay_opcoes;              // the open options menu
    QPointer<FiltroCliqueFora> _bind_fora_opcoes;  // its outside-click watcher
    int _sh = 0, _font_item = 0, _font_botao = 0, _btn_h = 0;
    comum::utils::IdAfter _piscar_job = 0;
    bool _piscar_estado = false;
    std::vector<json> _pacotes_disponiveis;
    std::map<std::string, bool> _resumo_expandido;
    bool _render_feito = false;
    std::set<std::string> _ids_render;
    QPointer<QWidget> _dlg_limpar;

    // Duplicate popover (a frame over the main window) and its watcher.
    QPointer<QFrame> _pop_dup;
    QPointer<FiltroCliqueFora> _pop_dup_bind;

    // Dialogs of this screen that are open (tests and the walk look at them).
    QPointer<QDialog> _dlg_senha, _dlg_pacotes, _dlg_manual, _dlg_aviso_atual;

    // ---- what its buttons, keys and deliveries run ----
    void _voltar();
    void _toggle_resumo(const std::string& exp_id);
    void _toggle_lixeira();
    void _excluir(const std::string& exp_id);
    void _restaurar(const std::string& exp_id);
    void _excluir_permanente(const std::string& exp_id);
    void _confirmar_limpar_lixeira();
    void _limpar_lixeira();

    // ---- duplicate, archives, options ----
    void _duplicar(const json& exp);
    void _fechar_popover_duplicar();
    void _exportar(const json& exp);
    void _exportar_todos();
    void _importar();
    void _dlg_aviso(const QString& mensagem);
    void _abrir_opcoes();
    void _fechar_opcoes();
    // An entry of the Options menu: its label, its action, and the name its
    // button goes by.
    struct ItemOpcao {
        QString rotulo;
        std::function<void()> acao;
        QString nome;
    };
    // The menu's entries for the session's profile.
    std::vector<ItemOpcao> _itens_opcoes();
    void _pre_teste(const json& exp);
    void _abrir_analisador();

    // ---- dialogs: update notice, Settings, passwords, packages, pictures, manuals ----
    void _configuracoes();
    void _on_resultado_update(bool tem_versao_nova);
    void _alterar_senha();
    void _escolher_perfil_senha();
    void _form_senha(const std::string& perfil_alvo, bool requer_senha_atual = true);
    void _form_senha_responsavel();
    void _on_resultado_pacotes(const std::vector<json>& pacotes);
    void _mostrar_banner_pacotes(const std::vector<json>& pacotes);
    void _abrir_dialog_pacotes();
    void _importar_imagens();
    void _abrir_manual();

    // ---- lab sync and publication (each forwards to _pub) ----
    void iniciar_sync_e_badges();
    void toggle_pendencias();
    void _on_sync_concluido(int novos, int atualizados);  // posted to the interface thread
    void verificar_resultado_sync();
    void toggle_disponivel(const json& exp);
    void toggle_travado(const json& exp);
    void _acao_publicacao(const json& exp);

    // Green banner with what the lab sync (or the last visit's difference) brought.
    void exibir_banner_sync(int n_novos, int n_atualizados);

    // Ids listed at the last visit of an environment, per machine.
    static std::set<std::string> _carregar_ids_conhecidos(const std::string& ambiente) noexcept;
    static void _salvar_ids_conhecidos(const std::string& ambiente, const std::set<std::string>& ids) noexcept;

    // Number of new ids found at construction (0 = no notice scheduled).
    int _n_novos_construcao = 0;

    _ListaExperimentos* _lista = nullptr;
    // The publication side (sync, badges, publishing, Mini); a child of the screen.
    PublicacaoTela* _pub = nullptr;
    // Its widgets (tests find them by their object names).
    QPushButton* _btn_pendencias = nullptr;  // only for the Responsible Professor
    QFrame* _area = nullptr;
    QFrame* _frame_btns = nullptr;
    QPushButton *_btn_voltar = nullptr, *_btn_limpar_lixeira = nullptr, *_btn_sync = nullptr, *_btn_cfg = nullptr,
                *_btn_novo = nullptr, *_btn_opcoes = nullptr, *_btn_mini = nullptr, *_btn_senha = nullptr;
    QFrame *_banner_pacotes = nullptr, *_banner_sync = nullptr;
    QLabel *_lbl_pacotes = nullptr, *_lbl_sync = nullptr;
    QLabel* _lbl_resp = nullptr;  // Responsible Professor's banner text
    bool _eh_responsavel = false;
    // Package ids whose installation runs (one at a time per package).
    std::set<std::string> _instalando;
    void _rolar_topo();
    experimentos::SpecCard _spec_card(const json& exp, int numero);
    experimentos::SpecCard _spec_card(std::shared_ptr<const json> exp, int numero);
    void _remover_row(const std::string& exp_id);
    void _mostrar_toast(const QString& mensagem);
    void _marcar_btn_update();
    void _iniciar_piscar();
    void _parar_piscar();
    QFrame* _card_pacote(QWidget* parent, const json& pac, QDialog* dialog);
    void carregar_pendencias_contagem();
    void carregar_mini_status();
    void sync_manual();

    // The construction's steps, in the order the widgets stack.
    void _montar_cabecalho(QVBoxLayout* raiz);
    void _agendar_aviso_sync();
    void _montar_banner_responsavel(QVBoxLayout* raiz);
    // A banner kept hidden until the package or sync side shows it.
    QFrame* _banner_oculto(const QString& fundo, const QString& cor_txt, const QString& hover_x, QLabel*& lbl,
                           bool com_pacotes);
    void _montar_banners_ocultos(QVBoxLayout* raiz);
    void _montar_area_da_lista(QVBoxLayout* raiz);
    void _montar_barra(QVBoxLayout* raiz);
    void _ligar_barra();
    void _ouvir_sync();
    // The update, package and sync checks, a few seconds on.
    void _agendar_verificacoes();
    void _ligar_escape();

    // A drawing from the store as it is now (the opening's, in the turn after
    // the screen's first paint, or a staged redraw's): the list held ready
    // (or small) is made across turns at once; else it is read on a worker.
    void _comecar_desenho();
    // The list drawn whole from the store in this turn.
    void _desenhar_ja();
    // What the screen does for a step the list's state asks for.
    void _seguir(CargaDaLista::Passo passo);
    // One drawing of the list: the snapshot, its order (the sort keys made a
    // few at a time, then sorted), and the cards so far with what the list
    // and the screen keep of each.
    struct Montagem {
        bool lixeira = false;
        std::shared_ptr<const dados::gerenciador::Lista> lista;
        std::vector<std::pair<std::string, std::size_t>> chaves;
        bool ordenada = false;
        std::vector<std::size_t> itens;  // positions in the listing, in the order shown
        experimentos::ContextoCard ctx;
        experimentos::AcoesCard acoes;
        std::vector<experimentos::SpecCard> specs;
        _ListaExperimentos::Medidas medidas;
        std::set<std::string> ids;
        std::vector<std::string> ids_na_ordem;  // the same, for a worker to take
        bool completa() const { return ordenada && specs.size() == itens.size(); }
    };
    Montagem _preparar(const dados::gerenciador::Lista& lista);
    // One step of a drawing: a sort key, the sort, or a card.
    void _avancar(Montagem& m);
    void _montar_card(Montagem& m);
    void _concluir(Montagem&& m, bool abertura);
    // The opening's drawing, its cards made across turns of the event loop.
    void _montar_em_turnos(const dados::gerenciador::Lista& lista);
    void _passo_montagem();
    std::unique_ptr<Montagem> _montagem;
    // The listing when it can be had at once (held ready, or a small store).
    std::optional<dados::gerenciador::Lista> _listagem_imediata(bool lixeira);
    void _proximo_turno(std::function<void()> f);
    // `f` a turn after the screen's next paint is over, or, when it is not
    // painted within espera_pela_primeira_pintura_ms (hidden), then.
    void _apos_a_pintura(std::function<void()> f);
    void _soltar_apos_a_pintura();
    std::function<void()> _apos_pintura;
    // What the opening does once its first list is drawn.
    void _fim_da_abertura();
    // The ids of the last list drawn, for the opening's known-ids worker.
    std::vector<std::string> _ids_para_conhecidos;
    experimentos::ContextoCard _contexto_card();
    experimentos::AcoesCard _acoes_card();
    CargaDaLista _carga;
    // The listing the cards shown point into: a replaced one is freed on a worker.
    std::shared_ptr<const dados::gerenciador::Lista> _lista_mostrada;

    void sync_status_servidor(const std::string& exp_id, const std::string& status);
    QPushButton* _botao_barra(const QString& texto, int largura, const QString& fg, const QString& hover,
                              bool negrito = false, int delta_fonte = 0);
    bool _pode_alterar_id(const std::string& exp_id, bool na_lixeira);
};

inline _ListaExperimentos* TelaExperimentos::lista() const { return _lista; }
inline PublicacaoTela* TelaExperimentos::publicacao() const { return _pub; }
inline int TelaExperimentos::altura_tela() const { return _sh; }
inline bool TelaExperimentos::eh_responsavel() const { return _eh_responsavel; }
inline int TelaExperimentos::fonte_item() const { return _font_item; }
inline int TelaExperimentos::fonte_botao() const { return _font_botao; }
inline bool TelaExperimentos::lista_desenhada() const { return _render_feito; }
inline bool TelaExperimentos::modo_pendencias() const { return _modo_pendencias; }
inline QPushButton* TelaExperimentos::botao_sync() const { return _btn_sync; }
inline QPushButton* TelaExperimentos::botao_pendencias() const { return _btn_pendencias; }

// Watches left-button presses of the whole application without taking them
// (a popover or menu closes on a press outside it). Removing it removes only
// this watcher.
class FiltroCliqueFora : public QObject {
    Q_OBJECT
public:
    FiltroCliqueFora(QObject* dono, std::function<void(QWidget* alvo, const QPoint& global)> ao_clicar);
    ~FiltroCliqueFora() override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    std::function<void(QWidget*, const QPoint&)> ao_clicar_;
};

}  // namespace veltramond::telas::experimentos
