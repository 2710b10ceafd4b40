#pragma once
// What a screen that downloads a participant's earlier result files meets:
// Portuguese texts, no saved list of participants' e-mails, this machine
// linked with K1 on disk and talking to a stand-in backend whose session
// storage lists its objects, the stand-in mail relay as the mail endpoint,
// and TMPDIR a private folder (tmp_), so a test can see that a download
// leaves nothing behind there. Over any fixture `Base`.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "base/_base.h"
#include "base/i18n.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/backend_falso.h"
#include "suporte/maquina_vinculada.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/relay_falso.h"

namespace vt_teste {

template <class Base>
class DownloadsDeSujeito : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        veltramond::base::i18n::carregar("pt");
        std::error_code ec;
        std::filesystem::remove(veltramond::base::PASTA_LOCAL() / "emails_sujeitos.json", ec);
        veltramond::cripto::_definir_cripto_ok_para_testes(true);
        veltramond::rede::http::_limitar_timeout_para_testes(3000);
        maquina_.backend(backend_.url()).fingerprint();
        ASSERT_TRUE(maquina_.k1(std::string(32, '\x07')));
        backend_.listagem_storage("dados-sessao");
        endpoint_.emplace("VELTRAMOND_EMAIL_ENDPOINT", relay_.endpoint());
        tmp_ = nova_pasta("tmp");
        tmpdir_.emplace("TMPDIR", tmp_.string());
    }
    void TearDown() override
    {
        maquina_.desfazer();
        Base::TearDown();
    }

    BackendFalso backend_;
    MaquinaVinculada maquina_;
    RelayFalso relay_;
    std::optional<VariavelTemporaria> endpoint_, tmpdir_;
    std::filesystem::path tmp_;
};

}  // namespace vt_teste
