// The host's entry point into ImmersaLib: the facades Immersa and DebugImmersa and the record
// _pair. A host includes this header and links ImmersaLib. The version below is the one place the
// project's version is defined; the build reads it from here.
#ifndef IMMERSA_IMMERSA_H
#define IMMERSA_IMMERSA_H

#define IMMERSA_VERSION_MAJOR 0
#define IMMERSA_VERSION_MINOR 1
#define IMMERSA_VERSION_PATCH 0

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#if defined(IMMERSA_BUILDING_LIBRARY)
#define IMMERSA_API __declspec(dllexport)
#else
#define IMMERSA_API __declspec(dllimport)
#endif
#else
#define IMMERSA_API __attribute__((visibility("default")))
#endif

namespace immersa {
class DeviceContext;
class AutoColorController;
}  // namespace immersa

// What getDeviceErrorMessages fills in: the first messageCount entries of messages point to the
// drivers' error texts, in driver order.
struct IMMERSA_API _pair {
    const char* messages[255];
    std::int32_t messageCount;
};

// One facade per video a host plays. Facades share the process-wide registry of device drivers:
// the first one created loads the plug-ins named in "plugins.csv", the last one destroyed unloads
// them. Create, use and destroy facades on one thread. No operation throws: what a driver throws,
// or a failed allocation, is reported on standard error and the operation gives its neutral result.
class IMMERSA_API Immersa {
  public:
    // driverFlag reaches every plug-in's entry function, but only when this facade is the one
    // that creates the driver registry. Switches every driver on. autoColor, threadedColor and the
    // frame size concern automatic colour from the video frames.
    Immersa(bool threadedColor, bool driverFlag, bool autoColor, unsigned int frameWidth,
            unsigned int frameHeight);
    ~Immersa();

    // Afterwards this facade plays what other plays: it takes over other's state (all but the
    // error texts this facade reported, which stay readable as promised below). The two then
    // share other's colour controller, counted: the last of them to let it go tears it down. The
    // controller this facade had is let go here (and torn down if no other facade shares it).
    // Both facades stay facades of their own: each is destroyed as usual.
    Immersa& operator=(const Immersa& other);
    // A copy would be destroyed as well and release the shared registry twice.
    Immersa(const Immersa&) = delete;

    // Loads a Sensory Effect Metadata file: 0 loaded, 1 no effects read (the drivers keep what
    // they had).
    int loadSEMFromDisk(const char* path);
    // Loads a description from a web server (url plus data, or with listMode the server folder's
    // listed document whose name contains data): 0 loaded, 1 failed.
    int loadSEMHTTP(const char* url, const char* data, bool listMode);
    // Loads a pre-loader file of light colours. Always 0: a missing file gives the drivers an
    // empty list.
    int loadWithPreLoader(const char* path);

    // Hand the drivers the media time, rounded to the nearest tenth of a second: absolute, or
    // advanced by dt. True when a driver played something. Nothing happens before a load.
    bool playEffectAtTimeAbs(double t);
    bool playEffectAtTimeRel(double dt);
    // Restarts the relative clock at 0; the drivers learn of it with the next play call.
    int reset();
    int setVideoLength(double length);
    // Switches the drivers that declared deviceType (once per declaration), or all drivers.
    int activateDevice(unsigned int deviceType, bool on);
    int activateAllDevices(bool on);

    bool isEffectsLoaded();
    bool isAutoColor();
    // Ticks per second of the last loaded description; 0 after a failed load.
    unsigned long getTimeScale();
    // Where the effects the drivers hold end, in media seconds: the latest time plus "duration"
    // of any of them, for a host that shows progress or sets the video length. 0.0 before the
    // first successful load and without a device registry.
    double getEffectsEndTime();

    // Hands one decoded frame (pixelFormat: 256, 512, 768, 1024 or 1280) to automatic colour.
    // -1 while automatic colour is off.
    int lightFromPicture(unsigned char* frame, int pixelFormat);
    // Sampling steps of automatic colour in pixels (defaults 10 and 2).
    int setCACalculationRate(int stepX, int stepY);

    // 0 the plug-ins loaded, 1 "plugins.csv" could not be opened, 2 a listed plug-in lacks its
    // entry function.
    int getDeviceContextErrorMessage();
    // Collects and clears the drivers' pending errors. With more than 255 of them none is
    // reported (messageCount 0). The texts stay valid until the next call on this facade or its
    // destruction. Always 0.
    int getDeviceErrorMessages(_pair& out);

  protected:
    int activateAutoColor();

    immersa::DeviceContext* deviceContext;
    // Present while automatic colour is active; shared, counted, by facades assigned from one
    // another.
    std::shared_ptr<immersa::AutoColorController> colorController;
    std::uint32_t frameWidth;
    std::uint32_t frameHeight;
    bool threadedColor;
    double mediaTime;
    bool effectsLoaded;
    bool autoColor;
    std::uint32_t timeScale;
    // Holds the texts the last getDeviceErrorMessages pointed to.
    std::vector<std::string> reportedErrors;

  private:
    // The automatic-colour decision of a successful SEM load whose document asks for automatic
    // colour (documentAsks) or not; both end with autoColor = documentAsks. A disk load removes
    // the controller when the document does not ask; a load over HTTP keeps it and tells the
    // light devices.
    void decideAutoColorAfterDiskLoad(bool documentAsks);
    void decideAutoColorAfterHttpLoad(bool documentAsks);
    // Lets the controller go and keeps none; the last facade to hold it stops its threads and
    // frees it.
    void tearDownAutoColor();
};

// A facade for development and diagnosis: everything Immersa does, plus a report on the intensity
// course of a description's wind and vibration effects, switches for the colour computation's use
// of processor extensions, and self-tests. It adds no data.
class IMMERSA_API DebugImmersa : public Immersa {
  public:
    DebugImmersa(bool threadedColor, bool driverFlag, bool autoColor, unsigned int frameWidth,
                 unsigned int frameHeight);
    ~DebugImmersa();
    DebugImmersa& operator=(const DebugImmersa& other);
    DebugImmersa(const DebugImmersa&) = delete;

    // Reads the SEM file at path and writes the report on its wind and vibration effects over the
    // first duration seconds to standard output. The facade and the drivers are not touched.
    void runEffectAnalysis(const char* path, unsigned int duration);

    // The colour computation's processor extension: whether the processor has it, whether it is
    // used, and switching its use (true when applied). All false without automatic colour.
    bool forceColorAlgorithmCPUSupport(bool use);
    bool colorAlgorithmHasCPUSupport();
    bool colorAlgorithmUsesCPUSupport();

    // Self-tests: a download from the test server (printed, then handed to the drivers), and one
    // job on every worker of a worker pool.
    void testHTTP();
    void testDeviceContextCreate();
    // They do nothing.
    void testDeviceContextClose();
    void testScreenSplitter(unsigned int width, unsigned int height);
};

#endif
