#pragma once

#include <QObject>
#include <QTcpServer>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QTcpSocket;

// A small web server on 127.0.0.1 for one test: it answers each request path
// with what the test put there (404 otherwise), closes the connection after
// every answer, and records the paths asked for in order.
class CatalogueServer : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        std::string reason = "OK";
        std::string body;
        std::string extraHeaders; // whole header lines, each ending in CR LF
        bool hold = false;        // accept the request and never answer
    };

    CatalogueServer();

    std::string url(const std::string& path) const;
    void put(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }
    void put(const std::string& path, std::string body)
    {
        put(path, Answer{200, "OK", std::move(body), {}, false});
    }

    const std::vector<std::string>& requests() const { return requests_; }
    // Called with each request path as it arrives, before the answer.
    std::function<void(const std::string& path)> onRequest;

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer server_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
};
