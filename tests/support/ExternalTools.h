#pragma once
// Independent image tools used by interoperability tests when they are installed:
// ImageMagick's convert/identify and Pillow under the system's Python.
//
// Every external program runs through System or Output, in the C locale: the developer's
// locale is no business of the tools (ImageMagick 6 crashes under a Turkish one, and others
// would write numbers with a decimal comma).

#include <cstdio>
#include <cstdlib>
#include <string>

namespace external {

// A shell command that runs in the C locale, all of it (every command of a list or pipe).
inline std::string InCLocale(const std::string& command) { return "export LC_ALL=C; " + command; }

// Runs a shell command in the C locale; the exit status as std::system gives it.
inline int System(const std::string& command) { return std::system(InCLocale(command).c_str()); }

// Runs a shell command in the C locale; what it writes to standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(InCLocale(command).c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// A word for the shell, in single quotes.
inline std::string Quote(const std::string& s) {
    std::string quoted = "'";
    for (const char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline bool CommandExists(const std::string& name) {
    return System("command -v " + name + " >/dev/null 2>&1") == 0;
}

// The system Python with Pillow (Debian's python3-pil), or "" when there is none.
inline std::string PillowPython() {
    static const std::string python = [] {
        for (const char* candidate : {"/usr/bin/python3", "python3"}) {
            const std::string probe = std::string(candidate) + " -c 'import PIL' >/dev/null 2>&1";
            if (System(probe) == 0) return std::string(candidate);
        }
        return std::string();
    }();
    return python;
}

// Debian's ImageMagick, called by full path: a wrapper of the same name may come first on PATH.
inline const std::string kConvert = "/usr/bin/convert";
inline const std::string kIdentify = "/usr/bin/identify";

inline bool HaveImageMagick() { return CommandExists(kConvert) && CommandExists(kIdentify); }

// Runs a shell command; true when it exited with 0. Output is discarded.
inline bool Run(const std::string& command) { return System(command + " >/dev/null 2>&1") == 0; }

}  // namespace external
