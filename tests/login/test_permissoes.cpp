// Files that hold password hashes or keys are this user's alone: mode 0600
// in folders of mode 0700, on a fresh data folder and after older versions
// left them open to every account of the machine.
#include <sys/stat.h>

#include "dados/gerenciador_senhas.h"
#include "instituicao/chave_k1.h"
#include "dados/migracao.h"
#include "instituicao/ambiente.h"
#include "instituicao/responsavel_cache.h"
#include "login/senhas_falsas.h"

namespace fs = std::filesystem;
namespace g = veltramond::dados::gerenciador;
namespace mig = veltramond::dados::migracao;
namespace rp = veltramond::instituicao::responsavel_cache;
namespace cripto = veltramond::cripto;
namespace base = veltramond::base;
using namespace vt_teste;
using J = nlohmann::ordered_json;

namespace {

// The permission bits, without following a link; -1 when there is nothing.
int modo(const fs::path& p)
{
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

void abrir_para_todos(const fs::path& p, int m) { ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(m)), 0) << p; }

class Permissoes : public AmbienteInstituicao {
protected:
    void SetUp() override
    {
        // The common default: new files 0644, new folders 0755.
        umask_ = ::umask(022);
        AmbienteInstituicao::SetUp();
        senhas_ = procedimentos_senhas(backend_);
        g::_definir_senha_padrao_staff_para_testes("4321");
    }
    void TearDown() override
    {
        g::_definir_senha_padrao_staff_para_testes(std::nullopt);
        AmbienteInstituicao::TearDown();
        ::umask(umask_);
    }
    fs::path dados() const { return base::PASTA_DADOS() / "dados"; }

    mode_t umask_ = 022;
    BackendFalso backend_;
    std::shared_ptr<SenhasFalsas> senhas_;
};

}  // namespace

TEST_F(Permissoes, PastaDeDadosNovaGuardaSegredosSoParaOUsuario)
{
    ASSERT_FALSE(fs::exists(dados()));
    mig::apertar_permissoes();  // what every start does first

    // Every writer of a secret, on this fresh folder.
    EXPECT_FALSE(g::salvar_senha("tecnico", "tec-1"));  // senhas.json, alone
    usar_backend(backend_.url());
    gravar_vinculo({{"instituicao", "UFX"}, {"campus_id", "c1"}});
    senhas_->definir("campus:c1", "professor", g::_hash("prof"));
    ASSERT_TRUE(g::verificar_senha("professor", "prof"));  // senhas_cache.json
    rp::salvar_cache("plano-1", "R", "r@x.org", rp::pbkdf2_hash("resp"));
    ASSERT_TRUE(cripto::salvar_k1(std::string(32, 'a')));
    fs::path anterior;
    ASSERT_TRUE(cripto::salvar_k1_guardando_anterior(std::string(32, 'b'), &anterior));
    ASSERT_TRUE(veltramond::instituicao::cripto::_par_matricula().has_value());

    const std::vector<fs::path> segredos = {g::caminho_senhas(),
                                            g::caminho_cache_senha(),
                                            rp::caminho_cache(),
                                            cripto::_caminho_k1(),
                                            anterior,
                                            veltramond::instituicao::cripto::_caminho_priv_matricula()};
    for (const auto& p : segredos) EXPECT_EQ(modo(p), 0600) << p;
    EXPECT_EQ(modo(base::PASTA_LOCAL()), 0700);
    EXPECT_EQ(modo(dados()), 0700);
    EXPECT_EQ(mig::apertar_permissoes(), 0) << "nothing left to tighten";
}

TEST_F(Permissoes, ModosAntigosSaoApertadosNoArranqueENaProximaEscrita)
{
    // As an older version left them.
    const std::vector<fs::path> segredos = {g::caminho_senhas(),
                                            g::caminho_cache_senha(),
                                            rp::caminho_cache(),
                                            cripto::_caminho_k1(),
                                            local_ / "inst_key.bin.anterior-20260101T000000Z",
                                            veltramond::instituicao::cripto::_caminho_priv_matricula()};
    for (const auto& p : segredos) {
        gravar_arquivo(p, "{}");
        abrir_para_todos(p, 0644);
    }
    gravar_arquivo(dados() / "config.json", "{}");
    gravar_arquivo(local_ / "maquina_id.json", "{}");
    const fs::path fora = nova_pasta("fora") / "alheio.json";
    gravar_arquivo(fora, "{}");
    abrir_para_todos(fora, 0644);
    fs::create_symlink(fora, local_ / "senhas.json.ligacao");
    abrir_para_todos(local_, 0755);
    abrir_para_todos(dados(), 0775);

    EXPECT_EQ(mig::apertar_permissoes(), static_cast<int>(segredos.size()) + 2);
    for (const auto& p : segredos) EXPECT_EQ(modo(p), 0600) << p;
    EXPECT_EQ(modo(local_), 0700);
    EXPECT_EQ(modo(dados()), 0700);
    EXPECT_EQ(modo(dados() / "config.json"), 0644) << "only the files that hold secrets";
    EXPECT_EQ(modo(local_ / "maquina_id.json"), 0644);
    EXPECT_EQ(modo(fora), 0644) << "a link is not followed out of the folder";

    // Without a start in between, the next write of a loose file tightens it,
    // even through a leftover temporary file open to everyone.
    abrir_para_todos(g::caminho_senhas(), 0644);
    const fs::path tmp = g::caminho_senhas().string() + ".tmp" + std::to_string(::getpid());
    gravar_arquivo(tmp, "velho");
    abrir_para_todos(tmp, 0666);
    gravar_arquivo(g::caminho_senhas(), "{}");
    EXPECT_FALSE(g::salvar_senha("professor", "nova"));
    EXPECT_EQ(modo(g::caminho_senhas()), 0600);
    abrir_para_todos(rp::caminho_cache(), 0644);
    rp::salvar_cache("plano-1", "R", "r@x.org", std::nullopt, true);
    EXPECT_EQ(modo(rp::caminho_cache()), 0600);
}
