// libvips loaded on first use instead of at start-up.
//
// libvips brings some eighty libraries with it (OpenEXR, HDF5, FITS, Poppler
// through its modules, librsvg...). Linked the ordinary way, the dynamic
// loader maps and relocates every one of them before main runs: a fifth of a
// second and ~15 MB resident on a loaded machine, for a library that only the
// editor's thumbnails, the galleries' import and the session's pictures use
// (those in the helper program veltramond-figuras, which loads libvips the
// same way, and here only when the helper fails).
//
// The program therefore links no libvips: the functions of its API that our
// code calls are defined here, and the first call opens libvips-cpp (which
// brings libvips and the rest) and forwards each call to the real function.
// The declarations come from the libvips headers, so a signature that drifts
// from the installed library fails to compile; a name the library lacks ends
// the program with a message the first time it is needed (the tests that
// decode pictures run every one of them).
//
// A C++ member function is reached through a plain function pointer whose
// first parameter is `this` (the Itanium C++ ABI passes it that way, after a
// hidden result pointer where the result is a class such as VImage).
//
// libvips also opens, inside vips_init, every optional format module of its
// install (PDF, HEIF, JPEG XL, slide scanners, and ImageMagick, which reads
// BMP): ~6 MB resident with the libraries they bring, for pictures that are
// nearly always PNG or JPEG, which libvips reads itself. vips_init looks for
// them under $VIPSHOME when that is set, so before main runs, while the
// process has a single thread, VIPSHOME is pointed at a folder without
// modules. The first file that no reader of libvips itself recognises opens
// the modules from libvips' own folder, as vips_init would have, and is then
// looked at again: every format opens as before, and the pictures decoded
// are the same. A VIPSHOME set by the user is left alone, and so are its
// modules. libvips' own messages, which no label shows, lose their
// translation: it looks for them under VIPSHOME too.
//
// GObject, which libvips is built on, comes with it the same way (below).
#include <vips/vips8>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/biblioteca_adiada.h"

namespace {

// A folder without modules; children started by the program inherit it, and
// a copy of the program among them recognises it as its own.
constexpr const char* VIPSHOME_SEM_MODULOS = "/nonexistent/veltramond/vips";

// Set before main: setenv must not race the getenv of other threads.
const bool g_modulos_adiados = [] {
    const char* atual = std::getenv("VIPSHOME");
    if (atual != nullptr && std::string(atual) != VIPSHOME_SEM_MODULOS) return false;
    return ::setenv("VIPSHOME", VIPSHOME_SEM_MODULOS, 1) == 0;
}();

void* biblioteca()
{
    static void* const h = [] {
        const std::string nome = "libvips-cpp.so." + std::to_string(VIPS_LIBRARY_CURRENT - VIPS_LIBRARY_AGE);
        return veltramond::base::adiado::abrir(nome.c_str(), "libvips");
    }();
    return h;
}

// Only reached once libvips opened (every path starts at vips_init).
template <typename F>
F funcao_real(const char* nome)
{
    return veltramond::base::adiado::funcao<F>(biblioteca(), nome, "libvips");
}

std::once_flag g_modulos_uma_vez;
std::atomic<bool> g_modulos_abertos{false};

// The modules of libvips' own folder, opened as vips_init opens them: each
// registers its readers and stays for the life of the process.
void abrir_modulos()
{
    std::call_once(g_modulos_uma_vez, [] {
        const auto real = funcao_real<void*>("vips_init");
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(real), &info) == 0 || info.dli_fname == nullptr) return;
        const auto pasta =
            std::filesystem::path(info.dli_fname).parent_path() /
            ("vips-modules-" + std::to_string(VIPS_MAJOR_VERSION) + "." + std::to_string(VIPS_MINOR_VERSION));
        const auto abrir = funcao_real<GModule* (*)(const gchar*, GModuleFlags)>("g_module_open");
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(pasta, ec))
            if (e.path().extension() == "." G_MODULE_SUFFIX && abrir(e.path().c_str(), G_MODULE_BIND_LAZY) == nullptr)
                std::fprintf(stderr, "libvips: modulo %s nao abriu\n", e.path().c_str());
        g_modulos_abertos = true;
    });
}

using FindLoad = const char* (*)(const char*);

// The reader libvips picks for the file, opening the modules first when none
// of its own readers takes a file that is there to be read.
const char* leitor_de(const char* arquivo)
{
    static const auto real = funcao_real<FindLoad>("vips_foreign_find_load");
    const char* r = real(arquivo);
    if (r != nullptr || !g_modulos_adiados || g_modulos_abertos || ::access(arquivo, R_OK) != 0) return r;
    abrir_modulos();
    return real(arquivo);
}

