// A mount controller on a pseudo-terminal, for the serial link's tests.
//
//   qor_mount_simulator --family lx200|skysensor|aude|gemini|ap|picastro|nexstar|onstep
//                       [--mode normal|silent|garbage|slow|hangup|mute|refuse|below|nogoto|nohigh]
//                       [--version MAJOR.MINOR] [--ap-length 7|8|10] [--hangup-after N] [--log FILE]
//                       [--answer COMMAND=REPLY]...
//
// Opens a pty pair, prints the slave's path on one line and answers the commands written to it
// the way the family's controllers do (LX200 command set with '#' terminators; NexStar single
// letters and fixed-length hexadecimal commands). Every command received, once framed, and
// every reply sent is logged: "R <text>" and "W <text>" lines, control bytes as <xx>; each "R"
// line follows a "T <microseconds>" line, the CLOCK_MONOTONIC time of its read. Modes: silent answers nothing;
// garbage answers every command with junk; slow sends replies one byte every 30 ms; hangup
// closes the pty after N commands; mute stops answering after N commands (the pty stays); refuse answers "0" to coordinates; below answers "1" to
// the goto; nogoto answers nothing to the goto; nohigh never switches to long positions.
// Site, zone and coordinates whose minutes or seconds read 60 or more are refused ("0").
// The Gemini family also keeps a set of set-up values read with ":YG?#", written with
// ":YS?...#" (answered "1", or "0" in refuse mode), and a park state (":YGk#", ":YH#",
// ":YL#"); the Gemini modes badsetup answers set-up reads out of range. The LX200 family
// keeps the longitude and UTC offset set by ":Sg" and ":SG" and answers them to ":Gg#" and
// ":GG#" as received. The Aude family in its native mode answers "A" and "D" with six digits
// (hours, minutes, seconds; degrees, minutes, seconds after an optional "-").
// "--answer GR=99:99:99#" replaces the reply to one command (its letters without ":" and
// "#", or the NexStar letter): a damaged controller, for the reply checks of the program. A
// key ending in "*" stands for every command that begins with what precedes it ("Sr*=0"
// answers "0" to every ":Sr...#"), and an empty reply ("MS=") answers nothing to it: a
// controller that stays silent on one command.
#include <pty.h>
#include <termios.h>
#include <poll.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

std::string g_family = "lx200";
std::string g_mode = "normal";
int g_major = 4, g_minor = 10;
int g_apLength = 10;
int g_hangupAfter = 3;
FILE *g_log = nullptr;
std::map<std::string, std::string> g_answers;
// The reply that --answer sets for the command `c` (its key as above), if any.
const std::string *answerFor(const std::string &c)
{
    if (const auto it = g_answers.find(c); it != g_answers.end())
        return &it->second;
    for (const auto &[key, reply] : g_answers)
        if (!key.empty() && key.back() == '*' && c.compare(0, key.size() - 1, key, 0, key.size() - 1) == 0)
            return &reply;
    return nullptr;
}
int g_fd = -1;
int g_commands = 0;
bool g_high = false;
// Position and target: right ascension in seconds of time, declination in seconds of arc.
long g_ra = 5 * 3600 + 34 * 60 + 32, g_dec = 22 * 3600 + 1 * 60 + 3;
long g_tra = 0, g_tdec = 0;

// CLOCK_MONOTONIC microseconds of the last read: the machine-wide clock the tests read too.
long long g_readUs = 0;

long long monotonicUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000;
}

