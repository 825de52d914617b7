// bounce-render end to end through the fixture plug-in (tests/fixtures): the file it writes, when
// the events land, and how it fails.
#include "render_fixture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

namespace fs = std::filesystem;

using RenderSmoke = RenderFixture;

// With `vs 4` and `frames 10` the blocks start at frames 0, 4 and 8. An event takes effect at the
// first block start at or after its frame, so the one at 5 waits for 8.
TEST_F(RenderSmoke, WritesExactSamplesAndRunsEventsBeforeTheirBlock) {
    write_input("in" + ext, 9);
    // `connect` takes the inlet first and the input channel second. Events may stand in any order
    // in the score; their frame decides when they run.
    write_text("score.txt", "new 1 4\n"
                            "sr 48000\n"
                            "vs 4\n"
                            "frames 10\n"
                            "connect 0 0\n"
                            "@0 0 dc 0.25    # before block 0\n"
                            "@5 0 float 2    # mid-block: before block 8\n"
                            "@4 0 dc 0.5     # before block 4, though written later\n"
                            "@8 3 foo 1      # not understood: changes nothing\n");
    std::string err;
    ASSERT_EQ(run("score.txt -i " + path("in" + ext) + " -o " + path("out" + ext) + " --channels 2",
                  &err),
              0)
        << err;
    // A message the plug-in doesn't know is reported on stderr but doesn't fail the run, so the
    // exit code above is still 0.
    EXPECT_NE(err.find("fixture.gain~: doesn't understand \"foo\""), std::string::npos) << err;

    render::audio_buffer out = read_output("out" + ext, 4);
    ASSERT_EQ(out.channels, 4);
    ASSERT_EQ(out.frames, 10);
    // Only a WAV has a header to keep the rate in; a raw .f64 holds nothing but samples.
    if (ext == ".wav") {
        EXPECT_EQ(out.sample_rate, 48000);
    }
    for (std::int64_t f = 0; f < 10; ++f) {
        SCOPED_TRACE(f);
        // This must stay the same expression as in write_input, because the comparison below is
        // exact. Frame 8 gives 0.108 * 2 + 0.5; frame 9 lies past the 9 input frames and gives 0 *
        // 2 + 0.5 = 0.5.
        double in = f < 9 ? 0.1 + f / 1000.0 : 0.0; // zeros past the end of the input
        double gain = f < 8 ? 1 : 2;
        double dc = f < 4 ? 0.25 : 0.5;
        EXPECT_EQ(sample(out, f, 0), in * gain + dc);
        EXPECT_EQ(sample(out, f, 1), f < 8 ? 4 : 2); // the last block is shorter
        EXPECT_EQ(sample(out, f, 2), 1);
        EXPECT_EQ(sample(out, f, 3), 48000);
    }
}

// `connect` and `sr` at frame 3 are only noted; the running graph changes when `dsp` rebuilds it
// at frame 6. Frame 5 therefore still reads 0, 0 and 44100, while frame 6 reads -6, 1 and 96000.
TEST_F(RenderSmoke, ConnectionsAndRateChangeAtTheNextDsp) {
    write_input("in" + ext, 9);
    write_text("score.txt", "new 1 4\n"
                            "vs 3\n"
                            "frames 9\n"
                            "@3 connect 0 1\n"
                            "@3 sr 96000\n"
                            "@6 dsp\n");
    std::string err;
    ASSERT_EQ(run("score.txt -i " + path("in" + ext) + " -o " + path("out" + ext) + " --channels 2",
                  &err),
              0)
        << err;
    render::audio_buffer out = read_output("out" + ext, 4);
    ASSERT_EQ(out.frames, 9);
    if (ext == ".wav") {
        // The score sets no rate before frame 0, so rendering starts at 44100. The file has room
        // for one rate and keeps that one, although the plug-in runs at 96000 from frame 6.
        EXPECT_EQ(out.sample_rate, 44100); // the first rate
    }
    for (std::int64_t f = 0; f < 9; ++f) {
        SCOPED_TRACE(f);
        bool rebuilt = f >= 6;
        // Input channel 1 holds -f, so a nonzero value here also shows that `connect 0 1` picked
        // the second channel and not the first.
        EXPECT_EQ(sample(out, f, 0), rebuilt ? -static_cast<double>(f) : 0.0);
        EXPECT_EQ(sample(out, f, 2), rebuilt ? 1 : 0);
        EXPECT_EQ(sample(out, f, 3), rebuilt ? 96000 : 44100);
    }
}

