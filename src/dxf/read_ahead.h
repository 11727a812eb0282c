// Reading on two threads: the text is scanned on a thread of its own while the calling
// thread builds the faces, in the very order the reading gives them.
#pragma once

#include "face_sink.h"
#include "read_progress.h"

#include <functional>

namespace pv {

/// A sink that can use a look at corners soon to come (to fetch memory ahead).
class TLookaheadSink : public TFaceSink {
public:
    /// A corner of a triangle that Triangle will be given shortly; changes nothing.
    virtual void Upcoming(const TCorner& corner) = 0;
};

/// Runs `read(queue)` on a thread of its own and hands every triangle it gives to `sink` on
/// the calling thread, in order. An error of the reading reaches the caller after every
/// triangle given before it has been handed on; an error of `sink` ends the reading. With
/// `progress`, a request to stop is seen between batches of triangles (TCancelled).
void ReadAhead(const std::function<void(TFaceSink&)>& read, TLookaheadSink& sink,
               TReadProgress* progress);

} // namespace pv
