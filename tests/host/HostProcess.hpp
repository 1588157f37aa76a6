// Runs the whole stack for end-to-end tests: a private platform sandbox, a
// zepsim gateway, an object manager with the built provider on a free port
// (cimhost, or the real owcimomd), and the real wbemcli client.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.hpp"
#include "Zepsim.hpp"

// The test programs check every CIM-XML answer they receive, raw or through
// wbemcli, with a strict parser of its own (benchmarks leave it out).
#ifdef HOSTTEST_STRICT_XML
#include <gtest/gtest.h>

#include "StrictXml.hpp"
#endif

namespace hosttest {

using namespace std::chrono_literals;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

struct Result {
    int status = -1;  // exit status; -1 for a signal
    std::string out;
    std::string err;
};

inline std::ostream& operator<<(std::ostream& o, const Result& r) {
    return o << "exit " << r.status << "\nstdout:\n" << r.out << "stderr:\n" << r.err;
}

// Runs a command line through the shell, capturing both streams.
inline Result runShell(const std::string& command, const std::string& scratch) {
    const std::string errFile = scratch + "/cmd.err";
    Result r;
    FILE* p = popen((command + " 2>" + shellQuote(errFile)).c_str(), "r");
    if (!p) return r;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = readFile(errFile);
    return r;
}

// Reports an answer that is not well-formed XML as a test failure.
inline void checkXmlAnswer(const std::string& xml, const std::string& what) {
#ifdef HOSTTEST_STRICT_XML
    const std::string error = xmlcheck::wellFormednessError(xml);
    if (!error.empty()) ADD_FAILURE() << what << " is not well-formed XML: " << error << "\n" << xml.substr(0, 4000);
#else
    (void)xml;
    (void)what;
#endif
}

// The CIM headers a client sends with a request body, after CIMOperation:
// CIMMethod names the method called, CIMObject the namespace of an intrinsic
// call, or the class or instance a method is called on
// ("namespace:Class.Key=\"value\",..."), '/' and ':' percent-encoded, as
// wbemcli writes them. Read from the body by its text, as the tests write
// bodies; nothing for a body without a call.
inline std::string cimHeadersFor(const std::string& body) {
    auto attribute = [&](const std::string& marker, size_t from, size_t& end) -> std::string {
        const size_t at = body.find(marker, from);
        if (at == std::string::npos) {
            end = std::string::npos;
            return "";
        }
        const size_t start = at + marker.size();
        end = body.find('"', start);
        return end == std::string::npos ? "" : body.substr(start, end - start);
    };
    size_t at = 0;
    const std::string method = attribute("METHODCALL NAME=\"", 0, at);
    if (at == std::string::npos) return "";
    const bool intrinsic = body.compare(body.rfind('<', at) + 1, 1, "I") == 0;
    const size_t nsEnd = body.find("</LOCALNAMESPACEPATH>", at);
    std::string object;
    for (size_t end = at;;) {
        const std::string part = attribute("<NAMESPACE NAME=\"", end, end);
        if (end == std::string::npos || end > nsEnd) break;
        object += (object.empty() ? "" : "/") + part;
    }
    if (!intrinsic && nsEnd != std::string::npos) {
        size_t end = nsEnd;
        const size_t instance = body.find("<INSTANCENAME CLASSNAME=\"", nsEnd);
        if (instance < body.find("<CLASSNAME NAME=\"", nsEnd)) {
            object += ":" + attribute("<INSTANCENAME CLASSNAME=\"", nsEnd, end);
            const size_t nameEnd = body.find("</INSTANCENAME>", end);
            for (char separator = '.';; separator = ',') {
                const std::string key = attribute("<KEYBINDING NAME=\"", end, end);
                if (end == std::string::npos || end > nameEnd) break;
                const size_t keyValue = body.find("<KEYVALUE", end);
                if (keyValue == std::string::npos) break;
                const size_t valueStart = body.find('>', keyValue) + 1;
                const std::string value = body.substr(valueStart, body.find("</KEYVALUE>", valueStart) - valueStart);
                const bool quoted = body.compare(valueStart - 10, 9, "\"numeric\"") != 0;
                object += separator + key + "=" + (quoted ? "\"" + value + "\"" : value);
            }
        } else {
            object += ":" + attribute("<CLASSNAME NAME=\"", nsEnd, end);
        }
    }
    std::string encoded;
    for (char c : object) encoded += c == '/' ? "%2F" : c == ':' ? "%3A" : std::string(1, c);
    return "CIMMethod: " + method + "\r\nCIMObject: " + encoded + "\r\n";
}

// The user the tests speak as (the real object manager authenticates every
// request; cimhost takes the same credentials).
const char kUser[] = "zeptest";
const char kPassword[] = "zeptest-pw";
const char kBasicAuthorization[] = "Basic emVwdGVzdDp6ZXB0ZXN0LXB3";  // base64 of kUser:kPassword

// One HTTP/1.1 connection to a local port, for requests no client would send.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("cannot connect");
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // POSTs body as a CIM operation, with the CIM headers a client sends for
    // it, and returns the answer: its head and its body, a chunked body joined
    // ("" if the connection ends first). An XML body must be well-formed.
    std::string post(const std::string& body) {
        return post(body, "CIMOperation: MethodCall\r\n" + cimHeadersFor(body));
    }
    // The same with these CIM header lines (each ending in CR LF) instead.
    std::string post(const std::string& body, const std::string& cimHeaders) {
        const std::string request = "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml\r\n"
                                    "Authorization: " + std::string(kBasicAuthorization) + "\r\n" + cimHeaders +
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        const size_t headEnd = readUntil("\r\n\r\n", 0);
        if (headEnd == std::string::npos) return "";
        std::string answer = buffer_.substr(0, headEnd + 4);
        size_t at = headEnd + 4;
        const std::string head = answer;
        if (head.find("Transfer-Encoding: chunked") != std::string::npos) {
            // Chunks up to the empty one, then trailers up to an empty line.
            for (;;) {
                const size_t lineEnd = readUntil("\r\n", at);
                if (lineEnd == std::string::npos) break;
                const size_t size = std::stoul(buffer_.substr(at, lineEnd - at), nullptr, 16);
                at = lineEnd + 2;
                if (size == 0) {
                    const size_t end = buffer_.compare(at, 2, "\r\n") == 0 ? at : readUntil("\r\n\r\n", at);
                    if (end != std::string::npos) answer += buffer_.substr(at, end - at);  // the trailers
                    break;
                }
                if (!readAtLeast(at + size + 2)) break;
                answer += buffer_.substr(at, size);
                at += size + 2;
            }
        } else {
            const size_t field = head.find("Content-Length: ");
            const size_t length = field != std::string::npos ? std::stoul(head.substr(field + 16)) : 0;
            readAtLeast(at + length);
            answer += buffer_.substr(at, length);
        }
        buffer_.clear();
        std::string lowerHead = head;
        for (char& c : lowerHead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t type = lowerHead.find("\r\ncontent-type:");
        // An answer with XML in it (an error status may come with none).
        if (type != std::string::npos && lowerHead.find("xml", type) < lowerHead.find("\r\n", type + 2) &&
            answer.size() > head.size())
            checkXmlAnswer(answer.substr(head.size()), "the answer to a raw request");
        return answer;
    }

    // Sends bytes as they are; false once the connection takes no more.
    bool sendRaw(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // What the server sends until it closes the connection (or the deadline
    // passes); empty after a reset.
    std::string readToEnd(std::chrono::milliseconds deadline = 60s) {
        timeval limit{static_cast<time_t>(deadline.count() / 1000), static_cast<suseconds_t>(deadline.count() % 1000 * 1000)};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buf[4096];
        ssize_t n;
        while ((n = recv(fd_, buf, sizeof buf, 0)) > 0) buffer_.append(buf, static_cast<size_t>(n));
        std::string all = n < 0 && errno == ECONNRESET ? "" : buffer_;
        buffer_.clear();
        return all;
    }

private:
    // Reads until the buffer holds marker at or after from; its position, or npos.
    size_t readUntil(const char* marker, size_t from) {
        for (;;) {
            const size_t at = buffer_.find(marker, from);
            if (at != std::string::npos) return at;
            if (!readMore()) return std::string::npos;
        }
    }
    bool readAtLeast(size_t size) {
        while (buffer_.size() < size)
            if (!readMore()) return false;
        return true;
    }
    bool readMore() {
        char buf[4096];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        buffer_.append(buf, static_cast<size_t>(n));
        return true;
    }

    std::string buffer_;
    int fd_;
};

// A port on the loopback address that nothing listens on just now.
inline int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(addr.sin_port);
}

inline bool accepts(int port) {
    try {
        RawConnection c(port);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What a Stack runs: the gateway simulator, the provider's MOF, and either
// cimhost with a provider directory, or the real owcimomd of an OpenWBEM
// installation (prefix) with the provider library. The gateway simulator and
// the object manager are target programs (run through the emulator in a
// cross build); wbemcli and OpenWBEM's MOF compiler owmofc run on this
// machine, owmofc from openwbemToolsPrefix when that is set (a cross build's
// OpenWBEM installation for the build machine).
struct StackPrograms {
    bool realHost = false;
    std::string zepsim, mof, wbemcli = "/usr/bin/wbemcli";
    std::string cimhost, providerDir;           // cimhost
    std::string openwbemPrefix, providerLibrary;  // owcimomd
    std::string openwbemToolsPrefix;              // owmofc, if not openwbemPrefix's
    const char* hostName() const { return realHost ? "owcimomd" : "cimhost"; }
    const std::string& toolsPrefix() const { return openwbemToolsPrefix.empty() ? openwbemPrefix : openwbemToolsPrefix; }
};

// The programs of this build: owcimomd where the build names an OpenWBEM
// installation (OW_PREFIX), else cimhost.
inline StackPrograms buildPrograms() {
    StackPrograms p;
#ifdef ZEPSIM_PATH
    p.zepsim = ZEPSIM_PATH;
    p.mof = MOF_PATH;
#endif
#ifdef OW_PREFIX
    p.realHost = true;
    p.openwbemPrefix = OW_PREFIX;
    p.providerLibrary = PROVIDER_LIBRARY;
#ifdef OW_TOOLS_PREFIX
    p.openwbemToolsPrefix = OW_TOOLS_PREFIX;
#endif
#elif defined(CIMHOST_PATH)
    p.cimhost = CIMHOST_PATH;
    p.providerDir = PROVIDER_DIR;
#endif
    return p;
}

// One sandbox with a gateway and an object manager serving the built
// provider. The object manager's framework name is its program name, so one
// Stack runs at a time in a sandbox; the sandbox is set in this process's
// environment, so one Stack is made at a time.
class Stack {
public:
#ifdef OW_PREFIX
    static constexpr bool kRealHost = true;
#else
    static constexpr bool kRealHost = false;
#endif

    // hostArgs: cimhost's extra options, or owcimomd's extra "key = value" settings.
    explicit Stack(const std::vector<std::string>& simArgs, const std::vector<std::string>& hostArgs = {},
                   const StackPrograms& programs = buildPrograms())
        : programs_(programs) {
        setenv("HUL_MFW_DIR", dir_.path().c_str(), 1);
        setenv("HUL_DIAG_DIR", dir_.path().c_str(), 1);
        unsetenv("HUL_MFW_NAME");
        restartSim(simArgs);
        if (programs_.realHost) startOwcimomd(hostArgs);
        else startCimhost(hostArgs);
    }
    ~Stack() {
        host_.reset();
        sim_.reset();
    }

    // SIGTERM, then the host's exit status (-1 if it did not end by itself).
    int stopHost() { return host_->stop(60s); }
    bool hostAlive() const { return host_->alive(); }

    // A new gateway incarnation with these arguments, after the running one
    // (if any) has ended.
    void restartSim(const std::vector<std::string>& simArgs) {
        sim_.reset();
        std::vector<std::string> args{"--peer", programs_.hostName()};
        args.insert(args.end(), simArgs.begin(), simArgs.end());
        sim_.reset(new testsupport::Zepsim(programs_.zepsim, args));
    }

    // wbemcli with the arguments; a "URL:" prefix in an argument is replaced by the host's URL + ':'.
    Result wbemcli(const std::vector<std::string>& args) const {
        std::string cmd = programs_.wbemcli;
#ifdef HOSTTEST_STRICT_XML
        cmd += " -dx";  // the exchange on standard error, for the check of every answer
#endif
        for (std::string a : args) {
            if (a.rfind("URL", 0) == 0) a = url_ + a.substr(3);
            cmd += " " + shellQuote(a);
        }
        Result r = runShell(cmd, dir_.path());
#ifdef HOSTTEST_STRICT_XML
        r.err = checkedExchange(r.err);
#endif
        return r;
    }

    // Lines of wbemcli ein for the class (0 when it fails).
    size_t count(const std::string& cls) const {
        const Result r = wbemcli({"ein", "URL:" + cls});
        if (r.status != 0) return 0;
        size_t n = 0;
        for (char c : r.out) n += c == '\n';
        return n;
    }

    // POSTs a CIM-XML body on a connection of its own, with the test's credentials.
    std::string post(const std::string& body) const { return RawConnection(port_).post(body); }

    testsupport::Zepsim& sim() { return *sim_; }
    std::string log() const { return readFile(logFile()); }
    std::string logFile() const { return dir_.file(std::string(programs_.hostName()) + ".log"); }
    // The namespace URL with the test's credentials.
    const std::string& url() const { return url_; }
    // How wbemcli writes the namespace before a path: host:port/namespace.
    std::string location() const { return "127.0.0.1:" + std::to_string(port_) + "/root/cimv2"; }
    int port() const { return port_; }
    const std::string& scratch() const { return dir_.path(); }

private:
    // wbemcli's standard error with the exchange -dx adds taken out, after each
    // XML answer in it is checked. The exchange: "To server: " and the request
    // up to its </CIM> line, then "From server: " before each header line of
    // the answer and before its body (Content-Length bytes, else up to its
    // </CIM> line), and a line break.
    static std::string checkedExchange(const std::string& err) {
        const std::string to = "To server: ", from = "From server: ";
        std::string rest;
        size_t length = std::string::npos;
        size_t at = 0;
        while (at < err.size()) {
            size_t lineEnd = err.find('\n', at);
            lineEnd = lineEnd == std::string::npos ? err.size() : lineEnd + 1;
            if (err.compare(at, to.size(), to) == 0) {
                // The request, up to the end of its line with </CIM>.
                const size_t cimEnd = err.find("</CIM>", at);
                const size_t end = cimEnd == std::string::npos ? std::string::npos : err.find('\n', cimEnd);
                at = end == std::string::npos ? err.size() : end + 1;
                continue;
            }
            if (err.compare(at, from.size(), from) != 0) {
                rest.append(err, at, lineEnd - at);
                at = lineEnd;
                continue;
            }
            const size_t start = at + from.size();
            if (err.compare(start, 1, "<") != 0) {
                const std::string field = "Content-Length: ";
                if (err.compare(start, field.size(), field) == 0) length = std::stoul(err.substr(start + field.size()));
                at = lineEnd;
                continue;
            }
            size_t end = start + length;
            if (length == std::string::npos || end > err.size()) {
                end = err.find("</CIM>", start);
                end = end == std::string::npos ? err.size() : std::min(err.find('\n', end), err.size());
            }
            checkXmlAnswer(err.substr(start, end - start), "an answer to wbemcli");
            at = std::min(end + (err.compare(end, 1, "\n") == 0 ? 1 : 0), err.size());
            length = std::string::npos;
        }
        return rest;
    }

    // A private owcimomd: its own configuration, repository and provider
    // directory, loopback and a free port, simple authentication; the CIM
    // qualifiers and the provider's classes loaded with owmofc.
    void startOwcimomd(const std::vector<std::string>& settings) {
        const std::string ow = programs_.openwbemPrefix;
        port_ = freePort();
        const std::string data = dir_.file("repository"), providers = dir_.file("providers");
        mkdir(data.c_str(), 0700);
        mkdir(providers.c_str(), 0700);
        if (symlink(programs_.providerLibrary.c_str(), (providers + "/libQEL_ZEPProvider.so").c_str()) != 0)
            throw std::runtime_error("cannot link the provider library");
        writeFile(dir_.file("passwd"), std::string(kUser) + ":" + kPassword + "\n");
        // The daemon takes the first of two lines with the same key: a
        // setting of the caller's replaces the default of that key.
        std::vector<std::pair<std::string, std::string>> config{
            {"http_server.http_port", std::to_string(port_)},
            {"http_server.https_port", "-1"},
            {"http_server.listen_addresses", "127.0.0.1"},
            {"http_server.use_UDS", "false"},
            {"http_server.use_digest", "false"},
            // Where the daemon finds its own parts.
            {"owcimomd.services_path", ow + "/lib/openwbem/services"},
            {"owcimomd.request_handler_path", ow + "/lib/openwbem/requesthandlers"},
            {"owcimomd.provider_ifc_libs", ow + "/lib/openwbem/provifcs"},
            {"owcimomd.owlibdir", ow + "/lib/openwbem"},
            {"owcimomd.libexecdir", ow + "/libexec/openwbem"},
            {"owcimomd.wql_lib", ow + "/lib/libowwql.so"},
            {"owcimomd.authentication_module", ow + "/lib/openwbem/authentication/libsimpleauthentication.so"},
            {"simple_auth.password_file", dir_.file("passwd")},
            {"owcimomd.allowed_users", "*"},
            {"owcimomd.datadir", data},
            // Its own C++ providers, the idle unloader among them, and ours.
            {"cppprovifc.prov_location", ow + "/lib/openwbem/c++providers:" + providers},
            {"cppprovifc.prov_TTL", "-1"},
            {"log.main.type", "null"},
        };
        for (const std::string& line : settings) {
            const size_t equals = line.find('=');
            const std::string key = line.substr(0, line.find_last_not_of(' ', equals - 1) + 1);
            const std::string value = equals == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', equals + 1));
            bool replaced = false;
            for (auto& item : config)
                if (item.first == key) item.second = value, replaced = true;
            if (!replaced) config.emplace_back(key, value);
        }
        std::string text;
        for (const auto& item : config) text += item.first + " = " + item.second + "\n";
        writeFile(dir_.file("owcimomd.conf"), text);
        // In its own directory: the daemon keeps its pid file in the working
        // directory. The shell is this machine's; the daemon is a target program.
        std::string daemon;
        for (const std::string& word : testsupport::launchCommand({ow + "/sbin/owcimomd", "-d", "-c", dir_.file("owcimomd.conf")}))
            daemon += shellQuote(word) + " ";
        host_.reset(new testsupport::ChildProcess(
            {"/bin/sh", "-c", "cd " + shellQuote(dir_.path()) + " && exec " + daemon + ">" + shellQuote(logFile()) + " 2>&1"},
            {}, testsupport::Program::BuildMachine));
        if (!testsupport::waitUntil([&] { return accepts(port_) || !hostAlive(); }, 60s) || !hostAlive())
            throw std::runtime_error("owcimomd did not start; log:\n" + log());
        url_ = "http://" + std::string(kUser) + ":" + kPassword + "@" + location();
        const std::string tools = programs_.toolsPrefix();
        for (const std::string& mof : {tools + "/share/openwbem/schemas/cim28/Core28_Qualifiers.mof", programs_.mof}) {
            const Result r = runShell(shellQuote(tools + "/bin/owmofc") + " -c -u " + shellQuote(url_) + " " + shellQuote(mof),
                                      dir_.path());
            if (r.status != 0) throw std::runtime_error("owmofc " + mof + " failed:\n" + r.out + r.err);
        }
    }

    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream out(path);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + path);
    }

    void startCimhost(const std::vector<std::string>& extra) {
        const std::string portFile = dir_.file("port");
        std::vector<std::string> argv{programs_.cimhost, "--port", "0", "--port-file", portFile, "--log", logFile(),
                                      "--providers", programs_.providerDir, "--mof", programs_.mof};
        // cimhost authenticates every request: the test's user, in a password
        // file that cimhost writes, unless the caller chose otherwise.
        if (std::find(extra.begin(), extra.end(), "--no-auth") == extra.end() &&
            std::find(extra.begin(), extra.end(), "--password-file") == extra.end()) {
            const std::string passwords = dir_.file("passwd");
            std::string addUser = "echo " + shellQuote(kPassword) + " |";
            for (const std::string& word : testsupport::launchCommand({programs_.cimhost, "--add-user", passwords, kUser}))
                addUser += " " + shellQuote(word);
            const Result r = runShell(addUser, dir_.path());
            if (r.status != 0) throw std::runtime_error("cimhost --add-user failed:\n" + r.out + r.err);
            argv.insert(argv.end(), {"--password-file", passwords});
        }
        argv.insert(argv.end(), extra.begin(), extra.end());
        host_.reset(new testsupport::ChildProcess(argv));
        std::string port;
        if (!testsupport::waitUntil([&] {
                port = readFile(portFile);
                return !port.empty() || !hostAlive();
            }, 60s) || port.empty())
            throw std::runtime_error("cimhost did not start; log:\n" + log());
        port_ = std::stoi(port);
        url_ = "http://" + std::string(kUser) + ":" + kPassword + "@" + location();
    }

    const StackPrograms programs_;
    testsupport::ScratchDir dir_;
    std::unique_ptr<testsupport::Zepsim> sim_;
    std::unique_ptr<testsupport::ChildProcess> host_;
    std::string url_;
    int port_ = 0;
};

}  // namespace hosttest