void logBytes(const char *tag, const std::string &s)
{
    if (!g_log)
        return;
    // Each received command is preceded by "T <microseconds>" of the read that completed it.
    if (tag[0] == 'R')
        std::fprintf(g_log, "T %lld\n", g_readUs);
    std::string out;
    for (unsigned char c : s) {
        if (c < 32 || c > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "<%02x>", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    std::fprintf(g_log, "%s %s\n", tag, out.c_str());
    std::fflush(g_log);
}

void reply(const std::string &s)
{
    if (g_mode == "silent" || s.empty() || (g_mode == "mute" && g_commands > g_hangupAfter))
        return;
    std::string r = g_mode == "garbage" ? std::string("~?!x") : s;
    logBytes("W", r);
    if (g_mode == "slow") {
        for (char c : r) {
            (void)!write(g_fd, &c, 1);
            usleep(30000);
        }
    } else {
        (void)!write(g_fd, r.data(), r.size());
    }
}

std::string fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *f, ...)
{
    char b[128];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(b, sizeof b, f, ap);
    va_end(ap);
    return b;
}

bool ap() { return g_family == "ap"; }

std::string raText()
{
    const long h = g_ra / 3600, m = (g_ra / 60) % 60, s = g_ra % 60;
    if (ap())
        return g_high ? fmt("%02ld:%02ld:%02ld.0#", h, m, s) : fmt("%02ld:%02ld.%ld#", h, m, s / 6);
    return g_high ? fmt("%02ld:%02ld:%02ld#", h, m, s) : fmt("%02ld:%02ld.%ld#", h, m, s / 6);
}

std::string decText()
{
    const long a = std::labs(g_dec);
    const char sign = g_dec < 0 ? '-' : '+';
    const long d = a / 3600, m = (a / 60) % 60, s = a % 60;
    return g_high ? fmt("%c%02ld*%02ld:%02ld#", sign, d, m, s) : fmt("%c%02ld*%02ld#", sign, d, m);
}

long parseHms(const std::string &t)
{
    int h = 0, m = 0, s = 0;
    std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s);
    return h * 3600L + m * 60L + s;
}

long parseDms(const std::string &t)
{
    std::string x = t;
    while (!x.empty() && x[0] == ' ')
        x.erase(0, 1);
    const bool neg = !x.empty() && x[0] == '-';
    int d = 0, m = 0, s = 0;
    std::sscanf(x.c_str() + ((x[0] == '-' || x[0] == '+') ? 1 : 0), "%d%*c%d:%d", &d, &m, &s);
    const long v = d * 3600L + m * 60L + s;
    return neg ? -v : v;
}

// Gemini set-up values by the letter of their ":YG?#" read, as the controller formats them.
std::map<char, std::string> g_gemini = {
    {'M', "1"},     {'H', "0"},     {'N', "1"},         {'Q', "0"},         {'W', "01"},
    {'R', "1,0"},   {'S', "1"},     {'P', "0,1"},       {'A', "0005,0007"}, {'B', "0120,0034"},
    {'C', "0200,0200"}, {'D', "0800,0700"}, {'E', "0600,0600"}, {'b', "2,05"}, {'p', "3,4"},
    {'e', "0400,0400"}, {'m', "0360,0360"}, {'r', "0050,0050"}, {'t', "0700,0700"}, {'s', "0200,0200"},
    {'g', "1500,1500"}, {'n', "0,1"},
};
bool g_parked = false;
// The site's longitude and UTC offset as ":Sg" and ":SG" last set them (LX200 family).
std::string g_longitude = "358*00";
std::string g_offset = "-01";

std::string pad4(const std::string &v)
{
    std::string out = v;
    while (out.size() < 4)
        out.insert(out.begin(), '0');
    return out;
}

// Returns true when the command was one of the Gemini's own.
bool gemini(const std::string &c)
{
    if (g_family != "gemini" || c.empty() || c[0] != 'Y')
        return false;
    if (c == "YV") {
        reply("Level 4.10 Jan 2025#");
    } else if (c == "YGk") {
        reply(g_parked ? "1#" : "0#");
    } else if (c == "YH") {
        g_parked = true;
        reply("1");
    } else if (c == "YL") {
        g_parked = false;
        reply("1");
    } else if (c == "YGZ") {
        reply("15.0410#");
    } else if (c == "YW") {
        reply("1");
    } else if (c.size() == 3 && c[1] == 'G') {
        auto it = g_gemini.find(c[2]);
        if (g_mode == "badsetup")
            reply("9999,9999#");
        else if (it != g_gemini.end())
            reply(it->second + "#");
    } else if (c.size() > 3 && c[1] == 'S') {
        const char k = c[2];
        std::string v = c.substr(3);
        if (g_mode == "refuse") {
            reply("0");
            return true;
        }
        const size_t comma = v.find(',');
        if (k == 'S')
            v = v.substr(0, comma);
        else if (k != 'b' && k != 'p' && k != 'R' && k != 'P' && k != 'n' && comma != std::string::npos)
            v = pad4(v.substr(0, comma)) + "," + pad4(v.substr(comma + 1));
        else if (k == 'b' && comma != std::string::npos)
            v = v.substr(0, comma) + "," + (v.size() - comma - 1 < 2 ? "0" : "") + v.substr(comma + 1);
        else if (k == 'W')
            v = v == "1" ? "01" : "00";
        g_gemini[k] = v;
        reply("1");
    } else {
        reply("0");
    }
    return true;
}

