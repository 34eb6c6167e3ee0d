#pragma once
// HTTP client of the network layer (the web-service calls of the screens):
// one request at a time over libcurl with OpenSSL, HTTPS only, the peer's
// certificate and host name always verified. Its request carries the
// content type, basic authentication and custom headers in the order they
// were added; Get and Post raise ENetError for a status outside 2xx, as the
// protocol error of the original client did.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace net {

// What went wrong with a request. Protocol: the server answered with an
// error status (Status() holds it) or with something that is not HTTP.
enum class TNetErrorKind { Timeout, Tls, Connection, Protocol };

// The one exception of the layer. Its message names the method, the host and
// the path of the request, never its query, headers or body.
class ENetError : public rtl::Exception {
public:
    ENetError(TNetErrorKind kind, std::string message, std::string method, std::string host, std::string path,
              long status = 0, std::string body = {}, int timeoutSeconds = 0);
    TNetErrorKind Kind() const { return kind_; }
    const std::string& Method() const { return method_; }
    const std::string& Host() const { return host_; }  // host[:port]
    const std::string& Path() const { return path_; }
    long Status() const { return status_; }             // HTTP status of a Protocol error, else 0
    const std::string& Body() const { return body_; }   // body that came with the error status
    int TimeoutSeconds() const { return timeoutSeconds_; }  // the limit that ran out (Timeout)

private:
    TNetErrorKind kind_;
    std::string method_, host_, path_;
    long status_;
    std::string body_;
    int timeoutSeconds_;
};

// Connection settings: the CA bundle (empty: the system's store) and the limits.
struct THttpSettings {
    std::string CaFile;
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds Timeout{60000};  // the whole exchange
    size_t MaxResponseBytes = 256u << 20;
};

// Scheme, host[:port], path and query of an absolute URL; raises
// ENetError(Connection) for a URL that is not "https://host...".
struct TUrl {
    std::string Scheme, Authority, Path, Query;
    static TUrl Parse(const std::string& url);
};

// Percent-encodes every byte outside the unreserved set (letters, digits, "-._~").
std::string PercentEncode(const std::string& text);

struct THttpResponse {
    long Status = 0;
    std::string Body;
};

class TIdHTTPRequest {
public:
    void Clear();
    std::string ContentType;
    bool BasicAuthentication = false;
    std::string Username, Password;
    // Added in order; sent after the content type and the authorization.
    void AddCustomHeader(const std::string& name, const std::string& value);
    const std::vector<std::pair<std::string, std::string>>& CustomHeaders() const { return custom_; }

private:
    std::vector<std::pair<std::string, std::string>> custom_;
};

class THttpClient {
public:
    explicit THttpClient(THttpSettings settings = {});
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    TIdHTTPRequest Request;
    const THttpSettings& Settings() const { return settings_; }

    // Sends one request and returns whatever status came back; raises
    // ENetError for timeouts, TLS and connection failures and broken replies.
    THttpResponse Execute(const std::string& method, const std::string& url, const std::string& body = {});
    // The body of a 2xx answer; any other status raises ENetError(Protocol).
    std::string Get(const std::string& url);
    std::string Post(const std::string& url, const std::string& body);
    long ResponseCode() const { return responseCode_; }

private:
    std::string Checked(const std::string& method, const std::string& url, const std::string& body);
    THttpSettings settings_;
    long responseCode_ = 0;
    void* curl_ = nullptr;
};

}  // namespace net
