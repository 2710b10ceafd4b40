#pragma once
// Unpacking ZIP entries that come from outside: a budget of bytes and
// entries shared by an archive and every archive nested in it (so nesting
// cannot multiply the limits), and entries copied to disk in chunks, never
// held whole in memory.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>

#include <zip.h>

namespace veltramond::dados::zip_extracao {

// A budget ran out ("limite total de conteudo esgotado", "limite de entradas
// do pacote esgotado"), or one entry is larger than its own limit ("entrada
// grande demais"); the message names which, then the entry.
class ErroLimite : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The copy could not be written (disk full, no permission).
class ErroEscrita : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What one unpacking (an installation, an import) may still write. Not
// shared between threads.
class Orcamento {
public:
    Orcamento(std::uint64_t bytes, std::uint64_t entradas) : bytes_(bytes), entradas_(entradas) {}
    // Charges `n` entries (or bytes); throws ErroLimite, naming `onde`, when
    // fewer are left.
    void gastar_entradas(std::uint64_t n, const std::string& onde);
    void gastar_bytes(std::uint64_t n, const std::string& onde);
    std::uint64_t bytes_restantes() const { return bytes_; }

private:
    std::uint64_t bytes_;
    std::uint64_t entradas_;
};

// Closes `f` after its declared size was read: libzip compares an entry's
// CRC only when a read reaches the entry's end (and zip_fclose reports that
// read's error), so a reader that stops at the declared size reads on once.
// False when the entry holds more than was read or its data fails the check.
// `f` is closed either way.
bool fechar_conferida(zip_file_t* f);

// Copies entry `indice` of `z` to `saida` in chunks of 64 KiB. The entry may
// hold at most `limite` bytes, whatever its header claims, and every byte is
// charged to `orcamento` as it is read. Throws ErroLimite past either limit,
// ErroEscrita when `saida` fails, std::runtime_error when the entry cannot be
// read.
void copiar_entrada(zip_t* z, zip_uint64_t indice, std::ostream& saida, std::uint64_t limite, Orcamento& orcamento);

// The same into a file, created or truncated; on failure the file may hold
// part of the entry (the caller owns and removes it).
void extrair_para(zip_t* z, zip_uint64_t indice, const std::filesystem::path& arquivo, std::uint64_t limite,
                  Orcamento& orcamento);

}  // namespace veltramond::dados::zip_extracao
