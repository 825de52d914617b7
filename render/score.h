// The score of bounce-render: text in, a plain record of directives out.
//
// One directive per line; `#` starts a comment; tokens are separated by blanks (spaces, tabs).
//   new ATOM...        creation arguments, once, before any @ line
//   sr HZ              host rate before the first DSP start (default 44100; finite, > 0)
//   vs N               signal vector size, 1..4096 (default 64)
//   frames N           render length (N >= 0)
//   connect K C        signal inlet K carries input channel C from the first DSP start
//   @F K SELECTOR ATOM...  message to inlet K (any 32-bit value) before the first block at or
//                      after frame F
//   @F connect K C | @F disconnect K | @F sr HZ | @F dsp
// sr, vs and frames may each be given once. A token that is a whole decimal integer is an
// integer atom, a whole floating-point number (with '.', an exponent, inf or nan) a float atom,
// anything else a symbol; a number beyond its type's range is an error, not a symbol. Integer
// atoms are the host's t_atom_long: 64-bit in 64-bit builds, 32-bit in 32-bit ones, which refuse
// an integer beyond +-2^31 that a 64-bit build takes.
//
// A UTF-8 byte-order mark before the first line is skipped. A score holds at most
// kMaxScoreBytes, a line at most kMaxLineBytes: the score is kept in memory whole.
#pragma once

#include "host_api.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace render {

enum class atom_kind { integer, real, symbol };

struct score_atom {
    atom_kind kind = atom_kind::symbol;
    t_atom_long integer = 0;
    double real = 0;
    std::string symbol;
};

enum class event_kind { message, connect, disconnect, sample_rate, dsp };

struct score_event {
    int line = 0;
    std::int64_t frame = 0;
    event_kind kind = event_kind::message;
    t_host_long inlet = 0;         // message, connect, disconnect
    std::string selector;          // message
    std::vector<score_atom> atoms; // message
    int channel = 0;               // connect
    double rate = 0;               // sample_rate
};

struct score_connection {
    int line = 0;
    t_host_long inlet = 0;
    int channel = 0;
};

struct score {
    int new_line = 0; // 0: no `new`
    std::vector<score_atom> args;
    double sample_rate = 44100;
    int vector_size = 64;
    std::optional<std::int64_t> frames;
    std::vector<score_connection> connections; // in the order written
    std::vector<score_event> events;           // in the order written
};

constexpr std::size_t kMaxScoreBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;

// line 0 means the score as a whole (e.g. no `new`).
struct score_error {
    int line = 0;
    std::string message;
};

// The text of a score file, at most kMaxScoreBytes; false with *error (without the path) when it
// cannot be read or is larger.
bool read_score_file(const std::string &path, std::string *text, std::string *error);

// False at the first fault, with *error naming its line.
bool parse_score(std::string_view text, score *out, score_error *error);

// The atom a token stands for; false (with *fault) for a number beyond its type's range.
bool parse_atom(std::string_view token, score_atom *out, std::string *fault);

} // namespace render
