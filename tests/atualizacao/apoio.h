#pragma once
// Shared pieces of the update and content-package tests: a local HTTPS
// stand-in for the backend and the download sites, captured log lines and
// events, and a bounded wait for results handed over by worker threads.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../analisador_janela/servidor_tls.h"
#include "atualizacao/instalador.h"
#include "rede/supabase_config.h"
#include "rede/http.h"

namespace vt_atu {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Collects what worker threads report; `esperar` blocks until `n` items
// arrived (bounded, so a missing report fails instead of hanging).
template <class T>
class Caixa {
public:
    void por(T v)
    {
        std::lock_guard t(m_);
        itens_.push_back(std::move(v));
        cv_.notify_all();
    }
    bool esperar(size_t n)
    {
        std::unique_lock t(m_);
        return cv_.wait_for(t, std::chrono::seconds(30), [&] { return itens_.size() >= n; });
    }
    std::vector<T> itens()
    {
        std::lock_guard t(m_);
        return itens_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<T> itens_;
};

// Log lines and "update_auto" event data, captured for the test's duration.
class Captura {
public:
    Captura()
    {
        namespace ins = veltramond::atualizacao::instalador;
        ins::_definir_escritor_log_para_testes([this](const std::string& m) { linhas.por(m); });
        ins::definir_relator_evento([this](const std::string& fase, const json& campos) {
            json d = {{"fase", fase}};
            for (auto it = campos.begin(); it != campos.end(); ++it) d[it.key()] = it.value();
            eventos.por(d);
        });
    }
    ~Captura()
    {
        namespace ins = veltramond::atualizacao::instalador;
        ins::_definir_escritor_log_para_testes({});
        ins::definir_relator_evento({});
    }
    Caixa<std::string> linhas;
    Caixa<json> eventos;
};

// The HTTPS stand-in with the test CA trusted and the backend pointed at it.
class Servidor {
public:
    Servidor()
    {
        veltramond::rede::http::_definir_ca_para_testes(va_teste::certificado_teste().cert.string());
        veltramond::rede::supabase_config::_definir_para_testes(tls.url(""), "chave-publica");
    }
    ~Servidor() { veltramond::rede::supabase_config::_definir_para_testes("", ""); }
    httplib::SSLServer& s() { return tls.servidor; }
    std::string url(const std::string& caminho) const { return tls.url(caminho); }
    va_teste::ServidorTls tls;
};

inline std::string ler(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline void escrever(const fs::path& p, const std::string& s)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << s;
}

}  // namespace vt_atu
