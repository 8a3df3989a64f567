// A fresh folder of a test's own under the system's temporary folder, made
// with an unguessable name (mkdtemp) and removed with everything in it when
// the test ends. For the tests that write files, FIFOs and sockets (no Qt;
// POSIX systems).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quiventa::testing {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quiventa-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern + ": " +
                                     std::strerror(errno));
        path_ = pattern;
    }
    ~TemporaryFolder() {
        for (const int socket : sockets_)
            ::close(socket);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

    // Writes `bytes` as the file `name` in the folder; its path.
    std::string write(const std::string &name, std::string_view bytes) const {
        const std::string file = (path_ / name).string();
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + file);
        return file;
    }

    // A FIFO named `name` in the folder; its path.
    std::string makeFifo(const std::string &name) const {
        const std::string file = (path_ / name).string();
        if (::mkfifo(file.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + file + ": " + std::strerror(errno));
        return file;
    }

    // A Unix socket bound to the name `name` in the folder, open until the
    // folder is removed; its path.
    std::string makeSocket(const std::string &name) {
        const std::string file = (path_ / name).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (file.size() >= sizeof address.sun_path)
            throw std::runtime_error("the socket's path is too long: " + file);
        file.copy(address.sun_path, file.size());
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (socket < 0)
            throw std::runtime_error(std::string("cannot make a socket: ") + std::strerror(errno));
        sockets_.push_back(socket);
        if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind a socket to " + file + ": " +
                                     std::strerror(errno));
        return file;
    }

private:
    std::filesystem::path path_;
    std::vector<int> sockets_;
};

} // namespace quiventa::testing