// Before a call that opens a file by name: the modules, when only they read it.
void modulos_para(const char* arquivo)
{
    if (g_modulos_adiados && !g_modulos_abertos) (void)leitor_de(arquivo);
}

}  // namespace

#define VT_REAL(tipo, nome) static const auto f = ::funcao_real<tipo>(nome)

// ---- C API -------------------------------------------------------------------

extern "C" {

int vips_version(int flag)
{
    // Without the library the start-up check must still pass, so that
    // vips_init can report the failure the callers already handle.
    if (biblioteca() == nullptr) {
        switch (flag) {
        case 3: return VIPS_LIBRARY_CURRENT;
        case 5: return VIPS_LIBRARY_AGE;
        default: return 0;
        }
    }
    VT_REAL(int (*)(int), "vips_version");
    return f(flag);
}

int vips_init(const char* argv0)
{
    if (biblioteca() == nullptr) return -1;
    VT_REAL(int (*)(const char*), "vips_init");
    return f(argv0);
}

GType vips_object_get_type(void)
{
    VT_REAL(GType(*)(), "vips_object_get_type");
    return f();
}

void vips_area_unref(VipsArea* area)
{
    VT_REAL(void (*)(VipsArea*), "vips_area_unref");
    f(area);
}

const void* vips_blob_get(VipsBlob* blob, size_t* length)
{
    VT_REAL(const void* (*)(VipsBlob*, size_t*), "vips_blob_get");
    return f(blob, length);
}

void vips_error(const char* domain, const char* fmt, ...)
{
    VT_REAL(void (*)(const char*, const char*, va_list), "vips_verror");
    va_list ap;
    va_start(ap, fmt);
    f(domain, fmt, ap);
    va_end(ap);
}

const char* vips_error_buffer(void)
{
    VT_REAL(const char* (*)(), "vips_error_buffer");
    return f();
}

const char* vips_foreign_find_load(const char* filename) { return ::leitor_de(filename); }

int vips_cache_get_max(void)
{
    VT_REAL(int (*)(), "vips_cache_get_max");
    return f();
}

void vips_cache_set_max(int max)
{
    VT_REAL(void (*)(int), "vips_cache_set_max");
    f(max);
}

int vips_image_get_width(const VipsImage* image)
{
    VT_REAL(int (*)(const VipsImage*), "vips_image_get_width");
    return f(image);
}

int vips_image_get_height(const VipsImage* image)
{
    VT_REAL(int (*)(const VipsImage*), "vips_image_get_height");
    return f(image);
}

int vips_image_get_bands(const VipsImage* image)
{
    VT_REAL(int (*)(const VipsImage*), "vips_image_get_bands");
    return f(image);
}

VipsBandFormat vips_image_get_format(const VipsImage* image)
{
    VT_REAL(VipsBandFormat(*)(const VipsImage*), "vips_image_get_format");
    return f(image);
}

VipsInterpretation vips_image_get_interpretation(const VipsImage* image)
{
    VT_REAL(VipsInterpretation(*)(const VipsImage*), "vips_image_get_interpretation");
    return f(image);
}

gboolean vips_image_hasalpha(VipsImage* image)
{
    VT_REAL(gboolean(*)(VipsImage*), "vips_image_hasalpha");
    return f(image);
}

gchar** vips_image_get_fields(VipsImage* image)
{
    VT_REAL(gchar * *(*)(VipsImage*), "vips_image_get_fields");
    return f(image);
}

gboolean vips_image_remove(VipsImage* image, const char* name)
{
    VT_REAL(gboolean(*)(VipsImage*, const char*), "vips_image_remove");
    return f(image, name);
}

void vips_image_set_int(VipsImage* image, const char* name, int i)
{
    VT_REAL(void (*)(VipsImage*, const char*, int), "vips_image_set_int");
    f(image, name, i);
}

void* vips_image_write_to_memory(VipsImage* in, size_t* size)
{
    VT_REAL(void* (*)(VipsImage*, size_t*), "vips_image_write_to_memory");
    return f(in, size);
}

// The few GObject functions that the libvips C++ headers call inline (an
// image's references, an option's value). libvips brings libgobject with it,
// so the program links none: its type system is no longer set up, with
// libffi mapped beside it, before main. Only reached for objects of libvips.
// The parentheses keep gobject.h's macro of the same name out.
gpointer(g_object_ref)(gpointer object)
{
    VT_REAL(gpointer(*)(gpointer), "g_object_ref");
    return f(object);
}

void g_object_unref(gpointer object)
{
    VT_REAL(void (*)(gpointer), "g_object_unref");
    f(object);
}

gboolean g_type_check_instance_is_a(GTypeInstance* instance, GType iface_type)
{
    VT_REAL(gboolean(*)(GTypeInstance*, GType), "g_type_check_instance_is_a");
    return f(instance, iface_type);
}

void g_value_unset(GValue* value)
{
    VT_REAL(void (*)(GValue*), "g_value_unset");
    f(value);
}

}  // extern "C"

