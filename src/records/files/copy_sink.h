// A sink that passes every byte on and keeps a copy: the PDF draws the
// reports as printed from the very bytes their files received (held in a
// temporary file past a mebibyte, records::HeldBytes).
#pragma once

#include <memory>
#include <string>

#include "records/files/output_channel.h"
#include "records/files/spool.h"

namespace takeoff::records {

template <class Copy>
class CopySinkInto : public ByteSink {
 public:
  CopySinkInto(std::unique_ptr<ByteSink> target, Copy& copy)
      : target_(std::move(target)), copy_(copy) {}
  bool write(const char* data, std::size_t size) override {
    copy_.append(std::string_view(data, size));
    return target_->write(data, size);
  }
  bool close() override { return target_->close(); }
  bool handOver(ByteBuffer& buffer, std::size_t size, bool last) override {
    copy_.append(std::string_view(buffer.data(), size));
    return target_->handOver(buffer, size, last);
  }
  bool settle() override { return target_->settle(); }
  std::uint64_t formerBytes() const override { return target_->formerBytes(); }
  bool writeAfter(ByteSink& before) override { return target_->writeAfter(before); }

 private:
  std::unique_ptr<ByteSink> target_;
  Copy& copy_;
};

using CopySink = CopySinkInto<std::string>;
using HeldCopySink = CopySinkInto<HeldBytes>;

// A sink that keeps nothing: the reports of a run made for its other outputs only.
class DiscardSink : public ByteSink {
 public:
  bool write(const char*, std::size_t) override { return true; }
};

}  // namespace takeoff::records
