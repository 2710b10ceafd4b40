// Membership record, machine fingerprint and hardware identity part.
#include <atomic>
#include <thread>

#include "instituicao/ambiente.h"
#include "instituicao/verificar.h"

namespace vf = veltramond::instituicao::verificar;
using namespace vt_teste;

namespace {

class Verificar : public AmbienteInstituicao {
protected:
    void hardware(std::vector<std::string> partes)
    {
        vf::_definir_coletor_para_testes([partes] { return partes; });
    }
};

}  // namespace

TEST_F(Verificar, VinculoIlegivelOuNaoObjetoEAusencia)
{
    EXPECT_FALSE(vf::ler_campo_vinculo("instituicao"));
    EXPECT_EQ(vf::ler_vinculo(), nlohmann::ordered_json::object());
    for (const std::string conteudo : {"[1,2]", "\"texto\"", "42", "{nao json", "\xFF\xFE", "{}"}) {
        gravar_arquivo(vf::VINCULO_PATH(), conteudo);
        EXPECT_FALSE(vf::ler_campo_vinculo("plano_id")) << conteudo;
        EXPECT_EQ(vf::ler_vinculo(), nlohmann::ordered_json::object()) << conteudo;
    }
    gravar_vinculo({{"instituicao", " Inst A "}, {"plano_id", 7}, {"extra", true}});
    EXPECT_EQ(vf::ler_campo_vinculo("instituicao"), " Inst A ");  // as stored, not trimmed
    EXPECT_EQ(vf::ler_campo_vinculo("plano_id"), 7);
    EXPECT_EQ(vf::ler_vinculo().size(), 3u);
    gravar_vinculo({{"instituicao", "Outra"}});
    EXPECT_EQ(vf::campo_texto_vinculo("instituicao"), "Outra");  // read afresh
}

TEST_F(Verificar, ParteGenericaViraVaziaEMantemCaixa)
{
    for (const char* v : {"To Be Filled By O.E.M.", "00000000-0000-0000-0000-000000000000", " None ", "N/A",
                          "Default string", "Not Applicable", "   "})
        EXPECT_EQ(vf::_hw(v), "") << v;
    EXPECT_EQ(vf::_hw("  BFEBfbff000906EA\n"), "BFEBfbff000906EA");
}

TEST_F(Verificar, FingerprintVetoresEGravaCacheSoDoHardware)
{
    for (const auto& c : vetores()["fingerprint"])
        EXPECT_EQ(vf::_forma_texto(c["partes"].get<std::vector<std::string>>()), c["fp"].get<std::string>());
    hardware({"to be filled by o.e.m.", "BFEBFBFF000906EA"});
    const std::string fp = vf::obter_fingerprint();
    EXPECT_EQ(fp, vf::_forma_texto({"", "BFEBFBFF000906EA"}));
    EXPECT_EQ(ler_arquivo(local_ / "fp_cache.dat"), fp);
    EXPECT_EQ(vf::_calcular_fingerprint(), fp);
}

TEST_F(Verificar, SemHardwareUsaCacheDepoisVinculoDepoisValorFraco)
{
    const std::string do_cache(64, 'c');
    const std::string do_vinculo(64, 'v');
    hardware({"", ""});
    gravar_arquivo(local_ / "fp_cache.dat", do_cache + "\n");
    EXPECT_EQ(vf::obter_fingerprint(), do_cache);

    hardware({"", ""});
    gravar_arquivo(local_ / "fp_cache.dat", std::string(63, 'c'));
    gravar_vinculo({{"fingerprint", do_vinculo}});
    EXPECT_EQ(vf::obter_fingerprint(), do_vinculo);

    for (const auto& ruim : {nlohmann::json(std::string(65, 'v')), nlohmann::json(64)}) {
        hardware({"", ""});
        gravar_vinculo({{"fingerprint", ruim}});
        const std::string fraco = vf::obter_fingerprint();
        EXPECT_EQ(fraco.size(), 64u);
        EXPECT_NE(fraco, do_vinculo);
        EXPECT_EQ(ler_arquivo(local_ / "fp_cache.dat"), std::string(63, 'c'));  // never overwritten by a fallback
    }
}

