// The area's screens over the real main window.
#include "telas/tela_encerramento.h"
#include "veltramond_app.h"

namespace veltramond::telas {

namespace {
class AppPrincipal final : public execucao::AppSessao {
public:
    explicit AppPrincipal(VeltramondApp* app) : app_(app) {}
    QWidget* janela() override { return app_; }
    nlohmann::ordered_json& sessao() override { return app_->sessao; }
    int sw() override { return app_->_sw; }
    int sh() override { return app_->_sh; }
    std::string modo_atual() override { return app_->modo_atual(); }
    void navegar(const std::string& nome, const nlohmann::ordered_json& kwargs) override { app_->navegar(nome, kwargs); }
    void bind_escape(std::function<void()> f) override { app_->bind_escape(std::move(f)); }

private:
    VeltramondApp* app_;
};
}  // namespace

TelaEncerramento::TelaEncerramento(VeltramondApp* app, const nlohmann::ordered_json&)
    : TelaEncerramento(std::make_shared<AppPrincipal>(app)) {}

}  // namespace veltramond::telas
