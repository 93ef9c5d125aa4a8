// The automatic-colour controller: direct and threaded processing of a frame, the controller
// thread, the workers' share of a frame, and the colour messages.
//
// Threads and locks: the host thread calls processFrame and the setters. In threaded mode the
// controller thread owns frameLock for the whole of a frame (sampling and sending), so the host,
// which waits at most 1 ms for it, drops frames that come meanwhile; the workers only add their
// band's sums under sumsLock. Destruction stops the controller thread between frames, then the
// pool stops its workers.
#include "AutoColorController.h"

#include "FrameKernels.h"
#include "PixelFormat.h"

#include "devices/DeviceContext.h"
#include "devices/ExceptionBarrier.h"
#include "platform/Processor.h"

#include <chrono>
#include <cmath>
#include <new>

namespace immersa {

namespace {

// How long the host waits for a busy controller before it drops the frame.
constexpr std::chrono::milliseconds kFrameLockWait{1};

}  // namespace

AutoColorController::AutoColorController(DeviceContext* deviceContext,
                                         std::unique_ptr<ColorAlgorithm> algorithm, bool threaded)
    : AutoColorController(deviceContext, std::move(algorithm), threaded,
                          platform::processorCount()) {}

AutoColorController::AutoColorController(DeviceContext* deviceContext,
                                         std::unique_ptr<ColorAlgorithm> algorithm, bool threaded,
                                         std::uint32_t workerCount)
    : deviceContext(deviceContext),
      threaded(threaded),
      hasMMX(platform::hasMMX()),
      useFourPixelGroups(hasMMX),
      algorithm(std::move(algorithm)) {
    job.controller = this;
    if (threaded) {
        pool = std::make_unique<WorkerPool>(workerCount);
        thread = std::thread(&AutoColorController::controllerLoop, this);
    }
}

AutoColorController::~AutoColorController() {
    if (thread.joinable()) {
        {
            // Taken only between frames: a frame in flight is finished and sent first.
            std::lock_guard<FrameLock> guard(frameLock);
            running = false;
        }
        frameEvent.set();
        thread.join();
    }
    // The pool (its workers joined) goes next, then the algorithm, by member order.
}

void AutoColorController::setSteps(int newStepX, int newStepY) {
    stepX.store(newStepX, std::memory_order_relaxed);
    stepY.store(newStepY, std::memory_order_relaxed);
}

bool AutoColorController::setUseFourPixelGroups(bool use) {
    if (!hasMMX) {
        return false;
    }
    useFourPixelGroups.store(use, std::memory_order_relaxed);
    return true;
}

int AutoColorController::processFrame(const std::uint8_t* frame, int pixelFormat, float width,
                                      float height) {
    const PixelLayout layout = pixelLayoutOf(pixelFormat);
    if (layout.bytesPerPixel == 0 || frame == nullptr) {
        return kFrameNotSampled;
    }
    // The algorithm reads a frame of its own size; anything else would be read past its end.
    if (static_cast<double>(width) != algorithm->frameWidth() ||
        static_cast<double>(height) != algorithm->frameHeight()) {
        return kFrameNotSampled;
    }
    if (!threaded) {
        algorithm->sampleFrame(frame, pixelFormat, getStepX(), getStepY(), getUseFourPixelGroups());
        publish();
        return kFrameProcessed;
    }

    std::unique_lock<FrameLock> lock(frameLock, kFrameLockWait);
    if (!lock.owns_lock()) {
        return kFrameDropped;
    }
    const auto bytes = static_cast<std::size_t>(static_cast<double>(width) *
                                                static_cast<double>(height) * layout.bytesPerPixel);
    // A frame the controller thread has not taken up yet is overwritten: one copy is all there
    // ever is, and its storage is made once.
    if (bytes > job.copyCapacity) {
        job.frameCopy.reset();
        job.copyCapacity = 0;
        job.hasFrame = false;
        try {
            job.frameCopy.reset(new std::uint8_t[bytes]);
        } catch (const std::bad_alloc&) {
            return kFrameDropped;
        }
        job.copyCapacity = bytes;
    }
    copyFrameBytes(job.frameCopy.get(), frame, bytes);
    job.width = width;
    job.height = height;
    job.pixelFormat = pixelFormat;
    job.hasFrame = true;
    lock.unlock();
    frameEvent.set();
    return kFrameQueued;
}

void AutoColorController::controllerLoop() {
    for (;;) {
        frameEvent.wait();
        frameEvent.reset();
        std::lock_guard<FrameLock> guard(frameLock);
        if (!running) {
            return;
        }
        // The event may still be set from a frame this thread has already processed.
        if (!job.hasFrame) {
            continue;
        }
        algorithm->clearSums();
        pool->dispatch(sampleJobBand, &job);
        publish();
        job.hasFrame = false;
    }
}

void AutoColorController::sampleJobBand(void* jobPointer, WorkerSlot* slot) {
    const FrameJob& frame = *static_cast<const FrameJob*>(jobPointer);
    AutoColorController& controller = *frame.controller;
    // Equal bands of whole rows; the last (height mod count) rows belong to no band.
    const auto rows =
        static_cast<std::uint32_t>(std::floor(frame.height / static_cast<float>(slot->count)));
    const std::uint32_t firstRow = slot->index * rows;
    RegionSums own{};
    controller.algorithm->sampleBand(frame.frameCopy.get(), frame.pixelFormat, firstRow,
                                     firstRow + rows, controller.getStepX(), controller.getStepY(),
                                     controller.getUseFourPixelGroups(), own);
    std::lock_guard<std::mutex> guard(controller.sumsLock);
    controller.algorithm->addSums(own);
}

void AutoColorController::publish() {
    if (deviceContext == nullptr) {
        return;
    }
    RegionColorMessage regions[8];
    for (int region = 1; region <= 8; ++region) {
        const RegionColor color = algorithm->regionColor(region);
        regions[region - 1] = {&algorithm->locationOf(region), color.red, color.green, color.blue};
    }
    // On the controller thread nothing may escape (it would end the process), and on the host's
    // thread nothing may reach the host; what a light driver throws is stopped at that driver.
    runStoppingExceptions("automatic colour: setColor",
                          [&] { deviceContext->sendColorFrame(regions, 8); });
}

}  // namespace immersa
