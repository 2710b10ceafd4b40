// The session and instructions screens over the real main window.
#include <nlohmann/json.hpp>

#include "dados/upload_sessao.h"
#include "telas/execucao/app_janela.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/comum/app_telas.h"

#include "analytics/coletor.h"

namespace veltramond::telas {

namespace {
class AppVeltramond final : public execucao::AppSessao {
public:
    explicit AppVeltramond(comum::AppTelas* app) : app_(app) {}
    QWidget* janela() override { return app_; }
    nlohmann::ordered_json& sessao() override { return app_->sessao(); }
    int sw() override { return app_->sw(); }
    int sh() override { return app_->sh(); }
    std::string modo_atual() override { return app_->modo_atual(); }
    void navegar(const std::string& nome, const nlohmann::ordered_json& kwargs) override { app_->navegar(nome, kwargs); }
    void bind_escape(std::function<void()> f) override { app_->bind_escape(std::move(f)); }
    void reiniciar_upload() override {
        try {
            dados::upload_sessao::reiniciar();
        } catch (...) {
        }
    }
    void registrar_evento(const std::string& evento, const nlohmann::ordered_json& dados) override {
        try {
            analytics::coletor::registrar(evento, dados);
        } catch (...) {
        }
    }

private:
    comum::AppTelas* app_;
};
}  // namespace

std::shared_ptr<execucao::AppSessao> app_da_janela(comum::AppTelas* app) { return std::make_shared<AppVeltramond>(app); }

std::function<std::unique_ptr<execucao::Tempo>()> TelaExecucao::_tempo_da_navegacao;

TelaExecucao::TelaExecucao(comum::AppTelas* app, const nlohmann::ordered_json&)
    : TelaExecucao(app_da_janela(app), _tempo_da_navegacao ? _tempo_da_navegacao() : nullptr) {}

TelaInstrucoes::TelaInstrucoes(comum::AppTelas* app, const nlohmann::ordered_json&) : TelaInstrucoes(app_da_janela(app)) {}

}  // namespace veltramond::telas