// A sexagesimal value as the controllers check it: after the first field, every field that
// follows a '*' or ':' is a number of minutes or seconds below 60 (a controller refuses
// "48*50:60"); what follows a '.' is a fraction.
bool sexagesimalOk(const std::string &value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '*' && value[i] != ':')
            continue;
        size_t end = i + 1;
        while (end < value.size() && value[end] >= '0' && value[end] <= '9')
            ++end;
        if (end == i + 1 || std::atoi(value.substr(i + 1, end - i - 1).c_str()) >= 60)
            return false;
    }
    return true;
}

void lx200(std::string c)
{
    const bool colon = !c.empty() && c[0] == ':';
    if (colon)
        c.erase(0, 1);
    c.pop_back(); // '#'
    if (const std::string *a = answerFor(c)) {
        reply(*a);
        return;
    }
    for (const char *set : {"St", "Sg", "SG", "Sr", "Sd"})
        if (c.rfind(set, 0) == 0 && !sexagesimalOk(c.substr(2))) {
            reply("0");
            return;
        }
    if (gemini(c))
        return;
    const std::string coordReply = g_mode == "refuse" ? "0" : "1";
    if (c == "GR")
        reply(raText());
    else if (c == "GD")
        reply(ap() && g_apLength == 8 ? std::string("+12*30#X") : decText());
    else if (c == "U" && colon) {
        if (g_mode != "nohigh")
            g_high = !g_high;
    } else if (c.rfind("Sr", 0) == 0) {
        g_tra = parseHms(c.substr(2));
        reply(coordReply);
    } else if (c.rfind("Sd", 0) == 0) {
        g_tdec = parseDms(c.substr(2));
        reply(coordReply);
    } else if (c == "MS") {
        if (g_mode == "below")
            reply("1");
        else if (g_mode != "nogoto") {
            g_ra = g_tra;
            g_dec = g_tdec;
            reply("0");
        }
    } else if (c == "CM") {
        g_ra = g_tra;
        g_dec = g_tdec;
        reply(ap() ? "Coordinates     matched.        #" : "M31 EX GAL MAG 3.5 SZ178.0'#");
    } else if (c == "GC")
        reply("03/15/25#");
    else if (c == "GL")
        reply("21:07:09#");
    else if (c == "GS")
        reply("03:10:20#");
    else if (c == "Gt")
        reply("-33*52#");
    else if (c == "Gg")
        reply(g_longitude + "#");
    else if (c == "GG")
        reply(g_offset + "#");
    else if (c.rfind("Sg", 0) == 0 || c.rfind("SG", 0) == 0) {
        // Kept as received (blanks before the value dropped) and read back by ":Gg#", ":GG#".
        std::string v = c.substr(2);
        while (!v.empty() && v[0] == ' ')
            v.erase(0, 1);
        (c[1] == 'g' ? g_longitude : g_offset) = v;
        reply("1");
    }
    else if (c == "GZ")
        reply("123*45:06#");
    else if (c == "GA")
        reply("+45*30:10#");
    else if (c.rfind("SC", 0) == 0 || c.rfind("SL", 0) == 0 || c.rfind("St", 0) == 0 || c.rfind("Sg", 0) == 0 ||
             c.rfind("SG", 0) == 0)
        reply("1");
    else if (c == "hP" || c == "hR" || c == "hQ")
        reply(g_family == "onstep" ? "1" : "");
    // Moves, stops, rates, focuser, home: no reply.
}

// The Aude controller's own letter commands (ended by CR): positions as six digits.
void audeNative(const std::string &c)
{
    if (const std::string *a = answerFor(c)) {
        reply(*a);
        return;
    }
    if (c == "A") {
        reply(fmt("%02ld%02ld%02ld", g_ra / 3600, (g_ra / 60) % 60, g_ra % 60));
    } else if (c == "D") {
        const long a = std::labs(g_dec);
        reply(fmt("%s%02ld%02ld%02ld", g_dec < 0 ? "-" : "", a / 3600, (a / 60) % 60, a % 60));
    }
}

std::string hex(double turns, bool shortForm)
{
    const double units = shortForm ? 65536.0 : 4294967296.0;
    unsigned long long v = static_cast<unsigned long long>(std::llround(turns * units)) &
                           (shortForm ? 0xFFFFull : 0xFFFFFFFFull);
    return shortForm ? fmt("%04llX", v) : fmt("%08llX", v);
}

