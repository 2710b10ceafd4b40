#pragma once
// What a screen may ask of the main window, and the only way a screen
// reaches it: the window implements this class and the screens see nothing
// else of it, so the window links the screens and never the reverse.
//
// A screen class TelaX has the constructor
//     TelaX(AppTelas* app, const nlohmann::ordered_json& kwargs = {});
// is built by `navegar` with the window as its parent, and reads what else it
// needs from the session's values below.
//
// It is a widget (the window itself) because screens and dialogs take it as
// their parent and keep QPointers to it.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QPointer>
#include <QWidget>
#include <nlohmann/json.hpp>

namespace veltramond::telas::comum {

class AppTelas : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~AppTelas() override = default;

    // The window as a widget: the parent of screens and dialogs.
    QWidget* janela() { return this; }

    // ---- navigation -------------------------------------------------------

    // Swaps the screen in view (see the window for the names). Throws
    // std::out_of_range for an unknown name, before anything changes.
    virtual void navegar(const std::string& nome_tela,
                         const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object()) = 0;
    // Name of the screen in view ("splash" until the first screen is built).
    virtual std::string tela_atual() const = 0;
    // The screen in view (null while none).
    virtual QWidget* frame_atual() const = 0;
    // Each screen binds its own Escape handler, replacing the previous one.
    virtual void bind_escape(std::function<void()> funcao) = 0;
    // The close confirmation (also the profile screen's quit button).
    virtual void confirmar_fechar() = 0;
    // Ends the program (sends "app_fechado" once and closes the window).
    virtual void destroy() = 0;

    // ---- the splash (its screen and the language selector) --------------

    virtual void fechar_splash() = 0;
    virtual void recarregar_idioma() = 0;
    virtual bool recarregar_splash() = 0;
    // When the splash first stood on screen (0 = not yet).
    virtual double t_splash_visivel() const = 0;

    // ---- the session's values ---------------------------------------------

    // The session the screens hand each other; never stored. Created with
    // perfil, ambiente, nome_ficticio, experimento = null and vinculo = {}.
    // Screens read and write it through the named values below; the whole
    // record, read-only, is for the helpers that take it as it is.
    virtual const nlohmann::ordered_json& sessao() const = 0;

    // Text values: `padrao` when the key is missing or not a text.
    std::string perfil(const std::string& padrao = {}) const { return texto("perfil", padrao); }
    std::string ambiente(const std::string& padrao = {}) const { return texto("ambiente", padrao); }
    std::string nome_ficticio(const std::string& padrao = {}) const { return texto("nome_ficticio", padrao); }
    std::string pre_teste_origem(const std::string& padrao = {}) const { return texto("pre_teste_origem", padrao); }
    std::string csv_caminho() const { return texto("csv_caminho", {}); }
    // Whether the key holds null (a participant without a name).
    bool nome_ficticio_nulo() const { return nulo("nome_ficticio"); }
    // Flags: true only when the key holds true.
    bool eh_responsavel() const { return verdade("eh_responsavel"); }
    bool pre_teste() const { return verdade("pre_teste"); }
    // Structured values as stored (any type); nullopt when the key is missing.
    std::optional<nlohmann::ordered_json> vinculo() const { return valor("vinculo"); }
    std::optional<nlohmann::ordered_json> experimento() const { return valor("experimento"); }
    std::optional<nlohmann::ordered_json> historico_sujeito() const { return valor("historico_sujeito"); }

    void definir_perfil(const std::string& v) { registro_sessao()["perfil"] = v; }
    void definir_ambiente(const std::string& v) { registro_sessao()["ambiente"] = v; }
    void definir_nome_ficticio(const std::string& v) { registro_sessao()["nome_ficticio"] = v; }
    void definir_eh_responsavel(bool v) { registro_sessao()["eh_responsavel"] = v; }
    void definir_historico_sujeito(const nlohmann::ordered_json& v) { registro_sessao()["historico_sujeito"] = v; }
    void definir_pre_teste(bool v) { registro_sessao()["pre_teste"] = v; }
    void definir_pre_teste_origem(const std::string& v) { registro_sessao()["pre_teste_origem"] = v; }
    void definir_csv_caminho(const std::string& v) { registro_sessao()["csv_caminho"] = v; }
    void limpar_csv_caminho() { registro_sessao()["csv_caminho"] = nullptr; }
    void definir_pontos(const nlohmann::ordered_json& v) { registro_sessao()["pontos"] = v; }
    // The experiment to run next, whether it is a pre-test, and the screen
    // that the pre-test returns to: always set together.
    void escolher_experimento(const nlohmann::ordered_json& exp, bool pre_teste, const std::string& origem)
    {
        auto& r = registro_sessao();
        r["experimento"] = exp;
        r["pre_teste"] = pre_teste;
        r["pre_teste_origem"] = origem;
    }

    // ---- sizes and window mode -------------------------------------------

    // Screen size as the toolkit reported it when the window was built.
    virtual int sw() const = 0;
    virtual int sh() const = 0;
    // The usable area (width, height): the window's size once it is shown,
    // before that the screen's available area. The login and identification
    // cards are laid out against it.
    virtual std::pair<int, int> area_util() const = 0;
    // "tela_cheia" or "maximizado".
    virtual std::string modo_atual() const = 0;
    virtual void ativar_modo_maximizado() = 0;
    virtual void ativar_modo_tela_cheia() = 0;
    // Another program's window is to come in front (`ceder` true) or has
    // closed (false): in full screen the window steps back below the other
    // windows and lets go of the keyboard, then comes back above them and
    // takes it again; maximized, an ordinary window, nothing changes.
    virtual void ceder_frente(bool ceder) = 0;

    // ---- the interface thread --------------------------------------------

    // One-shot timer of the window (interface thread). A worker hands its
    // result back through comum::entregar (telas/comum/em_fundo.h).
    virtual void after(int ms, std::function<void()> funcao) = 0;

    // ---- services the window starts ----------------------------------------

    // Update check: `cb` gets the newer version's row, or null.
    virtual void verificar_update(std::function<void(const nlohmann::ordered_json& info)> cb) = 0;
    // The last update check's result (null when none).
    virtual nlohmann::ordered_json info_update() = 0;
    // Holds back the update reconciliation while the splash offers the update.
    virtual void freio_reconciliar() = 0;
    // Lab experiment sync of one group and environment; returns at once.
    virtual void sincronizar_experimentos(const std::string& grupo, const std::string& ambiente,
                                          const std::string& campus_id) = 0;
    // Used once by the session screen at set-up; no-ops where the window
    // runs without these subsystems (the stand-ins of tests).
    virtual void reiniciar_upload() {}
    virtual void registrar_evento(const std::string& /*evento*/, const nlohmann::ordered_json& /*dados*/) {}

protected:
    // The record behind the named values, for the setters above.
    virtual nlohmann::ordered_json& registro_sessao() = 0;

private:
    std::optional<nlohmann::ordered_json> valor(const char* chave) const
    {
        const auto& s = sessao();
        if (!s.is_object()) return std::nullopt;
        const auto it = s.find(chave);
        if (it == s.end()) return std::nullopt;
        return *it;
    }
    std::string texto(const char* chave, const std::string& padrao) const
    {
        const auto v = valor(chave);
        return v && v->is_string() ? v->get<std::string>() : padrao;
    }
    bool verdade(const char* chave) const
    {
        const auto v = valor(chave);
        return v && v->is_boolean() && v->get<bool>();
    }
    bool nulo(const char* chave) const
    {
        const auto v = valor(chave);
        return v && v->is_null();
    }
};

}  // namespace veltramond::telas::comum
