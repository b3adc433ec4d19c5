/*
 * Turns the program's arguments into one command and an exit status. RunCommandLine registers the
 * subcommands, each with its own options variable, checks the first word, lets CLI11 fill the
 * variables and then branches on the subcommand that was parsed. The run branch checks the window
 * size and hands over to RunClient, which checks the package directory, loads the settings and
 * drives an Application. Pack and publish share one set of services. Input refused here ends in
 * kUsageError.
 */
#include "app/CommandLine.h"

#include "app/Application.h"
#include "app/ConfigLoader.h"
#include "app/NumberFlags.h"
#include "app/ServeCommand.h"
#include "app/ShellComponents.h"
#include "app/WindowInput.h"
#include "backends/PngJpegImageCodec.h"
#include "backends/SdlTtfFontEngine.h"
#include "base/ExitStatus.h"
#include "base/Quoted.h"
#include "tools/KeygenCommand.h"
#include "tools/PackCommand.h"
#include "tools/PublishCommand.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace lumbera {

namespace {

// The checks come before the costly work and each returns on failure, so no Application is built
// for a directory or settings file that cannot be used. Once the client runs, its own exit status
// is passed on unchanged.
int RunClient(const RunOptions& options) {
    std::error_code ec;
    auto status = std::filesystem::status(options.packageDir, ec);
    if (ec || !std::filesystem::is_directory(status)) {
        // With ec clear the lookup itself worked, so there is no system message to show and the
        // fixed text is printed instead.
        std::fprintf(stderr, "lumbera: cannot open package directory '%s': %s\n", options.packageDir.c_str(),
                     ec ? ec.message().c_str() : "not a directory");
        return kUsageError;
    }
    // Reading a directory's status does not need the right to list it, but opening an iterator
    // does. The probe is not used further; it only makes an unreadable package fail here with the
    // system's reason.
    std::filesystem::directory_iterator probe(options.packageDir, ec);
    if (ec) {
        std::fprintf(stderr, "lumbera: cannot read package directory '%s': %s\n", options.packageDir.c_str(),
                     ec.message().c_str());
        return kUsageError;
    }
    std::string configPath = options.configFile.empty()
                                 ? (std::filesystem::path(options.packageDir) / "config.json").string()
                                 : options.configFile;
    std::string error;
    auto config = ConfigLoader::Load(configPath, error);
    // Load leaves out the value only after setting error, so there is a reason to print.
    if (!config) {
        std::fprintf(stderr, "lumbera: %s\n", error.c_str());
        return kUsageError;
    }
    Application app(options, *config);
    if (!app.Init(error)) {
        std::fprintf(stderr, "lumbera: %s\n", error.c_str());
        return kUsageError;
    }
    return app.Run();
}

// Without a filter CLI11 returns only the subcommands already parsed, which are none before parse.
// The filter that accepts everything gives the registered ones instead, so the checks made ahead
// of parsing can use them.
std::vector<CLI::App*> Commands(CLI::App& cli) {
    return cli.get_subcommands([](CLI::App*) { return true; });
}

bool IsCommand(CLI::App& cli, const std::string& name) {
    for (CLI::App* sub : Commands(cli))
        if (sub->check_name(name)) return true;
    return false;
}

std::string CommandNames(CLI::App& cli) {
    std::string names;
    for (CLI::App* sub : Commands(cli)) names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

} // namespace

// The parser keeps references to the options variables, so they must stay alive until parse has
// returned, and their values count only after it.
int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"Lumbera client shell: runs game content, builds and publishes it, and serves development servers."};
    // Exactly one subcommand must be given, so at most one of the branches after parsing can
    // apply.
    cli.require_subcommand(1);

    RunOptions run;
    CLI::App* runCmd = cli.add_subcommand("run", "Run the client on a package directory.");
    runCmd
        ->add_option("PACKAGE_DIR", run.packageDir,
                     "Package directory: config.json, Resources/ (built-in resources, Resources/Lua/Main.lua) "
                     "and StreamingAssets/")
        ->required();
    runCmd->add_option("--data-dir", run.dataDir,
                       "Writable data directory (downloads, crash reports); default: "
                       "$XDG_DATA_HOME/lumbera/<package name>");
    AddWholeNumberFlag(*runCmd, "--frames", run.frames, 1, "Quit after N frames through the normal quit sequence");
    CLI::Option* fixedDt =
        AddPositiveNumberFlag(*runCmd, "--fixed-dt", run.fixedDt,
                              "Run the manual clock: every frame advances exactly SECONDS, with no sleeping");
    // needs makes parsing fail when --paced comes without --fixed-dt: the paced wait has no length
    // of its own and takes it from the fixed step.
    runCmd
        ->add_flag("--paced", run.paced,
                   "With --fixed-dt: a frame still advances exactly SECONDS, but starts no sooner than SECONDS of "
                   "wall time after the one before, delivering network events meanwhile, so a real server's replies "
                   "and connect time-outs get real time")
        ->needs(fixedDt);
    AddWholeNumberFlag(*runCmd, "--seed", run.seed, "Seed of the engine's random generator");
    AddScreenSizeFlag(*runCmd, "--screen", run.screen,
                      "Screen size in pixels the UI adapts to and pointer positions refer to (default 720x1280)");
    runCmd
        ->add_option("--screenshot", run.screenshot,
                     "Draw the canvases headless (OpenGL ES through EGL, no window; with --window, in the window) "
                     "and write the last frame at quit to FILE as PNG, at the screen size")
        ->type_name("FILE");
    AddScreenshotSeriesFlag(*runCmd, "--screenshot-every", run.screenshotSeries,
                            "Draw (headless unless --window) and write every Nth frame to DIR/frame-NNNNNN.png "
                            "(frame numbers from 1)");
    runCmd->add_flag("--window", run.window,
                     "Show the screen in a desktop window (OpenGL ES through SDL2), drawn every frame: the left "
                     "mouse button is the touch, the wheel scrolls, typing gives text, resizing the window resizes "
                     "the screen, closing it quits. Without a display the run goes on headless");
    // Kept apart from run.windowScale so that a flag left out does not disturb the default held
    // there.
    std::optional<double> windowScale;
    AddPositiveNumberFlag(*runCmd, "--window-scale", windowScale,
                          "Window pixels per screen pixel (default 1; 0.5 shows a 720x1280 screen in a 360x640 "
                          "window)")
        ->type_name("F");
    runCmd->add_flag("--confirm-questions", run.confirmQuestions,
                     "Answer every message box that opens with its sure button, pressed through the pointer once "
                     "the box has opened; one log line per answer (for headless runs such as the hot update's)");
    runCmd->add_option("--config", run.configFile, "Settings file instead of PACKAGE_DIR/config.json");
    runCmd->add_option("--host-rules", run.hostRules,
                       "Answers of the desktop host activity (JSON) instead of the config's hostRules");
    AddPixelRectFlag(*runCmd, "--safe-area", run.safeArea,
                     "Safe area of the screen in pixels from its lower-left corner, instead of the config's "
                     "safeArea; default: the whole screen");
    runCmd->add_option("--log-file", run.logFile, "Also append the engine log to this file");
    // One value per --font: in "--font a.ttf pkg" the word pkg is left for PACKAGE_DIR instead of
    // being taken as a second font.
    runCmd
        ->add_option("--font", run.defaultFonts,
                     "Font file (TrueType or OpenType) for text without a font of its own; repeated, the files are "
                     "chained (a character takes the first that has it). Default: Debian's installed Latin font "
                     "(fonts-dejavu-core) and CJK font (fonts-droid-fallback)")
        ->allow_extra_args(false);

    PackOptions pack;
    CLI::App* packCmd = AddPackSubcommand(cli, pack);

    PublishOptions publish;
    CLI::App* publishCmd = AddPublishSubcommand(cli, publish);

    std::string keyFile;
    CLI::App* keygenCmd = AddKeygenSubcommand(cli, keyFile);

    ServeOptions serve;
    CLI::App* serveCmd = AddServeSubcommand(cli, serve);

    // CLI11 takes an unknown command for a stray argument and only asks for a command.
    if (argc < 2 || (argv[1][0] != '-' && !IsCommand(cli, argv[1]))) {
        // A first word starting with '-' does not come here, so that options such as --help still
        // reach CLI11. The test of argc comes first because argv[1] may be read only when there is
        // an argument.
        std::fprintf(stderr, "lumbera: %s; commands: %s\n",
                     argc < 2 ? "no command given" : ("unknown command " + Quoted(argv[1])).c_str(),
                     CommandNames(cli).c_str());
        return kUsageError;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help as a ParseError too, with code 0. exit prints the help
        // or the error text; codes other than 0 are folded into kUsageError.
        int code = cli.exit(e);
        return code == 0 ? 0 : kUsageError;
    }
    if (*runCmd) {
        if (windowScale) run.windowScale = *windowScale;
        // The limit can be checked only now, since the window size comes from two flags that may
        // be given in either order. A 720x1280 screen at scale 0.5 gives 360x640. Without --window
        // the size does not matter and is not checked.
        const WindowSize window = WindowSizeFor(run.screen, run.windowScale);
        if (run.window && (window.width > kMaxScreenSide || window.height > kMaxScreenSide)) {
            std::fprintf(stderr, "lumbera: --window-scale: %g makes a %dx%d window; each side is at most %d\n",
                         run.windowScale, window.width, window.height, kMaxScreenSide);
            return kUsageError;
        }
        return RunClient(run);
    }
    if (*packCmd || *publishCmd) {
        PngJpegImageCodec codec;
        // Packing opens the content's fonts only; it needs no default one.
        SdlTtfFontEngine fonts(std::vector<DefaultFontFiles>{});
        const PackServices services{codec, fonts, RegisterShellComponents};
        // The style is picked for standard error because that is where std::cerr, passed to both
        // commands, writes; standard output may be redirected separately.
        const auto style = ProgressBar::StyleFor(STDERR_FILENO);
        return *packCmd ? RunPack(pack, services, std::cout, std::cerr, style)
                        : RunPublish(publish, services, std::cout, std::cerr, style);
    }
    if (*keygenCmd) return RunKeygen(keyFile, std::cout, std::cerr);
    if (*serveCmd) return RunServe(serve);
    // Reached only if a subcommand is registered above without a branch of its own here.
    return kUsageError;
}

} // namespace lumbera
