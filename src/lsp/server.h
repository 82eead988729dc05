// The language server: JSON-RPC requests and notifications of the Language
// Server Protocol in, responses and published diagnostics out, over the
// documents an editor has open. Every answer comes from the deck model of
// the document (one first pass with the deck check), made again when the
// document has changed and an answer needs it; a change's diagnostics come
// from the check's pass alone, so that typing does not wait on the model.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "check/rules.h"
#include "lsp/message_reader.h"
#include "lsp/positions.h"
#include "model/deck_model.h"

namespace takeoff::lsp {

class Server {
 public:
  // `send` writes one message body (the framing is added by it); false when
  // the client can no longer be written to.
  using Send = std::function<bool(const std::string& body)>;
  explicit Server(Send send);
  ~Server();

  // Takes bytes from the client; true while the server goes on. Publishes
  // the diagnostics of changed documents once every whole message fed so
  // far has been handled.
  bool feed(std::string_view bytes);
  // The input has ended (or `exit` came): the process's exit status.
  int exitStatus() const { return shutdown_ ? 0 : 1; }
  bool exited() const { return exited_; }

  // One message body, as the reader hands it out (for tests and the fuzzer).
  void handle(const std::string& body);
  void publishChanged();

 private:
  struct Document;
  struct Impl;

  MessageReader reader_;
  Send send_;
  std::unique_ptr<Impl> impl_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

}  // namespace takeoff::lsp
