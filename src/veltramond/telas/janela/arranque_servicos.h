#pragma once
// The services of other subsystems that the start-up and the profile screen
// start, reached through one place. Where the subsystem is part of this
// build the call goes to it; otherwise the least body that lets the start-up
// run (documented at each function).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::janela {
class VeltramondApp;
}

namespace veltramond::telas::janela::servicos {

// Data-folder migration (copies what is missing from older layouts).
void preparar_migracao();
// Removes the temporary files that writes of crashed runs left in every
// folder the program writes to (data, machine files, log, the text
// galleries, and the folders it saved results, downloads and exports to);
// returns how many.
// The folders in which the program writes files through temporaries, for
// the start-up clean-up.
std::vector<std::filesystem::path> pastas_com_temporarios();
int limpar_temporarios();
// Silent provisioning of the institution key; never throws.
void aplicar_silencioso();
// Loads what the start-up worker and the first screen's threads use.
void carregar_componentes();

bool k1_disponivel();
void registrar_ativa(const std::string& grupo, const std::string& campus_nome, const std::string& campus_id,
                     bool k1_ok);
void setup_k1_silencioso(const std::string& grupo, const std::string& fingerprint);

// Retry queues: a first pass at once, then the periodic cycle on `app`'s
// timers. The cycle is armed when the first pass has ended, so that the two
// never run at the same time.
void iniciar_filas(VeltramondApp* app, int intervalo_ms);

// Institution-wide switches refreshed from the backend (one thread each).
void sincronizar_sessao_async();
void sincronizar_email_async();
void sincronizar_update_auto_async();

// Lab experiment sync of one group and environment; returns at once.
void sincronizar_em_background(const std::string& grupo, const std::string& ambiente, const std::string& campus_id);

// Encryption code: one-time initialisation on the interface thread.
void precarregar_cripto();

// Results folder (first-run question).
bool pasta_csv_precisa_perguntar();
std::string pasta_csv_documentos();
bool pasta_csv_definir(const std::string& caminho);

// Update check (the newer version's row, or null).
using RetornoUpdate = std::function<void(const nlohmann::ordered_json& info)>;
void verificar_update_async(RetornoUpdate cb);
nlohmann::ordered_json obter_info_update();
void freio_reconciliar();

// Tests: count the calls of the start-up services instead of running them.
struct Contagem {
    int registrar_ativa = 0;
    int setup_k1 = 0;
    int pendencias = 0;
    int periodico = 0;
    int switches = 0;
    int lab_sync = 0;
    std::string ultimo_grupo, ultimo_fingerprint, ultimo_ambiente, ultimo_campus;
};
void _modo_teste(bool ligado);
Contagem _contagem();

}  // namespace veltramond::telas::janela::servicos