// ---- C++ API -----------------------------------------------------------------

namespace vips {

// Defined here so that the class's virtual table is too: the inline
// VImage::option() creates VOptions in our code. The list owns its pairs,
// and each pair releases its value (the pair's own destructor).
VOption::~VOption()
{
    for (Pair* p : options) delete p;
}

VOption* VOption::set(const char* name, int value)
{
    VT_REAL(VOption * (*)(VOption*, const char*, int), "_ZN4vips7VOption3setEPKci");
    return f(this, name, value);
}

VOption* VOption::set(const char* name, double value)
{
    VT_REAL(VOption * (*)(VOption*, const char*, double), "_ZN4vips7VOption3setEPKcd");
    return f(this, name, value);
}

VOption* VOption::set(const char* name, std::vector<double> value)
{
    VT_REAL(VOption * (*)(VOption*, const char*, std::vector<double>), "_ZN4vips7VOption3setEPKcSt6vectorIdSaIdEE");
    return f(this, name, std::move(value));
}

VImage VImage::new_from_file(const char* name, VOption* options)
{
    VT_REAL(VImage(*)(const char*, VOption*), "_ZN4vips6VImage13new_from_fileEPKcPNS_7VOptionE");
    ::modulos_para(name);
    return f(name, options);
}

VImage VImage::thumbnail(const char* filename, int width, VOption* options)
{
    VT_REAL(VImage(*)(const char*, int, VOption*), "_ZN4vips6VImage9thumbnailEPKciPNS_7VOptionE");
    ::modulos_para(filename);
    return f(filename, width, options);
}

VImage VImage::bandjoin(std::vector<VImage> in, VOption* options)
{
    VT_REAL(VImage(*)(std::vector<VImage>, VOption*), "_ZN4vips6VImage8bandjoinESt6vectorIS0_SaIS0_EEPNS_7VOptionE");
    return f(std::move(in), options);
}

VImage VImage::cast(VipsBandFormat format, VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, VipsBandFormat, VOption*), "_ZNK4vips6VImage4castE14VipsBandFormatPNS_7VOptionE");
    return f(this, format, options);
}

VImage VImage::colourspace(VipsInterpretation space, VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, VipsInterpretation, VOption*),
            "_ZNK4vips6VImage11colourspaceE18VipsInterpretationPNS_7VOptionE");
    return f(this, space, options);
}

VImage VImage::copy(VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, VOption*), "_ZNK4vips6VImage4copyEPNS_7VOptionE");
    return f(this, options);
}

VImage VImage::embed(int x, int y, int width, int height, VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, int, int, int, int, VOption*), "_ZNK4vips6VImage5embedEiiiiPNS_7VOptionE");
    return f(this, x, y, width, height, options);
}

VImage VImage::extract_band(int band, VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, int, VOption*), "_ZNK4vips6VImage12extract_bandEiPNS_7VOptionE");
    return f(this, band, options);
}

VImage VImage::flatten(VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, VOption*), "_ZNK4vips6VImage7flattenEPNS_7VOptionE");
    return f(this, options);
}

VipsBlob* VImage::jpegsave_buffer(VOption* options) const
{
    VT_REAL(VipsBlob * (*)(const VImage*, VOption*), "_ZNK4vips6VImage15jpegsave_bufferEPNS_7VOptionE");
    return f(this, options);
}

VImage VImage::resize(double scale, VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, double, VOption*), "_ZNK4vips6VImage6resizeEdPNS_7VOptionE");
    return f(this, scale, options);
}

VImage VImage::round(VipsOperationRound round, VOption* options) const
{
    VT_REAL(VImage(*)(const VImage*, VipsOperationRound, VOption*),
            "_ZNK4vips6VImage5roundE18VipsOperationRoundPNS_7VOptionE");
    return f(this, round, options);
}

VImage operator*(const VImage a, const VImage b)
{
    VT_REAL(VImage(*)(VImage, VImage), "_ZN4vipsmlENS_6VImageES0_");
    return f(a, b);
}

VImage operator*(const VImage a, const double b)
{
    VT_REAL(VImage(*)(VImage, double), "_ZN4vipsmlENS_6VImageEd");
    return f(a, b);
}

VImage operator-(const double a, const VImage b)
{
    VT_REAL(VImage(*)(double, VImage), "_ZN4vipsmiEdNS_6VImageE");
    return f(a, b);
}

}  // namespace vips
