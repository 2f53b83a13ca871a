// veltrimConvert: converts the equations of one RTF file into another with the engine, from the command line.
// The engine deletes the file it loads, so it is handed a second name of the input (driverFiles.h); an output file is
// written beside the one named and put in its place once whole, a pipe or device is written as it is: the user's
// input is never changed, and a failed or interrupted run changes no file of the user's.
#include "driverFiles.h"
#include "inputGuard.h"
#include "rtf/conversionOptions.h"
#include "rtf/rtfJob.h"
#include "rtf/rtfOutput.h"
#include "rtf/statusLine.h"
#include "runFiles.h"

#include <cstdio>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
enum ExitCode {
    ExitOk = 0,
    ExitFailed = 1, // the input could not be read or the output not written
    ExitUsage = 2,  // the command line is not understood
};

struct DriverOptions {
    ConversionOptions conversion;
    bool progress = false;
    fs::path input;
    fs::path output;
};

// The usage and the options, one per line as "  NAME[=VALUES]  what it does (default D)"; the README's option table
// shows the same names, values and defaults, which the driver's test checks.
const char kUsage[] =
    "usage: veltrimConvert [options] INPUT.rtf OUTPUT.rtf   (OUTPUT -: the standard output)\n"
    "  --format=math|eq3           the equations' target: math (Office Math) or eq3 (Equation\n"
    "                              Editor 3.x objects) (default math)\n"
    "  --force-unicode=0|1         \"Force Unicode\" (default 1)\n"
    "  --restore-broken=0|1        \"Restore broken equations\" (default 0)\n"
    "  --allow-mathtype-fonts=0|1  \"Allow MathType fonts\" (default 0)\n"
    "  --progress                  show the percentage processed (default off)\n"
    "  -h, --help                  print this help and end\n"
    "Switches also take on and off. Exit codes: 0 converted, 1 failed, 2 command line not understood.\n";

bool parseSwitch(const std::string& argument, const std::string& name, int32_t& value) {
    if (argument == name + "=1" || argument == name + "=on")
        value = 1;
    else if (argument == name + "=0" || argument == name + "=off")
        value = 0;
    else
        return false;
    return true;
}

// What the command line asks for.
enum class Request {
    Convert = 0, // the options and both files are read
    Help,        // -h or --help: the usage goes to the standard output
    Invalid,     // the command line is not understood; the reason is printed
};

Request parseArguments(const std::vector<fs::path>& arguments, DriverOptions& options) {
    std::vector<fs::path> files;
    for (const fs::path& argument : arguments) {
        const std::string text = argument.u8string();
        if (text == "-h" || text == "--help")
            return Request::Help;
        if (text.rfind("--", 0) != 0) {
            files.push_back(argument);
            continue;
        }
        if (text == "--format=math")
            options.conversion.eqVersion = EquationFormat::MicrosoftEquation;
        else if (text == "--format=eq3")
            options.conversion.eqVersion = EquationFormat::EquationEditor3;
        else if (text == "--progress")
            options.progress = true;
        else if (!parseSwitch(text, "--force-unicode", options.conversion.isUniPrime) &&
                 !parseSwitch(text, "--restore-broken", options.conversion.isOleRestore) &&
                 !parseSwitch(text, "--allow-mathtype-fonts", options.conversion.isEuclid)) {
            std::fprintf(stderr, "veltrimConvert: unknown option %s\n", text.c_str());
            return Request::Invalid;
        }
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "veltrimConvert: give one input and one output file\n");
        return Request::Invalid;
    }
    options.input = files[0];
    options.output = files[1];
    return Request::Convert;
}

void printProgress(const wchar_t* text) {
    std::fprintf(stderr, "\r%ls", text);
}

int fail(const char* message, const fs::path& path) {
    std::fprintf(stderr, "veltrimConvert: %s: %s\n", message, path.u8string().c_str());
    return ExitFailed;
}

