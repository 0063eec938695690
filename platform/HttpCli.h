#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quelmor {

// A synchronous HTTP/1.0 GET client. Get() returns only when the transfer has
// ended; meanwhile it runs a nested event loop, so the window keeps painting
// and can be closed, and the document events fire from inside it.
//
// For every answer with a body: one OnDocBegin at the first body bytes,
// OnDocData for each piece in order, one OnDocEnd when the body is complete or
// the connection ends after the body began. Failures and error statuses raise
// EHttpException from Get(). An exception thrown by an event handler never
// reaches the caller: the connection is dropped and the transfer ends. A Get
// called while another runs is refused with EHttpException.
class THttpCli : public QObject
{
    Q_OBJECT
public:
    // Relocations followed per Get at most; the answer after which the limit
    // is reached ends the transfer without an exception.
    static constexpr int LocationChangeMaxCount = 5;

    explicit THttpCli(QObject* parent = nullptr);
    ~THttpCli() override;

    // The address of the next Get(), as 8-bit text.
    std::string URL;

    std::function<void(THttpCli& sender)> OnDocBegin;
    std::function<void(THttpCli& sender, const char* data, std::int32_t count)> OnDocData;
    std::function<void(THttpCli& sender)> OnDocEnd;

    void Get();

    // Status code of the last answer of the last Get; 0 when it got none.
    int StatusCode() const;

private:
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace quelmor
