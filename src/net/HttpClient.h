#pragma once

#include <QObject>
#include <memory>
#include <string>

namespace quelmor {

class DocumentSink;

// A synchronous HTTP/1.0 GET client. get() returns only when the transfer has
// ended; meanwhile it runs a nested event loop, so the window keeps painting
// and can be closed, and the transfer's sink is fed from inside it. A request
// to terminate abandons the transfer under way and every later one at its start.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // Relocations followed per get() at most; the answer after which the limit
    // is reached ends the transfer without an error and without a document.
    static constexpr int kMaxRelocations = 5;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Fetches the 8-bit address, following the relocations it leads to, into
    // the sink and returns the status of the last answer. Only the body at the
    // final location reaches the sink; a relocation's body is dropped unread.
    // Raises HttpError when the transfer fails or ends in an error status (400
    // and above but for 401 and 407), after the answer's body reached the sink;
    // a sink's own exception ends the transfer but never comes out of here. A
    // get() called while another runs is refused with HttpError.
    int get(const std::string& url, DocumentSink& sink);

private:
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace quelmor
