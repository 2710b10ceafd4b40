#include "instituicao/provisionamento.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "rede/supabase_config.h"
#include "instituicao/verificar.h"
#include "base/log_arquivo.h"
#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"
#include "instituicao/backend.h"
#include "base/json_entrada.h"

namespace fs = std::filesystem;

namespace veltramond::instituicao::provisionamento {
namespace {

std::mutex g_mutex;
fs::path g_pasta_base;

void _log(const std::string& msg) noexcept
{
    try {
        base::_log_arquivo("PROV", msg);
    } catch (...) {
    }
}

fs::path pasta_base()
{
    std::lock_guard trava(g_mutex);
    return g_pasta_base.empty() ? base::PASTA_BASE() : g_pasta_base;
}

std::string ler_tudo(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("nao foi possivel abrir " + p.string());
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw std::runtime_error("erro de leitura em " + p.string());
    return s;
}

const char* nome_do_erro(const std::error_code& ec)
{
    switch (static_cast<std::errc>(ec.value())) {
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted: return "PermissionError";
    case std::errc::no_such_file_or_directory: return "FileNotFoundError";
    case std::errc::device_or_resource_busy:
    case std::errc::read_only_file_system:
    default: return "OSError";
    }
}

// The code, or "" for the values that mean "no code"; throws for any other
// value that is not text.
std::string codigo_de(const nlohmann::ordered_json& obj)
{
    if (!obj.contains("codigo_recuperacao_k1")) return {};
    const auto& v = obj["codigo_recuperacao_k1"];
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        const auto ini = s.find_first_not_of(" \t\r\n\f\v");
        if (ini == std::string::npos) return {};
        return s.substr(ini, s.find_last_not_of(" \t\r\n\f\v") - ini + 1);
    }
    if (v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0.0) ||
        ((v.is_array() || v.is_object()) && v.empty()))
        return {};
    throw std::runtime_error(std::string("codigo_recuperacao_k1 de tipo invalido: ") + v.type_name());
}

}  // namespace

void _apagar_origem(const fs::path& origem)
{
    std::error_code ec;
    fs::remove(origem, ec);
    if (ec)
        _log("ATENCAO: nao foi possivel remover " + origem.string() + " (" + nome_do_erro(ec) +
             "). A chave da instituicao esta legivel por qualquer usuario desta maquina \u2014 APAGUE o arquivo "
             "manualmente, com privilegio de administrador. A copia em uso ja esta na pasta de dados.");
}

void _pickup_inst_key()
{
    const fs::path origem = pasta_base() / "inst_key.bin";
    std::error_code ec;
    if (!fs::is_regular_file(origem, ec)) return;
    try {
        const fs::path destino = veltramond::cripto::_caminho_k1();
        if (fs::exists(destino, ec) && fs::equivalent(origem, destino, ec)) return;
        if (fs::file_size(origem) != 32) {
            _log("inst_key.bin (PASTA_BASE) com tamanho != 32 \u2014 ignorado");
            return;
        }
        const std::string chave = ler_tudo(origem);
        if (!fs::is_regular_file(destino, ec)) {
            // Written like every other key: atomic, readable by this user only.
            if (!veltramond::cripto::salvar_k1(chave))
                throw std::runtime_error("nao foi possivel gravar " + destino.string());
            _log("inst_key.bin realocado: PASTA_BASE \u2192 PASTA_LOCAL");
            _apagar_origem(origem);
            return;
        }
        if (ler_tudo(destino) == chave) {
            _apagar_origem(origem);
        } else {
            _log(
                "inst_key.bin (PASTA_BASE) \u00e9 DIFERENTE do j\u00e1 instalado em PASTA_LOCAL \u2014 mantido para "
                "revis\u00e3o manual, N\u00c3O descartado");
        }
    } catch (const std::exception& e) {
        _log(std::string("pickup inst_key falhou: ") + e.what());
    }
}

bool _resolver_k1(const std::string& grupo, const std::string& rc)
{
    try {
        const std::string estado = cripto::estado_k1(grupo);
        if (estado == "ok") return true;
        if (estado == "indisponivel") return false;
        if (estado == "precisa_criar") {
            // "No backup" and "no answer" read alike in the state; a code that
            // was never tried must not be retired because the network was down.
            if (rc.empty()) return true;
            return backend::_consultar_blob_supabase(grupo).respondeu;
        }
        if (rc.empty()) {
            _log("K1 pendente (precisa_codigo) e sem c\u00f3digo/bin\u00e1rio no provisionamento");
            return false;
        }
        bool ok = false;
        try {
            ok = cripto::aplicar_codigo(grupo, rc);
        } catch (...) {
            ok = false;
        }
        _log(std::string("K1 via c\u00f3digo de recupera\u00e7\u00e3o: ") + (ok ? "ok" : "falhou"));
        return ok;
    } catch (...) {
        return false;
    }
}

void _aposentar(const fs::path& caminho)
{
    try {
        const fs::path novo = fs::path(caminho.string() + ".aplicado");
        std::error_code ec;
        if (fs::exists(novo, ec)) fs::remove(novo);
        auto obj = base::json_entrada::ler<nlohmann::ordered_json>(ler_tudo(caminho));
        if (obj.is_object() && obj.contains("codigo_recuperacao_k1")) {
            // The trace for IT keeps everything but the secret.
            obj.erase("codigo_recuperacao_k1");
            base::io_atomico::escrever_json_atomico(novo, obj);
            fs::remove(caminho);
        } else {
            fs::rename(caminho, novo);
        }
        _log("provisionamento.json \u2192 provisionamento.json.aplicado");
    } catch (...) {
    }
}

void _aplicar()
{
    _pickup_inst_key();
    const fs::path arquivo = pasta_base() / "provisionamento.json";
    std::error_code ec;
    if (!fs::is_regular_file(arquivo, ec)) return;
    nlohmann::ordered_json obj;
    try {
        obj = base::json_entrada::ler_ou_lancar<nlohmann::ordered_json>(ler_tudo(arquivo));
    } catch (...) {
        _log("provisionamento.json ileg\u00edvel \u2014 ignorado");
        return;
    }
    if (!obj.is_object())
        throw std::runtime_error(std::string("provisionamento.json nao e um objeto: ") + obj.type_name());
    const std::string rc = codigo_de(obj);
    const std::string grupo = verificar::campo_texto_vinculo("instituicao");
    if (grupo.empty()) return;
    if (_resolver_k1(grupo, rc)) _aposentar(arquivo);
}

void aplicar_silencioso()
{
    try {
        _aplicar();
    } catch (const std::exception& e) {
        _log(std::string("exce\u00e7\u00e3o inesperada (ignorada): ") + e.what());
    } catch (...) {
        _log("exce\u00e7\u00e3o inesperada (ignorada): erro desconhecido");
    }
}

void _definir_pasta_base_para_testes(const fs::path& pasta)
{
    std::lock_guard trava(g_mutex);
    g_pasta_base = pasta;
}

}  // namespace veltramond::instituicao::provisionamento
