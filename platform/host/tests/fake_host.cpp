// A stand-in for the host program in tests. It writes its arguments, each
// ended by a NUL byte, to the file named by FAKE_HOST_RECORD (written whole
// under a temporary name, then renamed, so a reader never sees half of it),
// then behaves as FAKE_HOST_MODE says:
//   (unset)   runs until asked to close (SIGTERM);
//   stubborn  ignores SIGTERM;
//   exit      ends at once with the exit code in FAKE_HOST_EXIT (default 0).
// Asked to close, it first appends FAKE_HOST_CLOSE_TEXT to the file named by
// FAKE_HOST_CLOSE_FILE when both are set, as the host writes its settings
// when it closes. Whatever happens, it ends by itself after a minute, so a
// failed test leaves nothing running.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t closeAsked = 0;

void onTerm(int)
{
    closeAsked = 1;
}

bool writeRecord(const char* path, int argc, char** argv)
{
    const std::string tmp = std::string(path) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    // FAKE_HOST_RECORD_ENV names a variable whose value ends the record.
    if (const char* name = std::getenv("FAKE_HOST_RECORD_ENV"); name && *name) {
        const char* value = std::getenv(name);
        const std::string item = value ? value : "<unset>";
        std::fwrite(item.c_str(), 1, item.size() + 1, f);
    }
    const bool ok = std::fclose(f) == 0;
    return ok && std::rename(tmp.c_str(), path) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = std::getenv("FAKE_HOST_MODE");
    const std::string m = mode ? mode : "";

    // Signal handling is in place before the record appears: a test that
    // has seen the record may close the program at once.
    if (m == "stubborn")
        std::signal(SIGTERM, SIG_IGN);
    else
        std::signal(SIGTERM, onTerm);
    alarm(60);

    if (const char* record = std::getenv("FAKE_HOST_RECORD"); record && *record) {
        if (!writeRecord(record, argc, argv))
            return 2;
    }
    if (m == "exit") {
        const char* code = std::getenv("FAKE_HOST_EXIT");
        return code ? std::atoi(code) : 0;
    }
    while (!closeAsked)
        pause();
    const char* closeFile = std::getenv("FAKE_HOST_CLOSE_FILE");
    const char* closeText = std::getenv("FAKE_HOST_CLOSE_TEXT");
    if (closeFile && *closeFile && closeText) {
        FILE* f = std::fopen(closeFile, "ab");
        if (!f)
            return 3;
        std::fwrite(closeText, 1, std::strlen(closeText), f);
        if (std::fclose(f) != 0)
            return 3;
    }
    return 0;
}
