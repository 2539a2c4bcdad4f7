#pragma once
// A one-shot HTTP listener on 127.0.0.1 for the redirect of a browser sign-in: it answers the
// first GET on its path with a short page and keeps that request's query; other requests get 404.
// Runs on a thread of its own; the main thread polls takeQuery().
#include <memory>
#include <optional>
#include <string>

class LoopbackListener {
  public:
    // Binds a free port; throws std::runtime_error when no port can be had.
    explicit LoopbackListener(std::string path);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const;
    // The query of the one request on the path, once (later calls give nothing).
    std::optional<std::string> takeQuery();
    // Stops listening; no request is answered after this.
    void close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
