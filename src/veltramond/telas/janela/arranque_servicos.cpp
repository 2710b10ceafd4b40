#include "telas/janela/arranque_servicos.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include <QObject>
#include <QPointer>
#include <openssl/crypto.h>

#include "base/_base.h"
#include "analytics/crash.h"
#include "base/config_store.h"
#include "telas/comum/utils.h"
#include "telas/janela/veltramond_app.h"

#include "base/io_atomico.h"
#include "dados/gerenciador.h"
#include "dados/migracao.h"
#include "base/pastas_escritas.h"
#include "telas/galerias/modulo.h"
#include "telas/lancador/tela_analisador.h"
#include "sessao/som.h"
#include "dados/csv_recuperacao.h"
#include "base/log_arquivo.h"
#include "instituicao/provisionamento.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "instituicao/maquina.h"
#include "sync/sincronizador.h"
#include "dados/email_institucional.h"
#include "dados/fila_upload.h"
#include "dados/pasta_csv.h"
#include "dados/sync_sessao.h"
#include "dados/update_auto.h"
#include "analytics/log_update.h"
#include "atualizacao/instalador.h"
#include "atualizacao/verificar.h"

namespace veltramond::telas::janela::servicos {

namespace {

std::atomic<bool> g_teste{false};
std::mutex g_cont_mutex;
Contagem g_cont;

template <typename F>
void contar(F f)
{
    std::lock_guard t(g_cont_mutex);
    f(g_cont);
}

}  // namespace

void _modo_teste(bool ligado)
{
    g_teste = ligado;
    std::lock_guard t(g_cont_mutex);
    g_cont = Contagem{};
}

Contagem _contagem()
{
    std::lock_guard t(g_cont_mutex);
    return g_cont;
}

void preparar_migracao() { dados::migracao::preparar(); }

std::vector<std::filesystem::path> pastas_com_temporarios()
{
    namespace fs = std::filesystem;
    // Every folder the program writes to through a temporary file: its own
    // (stores, machine files, log, the recovery folder of results files),
    // the figure pool and the protected figures, the two text galleries,
    // each of these last four with its sub-folders, and those outside it
    // where it saved results, downloads, copies and exports.
    std::vector<fs::path> pastas = {base::PASTA_DADOS() / "dados", base::PASTA_LOCAL(), base::PASTA_LOG(),
                                    dados::csv_recuperacao::pasta()};
    for (const fs::path& raiz : {dados::gerenciador::PASTA_FIGURAS(), dados::gerenciador::PASTA_ESPELHO(),
                                 telas::galerias::PASTA_INSTRUCOES(), telas::galerias::PASTA_TEXTOS_ENTRE_FASES()}) {
        pastas.push_back(raiz);
        std::error_code ec;
        fs::recursive_directory_iterator it(raiz, fs::directory_options::skip_permission_denied, ec);
        // Links are not followed: a gallery never reaches outside its folder.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ec_item;
            if (it->is_directory(ec_item) && !it->is_symlink(ec_item)) pastas.push_back(it->path());
            if (it.depth() >= 8) it.disable_recursion_pending();
        }
    }
    for (auto& pasta : base::pastas_escritas::lembradas()) pastas.push_back(std::move(pasta));
    return pastas;
}

int limpar_temporarios()
{
    // The same rule everywhere: only the program's own temporary names
    // (io_atomico.h lists them), of a process that is gone, old enough.
    int n = 0;
    for (const auto& pasta : pastas_com_temporarios()) n += base::io_atomico::remover_temporarios_abandonados(pasta);
    // Names that the rule above cannot claim everywhere: the settings
    // store's fixed one, the installer's in ~/Downloads, and the sound
    // player's copy folders in the system's temporary folder.
    n += base::io_atomico::remover_temporarios_de(base::config_store::caminho_config());
    // The log is this machine's own and only this program writes it: a gone
    // process's temporary of it is taken at once, not after the usual wait.
    n += base::io_atomico::remover_temporarios_de(base::PASTA_LOG() / "veltramond.log", std::chrono::seconds(0));
    n += lancador::tela_analisador::limpar_temporarios_do_instalador();
    n += sessao::som::remover_pastas_abandonadas();
    if (n > 0) base::_log_arquivo("INFO", "[ARRANQUE] temporarios abandonados removidos: " + std::to_string(n));
    return n;
}