const char* onOff(int32_t value) {
    return value ? "on" : "off";
}

int convert(const DriverOptions& options) {
    std::error_code error;
    if (!fs::is_regular_file(options.input, error))
        return fail("cannot read the input file", options.input);
    const uintmax_t size = fs::file_size(options.input, error);
    if (error)
        return fail("cannot read the input file", options.input);
    if (size > uintmax_t(kMaxSourceRtfBytes))
        return fail("the input file is too large (the engine reads documents below 2 GB)", options.input);

    HandOver handOver;
    if (!handOver.make(options.input))
        return fail("cannot copy the input file to the temporary folder", options.input);
    Output output;
    if (!output.open(options.output) || !openOutputRtfFile(output.takeWriter()))
        return fail("cannot write the output file", options.output);
    // A pipe or device keeps what reached it before a failure.
    const char* const noOutput =
        output.way() == Output::Way::Replaced ? "; no output written" : "; the output is incomplete";

    setConversionOptions(options.conversion);
    if (options.progress)
        setStatusLineHook(printProgress);
    armInputGuard(output.namedNewFile(), ExitFailed);
    const RtfJobResult job = runRtfJob(handOver.path());
    disarmInputGuard();
    // From here on every failure leaves a replaced output as it was: the new file goes with its record.
    const bool written = closeOutputRtfFile();
    if (job.status == RtfJobStatus::LoadFailed)
        return fail(sourceLoadStatusText(job.load), options.input);
    if (!written)
        return fail((std::string("writing the output file failed") + noOutput).c_str(), options.output);
    if (job.status != RtfJobStatus::Ok) {
        const std::string reason =
            std::string(rtfJobStatusText(job.status)) + " (at byte " + std::to_string(job.offset) + ")" + noOutput;
        return fail(reason.c_str(), options.output);
    }
    switch (output.finish()) {
    case Output::End::Ok:
        break;
    case Output::End::Failed:
        return fail("cannot put the output file in place; no output written", options.output);
    case Output::End::LeftAside:
        std::fprintf(stderr,
                     "veltrimConvert: the system removed the output file but did not put the new one in its "
                     "place; the converted document is %s\n",
                     output.leftAside().u8string().c_str());
        return ExitFailed;
    }
    if (options.progress)
        std::fprintf(stderr, "\rDone.            \n");

    // The summary keeps out of a document that goes to the standard output.
    FILE* const summary = output.way() == Output::Way::Streamed ? stderr : stdout;
    std::fprintf(summary, "Equation format: %s\n",
                 writesEquationEditor3(options.conversion) ? "Equation Editor 3.x" : "Microsoft Equation");
    std::fprintf(summary, "Equations converted: %d\n", int(job.converted));
    std::fprintf(summary, "Force Unicode: %s\n", onOff(options.conversion.isUniPrime));
    std::fprintf(summary, "Restore broken equations: %s\n", onOff(options.conversion.isOleRestore));
    std::fprintf(summary, "Allow MathType fonts: %s\n", onOff(options.conversion.isEuclid));
    return ExitOk;
}

int run(const std::vector<fs::path>& arguments) {
    DriverOptions options;
    switch (parseArguments(arguments, options)) {
    case Request::Convert:
        break;
    case Request::Help:
        std::fputs(kUsage, stdout);
        return ExitOk;
    case Request::Invalid:
        std::fputs(kUsage, stderr);
        return ExitUsage;
    }
    removeRunFilesWhenInterrupted();
    return convert(options);
}

template <typename Char> int guardedMain(int argc, Char** argv) {
    try {
        std::vector<fs::path> arguments(argv + 1, argv + argc);
        return run(arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltrimConvert: %s\n", e.what());
        return ExitFailed;
    }
}
} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return guardedMain(argc, argv);
}
#else
int main(int argc, char** argv) {
    return guardedMain(argc, argv);
}
#endif
