/*
 * Converts between microsecond instants in UTC and ISO 8601 text. Both writers split the instant
 * into whole seconds and a remainder, then hand one formatter the wall time and the offset to
 * print beside it. The reader walks the text left to right by position, builds the wall time and
 * takes the offset off to get back to UTC. The process's time zone matters only for local output
 * and for text without an offset that is to be read as local.
 */
#include "base/tempo_iso.h"

#include <cstdio>
#include <ctime>

namespace veltramond::base::tempo_iso {

namespace {

using namespace std::chrono;

// `micros` must lie in 0..999999 to fit the six-digit field; the callers get that by flooring.
std::string formatar(sys_seconds segundos, long long micros, long offset_s)
{
    // `segundos` is already shifted to the wall time being written.
    const auto dia = floor<days>(segundos);
    const year_month_day ymd{dia};
    const hh_mm_ss hms{segundos - dia};
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                          static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                          static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                          static_cast<int>(hms.seconds().count()));
    std::string s(buf, static_cast<std::size_t>(n));
    if (micros != 0) {
        n = std::snprintf(buf, sizeof buf, ".%06lld", micros);
        s.append(buf, static_cast<std::size_t>(n));
    }
    const char sinal = offset_s < 0 ? '-' : '+';
    // The sign is written apart so that the divisions work on a positive number: -12600 gives '-',
    // 03 and 30.
    const long a = offset_s < 0 ? -offset_s : offset_s;
    n = std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sinal, a / 3600, (a % 3600) / 60);
    s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Seconds east of UTC in force at `t` itself, so a summer date gets its summer offset even when
// written in winter.
long offset_local(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// Reads exactly `n` digits, no sign or blank. After false, `valor` may hold a partial number, so
// callers give up at once.
bool digitos(const std::string& s, std::size_t pos, std::size_t n, int& valor)
{
    if (pos + n > s.size()) return false;
    valor = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        valor = valor * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

Instante agora() { return time_point_cast<microseconds>(system_clock::now()); }

std::string utc(Instante t)
{
    // Rounds down, not towards zero: 0.25 s before 1970 becomes second -1 plus 750000
    // microseconds, never a negative fraction.
    const auto s = floor<seconds>(t);
    return formatar(s, (t - s).count(), 0);
}

std::string local_com_fuso(Instante t)
{
    const auto s = floor<seconds>(t);
    const long off = offset_local(static_cast<std::time_t>(s.time_since_epoch().count()));
    return formatar(s + seconds(off), (t - s).count(), off);
}

std::optional<Instante> ler(const std::string& texto, bool sem_fuso_local)
{
    const std::string& s = texto;
    int a = 0, me = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!digitos(s, 0, 4, a) || s.size() < 10 || s[4] != '-' || !digitos(s, 5, 2, me) || s[7] != '-' ||
        !digitos(s, 8, 2, d))
        return std::nullopt;
    const year_month_day ymd{year{a}, month{static_cast<unsigned>(me)}, day{static_cast<unsigned>(d)}};
    // Refuses days the calendar lacks, such as 2023-02-30.
    if (!ymd.ok()) return std::nullopt;
    std::size_t p = 10;
    long long micros = 0;
    if (p < s.size() && (s[p] == 'T' || s[p] == 't' || s[p] == ' ')) {
        if (!digitos(s, p + 1, 2, h) || p + 3 >= s.size() || s[p + 3] != ':' || !digitos(s, p + 4, 2, mi))
            return std::nullopt;
        p += 6;
        if (p < s.size() && s[p] == ':') {
            if (!digitos(s, p + 1, 2, se)) return std::nullopt;
            p += 3;
            if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
                ++p;
                int casas = 0;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
                    // Digits past the sixth are read but dropped; shorter fractions are padded
                    // below, so ".5" becomes 500000.
                    if (casas < 6) {
                        micros = micros * 10 + (s[p] - '0');
                        ++casas;
                    }
                    ++p;
                }
                if (casas == 0) return std::nullopt;
                for (; casas < 6; ++casas) micros *= 10;
            }
        }
        if (h > 23 || mi > 59 || se > 59) return std::nullopt;
    }
    const auto parede = sys_days{ymd} + hours{h} + minutes{mi} + seconds{se};
    std::optional<long> offset;
    if (p < s.size()) {
        if (s[p] == 'Z' || s[p] == 'z') {
            offset = 0;
            ++p;
        } else if (s[p] == '+' || s[p] == '-') {
            const int sinal = s[p] == '-' ? -1 : 1;
            int oh = 0, om = 0;
            // Minutes may be left out: "+05" is five hours, while "+0530" and "+05:30" both give
            // 19800 seconds.
            if (!digitos(s, p + 1, 2, oh)) return std::nullopt;
            p += 3;
            if (p < s.size() && s[p] == ':') ++p;
            if (p < s.size()) {
                if (!digitos(s, p, 2, om)) return std::nullopt;
                p += 2;
            }
            offset = sinal * (oh * 3600L + om * 60L);
        }
        // Anything left over, or an unknown character after the date or time, refuses the whole
        // text.
        if (p != s.size()) return std::nullopt;
    }
    if (!offset) {
        if (!sem_fuso_local) {
            offset = 0;
        } else {
            std::tm tm{};
            tm.tm_year = a - 1900;
            tm.tm_mon = me - 1;
            tm.tm_mday = d;
            tm.tm_hour = h;
            tm.tm_min = mi;
            tm.tm_sec = se;
            // A negative value lets mktime decide whether summer time applied on that date.
            tm.tm_isdst = -1;
            const std::time_t t = std::mktime(&tm);
            if (t == static_cast<std::time_t>(-1)) return std::nullopt;
            return Instante{seconds{t}} + microseconds{micros};
        }
    }
    // Wall time minus offset is UTC: 12:00+02:00 becomes 10:00.
    return time_point_cast<microseconds>(parede - seconds{*offset}) + microseconds{micros};
}

}  // namespace veltramond::base::tempo_iso