void aplicar_silencioso() { instituicao::provisionamento::aplicar_silencioso(); }

void carregar_componentes()
{
    // Initialise the encryption library on this thread before any worker
    // uses it (a first load inside a worker once deadlocked the program).
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
    // The installer's steps are reported as usage events.
    atualizacao::instalador::definir_relator_evento(&analytics::log_update::_evento);
}

bool k1_disponivel()
{
    try {
        return cripto::k1_disponivel();
    } catch (...) {
        return false;
    }
}

void registrar_ativa(const std::string& grupo, const std::string& campus_nome, const std::string& campus_id, bool k1_ok)
{
    if (g_teste) {
        contar([&](Contagem& c) {
            ++c.registrar_ativa;
            c.ultimo_grupo = grupo;
            c.ultimo_campus = campus_id;
        });
        return;
    }
    instituicao::maquina::registrar_ativa(grupo, campus_nome, campus_id, k1_ok);
}

void setup_k1_silencioso(const std::string& grupo, const std::string& fingerprint)
{
    if (g_teste) {
        contar([&](Contagem& c) {
            ++c.setup_k1;
            c.ultimo_grupo = grupo;
            c.ultimo_fingerprint = fingerprint;
        });
        return;
    }
    instituicao::cripto::setup_k1_silencioso(grupo, fingerprint);
}

void iniciar_filas(VeltramondApp* app, int intervalo_ms)
{
    if (g_teste) {
        contar([](Contagem& c) {
            ++c.pendencias;
            ++c.periodico;
        });
        return;
    }
    QPointer<VeltramondApp> alvo(app);
    analytics::crash::iniciar_thread("fila-pendencias", [alvo, intervalo_ms] {
        struct Armar {
            QPointer<VeltramondApp> alvo;
            int ms;
            ~Armar()
            {
                if (!alvo) return;
                QPointer<VeltramondApp> a = alvo;
                const int intervalo = ms;
                a->postar([a, intervalo] {
                    if (a) dados::fila_upload::agendar_periodico(a, intervalo);
                });
            }
        } armar{alvo, intervalo_ms};
        dados::fila_upload::_processar_pendencias();
    });
}

void sincronizar_sessao_async()
{
    if (g_teste) return contar([](Contagem& c) { ++c.switches; });
    dados::sync_sessao::sincronizar_async();
}
void sincronizar_email_async()
{
    if (g_teste) return contar([](Contagem& c) { ++c.switches; });
    dados::email_institucional::sincronizar_async();
}
void sincronizar_update_auto_async()
{
    if (g_teste) return contar([](Contagem& c) { ++c.switches; });
    dados::update_auto::sincronizar_async();
}

void sincronizar_em_background(const std::string& grupo, const std::string& ambiente, const std::string& campus_id)
{
    if (grupo.empty() || (ambiente != "aula" && ambiente != "pesquisa")) return;
    if (g_teste) {
        contar([&](Contagem& c) {
            ++c.lab_sync;
            c.ultimo_grupo = grupo;
            c.ultimo_ambiente = ambiente;
            c.ultimo_campus = campus_id;
        });
        return;
    }
    sync::sincronizador::sincronizar_em_background(grupo, ambiente, campus_id);
}

void precarregar_cripto() { carregar_componentes(); }

bool pasta_csv_precisa_perguntar() { return dados::pasta_csv::precisa_perguntar(); }

std::string pasta_csv_documentos() { return dados::pasta_csv::documentos(); }

bool pasta_csv_definir(const std::string& caminho) { return dados::pasta_csv::definir(caminho); }

void verificar_update_async(RetornoUpdate cb)
{
    atualizacao::verificar::verificar_async([cb = std::move(cb)](const atualizacao::verificar::Registro& r) {
        if (cb) cb(r ? *r : nlohmann::ordered_json());
    });
}

nlohmann::ordered_json obter_info_update()
{
    const auto r = atualizacao::verificar::obter_info();
    return r ? *r : nlohmann::ordered_json();
}

void freio_reconciliar() { atualizacao::instalador::freio_reconciliar(); }

}  // namespace veltramond::telas::janela::servicos
