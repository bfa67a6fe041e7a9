// Decoding with OpenJPEG in a child process. The system's OpenJPEG asserts on some damaged
// high-throughput code blocks, and a failed assertion ends the process that holds the library;
// in a child it ends the child, and the file is refused like any other damaged one.
//
// The child decodes and writes its result to a pipe: a status byte, then either the number of
// components and each component (width, height, maxval, signedness and its samples) or the
// index of its failure text. The parent takes nothing it has not checked.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include "CRasterStream.h"
#include "JasPerImage.h"

namespace jasper {
namespace {

constexpr const char* kBadData = "error: cannot load image data";
constexpr const char* kNoMemory = "error: cannot allocate memory";
// The failures the child can report, by index.
constexpr const char* kFailures[] = {kBadData, kNoMemory, "error: too much components",
                                     "cannot initialize jasper",
                                     "error: cannot open standard input"};
constexpr uint8_t kDecoded = 0xFF;

bool WriteAllTo(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAllFrom(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

uint8_t FailureIndex(const char* text) {
    for (size_t i = 0; i < std::size(kFailures); ++i)
        if (std::strcmp(kFailures[i], text) == 0) return static_cast<uint8_t>(i);
    return 0;
}

struct ComponentHeader {
    uint32_t width, height, maxval, sgnd;
};

// The child: decodes and reports; it never returns. Only the signals of a failed assertion or
// a fault keep their plain effect (no handler of the program runs, no core file is written),
// and the library's messages stay inside.
[[noreturn]] void DecodeInChild(CRasterStream& source, Kind kind, int out) {
    for (int number : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) signal(number, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    uint8_t failure = 0;
    try {
        Image image;
        ReadOpenJpeg(source, kind, image);
        const uint8_t head[2] = {kDecoded, static_cast<uint8_t>(image.comps.size())};
        bool sent = WriteAllTo(out, head, sizeof(head));
        for (const Component& c : image.comps) {
            const ComponentHeader h{c.width, c.height, c.maxval, c.sgnd ? 1u : 0u};
            sent = sent && WriteAllTo(out, &h, sizeof(h)) &&
                   WriteAllTo(out, c.data.data(), c.data.size() * sizeof(int32_t));
        }
        _exit(sent ? 0 : 1);
    } catch (const JasPerFailure& f) {
        failure = FailureIndex(f.text);
    } catch (const std::bad_alloc&) {
        failure = FailureIndex(kNoMemory);
    } catch (...) {
    }
    WriteAllTo(out, &failure, 1);
    _exit(0);
}

// The parent's side of the pipe: the child's image, or its failure.
void Receive(int in, Image& image) {
    uint8_t status = 0;
    if (!ReadAllFrom(in, &status, 1)) throw JasPerFailure{kBadData};
    if (status != kDecoded)
        throw JasPerFailure{status < std::size(kFailures) ? kFailures[status] : kBadData};
    uint8_t count = 0;
    if (!ReadAllFrom(in, &count, 1) || count == 0) throw JasPerFailure{kBadData};
    if (count > 64) throw JasPerFailure{"error: too much components"};
    uint64_t total = 0;
    for (uint8_t k = 0; k < count; ++k) {
        ComponentHeader h{};
        if (!ReadAllFrom(in, &h, sizeof(h)) || h.maxval == 0 || h.sgnd > 1)
            throw JasPerFailure{kBadData};
        total += uint64_t{h.width} * h.height;
        if (total > kMaxSamples) throw JasPerFailure{kNoMemory};
        Component c = MakeComponent(h.width, h.height, h.maxval, h.sgnd != 0, kNoMemory);
        if (!ReadAllFrom(in, c.data.data(), c.data.size() * sizeof(int32_t)))
            throw JasPerFailure{kBadData};
        image.comps.push_back(std::move(c));
    }
}

// Waits for the child; true when it ended by itself and without failure.
bool Reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void ReadOpenJpegApart(CRasterStream& source, Kind kind, Image& image) {
    const long start = source.Tell();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw JasPerFailure{kNoMemory};
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        throw JasPerFailure{kNoMemory};
    }
    if (child == 0) {
        close(fds[0]);
        DecodeInChild(source, kind, fds[1]);
    }
    close(fds[1]);
    const char* failure = nullptr;
    try {
        Receive(fds[0], image);
    } catch (const JasPerFailure& f) {
        failure = f.text;
    } catch (const std::bad_alloc&) {
        failure = kNoMemory;
    }
    // A child that still writes is stopped; one that ended by a signal failed.
    if (failure) kill(child, SIGKILL);
    close(fds[0]);
    const bool clean = Reap(child);
    // The child read the same stream: its position is set again from here.
    source.Seek(start, 0);
    if (failure) throw JasPerFailure{failure};
    if (!clean) throw JasPerFailure{kBadData};
}

}  // namespace jasper
