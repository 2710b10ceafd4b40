#pragma once

// The window's texts that exist in pt, en and es (the language files of
// resources/idiomas/analisador_janela, built into the program): the load's
// progress, the notes of the chart's status line and the reasons a session
// file is refused. Window thread only (the files are read once, on first use).

#include "core/dados.h"

#include <QString>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>
#include <utility>

namespace analisador::janela {

// "pt", "en" or "es": VELTRAMOND_IDIOMA when it names one of them, else "pt"
// (the program's own language).
std::string idioma();
// Tests and the screenshot tool choose one; an empty text goes back to the rule above.
void definir_idioma(const std::string& codigo);

// The text of `chave` in the current language, with each {campo} filled
// ("{{" and "}}" are literal braces); the Portuguese text when the language
// lacks the key, the key itself when no file has it.
QString t(const char* chave, std::initializer_list<std::pair<const char*, QString>> campos = {});

// Why a file gave no record, as a sentence for the user.
QString texto_motivo(core::MotivoRecusa motivo);

// The data-source line while a load reads its files: `feitos` of `total` read.
QString texto_progresso(std::size_t feitos, std::size_t total);
// An average refused because its chart would pass the points one chart draws.
QString texto_media_pontos_demais();

// The files of one load that could not be read for one reason: the first
// of them and how many.
struct NaoLidosPorMotivo {
    core::MotivoRecusa motivo = core::MotivoRecusa::nenhum;
    bool cifrado = false;  // sealed files that could not be opened
    std::string primeiro;
    std::size_t n = 0;
};
// Adds a file not read to its reason's group (groups in order of first file).
void contar_nao_lido(std::vector<NaoLidosPorMotivo>& grupos, const std::string& nome, core::MotivoRecusa motivo,
                     bool cifrado);

// The data-source line's note after a load: how many files could not be
// read (sealed files that could not be opened among them) and, for each
// reason, its first file and how many more.
QString texto_nao_lidos(const std::vector<NaoLidosPorMotivo>& grupos);

}  // namespace analisador::janela