TEST_F(Verificar, ValorDaExecucaoNaoMudaEHardwareLidoUmaVez)
{
    std::atomic<int> chamadas{0};
    vf::_definir_coletor_para_testes([&] {
        ++chamadas;
        std::this_thread::yield();
        return std::vector<std::string>{"4c4c4544-0052-3510-8057-b4c04f4e4d32", "CPU"};
    });
    std::vector<std::thread> ts;
    std::vector<std::string> fps(4), hws(4);
    for (int i = 0; i < 4; ++i) {
        ts.emplace_back([&, i] { fps[static_cast<std::size_t>(i)] = vf::obter_fingerprint(); });
        ts.emplace_back([&, i] { hws[static_cast<std::size_t>(i)] = vf::hardware_derivavel(); });
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(chamadas.load(), 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(fps[static_cast<std::size_t>(i)], fps[0]);
        EXPECT_EQ(hws[static_cast<std::size_t>(i)], hws[0]);
    }
    auto partes = vf::_partes_hardware();
    partes[0] = "mexido";
    EXPECT_EQ(vf::_partes_hardware()[0], "4c4c4544-0052-3510-8057-b4c04f4e4d32");
    // The cache file disappearing later changes nothing within the run.
    std::filesystem::remove(local_ / "fp_cache.dat");
    EXPECT_EQ(vf::obter_fingerprint(), fps[0]);
}

TEST_F(Verificar, PastaSemEscritaAindaDaOValorDoHardware)
{
    std::filesystem::create_directories(local_ / "fp_cache.dat");  // a folder where the file goes
    hardware({"UUID-X", "CPU"});
    EXPECT_EQ(vf::obter_fingerprint(), vf::_forma_texto({"UUID-X", "CPU"}));
}

TEST_F(Verificar, IdentidadeDeHardwareForma)
{
    struct Caso {
        const char* parte;
        const char* esperado;
    };
    const Caso casos[] = {
        {"4C4C4544-0052-3510-8057-B4C04F4E4D32", "4c4c4544-0052-3510-8057-b4c04f4e4d32"},
        {"{4c4c4544-0052-3510-8057-b4c04f4e4d32}", "4c4c4544-0052-3510-8057-b4c04f4e4d32"},
        {"4C4C454400523510 8057B4C04F4E4D32", "4C4C454400523510 8057B4C04F4E4D32"},
        {"4C4C4544005235108057B4C04F4E4D32", "4c4c4544-0052-3510-8057-b4c04f4e4d32"},
        {"urn:uuid:4C4C4544-0052-3510-8057-B4C04F4E4D32", "4c4c4544-0052-3510-8057-b4c04f4e4d32"},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", ""},
        {"03000200-0400-0500-0006-000700080009", ""},
        {"12345678-1234-5678-1234-567812345678", ""},
        {"", ""},
        {"mb-serial-x1", "MB-SERIAL-X1"},
    };
    for (const auto& c : casos) {
        hardware({c.parte, "CPU"});
        EXPECT_EQ(vf::hardware_derivavel(), c.esperado) << c.parte;
    }
}

TEST_F(Verificar, LeituraLinuxComFallbackParaMachineId)
{
    const auto dmi = nova_pasta("dmi");
    const auto mid = dmi / "machine-id";
    gravar_arquivo(mid, "0123456789abcdef0123456789abcdef\n");
    // DMI unreadable (root-only files absent here): machine-id stands first.
    EXPECT_EQ(vf::_ler_partes_linux(dmi, mid), (std::vector<std::string>{"0123456789abcdef0123456789abcdef", ""}));
    gravar_arquivo(dmi / "product_uuid", "4C4C4544-0052-3510-8057-B4C04F4E4D32\n");
    gravar_arquivo(dmi / "board_serial", "Default string\n");
    EXPECT_EQ(vf::_ler_partes_linux(dmi, mid), (std::vector<std::string>{"4C4C4544-0052-3510-8057-B4C04F4E4D32", ""}));
    gravar_arquivo(dmi / "product_uuid", "00000000-0000-0000-0000-000000000000");
    gravar_arquivo(dmi / "board_serial", "SN123");
    EXPECT_EQ(vf::_ler_partes_linux(dmi, mid), (std::vector<std::string>{"0123456789abcdef0123456789abcdef", "SN123"}));
    EXPECT_EQ(vf::_ler_partes_linux(dmi / "nada", dmi / "nada"), (std::vector<std::string>{"", ""}));
}

TEST_F(Verificar, SaidaDoComandoDeHardware)
{
    struct Caso {
        const char* saida;
        std::vector<std::string> partes;
    };
    const Caso casos[] = {
        {"4C4C4544-0052\r\nBFEBFBFF000906EA\r\n", {"4C4C4544-0052", "BFEBFBFF000906EA"}},
        {"\r\n\r\n  To be filled by O.E.M.  \r\nCPU1\r\nextra\r\n", {"", "CPU1"}},
        {"\n\nsomente-uma\n", {"somente-uma", ""}},
        {"", {"", ""}},
    };
    for (const auto& c : casos) EXPECT_EQ(vf::_partes_da_saida(c.saida), c.partes) << c.saida;
}
