#pragma once
// This machine as one registered with an institution, for as long as the
// object lives: the membership record (vinculo.json), the fingerprint the
// machine's identity reports, the K1 key on disk and the backend it talks
// to. Each part is set only when asked for, and undone at the end in reverse
// order, so the next test meets an unlinked machine. (Only the parts a test
// asks for reach its link: a test without K1 needs no crypto library.)

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/_base.h"
#include "cripto/cripto.h"
#include "dados/identidade_maquina.h"
#include "rede/supabase_config.h"

namespace vt_teste {

class MaquinaVinculada {
public:
    MaquinaVinculada() = default;
    MaquinaVinculada(const MaquinaVinculada&) = delete;
    MaquinaVinculada& operator=(const MaquinaVinculada&) = delete;
    ~MaquinaVinculada() { desfazer(); }

    static std::filesystem::path arquivo_vinculo() { return veltramond::base::PASTA_LOCAL() / "vinculo.json"; }

    // Writes the membership record as given (any JSON, broken ones included);
    // again to replace it. Removed at the end.
    template <class J>
    MaquinaVinculada& vinculo(const J& registro)
    {
        escrever_vinculo(registro.dump());
        return *this;
    }
    MaquinaVinculada& vinculo_bruto(const std::string& texto)
    {
        escrever_vinculo(texto);
        return *this;
    }
    // No membership record (as on a machine never linked).
    static void sem_vinculo()
    {
        std::error_code ec;
        std::filesystem::remove(arquivo_vinculo(), ec);
    }

    // The fingerprint the machine's identity reports (64 hex characters).
    MaquinaVinculada& fingerprint(const std::string& fp = std::string(64, 'a'))
    {
        namespace idm = veltramond::dados::identidade_maquina;
        idm::_definir_fingerprint_para_testes(std::optional<std::optional<std::string>>(fp));
        ao_final([] { idm::_definir_fingerprint_para_testes(std::nullopt); });
        return *this;
    }

    // The institution's K1 key saved as the enrolment leaves it; the key file
    // is removed at the end. Fails the calling test when it cannot be saved.
    ::testing::AssertionResult k1(std::string_view chave)
    {
        namespace cripto = veltramond::cripto;
        ao_final([] {
            std::error_code ec;
            std::filesystem::remove(cripto::_caminho_k1(), ec);
        });
        if (!cripto::salvar_k1(chave)) return ::testing::AssertionFailure() << "the K1 key was not saved";
        return ::testing::AssertionSuccess();
    }

    // The institution's backend at `url` (a stand-in's); forgotten at the end.
    MaquinaVinculada& backend(const std::string& url, const std::string& chave = "chave-publica")
    {
        namespace sc = veltramond::rede::supabase_config;
        sc::_definir_para_testes(url, chave);
        ao_final([] { sc::_definir_para_testes("", ""); });
        return *this;
    }

    // Undoes every part set so far (the destructor does it too).
    void desfazer()
    {
        for (auto it = desfazer_.rbegin(); it != desfazer_.rend(); ++it) (*it)();
        desfazer_.clear();
        vinculo_escrito_ = false;
    }

private:
    void ao_final(std::function<void()> desfazer) { desfazer_.push_back(std::move(desfazer)); }
    void escrever_vinculo(const std::string& texto)
    {
        if (!vinculo_escrito_) {
            vinculo_escrito_ = true;
            ao_final(&MaquinaVinculada::sem_vinculo);
        }
        std::filesystem::create_directories(veltramond::base::PASTA_LOCAL());
        std::ofstream(arquivo_vinculo(), std::ios::binary | std::ios::trunc) << texto;
    }

    bool vinculo_escrito_ = false;
    std::vector<std::function<void()>> desfazer_;
};

}  // namespace vt_teste