TEST_F(RenderSmoke, WritesA64BitFloatWav) {
    if (ext != ".wav") GTEST_SKIP() << "built without libsndfile";
    write_text("score.txt", "new 0 3\nframes 5\n");
    ASSERT_EQ(run("score.txt -o " + path("out.wav")), 0);
    std::ifstream f(path("out.wav"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The RIFF header takes 12 bytes: the "RIFF" tag, a 4-byte size and the "WAVE" tag. The checks
    // on both tags rely on this length.
    ASSERT_GE(bytes.size(), 12u);
    ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
    ASSERT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    // Walk the chunks to "fmt ": format 3 (IEEE float) or extensible, 3 channels, 64 bits.
    std::size_t at = 12;
    bool seen = false;
    // Each chunk starts with a 4-byte tag and a 4-byte size, so at least 8 bytes must remain
    // before either is read.
    while (at + 8 <= bytes.size() && !seen) {
        std::uint32_t size;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::string(&bytes[at], 4) == "fmt ") {
            std::uint16_t format, channels, bits;
            std::memcpy(&format, &bytes[at + 8], 2);
            std::memcpy(&channels, &bytes[at + 10], 2);
            // The chunk's body begins at at + 8. Format and channel count take its first 4 bytes,
            // then rate, byte rate and block align take 10 more, which puts the bit depth at 8 +
            // 14 = 22.
            std::memcpy(&bits, &bytes[at + 22], 2);
            EXPECT_TRUE(format == 3 || format == 0xfffe) << format;
            EXPECT_EQ(channels, 3);
            EXPECT_EQ(bits, 64);
            seen = true;
        }
        // The size leaves out the 8-byte chunk header and the pad byte that follows a body of odd
        // length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    EXPECT_TRUE(seen);
    // The WAV header gives the channel count, so 0 will do here. A raw file has no header and
    // needs the real count.
    render::audio_buffer out = read_output("out.wav", 0);
    EXPECT_EQ(out.frames, 5);
    EXPECT_EQ(sample(out, 4, 0), 5); // no inlets: outlet 0 is the block length
}

TEST_F(RenderSmoke, RawOutputHoldsTheSameBits) {
    write_text("score.txt", "new 0 1\nvs 3\nframes 7\n");
    ASSERT_EQ(run("score.txt -o " + path("out.f64")), 0);
    // Seven frames of one channel at 8 bytes each: the exact size shows that nothing but samples
    // is in the file.
    EXPECT_EQ(fs::file_size(path("out.f64")), 7u * 8);
    render::audio_buffer out = read_output("out.f64", 1);
    // With no inlets the outlet gives the block length, so 7 frames in blocks of 3 read as 3, 3
    // and 1.
    EXPECT_EQ(out.samples, (std::vector<double>{3, 3, 3, 3, 3, 3, 1}));
}

TEST_F(RenderSmoke, AudioFilesKeepEveryBit) {
    const std::uint64_t patterns[] = {
        0x7ff8000000000123, // quiet NaN with a payload
        0x7ff0000000000001, // signalling NaN
        0x8000000000000000, // -0
        0x0000000000000001, // smallest subnormal
        0xfff0000000000000, // -inf
        0x3fb999999999999a, // 0.1, which a float would round
    };
    std::vector<double> samples;
    for (std::uint64_t p : patterns)
        samples.push_back(std::bit_cast<double>(p));
    // The six patterns are written as 2 frames of 3 channels. Without WAV support `ext` is .f64
    // too, and both passes then use the raw format.
    for (const std::string &name : {std::string("bits.f64"), "bits" + ext}) {
        SCOPED_TRACE(name);
        render::audio_writer w;
        render::file_error error;
        ASSERT_TRUE(render::open_writer(&w, path(name), 3, 44100, 2, &error)) << error.message;
        ASSERT_TRUE(render::write_frames(&w, samples.data(), 2, &error)) << error.message;
        ASSERT_TRUE(render::commit_writer(&w, &error)) << error.message;
        render::audio_buffer back = read_output(name, 3);
        ASSERT_EQ(back.samples.size(), samples.size());
        // Compare the bits and not the doubles: a NaN is unequal to itself, and -0 equals 0, so a
        // comparison of values would fail on the first and miss a lost sign on the second.
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(back.samples[i]), patterns[i]) << i;
    }
}

// The number after "score.txt:" in an expected message is the line in the score, counted from 1.
TEST_F(RenderSmoke, FailsWithExitTwoAndNoOutput) {
    write_input("in" + ext, 4);
    struct {
        const char *score;
        std::string args;
        const char *message; // a part of stderr
    } cases[] = {
        {"new 1 1\nframes 4\nbogus 1\n", "", "score.txt:3: unknown directive \"bogus\""},
        {"new 1 1\nframes 4\n@-1 0 bang\n", "", "score.txt:3: negative frame"},
        {"new 1 1\nvs 5000\n", "", "score.txt:2: vector size must be 1 to 4096"},
        {"frames 4\n", "", "score.txt: no new directive"},
        {"new 1 1\nframes 4\nconnect 0 5\n", "-i IN", "score.txt:3: channel 5 but the input has 2"},
        {"new 1 1\nframes 4\n@2 connect 0 1\n", "", "score.txt:3: channel 1 but no input file"},
        {"new 1 1\nframes 4\nconnect 3 0\n", "-i IN", "score.txt:3: inlet 3 is not a signal inlet"},
        {"new 1 1\nframes 4\n", "-i " + std::string(SCRATCH_DIR) + "/missing.wav", "missing.wav"},
        {"new 1 1\nframes 4\n", "--class nonesuch", "has no class nonesuch"},
        {"new 1 1\nframes 4\n", "--plugin /nonexistent/plugin.so", "cannot load the plug-in"},
        {"new 1 1\n", "", "no length"},
        {"new 1 1\nframes 4\n", "--frames -3", "usage"},
        {"new 1 1\nframes 4\n", "--bogus", "usage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.score + (" " + c.args));
        write_text("score.txt", c.score);
        std::string args = c.args;
        // IN in a row stands for the input file, whose extension is known only at run time. The
        // channel count goes with it because a raw input can't tell its own.
        if (auto at = args.find("IN"); at != std::string::npos)
            args.replace(at, 2, "in" + ext + " --channels 2");
        std::string err;
        // run() puts the fixture's --plugin and --class before these arguments. The rows that name
        // their own rely on the last of a repeated option winning.
        EXPECT_EQ(run("score.txt -o out" + ext + " " + args, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // files() lists hidden names as well, so a partly written output left under another name
        // would also fail this.
        EXPECT_EQ(files(), (std::vector<std::string>{"in" + ext, "score.txt"}));
    }
}

// The command line read as getopt_long reads it: long options with `=` or a separate value,
// short ones with their value attached, `--` before a score whose name starts with a dash, the
// options in any order around the score.
TEST_F(RenderSmoke, ReadsTheCommandLineTheUsualWay) {
    // The two scores have different block lengths, so the samples show which one was rendered: 3,
    // 3, 1 for this one and 2, 2, 1 for the other. An option --frames=4 overrides the 7 here and
    // gives 3, 1.
    write_text("score.txt", "new 0 1\nvs 3\nframes 7\n");
    write_text("-dash.txt", "new 0 1\nvs 2\nframes 5\n");
    const std::string fixture = quoted(STANDIN_FIXTURE_PATH);
    struct {
        const char *name;
        std::string args;
        std::vector<double> expected; // out.f64
    } cases[] = {
        {"long options with =",
         "--plugin=" + fixture + " --class=fixture.gain~ --frames=4 --output=out.f64 score.txt",
         {3, 3, 3, 1}},
        {"short options with the value attached",
         "-oout.f64 --plugin " + fixture + " --class fixture.gain~ score.txt",
         {3, 3, 3, 3, 3, 3, 1}},
        {"options after the score",
         "score.txt --plugin " + fixture + " --class fixture.gain~ -o out.f64",
         {3, 3, 3, 3, 3, 3, 1}},
        {"-- before a score named with a dash",
         "--plugin " + fixture + " --class fixture.gain~ -o out.f64 -- -dash.txt",
         {2, 2, 2, 2, 1}},
        {"the last of a repeated option",
         "--plugin " + fixture +
             " --class fixture.gain~ --frames 2 --frames 3 -o out.f64 score.txt",
         {3, 3, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, err;
        // run_bare adds no options of its own, so each row's --plugin and --class are really read
        // from the form under test.
        ASSERT_EQ(run_bare(c.args, &out, &err), 0) << err;
        EXPECT_EQ(read_output("out.f64", 1).samples, c.expected);
        // Remove the output so that the next case can't pass on a file left by this one.
        std::filesystem::remove(path("out.f64"));
    }
}

// --version and --help write to standard output and exit 0; faulty command lines exit 2 with a
// message and the usage, and leave no file.
TEST_F(RenderSmoke, AnswersVersionAndHelpAndRefusesFaultyCommandLines) {
    std::string out, err;
    EXPECT_EQ(run_bare("--version", &out, &err), 0) << err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(out.rfind("bounce-render ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(run_bare("--help", &out, &err), 0) << err;
    EXPECT_NE(out.find("usage: bounce-render"), std::string::npos) << out;
    EXPECT_NE(out.find("--version"), std::string::npos) << out;

    write_text("score.txt", "new 0 1\nframes 7\n");
    // Both scores exist and are valid, so each failure below comes from the command line. Without
    // `--` before it, -dash.txt is read as a group of short options beginning with -d.
    write_text("-dash.txt", "new 0 1\nframes 7\n");
    struct {
        std::string args;
        const char *message; // a part of stderr, which also holds the usage
    } cases[] = {
        {"score.txt -o out.f64 --frames", "--frames needs a count"},
        {"score.txt -o out.f64 --frames=-1", "--frames needs a count"},
        {"score.txt -o out.f64 --channels=0", "--channels needs a count from 1 to 65535"},
        {"score.txt -o", "-o needs a file"},
        {"score.txt -o out.f64 --bogus", "unknown option --bogus"},
        {"score.txt -o out.f64 -x", "unknown option -x"},
        {"score.txt -o out.f64 --version=2", "--version takes no value"},
        {"-o out.f64 -dash.txt", "unknown option -d"},
        {"score.txt other.txt -o out.f64", "more than one score"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run_bare(c.args, &out, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("usage:"), std::string::npos) << err;
        // The list is sorted by byte, and a dash comes before the letters.
        EXPECT_EQ(files(), (std::vector<std::string>{"-dash.txt", "score.txt"}));
    }
}

// An output named for another format is refused before anything is loaded or rendered, whatever
// else is wrong; .wav and .f64 are told apart in any case of letters.
TEST_F(RenderSmoke, RefusesAnOutputNamedForAnotherFormat) {
    write_text("score.txt", "new 0 1\nframes 7\n");
    // Only the last extension counts: out.wav.tmp has .wav in the middle and is still refused, as
    // are a name with no extension and one that ends in a bare dot.
    for (const char *name : {"out.mp3", "out", "out.wav.tmp", "out.", "out.f32"}) {
        SCOPED_TRACE(name);
        std::string err;
        // The plug-in path is wrong on purpose. If the name were checked after loading, stderr
        // would speak of the plug-in, which the next check rules out.
        EXPECT_EQ(
            run(std::string("score.txt -o ") + name + " --plugin /nonexistent/plugin.so", &err), 2);
        EXPECT_EQ(err.find("plug-in"), std::string::npos) << err;
        EXPECT_NE(err.find(std::string(name) + ": the output's name must end in .wav or .f64"),
                  std::string::npos)
            << err;
        EXPECT_EQ(files(), std::vector<std::string>{"score.txt"});
    }
    ASSERT_EQ(run("score.txt -o OUT.F64"), 0);
    EXPECT_EQ(read_output("OUT.F64", 1).frames, 7);
    if (ext == ".wav") {
        ASSERT_EQ(run("score.txt -o Out.Wav"), 0);
        EXPECT_EQ(read_output("Out.Wav", 0).frames, 7);
    }
}

// -q leaves out the lines the plug-in posts as it loads, and nothing else: the real plug-in's
// load lines, then a bang's lines during the render.
TEST_F(RenderSmoke, QuietLeavesOutTheLoadLinesOnly) {
    // No --plugin is given here, so the renderer loads the plug-in that lies beside it and not the
    // fixture.
    write_text("bang.score", "new 1\nframes 64\n@0 0 bang\n");
    std::string out, loud, quiet;
    ASSERT_EQ(run_bare("bang.score -o out.f64", &out, &loud), 0) << loud;
    ASSERT_EQ(run_bare("-q bang.score -o quiet.f64", &out, &quiet), 0) << quiet;
    EXPECT_NE(quiet.find("bang does nowt"), std::string::npos) << quiet;
    // This also guards the subtraction below, which is unsigned and would wrap if the quiet run
    // had written more.
    ASSERT_GT(loud.size(), quiet.size()) << loud;
    // If -q drops only leading lines, the quiet text is the exact tail of the loud one. Cutting
    // that many bytes off the end leaves the load lines, and joining the two again must give back
    // the whole.
    const std::string load_lines = loud.substr(0, loud.size() - quiet.size());
    EXPECT_EQ(loud, load_lines + quiet);
    EXPECT_NE(load_lines.find("tovi.bounce~"), std::string::npos) << load_lines;
    // The option may change only what is posted, so the rendered samples must be the same byte for
    // byte.
    EXPECT_EQ(read_bytes("out.f64"), read_bytes("quiet.f64"));
}

TEST_F(RenderSmoke, UsageErrorsExitTwo) {
    // In turn: nothing at all, no score, no output, and two scores. run() supplies the plug-in and
    // class, so those aren't what is missing. No score file is written, as the usage error must
    // come before one is opened.
    for (const char *args : {"", "-o out.wav", "score.txt", "a b -o out.wav"}) {
        std::string err;
        EXPECT_EQ(run(args, &err), 2) << args;
        EXPECT_NE(err.find("usage:"), std::string::npos) << err;
    }
}

} // namespace
