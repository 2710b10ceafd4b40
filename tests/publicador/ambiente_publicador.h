#pragma once
// Shared fixture of the publisher's tests: the stand-in backend with the
// index and acknowledgement tables, the sync API stand-in (switched off
// unless a test turns it on), and the PUB log lines collected in memory.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "suporte/backend_falso.h"
#include "sync_api/api_falsa.h"

namespace vt_teste {

// The backend is confined to group "G1" (BackendFalso::confinar_ao_grupo).
class AmbientePublicador : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Switches the sync API client on against `api`; this machine ("fp-1",
    // "mid-1") is registered there in group `grupo`, campus "C1".
    void ligar_api(const std::string& grupo = "G1");
    // Log lines so far.
    std::vector<std::string> linhas_log() const;
    bool log_contem(const std::string& trecho) const;
    // Recorded backend requests whose path begins with `prefixo`.
    std::size_t pedidos_backend(const std::string& prefixo) const;

    BackendFalso back;
    ApiFalsa api;
    std::map<std::string, std::string> ini;
    std::atomic<double> agora{1'800'000'000.0};

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

}  // namespace vt_teste
