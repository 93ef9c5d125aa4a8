// Cuts a byte stream of JSON objects sent back to back without a separator (Kodi's JSON-RPC over
// TCP) into one text per object, by counting brackets outside strings.
#ifndef IMMERSA_TOOLS_JSONOBJECTSTREAM_H
#define IMMERSA_TOOLS_JSONOBJECTSTREAM_H

#include <cstddef>
#include <string>
#include <string_view>

namespace immersa::tool {

class JsonObjectStream {
  public:
    // An object longer than this is not from Kodi's protocol as the follower uses it.
    static constexpr std::size_t kMaxObjectBytes = 1 << 20;

    void append(std::string_view bytes) { buffer_.append(bytes); }
    // Takes the next complete object's text. False when none is complete yet, or when the
    // stream holds something that is no object (then broken() is true and stays true).
    bool next(std::string& object);
    bool broken() const { return broken_; }
    // Part of an object has come, the rest not yet.
    bool holdsPart() const;

  private:
    std::string buffer_;
    std::size_t scanned_ = 0;  // how far into buffer_ the current object has been scanned
    long depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool broken_ = false;
};

}  // namespace immersa::tool

#endif
