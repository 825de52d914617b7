/*
 * Turns the text of a score into a score record, line by line, and stops at the first fault.
 * parse_score cuts out a line, drops its comment and splits it into tokens; read_line picks the
 * directive and hands @ lines to read_event. Both take their values through line_reader, whose
 * readers check a token, store it and leave the message of a fault in one shared string. Under
 * them, to_int64 and to_double tell a token that is no number from one that is too large, and
 * parse_atom chooses the kind of an atom by that. read_score_file stands apart and only fetches
 * the text.
 */
#include "score.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
#include "from_chars_fallback.h"
#endif

namespace render {

namespace {

// out_of_range is kept apart from malformed because parse_atom can turn a malformed number into a
// symbol but refuses one that is too large.
enum class number { ok, malformed, out_of_range };

// from_chars takes no leading '+'; a score may write one.
std::string_view without_plus(std::string_view t) {
    // Only one sign goes: cutting "+-5" down to "-5" would let it pass as a number. A lone "+"
    // stays and is malformed.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
    return t;
}

number to_int64(std::string_view token, std::int64_t *v) {
    std::string_view t = without_plus(token);
    if (t.empty()) return number::malformed;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v, 10);
    // Tested before the range, so a token such as 99999999999999999999x is malformed, not out of
    // range. from_chars moves end past the digits even when the value does not fit.
    if (end != t.data() + t.size()) return number::malformed;
    if (ec == std::errc::result_out_of_range) return number::out_of_range;
    return ec == std::errc() ? number::ok : number::malformed;
}

// Same order of tests as to_int64. Takes 1e3, inf and nan as well, so a caller that needs a finite
// value must check it.
number to_double(std::string_view token, double *v) {
    std::string_view t = without_plus(token);
    if (t.empty()) return number::malformed;
#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
    auto [end, ec] = from_chars_double(t.data(), t.data() + t.size(), *v);
#else
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
#endif
    if (end != t.data() + t.size()) return number::malformed;
    if (ec == std::errc::result_out_of_range) return number::out_of_range;
    return ec == std::errc() ? number::ok : number::malformed;
}

std::string quoted(std::string_view t) {
    return "\"" + std::string(t) + "\"";
}

// The tokens are views into line and are not empty, which lets read_line look at the first
// character unchecked. Trailing blanks leave i at start and add nothing.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Reads the directives of one line; each reader returns false with the fault in *fault.
struct line_reader {
    const std::vector<std::string_view> &tokens;
    std::string *fault;

    bool fail(std::string message) {
        *fault = std::move(message);
        return false;
    }

    // Counts the directive itself, so "sr 44100" has 2. It goes before the readers that take an
    // index: the && in the callers then keeps tokens[i] from running past the end.
    bool count(std::size_t want, const char *usage) {
        if (tokens.size() != want) return fail(std::string("expected ") + usage);
        return true;
    }

    bool int64_at(std::size_t i, const char *what, std::int64_t *v) {
        switch (to_int64(tokens[i], v)) {
        case number::ok:
            return true;
        case number::out_of_range:
            return fail(std::string(what) + " out of range: " + quoted(tokens[i]));
        default:
            return fail(std::string("malformed ") + what + ": " + quoted(tokens[i]));
        }
    }

    bool inlet_at(std::size_t i, t_host_long *v) {
        std::int64_t n;
        if (!int64_at(i, "inlet", &n)) return false;
        // Without this the cast would cut the value: 4294967296 would become inlet 0 in 32 bits.
        // Negative values pass here and are refused only by signal_inlet_at.
        if (n < std::numeric_limits<t_host_long>::min() ||
            n > std::numeric_limits<t_host_long>::max())
            return fail("inlet out of the 32-bit range: " + quoted(tokens[i]));
        *v = static_cast<t_host_long>(n);
        return true;
    }

    bool signal_inlet_at(std::size_t i, t_host_long *v) {
        if (!inlet_at(i, v)) return false;
        if (*v < 0) return fail("negative signal inlet: " + quoted(tokens[i]));
        return true;
    }

    bool channel_at(std::size_t i, int *v) {
        std::int64_t n;
        if (!int64_at(i, "channel", &n)) return false;
        if (n < 0) return fail("negative channel: " + quoted(tokens[i]));
        if (n > std::numeric_limits<int>::max())
            return fail("channel out of range: " + quoted(tokens[i]));
        *v = static_cast<int>(n);
        return true;
    }

