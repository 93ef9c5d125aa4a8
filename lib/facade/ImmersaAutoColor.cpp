// The facade's automatic colour: switching it on (which creates the colour algorithm and the
// controller), handing frames and sampling steps to the controller, the decision every SEM load
// makes about automatic colour, and the controller's teardown. Nothing here lets an exception out
// to the host (see Immersa.cpp).
#include <immersa/Immersa.h>

#include "autocolor/AutoColorController.h"
#include "autocolor/ColorAlgorithm.h"
#include "devices/DeviceContext.h"
#include "devices/ExceptionBarrier.h"

#include <memory>

int Immersa::activateAutoColor() {
    if (colorController != nullptr) {
        return 0;
    }
    autoColor = true;
    // No memory for the region map of this frame size, or no thread could be started: without a
    // controller every frame gets -1, and a later switch tries again.
    immersa::runStoppingExceptions("switching automatic colour on", [&] {
        auto algorithm = std::make_unique<immersa::ColorAlgorithm>(frameHeight, frameWidth);
        colorController = std::make_shared<immersa::AutoColorController>(
            deviceContext, std::move(algorithm), threadedColor);
    });
    if (colorController != nullptr && deviceContext != nullptr) {
        immersa::runStoppingExceptions("telling the light devices automatic colour is on",
                                       [&] { deviceContext->setAutoColorMode(true); });
    }
    return 0;
}

int Immersa::lightFromPicture(unsigned char* frame, int pixelFormat) {
    if (colorController == nullptr || !autoColor) {
        return -1;
    }
    return immersa::resultStoppingExceptions("lightFromPicture", immersa::kFrameNotSampled, [&] {
        return colorController->processFrame(frame, pixelFormat, static_cast<float>(frameWidth),
                                             static_cast<float>(frameHeight));
    });
}

int Immersa::setCACalculationRate(int stepX, int stepY) {
    if (colorController != nullptr) {
        colorController->setSteps(stepX, stepY);
    }
    return 0;
}

void Immersa::decideAutoColorAfterDiskLoad(bool documentAsks) {
    if (documentAsks) {
        if (!autoColor) {
            activateAutoColor();
        }
    } else if (colorController != nullptr) {
        tearDownAutoColor();
    } else if (deviceContext != nullptr) {
        immersa::runStoppingExceptions("switching automatic colour off",
                                       [&] { deviceContext->setAutoColorMode(false); });
    }
    autoColor = documentAsks;
}

void Immersa::decideAutoColorAfterHttpLoad(bool documentAsks) {
    if (documentAsks && !autoColor) {
        activateAutoColor();
    } else if (deviceContext != nullptr) {
        immersa::runStoppingExceptions("telling the light devices the automatic-colour mode",
                                       [&] { deviceContext->setAutoColorMode(documentAsks); });
    }
    autoColor = documentAsks;
}

void Immersa::tearDownAutoColor() {
    colorController.reset();
}
