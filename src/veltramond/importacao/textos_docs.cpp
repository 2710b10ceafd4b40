/*
 * Turns two document formats into plain UTF-8 text. A DOCX is opened as a zip, its main XML part
 * is unpacked in memory under a size limit, and the paragraphs directly in the body are walked run
 * by run. RTF is read in one pass over the bytes, with a stack holding the state of each open
 * group. Both give nullopt for input they refuse, which differs from an empty text.
 */
#include "importacao/textos_docs.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <zip.h>

#include "dados/zip_extracao.h"

namespace veltramond::importacao {

namespace fs = std::filesystem;

namespace {

// Appends to `out`, so the runs of a paragraph join without a separator. Children with other names
// add nothing.
void texto_do_run(const pugi::xml_node& run, std::string& out)
{
    for (const auto& filho : run.children()) {
        const char* n = filho.name();
        if (std::strcmp(n, "w:t") == 0)
            out += filho.text().get();
        else if (std::strcmp(n, "w:tab") == 0)
            out += '\t';
        else if (std::strcmp(n, "w:br") == 0 || std::strcmp(n, "w:cr") == 0)
            out += '\n';
    }
}

}  // namespace

std::optional<std::string> ler_docx(const fs::path& caminho)
{
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (!z) return std::nullopt;
    std::string xml;
    bool ok = false;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be both known and within the limit before memory is reserved for it.
    if (zip_stat(z, "word/document.xml", 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size <= LIMITE_DOCX_XML_BYTES) {
        if (zip_file_t* f = zip_fopen(z, "word/document.xml", 0)) {
            xml.resize(static_cast<std::size_t>(st.size));
            // The declared size bounds the read: a lying header cannot grow it.
            const zip_int64_t lidos = zip_fread(f, xml.data(), st.size);
            ok = lidos == static_cast<zip_int64_t>(st.size);
            // A damaged document is none, rather than text made of damaged bytes.
            ok = dados::zip_extracao::fechar_conferida(f) && ok;
        }
    }
    zip_close(z);
    if (!ok) return std::nullopt;

    // pugixml never fetches external entities or expands DTD-declared ones.
    pugi::xml_document doc;
    // Without parse_doctype the document type declaration is skipped and makes no node.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype)) return std::nullopt;
    const pugi::xml_node corpo = doc.child("w:document").child("w:body");
    if (!corpo) return std::nullopt;
    std::string out;
    // The line feed goes before each paragraph but the first, so empty paragraphs keep their line
    // and the text gets no extra one at its end.
    bool primeiro = true;
    for (const auto& p : corpo.children("w:p")) {
        if (!primeiro) out += '\n';
        primeiro = false;
        for (const auto& filho : p.children()) {
            // Runs sit directly in the paragraph or one level down in a hyperlink; other wrappers
            // are passed over with their text.
            if (std::strcmp(filho.name(), "w:r") == 0)
                texto_do_run(filho, out);
            else if (std::strcmp(filho.name(), "w:hyperlink") == 0)
                for (const auto& r : filho.children("w:r")) texto_do_run(r, out);
        }
    }
    return out;
}

std::optional<std::string> rtf_para_texto(std::string_view rtf)
{
    if (rtf.substr(0, 5) != "{\\rtf") return std::nullopt;
    struct Grupo {
        bool ignorar = false;
        int pular_uc = 1;
    };
    // The bottom entry is never popped, so `pilha.back()` is valid throughout.
    std::vector<Grupo> pilha{Grupo{}};
    std::string out;
    int pular = 0;  // fallback characters still to drop after a \u
    auto emitir = [&](const std::string& s) {
        if (!pilha.back().ignorar) out += s;
    };
    // Writes a code as one to three UTF-8 bytes. 233 (0xE9) gives 0xC3 0xA9: the top bits, 3, go
    // into the first byte and the low six, 0x29, into the second.
    auto emitir_cp = [&](long cp) {
        if (pilha.back().ignorar) return;
        std::string s;
        if (cp < 0) cp += 65536;
        if (cp < 0x80)
            s += static_cast<char>(cp);
        else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
        out += s;
    };
    // Groups that hold tables, metadata, pictures or page furniture rather than body text. With
    // "fldinst" the instruction of a field is dropped, while its result, in another group, stays.
    static const char* destinos[] = {
        "fonttbl",      "colortbl",  "stylesheet",        "info",    "pict",      "header",    "footer",
        "headerl",      "headerr",   "footerl",           "footerr", "object",    "themedata", "datastore",
        "latentstyles", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",  "mmathPr",
        "fldinst"};
    std::size_t i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            // An inner group starts as a copy of the outer one, so a dropped group drops its
            // nested ones too; the closing brace brings the outer state back.
            pilha.push_back(pilha.back());
            // Limits the nesting: with the bottom entry counted, 511 open groups are the deepest
            // accepted.
            if (pilha.size() > 512) return std::nullopt;
            ++i;
        } else if (c == '}') {
            // A closing brace without a partner ends the reading, and the text so far is kept.
            if (pilha.size() <= 1) break;
            pilha.pop_back();
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= rtf.size()) break;
            const char d = rtf[i];
            if (d == '\\' || d == '{' || d == '}') {
                if (pular > 0)
                    --pular;
                else
                    emitir(std::string(1, d));
                ++i;
            } else if (d == '*') {
                // \* marks a destination that readers may skip if they do not know it; here the
                // rest of its group is always dropped.
                pilha.back().ignorar = true;
                ++i;
            } else if (d == '\'') {
                if (i + 2 < rtf.size() && std::isxdigit(static_cast<unsigned char>(rtf[i + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(rtf[i + 2]))) {
                    const long v = std::strtol(std::string(rtf.substr(i + 1, 2)).c_str(), nullptr, 16);
                    if (pular > 0)
                        --pular;
                    else
                        emitir_cp(v);  // Windows-1252 taken as Latin-1
                }
                // Passes the quote and two digits, even when they were no valid hex. Near the end
                // `i` may go beyond the size, which the loop condition allows for.
                i += 3;
            } else if (std::isalpha(static_cast<unsigned char>(d))) {
                std::size_t j = i;
                while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
                const std::string palavra(rtf.substr(i, j - i));
                std::string num;
                if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
                    num += rtf[j++];
                    while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])) && num.size() < 10)
                        num += rtf[j++];
                }
                // One space after a control word is its delimiter, not text; a second space would
                // be text.
                if (j < rtf.size() && rtf[j] == ' ') ++j;
                i = j;
                // stol throws on text without digits, so a missing number or a lone minus counts
                // as 0.
                const long valor = (num.empty() || num == "-") ? 0 : std::stol(num);
                if (palavra == "par" || palavra == "line")
                    emitir("\n");
                else if (palavra == "tab")
                    emitir("\t");
                else if (palavra == "uc")
                    pilha.back().pular_uc = static_cast<int>(valor);
                else if (palavra == "u") {
                    emitir_cp(valor);
                    pular = pilha.back().pular_uc;
                } else
                    for (const char* dest : destinos)
                        if (palavra == dest) pilha.back().ignorar = true;
            } else {
                ++i;  // other control symbols (\~, \-, \_) carry no text here
            }
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else {
            if (pular > 0)
                --pular;
            else
                emitir(std::string(1, c));
            ++i;
        }
    }
    while (!out.empty() && (out.back() == '\n')) out.pop_back();
    return out;
}

}  // namespace veltramond::importacao