    bool rate_at(std::size_t i, double *v) {
        number r = to_double(tokens[i], v);
        if (r == number::malformed) return fail("malformed sample rate: " + quoted(tokens[i]));
        // inf and nan are read as numbers by to_double, and nan <= 0 is false, so finiteness needs
        // its own test.
        if (r == number::out_of_range || !std::isfinite(*v) || *v <= 0)
            return fail("sample rate must be a finite number above 0: " + quoted(tokens[i]));
        return true;
    }

    bool atoms_from(std::size_t i, std::vector<score_atom> *out) {
        for (; i < tokens.size(); ++i) {
            score_atom a;
            if (!parse_atom(tokens[i], &a, fault)) return false;
            out->push_back(std::move(a));
        }
        return true;
    }
};

// Reads an @ line. The keywords are compared before an inlet number is tried, so a misspelt one
// falls through to the message form: "@0 dps 1" is reported as a malformed inlet.
bool read_event(line_reader &r, int line, score_event *e) {
    const auto &t = r.tokens;
    std::string_view f = t[0].substr(1);
    std::int64_t frame;
    switch (to_int64(f, &frame)) {
    case number::ok:
        break;
    case number::out_of_range:
        return r.fail("frame out of range: " + quoted(t[0]));
    default:
        return r.fail("malformed frame number: " + quoted(t[0]));
    }
    if (frame < 0) return r.fail("negative frame: " + quoted(t[0]));
    e->line = line;
    e->frame = frame;
    if (t.size() < 2) return r.fail("expected an event after " + std::string(t[0]));
    std::string_view what = t[1];
    if (what == "connect") {
        e->kind = event_kind::connect;
        return r.count(4, "@F connect K C") && r.signal_inlet_at(2, &e->inlet) &&
               r.channel_at(3, &e->channel);
    }
    if (what == "disconnect") {
        e->kind = event_kind::disconnect;
        return r.count(3, "@F disconnect K") && r.signal_inlet_at(2, &e->inlet);
    }
    if (what == "sr") {
        e->kind = event_kind::sample_rate;
        return r.count(3, "@F sr HZ") && r.rate_at(2, &e->rate);
    }
    if (what == "dsp") {
        e->kind = event_kind::dsp;
        return r.count(2, "@F dsp");
    }
    e->kind = event_kind::message;
    if (t.size() < 3) return r.fail("expected @F K SELECTOR ATOM...");
    if (!r.inlet_at(1, &e->inlet)) return false;
    e->selector = std::string(t[2]);
    return r.atoms_from(3, &e->atoms);
}

// sr and vs have defaults that a score may also write out, so their values cannot tell whether
// they were given; the two flags do. new and frames need none: new_line is 0 and frames is empty
// until then.
bool read_line(line_reader &r, int line, score *s, bool *seen_sr, bool *seen_vs) {
    const auto &t = r.tokens;
    std::string_view d = t[0];
    if (d[0] == '@') {
        score_event e;
        if (!read_event(r, line, &e)) return false;
        s->events.push_back(std::move(e));
        return true;
    }
    if (d == "new") {
        if (s->new_line)
            return r.fail("new given twice (first on line " + std::to_string(s->new_line) + ")");
        if (!s->events.empty()) return r.fail("new after an @ line");
        s->new_line = line;
        return r.atoms_from(1, &s->args);
    }
    if (d == "sr") {
        if (*seen_sr) return r.fail("sr given twice");
        *seen_sr = true;
        return r.count(2, "sr HZ") && r.rate_at(1, &s->sample_rate);
    }
    if (d == "vs") {
        if (*seen_vs) return r.fail("vs given twice");
        *seen_vs = true;
        std::int64_t n;
        if (!r.count(2, "vs N") || !r.int64_at(1, "vector size", &n)) return false;
        if (n < 1 || n > 4096) return r.fail("vector size must be 1 to 4096: " + quoted(t[1]));
        s->vector_size = static_cast<int>(n);
        return true;
    }
    if (d == "frames") {
        if (s->frames) return r.fail("frames given twice");
        std::int64_t n;
        if (!r.count(2, "frames N") || !r.int64_at(1, "frame count", &n)) return false;
        if (n < 0) return r.fail("negative frame count: " + quoted(t[1]));
        s->frames = n;
        return true;
    }
    // Whether the inlet and the channel exist is not known here; play checks both.
    if (d == "connect") {
        score_connection c;
        c.line = line;
        if (!r.count(3, "connect K C") || !r.signal_inlet_at(1, &c.inlet) ||
            !r.channel_at(2, &c.channel))
            return false;
        s->connections.push_back(c);
        return true;
    }
    return r.fail("unknown directive " + quoted(d));
}

} // namespace

