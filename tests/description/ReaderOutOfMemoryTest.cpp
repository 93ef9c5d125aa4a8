// The readers under allocation failure: each allocation of a read fails in turn, and every time
// the read returns (nothing, with a message, or everything) instead of throwing or leaking.
// A process of its own: it replaces the global operator new.
#include "description/PreloadReader.h"
#include "description/SemReader.h"

#include "support/OutputCapture.h"
#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

namespace {

// The allocation that fails: counted down while armed, failing when it reaches 0.
long allocationsUntilFailure = -1;
long pendingCountdown = -1;

// Called by a read right before the reader, so that the caller's own copies are not counted.
void armAllocationFailure() {
    allocationsUntilFailure = pendingCountdown;
}

}  // namespace

// Every form of new and delete goes through these, so that a sanitizer's allocator sees pairs.
namespace {

void* allocate(std::size_t size) noexcept {
    if (allocationsUntilFailure >= 0 && allocationsUntilFailure-- == 0) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(std::size_t size) {
    if (void* block = allocate(size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

namespace immersa {
namespace {

struct Outcome {
    std::size_t effects;
    std::string errors;
    bool failureInjected;  // the countdown reached the failing allocation
};

// Runs read with the n-th allocation failing; an exception would end the test here.
Outcome readFailingAllocation(long n, const std::function<std::size_t()>& read) {
    test::StderrCapture capture;
    pendingCountdown = n;
    std::size_t effects = 0;
    try {
        effects = read();
    } catch (...) {
        allocationsUntilFailure = -1;
        pendingCountdown = -1;
        ADD_FAILURE() << "allocation " << n << " threw out of the reader";
    }
    const bool injected = allocationsUntilFailure < 0;
    allocationsUntilFailure = -1;
    pendingCountdown = -1;
    return {effects, capture.text(), injected};
}

// Fails each allocation in turn until a read needs no more than were counted. A failure the
// reader gets round (a sort without its scratch buffer) still gives the whole result.
void expectEveryAllocationFailureIsAnEmptyReadWithAMessage(const std::function<std::size_t()>& read,
                                                           std::size_t wholeResult,
                                                           const std::string& message) {
    long n = 0;
    for (;; ++n) {
        const Outcome outcome = readFailingAllocation(n, read);
        if (!outcome.failureInjected) {
            EXPECT_EQ(outcome.effects, wholeResult);
            break;
        }
        if (outcome.effects == wholeResult && outcome.errors.empty()) {
            continue;
        }
        EXPECT_EQ(outcome.effects, 0u) << "allocation " << n;
        EXPECT_NE(outcome.errors.find(message), std::string::npos)
            << "allocation " << n << ": " << outcome.errors;
    }
    EXPECT_GT(n, 10) << "the reads allocate: failures were injected";
}

TEST(ReaderOutOfMemory, SemReadsFromMemoryAndFromFilesReturnNothingAndSayWhy) {
    const std::string xml = test::semDocument(
        "si:timeScale=\"100\"",
        "<sedl:GroupOfEffects si:pts=\"100\" anchorElement=\"true\">"
        "<sedl:Effect xsi:type=\"sev:WindType\" intensity-value=\"40\" duration=\"250\" "
        "location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/></sedl:GroupOfEffects>"
        "<sedl:Effect si:pts=\"50\" color=\"a&amp;b\"/><sedl:Effect si:pts=\"20\" fade=\"5\"/>");
    expectEveryAllocationFailureIsAnEmptyReadWithAMessage(
        [&] {
            SemDocument doc;
            std::string bytes = xml;
            armAllocationFailure();
            return readSemBuffer(doc, std::move(bytes)).size();
        },
        3, "memory location : out of memory\n");

    test::TempDirectory dir;
    const std::string path = dir.write("scene.xml", xml);
    expectEveryAllocationFailureIsAnEmptyReadWithAMessage(
        [&] {
            SemDocument doc;
            armAllocationFailure();
            return readSemFile(doc, path.c_str()).size();
        },
        3, path + " : out of memory\n");

    // Built from the entries of a list read before, whose short values need more room: no
    // failure may lose a spare or a node.
    const std::string spareXml = test::semDocument(
        "", "<sedl:Effect location=\"x\"/><sedl:Effect a=\"1\" b=\"2\" c=\"3\" d=\"4\"/>");
    expectEveryAllocationFailureIsAnEmptyReadWithAMessage(
        [&] {
            SemDocument spareDoc;
            SemDocument doc;
            doc.spares = SpareEntries(readSemBuffer(spareDoc, spareXml));
            std::string bytes = xml;
            armAllocationFailure();
            return readSemBuffer(doc, std::move(bytes)).size();
        },
        3, "memory location : out of memory\n");
}

TEST(ReaderOutOfMemory, PreloadReadsReturnNothingAndSayWhy) {
    test::TempDirectory dir;
    const std::string path = dir.write("colours.txt", "PTS=10\n10=red\n20=green\n30=blue\n");
    expectEveryAllocationFailureIsAnEmptyReadWithAMessage(
        [&] {
            PreloadDocument doc;
            armAllocationFailure();
            return readPreloadFile(doc, path.c_str()).size();
        },
        3, path + " : out of memory\n");
}

}  // namespace
}  // namespace immersa
