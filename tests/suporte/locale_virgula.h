#pragma once
// The process under a decimal-comma locale for the life of the object, as the
// program runs for its Portuguese users once the toolkit has set the locale:
// the C library (printf, strtod) through setlocale, and C++ streams through a
// global locale whose decimal point is ','. The previous locales come back at
// the end.
//
// The locale comes from scripts/instalar-dependencias.sh; `ativo()` says
// whether the C library really writes a comma, and tests assert it, so they
// never pass without exercising one.

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

namespace vt_teste {

class LocaleVirgula {
public:
    LocaleVirgula()
    {
        const char* atual = std::setlocale(LC_ALL, nullptr);
        anterior_c_ = atual ? atual : "C";
        for (const char* nome : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_ALL, nome)) break;
        // An unnamed locale: installing it leaves the C library's alone.
        std::locale::global(std::locale(std::locale::classic(), new Virgula));
    }
    ~LocaleVirgula()
    {
        std::locale::global(anterior_cpp_);
        std::setlocale(LC_ALL, anterior_c_.c_str());
    }
    LocaleVirgula(const LocaleVirgula&) = delete;
    LocaleVirgula& operator=(const LocaleVirgula&) = delete;

    static bool ativo()
    {
        char b[16];
        std::snprintf(b, sizeof b, "%.1f", 1.5);
        return std::string(b) == "1,5";
    }

private:
    struct Virgula : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::string anterior_c_;
    std::locale anterior_cpp_;
};

}  // namespace vt_teste

// The locale must be on: a test that could not switch it fails, never passes unexercised.
#define VT_EXIGIR_LOCALE_VIRGULA() \
    ASSERT_TRUE(vt_teste::LocaleVirgula::ativo()) << "no decimal-comma locale: run scripts/instalar-dependencias.sh"