bool parse_atom(std::string_view token, score_atom *out, std::string *fault) {
    std::int64_t i;
    switch (to_int64(token, &i)) {
    case number::ok:
        if (i < std::numeric_limits<t_atom_long>::min() ||
            i > std::numeric_limits<t_atom_long>::max()) {
            // Only a 32-bit build gets here: say so, as the same score works on a 64-bit one.
            *fault = "integer out of range: " + quoted(token) +
                     " (a 32-bit build takes -2^31 to 2^31-1; a 64-bit build takes 64-bit "
                     "integers)";
            return false;
        }
        out->kind = atom_kind::integer;
        out->integer = static_cast<t_atom_long>(i);
        return true;
    case number::out_of_range:
        break;
    case number::malformed: {
        double d;
        number r = to_double(token, &d);
        if (r == number::ok) {
            out->kind = atom_kind::real;
            out->real = d;
            return true;
        }
        if (r == number::out_of_range) {
            *fault = "number out of range: " + quoted(token);
            return false;
        }
        out->kind = atom_kind::symbol;
        out->symbol = std::string(token);
        return true;
    }
    }
    *fault = "integer out of range: " + quoted(token);
    return false;
}

bool read_score_file(const std::string &path, std::string *text, std::string *error) {
    std::error_code ec;
    // Opening a directory can succeed on POSIX and fail only at the read; asking first gives a
    // clear message. For a missing path this is false without throwing, and fopen then reports it.
    if (std::filesystem::is_directory(path, ec)) {
        *error = "cannot read the score: it is a directory";
        return false;
    }
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = std::string("cannot read the score: ") + std::strerror(errno);
        return false;
    }
    // Read in pieces up to one byte past the limit: /dev/zero or a huge file stops there.
    text->clear();
    char chunk[65536];
    std::size_t n;
    // A text of exactly kMaxScoreBytes goes round once more, to learn whether anything follows it.
    while (text->size() <= kMaxScoreBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text->append(chunk, n);
    // errno is taken before fclose, which may change it.
    int e = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (e) {
        *error = std::string("cannot read the score: ") + std::strerror(e);
        return false;
    }
    if (text->size() > kMaxScoreBytes) {
        *error = "the score is larger than " + std::to_string(kMaxScoreBytes >> 20) + " MiB";
        text->clear();
        return false;
    }
    return true;
}

// Fills a local score and moves it to *out at the end, so *out is untouched after a fault. The
// text need not outlive the call, as symbols and selectors are copied out of it.
bool parse_score(std::string_view text, score *out, score_error *error) {
    score s;
    bool seen_sr = false, seen_vs = false;
    int line = 0;
    // A byte-order mark, as some editors write at the start of a UTF-8 file.
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack its newline; pos then becomes size + 1, which also ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view body = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        // Measured before the comment is cut off, so a long comment counts too.
        if (body.size() > kMaxLineBytes) {
            *error = {line, "line longer than " + std::to_string(kMaxLineBytes >> 10) + " KiB"};
            return false;
        }
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        // A # starts a comment even inside a token: a#b leaves a.
        if (std::size_t hash = body.find('#'); hash != std::string_view::npos)
            body = body.substr(0, hash);
        std::vector<std::string_view> tokens = split(body);
        if (tokens.empty()) continue;
        std::string fault;
        line_reader r{tokens, &fault};
        if (!read_line(r, line, &s, &seen_sr, &seen_vs)) {
            *error = {line, fault};
            return false;
        }
    }
    if (!s.new_line) {
        *error = {0, "no new directive"};
        return false;
    }
    *out = std::move(s);
    return true;
}

} // namespace render