// Consumes complete commands from the buffer; returns false when more bytes are needed.
bool nexstar(std::string &buf)
{
    const char c = buf[0];
    size_t need = 1;
    if (c == 'R')
        need = 10;
    else if (c == 'r' || c == 's')
        need = 18;
    if (buf.size() < need)
        return false;
    const std::string cmd = buf.substr(0, need);
    logBytes("R", cmd);
    buf.erase(0, need);
    ++g_commands;
    if (const std::string *a = answerFor(std::string(1, c))) {
        reply(*a);
        return true;
    }
    if (c == 'V') {
        reply(std::string{static_cast<char>(g_major), static_cast<char>(g_minor), '#'});
    } else if (c == 'E' || c == 'e') {
        const bool shortForm = c == 'E';
        double dec = g_dec / (360.0 * 3600.0);
        if (dec < 0)
            dec += 1.0;
        reply(hex(g_ra / 86400.0, shortForm) + "," + hex(dec, shortForm) + "#");
    } else if (c == 'M') {
        reply("#");
    } else if (c == 'R' || c == 'r' || c == 's') {
        const bool shortForm = c == 'R';
        const size_t w = shortForm ? 4 : 8;
        if (cmd[1 + w] != ',') {
            reply("?");
            return true;
        }
        const double units = shortForm ? 65536.0 : 4294967296.0;
        const double ra = std::strtoull(cmd.substr(1, w).c_str(), nullptr, 16) / units;
        double dec = std::strtoull(cmd.substr(2 + w, w).c_str(), nullptr, 16) / units;
        if (dec > 0.75)
            dec -= 1.0;
        g_ra = std::lround(ra * 86400.0);
        g_dec = std::lround(dec * 360.0 * 3600.0);
        reply("#");
    } else {
        reply("#");
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const std::string v = argv[i + 1];
        if (k == "--family")
            g_family = v;
        else if (k == "--mode")
            g_mode = v;
        else if (k == "--version")
            std::sscanf(v.c_str(), "%d.%d", &g_major, &g_minor);
        else if (k == "--ap-length")
            g_apLength = std::atoi(v.c_str());
        else if (k == "--hangup-after")
            g_hangupAfter = std::atoi(v.c_str());
        else if (k == "--log")
            g_log = std::fopen(v.c_str(), "w");
        else if (k == "--answer" && v.find('=') != std::string::npos)
            g_answers[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
    }
    g_high = ap() && g_apLength == 10;
    int slave = -1;
    char name[256] = {};
    if (openpty(&g_fd, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    std::printf("%s\n", name);
    std::fflush(stdout);
    std::string buf;
    for (;;) {
        pollfd p{g_fd, POLLIN, 0};
        if (poll(&p, 1, 1000) < 0)
            break;
        if (!(p.revents & POLLIN))
            continue;
        char b[256];
        const ssize_t n = read(g_fd, b, sizeof b);
        if (n <= 0)
            continue;
        g_readUs = monotonicUs();
        // Logged one command a line once framed: two commands read in one chunk (the
        // simulator scheduled late) would otherwise share a line and hide each other.
        buf.append(b, static_cast<size_t>(n));
        for (;;) {
            if (buf.empty())
                break;
            if (g_family == "nexstar") {
                if (!nexstar(buf))
                    break;
            } else if (buf[0] == 6) {
                logBytes("R", std::string(1, '\x06'));
                buf.erase(0, 1);
                ++g_commands;
                reply(ap() ? "" : "P");
            } else if (buf[0] == '\r' || buf[0] == '\n') {
                buf.erase(0, 1);
            } else {
                const size_t end = buf.find_first_of(g_family == "aude" ? "#\r" : "#");
                if (end == std::string::npos)
                    break;
                const std::string cmd = buf.substr(0, end + 1);
                logBytes("R", cmd);
                buf.erase(0, end + 1);
                ++g_commands;
                if (cmd.back() == '#')
                    lx200(cmd);
                else if (g_family == "aude")
                    audeNative(cmd.substr(0, cmd.size() - 1));
            }
            if (g_mode == "hangup" && g_commands >= g_hangupAfter) {
                close(g_fd);
                close(slave);
                return 0;
            }
        }
    }
    return 0;
}
