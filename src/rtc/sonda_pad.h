// Finding webrtcbin's inner elements, and watching the packets that pass their pads without
// touching them.
#pragma once

#include <functional>
#include <vector>

#include "rtc/gst_ptr.h"

namespace quorva {

// Whether the element was made by the factory `fabrica` ("sctpenc", "nicesrc"...).
bool daFabrica(GstElement* e, const char* fabrica);

// The pad named `nomePad` of every element made by the factory `fabrica` inside `bin`, at any depth.
std::vector<ObjetoGst<GstPad>> padsInternos(GstElement* bin, const char* fabrica, const char* nomePad);

// A probe that sees every buffer passing a pad (each buffer of a buffer list), until this object goes.
// The callback says whether the buffer goes on (a buffer list is dropped as a whole when the callback
// drops any of its buffers). It runs on the pad's streaming thread with a lock shared by all probes
// held: it must be quick and take no lock. It may still be running when the destructor returns,
// never later.
class SondaPad {
 public:
  using AoBuffer = std::function<bool(GstBuffer*)>;

  SondaPad(ObjetoGst<GstPad> pad, AoBuffer aoBuffer);
  ~SondaPad();
  SondaPad(SondaPad&& outra) noexcept;
  SondaPad& operator=(SondaPad&&) = delete;
  SondaPad(const SondaPad&) = delete;
  SondaPad& operator=(const SondaPad&) = delete;

 private:
  ObjetoGst<GstPad> pad_;
  gulong id_ = 0;
};

}  // namespace quorva
