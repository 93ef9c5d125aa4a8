// The automatic-colour controller: what the facade's lightFromPicture hands every decoded frame
// to. It has the frame sampled into region sums, and sends the eight region colours with their
// locations, then a frame-done notice, to the light drivers.
// Facade -> here -> (worker pool ->) colour algorithm; here -> device registry -> light drivers.
#ifndef IMMERSA_AUTOCOLOR_AUTOCOLORCONTROLLER_H
#define IMMERSA_AUTOCOLOR_AUTOCOLORCONTROLLER_H

#include "ColorAlgorithm.h"
#include "FrameLock.h"
#include "ManualResetEvent.h"
#include "WorkerPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace immersa {

class AutoColorController;
class DeviceContext;

// Results of processFrame, passed on by lightFromPicture.
constexpr int kFrameNotSampled = 0;  // not one of the five pixel formats (or no frame)
constexpr int kFrameProcessed = 1;   // direct mode: sampled and sent
constexpr int kFrameDropped = 4;     // threaded mode: a frame is still being processed
constexpr int kFrameQueued = 5;      // threaded mode: copied and handed to the controller thread

// The frame the controller thread and the workers read. Written only under the frame lock.
struct FrameJob {
    float width = 0;
    float height = 0;
    std::int32_t pixelFormat = 0;
    // The controller's copy of the frame. Its storage is kept from frame to frame (only one copy
    // ever exists) so that accepting a frame costs one copy and no allocation.
    std::unique_ptr<std::uint8_t[]> frameCopy;
    std::size_t copyCapacity = 0;
    bool hasFrame = false;  // a copy waits to be processed
    AutoColorController* controller = nullptr;
};

// Direct mode samples on the host's thread inside processFrame. Threaded mode copies the frame and
// returns; its own thread has the pool's workers sample one band of rows each, then sends the
// colours from there. While a frame is processed, new ones are dropped, not queued.
class AutoColorController {
  public:
    // The sampling steps until setSteps (setCACalculationRate) changes them.
    static constexpr int kDefaultStepX = 10;
    static constexpr int kDefaultStepY = 2;

    // deviceContext (may be null: nothing is sent) is borrowed; the controller owns the algorithm.
    // Threaded mode starts one worker per processor and the controller thread. Throws what thread
    // creation throws (std::system_error), having stopped whatever it had started.
    AutoColorController(DeviceContext* deviceContext, std::unique_ptr<ColorAlgorithm> algorithm,
                        bool threaded);
    // Threaded mode with workerCount workers, whatever the processors.
    AutoColorController(DeviceContext* deviceContext, std::unique_ptr<ColorAlgorithm> algorithm,
                        bool threaded, std::uint32_t workerCount);
    // Tells the controller thread and the workers to leave, lets a frame in flight finish (its
    // colours are still sent), and joins them.
    ~AutoColorController();
    AutoColorController(const AutoColorController&) = delete;
    AutoColorController& operator=(const AutoColorController&) = delete;

    // frame holds width × height pixels of pixelFormat; width and height are the algorithm's
    // frame size. Returns one of the results above. In threaded mode it waits at most 1 ms for the
    // frame lock.
    int processFrame(const std::uint8_t* frame, int pixelFormat, float width, float height);

    // The sampling steps (one pixel in step + 1 is read; negative steps count as 0) and the switch
    // to the four-pixel group variant. Any thread may change them at any time; every sampling
    // pass reads them afresh.
    void setSteps(int stepX, int stepY);
    int getStepX() const { return stepX.load(std::memory_order_relaxed); }
    int getStepY() const { return stepY.load(std::memory_order_relaxed); }
    bool getHasMMX() const { return hasMMX; }
    bool getUseFourPixelGroups() const {
        return useFourPixelGroups.load(std::memory_order_relaxed);
    }
    // Applies use and returns true when the processor has the extension; otherwise false and
    // nothing changes.
    bool setUseFourPixelGroups(bool use);

  private:
    static void sampleJobBand(void* job, WorkerSlot* slot);
    void controllerLoop();
    void publish();

    DeviceContext* deviceContext;
    std::atomic<int> stepX{kDefaultStepX};
    std::atomic<int> stepY{kDefaultStepY};
    const bool threaded;
    const bool hasMMX;
    std::atomic<bool> useFourPixelGroups;
    FrameJob job;
    FrameLock frameLock;  // guards job; held by the controller thread for a whole frame
    std::mutex sumsLock;  // guards the algorithm's sums while workers add into them
    ManualResetEvent frameEvent;
    bool running = true;  // written and read under frameLock
    std::unique_ptr<ColorAlgorithm> algorithm;
    std::unique_ptr<WorkerPool> pool;
    std::thread thread;  // last: started once everything it reads exists
};

}  // namespace immersa

#endif
