/*
 * Gives each test a cleared local state, a machine bound to the fake server and a fresh folder for
 * result files. A history record sent by the tested code is kept in registros_, and the listing
 * procedure answers from that same list, so a test can write a record and read it back. The
 * handlers and the test share the list under mutex_. A test that needs K1 calls com_k1 itself,
 * because the set-up leaves the machine without it.
 */
#pragma once
// Fixture of the cloud tests: a stand-in backend with the storage listing and
// the history procedures, K1 on the machine (or not), empty queues, and a
// recorder of every request so a test can ask whether a name ever left.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "dados/fila_historico.h"
#include "dados/fila_upload.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"
#include "resultados/auxiliar.h"
#include "suporte/backend_falso.h"
#include "suporte/pasta_temporaria.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "suporte/maquina_vinculada.h"

namespace vt_res {

class Nuvem : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        local_ = veltramond::base::PASTA_LOCAL();
        std::error_code ec;
        // The local folder outlives a single test, so keys, bindings and queues left by an earlier
        // one would change the result. The error code keeps a file that doesn't exist from
        // throwing.
        for (const char* nome : {"inst_key.bin", "vinculo.json", "fila_upload.json", "fila_historico.json"})
            fs::remove(local_ / nome, ec);
        fs::remove_all(local_ / "fila_uploads_backup", ec);
        for (const auto& e : fs::directory_iterator(local_, ec))
            if (e.path().filename().string().find(".corrompido-") != std::string::npos) fs::remove(e.path(), ec);
        veltramond::cripto::_definir_cripto_ok_para_testes(true);
        veltramond::rede::http::_limitar_timeout_para_testes(1500);
        maquina_.backend(backend_.url()).fingerprint();
        registrar_rotas();
        pasta_ = vt_teste::nova_pasta("resultados");
    }
    void TearDown() override { maquina_.desfazer(); }

    // A failed assertion leaves only this method, not the calling test. The key is 32 equal bytes,
    // so it is the same in each run.
    void com_k1() { ASSERT_TRUE(maquina_.k1(std::string(32, '\x07'))); }

    // Writes the content byte for byte into the test's own folder and returns the path. Using a
    // name again replaces the earlier file.
    std::string csv(const std::string& nome, const std::string& conteudo)
    {
        const auto p = pasta_ / nome;
        escrever(p, conteudo);
        return p.string();
    }

    // The storage listing and the history procedures, as the backend has them.
    void registrar_rotas()
    {
        backend_.listagem_storage("dados-sessao");
        backend_.rpc("registrar_historico_v2", [this](const nlohmann::ordered_json& corpo) {
            std::lock_guard t(mutex_);
            registros_.push_back(corpo);
            return nlohmann::ordered_json();
        });
        backend_.rpc("listar_historico", [this](const nlohmann::ordered_json& corpo) {
            std::lock_guard t(mutex_);
            auto saida = nlohmann::ordered_json::array();
            for (const auto& r : registros_) {
                // An absent or empty p_sujeito_idx selects all records; otherwise the index must
                // match exactly. With stored indexes A, B and A, asking for A returns two rows.
                if (!corpo.value("p_sujeito_idx", "").empty() && r.value("p_sujeito_idx", "") != corpo["p_sujeito_idx"])
                    continue;
                // Ids number the rows of this answer, not the stored records: in that example the
                // third record gets id 2, but id 3 when nothing is filtered. The records are const
                // here, so the seven p_ fields read without a default must be present in what was
                // registered.
                saida.push_back({{"id", saida.size() + 1},
                                 {"instituicao", r["p_instituicao"]},
                                 {"machine_id", r["p_machine_id"]},
                                 {"ambiente", r["p_ambiente"]},
                                 {"iniciado_em", r["p_iniciado_em"]},
                                 {"numero_maquina", r["p_numero_maquina"]},
                                 {"sujeito_idx", r["p_sujeito_idx"]},
                                 {"payload", r["p_payload"]}});
            }
            return saida;
        });
    }

    // Returns a copy in order of arrival, so a test can inspect it without holding the lock.
    nlohmann::ordered_json registros()
    {
        std::lock_guard t(mutex_);
        auto a = nlohmann::ordered_json::array();
        for (const auto& r : registros_) a.push_back(r);
        return a;
    }

    vt_teste::BackendFalso backend_;
    vt_teste::MaquinaVinculada maquina_;
    std::filesystem::path local_, pasta_;
    std::mutex mutex_;
    std::vector<nlohmann::ordered_json> registros_;
};

}  // namespace vt_res
