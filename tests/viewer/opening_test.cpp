// Openings on a thread of their own: they end with the model, with the error that broke them
// off, or, asked to stop, with TCancelled and what was read before.
#include "base/errors.h"
#include "held_source.h"
#include "model_files.h"
#include "viewer/opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace pv {
namespace {

// `n` quadrilaterals side by side: 2n faces.
std::string Strip(int n) {
    std::string faces;
    for (int i = 0; i < n; ++i)
        faces += test::DxfFace(i, 0, 1);
    return test::DxfFile(faces);
}

TOpenSettings Held(const std::shared_ptr<test::THeldText>& text, bool sized = true) {
    TOpenSettings settings;
    settings.OpenSource = [text, sized](const std::string&) {
        return std::make_unique<test::THeldSource>(text, sized);
    };
    return settings;
}

template <class F> bool Eventually(F&& condition) {
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

TEST(Opening, EndsWithTheModelOrTheError) {
    const test::TempFolder folder;
    TOpening good(folder.Write("strip.dxf", Strip(3)), {});
    TOpening missing(folder.Path("missing.dxf"), {});
    TOpening::TResult model = good.Take();
    EXPECT_TRUE(good.Done());
    EXPECT_FALSE(model.Error);
    EXPECT_EQ(model.Entity->Faces.size(), 6u);
    EXPECT_EQ(model.Entity->Position.z, -10.0f);

    TOpening::TResult error = missing.Take();
    ASSERT_TRUE(error.Error);
    try {
        std::rethrow_exception(error.Error);
    } catch (const InOutError& e) {
        EXPECT_EQ(e.Message(), "File not found");
    }
}

TEST(Opening, StopsWhenAskedAndKeepsWhatWasBuilt) {
    const std::string text = Strip(20000); // a few MiB
    // Told the size of the text, the reading runs on two threads and faces are built in
    // batches; without, on one, and every face read is built.
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "two threads" : "one thread");
        const auto held = std::make_shared<test::THeldText>(text, 64 << 10);
        TOpening opening("held.dxf", Held(held, sized));
        held->Allow(3);
        held->WaitForPieces(3);
        EXPECT_TRUE(Eventually([&] { return opening.Progress().Bytes > 2u * (64 << 10); }));
        EXPECT_FALSE(opening.Done());
        EXPECT_EQ(opening.Progress().TotalBytes, sized ? text.size() : 0u);

        opening.Cancel();
        held->Allow(SIZE_MAX); // what the reading still asks for, it gets at once
        EXPECT_TRUE(Eventually([&] { return opening.Done(); }));
        TOpening::TResult result = opening.Take();
        ASSERT_TRUE(result.Error);
        EXPECT_THROW(std::rethrow_exception(result.Error), TCancelled);
        EXPECT_LT(result.Entity->Faces.size(), 40000u);
        if (!sized) {
            EXPECT_GT(result.Entity->Faces.size(), 0u);
        }
    }
}

// A long text of one comment group repeated (the reader skips it, so the model does not
// grow), handed out as fast as it is asked for. It tells how much of it was read.
class TLongSource : public ByteSource {
public:
    static constexpr std::uint64_t kLength = std::uint64_t{512} << 20;

    TLongSource(std::shared_ptr<std::atomic<std::uint64_t>> handedOut, bool sized)
        : handedOut_(std::move(handedOut)), sized_(sized) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::uint64_t at = *handedOut_;
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kLength - at));
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = kText[(at + i) % (sizeof kText - 1)];
        *handedOut_ += n;
        return n;
    }
    std::uint64_t SizeHint() const override { return sized_ ? kLength : 0; }

private:
    static constexpr char kText[] = "999\r\nlong comment\r\n";
    std::shared_ptr<std::atomic<std::uint64_t>> handedOut_;
    bool sized_;
};

// The owner's end asks the reading to stop and waits for its thread: the opening has ended
// (onDone) before the owner is gone, long before the end of the text.
TEST(Opening, ALeftOpeningStopsWithItsOwner) {
    for (const bool sized : {false, true}) {
        SCOPED_TRACE(sized ? "two threads" : "one thread");
        const auto handedOut = std::make_shared<std::atomic<std::uint64_t>>(0);
        TOpenSettings settings;
        settings.OpenSource = [handedOut, sized](const std::string&) {
            return std::make_unique<TLongSource>(handedOut, sized);
        };
        std::atomic<bool> ended{false};
        {
            TOpening opening("long.dxf", settings, [&ended] { ended = true; });
            ASSERT_TRUE(Eventually([&] { return opening.Progress().Bytes > (1u << 20); }));
            EXPECT_FALSE(opening.Done());
        }
        EXPECT_TRUE(ended);
        EXPECT_LT(*handedOut, TLongSource::kLength / 4);
    }
}

} // namespace
} // namespace pv
