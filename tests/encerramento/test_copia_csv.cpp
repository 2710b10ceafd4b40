// The copy of a session's file to a folder the person picks (a pen drive):
// replaces an older copy, keeps the file's times and mode, leaves no temporary.
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "suporte/pasta_temporaria.h"
#include "telas/encerramento/copia_csv.h"

using namespace veltramond::telas::encerramento;

TEST(CopiaCsv, CopiaSubstituiEMantemDatas) {
    namespace fs = std::filesystem;
    const auto base = vt_teste::nova_pasta();
    fs::create_directories(base / "res");
    fs::create_directories(base / "pen");
    const auto origem = base / "res" / "a.csv";
    std::ofstream(origem, std::ios::binary) << "novo";
    const auto quando = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(origem, quando);
    // a read-only original keeps its times too (they are set before the mode)
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const fs::perms modo : {rw, ro}) {
        SCOPED_TRACE(static_cast<int>(modo));
        fs::permissions(origem, modo);
        if (fs::exists(base / "pen" / "a.csv")) fs::permissions(base / "pen" / "a.csv", rw);
        std::ofstream(base / "pen" / "a.csv", std::ios::binary) << "velho e maior";
        auto r = copiar_csv(origem, base / "pen");
        ASSERT_TRUE(r.first) << r.second;
        std::ifstream f(base / "pen" / "a.csv", std::ios::binary);
        std::string lido((std::istreambuf_iterator<char>(f)), {});
        EXPECT_EQ(lido, "novo");
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(fs::last_write_time(base / "pen" / "a.csv") - quando).count(), 0);
        EXPECT_EQ(fs::status(base / "pen" / "a.csv").permissions() & fs::perms::all, modo);
    }
    fs::permissions(origem, rw);

    EXPECT_FALSE(copiar_csv(origem, base / "res").first);  // the same file
    EXPECT_FALSE(copiar_csv(base / "res" / "nada.csv", base / "pen").first);
    EXPECT_FALSE(copiar_csv(origem, base / "nao_existe").first);
    EXPECT_EQ(std::distance(fs::directory_iterator(base / "pen"), fs::directory_iterator()), 1);  // no temporary left
    EXPECT_EQ(nome_drive("E:\\"), "E:");
}
