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
#include <string>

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
    virtual nlohmann::ordered_json& sessao() = 0;
    virtual const nlohmann::ordered_json& sessao() const = 0;

    // ---- sizes and window mode -------------------------------------------

    // Screen size as the toolkit reported it when the window was built.
    virtual int sw() const = 0;
    virtual int sh() const = 0;
    // "tela_cheia" or "maximizado".
    virtual std::string modo_atual() const = 0;
    virtual void ativar_modo_maximizado() = 0;
    virtual void ativar_modo_tela_cheia() = 0;
    // Always-on-top state (dropped while a dialog or a child program is open).
    virtual void definir_no_topo(bool no_topo) = 0;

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
};

}  // namespace veltramond::telas::comum
