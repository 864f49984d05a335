#include "test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace server_test {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cube-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

namespace {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, const std::string& stderrPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutFd >= 0) dup2(stdoutFd, 1);
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> options) {
    static int counter = 0;
    stderrPath_ =
        (std::filesystem::temp_directory_path() /
         ("cube-server-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".err"))
            .string();
    std::vector<std::string> argv{CUBE_SERVER_BIN,
                                  "--port",
                                  "0",
                                  "--geoip",
                                  CUBE_SERVER_TEST_DATA "/geoip",
                                  "--geoip6",
                                  CUBE_SERVER_TEST_DATA "/geoip6"};
    argv.insert(argv.end(), options.begin(), options.end());
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_ = Spawn(argv, pipeFds[1], stderrPath_);
    close(pipeFds[1]);
    std::string line;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipeFds[0]);  // later output goes nowhere; the server does not print more to stdout
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("the server did not start: " + line + "\n" + Stderr());
    port_ = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(stderrPath_, ignored);
}

void ServerProcess::Signal(int signal) const {
    kill(pid_, signal);
}

int ServerProcess::Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string ServerProcess::Stderr() const {
    return ReadFile(stderrPath_);
}

RedisProcess::RedisProcess(int port) {
    port_ = port ? port : FreePort();
    pid_ = Spawn(
        {"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir",
         dir_.Path(), "--save", "", "--appendonly", "no", "--logfile", dir_.Path() + "/redis.log"},
        -1, dir_.Path() + "/redis.log");
    for (int i = 0; i < 500; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        if (up) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("redis-server did not start (is it installed?)");
}

RedisProcess::~RedisProcess() {
    Stop();
}

void RedisProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

HttpAnswer Send(int port, const std::string& method, const std::string& target,
                const std::string& body, const std::map<std::string, std::string>& headers) {
    HttpAnswer answer;
    try {
        boost::asio::io_context io;
        beast::tcp_stream stream(io);
        stream.expires_after(std::chrono::seconds(5));
        stream.connect(
            tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
        http::request<http::string_body> req(http::string_to_verb(method), target, 11);
        if (req.method() == http::verb::unknown) req.method_string(method);
        req.set(http::field::host, "127.0.0.1");
        for (const auto& [name, value] : headers) req.set(name, value);
        req.body() = body;
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        http::read(stream, buffer, parser);
        auto& res = parser.get();
        answer.status = res.result_int();
        answer.body = res.body();
        for (const auto& field : res) {
            std::string name(field.name_string());
            for (auto& ch : name) ch = static_cast<char>(std::tolower(ch));
            answer.headers[name] = std::string(field.value());
        }
    } catch (const std::exception&) {
        answer.status = 0;
    }
    return answer;
}

std::map<std::string, std::string> Device::Auth() const {
    return {{"Authorization", "Device " + PercentEncode(id) + ":" + secret}};
}

Device Register(int port, const std::string& id) {
    const HttpAnswer a = Send(port, "POST", "/register/" + PercentEncode(id));
    EXPECT_EQ(a.status, 201) << a.body;
    const auto j = a.Json();
    return {id, j.is_object() ? j.value("secret", "") : ""};
}

std::string PercentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace server_test

namespace server_test {

RawConnection::RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    timeval tv{0, 200000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

RawConnection::~RawConnection() {
    close(fd_);
}

bool RawConnection::Write(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

std::string RawConnection::ReadUntilClosed(std::chrono::milliseconds limit) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            closedByPeer_ = true;
            break;
        }
    }
    return text;
}

std::string RawConnection::ReadAnswer(std::chrono::milliseconds limit) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        const size_t head = text.find("\r\n\r\n");
        if (head != std::string::npos) {
            const size_t at = text.find("Content-Length: ");
            const size_t length = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
            if (text.size() >= head + 4 + length) return text;
        }
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
    }
    return text;
}

}  // namespace server_test
