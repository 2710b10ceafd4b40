#pragma once
// The Mini screen: the desktop console of the Mini. Header with the service
// health, the own-campus tab (quota and study cards, the new-study form, the
// study editor) and, for institutions with several campuses, the institution
// tab. Decisions live in mini/nucleo, mini/acoes and mini/painel; this class holds the
// layout and the wiring. Every remote call runs on a worker thread and comes
// back through the main window, guarded by a QPointer to its target.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>

#include "mini/acoes.h"
#include "base/texto_erro.h"
#include "mini/cliente.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/utils.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::mini {
struct Medidas;
}

namespace veltramond::telas::comum::utils {
class CTkScrollRapido;
}  // namespace veltramond::telas::comum::utils

namespace veltramond::telas::mini {

class TelaMini : public QFrame {
    Q_OBJECT
public:
    using Json = veltramond::mini::Json;

    TelaMini(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    ~TelaMini() override;

    // Seams: the system browser and the native folder chooser (tests answer them).
    static std::function<void(const std::string& url)> abrir_url_fn;
    static std::function<std::string(QWidget* pai, const std::string& titulo)> escolher_pasta_fn;

    comum::AppTelas* app;

    void destroy();

private:
    // The tests' view of the screen's inner state.
    friend struct TelaMiniTeste;

    Json _dados = Json::array();
    std::map<std::string, std::string> _chaves;
    comum::utils::IdAfter _ping_job = 0;
    comum::utils::IdAfter _pulse_job = 0;
    bool _pulse_ativo = false;
    int _pulse_step = 0;
    Json _campus_id;
    bool _tab_inst_existe = true;

    // ---- frame ----
    // The constructor's steps, in the order the screen is built: the header
    // with the service health, the tab view with the own-campus tab's parts,
    // the help box over the place of the cards, the footer; without an
    // address, what says so.
    void _montar_cabecalho(QVBoxLayout* raiz, const veltramond::mini::Medidas& m);
    void _montar_abas(QVBoxLayout* raiz, const veltramond::mini::Medidas& m);
    void _montar_ajuda(const veltramond::mini::Medidas& m);
    void _montar_rodape(QVBoxLayout* raiz, const veltramond::mini::Medidas& m);
    void _mostrar_nao_configurado(const veltramond::mini::Medidas& m);
    void _toggle_info();
    void _voltar();

    // ---- health ----
    void _pingar_status();
    void _atualizar_dot(bool ok);
    void _iniciar_pulse();
    void _parar_pulse();
    void _pulse_tick();

    // ---- overview ----
    void _carregar();
    void _exibir(const Json& dados, const std::map<std::string, std::string>& chaves);
    void _exibir_erro(const std::string& msg);
    void _campus_row(QWidget* parent, const Json& campus, bool proprio, int sh, int fs);
    void _on_inner_tab();

    // ---- study card, gate, deletion ----
    void _card_pesquisa(QWidget* parent, const Json& p, int sh, int fs);
    // The card's steps: its title row (name, lock, state, authors), its
    // links with their copy buttons, its action buttons.
    struct CartaoPesquisa;
    void _cartao_titulo(const CartaoPesquisa& c);
    void _cartao_links(const CartaoPesquisa& c);
    void _cartao_botoes(const CartaoPesquisa& c);
    void _toggle_ativa(const Json& p);
    void _com_senha(QFrame* card, const Json& p, std::function<void()> callback);
    void _excluir_pesquisa(const Json& p);

    // ---- new-study form and creation ----
    void _toggle_form_nova();
    void _abrir_form_nova();
    void _fechar_form_nova();
    void _submeter_nova(QLineEdit* e_nome, QLineEdit* e_slug, QLineEdit* e_autores, QLineEdit* e_senha_nova,
                        QLineEdit* e_senha_conf);
    // A creation left incomplete: says what is missing and offers to finish
    // the study or to delete it.
    void _tratar_incompleta(const veltramond::mini::NovaPesquisa& nova, const veltramond::mini::ResultadoCriacao& r);

    // ---- editor ----
    void _abrir_edicao(const Json& p);
    void _fechar_edicao();
    void _build_ed_identificacao(QWidget* parent, const Json& p, const std::string& pid, const std::string& slug,
                                 const std::string& chave, int sh, int fs, int bh);
    void _salvar_identificacao(const std::string& nome, const std::string& slug_novo, const std::string& descricao,
                               const std::string& slug_atual, const std::string& chave, QLabel* lbl_err,
                               std::function<void()> ao_salvar = {});
    void _build_ed_pesquisadores(QWidget* parent, const std::string& slug, const std::string& chave, int sh, int fs,
                                 int bh);
    void _build_ed_instrucoes(QWidget* parent, const std::string& pid, int sh, int fs, int bh);
    void _build_ed_tcle(QWidget* parent, const std::string& pid, int sh, int fs, int bh);
    // The instructions' and the consent's tab: one text of the study, `coluna`, edited and saved.
    static void _aba_texto(TelaMini* tela, QWidget* parent, const std::string& pid, int sh, int fs, int bh,
                           const char* coluna, const char* chave_desc, const char* chave_btn);
    void _build_ed_experimentos(QWidget* parent, const std::string& slug, const std::string& chave, int sh, int fs,
                                int bh);
    // The task-sequence tab's steps: the list, reloaded after each change, and
    // the new-sequence form (its files, its buttons, the creation).
    struct EdExperimentos;
    struct FormSequencia;
    void _ed_exp_recarregar(std::shared_ptr<EdExperimentos> ed);
    static void _ed_exp_fechar_form(const EdExperimentos& ed);
    void _ed_exp_abrir_form(std::shared_ptr<EdExperimentos> ed);
    void _ed_exp_carregar_arquivos(std::shared_ptr<EdExperimentos> ed, std::shared_ptr<FormSequencia> form);
    void _ed_exp_botoes_form(std::shared_ptr<EdExperimentos> ed, std::shared_ptr<FormSequencia> form, QVBoxLayout* lf);
    void _ed_exp_criar(std::shared_ptr<EdExperimentos> ed, std::shared_ptr<FormSequencia> form, QPointer<QLabel> g_err,
                       QPointer<QPushButton> g_criar);
    void _seq_row(QWidget* parent, const Json& s, const std::string& slug, const std::string& chave, int sh, int fs,
                  int bh, const std::map<std::string, std::string>& exp_nomes, std::function<void()> _reload);
    void _build_ed_participantes(QWidget* parent, const std::string& slug, const std::string& chave, int sh, int fs);
    void _build_ed_resultados(QWidget* parent, const std::string& slug, const std::string& chave, int sh, int fs,
                              int bh);
    void _baixar_zip(const std::string& slug, const std::string& chave);
    // The folder chooser of the downloads, over a full-screen main window.
    // Empty when cancelled.
    std::string _escolher_pasta(const std::string& titulo);
    void _build_ed_seguranca(QWidget* parent, const std::string& slug, const std::string& chave, const Json& p, int sh,
                             int fs, int bh);

    // Widgets (held for the other parts of the screen).
    QLabel* _dot = nullptr;
    QLabel* _lbl_status = nullptr;
    QTabWidget* _inner_tabs = nullptr;
    QWidget* _tab_local = nullptr;
    QWidget* _tab_inst = nullptr;
    QFrame* _form_nova = nullptr;
    comum::utils::CTkScrollRapido* _scroll_p = nullptr;
    QFrame* _frame_edicao = nullptr;
    QWidget* _scroll_p_cards = nullptr;
    comum::utils::CTkScrollRapido* _scroll_inst = nullptr;
    QPushButton* _btn_nova_pesq = nullptr;
    QPushButton* _btn_info = nullptr;
    QWidget* _fi_det = nullptr;
    QLabel* _lbl_form_err = nullptr;
    QPushButton* _btn_nova_seq_ed = nullptr;
    QTabWidget* _tabs_edicao = nullptr;
    QLabel* _lbl_nao_configurado = nullptr;

    // Runs `trabalho` on a worker thread and `fim` with its result on the
    // interface thread, only while this screen exists.
    template <class F, class G>
    void _em_fundo(F trabalho, G fim)
    {
        comum::em_fundo(this, "mini", std::move(trabalho), std::move(fim));
    }

    // What a request holds while it runs: its buttons, disabled, and a label
    // that shows `texto` (in the colour `cor` when given) until the outcome.
    struct Espera {
        std::vector<QPointer<QPushButton>> botoes;
        QPointer<QLabel> aviso;
        QString texto;
        std::string cor;
        std::vector<QString> textos_antes;  // the buttons' own texts, kept by _prender
    };
    // The one way a tab runs a request that holds its controls: `espera` is
    // taken at once, `trabalho` runs on a worker thread, and back on the
    // interface thread every held button that still exists is usable again,
    // with its own text, before `fim` sees the result, so no outcome (a
    // failure or a refusal included) leaves a button waiting.
    template <class F, class G>
    void _ocupado(Espera espera, F trabalho, G fim)
    {
        _prender(espera);
        _em_fundo(std::move(trabalho), [espera = std::move(espera), fim = std::move(fim)](auto r) mutable {
            _soltar(espera);
            fim(std::move(r));
        });
    }
    static void _prender(Espera& espera);
    static void _soltar(const Espera& espera);
    // A request that answers nothing: the translated text of its failure
    // (the Mini's own sentence, or the kind of any other failure), or nothing.
    template <class F>
    static std::optional<std::string> _tentar(F pedido)
    {
        try {
            pedido();
            return std::nullopt;
        } catch (...) {
            return base::texto_do_erro_atual(base::log_de_modulo("MINI"), "pedido do Mini");
        }
    }
    // Reads one of a study panel's lists (`recurso`) in the background. A
    // failure turns `espera`, the waiting label, into the error; otherwise
    // `exibir` gets the list.
    void _ler_lista_painel(const std::string& slug, const std::string& chave, const std::string& recurso,
                           QPointer<QLabel> espera, std::function<void(const Json&)> exibir);

    bool _aberto = false;
    bool _criando = false;  // a creation is under way (Create is disabled)
    int _sh = 0;
    QVBoxLayout* _lay_local = nullptr;
    QVBoxLayout* _lay_cards = nullptr;
};

}  // namespace veltramond::telas::mini
