#pragma once
// Word documents and RTF as plain text, for the texts the galleries import.
// No Qt here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltramond::importacao {

// The most word/document.xml of a DOCX may unpack to; a larger one is no text.
inline constexpr std::uintmax_t LIMITE_DOCX_XML_BYTES = 32u << 20;
// The paragraphs of word/document.xml of a DOCX, joined by line feeds
// (tabs and breaks kept); nullopt when the file is no readable DOCX.
std::optional<std::string> ler_docx(const std::filesystem::path& caminho);
// The plain text of an RTF document (nullopt when it is not RTF).
std::optional<std::string> rtf_para_texto(std::string_view rtf);

}  // namespace veltramond::importacao
